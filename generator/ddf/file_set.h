// Files that are replaced together: each new file is built under a
// temporary name beside the one it replaces, and they all take their names
// at the end, so a run that fails, or a process that dies while writing,
// leaves the previous files as they were. The DDF writer uses it for
// FILE.DDF, FIELD.DDF and INDEX.DDF:
//
//   FileSet set;
//   rt::File ddf(fileDdfLayout(), &XF, rt::Driver::Btrieve);
//   if (!set.hold(ddf, "FILE.DDF")) show(ddf.errorText());   // open elsewhere
//   if (!set.create(ddf, "FILE.DDF") || !ddf.open(rt::ReadWriteDenyWrite)) show(ddf.errorText());
//   ... ddf.add() ... ddf.close();
//   if (everything worked) set.replace(why);   // else the destructor removes the new files
//
// An existing file is held from hold() to the end, opened with every other
// open denied, so nobody has it open when it is replaced and nobody opens it
// half-way. The renames at the end are one system call each: only a death
// between them, not while writing, leaves a mixed set.
#pragma once

#include "runtime/files/file.h"

#include <memory>
#include <string>
#include <vector>

namespace mvek {

class FileSet {
 public:
  FileSet() = default;
  FileSet(const FileSet&) = delete;
  FileSet& operator=(const FileSet&) = delete;
  ~FileSet();  // removes the new files not renamed; releases the old ones

  // Takes `target` (a disk name in the working directory or with a path)
  // for replacing: when it exists it is opened through f's driver with
  // every other open denied and held. False, with the error in f, when
  // that open is refused (someone has the file open); a file that exists
  // but cannot be read as f's layout is replaced all the same.
  bool hold(rt::File& f, const std::string& target);
  // Creates an empty file under a fresh temporary name beside `target` and
  // names f after it. False, with the error in f, when it cannot be made.
  bool create(rt::File& f, const std::string& target);
  // Renames every new file over its target, in the order created, and
  // releases the old ones. False with `why` when a rename fails.
  bool replace(std::string& why);

 private:
  struct Member {
    std::string target, temp;
    bool renamed = false;
  };
  struct Held {
    std::vector<char> record;
    std::unique_ptr<rt::File> file;
  };
  std::vector<Member> members_;
  std::vector<Held> held_;
};

}  // namespace mvek
