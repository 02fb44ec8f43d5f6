// File manager: the class library's service for one declared file.
//
// One FileManager per declared file, created at start-up and registered in
// order; it owns the file's File object, so every window uses the same one
// and the program-wide record buffer. A program declares it once:
//
//   rt::FileManager& customers() {
//     static rt::FileManager fm(customersLayout(), &CUS);
//     return fm;
//   }
//   ... at start-up:
//   customers().displayName("Customers")
//       .autoNumber("CUS:KeyCustNumber")                        // last component numbered
//       .defaults([] { CUS.State = "FL"; })
//       .lookupCheck("CUS:State", "Customer's State", states(), "STA:StateCodeKey",
//                    {{"CUS:State", "STA:StateCode"}});
//   rt::registerFile(customers());
//
// and windows use it:
//
//   customers().open();              // counted: the last close() closes the file
//   if (customers().prime() == rt::Level::Benign) ... CUS holds a new, reserved record
//   customers().insert();            // checks every field, then writes
//   customers().close();
//
// Every operation returns a Level: Benign on success, Notify when it failed
// and said why (or, in the try and quiet forms, would have), Cancel when the
// user gave it up, Fatal when the file could not be used at all.
#pragma once

#include "runtime/app/error_manager.h"
#include "runtime/core/decimal.h"
#include "runtime/data/layout.h"
#include "runtime/files/file.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rt {

enum class Level { Benign = 0, Notify, Cancel, Fatal };

// A record as it was read, for change detection: the update of a record
// refuses to write over changes made since.
struct HeldRecord {
  int64_t position = 0;
  std::string bytes;
};

// The message an operation showed, or in its quiet form would have shown.
struct Refusal {
  Msg msg;
  MsgArgs args;
};

class FileManager {
 public:
  FileManager(const Layout& layout, void* buffer, Driver driver = Driver::Native, std::string name = {});
  ~FileManager();
  FileManager(const FileManager&) = delete;
  FileManager& operator=(const FileManager&) = delete;

  // ------------------------------------------------------------ declaration
  // The name in messages (%File); default: the disk name.
  FileManager& displayName(std::string name);
  // Create the file when it is missing at the moment of opening (default on).
  FileManager& createIfMissing(bool on);
  // Access mode of open(); default 66, read-write with sharing allowed.
  FileManager& openMode(int mode);
  // Number a key's component automatically when a record is primed: the
  // component `component` (1-based; 0 = the key's last one) gets one more
  // than the highest among records sharing the components before it.
  FileManager& autoNumber(std::string_view key, int component = 0);
  // Sets the buffer's defaults of a new record (after clearing, before
  // numbering).
  FileManager& defaults(std::function<void()> set);
  // Field checks, run for every field before insert and update.
  FileManager& rangeCheck(std::string_view field, std::string description, Dec lo, Dec hi);
  // The field's value must name a record of `other` through `key`; `links`
  // pairs this file's fields with the other's key fields.
  FileManager& lookupCheck(std::string_view field, std::string description, FileManager& other,
                           std::string_view key, std::vector<std::pair<std::string, std::string>> links);
  // A rule of the program's own: returns true when the value is good; on
  // failure shows `msg` with %Field = description and %Message = detail.
  FileManager& customCheck(std::string_view field, std::string description, std::function<bool()> rule, Msg msg,
                           std::string detail = {});

  // ------------------------------------------------------------------ use
  const Layout& layout() const { return file_.layout(); }
  void* buffer() const { return file_.record(); }
  File& file() { return file_; }
  const std::string& displayName() const { return display_; }
  // MsgArgs naming this file and the file's last error.
  MsgArgs args() const;

  // Counted open and close.
  Level open();
  void close();
  // Closes whatever the count (shut-down).
  void closeAll();
  bool isOpen() const { return opens_ > 0; }
  int openCount() const { return opens_; }

  // The record whose key components equal those in the buffer. fetch():
  // not found clears the buffer (no message), another error is reported.
  // tryFetch(): quiet; the buffer is left as it was when nothing is found.
  Level fetch(std::string_view key);
  Level tryFetch(std::string_view key);
  // The record at a position, into the buffer.
  Level reget(int64_t position);
  // The record last read or written through this manager.
  const HeldRecord& held() const { return held_; }
  // Takes the buffer as the held record at this position (a window that
  // read the record itself).
  void hold(int64_t position);

  // A new record: clear, defaults, then automatic numbers. A file with
  // numbering reserves the record at once (added to the file with its
  // numbers) so the number is taken; insert() later completes it and
  // cancelPrimed() removes it. Cancel when numbering was given up.
  // prime(false) reserves nothing: the numbers are shown, and insert()
  // takes them afresh, so an insert framed in a transaction takes its
  // number in that transaction and a refused one leaves nothing behind.
  Level prime(bool reserve = true);
  bool primed() const { return primedAt_ != 0; }
  Level cancelPrimed();

  // Checks every field in field order (stopping at the first failure), then
  // adds the record (or completes the primed one). tryInsert() is quiet.
  Level insert();
  Level tryInsert();
  // Checks every field, then writes the buffer over the held record, unless
  // it was changed since it was read: then "Record Was Not Updated", the
  // record is read again into the buffer and the file's error code is
  // err::RecordChanged, so a caller can apply its change to the fresh record.
  Level update();
  Level tryUpdate();
  // The same for a record a window holds itself (a form keeps the record
  // it opened on; other windows may read through this manager meanwhile).
  // `h` follows the record: it holds what was written or read again.
  Level update(HeldRecord& h);
  Level tryUpdate(HeldRecord& h);
  // Deletes the held record (no referential actions: see RelationManager).
  Level remove();
  Level tryRemove();

  // Field checks by field number (1-based, record order). 0 when the
  // field is good or has no check. Quiet: no message.
  Level validateField(int fieldNo, bool quiet = false);
  // All fields in order; `failed` gets the failing field's number.
  Level validateRecord(bool quiet = false, int* failed = nullptr);
  bool hasCheck(int fieldNo) const;

  // Why the last failed operation failed: the message it showed, or in its
  // quiet form would have shown (a write framed in a transaction shows it
  // after the rollback). Empty after a success.
  const std::optional<Refusal>& lastRefusal() const { return refusal_; }

  // The manager's own record of what it holds (the held record, a reserved
  // new record): taken before a transaction, put back when the transaction
  // was rolled back, so the manager does not count on writes that are gone.
  struct Mark {
    HeldRecord held;
    int64_t primedAt = 0;
  };
  Mark mark() const { return {held_, primedAt_}; }
  void rollBackTo(const Mark& m) {
    held_ = m.held;
    primedAt_ = m.primedAt;
  }

  // Helpers for windows that read without disturbing others: the buffer's
  // bytes, and putting them back.
  std::string saveBuffer() const;
  void restoreBuffer(const std::string& bytes) const;

 private:
  struct Check;
  struct Numbering {
    int key;
    size_t component;  // 0-based
  };
  Level openFile();
  Level number(bool quiet);
  bool nextNumbers();
  Level write(bool isInsert, bool quiet, HeldRecord& h);
  Level removeAt(bool quiet);
  Level report(Msg m, bool quiet, MsgArgs a) const;
  Level reportError(Msg m, bool quiet) const { return report(m, quiet, args()); }

  File file_;
  std::string display_;
  bool create_ = true;
  int mode_ = ReadWriteDenyNone;
  int opens_ = 0;
  std::function<void()> defaults_;
  std::vector<Numbering> numbering_;
  std::vector<std::unique_ptr<Check>> checks_;
  HeldRecord held_;
  int64_t primedAt_ = 0;
  bool numberAtInsert_ = false;  // primed without reserving
  mutable std::optional<Refusal> refusal_;
};

// The program's file managers in the order of registration.
void registerFile(FileManager& fm);
const std::vector<FileManager*>& registeredFiles();
// Closes every registered file, last registered first, and empties the list.
void shutDownFiles();

// Copies a field's value into a field of another layout: byte for byte when
// the two are alike, else by value. Throws FieldOverflow when it does not fit.
void copyField(const Layout& fromLayout, const FieldDesc& from, const void* src, const FieldDesc& to, void* dst);
// Whether two fields (of any layouts) hold the same value: text ignoring
// trailing blanks, numbers by value.
bool sameValue(const Layout& la, const FieldDesc& a, const void* ra, const Layout& lb, const FieldDesc& b,
               const void* rb);

// Sets a field to the lowest or highest value its key order knows (for
// positioning on a part of a key).
void setFieldLowest(const FieldDesc& f, void* rec);
void setFieldHighest(const FieldDesc& f, void* rec);

}  // namespace rt
