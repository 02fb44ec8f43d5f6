// Test helpers of the file drivers: a scratch directory per test and a
// small record layout with one key of each kind.
#pragma once

#include "runtime/data/layout.h"
#include "runtime/files/file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace rt::testing {

class ScratchDir : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string t = (std::filesystem::temp_directory_path() / "rtfiles-XXXXXX").string();
    ASSERT_NE(::mkdtemp(t.data()), nullptr);
    dir_ = t;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string path(const std::string& name) const { return (std::filesystem::path(dir_) / name).string(); }
  std::string dir_;
};

// A small file system of its own (tmpfs) under a scratch directory, for
// tests of a full disk. A test that cannot mount one skips with the reason.
//
//   testing::SmallDisk disk;
//   if (!disk.mount(256 * 1024)) GTEST_SKIP() << disk.why();
//   ... files under disk.path("X.qzl") ...
//   disk.fill();       // no byte left (or fill(n): n bytes left)
//   disk.unfill();     // the space back
class SmallDisk {
 public:
  SmallDisk() {
    std::string t = (std::filesystem::temp_directory_path() / "rtdisk-XXXXXX").string();
    if (::mkdtemp(t.data())) dir_ = t;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mount(size_t bytes) {
    std::string opts = "size=" + std::to_string(bytes);
    if (dir_.empty() || ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, opts.c_str()) != 0) {
      why_ = "cannot mount a small file system for the full-disk case (" + std::string(std::strerror(errno)) +
             "; needs root or CAP_SYS_ADMIN)";
      return false;
    }
    mounted_ = true;
    return true;
  }
  const std::string& why() const { return why_; }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  // Takes every free byte with a filler file, but `leave` bytes.
  void fill(size_t leave = 0) {
    int fd = ::open(path(".filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ASSERT_GE(fd, 0);
    std::string block(4096, 'f');
    for (size_t n = block.size(); n > 0;)
      if (::write(fd, block.data(), n) < 0) n /= 2;  // down to the last byte that fits
    struct stat st {};
    ::fstat(fd, &st);
    ASSERT_EQ(::ftruncate(fd, st.st_size > off_t(leave) ? st.st_size - off_t(leave) : 0), 0);
    ::close(fd);
  }
  void unfill() { std::filesystem::remove(path(".filler")); }

 private:
  std::string dir_, why_;
  bool mounted_ = false;
};

#pragma pack(push, 1)
struct Item {
  String<10> Name;
  Long No;
  Decimal<4, 2> Amount;
  Date When;
  String<8> Tag;
};
#pragma pack(pop)
static_assert(sizeof(Item) == 30);

// ByName: Name, duplicates, letters without case. ByNo: No, unique.
// ByAmount: Amount descending then No. ByTag: Tag, unique, blank left out.
inline const Layout& itemLayout() {
  static const Layout l = LayoutBuilder<Item>("Items", "ITM")
                              .field("Name", &Item::Name)
                              .field("No", &Item::No)
                              .field("Amount", &Item::Amount)
                              .field("When", &Item::When)
                              .field("Tag", &Item::Tag)
                              .key("ByName", {"Name"}, KeyNoCase)
                              .key("ByNo", {"No"}, KeyUnique)
                              .key("ByAmount", {"-Amount", "No"})
                              .key("ByTag", {"Tag"}, KeyUnique | KeyOptional)
                              .build();
  return l;
}

inline Item item(std::string_view name, int no, const char* amount = "0", std::string_view tag = "") {
  Item r;
  r.Name = name;
  r.No = no;
  r.Amount = Dec::parse(amount);
  r.Tag = tag;
  return r;
}

// The Name of every record in the order the reads give them.
template <class Read>
std::vector<std::string> names(File& f, Item& buf, Read read) {
  std::vector<std::string> out;
  while (read()) out.push_back(buf.Name.str());
  EXPECT_EQ(f.errorCode(), err::RecordNotAvailable) << f.errorDetail();
  return out;
}

using Names = std::vector<std::string>;

// The DOS sharing table: a second open after a first one.
struct SharingCase {
  int first, second;
  bool allowed;
};
inline constexpr SharingCase kSharingCases[] = {{34, 34, false}, {34, 64, true},  {34, 66, false},
                                                {64, 34, true},  {64, 64, true},  {64, 66, true},
                                                {66, 34, false}, {66, 64, true},  {66, 66, true}};

// A file's bytes as they are on disk.
inline std::string readAll(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace rt::testing
