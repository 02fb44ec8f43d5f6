#include "generator/ddf/file_set.h"

#include "runtime/files/errors.h"
#include "runtime/files/sharing.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

namespace mvek {

namespace {

// DOS access 0 (read) with sharing 0x10 (deny read and write): refused
// while anyone has the file open, and keeps everyone else out meanwhile.
constexpr int kReadDenyAll = 0x10;

// A name beside `target` that nobody uses, made with O_EXCL so that a name
// planted in the directory (a link) is never followed.
bool reserveTemporary(const std::string& target, std::string& name, int& code, std::string& detail) {
  static std::mt19937_64 rng{std::random_device{}()};
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = target + ".~";
    for (int i = 0; i < 8; ++i) name += kChars[rng() % (sizeof kChars - 1)];
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return true;
    }
    if (errno != EEXIST) {
      int e = errno;
      detail = name + ": " + std::strerror(e);
      code = rt::share::codeOfErrno(e, name);
      return false;
    }
  }
  code = rt::err::FileSystemError;
  detail = target + ": no free temporary name";
  return false;
}

}  // namespace

FileSet::~FileSet() {
  held_.clear();
  std::error_code ec;
  for (const Member& m : members_)
    if (!m.renamed) std::filesystem::remove(m.temp, ec);
}

bool FileSet::hold(rt::File& f, const std::string& target) {
  std::error_code ec;
  if (!std::filesystem::exists(target, ec)) return true;  // nothing to keep safe
  Held h;
  h.record.resize(f.layout().size);
  h.file = std::make_unique<rt::File>(f.layout(), h.record.data(), f.driver(), target);
  if (h.file->open(kReadDenyAll)) {
    held_.push_back(std::move(h));
    return true;
  }
  if (h.file->errorCode() != rt::err::AccessDenied) return true;  // unreadable: replaced anyway
  return f.fail(h.file->errorCode(), h.file->errorDetail());
}

bool FileSet::create(rt::File& f, const std::string& target) {
  std::string temp, detail;
  int code = 0;
  if (!reserveTemporary(target, temp, code, detail)) return f.fail(code, detail);
  members_.push_back({target, temp});
  f.setName(temp);
  return f.create();
}

bool FileSet::replace(std::string& why) {
  for (Member& m : members_) {
    if (std::rename(m.temp.c_str(), m.target.c_str()) != 0) {
      why = m.target + ": " + std::strerror(errno);
      held_.clear();
      return false;
    }
    m.renamed = true;
  }
  held_.clear();
  return true;
}

}  // namespace mvek
