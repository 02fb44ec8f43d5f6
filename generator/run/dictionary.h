// The files of the loaded dictionary as a report program reads them: each
// file's layout built from the metafiles (fields at their starting bytes,
// keys with their components), its driver, and where its data is.
//
//   mvek::run::Dictionary d = mvek::run::Dictionary::fromMetafiles();  // DbFiles ... of the working directory
//   const mvek::run::DictFile* f = d.byLabel("Customers");
//   mvek::run::DataFile at = mvek::run::locate(*f, "/srv/invoice");    // CUSTOMER.qzl, driver and layout
//
// The metafiles do not keep a key's NOCASE or OPT attribute nor a file's
// NAME: a native data file describes its own layout, so locate() takes its
// keys' attributes from the file when its fields and key components are
// the dictionary's, and finds the disk name without regard to case. A
// BTRIEVE file of the dictionary whose directory holds no such file but a
// native file of the same name is read from that native file.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/data/layout.h"
#include "runtime/files/file.h"

namespace mvek::run {

struct DictFile {
  std::string label, prefix;
  std::string driverName;            // as the dictionary gives it: "QUARTZEL", "BTRIEVE" ...
  std::optional<rt::Driver> driver;  // none for a driver the runtime has not
  rt::Layout layout;
  // Fields whose type the runtime cannot read (REAL, MEMO ...): their bytes
  // are in the layout as groups, but no value can be taken from them.
  std::vector<std::string> unreadable;
};

class Dictionary {
 public:
  // Reads DbFiles, DbKeys, DbKeyFields and DbFields of the working
  // directory. Throws std::runtime_error with the runtime's error text when
  // a metafile cannot be read.
  static Dictionary fromMetafiles();

  void add(DictFile f) { files_.push_back(std::make_shared<DictFile>(std::move(f))); }
  const DictFile* byLabel(std::string_view label) const;
  const DictFile* byPrefix(std::string_view prefix) const;
  size_t size() const { return files_.size(); }

 private:
  std::vector<std::shared_ptr<const DictFile>> files_;
};

// Where a file's data is and how to read it.
struct DataFile {
  std::string path;
  rt::Driver driver = rt::Driver::Native;
  rt::Layout layout;  // the dictionary's, with the native file's key attributes
  std::string note;   // how the file was found, when not as the dictionary says
};
DataFile locate(const DictFile& f, const std::string& dir);

}  // namespace mvek::run
