// The lock that keeps a change and a reading of the whole file apart, between
// every process using the file: a change holds it exclusively, a reading of
// the file (at open, or again after another process's change) shared.
#pragma once

#include <fcntl.h>

#include <cerrno>

namespace rt::btrieve {

// One byte beyond any data and beyond the sharing bytes (sharing.cpp keeps
// its own from 2^62 on). Open-file-description locks, like the sharing
// locks: two opens in one process exclude each other as two processes do.
inline constexpr off_t kChangeLock = (off_t(1) << 62) + 64;

struct ChangeLock {
  // type: F_WRLCK or F_RDLCK; waits for the lock.
  ChangeLock(int fd, short type) : fd_(fd), held_(set(type)) {}
  ~ChangeLock() {
    if (held_) set(F_UNLCK);
  }
  ChangeLock(const ChangeLock&) = delete;
  ChangeLock& operator=(const ChangeLock&) = delete;
  bool held() const { return held_; }

 private:
  bool set(short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = kChangeLock;
    fl.l_len = 1;
    while (::fcntl(fd_, type == F_UNLCK ? F_OFD_SETLK : F_OFD_SETLKW, &fl) != 0)
      if (errno != EINTR) return false;
    return true;
  }
  int fd_;
  bool held_;
};

}  // namespace rt::btrieve
