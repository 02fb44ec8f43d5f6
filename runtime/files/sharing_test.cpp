#include "runtime/files/test_support.h"

namespace rt {
namespace {

using testing::Item;
using testing::itemLayout;

class SharingTest : public testing::ScratchDir {
 protected:
  std::string nameFor(Driver d) { return path(d == Driver::Native ? "SHARED.qzl" : "SHARED.DAT"); }
  void createFile(Driver d) {
    File f(itemLayout(), &buf_, d, nameFor(d));
    ASSERT_TRUE(f.create()) << f.errorDetail();
  }
  Item buf_;
};

// The DOS sharing table, the same for every driver and between two opens of
// one program (the keyed stores run it in keyed_test.cpp).
TEST_F(SharingTest, SecondOpenFollowsTheSharingOfTheFirst) {
  for (Driver d : {Driver::Ascii, Driver::Basic, Driver::Btrieve}) {
    createFile(d);
    for (const auto& c : testing::kSharingCases) {
      File a(itemLayout(), &buf_, d, nameFor(d)), b(itemLayout(), &buf_, d, nameFor(d));
      ASSERT_TRUE(a.open(c.first)) << a.errorDetail();
      EXPECT_EQ(b.open(c.second), c.allowed) << int(d) << ": " << c.first << " then " << c.second;
      if (!c.allowed) {
        EXPECT_EQ(b.errorCode(), err::AccessDenied);
        EXPECT_EQ(b.errorText(), "Access Denied");
      }
      // Nobody may replace a file that is open.
      EXPECT_FALSE(File(itemLayout(), &buf_, d, nameFor(d)).create());
    }
    // All closed: the most exclusive open works again.
    File a(itemLayout(), &buf_, d, nameFor(d));
    EXPECT_TRUE(a.open(ReadWriteDenyWrite)) << a.errorDetail();
  }
}

}  // namespace
}  // namespace rt
