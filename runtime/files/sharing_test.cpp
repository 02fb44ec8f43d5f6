#include "runtime/files/test_support.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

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
// one program.
TEST_F(SharingTest, SecondOpenFollowsTheSharingOfTheFirst) {
  struct Case {
    int first, second;
    bool allowed;
  } cases[] = {{34, 34, false}, {34, 64, true}, {34, 66, false}, {64, 34, true}, {64, 64, true},
               {64, 66, true},  {66, 34, false}, {66, 64, true}, {66, 66, true}};
  for (Driver d : {Driver::Native, Driver::Ascii, Driver::Basic, Driver::Btrieve}) {
    createFile(d);
    for (const auto& c : cases) {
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

TEST_F(SharingTest, ThirdOpenChecksEveryEarlierOne) {
  createFile(Driver::Native);
  std::string n = nameFor(Driver::Native);
  File r1(itemLayout(), &buf_, Driver::Native, n), r2(itemLayout(), &buf_, Driver::Native, n);
  File w(itemLayout(), &buf_, Driver::Native, n), x(itemLayout(), &buf_, Driver::Native, n);
  ASSERT_TRUE(r1.open(ReadOnlyDenyNone));
  ASSERT_TRUE(r2.open(ReadOnlyDenyNone));
  EXPECT_TRUE(w.open(ReadWriteDenyWrite));  // readers only: others may be denied writing
  EXPECT_FALSE(x.open(ReadWriteDenyNone));
  w.close();
  EXPECT_TRUE(x.open(ReadWriteDenyNone));
  EXPECT_FALSE(w.open(ReadWriteDenyWrite));  // x writes
}

// A pipe pair for talking to a child process.
struct Channel {
  int toChild[2], toParent[2];
  Channel() {
    if (::pipe(toChild) != 0 || ::pipe(toParent) != 0) std::abort();
  }
  void send(int fd) {
    char c = 1;
    (void)!::write(fd, &c, 1);
  }
  bool wait(int fd) {
    char c;
    return ::read(fd, &c, 1) == 1;
  }
};

TEST_F(SharingTest, AnotherProcessHoldingTheFileIsRespected) {
  createFile(Driver::Native);
  std::string n = nameFor(Driver::Native);
  Channel ch;
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    Item b;
    File f(itemLayout(), &b, Driver::Native, n);
    bool ok = f.open(ReadWriteDenyWrite);
    ch.send(ch.toParent[1]);
    ch.wait(ch.toChild[0]);
    ::_exit(ok ? 0 : 1);
  }
  ASSERT_TRUE(ch.wait(ch.toParent[0]));
  File writer(itemLayout(), &buf_, Driver::Native, n), reader(itemLayout(), &buf_, Driver::Native, n);
  EXPECT_FALSE(writer.open(ReadWriteDenyNone));
  EXPECT_EQ(writer.errorCode(), err::AccessDenied);
  EXPECT_FALSE(File(itemLayout(), &buf_, Driver::Native, n).create());
  EXPECT_TRUE(reader.open(ReadOnlyDenyNone));
  reader.close();
  // A process that dies holds nothing.
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(writer.open(ReadWriteDenyNone)) << writer.errorDetail();
}

}  // namespace
}  // namespace rt
