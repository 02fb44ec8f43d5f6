// The BTRIEVE driver's engine: files of the pre-6.x Btrieve format, written
// and read through btrieve::Table. A declared layout becomes the file's keys
// (spec.h); opening checks the file's keys against the layout.
//
// A record's position is its record pointer, the byte offset of its slot,
// which never changes while the record lives. The records of a file are held
// once per process, shared by every File that has it open. Another process's
// change is seen by the control record's change bytes (usage count, counts,
// chain heads) and the file is read again. Changes are made under an
// exclusive lock, reading the file again under a shared one, so no process
// sees another's change half written. Transactions are not offered.
//
// Each change is written when it is made, unless the open holds its changes
// (File::holdChanges, only while others may not write the file): then they
// stay in memory and are written together at flush and at close, and the
// file grows in memory too, its room on the disk set aside at once, so that
// a full disk still refuses the change that needs it. Either way a write
// goes out as one piece under the change lock, the file marked
// inconsistent until its control record is written.
#include "runtime/files/btrieve/lock.h"
#include "runtime/files/btrieve/spec.h"
#include "runtime/files/btrieve/table.h"
#include "runtime/files/disk.h"
#include "runtime/files/driver.h"
#include "runtime/files/sharing.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <optional>

namespace rt {

namespace {

using btrieve::kNone;
using btrieve::Loc;
using btrieve::Status;
using btrieve::Table;

using btrieve::ChangeLock;

// Changes reach the file through a shared mapping of it: a change of a few
// places in the file costs no system call per place, and every process
// reading the file sees it at once. The mapping is kept at least twice the
// file's length, so that it is moved only when the file has doubled; only
// the file's own length is ever written.
struct Mapping {
  uint8_t* at = nullptr;
  size_t length = 0;
  ~Mapping() {
    if (at) ::munmap(at, length);
  }
  // 0 or an errno.
  int cover(int fd, uint64_t size) {
    if (at && size <= length) return 0;
    size_t want = size_t(1) << 20;
    while (want < 2 * size) want *= 2;
    void* m = at ? ::mremap(at, length, want, MREMAP_MAYMOVE)
                 : ::mmap(nullptr, want, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (m == MAP_FAILED) return errno;
    at = static_cast<uint8_t*>(m);
    length = want;
    return 0;
  }
};

// The records of one disk file in this process.
struct Shared {
  std::pair<dev_t, ino_t> id;
  int users = 0;
  Table table;
  std::string broken;  // why: a failed write left memory and disk apart, and reading again failed
  Mapping map;
};

class MapSink final : public Table::Sink {
 public:
  MapSink(int fd, Mapping& map) : fd_(fd), map_(map) {}
  int grow(uint64_t from, uint64_t to) override {
    // Reserved on disk, so that a full disk fails here and not as a fault
    // when the mapping is written.
    int e = ::posix_fallocate(fd_, off_t(from), off_t(to - from));
    if (!e) e = map_.cover(fd_, to);
    if (e) (void)!::ftruncate(fd_, off_t(from));
    return e;
  }
  int write(uint64_t at, const uint8_t* p, size_t n) override {
    std::memcpy(map_.at + at, p, n);
    return 0;
  }

 private:
  int fd_;
  Mapping& map_;
};

std::map<std::pair<dev_t, ino_t>, Shared*>& shared() {
  static auto* m = new std::map<std::pair<dev_t, ino_t>, Shared*>;  // outlives Files closed at exit
  return *m;
}

// Reads the file under a shared change lock.
Status loadTable(int fd, Table& t) {
  ChangeLock lock(fd, F_RDLCK);
  if (!lock.held()) return Status::fail(err::FileSystemError, std::strerror(errno));
  return t.load(fd);
}

// Why a table cannot be used with a layout: a file this engine cannot
// write, or keys other than the layout's.
Status usable(const Table& t, const Layout& l) {
  if (t.header().inconsistent) return Status::fail(err::InvalidDataFile, t.readOnlyReason());
  if (!t.readOnlyReason().empty()) return Status::fail(err::NotSupported, t.readOnlyReason());
  return btrieve::matchLayout(t, l);
}

class BtrieveFile final : public DriverFile {
 public:
  // With `alone`, no other process may write the file while this one has
  // it open (the open mode denies writing to others).
  BtrieveFile(File& f, share::Lock lock, Shared* s, bool alone)
      : DriverFile(f), lock_(std::move(lock)), s_(s), alone_(alone) {}
  ~BtrieveFile() override { close(); }

  bool close() override {
    if (!s_) return true;
    const bool written = writeHeld();
    lock_.release();
    if (--s_->users == 0) {
      shared().erase(s_->id);
      delete s_;
    }
    s_ = nullptr;
    return written;
  }

  bool holdChanges() override {
    // Others writing the file must see each change at once.
    if (alone_) held_ = true;
    return true;
  }
  bool flush() override { return writeHeld(); }

  bool set(int key, bool atBuffer) override {
    if (!fresh()) return false;
    keyOrder_ = true;
    key_ = size_t(key);
    at_ = atBuffer ? At::Value : At::Start;
    if (atBuffer) value_ = t().keyOf(key_, rec());
    return true;
  }

  bool setRecordOrder(int64_t position) override {
    if (!fresh()) return false;
    keyOrder_ = false;
    at_ = position ? At::Value : At::Start;
    rp_ = position > int64_t(kNone) ? kNone : uint32_t(position);
    return true;
  }

  bool next() override { return step(true); }
  bool previous() override { return step(false); }

  bool get(int key) override {
    if (!fresh()) return false;
    const size_t k = size_t(key);
    if (btrieve::isNull(t().key(k), rec())) return fail(err::RecordNotFound, "blank value");
    std::string v = t().keyOf(k, rec());
    Loc e = t().find(k, bytes(v));
    if (!e.found()) return fail(err::RecordNotFound);
    keyOrder_ = true;
    key_ = k;
    take(t().entryFirst(k, e), e);
    return true;
  }

  bool reget(int64_t position) override {
    if (!fresh()) return false;
    if (position > int64_t(kNone) || !t().live(uint32_t(position)))
      return fail(err::RecordNotFound, "no record at position " + std::to_string(position));
    take(uint32_t(position));
    return true;
  }

  int64_t records() override { return fresh() ? int64_t(t().header().records) : -1; }

  bool add() override {
    std::optional<ChangeLock> lock;
    if (!lockForChange(lock) || !fresh()) return false;
    if (int k = t().clash(rec()); k >= 0) {
      setFailedKey(k);
      return fail(err::DuplicateKey, layout().keys[size_t(k)].name);
    }
    uint32_t rp = 0;
    if (!change(t().pagesFor(rec(), true), [&] { return t().add(rec(), rp); })) return false;
    setCurrent(rp);
    return true;
  }

  bool put() override {
    std::optional<ChangeLock> lock;
    if (!lockForChange(lock) || !fresh()) return false;
    const uint32_t rp = currentPointer();
    if (!rp) return fail(err::RecordNotAvailable, "the record was deleted");
    if (watchPos_ == rp && std::memcmp(watchCopy_.data(), t().record(rp), watchCopy_.size()) != 0)
      return fail(err::RecordChanged, file_.name());
    if (int k = t().clash(rec(), rp); k >= 0) {
      setFailedKey(k);
      return fail(err::DuplicateKey, layout().keys[size_t(k)].name);
    }
    if (int k = t().unmodifiable(rp, rec()); k >= 0)
      return fail(err::NotSupported, "the file does not allow key " + std::to_string(k + 1) + " to change");
    if (keyOrder_ && at_ == At::Row && rp_ == rp) {
      std::string v = t().keyOf(key_, rec());
      if (t().compare(key_, bytes(v), bytes(value_)) != 0 ||
          btrieve::isNull(t().key(key_), rec()) != btrieve::isNull(t().key(key_), t().record(rp)))
        leaveGap(rp);
    }
    if (!change(t().pagesFor(rec(), false), [&] { return t().update(rp, rec()); })) return false;
    watchPos_ = 0;
    return true;
  }

  bool del() override {
    std::optional<ChangeLock> lock;
    if (!lockForChange(lock) || !fresh()) return false;
    const uint32_t rp = currentPointer();
    if (!rp) return fail(err::RecordNotAvailable, "the record was deleted");
    if (keyOrder_ && at_ == At::Row && rp_ == rp) leaveGap(rp);
    if (!change(0, [&] { return t().remove(rp); })) return false;
    setCurrent(0);
    return true;
  }

  bool duplicateExists(int key) override {
    if (!fresh()) return false;
    const size_t k = size_t(key);
    if (btrieve::isNull(t().key(k), rec())) return false;
    std::string v = t().keyOf(k, rec());
    Loc e = t().find(k, bytes(v));
    if (!e.found()) return false;
    const int64_t self = current();
    return t().entryFirst(k, e) != self || t().entryLast(k, e) != self;
  }

  void watch() override { watchArmed_ = true; }

 private:
  // Start: before the first record (after the last, reading backwards).
  // Value: at a key value or position asked for. Row: at the record read.
  // Gap: where a record read in key order was until it was deleted or its
  // key changed, between its duplicate-chain neighbours.
  enum class At { Start, Value, Row, Gap };

  Table& t() { return s_->table; }
  static const uint8_t* bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

  uint32_t currentPointer() {
    const int64_t pos = current();
    return pos > 0 && pos <= int64_t(kNone) && t().live(uint32_t(pos)) ? uint32_t(pos) : 0;
  }

  // Rereads the file when another process changed it. Once checked, a file
  // nobody else may write stays as this process left it.
  bool fresh() {
    if (!s_->broken.empty()) return fail(err::InvalidDataFile, file_.name() + ": " + s_->broken);
    if (alone_ && checked_) return true;
    checked_ = true;
    uint8_t head[btrieve::fcr::ChangeBytes];
    ssize_t r;
    do r = ::pread(lock_.fd(), head, sizeof head, 0);
    while (r < 0 && errno == EINTR);
    if (r < 0) return fail(err::FileSystemError, file_.name() + ": " + std::strerror(errno));
    if (size_t(r) == sizeof head && std::memcmp(head, t().bytes().data(), sizeof head) == 0) return true;
    Table fresh;
    Status s = loadTable(lock_.fd(), fresh);
    if (s.ok()) s = usable(fresh, layout());
    if (!s.ok()) return fail(s.code, file_.name() + ": " + s.detail);
    t() = std::move(fresh);
    return true;
  }

  // A change is made under the change lock, from reading the file's state
  // to writing it. Held changes take it only to be written: nobody else
  // writes the file.
  bool lockForChange(std::optional<ChangeLock>& lock) {
    if (held_) return true;
    lock.emplace(lock_.fd(), F_WRLCK);
    return lock->held() || fail(err::FileSystemError, file_.name());
  }

  // Makes a change: room for its new pages first, so that a full disk
  // refuses it before anything changed; then the change and its writing.
  // When a write fails after that, memory takes the file's state again.
  // A held change is only made, after room on the disk for the pages it
  // may need. A change that fails alters nothing.
  template <class Op>
  bool change(uint32_t newPages, Op op) {
    if (held_) {
      if (t().freePages() < newPages && !makeRoom(newPages)) return false;
      Status s = op();
      return s.ok() || fail(s.code, file_.name() + ": " + s.detail);
    }
    MapSink sink(lock_.fd(), s_->map);
    Status s = mappable();
    if (s.ok()) {
      s = t().reserve(newPages, sink);
      if (!s.ok()) return fail(s.code, file_.name() + ": " + s.detail);
      s = op();
    }
    if (s.ok()) s = t().flush(sink);
    return s.ok() || readAgain(s);
  }

  // Held changes: the file grows in memory, its room set aside on the disk
  // (which leaves the file as it is). A disk that cannot set room aside
  // gets what is held written, and then the new pages.
  bool makeRoom(uint32_t newPages) {
    Table::FileSink sink(lock_.fd());
    Status s = t().reserve(newPages, sink, true);
    if (s.ok()) return true;
    if (s.code != err::NotSupported) return fail(s.code, file_.name() + ": " + s.detail);
    return writeHeld(newPages);
  }

  // Writes the held changes under the change lock, then makes room for
  // `newPages` more pages. They are mostly whole new pages: written, not
  // mapped, as a mapping takes a fault for every new page.
  bool writeHeld(uint32_t newPages = 0) {
    if (!held_ || (!t().dirty() && t().freePages() >= newPages)) return true;
    if (!s_->broken.empty()) return fail(err::InvalidDataFile, file_.name() + ": " + s_->broken);
    ChangeLock lock(lock_.fd(), F_WRLCK);
    if (!lock.held()) return fail(err::FileSystemError, file_.name());
    Table::FileSink sink(lock_.fd());
    Status s = intact();
    if (s.ok()) s = t().flush(sink);
    if (!s.ok()) return readAgain(s);
    // A full disk leaves the file and the table as just written.
    s = t().reserve(newPages, sink);
    return s.ok() || fail(s.code, file_.name() + ": " + s.detail);
  }

  // After a failed write memory takes the file's state again (held changes
  // not written are lost); when that cannot be read either, the file is
  // refused from then on.
  bool readAgain(const Status& s) {
    Table again;
    if (loadTable(lock_.fd(), again).ok()) t() = std::move(again);
    else s_->broken = s.detail.empty() ? "a write failed" : s.detail;
    return fail(s.code, file_.name() + ": " + s.detail);
  }

  // The mapping may be written only where the file is: a file cut shorter
  // by someone else is a damaged file, not a fault.
  Status mappable() {
    Status s = intact();
    if (!s.ok()) return s;
    if (int e = s_->map.cover(lock_.fd(), t().bytesOnDisk())) return Status::fail(err::FileSystemError, std::strerror(e));
    return {};
  }
  Status intact() {
    struct stat st {};
    if (::fstat(lock_.fd(), &st) != 0) return Status::fail(err::FileSystemError, std::strerror(errno));
    if (uint64_t(st.st_size) != t().bytesOnDisk())
      return Status::fail(err::InvalidDataFile, "the file changed its length under this program");
    return {};
  }

  void leaveGap(uint32_t rp) {
    at_ = At::Gap;
    gapPrev_ = gapNext_ = kNone;
    const btrieve::Key& k = t().key(key_);
    if (k.duplicates() && !btrieve::isNull(k, t().record(rp))) {
      gapPrev_ = t().dupPrev(key_, rp);
      gapNext_ = t().dupNext(key_, rp);
    }
  }

  // The record is live, in the key's index, with this value.
  bool holds(uint32_t rp, const std::string& value) {
    if (rp == kNone || !t().live(rp) || btrieve::isNull(t().key(key_), t().record(rp))) return false;
    uint8_t v[256];
    btrieve::extractKey(t().key(key_), t().record(rp), v);
    return t().compare(key_, v, bytes(value)) == 0;
  }

  // The next record in key order, and in `e` the entry it belongs to.
  uint32_t stepKey(bool forward, Loc& e) {
    const size_t k = key_;
    const bool dup = t().key(k).duplicates();
    const uint8_t* v = bytes(value_);
    e = Loc{};
    switch (at_) {
      case At::Start: e = forward ? t().first(k) : t().last(k); break;
      case At::Value: e = forward ? t().after(k, v, true) : t().before(k, v, true); break;
      case At::Row: {
        // Nothing changed since the record was read: its chain neighbour or
        // the entry beside its entry, without a search from the root.
        const bool same = entryVersion_ == t().version() && entry_.found();
        if (dup && (same || holds(rp_, value_))) {
          uint32_t n = forward ? t().dupNext(k, rp_) : t().dupPrev(k, rp_);
          if (n != kNone) {
            if (same) e = entry_;
            return n;
          }
        }
        if (same) e = forward ? t().nextEntry(k, entry_) : t().previousEntry(k, entry_);
        if (!e.found()) e = forward ? t().after(k, v, false) : t().before(k, v, false);
        break;
      }
      case At::Gap: {
        uint32_t n = forward ? gapNext_ : gapPrev_;
        if (dup && holds(n, value_)) return n;
        e = forward ? t().after(k, v, false) : t().before(k, v, false);
        break;
      }
    }
    if (!e.found()) return 0;
    return forward ? t().entryFirst(k, e) : t().entryLast(k, e);
  }

  uint32_t stepPhysical(bool forward) {
    switch (at_) {
      case At::Start: return forward ? t().nextLive(0) : t().prevLive(0);
      case At::Value:
        if (forward) return t().live(rp_) ? rp_ : t().nextLive(rp_);
        return t().prevLive(rp_);
      default: return forward ? t().nextLive(rp_) : t().prevLive(rp_);
    }
  }

  bool step(bool forward) {
    if (!fresh()) return false;
    Loc e;
    uint32_t rp = keyOrder_ ? stepKey(forward, e) : stepPhysical(forward);
    if (!rp || rp == kNone) return fail(err::RecordNotAvailable, "end of file");
    take(rp, e);
    return true;
  }

  // The record at rp becomes the current one; `e`, when known, is its entry
  // in the key read by.
  void take(uint32_t rp, Loc e = {}) {
    std::memcpy(rec(), t().record(rp), layout().size);
    setCurrent(rp);
    at_ = At::Row;
    rp_ = rp;
    entry_ = e;
    entryVersion_ = t().version();
    if (keyOrder_) value_ = t().keyOf(key_, rec());
    if (watchArmed_) {
      watchArmed_ = false;
      watchPos_ = rp;
      watchCopy_.assign(reinterpret_cast<const char*>(rec()), layout().size);
    }
  }

  share::Lock lock_;
  Shared* s_;
  bool alone_, checked_ = false;
  bool held_ = false;  // holdChanges(): changes are written together
  bool keyOrder_ = false;
  size_t key_ = 0;
  At at_ = At::Start;
  std::string value_;  // key order: the key value of the place
  uint32_t rp_ = 0;    // the record read, or the position asked for
  Loc entry_;          // key order: the entry of the record read, while the table is at entryVersion_
  uint64_t entryVersion_ = 0;
  uint32_t gapPrev_ = kNone, gapNext_ = kNone;
  bool watchArmed_ = false;
  uint32_t watchPos_ = 0;
  std::string watchCopy_;
};

// Writes all of `bytes` to fd; false with the failure recorded in f.
bool writeAll(File& f, const std::string& path, int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      int e = w < 0 ? errno : ENOSPC;
      return f.fail(share::codeOfErrno(e, path), path + ": " + std::strerror(e));
    }
    done += size_t(w);
  }
  return true;
}

class BtrieveEngine final : public Engine {
 public:
  bool create(File& f, const std::string& path) override {
    btrieve::FileSpec spec;
    Status s = btrieve::specOf(f.layout(), spec);
    if (s.ok()) s = btrieve::checkSpec(spec);
    if (!s.ok()) return f.fail(s.code, f.layout().label + ": " + s.detail);
    const std::vector<uint8_t> bytes = btrieve::newFile(spec);
    // A file that holds its changes is built whole before anyone uses it:
    // its creation need not wait for the disk either.
    return disk::replace(
        f, path, [&](const std::string&, int fd) { return writeAll(f, path, fd, bytes); }, {}, !f.holdsChanges());
  }

  std::unique_ptr<DriverFile> open(File& f, const std::string& path, int mode) override {
    share::Lock lock;
    struct stat st {};
    if (!disk::open(f, path, mode, lock, st)) return nullptr;
    auto id = std::make_pair(st.st_dev, st.st_ino);
    Shared*& s = shared()[id];
    if (!s) {
      auto* fresh = new Shared;
      fresh->id = id;
      Status r = loadTable(lock.fd(), fresh->table);
      if (!r.ok()) {
        delete fresh;
        shared().erase(id);
        return f.fail(r.code, path + ": " + r.detail), nullptr;
      }
      s = fresh;
    }
    Shared* held = s;
    if (Status r = usable(held->table, f.layout()); !r.ok()) {
      if (held->users == 0) {
        shared().erase(id);
        delete held;
      }
      return f.fail(r.code, path + ": " + r.detail), nullptr;
    }
    ++held->users;
    const int sharing = mode & 0xF0;
    const bool alone = sharing == 0 || sharing == 0x10 || sharing == 0x20;
    return std::make_unique<BtrieveFile>(f, std::move(lock), held, alone);
  }
};

}  // namespace

Engine& btrieveFileEngine() {
  static auto* e = new BtrieveEngine;
  return *e;
}

Engine& btrieveEngine() { return btrieveFileEngine(); }

}  // namespace rt
