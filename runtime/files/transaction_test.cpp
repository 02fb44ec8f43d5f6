/*
 * Tests transactions over several native files: begin, commit and rollback, the errors of misuse,
 * and what is left after a process is killed. Commit and rollback take no file and act on the
 * transaction in progress, so the fixture ends one that a test left open. The crash tests close
 * their files, fork a child that opens them anew, kill it with SIGKILL and check the reopened
 * files in the parent.
 */
#include "runtime/files/test_support.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <csignal>
#include <functional>
#include <memory>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace rt {
namespace {

using testing::Item;
using testing::itemLayout;
using testing::Names;

class TransactionTest : public testing::ScratchDir {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    // The names can be set only here: the files are built with the fixture, before the scratch
    // directory exists.
    a_.setName(path("A.qzl"));
    b_.setName(path("B.qzl"));
    for (auto* f : {&a_, &b_}) {
      ASSERT_TRUE(f->create()) << f->errorDetail();
      ASSERT_TRUE(f->open(ReadWriteDenyNone));
    }
  }
  void TearDown() override {
    // A failed assertion can leave a test inside its transaction; it is ended before the files
    // close and the directory goes.
    if (inTransaction()) rollbackTransaction();
    a_.close();
    b_.close();
    ScratchDir::TearDown();
  }
  // `buf` must be the buffer `f` was built with, since the add takes the record from there. `no`
  // must be new to the file, as ByNo is unique.
  bool add(File& f, Item& buf, std::string_view name, int no) {
    buf = testing::item(name, no);
    return f.add();
  }
  Names all(File& f, Item& buf) {
    f.set("ByNo");
    return testing::names(f, buf, [&] { return f.next(); });
  }
  // Declared before the files that are given their addresses, so the buffers are destroyed after
  // them.
  Item ra_, rb_;
  File a_{itemLayout(), &ra_, Driver::Native};
  File b_{itemLayout(), &rb_, Driver::Native};
};

TEST_F(TransactionTest, RollbackUndoesAndCommitKeepsEveryFile) {
  ASSERT_TRUE(add(a_, ra_, "a1", 1));
  ASSERT_TRUE(add(b_, rb_, "b1", 1));

  ASSERT_TRUE(beginTransaction({&a_, &b_}));
  EXPECT_TRUE(inTransaction());
  ASSERT_TRUE(add(a_, ra_, "a2", 2));
  ASSERT_TRUE(add(b_, rb_, "b2", 2));
  // The buffer's No is the key value for the get, which loads b1; the delete then takes that
  // record and not b2, the one added last.
  rb_.No = 1;
  ASSERT_TRUE(b_.get("ByNo"));
  ASSERT_TRUE(b_.del());
  EXPECT_EQ(all(a_, ra_), (Names{"a1", "a2"}));  // the transaction sees its own work
  EXPECT_EQ(all(b_, rb_), (Names{"b2"}));
  ASSERT_TRUE(rollbackTransaction());
  EXPECT_FALSE(inTransaction());
  EXPECT_EQ(all(a_, ra_), (Names{"a1"}));
  EXPECT_EQ(all(b_, rb_), (Names{"b1"}));

  ASSERT_TRUE(beginTransaction({&a_, &b_}));
  ASSERT_TRUE(add(a_, ra_, "a3", 3));
  ASSERT_TRUE(add(b_, rb_, "b3", 3));
  EXPECT_FALSE(add(b_, rb_, "dup", 3));  // a refused add leaves the transaction going
  EXPECT_EQ(b_.errorCode(), err::DuplicateKey);
  b_.close();  // a file closed inside stays in the transaction to its end
  ASSERT_TRUE(commitTransaction()) << rt::errorDetail();
  a_.close();
  ASSERT_TRUE(a_.open());
  ASSERT_TRUE(b_.open());
  EXPECT_EQ(all(a_, ra_), (Names{"a1", "a3"}));
  EXPECT_EQ(all(b_, rb_), (Names{"b1", "b3"}));
}

TEST_F(TransactionTest, MisuseGivesErrors) {
  Item t;
  File text(itemLayout(), &t, Driver::Ascii, path("T.TXT"));
  ASSERT_TRUE(text.create());
  ASSERT_TRUE(text.open());
  File closed(itemLayout(), &t, Driver::Native, path("C.qzl"));
  // The first two calls need no transaction in progress, so they come first. The last begins one
  // over a_ and is then refused a second, which leaves the first to be committed below.
  struct Case {
    std::function<bool()> call;
    int code;
  } cases[] = {
      {[&] { return commitTransaction(); }, err::TransactionFailed},
      {[&] { return rollbackTransaction(); }, err::TransactionFailed},
      {[&] { return beginTransaction({&a_, &closed}); }, err::FileNotOpen},
      {[&] { return beginTransaction({&a_, &text}); }, err::NotSupported},
      {[&] { return beginTransaction({&a_}) && beginTransaction({&b_}); }, err::TransactionFailed},
  };
  for (auto& c : cases) {
    EXPECT_FALSE(c.call());
    EXPECT_EQ(rt::errorCode(), c.code);
  }
  EXPECT_TRUE(commitTransaction());
}

// A cascade's files are known only at run time: a transaction takes them as
// a list of any length up to the engine's eleven (one file and ten joined to
// it), and is one transaction over all of them.
TEST_F(TransactionTest, ARunTimeListOfFilesCommitsAndRollsBackAsOne) {
  constexpr int kMost = 11;
  // Sized once, with one element per file: the files are given pointers into this vector, so it
  // must not grow afterwards.
  std::vector<Item> bufs(kMost + 1);
  std::vector<std::unique_ptr<File>> owned;
  std::vector<File*> files;
  for (int i = 0; i <= kMost; ++i) {
    owned.push_back(std::make_unique<File>(itemLayout(), &bufs[size_t(i)], Driver::Native,
                                           path("F" + std::to_string(i) + ".qzl")));
    ASSERT_TRUE(owned.back()->create()) << owned.back()->errorDetail();
    ASSERT_TRUE(owned.back()->open(ReadWriteDenyNone));
    files.push_back(owned.back().get());
  }
  const std::vector<File*> most(files.begin(), files.begin() + kMost);
  auto addToEach = [&](std::string_view name) {
    for (int i = 0; i < kMost; ++i) ASSERT_TRUE(add(*most[size_t(i)], bufs[size_t(i)], name, 1));
  };
  auto records = [&] {
    std::vector<int64_t> n;
    for (File* f : most) n.push_back(f->records());
    return n;
  };

  // One past the engine's limit: refused whole, and nothing is left joined.
  EXPECT_FALSE(beginTransaction(files));
  EXPECT_EQ(rt::errorCode(), err::TooManyOpenFiles);
  EXPECT_FALSE(inTransaction());

  ASSERT_TRUE(beginTransaction(most)) << rt::errorDetail();
  addToEach("undone");
  EXPECT_EQ(records(), std::vector<int64_t>(kMost, 1));
  ASSERT_TRUE(rollbackTransaction());
  EXPECT_EQ(records(), std::vector<int64_t>(kMost, 0));

  ASSERT_TRUE(beginTransaction(most)) << rt::errorDetail();
  addToEach("kept");
  ASSERT_TRUE(commitTransaction()) << rt::errorDetail();
  for (File* f : most) {
    f->close();
    ASSERT_TRUE(f->open());
  }
  EXPECT_EQ(records(), std::vector<int64_t>(kMost, 1));
  EXPECT_EQ(all(*most.back(), bufs[kMost - 1]), (Names{"kept"}));
}

// A child adds records inside a transaction over both files and is killed
// mid-way; neither file shows any of it.
TEST_F(TransactionTest, KilledInsideATransactionLeavesTheFilesAsBefore) {
  ASSERT_TRUE(add(a_, ra_, "kept", 1));
  // Closed before the fork, so that the child inherits no open handle of these files and opens its
  // own.
  a_.close();
  b_.close();
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    Item x, y;
    File a(itemLayout(), &x, Driver::Native, path("A.qzl")), b(itemLayout(), &y, Driver::Native, path("B.qzl"));
    if (!a.open(ReadWriteDenyNone) || !b.open(ReadWriteDenyNone) || !beginTransaction({&a, &b})) {
      // A gtest failure would be recorded only in the child's copy of the test program, so the
      // child reports on stderr and by its exit status.
      fprintf(stderr, "child: %s %s\n", rt::errorText().c_str(), rt::errorDetail().c_str());
      ::_exit(1);
    }
    // Starts at 2 because A already holds number 1. The loop has no commit, so the kill lands
    // inside the transaction whenever it comes; by the signal at 2000 each file has taken 1999
    // adds.
    for (int i = 2;; ++i) {
      x = testing::item("lost", i);
      y = testing::item("lost", i);
      if (!a.add() || !b.add()) {
        fprintf(stderr, "child: %s %s\n", rt::errorText().c_str(), rt::errorDetail().c_str());
        ::_exit(2);
      }
      if (i == 2000) (void)!::write(ready[1], "r", 1);  // well into the transaction
    }
  }
  ::close(ready[1]);  // a child that ends early closes the pipe
  char c;
  // Blocks until the child's byte comes. If the child ended early, the read meets the end of the
  // pipe and gives 0.
  bool reached = ::read(ready[0], &c, 1) == 1;
  ::close(ready[0]);
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(reached && WIFSIGNALED(status)) << "child ended by itself: " << WEXITSTATUS(status);
  ASSERT_TRUE(a_.open());
  ASSERT_TRUE(b_.open());
  EXPECT_EQ(a_.records(), 1);
  EXPECT_EQ(b_.records(), 0);
  EXPECT_EQ(all(a_, ra_), (Names{"kept"}));
  EXPECT_TRUE(add(b_, rb_, "after", 5));  // and the files work on
}

// A child commits one record to each file per transaction, in a loop, and is
// killed at a moment of the parent's choosing, often inside a commit. The
// two files always agree afterwards.
TEST_F(TransactionTest, KilledAnywhereMultiFileCommitsStayAtomic) {
  a_.close();
  b_.close();
  int64_t committed = 0;
  for (int round = 0; round < 6; ++round) {
    int started[2];
    ASSERT_EQ(::pipe(started), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      Item x, y;
      File a(itemLayout(), &x, Driver::Native, path("A.qzl")), b(itemLayout(), &y, Driver::Native, path("B.qzl"));
      if (!a.open(ReadWriteDenyNone) || !b.open(ReadWriteDenyNone)) ::_exit(1);
      (void)!::write(started[1], "s", 1);
      // Each round has its own range of numbers, from 1, then from 100001 and so on, so records
      // kept from earlier rounds do not collide in the unique ByNo key.
      for (int i = round * 100000 + 1;; ++i) {
        x = testing::item("tx", i);
        y = testing::item("tx", i);
        if (!beginTransaction({&a, &b}) || !a.add() || !b.add() || !commitTransaction()) ::_exit(2);
      }
    }
    ::close(started[1]);
    char c;
    ASSERT_EQ(::read(started[0], &c, 1), 1);
    ::close(started[0]);
    // Waits of 20, 37, 54, 71, 88 and 105 ms bring the kill to different points of the child's
    // loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + 17 * round));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself: " << WEXITSTATUS(status);
    ASSERT_TRUE(a_.open());
    ASSERT_TRUE(b_.open());
    // Each transaction adds one record to each file, so a difference in the counts means that half
    // of one was kept.
    EXPECT_EQ(a_.records(), b_.records()) << "round " << round;
    committed = a_.records();
    a_.close();
    b_.close();
  }
  // Two empty files would agree as well. The records add up over the rounds, so this total shows
  // that commits did happen.
  EXPECT_GT(committed, 0) << "the child never got to commit";
  for (const char* n : {"A.qzl", "B.qzl"}) {
    sqlite3* db = nullptr;
    // Opens the file with SQLite itself, past the driver; integrity_check answers with a single
    // row "ok" when it finds no damage.
    ASSERT_EQ(sqlite3_open(path(n).c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    // The text belongs to the statement, so it is compared before the finalize.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "ok") << n;
    sqlite3_finalize(s);
    sqlite3_close(db);
  }
}

}  // namespace
}  // namespace rt
