#include "runtime/files/sharing.h"

#include "runtime/files/errors.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace rt::share {

namespace {

// Lock bytes, far beyond any data and beyond SQLite's lock bytes at 1 GiB.
constexpr off_t kBase = off_t(1) << 62;
enum Byte : off_t { Guard, Opened, Reads, Writes, DeniesRead, DeniesWrite, Queue, WriterTurn, Count };

struct Key {
  dev_t dev;
  ino_t ino;
  bool operator<(const Key& o) const { return dev != o.dev ? dev < o.dev : ino < o.ino; }
};

}  // namespace

struct Entry {
  Key key;
  std::string path;  // the name it was first opened by
  int users = 0;
  std::vector<std::pair<int, bool>> spare;  // released descriptors, writable
};

namespace {

std::map<Key, Entry*>& registry() {
  static auto* r = new std::map<Key, Entry*>;  // outlives Files closed at exit
  return *r;
}

Entry* enter(const Key& k, const std::string& path) {
  auto& r = registry();
  auto it = r.find(k);
  if (it == r.end()) {
    auto* e = new Entry;
    e->key = k;
    e->path = path;
    it = r.emplace(k, e).first;
  }
  ++it->second->users;
  return it->second;
}

void leave(Entry* e) {
  if (--e->users > 0) return;
  for (auto& s : e->spare) ::close(s.first);
  registry().erase(e->key);
  delete e;
}

int lockByte(int fd, short type, off_t byte, bool wait = false, off_t count = 1) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = kBase + byte;
  fl.l_len = count;
  return ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl);
}

// True when a description other than ours holds a lock on the bytes that
// conflicts with `type`.
bool heldByOthers(int fd, off_t byte, short type = F_WRLCK, off_t count = 1) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = kBase + byte;
  fl.l_len = count;
  if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return true;
  return fl.l_type != F_UNLCK;
}

// Takes the bytes of an open's claims ("opened" and the rest) as read
// locks, each run of neighbouring bytes in one call. False with errno on
// failure: only the write lock of a replacing open conflicts with them.
bool takeClaims(int fd, const Claims& c) {
  const bool want[Count] = {false, true, c.reads, c.writes, c.denyRead, c.denyWrite};
  for (int b = Opened; b <= DeniesWrite;) {
    if (!want[b]) {
      ++b;
      continue;
    }
    int end = b;
    while (end <= DeniesWrite && want[end]) ++end;
    if (lockByte(fd, F_RDLCK, b, false, end - b) != 0) return false;
    b = end;
  }
  return true;
}

void unlockAll(int fd) {
  struct flock fl {};
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kBase;
  fl.l_len = Count;
  ::fcntl(fd, F_OFD_SETLK, &fl);
}

// The guard is held only for the few system calls of one open, never across
// a yield, so waiting for it is short; a bounded retry keeps a stuck peer
// from hanging the program.
bool takeGuard(int fd) {
  for (int i = 0; i < 400; ++i) {
    if (lockByte(fd, F_WRLCK, Guard) == 0) return true;
    if (errno != EAGAIN && errno != EACCES) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(500 + 25 * i));
  }
  return false;
}

void dropGuard(int fd) { lockByte(fd, F_UNLCK, Guard); }

// Opens the file (or takes a released descriptor of it) and registers it.
// `known`, when given, is the status of the regular file at the name.
int openEntry(const std::string& path, bool replacing, std::string& detail, Entry*& entry, int& fd, bool& writable,
              const struct stat* known = nullptr) {
  if (path.empty()) {
    detail = "no file name";
    return err::InvalidFileName;
  }
  struct stat st {};
  if (known) st = *known;
  if (known || ::stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      detail = path + " is not a regular file";
      return err::InvalidFileName;
    }
    auto it = registry().find(Key{st.st_dev, st.st_ino});
    if (it != registry().end()) {
      auto& sp = it->second->spare;
      for (size_t i = 0; i < sp.size(); ++i) {
        if (!sp[i].second) continue;
        fd = sp[i].first;
        writable = true;
        sp.erase(sp.begin() + long(i));
        entry = it->second;
        ++entry->users;
        return 0;
      }
    }
  }
  // Replacing takes the name itself: a link at it is not followed.
  int flags = O_RDWR | O_CLOEXEC | (replacing ? O_NOFOLLOW : 0);
  fd = ::open(path.c_str(), flags, 0666);
  writable = fd >= 0;
  if (fd < 0 && !replacing && (errno == EACCES || errno == EROFS)) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    int e = errno;
    detail = path + ": " + std::strerror(e);
    return codeOfErrno(e, path);
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    detail = path + " is not a regular file";
    return err::InvalidFileName;
  }
  entry = enter(Key{st.st_dev, st.st_ino}, path);
  return 0;
}

// Gives the descriptor back to its entry (locks dropped, descriptor kept).
void giveBack(Entry* e, int fd, bool writable) {
  unlockAll(fd);
  e->spare.emplace_back(fd, writable);
  leave(e);
}

}  // namespace

int codeOfErrno(int e, const std::string& path) {
  switch (e) {
    case ENOENT: {
      auto slash = path.find_last_of('/');
      if (slash != std::string::npos && slash > 0) {
        struct stat st {};
        std::string dir = path.substr(0, slash);
        if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return err::PathNotFound;
      }
      return err::FileNotFound;
    }
    case ENOTDIR: return err::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY: return err::AccessDenied;
    case EISDIR:
    case ENAMETOOLONG:
    case EINVAL: return err::InvalidFileName;
    case EMFILE:
    case ENFILE: return err::TooManyOpenFiles;
    case ENOSPC:
    case EDQUOT: return err::DiskFull;
    case ENOMEM: return err::NoMemory;
    default: return err::FileSystemError;
  }
}

Lock& Lock::operator=(Lock&& o) noexcept {
  if (this != &o) {
    release();
    entry_ = std::exchange(o.entry_, nullptr);
    fd_ = std::exchange(o.fd_, -1);
    writable_ = o.writable_;
  }
  return *this;
}

void Lock::release() {
  if (!entry_) return;
  giveBack(entry_, fd_, writable_);
  entry_ = nullptr;
  fd_ = -1;
}

Pin::Pin(const Lock& l) : entry_(l.entry_) {
  if (entry_) ++entry_->users;
}

Pin& Pin::operator=(Pin&& o) noexcept {
  if (this != &o) {
    reset();
    entry_ = std::exchange(o.entry_, nullptr);
  }
  return *this;
}

void Pin::reset() {
  if (entry_) leave(std::exchange(entry_, nullptr));
}

Turn& Turn::operator=(Turn&& o) noexcept {
  if (this != &o) {
    release();
    entry_ = std::exchange(o.entry_, nullptr);
    fd_ = std::exchange(o.fd_, -1);
    writable_ = o.writable_;
  }
  return *this;
}

void Turn::release() {
  if (!entry_) return;
  giveBack(entry_, fd_, writable_);
  entry_ = nullptr;
  fd_ = -1;
}

namespace {

// A descriptor of the entry's file of its own: a released one, or the file
// opened again by its name. A write lock needs a writable one; a reader
// takes a read-only one when the file cannot be written.
int ownDescriptor(Entry* e, bool mayReadOnly, bool& writable, std::string& detail) {
  auto& sp = e->spare;
  for (int pass = 0; pass < (mayReadOnly ? 2 : 1); ++pass)
    for (size_t i = 0; i < sp.size(); ++i)
      if (sp[i].second || pass == 1) {
        int fd = sp[i].first;
        writable = sp[i].second;
        sp.erase(sp.begin() + long(i));
        return fd;
      }
  int fd = ::open(e->path.c_str(), O_RDWR | O_CLOEXEC);
  writable = fd >= 0;
  if (fd < 0 && mayReadOnly && (errno == EACCES || errno == EROFS)) fd = ::open(e->path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd >= 0 && (::fstat(fd, &st) != 0 || st.st_dev != e->key.dev || st.st_ino != e->key.ino)) {
    ::close(fd);  // another file has taken the name meanwhile; none of ours had it open
    detail = e->path + ": renamed or replaced while open";
    return -1;
  }
  if (fd < 0) detail = e->path + ": " + std::strerror(errno);
  return fd;
}

// How often a waiting writer tries its byte again. The writer that holds
// "queue" takes "turn" within this time of its release: a millisecond is
// small beside a commit, which writes and syncs journal and files. The pace
// is the same for every waiter and does not grow, so that none is favoured.
constexpr auto kTurnPoll = std::chrono::milliseconds(1);

// Takes the byte, trying until `until`: 0, EAGAIN when the time ran out, or
// the system's error.
int takeByTime(int fd, off_t byte, std::chrono::steady_clock::time_point until, short type = F_WRLCK) {
  for (;;) {
    if (lockByte(fd, type, byte) == 0) return 0;
    if (errno != EAGAIN && errno != EACCES) return errno;
    if (std::chrono::steady_clock::now() >= until) return EAGAIN;
    std::this_thread::sleep_for(kTurnPoll);
  }
}

}  // namespace

int takeTurn(const Pin& file, int waitMs, Turn& out, std::string& detail, TurnFor kind) {
  out.release();
  Entry* e = file.entry_;
  if (!e) {
    detail = "no file";
    return err::AccessDenied;
  }
  const bool reading = kind == TurnFor::Reading;
  bool writable = false;
  int fd = ownDescriptor(e, reading, writable, detail);
  if (fd < 0) return err::AccessDenied;
  ++e->users;
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  // A reader on a file it cannot write takes no place in the queue (that
  // needs a write lock): it waits for a moment between writers' turns.
  int failed = writable ? takeByTime(fd, Queue, until) : 0;
  if (!failed) failed = takeByTime(fd, WriterTurn, until, reading ? F_RDLCK : F_WRLCK);
  if (writable) lockByte(fd, F_UNLCK, Queue);
  if (failed) {
    giveBack(e, fd, writable);
    detail = failed == EAGAIN ? "locked by another process" : std::strerror(failed);
    return err::AccessDenied;
  }
  out.entry_ = e;
  out.fd_ = fd;
  out.writable_ = writable;
  return 0;
}

bool decodeMode(int mode, Claims& out) {
  int access = mode & 0x0F, sharing = mode & 0xF0;
  if (access > 2 || (sharing != 0 && sharing != 0x10 && sharing != 0x20 && sharing != 0x30 && sharing != 0x40))
    return false;
  out.reads = access != 1;
  out.writes = access != 0;
  out.denyRead = sharing == 0 || sharing == 0x10 || sharing == 0x30;
  out.denyWrite = sharing == 0 || sharing == 0x10 || sharing == 0x20;
  return true;
}

int acquire(const std::string& path, int mode, Lock& out, std::string& detail) {
  out.release();
  Claims c;
  if (!decodeMode(mode, c)) {
    detail = "invalid access mode " + std::to_string(mode);
    return err::AccessDenied;
  }

  Entry* e = nullptr;
  int fd = -1;
  bool writable = false;
  if (int code = openEntry(path, false, detail, e, fd, writable)) return code;
  if (c.writes && !writable) {
    giveBack(e, fd, writable);
    detail = path + " is read-only";
    return err::AccessDenied;
  }
  bool guarded = writable && takeGuard(fd);
  if (writable && !guarded) {
    giveBack(e, fd, writable);
    detail = path + ": busy";
    return err::AccessDenied;
  }
  // Neighbouring bytes of one kind are looked at in one call; which of them
  // refuses is asked only when one does.
  const char* why = nullptr;
  if (heldByOthers(fd, Opened, F_RDLCK)) why = "being created";
  else if (c.reads && c.writes && heldByOthers(fd, DeniesRead, F_WRLCK, 2))
    why = heldByOthers(fd, DeniesRead) ? "others deny reading" : "others deny writing";
  else if (c.reads && !c.writes && heldByOthers(fd, DeniesRead)) why = "others deny reading";
  else if (c.writes && !c.reads && heldByOthers(fd, DeniesWrite)) why = "others deny writing";
  else if (c.denyRead && c.denyWrite && heldByOthers(fd, Reads, F_WRLCK, 2))
    why = heldByOthers(fd, Reads) ? "others are reading it" : "others are writing it";
  else if (c.denyRead && !c.denyWrite && heldByOthers(fd, Reads)) why = "others are reading it";
  else if (c.denyWrite && !c.denyRead && heldByOthers(fd, Writes)) why = "others are writing it";
  bool ok = !why && takeClaims(fd, c);
  // A replacing open takes "opened" without the guard: it may come between
  // the look and the taking.
  if (!ok && !why && (errno == EAGAIN || errno == EACCES)) why = "being created";
  if (guarded) dropGuard(fd);
  if (!ok) {
    giveBack(e, fd, writable);
    detail = path + ": " + (why ? why : std::strerror(errno));
    return err::AccessDenied;
  }
  out.entry_ = e;
  out.fd_ = fd;
  out.writable_ = writable;
  return 0;
}

int acquireExclusive(const std::string& path, Lock& out, std::string& detail, const struct stat* known) {
  out.release();
  Entry* e = nullptr;
  int fd = -1;
  bool writable = false;
  if (int code = openEntry(path, true, detail, e, fd, writable, known)) return code;
  // The write lock on "opened" alone excludes every other open, whatever
  // step of its own the other is at (each takes "opened" before it counts
  // as open), so it needs no guard.
  if (lockByte(fd, F_WRLCK, Opened) != 0) {
    giveBack(e, fd, writable);
    detail = path + ": in use";
    return err::AccessDenied;
  }
  out.entry_ = e;
  out.fd_ = fd;
  out.writable_ = writable;
  return 0;
}

int adopt(int fd, const std::string& path, const struct stat& st, int mode, Lock& out, std::string& detail) {
  out.release();
  Claims c;
  if (!decodeMode(mode, c)) {
    ::close(fd);
    detail = "invalid access mode " + std::to_string(mode);
    return err::AccessDenied;
  }
  Entry* e = enter(Key{st.st_dev, st.st_ino}, path);
  if (!takeClaims(fd, c)) {
    detail = path + ": " + std::strerror(errno);
    giveBack(e, fd, true);
    return err::FileSystemError;
  }
  out.entry_ = e;
  out.fd_ = fd;
  out.writable_ = true;
  return 0;
}

}  // namespace rt::share
