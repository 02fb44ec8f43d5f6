// A declared file: a record layout, its program-wide record buffer, a driver
// and a disk name. Programs use files procedurally:
//
//   rt::File dbFiles(dbFilesLayout(), &DBF);       // disk name DBFILES.qzl
//   if (!dbFiles.open(rt::ReadOnlyDenyNone)) show(dbFiles.errorText());
//   dbFiles.set("ByFileName");
//   while (dbFiles.next()) { ... DBF.FileName ... }
//   dbFiles.close();
//
// Every operation returns true on success. On failure it returns false and
// leaves the code and text in the File and in the program-wide last error
// (errors.h); nothing throws to the caller.
//
// Drivers:
//   Native   keyed files with transactions, one SQLite database per file.
//   Ascii    text lines: next() reads one line into the record, add() writes
//            the record as one line (trailing blanks cut, CR LF ended).
//   Basic    comma-separated lines, one column per field of the layout.
//   Btrieve  files of the pre-6.x Btrieve format: fixed-length records in
//            data pages, one B-tree per key of the layout.
//
// Sharing: open modes are the DOS sharing values. They are enforced between
// all opens of a disk file, in this process (other File objects, other
// runtime threads) and in other processes. A refused open or create fails
// with err::AccessDenied.
#pragma once

#include "runtime/data/layout.h"
#include "runtime/files/errors.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

enum class Driver { Native, Ascii, Basic, Btrieve };

// The access mode values of open().
enum AccessMode : int {
  ReadWriteDenyWrite = 34,  // read-write, others may only read
  ReadOnlyDenyNone = 64,    // read-only, others may do anything
  ReadWriteDenyNone = 66,   // read-write, others may do anything
};

class DriverFile;  // the driver seam (driver.h)

class File {
 public:
  // `record` is the file's record buffer of layout.size bytes; it must
  // outlive the File. Without a name the disk name is layout.diskName() in
  // the working directory (".qzl" for the native driver, no extension for
  // the others). A name may carry a directory.
  File(const Layout& layout, void* record, Driver driver = Driver::Native, std::string name = {});
  ~File();  // closes
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  const Layout& layout() const { return layout_; }
  void* record() const { return record_; }
  Driver driver() const { return driver_; }
  // The disk name used by the next create or open.
  const std::string& name() const { return name_; }
  // Changes the disk name (a file named by a variable); takes effect at
  // the next create or open.
  void setName(std::string name);

  // Clears the record buffer: text blank, numbers zero, dates and times
  // "none".
  void clear();

  // ------------------------------------------------------------------ life
  // Creates the file; an existing file is replaced by an empty one. The file
  // is left closed. Refused while anyone has it open (err::AccessDenied).
  bool create();
  // Creates the file as create() does and opens it with `mode`, in one step
  // where the driver can (ASCII, BASIC): nobody opens or replaces the new
  // file in between. After a failure `created` tells whether the file was
  // made and only its open failed.
  bool createAndOpen(int mode, bool& created);
  bool open(int mode = ReadWriteDenyWrite);
  bool close();  // closing a closed file succeeds
  bool isOpen() const;
  int mode() const { return mode_; }

  // ------------------------------------------------------- sequential read
  // Keys are given by index into layout().keys or by name ("ByFileName" or
  // "DBF:ByFileName"). An unknown key fails with err::InvalidRecordDeclaration.
  //
  // set(key): before the first record in key order (and after the last:
  // previous() then reads the last record).
  bool set(int key);
  bool set(std::string_view key);
  // setAt(key): at the key value now in the buffer: next() reads the first
  // record whose key is >= that value, previous() the last one <= it.
  bool setAt(int key);
  bool setAt(std::string_view key);
  // In record order, before the first record; with a position, next()
  // starts at that record (previous() at the one before it).
  bool setRecordOrder();
  bool setRecordOrder(int64_t position);
  // Read the next/previous record into the buffer. At the end: false with
  // err::RecordNotAvailable, buffer unchanged.
  bool next();
  bool previous();
  // After positioning: about how many records the caller reads with next()
  // or previous() before it positions again (a page of a list). A driver
  // that fetches records ahead fetches that many at once, so a page is one
  // read; without it, or past it, fetches start small and grow. Only a hint:
  // the records read are the same either way.
  void willRead(size_t records);

  // ----------------------------------------------------------- random read
  // The first record (in stable order) whose key components equal those in
  // the buffer; err::RecordNotFound when there is none. Following next()
  // and previous() continue in that key from the record found.
  bool get(int key);
  bool get(std::string_view key);
  // The position of the current record (the last one read or added); 0 if
  // none. A record keeps its position for its lifetime.
  int64_t position() const { return current_; }
  // Reads the record at a position again; next()/previous() continue from
  // it in the order last set.
  bool reget(int64_t position);
  int64_t records();  // -1 on failure

  // ----------------------------------------------------------------- write
  // Adds the buffer as a new record; it becomes the current record.
  // A duplicate on a unique key fails with err::DuplicateKey; the file is
  // unchanged then and failedKey() names the key.
  bool add();
  // ASCII files: appends lines made by the caller in the form add() writes
  // them (without trailing blanks, each ended by CR LF), all in one step, for
  // a writer that builds its lines itself; the last one becomes the current
  // record. Text that does not end with CR LF, and other drivers, fail with
  // err::NotSupported.
  bool addLines(std::string_view lines);
  // Rewrites the current record with the buffer.
  bool put();
  // Deletes the current record. next()/previous() go on from where it was.
  bool del();
  // true when another record than the current one has the buffer's value of
  // this key (or of any unique key when key < 0). False also on failure;
  // errorCode() tells them apart.
  bool duplicateExists(int key = -1);
  bool duplicateExists(std::string_view key);
  // Arms a check for the next record read: put() of that record then fails
  // with err::RecordChanged when someone else changed it meanwhile.
  void watch();
  // Lets the driver hold the changes made through this File in memory and
  // write them together, at flush() and at close(). Until then other
  // programs see the file as it was last written, and a program that dies
  // loses the held changes, as does a write of them that fails (reported by
  // flush() or close()); the file on disk stays sound either way. Called
  // before create(), the creation does not wait for the disk either: a
  // system crash may leave the name as it was. Meant for a file built whole
  // before anyone uses it (under a temporary name, say). Holds from the
  // call on, for every open of this File; honoured only while others may
  // not write the file; drivers that write at once anyway ignore it.
  bool holdChanges();
  bool holdsChanges() const { return hold_; }
  // Writes the held changes; later ones are held again.
  bool flush();

  // ---------------------------------------------------------------- errors
  int errorCode() const { return code_; }
  const std::string& errorText() const { return text_; }
  const std::string& errorDetail() const { return detail_; }
  // The key that refused the last add or put with err::DuplicateKey; -1.
  int failedKey() const { return failedKey_; }

  // The driver's object while open; for the transaction code and tests.
  DriverFile* driverFile() const { return impl_.get(); }

  // Records a failure (code and text) in the File and program-wide; used
  // by the drivers. Returns false for `return fail(...)`.
  bool fail(int code, std::string_view detail = {});
  bool ok();

 private:
  int keyArg(std::string_view name);
  bool needOpen();

  const Layout& layout_;
  void* record_;
  Driver driver_;
  std::string name_;
  int mode_ = 0;
  bool hold_ = false;
  int64_t current_ = 0;
  int code_ = 0;
  std::string text_, detail_;
  int failedKey_ = -1;
  std::unique_ptr<DriverFile> impl_;
  friend class DriverFile;
};

// ------------------------------------------------------------ transactions
// One transaction at a time for the program, over a set of open native files.
// Either every change made to those files between begin and commit is kept,
// or none is: also when the process dies in the middle. Closing a file of the
// transaction before its end is allowed; the file stays in it until then.
// At most eleven disk files take part (the engine joins ten to the first);
// more fail with err::TooManyOpenFiles.
bool beginTransaction(const std::vector<File*>& files);
bool beginTransaction(std::initializer_list<File*> files);
bool commitTransaction();
bool rollbackTransaction();
bool inTransaction();

// ------------------------------------------------------------ test faults
// For tests of what a program does when writing fails part way: after
// `okWrites` more successful writes (add, addLines, put, del) to files with
// this disk name (without its directory), every further write to them fails
// with `code`, as a full disk would, until clearWriteFaults().
void injectWriteFault(std::string_view diskName, int okWrites, int code = err::DiskFull);
void clearWriteFaults();

// ------------------------------------------------------------ snapshots
// A sequential read of a native file, from set(), setAt() or setRecordOrder()
// to the end of the file, sees the file as it was when its first record was
// read: a writer elsewhere waits for the pass (up to 30 s) instead of
// committing under it. The pass also ends at the next set, get,
// reget or close, when this program writes the file, and when a runtime
// thread waits for the user (releaseReadPasses), so a pass left half-way
// never stops other programs for long.
//
// A job that reads several files takes them all at one moment:
//
//   rt::ReadSnapshot snapshot({"DBFILES.qzl", "DBKEYS.qzl", "DBFIELDS.qzl"});
//   if (!snapshot.ok()) fail(rt::errorText());   // locked by another process
//   ... every read of these files in this program sees them as they were ...
//
// The snapshot reads the files as a reader's open would (read-only, denying
// nothing). This program's own writes to one of them (a transaction, an add)
// end it; it is taken again, for all of them at one new moment, at the next
// read once no transaction is running. Missing files and files that are not
// native files are passed over. One snapshot at a time.
class ReadSnapshot {
 public:
  explicit ReadSnapshot(const std::vector<std::string>& paths);
  ~ReadSnapshot();
  ReadSnapshot(const ReadSnapshot&) = delete;
  ReadSnapshot& operator=(const ReadSnapshot&) = delete;
  // False, with the program-wide last error, when the files could not be
  // taken (a writer kept them for longer than 30 s), or another snapshot
  // is active.
  bool ok() const { return state_ != nullptr; }

 private:
  void* state_ = nullptr;
};

// Ends the read snapshots of every sequential pass of this program (not a
// ReadSnapshot): called before a runtime thread waits for the user.
void releaseReadPasses();

// When the last File on a native file closes, the driver keeps the file's
// connection idle for a while, with its statements, so that opening the
// file again costs little. Closes those idle for a minute or more: called
// when a runtime thread waits for the user, besides on every open and close.
void releaseIdleFiles();

}  // namespace rt
