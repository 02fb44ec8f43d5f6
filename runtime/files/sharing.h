// Access modes between every open of a disk file, in this process and in
// others.
//
// Each open holds an open file description on the file with shared
// byte-range locks (Linux open-file-description locks) far beyond any data,
// one byte each for "opened", "reads", "writes", "denies read" and "denies
// write". An open checks the others' bytes under a guard lock, so the check
// and the taking are one step. Locks of this kind belong to the
// description, not the process, so two File objects of one process see each
// other exactly as two processes do, and the kernel drops them when a
// process dies.
//
// A descriptor is never closed while the file is in use in this process:
// closing any descriptor of a file drops the process's classic record locks
// on it, which SQLite's own locking relies on. Released descriptors wait in
// a per-file pool until nobody in the process uses the file.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>

namespace rt::share {

struct Entry;
class Turn;
enum class TurnFor { Writing, Reading };

// One open's hold on a file. Movable; releases on destruction.
class Lock {
 public:
  Lock() = default;
  Lock(Lock&& o) noexcept { *this = std::move(o); }
  Lock& operator=(Lock&& o) noexcept;
  ~Lock() { release(); }
  bool held() const { return entry_ != nullptr; }
  int fd() const { return fd_; }        // read-write when the file allows it
  bool writable() const { return writable_; }
  void release();

 private:
  friend int acquire(const std::string&, int, Lock&, std::string&);
  friend int acquireExclusive(const std::string&, Lock&, std::string&, const struct stat*);
  friend int adopt(int, const std::string&, const struct stat&, int, Lock&, std::string&);
  friend class Pin;
  Entry* entry_ = nullptr;
  int fd_ = -1;
  bool writable_ = false;
};

// Keeps the file's descriptors open while something other than a Lock (an
// SQLite connection) uses the file.
class Pin {
 public:
  Pin() = default;
  explicit Pin(const Lock& l);
  Pin(Pin&& o) noexcept : entry_(o.entry_) { o.entry_ = nullptr; }
  Pin& operator=(Pin&& o) noexcept;
  ~Pin() { reset(); }
  void reset();

 private:
  friend int takeTurn(const Pin&, int, Turn&, std::string&, TurnFor);
  Entry* entry_ = nullptr;
};

// A writer's turn on a file, held by a transaction from its begin to its
// end. Writers that want a file take turns in about the order they came:
// one that waits is never overtaken again and again by a writer that keeps
// coming back, as it would be while retrying an engine's lock. Two lock
// bytes make the queue: a writer takes "queue", then "turn", and lets go
// of "queue" at once; so while one writer waits for "turn", holding
// "queue", the writer that has just finished cannot take "turn" again. Like
// every lock here it belongs to an open file description, so the kernel
// drops it when a process dies.
//
// A reader that meets a writer's commit joins the same queue and takes the
// turn shared with other readers: it gets in after the writers that were
// waiting before it and before those that come after, so a stream of
// commits never keeps it out, and while it holds the turn no writer that
// takes turns can begin.
//
//   share::Turn t;
//   if (int c = share::takeTurn(pin, 30000, t, detail)) return fail(c, detail);
//   ... write, commit ...
//   t.release();
class Turn {
 public:
  Turn() = default;
  Turn(Turn&& o) noexcept { *this = std::move(o); }
  Turn& operator=(Turn&& o) noexcept;
  ~Turn() { release(); }
  bool held() const { return entry_ != nullptr; }
  void release();

 private:
  friend int takeTurn(const Pin&, int, Turn&, std::string&, TurnFor);
  Entry* entry_ = nullptr;
  int fd_ = -1;
  bool writable_ = true;
};

// Waits up to waitMs for the turn on the file that `file` keeps open: a
// writer's (alone) or a reader's (shared with readers). Returns 0, or 5
// (access denied) when the wait ran out or a writer's file cannot be
// written, with a detail text.
int takeTurn(const Pin& file, int waitMs, Turn& out, std::string& detail, TurnFor kind = TurnFor::Writing);

// What an open with a DOS access | sharing value does and forbids others.
struct Claims {
  bool reads = false, writes = false, denyRead = false, denyWrite = false;
};
// False for a value that is not a valid access mode.
bool decodeMode(int mode, Claims& out);
// True when opens with these claims may hold one file at the same time.
inline bool compatible(const Claims& a, const Claims& b) {
  return !(a.denyRead && b.reads) && !(a.denyWrite && b.writes) && !(b.denyRead && a.reads) &&
         !(b.denyWrite && a.writes);
}

// Opens an existing file with the sharing of `mode` (34, 64, 66 or any DOS
// access | sharing value). Returns 0 or an error code (2, 3, 4, 5, 45, 90)
// with a detail text.
int acquire(const std::string& path, int mode, Lock& out, std::string& detail);
// Opens the existing file at the name (a link is not followed) for replacing
// it: succeeds only when nobody else has it open, and keeps others from
// opening it while held. `known`, when given, is the lstat of the regular
// file at the name.
int acquireExclusive(const std::string& path, Lock& out, std::string& detail, const struct stat* known = nullptr);
// Makes `fd`, read-write on a new file this process has just made under a
// name nobody else uses (st its status), an open with the sharing of `mode`
// of the file it becomes at `path`: the locks are in place before the file
// takes its name, so nobody comes between. Takes the descriptor (closed on
// failure). Returns 0 or an error code with a detail text.
int adopt(int fd, const std::string& path, const struct stat& st, int mode, Lock& out, std::string& detail);

// Error code of a failed open(2) of path (2 file not found, 3 path not
// found, 5 access denied, ...).
int codeOfErrno(int e, const std::string& path);

}  // namespace rt::share
