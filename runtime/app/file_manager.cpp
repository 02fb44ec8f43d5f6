/*
 * Wraps one data file and its record buffer with counted opening, automatic numbering, field
 * checks and guarded writes. Reads end in hold(), which keeps the record's position and its bytes;
 * an update compares those bytes with the file before it writes. A new record goes through
 * prime(), which may reserve a numbered record in the file at once, then insert() to complete it
 * or cancelPrimed() to delete it. All writes of records by insert and update pass through write(),
 * which validates first. The buffer is shared with the program, so methods that read other records
 * through it save the caller's bytes and put them back.
 */
#include "runtime/app/file_manager.h"

#include "runtime/core/datetime.h"
#include "runtime/data/fields.h"
#include "runtime/files/errors.h"
#include "runtime/ui/thread.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace rt {

// One declared rule for a field. kind says which members count: lo and hi for Range; other,
// otherKey and links for Lookup; rule for Custom. msg and detail feed the message shown on
// refusal.
struct FileManager::Check {
  enum Kind { Range, Lookup, Custom } kind;
  int field;  // index into the layout's fields
  std::string description;
  Dec lo, hi;
  FileManager* other = nullptr;
  int otherKey = -1;
  std::vector<std::pair<int, int>> links;  // (this file's field, other file's field)
  std::function<bool()> rule;
  Msg msg = Msg::FieldNotInFile;
  std::string detail;
};

namespace {

// Declarations resolve names through this and keyOf(), so a misspelt field or key throws when the
// file is declared, not when a record is checked.
int fieldOf(const Layout& l, std::string_view name) {
  int i = l.fieldIndex(name);
  if (i < 0) throw std::invalid_argument("no field " + std::string(name) + " in " + l.label);
  return i;
}

int keyOf(const Layout& l, std::string_view name) {
  int i = l.keyIndex(name);
  if (i < 0) throw std::invalid_argument("no key " + std::string(name) + " in " + l.label);
  return i;
}

// A function-local static, so the list exists from the first call on. It holds plain pointers and
// owns no manager.
std::vector<FileManager*>& registry() {
  static std::vector<FileManager*> r;
  return r;
}

}  // namespace

// ------------------------------------------------------ lowest and highest

void copyField(const Layout& fromL, const FieldDesc& from, const void* src, const FieldDesc& to, void* dst) {
  // Fields of the same shape are copied byte for byte; others go through text or number
  // conversion, which can throw FieldOverflow when the target is too small.
  if (from.type == to.type && from.size == to.size && from.places == to.places) {
    std::memcpy(static_cast<char*>(dst) + to.offset, static_cast<const char*>(src) + from.offset, to.size);
    return;
  }
  if (to.type == FieldType::String || to.type == FieldType::Group)
    setFieldText(to, dst, fieldText(fromL, from, src));
  else
    setFieldNumber(to, dst, fieldNumber(fromL, from, src));
}

// One text field is enough to make the comparison a text one; only two non-text fields compare as
// numbers.
bool sameValue(const Layout& la, const FieldDesc& a, const void* ra, const Layout& lb, const FieldDesc& b,
               const void* rb) {
  bool textA = a.type == FieldType::String || a.type == FieldType::Group;
  bool textB = b.type == FieldType::String || b.type == FieldType::Group;
  if (textA || textB) return compareText(fieldText(la, a, ra), fieldText(lb, b, rb)) == 0;
  return fieldNumber(la, a, ra) == fieldNumber(lb, b, rb);
}

// With setFieldHighest(), gives the ends of a field's range, from which nextNumbers() builds a key
// value at the edge of a group.
void setFieldLowest(const FieldDesc& f, void* rec) {
  auto* p = static_cast<uint8_t*>(rec) + f.offset;
  switch (f.type) {
    case FieldType::String: std::memset(p, ' ', f.size); return;
    case FieldType::Group:
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::Byte:
    case FieldType::UShort: std::memset(p, 0, f.size); return;
    case FieldType::Long: reinterpret_cast<Long*>(p)->set(Long::lo()); return;
    case FieldType::Short: reinterpret_cast<Short*>(p)->set(Short::lo()); return;
    case FieldType::Decimal: {
      // Packed digits, two to a byte, with the sign in the last half byte: a field of four bytes
      // becomes 99 99 99 9D, which is minus 9999999 before the decimal places are applied.
      std::memset(p, 0x99, f.size);
      p[f.size - 1] = 0x9D;  // all nines, negative
      return;
    }
  }
}

void setFieldHighest(const FieldDesc& f, void* rec) {
  auto* p = static_cast<uint8_t*>(rec) + f.offset;
  switch (f.type) {
    case FieldType::String:
    case FieldType::Group:
    case FieldType::Byte:
    case FieldType::UShort: std::memset(p, 0xFF, f.size); return;
    case FieldType::Long: reinterpret_cast<Long*>(p)->set(Long::hi()); return;
    case FieldType::Short: reinterpret_cast<Short*>(p)->set(Short::hi()); return;
    case FieldType::Decimal: {
      std::memset(p, 0x99, f.size);
      p[f.size - 1] = 0x9C;  // all nines, positive
      return;
    }
    // Dates and times take their last real value, since bytes of all ones would not be a date or a
    // time.
    case FieldType::Date: *reinterpret_cast<Date*>(p) = toDateField(dayNumber(9999, 12, 31)); return;
    case FieldType::Time: *reinterpret_cast<Time*>(p) = toTimeField(clockValue(23, 59, 59, 99)); return;
  }
}

// ------------------------------------------------------------ declaration

FileManager::FileManager(const Layout& layout, void* buffer, Driver driver, std::string name)
    : file_(layout, buffer, driver, std::move(name)), display_(file_.name()) {
  // A sequential pass left half-way (a page of a browse) must not hold its
  // read snapshot while the program waits for the user; files closed long
  // ago are let go then too.
  static const bool hooked = (ui::onWaitForUser(&releaseReadPasses), ui::onWaitForUser(&releaseIdleFiles), true);
  (void)hooked;
}

// Leaves the registry so that shutDownFiles() does not reach a manager that is gone.
FileManager::~FileManager() {
  auto& r = registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

FileManager& FileManager::displayName(std::string name) {
  display_ = std::move(name);
  return *this;
}

FileManager& FileManager::createIfMissing(bool on) {
  create_ = on;
  return *this;
}

// Read by openFile(), so a change has no effect on a file already open until it is closed and
// opened again.
FileManager& FileManager::openMode(int mode) {
  mode_ = mode;
  return *this;
}

// component counts from 1, and 0 means the last one; it is stored counting from 0. For a key of
// two components, 0 and 2 both store 1, and 3 throws.
FileManager& FileManager::autoNumber(std::string_view key, int component) {
  int k = keyOf(layout(), key);
  size_t n = layout().keys[size_t(k)].components.size();
  if (component < 0 || size_t(component) > n) throw std::invalid_argument("no such key component");
  numbering_.push_back({k, component == 0 ? n - 1 : size_t(component - 1)});
  return *this;
}

FileManager& FileManager::defaults(std::function<void()> set) {
  defaults_ = std::move(set);
  return *this;
}

FileManager& FileManager::rangeCheck(std::string_view field, std::string description, Dec lo, Dec hi) {
  auto c = std::make_unique<Check>();
  c->kind = Check::Range;
  c->field = fieldOf(layout(), field);
  c->description = std::move(description);
  c->lo = lo;
  c->hi = hi;
  c->msg = Msg::RangeError;
  // The limits as text for the message, so 1 and 99999 read "1 .. 99999".
  c->detail = lo.str() + " .. " + hi.str();
  checks_.push_back(std::move(c));
  return *this;
}

// Each link pairs a field of this file with the field of the other file it fills before the key is
// looked up. Only a pointer to other is kept, so that manager must live as long as this one is
// used.
FileManager& FileManager::lookupCheck(std::string_view field, std::string description, FileManager& other,
                                      std::string_view key, std::vector<std::pair<std::string, std::string>> links) {
  auto c = std::make_unique<Check>();
  c->kind = Check::Lookup;
  c->field = fieldOf(layout(), field);
  c->description = std::move(description);
  c->other = &other;
  c->otherKey = keyOf(other.layout(), key);
  for (auto& [mine, theirs] : links) c->links.push_back({fieldOf(layout(), mine), fieldOf(other.layout(), theirs)});
  c->msg = Msg::FieldNotInFile;
  checks_.push_back(std::move(c));
  return *this;
}

// The rule gets no arguments: it has to look at the record buffer itself, and returns true when
// the field is acceptable.
FileManager& FileManager::customCheck(std::string_view field, std::string description, std::function<bool()> rule,
                                      Msg msg, std::string detail) {
  auto c = std::make_unique<Check>();
  c->kind = Check::Custom;
  c->field = fieldOf(layout(), field);
  c->description = std::move(description);
  c->rule = std::move(rule);
  c->msg = msg;
  c->detail = std::move(detail);
  checks_.push_back(std::move(c));
  return *this;
}

// ------------------------------------------------------------------- use

MsgArgs FileManager::args() const {
  MsgArgs a;
  a.file = display_;
  a.errorText = file_.errorText();
  a.errorCode = file_.errorCode();
  return a;
}

// The refusal is recorded even when quiet, so a caller that suppressed the message can still find
// out why.
Level FileManager::report(Msg m, bool quiet, MsgArgs a) const {
  refusal_ = Refusal{m, a};
  if (!quiet) errorManager().show(m, a);
  return Level::Notify;
}

std::string FileManager::saveBuffer() const { return std::string(static_cast<const char*>(buffer()), layout().size); }

void FileManager::restoreBuffer(const std::string& bytes) const {
  std::memcpy(buffer(), bytes.data(), std::min<size_t>(bytes.size(), layout().size));
}

// Must be called while the buffer still holds the record exactly as read: write() later takes any
// difference from these bytes as somebody else's change.
void FileManager::hold(int64_t position) {
  held_.position = position;
  held_.bytes = saveBuffer();
}

Level FileManager::openFile() {
  if (file_.open(mode_)) return Level::Benign;
  // Creates the file only when it is missing and creation was asked for; any other failure to open
  // must not lead to create(). After creating, the file still has to be opened.
  if (file_.errorCode() == err::FileNotFound && create_) {
    if (!file_.create()) {
      errorManager().show(Msg::FileCreate, args());
      return Level::Fatal;
    }
    if (file_.open(mode_)) return Level::Benign;
  }
  errorManager().show(Msg::FileAccess, args());
  return Level::Fatal;
}

// Counts its callers: only the first open reaches the file, and a failed one is not counted, so it
// needs no close().
Level FileManager::open() {
  if (opens_ == 0) {
    Level l = openFile();
    if (l != Level::Benign) return l;
  }
  ++opens_;
  return Level::Benign;
}

void FileManager::close() {
  if (opens_ == 0) return;
  if (--opens_ == 0) {
    file_.close();
    // A reserved position is forgotten with the last close; an insert() after reopening adds a
    // record instead of completing that one.
    primedAt_ = 0;
  }
}

void FileManager::closeAll() {
  if (opens_ == 0) return;
  // Pretends one opener is left, so a single close() really closes the file.
  opens_ = 1;
  close();
}

// A missing record clears the buffer and returns Notify without a message; other read failures are
// reported. tryFetch() instead leaves the buffer as it was and stays silent on either.
Level FileManager::fetch(std::string_view key) {
  if (file_.get(key)) {
    hold(file_.position());
    return Level::Benign;
  }
  if (file_.errorCode() == err::RecordNotFound) {
    file_.clear();
    return Level::Notify;
  }
  return reportError(Msg::ReadError, false);
}

Level FileManager::tryFetch(std::string_view key) {
  std::string before = saveBuffer();
  if (file_.get(key)) {
    hold(file_.position());
    return Level::Benign;
  }
  restoreBuffer(before);
  return Level::Notify;
}

Level FileManager::reget(int64_t position) {
  if (!file_.reget(position)) return Level::Notify;
  hold(position);
  return Level::Benign;
}

// ------------------------------------------------------------ new records

bool FileManager::nextNumbers() {
  const Layout& l = layout();
  std::string mine = saveBuffer();
  auto* buf = static_cast<char*>(buffer());
  bool ok = true;
  for (auto& n : numbering_) {
    const KeyDesc& k = l.keys[size_t(n.key)];
    const FieldDesc& f = l.fields[size_t(k.components[n.component].field)];
    // Probe just past the group that shares the leading components, then
    // step back onto its last record.
    std::string probe = mine;
    for (size_t j = n.component; j < k.components.size(); ++j) {
      const FieldDesc& g = l.fields[size_t(k.components[j].field)];
      k.components[j].descending ? setFieldLowest(g, probe.data()) : setFieldHighest(g, probe.data());
    }
    restoreBuffer(probe);
    Dec next = 1;
    // previous() puts the neighbouring record into the buffer, so from here buf is that record and
    // mine is the caller's.
    if (file_.setAt(n.key) && file_.previous()) {
      bool same = true;
      for (size_t j = 0; j < n.component && same; ++j) {
        const FieldDesc& g = l.fields[size_t(k.components[j].field)];
        same = compareField(g, buf, mine.data()) == 0;
      }
      if (same) next = fieldNumber(l, f, buf) + 1;
    } else if (file_.errorCode() != err::RecordNotAvailable) {
      ok = false;
    }
    restoreBuffer(mine);
    if (!ok) return false;
    try {
      // The number goes into mine, so a later numbering of the same record sees it in its own key.
      setFieldNumber(f, mine.data(), next);
    } catch (const FieldOverflow&) {
      file_.fail(err::InvalidRecordDeclaration, "the next number does not fit " + l.qualified(f));
      return false;
    }
  }
  restoreBuffer(mine);
  return true;
}

// Works the numbers out afresh before each add, because another station may have taken them in
// between. After three failures the user is asked, and Yes starts three more tries; quiet gives up
// at once with Cancel. On success a real record stands in the file and primedAt_ marks it.
Level FileManager::number(bool quiet) {
  for (;;) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (!nextNumbers()) continue;
      if (file_.add()) {
        primedAt_ = file_.position();
        hold(primedAt_);
        return Level::Benign;
      }
    }
    if (quiet || errorManager().show(Msg::AutoIncrement, args()) != ui::Yes) return Level::Cancel;
  }
}

Level FileManager::prime(bool reserve) {
  const Layout& l = layout();
  std::string before = saveBuffer();
  file_.clear();
  // The components before a numbered one keep what the caller put there:
  // they say within which parent the record is numbered.
  for (auto& n : numbering_) {
    const KeyDesc& k = l.keys[size_t(n.key)];
    for (size_t j = 0; j < n.component; ++j) {
      const FieldDesc& g = l.fields[size_t(k.components[j].field)];
      std::memcpy(static_cast<char*>(buffer()) + g.offset, before.data() + g.offset, g.size);
    }
  }
  // Runs after the parent's components are back and before numbering, so defaults can set fields
  // of the key and the numbers follow them.
  if (defaults_) defaults_();
  // Forgets an earlier reservation without deleting its record; cancelPrimed() has to come first
  // if that record should go.
  primedAt_ = 0;
  held_ = {};
  numberAtInsert_ = !reserve && !numbering_.empty();
  if (numbering_.empty()) return Level::Benign;
  if (numberAtInsert_) {
    nextNumbers();  // only shown; a failure to read them is met at insert()
    return Level::Benign;
  }
  return number(false);
}

// Deletes the reserved record but leaves the caller's buffer as it was. Position 0 stands for no
// reservation, and then there is nothing to delete.
Level FileManager::cancelPrimed() {
  numberAtInsert_ = false;
  if (!primedAt_) return Level::Benign;
  std::string mine = saveBuffer();
  bool ok = file_.reget(primedAt_) && file_.del();
  restoreBuffer(mine);
  primedAt_ = 0;
  held_ = {};
  return ok ? Level::Benign : reportError(Msg::DeleteError, false);
}

// ----------------------------------------------------------------- writes

Level FileManager::write(bool isInsert, bool quiet, HeldRecord& h) {
  refusal_.reset();
  Level l = validateRecord(quiet);
  if (l != Level::Benign) return l;
  std::string mine = saveBuffer();
  bool ok;
  if (isInsert && primedAt_) {
    // The reserved record is the one to complete, whatever was read since.
    ok = file_.reget(primedAt_);
    restoreBuffer(mine);
    ok = ok && file_.put();
  } else if (isInsert) {
    // Numbers shown at priming may have been taken by another station since.
    ok = (!numberAtInsert_ || nextNumbers()) && file_.add();
  } else {
    // Nothing has been read that could be updated.
    if (h.position == 0) {
      file_.fail(err::RecordNotAvailable);
      return reportError(Msg::UpdateError, quiet);
    }
    // Set before the read, because a change can still arrive between the comparison below and
    // put(); that case comes back as RecordChanged and is handled further down.
    file_.watch();
    ok = file_.reget(h.position);
    if (ok && saveBuffer() != h.bytes) {
      // Changed by another window or program since it was read: show it
      // as it is now.
      h = {h.position, saveBuffer()};
      held_ = h;
      file_.fail(err::RecordChanged);
      return report(Msg::RecordChanged, quiet, args());
    }
    restoreBuffer(mine);
    ok = ok && file_.put();
  }
  if (!ok) {
    int code = file_.errorCode();
    if (code == err::DuplicateKey) {
      MsgArgs a = args();
      int k = file_.failedKey();
      // Names the key that refused the record, such as "ITM:KeyName"; empty when the file cannot
      // tell which.
      a.message = k >= 0 ? layout().prefix + ":" + layout().keys[size_t(k)].name : std::string();
      restoreBuffer(mine);
      return report(Msg::DuplicateKey, quiet, a);
    }
    if (code == err::RecordChanged && !isInsert) {
      if (reget(h.position) == Level::Benign) h = held_;
      // Set again after the reread, so args() reports the change whatever the read left as the
      // error.
      file_.fail(err::RecordChanged);
      return report(Msg::RecordChanged, quiet, args());
    }
    Level r = reportError(isInsert ? Msg::InsertError : Msg::UpdateError, quiet);
    restoreBuffer(mine);
    return r;
  }
  // Cleared only on success: after a failed insert the reservation stays, and the next try
  // completes the same record.
  if (isInsert) primedAt_ = 0, numberAtInsert_ = false;
  hold(file_.position());
  h = held_;
  return Level::Benign;
}

Level FileManager::insert() {
  // An insert has no earlier version to compare with; this only satisfies write(), and the result
  // is kept in held_.
  HeldRecord h;
  return write(true, false, h);
}
Level FileManager::tryInsert() {
  HeldRecord h;
  return write(true, true, h);
}
Level FileManager::update() { return write(false, false, held_); }
Level FileManager::tryUpdate() { return write(false, true, held_); }
// For a caller that keeps its own HeldRecord: the comparison then uses what that caller read, even
// if held_ has since moved on to another record.
Level FileManager::update(HeldRecord& h) { return write(false, false, h); }
Level FileManager::tryUpdate(HeldRecord& h) { return write(false, true, h); }

// Deletes the record last held, found by position, while the buffer keeps the caller's values.
// Field checks and relations to other files play no part here.
Level FileManager::removeAt(bool quiet) {
  refusal_.reset();
  if (held_.position == 0) {
    file_.fail(err::RecordNotAvailable);
    return reportError(Msg::DeleteError, quiet);
  }
  std::string mine = saveBuffer();
  bool ok = file_.reget(held_.position) && file_.del();
  restoreBuffer(mine);
  if (!ok) return reportError(Msg::DeleteError, quiet);
  held_ = {};
  return Level::Benign;
}

Level FileManager::remove() { return removeAt(false); }
Level FileManager::tryRemove() { return removeAt(true); }

// ----------------------------------------------------------- field checks

bool FileManager::hasCheck(int fieldNo) const {
  // Field numbers in the public calls count from 1, the stored index from 0.
  return std::any_of(checks_.begin(), checks_.end(), [&](auto& c) { return c->field == fieldNo - 1; });
}

// Runs the field's checks in the order they were declared and stops at the first refusal. A field
// without checks is Benign.
Level FileManager::validateField(int fieldNo, bool quiet) {
  const Layout& l = layout();
  for (auto& c : checks_) {
    if (c->field != fieldNo - 1) continue;
    const FieldDesc& f = l.fields[size_t(c->field)];
    bool good = true;
    MsgArgs a = args();
    a.field = c->description;
    a.message = c->detail;
    switch (c->kind) {
      case Check::Range: {
        Dec v = fieldNumber(l, f, buffer());
        // Both limits are allowed: with 1 and 99999, those two pass and 0 is refused.
        good = !(v < c->lo) && !(c->hi < v);
        break;
      }
      case Check::Lookup: {
        FileManager& o = *c->other;
        a.message = o.displayName();
        // Checking never changes what another window shows of that file.
        std::string theirs = o.saveBuffer();
        const bool wasOpen = o.isOpen();
        // Opened only if needed and closed again below, so the other manager's open count ends as
        // it began.
        bool opened = !wasOpen && o.open() == Level::Benign;
        if (!wasOpen && !opened) {  // its open has said why
          // open() shows its message even in a quiet check; the refusal is still recorded here for
          // the caller.
          refusal_ = Refusal{Msg::FileAccess, o.args()};
          return Level::Notify;
        }
        // Key components that no link fills must start empty, not with what the buffer last held.
        o.file().clear();
        bool unread = false;
        try {
          for (auto& [mine, other] : c->links)
            copyField(l, l.fields[size_t(mine)], buffer(), o.layout().fields[size_t(other)], o.buffer());
          // Asks the file directly and not through fetch(), so the other manager's held_ stays
          // untouched and a missing record brings no message of its own.
          good = o.file().get(c->otherKey);
          // A file that could not be read (locked by others past the wait,
          // damaged) does not say the value is missing from it.
          unread = !good && o.file().errorCode() != err::RecordNotFound;
        } catch (const FieldOverflow&) {
          good = false;  // a value the other file's field cannot hold names no record there
        }
        // Taken before close(), which could replace the error being reported.
        MsgArgs failure = o.args();
        if (opened) o.close();
        o.restoreBuffer(theirs);
        if (unread) return report(Msg::ReadError, quiet, failure);
        break;
      }
      case Check::Custom:
        good = c->rule();
        break;
    }
    if (!good) return report(c->msg, quiet, a);
  }
  return Level::Benign;
}

// Goes by field order, not by the order the checks were declared in, and stops at the first
// refusal. failed receives that field's number counted from 1, or 0 when the whole record passes.
Level FileManager::validateRecord(bool quiet, int* failed) {
  for (int no = 1; no <= int(layout().fields.size()); ++no) {
    Level l = validateField(no, quiet);
    if (l != Level::Benign) {
      if (failed) *failed = no;
      return l;
    }
  }
  if (failed) *failed = 0;
  return Level::Benign;
}

// --------------------------------------------------------------- registry

void registerFile(FileManager& fm) {
  auto& r = registry();
  if (std::find(r.begin(), r.end(), &fm) == r.end()) r.push_back(&fm);
}

// This is the live list, so registering or destroying a manager while walking it invalidates the
// walk.
const std::vector<FileManager*>& registeredFiles() { return registry(); }

// Closes in reverse order of registration, however many openers are left, and then empties the
// list so that files can be registered afresh.
void shutDownFiles() {
  auto& r = registry();
  for (auto it = r.rbegin(); it != r.rend(); ++it) (*it)->closeAll();
  r.clear();
}

}  // namespace rt
