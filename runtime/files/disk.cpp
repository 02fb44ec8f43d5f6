#include "runtime/files/disk.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace rt::disk {

namespace {

std::string directoryOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A new file beside path that nobody else can have: path.tmp-XXXXXX.
int makeTemporary(const std::string& path, std::string& tmp, mode_t mode = 0666) {
  static std::mt19937_64 rng{std::random_device{}() ^ uint64_t(::getpid())};
  static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    tmp = path + ".tmp-";
    for (int i = 0; i < 6; ++i) tmp += digits[rng() % 36];
    int fd = ::open(tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool syncDirectory(const std::string& path) {
  int d = ::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (d < 0) return false;
  bool ok = ::fsync(d) == 0;
  ::close(d);
  return ok;
}

}  // namespace

namespace {

// The file at the name, held so that nobody opens it while it is replaced.
struct OldFile {
  share::Lock lock;
  struct stat st {};
  bool had = false;
};

// Takes the regular file at the name (a link or nothing there is left as it
// is: the rename replaces the link itself); refuses any other kind of file.
bool takeOld(File& f, const std::string& path, const Check& check, OldFile& old) {
  if (path.empty()) return f.fail(err::InvalidFileName, "no file name");
  if (::lstat(path.c_str(), &old.st) == 0) {
    if (S_ISREG(old.st.st_mode)) {
      std::string detail;
      if (int c = share::acquireExclusive(path, old.lock, detail, &old.st)) return f.fail(c, detail);
      old.had = true;
      if (check && !check(path)) return false;
    } else if (!S_ISLNK(old.st.st_mode)) {
      return f.fail(err::InvalidFileName, path + " is not a regular file");
    }
  } else if (errno != ENOENT) {
    return f.fail(share::codeOfErrno(errno, path), path + ": " + std::strerror(errno));
  }
  return true;
}

bool replaceFile(File& f, const std::string& path, const Build& build, const Check& check, bool durable) {
  OldFile old;
  if (!takeOld(f, path, check, old)) return false;
  std::string tmp;
  int fd = makeTemporary(path, tmp);
  if (fd < 0) return f.fail(share::codeOfErrno(errno, path), path + ": " + std::strerror(errno));
  if (old.had) (void)::fchmod(fd, old.st.st_mode & 07777);
  bool ok = build(tmp, fd);
  if (ok && durable && ::fsync(fd) != 0) ok = f.fail(share::codeOfErrno(errno, path), tmp + ": " + std::strerror(errno));
  ::close(fd);
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0)
    ok = f.fail(share::codeOfErrno(errno, path), path + ": " + std::strerror(errno));
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  if (durable) syncDirectory(path);
  return true;
}

}  // namespace

bool replace(File& f, const std::string& path, const Build& build, const Check& check, bool wait) {
  return replaceFile(f, path, build, check, wait);
}

// An empty file holds nothing a crash could lose, so its replacement does
// not wait for the disk: text and record files written into it afterwards
// reach the disk at their close like any write. (Two waits for the disk per
// file made writing a generated source file cost many times the writing.)
bool createEmpty(File& f, const std::string& path) {
  return replaceFile(f, path, [](const std::string&, int) { return true; }, {}, false);
}

bool createOpen(File& f, const std::string& path, int mode, share::Lock& lock, struct stat& st, bool& created) {
  created = false;
  OldFile old;
  if (!takeOld(f, path, {}, old)) return false;
  std::string tmp;
  // Made with the old file's permissions where the creation mask allows,
  // so that they are changed only when they must be.
  int fd = makeTemporary(path, tmp, old.had ? old.st.st_mode & 0777 : 0666);
  if (fd < 0) return f.fail(share::codeOfErrno(errno, path), path + ": " + std::strerror(errno));
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    return f.fail(share::codeOfErrno(e, path), tmp + ": " + std::strerror(e));
  }
  const mode_t perms = old.had ? old.st.st_mode & 07777 : st.st_mode & 07777;
  if ((st.st_mode & 07777) != perms) (void)::fchmod(fd, perms);
  // A new file its owner may not write: the descriptor that made it could
  // write it all the same, so it is opened by its name as any other, and
  // that open refuses what it must.
  if ((mode & 0x0F) != 0 && !(perms & S_IWUSR)) {
    ::close(fd);
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
      const int e = errno;
      ::unlink(tmp.c_str());
      return f.fail(share::codeOfErrno(e, path), path + ": " + std::strerror(e));
    }
    created = true;
    old.lock.release();
    return open(f, path, mode, lock, st);
  }
  std::string detail;
  if (int c = share::adopt(fd, path, st, mode, lock, detail)) {
    ::unlink(tmp.c_str());
    return f.fail(c, detail);
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const int e = errno;
    lock.release();
    ::unlink(tmp.c_str());
    return f.fail(share::codeOfErrno(e, path), path + ": " + std::strerror(e));
  }
  created = true;
  return true;
}

bool open(File& f, const std::string& path, int mode, share::Lock& lock, struct stat& st) {
  std::string detail;
  if (int c = share::acquire(path, mode, lock, detail)) return f.fail(c, detail);
  if (::fstat(lock.fd(), &st) != 0) return f.fail(err::FileSystemError, path);
  return true;
}

std::string setAside(const std::string& path, const std::string& tag) {
  for (int n = 1; n < 1000; ++n) {
    std::string to = path + "." + tag + (n > 1 ? "-" + std::to_string(n) : "");
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return to;
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) return {};
    // A file system without the no-replace rename: look first.
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) continue;
    if (::rename(path.c_str(), to.c_str()) == 0) return to;
    return {};
  }
  errno = EEXIST;
  return {};
}

}  // namespace rt::disk
