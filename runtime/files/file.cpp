/*
 * Carries out the part of a file operation that is the same for every driver, then passes the work
 * to the DriverFile in impl_, which exists only while the file is open. Operations check their
 * preconditions first, then call the driver, and reach ok() only if it succeeded, so a failure the
 * driver recorded is not cleared. Engines are chosen per driver through engineFor(), where a
 * plugged one goes before the built-in. Test faults for writes are injected here as well, ahead of
 * the driver.
 */
#include "runtime/files/file.h"

#include "runtime/files/driver.h"

#include <cstring>
#include <optional>

namespace rt {

namespace {
// There is one fault at a time, and injecting another replaces it. It names the file without its
// directory.
struct WriteFault {
  std::string name;
  int okWrites = 0;
  int code = 0;
};
std::optional<WriteFault>& writeFault() {
  static std::optional<WriteFault> f;
  return f;
}
// True when an injected fault makes this write fail.
bool faultDue(const std::string& path) {
  auto& f = writeFault();
  if (!f) return false;
  auto slash = path.find_last_of('/');
  if ((slash == std::string::npos ? path : path.substr(slash + 1)) != f->name) return false;
  // Lets okWrites writes pass and fails those after it. With 2, the count goes 2, 1, 0 over two
  // good writes, and the third and later ones fail until clearWriteFaults().
  if (f->okWrites > 0) {
    --f->okWrites;
    return false;
  }
  return true;
}
}  // namespace

void injectWriteFault(std::string_view diskName, int okWrites, int code) {
  writeFault() = WriteFault{std::string(diskName), okWrites, code};
}
void clearWriteFaults() { writeFault().reset(); }

namespace {
// Indexed by the Driver's number, so a further driver needs a larger array as well as a case in
// engineFor(). A null entry means the built-in engine.
Engine* plugged[4] = {};

// The low four bits of a mode tell the access: zero there means read-only, whatever the sharing
// bits above say.
bool writes(int mode) { return (mode & 0x0F) != 0; }
}  // namespace

Engine& engineFor(Driver d) {
  if (Engine* e = plugged[int(d)]) return *e;
  switch (d) {
    case Driver::Native: return nativeEngine();
    case Driver::Ascii: return asciiEngine();
    case Driver::Basic: return basicEngine();
    case Driver::Btrieve: return btrieveEngine();
  }
  return nativeEngine();
}

void setEngine(Driver d, Engine* e) { plugged[int(d)] = e; }

namespace {
TransactionEngine* pluggedTx = nullptr;
}
void setTransactionEngine(TransactionEngine* t) { pluggedTx = t; }
TransactionEngine* transactionEngine() { return pluggedTx; }

File::File(const Layout& layout, void* record, Driver driver, std::string name)
    : layout_(layout), record_(record), driver_(driver), name_(std::move(name)) {
  // An unnamed File takes its name from the layout, with the .qzl ending for the native driver
  // only. setName("") goes back to the same default.
  if (name_.empty()) name_ = layout_.diskName(driver_ == Driver::Native ? ".qzl" : "");
}

File::~File() { close(); }

void File::setName(std::string name) {
  name_ = name.empty() ? layout_.diskName(driver_ == Driver::Native ? ".qzl" : "") : std::move(name);
}

void File::clear() {
  auto* r = static_cast<uint8_t*>(record_);
  // Blanks the whole record first, which is already right for strings and groups. The other fields
  // are then set over it: a decimal needs an encoded zero, the rest zero bytes.
  std::memset(r, ' ', layout_.size);
  for (const auto& f : layout_.fields) {
    switch (f.type) {
      case FieldType::String:
      case FieldType::Group: break;
      case FieldType::Decimal: bcd::encodeInt(r + f.offset, f.size, 0); break;
      default: std::memset(r + f.offset, 0, f.size);
    }
  }
}

// Records the failure both in this File and as the program-wide last error. It returns false so
// that a check can end with return fail(...).
bool File::fail(int code, std::string_view detail) {
  code_ = code;
  text_ = errorTextOf(code);
  detail_.assign(detail);
  setError(code, detail);
  return false;
}

bool File::ok() {
  // Called after every successful operation, so it costs nothing when
  // there is nothing to clear.
  if (code_ != 0 || !text_.empty() || !detail_.empty()) {
    code_ = 0;
    text_.clear();
    detail_.clear();
  }
  clearError();
  return true;
}

bool File::needOpen() { return impl_ ? true : fail(err::FileNotOpen, name_); }

int File::keyArg(std::string_view name) {
  int k = layout_.keyIndex(name);
  if (k < 0) fail(err::InvalidRecordDeclaration, "no key " + std::string(name) + " in " + layout_.label);
  return k;
}

// Checks shared by the keyed operations: open, and a key of the layout.
#define RT_KEYED(k)                                                                   \
  if (!needOpen()) return false;                                                      \
  if ((k) < 0 || size_t(k) >= layout_.keys.size())                                    \
    return fail(err::InvalidRecordDeclaration, "no key " + std::to_string(k) + " in " + layout_.label);

bool File::create() {
  if (impl_) return fail(err::AccessDenied, name_ + " is open");
  failedKey_ = -1;
  // The engine records its own failure in this File. Because of the &&, ok() runs only after
  // success and cannot wipe that out.
  return engineFor(driver_).create(*this, name_) && ok();
}

bool File::createAndOpen(int mode, bool& created) {
  created = false;
  if (impl_) return fail(err::AccessDenied, name_ + " is open");
  failedKey_ = -1;
  current_ = 0;
  auto impl = engineFor(driver_).createAndOpen(*this, name_, mode, created);
  // created may be true even here: the file was made and only its open failed. The File stays
  // closed in that case.
  if (!impl) return false;
  impl_ = std::move(impl);
  mode_ = mode;
  return ok();
}

bool File::open(int mode) {
  if (impl_) return fail(err::FileAlreadyOpen, name_);
  failedKey_ = -1;
  current_ = 0;
  auto impl = engineFor(driver_).open(*this, name_, mode);
  if (!impl) return false;
  impl_ = std::move(impl);
  mode_ = mode;
  // holdChanges() may have been called while the file was closed. The wish is kept in hold_ and
  // handed to the new driver object here.
  if (hold_) impl_->holdChanges();
  return ok();
}

bool File::close() {
  if (!impl_) return ok();
  // The driver object goes away even if its close fails, so the File ends up closed either way and
  // only the result tells of the failure. Closing a File that is not open counts as success.
  bool done = impl_->close();
  impl_.reset();
  mode_ = 0;
  current_ = 0;
  return done && ok();
}

bool File::isOpen() const { return impl_ != nullptr; }

bool File::set(int key) {
  RT_KEYED(key);
  return impl_->set(key, false) && ok();
}
bool File::set(std::string_view key) {
  int k = keyArg(key);
  return k >= 0 && set(k);
}
bool File::setAt(int key) {
  RT_KEYED(key);
  return impl_->set(key, true) && ok();
}
bool File::setAt(std::string_view key) {
  int k = keyArg(key);
  return k >= 0 && setAt(k);
}
bool File::setRecordOrder() { return needOpen() && impl_->setRecordOrder(0) && ok(); }
bool File::setRecordOrder(int64_t position) {
  if (!needOpen()) return false;
  // Position 0 means "before the first record" to the driver and is reached through the form
  // without an argument, so a caller's position must be at least 1.
  if (position < 1) return fail(err::RecordNotAvailable, "position " + std::to_string(position));
  return impl_->setRecordOrder(position) && ok();
}
bool File::next() { return needOpen() && impl_->next() && ok(); }
bool File::previous() { return needOpen() && impl_->previous() && ok(); }
void File::willRead(size_t records) {
  if (impl_) impl_->willRead(records);
}

bool File::get(int key) {
  RT_KEYED(key);
  return impl_->get(key) && ok();
}
bool File::get(std::string_view key) {
  int k = keyArg(key);
  return k >= 0 && get(k);
}
bool File::reget(int64_t position) {
  if (!needOpen()) return false;
  if (position < 1) return fail(err::RecordNotAvailable, "position " + std::to_string(position));
  return impl_->reget(position) && ok();
}
int64_t File::records() {
  // Returns -1 for a failure, so that it cannot be taken for an empty file's 0.
  if (!needOpen()) return -1;
  int64_t n = impl_->records();
  if (n >= 0) ok();
  return n;
}

bool File::add() {
  if (!needOpen()) return false;
  failedKey_ = -1;
  if (!writes(mode_)) return fail(err::AccessDenied, name_ + " is open read-only");
  // Asked only after the mode check, so a write refused as read-only does not use up one of the
  // fault's good writes.
  if (faultDue(name_)) return fail(writeFault()->code, "injected fault");
  return impl_->add() && ok();
}
bool File::addLines(std::string_view lines) {
  if (!needOpen()) return false;
  failedKey_ = -1;
  if (!writes(mode_)) return fail(err::AccessDenied, name_ + " is open read-only");
  if (faultDue(name_)) return fail(writeFault()->code, "injected fault");
  return impl_->addLines(lines) && ok();
}
bool File::put() {
  if (!needOpen()) return false;
  failedKey_ = -1;
  if (!writes(mode_)) return fail(err::AccessDenied, name_ + " is open read-only");
  // Positions start at 1, and open and close reset current_ to 0, so 0 means there is no record to
  // change yet.
  if (current_ == 0) return fail(err::RecordNotAvailable, "no current record");
  if (faultDue(name_)) return fail(writeFault()->code, "injected fault");
  return impl_->put() && ok();
}
bool File::del() {
  if (!needOpen()) return false;
  if (!writes(mode_)) return fail(err::AccessDenied, name_ + " is open read-only");
  if (current_ == 0) return fail(err::RecordNotAvailable, "no current record");
  if (faultDue(name_)) return fail(writeFault()->code, "injected fault");
  return impl_->del() && ok();
}

bool File::holdChanges() {
  hold_ = true;
  return (!impl_ || impl_->holdChanges()) && ok();
}
bool File::flush() { return needOpen() && impl_->flush() && ok(); }

bool File::duplicateExists(int key) {
  if (!needOpen()) return false;
  if (key >= 0) {
    RT_KEYED(key);
    // False can mean "no duplicate" or "the check failed". The code is zeroed first so that a
    // non-zero one afterwards must come from this check, not from an earlier operation.
    code_ = 0;
    bool found = impl_->duplicateExists(key);
    if (code_ == 0) ok();
    return found;
  }
  // A negative key asks about the unique keys in layout order and stops at the first duplicate or
  // failure. Keys that allow duplicates are passed over.
  for (size_t k = 0; k < layout_.keys.size(); ++k) {
    if (!layout_.keys[k].unique()) continue;
    code_ = 0;
    if (impl_->duplicateExists(int(k))) return ok();
    if (code_ != 0) return false;
  }
  ok();
  return false;
}
bool File::duplicateExists(std::string_view key) {
  int k = keyArg(key);
  return k >= 0 && duplicateExists(k);
}

void File::watch() {
  if (impl_) impl_->watch();
}

}  // namespace rt
