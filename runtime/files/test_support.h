// Test helpers of the file drivers: a scratch directory per test and a
// small record layout with one key of each kind.
#pragma once

#include "runtime/data/layout.h"
#include "runtime/files/file.h"

#include <gtest/gtest.h>

#include <cstdlib>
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

// A file's bytes as they are on disk.
inline std::string readAll(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace rt::testing
