/*
 * Decides which picture a product window shows and how a chosen path is written into the product.
 * shownPicture strips trailing blanks and passes a path on only when the file's first bytes carry
 * a known signature, otherwise giving an empty string. storedPicture splits a path at its last
 * slash and keeps the bare name when the directory is the current one. Neither keeps anything
 * between calls.
 */
#include "invoice/products/picture.h"

#include <array>
#include <cstring>
#include <fstream>
#include <system_error>

namespace inv {

namespace {

constexpr size_t kNameLength = 25;  // LOC:PictureName

bool isPicture(const std::filesystem::path& p) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(p, ec)) return false;
  std::ifstream in(p, std::ios::binary);
  std::array<unsigned char, 8> b{};
  in.read(reinterpret_cast<char*>(b.data()), b.size());
  // A file shorter than 8 bytes puts the stream in a failed state, but gcount still tells how much
  // arrived, so a two-byte "BM" matches and "GI" does not.
  const auto got = size_t(in.gcount());
  auto starts = [&](const char* sig, size_t n) { return got >= n && std::memcmp(b.data(), sig, n) == 0; };
  return starts("GIF87a", 6) || starts("GIF89a", 6) || starts("BM", 2) || starts("\x89PNG\r\n\x1a\n", 8);
}

std::string trimmedRight(std::string s) {
  // For a string of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
  // string is erased.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

}  // namespace

std::string shownPicture(const std::string& pictureFile) {
  std::string f = trimmedRight(pictureFile);
  if (f.empty() || !isPicture(f)) return {};
  return f;
}

StoredPicture storedPicture(const std::string& chosen, const std::filesystem::path& currentDir) {
  StoredPicture out;
  out.file = trimmedRight(chosen);
  const size_t slash = out.file.rfind('/');
  const std::string full = slash == std::string::npos ? out.file : out.file.substr(slash + 1);
  out.name = full.substr(0, kNameLength);
  if (slash == std::string::npos || full.size() > kNameLength) return out;
  // The directory itself is compared (no short names here); the name keeps
  // its letter case, which the file system respects.
  bool failed = false;
  auto normal = [&](std::filesystem::path p) {
    std::error_code ec;
    p = std::filesystem::weakly_canonical(p, ec);
    failed |= bool(ec);
    if (!p.has_filename()) p = p.parent_path();  // "dir/" as "dir"
    return p;
  };
  const std::string part = out.file.substr(0, slash);
  // Both normal() calls must come before the test of `failed`, which they set; if either path
  // cannot be resolved, the whole path is kept. An empty part means the file lies directly under
  // "/".
  if (normal(part.empty() ? "/" : part) == normal(currentDir) && !failed) out.file = out.name;
  return out;
}

}  // namespace inv
