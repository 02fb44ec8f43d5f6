#include "runtime/files/disk.h"

#include <unistd.h>

#include <cerrno>

namespace rt::disk {

bool createEmpty(File& f, const std::string& path) {
  share::Lock lock;
  std::string detail;
  if (int c = share::acquireExclusive(path, lock, detail)) return f.fail(c, detail);
  if (::ftruncate(lock.fd(), 0) != 0) return f.fail(share::codeOfErrno(errno, path), path);
  return true;
}

bool open(File& f, const std::string& path, int mode, share::Lock& lock, struct stat& st) {
  std::string detail;
  if (int c = share::acquire(path, mode, lock, detail)) return f.fail(c, detail);
  if (::fstat(lock.fd(), &st) != 0) return f.fail(err::FileSystemError, path);
  return true;
}

}  // namespace rt::disk
