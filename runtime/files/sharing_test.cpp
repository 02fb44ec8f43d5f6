#include "runtime/files/sharing.h"
#include "runtime/files/test_support.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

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

// Every pair of DOS access | sharing values, the second open after the
// first, as the claims of the two allow; the first open made by open() or
// by createAndOpen(), whose file is held before it has its name.
TEST_F(SharingTest, EveryPairOfModesIsAllowedAsTheirClaimsAllow) {
  std::vector<int> modes;
  for (int access : {0, 1, 2})
    for (int sharing : {0x00, 0x10, 0x20, 0x30, 0x40}) modes.push_back(access | sharing);
  const std::string n = nameFor(Driver::Ascii);
  for (bool created : {false, true}) {
    for (int first : modes) {
      File a(itemLayout(), &buf_, Driver::Ascii, n);
      bool made = false;
      ASSERT_TRUE(created ? a.createAndOpen(first, made) : (createFile(Driver::Ascii), a.open(first)))
          << first << ": " << a.errorDetail();
      share::Claims ca, cb;
      ASSERT_TRUE(share::decodeMode(first, ca));
      for (int second : modes) {
        ASSERT_TRUE(share::decodeMode(second, cb));
        File b(itemLayout(), &buf_, Driver::Ascii, n);
        EXPECT_EQ(b.open(second), share::compatible(ca, cb))
            << (created ? "created " : "opened ") << first << " then " << second << ": " << b.errorDetail();
      }
    }
  }
}

// A writer waiting for the turn gets it before the one that held it can
// take it again, however soon that one asks; a turn ends with its process.
TEST_F(SharingTest, AWaitingWriterGetsTheTurnBeforeItsHolderTakesItAgain) {
  createFile(Driver::Ascii);
  const std::string n = nameFor(Driver::Ascii);
  int held[2], waiting[2], got[2];
  ASSERT_EQ(::pipe(held), 0);
  ASSERT_EQ(::pipe(waiting), 0);
  ASSERT_EQ(::pipe(got), 0);
  pid_t pid = ::fork();  // before this process opens the file: the child's opens are its own
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    char c;
    share::Lock l;
    share::Turn t;
    std::string d;
    if (::read(held[0], &c, 1) != 1 || share::acquire(n, ReadWriteDenyNone, l, d)) ::_exit(1);
    share::Pin p(l);
    (void)!::write(waiting[1], "w", 1);
    if (share::takeTurn(p, 5000, t, d)) ::_exit(2);
    (void)!::write(got[1], "g", 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::_exit(0);  // never released: it goes with the process
  }
  share::Lock lock;
  std::string detail;
  ASSERT_EQ(share::acquire(n, ReadWriteDenyNone, lock, detail), 0) << detail;
  share::Pin pin(lock);
  share::Turn mine;
  ASSERT_EQ(share::takeTurn(pin, 1000, mine, detail), 0) << detail;
  (void)!::write(held[1], "h", 1);
  char c;
  ASSERT_EQ(::read(waiting[0], &c, 1), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the child is waiting by now
  mine.release();
  ASSERT_EQ(share::takeTurn(pin, 10000, mine, detail), 0) << detail;
  ::fcntl(got[0], F_SETFL, O_NONBLOCK);
  EXPECT_EQ(::read(got[0], &c, 1), 1) << "the holder took the turn again before the waiting writer";
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
  for (int* p : {held, waiting, got}) ::close(p[0]), ::close(p[1]);
}

}  // namespace
}  // namespace rt
