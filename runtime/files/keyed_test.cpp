// The keyed stores' test table: every test here runs on the embedded native
// files and on the server (test_store.h), from this one source. What only
// one store has (the native files' SQLite layer, the server's connection)
// is tested beside it: native_test.cpp, server/server_test.cpp.
#include "runtime/files/server/test_store.h"

#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <cstdio>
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
using testing::Store;

class KeyedFileTest : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    file_ = std::make_unique<File>(itemLayout(), &buf_, Driver::Native, path("ITEMS.qzl"));
    ASSERT_TRUE(file_->create()) << file_->errorDetail();
    ASSERT_TRUE(file_->open(ReadWriteDenyNone)) << file_->errorDetail();
  }
  void closeFiles() override { file_.reset(); }
  void addAll(std::initializer_list<Item> items) {
    for (const auto& i : items) {
      buf_ = i;
      ASSERT_TRUE(file_->add()) << buf_.Name.str() << ": " << file_->errorText() << " " << file_->errorDetail();
    }
  }
  Names forward(std::string_view key) {
    file_->set(key);
    return testing::names(*file_, buf_, [&] { return file_->next(); });
  }
  Names backward(std::string_view key) {
    file_->set(key);
    return testing::names(*file_, buf_, [&] { return file_->previous(); });
  }
  File& f() { return *file_; }
  Item buf_;
  std::unique_ptr<File> file_;
};
INSTANTIATE_STORES(KeyedFileTest);

TEST_P(KeyedFileTest, AddGetPutDeleteKeepTheRecordBytes) {
  addAll({testing::item("Lamp", 7, "12.50", "L1"), testing::item("Desk", 3, "-4.25")});
  int64_t lamp = 1;
  EXPECT_EQ(f().records(), 2);

  buf_ = Item{};
  buf_.No = 7;
  ASSERT_TRUE(f().get("ByNo"));
  Item expect = testing::item("Lamp", 7, "12.50", "L1");
  EXPECT_EQ(std::memcmp(&buf_, &expect, sizeof(Item)), 0);
  EXPECT_EQ(f().position(), lamp);

  buf_.Amount = Dec::parse("13");
  ASSERT_TRUE(f().put());
  buf_ = Item{};
  ASSERT_TRUE(f().reget(lamp));
  EXPECT_EQ(buf_.Amount.get(), Dec(13));

  ASSERT_TRUE(f().del());
  EXPECT_EQ(f().position(), 0);
  EXPECT_FALSE(f().del());
  EXPECT_EQ(f().errorCode(), err::RecordNotAvailable);
  EXPECT_EQ(f().records(), 1);
  buf_.No = 7;
  EXPECT_FALSE(f().get("ByNo"));
  EXPECT_EQ(f().errorCode(), err::RecordNotFound);
  EXPECT_EQ(f().errorText(), "Record Not Found");
  EXPECT_EQ(rt::errorCode(), err::RecordNotFound);  // the program-wide copy
  EXPECT_FALSE(f().reget(lamp));
}

TEST_P(KeyedFileTest, KeysOrderTheirValues) {
  addAll({testing::item("beta", 2, "-1.5", "T2"), testing::item("Alpha", 5, "10"), testing::item("alpha", 1, "10", "T1"),
          testing::item("Gamma", 4, "-12.25", ""), testing::item("ALPHA", 3, "0.75", "T0")});
  // No case, duplicates in the order they were added.
  EXPECT_EQ(forward("ByName"), (Names{"Alpha", "alpha", "ALPHA", "beta", "Gamma"}));
  EXPECT_EQ(forward("ITM:ByNo"), (Names{"alpha", "beta", "ALPHA", "Gamma", "Alpha"}));
  // Amount descending, negatives and decimals by value; ties by No.
  EXPECT_EQ(forward("ByAmount"), (Names{"alpha", "Alpha", "ALPHA", "beta", "Gamma"}));
  // Optional: the record with a blank tag is left out.
  EXPECT_EQ(forward("ByTag"), (Names{"ALPHA", "alpha", "beta"}));
  EXPECT_EQ(backward("ByName"), (Names{"Gamma", "beta", "ALPHA", "alpha", "Alpha"}));
  f().setRecordOrder();
  EXPECT_EQ(testing::names(f(), buf_, [&] { return f().next(); }), (Names{"beta", "Alpha", "alpha", "Gamma", "ALPHA"}));
}

TEST_P(KeyedFileTest, SetAtAValueAndTurnAround) {
  for (int i = 1; i <= 40; ++i) addAll({testing::item("N" + std::to_string(100 + i), i)});
  struct Case {
    int at;
    bool forward;
    std::string first;
  } cases[] = {{10, true, "N110"}, {10, false, "N110"}, {0, true, "N101"}, {0, false, ""}, {41, false, "N140"},
               {41, true, ""}};
  for (const auto& c : cases) {
    buf_.No = c.at;
    f().setAt("ByNo");
    bool got = c.forward ? f().next() : f().previous();
    EXPECT_EQ(got ? buf_.Name.str() : "", c.first) << c.at << (c.forward ? " next" : " previous");
  }
  // Reading on past what was fetched ahead, then turning back.
  buf_.No = 5;
  f().setAt("ByNo");
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(f().next());
  EXPECT_EQ(buf_.Name.str(), "N134");
  ASSERT_TRUE(f().previous());
  EXPECT_EQ(buf_.Name.str(), "N133");
  // A get positions the key: next goes on from the record found.
  buf_.No = 39;
  ASSERT_TRUE(f().get("ByNo"));
  ASSERT_TRUE(f().next());
  EXPECT_EQ(buf_.Name.str(), "N140");
  EXPECT_FALSE(f().next());
  // reget goes on in the order last set.
  ASSERT_TRUE(f().reget(20));
  ASSERT_TRUE(f().previous());
  EXPECT_EQ(buf_.Name.str(), "N119");
}

TEST_P(KeyedFileTest, DuplicatesOnUniqueKeysAreRefused) {
  addAll({testing::item("One", 1, "0", "A"), testing::item("Two", 2, "0", "B"), testing::item("Blank1", 3),
          testing::item("Blank2", 4)});  // two blank tags: left out, no clash
  buf_ = testing::item("Other", 2);
  EXPECT_FALSE(f().add());
  EXPECT_EQ(f().errorCode(), err::DuplicateKey);
  EXPECT_EQ(f().errorText(), "Creates Duplicate Key");
  EXPECT_EQ(f().failedKey(), itemLayout().keyIndex("ByNo"));
  buf_ = testing::item("Other", 9, "0", "a ");  // tags keep their case
  EXPECT_TRUE(f().add());
  EXPECT_EQ(f().records(), 5);

  // put to another record's value fails and leaves both as they were
  buf_.No = 1;
  ASSERT_TRUE(f().get("ByNo"));
  buf_.Tag = "B";
  EXPECT_TRUE(f().duplicateExists("ByTag"));
  EXPECT_TRUE(f().duplicateExists());
  EXPECT_FALSE(f().put());
  EXPECT_EQ(f().failedKey(), itemLayout().keyIndex("ByTag"));
  buf_.No = 1;
  ASSERT_TRUE(f().get("ByNo"));
  EXPECT_EQ(buf_.Tag.str(), "A");
  EXPECT_FALSE(f().duplicateExists());  // only itself has its values
  EXPECT_EQ(f().errorCode(), 0);
}

TEST_P(KeyedFileTest, ReadingAheadSeesWritesOfThisProgram) {
  for (int i = 1; i <= 10; ++i) addAll({testing::item("R" + std::to_string(i), i * 10)});
  Item other;
  File second(itemLayout(), &other, Driver::Native, path("ITEMS.qzl"));
  ASSERT_TRUE(second.open(ReadWriteDenyNone));
  f().set("ByNo");
  ASSERT_TRUE(f().next());  // R1; more fetched ahead
  other = testing::item("New", 15);
  ASSERT_TRUE(second.add());
  ASSERT_TRUE(f().next());
  EXPECT_EQ(buf_.Name.str(), "New");
  // Reading forward and deleting each record as it comes.
  int deleted = 0;
  buf_.No = 30;
  f().setAt("ByNo");
  while (f().next() && buf_.No.get() <= 70) {
    ASSERT_TRUE(f().del());
    ++deleted;
  }
  EXPECT_EQ(deleted, 5);
  EXPECT_EQ(forward("ByNo"), (Names{"R1", "New", "R2", "R8", "R9", "R10"}));
}

TEST_P(KeyedFileTest, WatchedPutRefusesARecordChangedMeanwhile) {
  addAll({testing::item("Shared", 1)});
  Item other;
  File second(itemLayout(), &other, Driver::Native, path("ITEMS.qzl"));
  ASSERT_TRUE(second.open(ReadWriteDenyNone));
  f().watch();
  buf_.No = 1;
  ASSERT_TRUE(f().get("ByNo"));
  other.No = 1;
  ASSERT_TRUE(second.get("ByNo"));
  other.Amount = Dec(5);
  ASSERT_TRUE(second.put());
  buf_.Amount = Dec(7);
  EXPECT_FALSE(f().put());
  EXPECT_EQ(f().errorCode(), err::RecordChanged);
  ASSERT_TRUE(f().reget(1));
  EXPECT_EQ(buf_.Amount.get(), Dec(5));
  // Unwatched, the last writer wins.
  buf_.Amount = Dec(7);
  EXPECT_TRUE(f().put());
}

TEST_P(KeyedFileTest, ReadOnlyAndClosedFilesRefuseWork) {
  ASSERT_TRUE(f().close());
  EXPECT_FALSE(f().next());
  EXPECT_EQ(f().errorCode(), err::FileNotOpen);
  EXPECT_EQ(f().errorText(), "File Not Open");
  ASSERT_TRUE(f().open(ReadOnlyDenyNone));
  buf_ = testing::item("X", 1);
  EXPECT_FALSE(f().add());
  EXPECT_EQ(f().errorCode(), err::AccessDenied);
  EXPECT_FALSE(f().set("NoSuchKey"));
  EXPECT_EQ(f().records(), 0);
}

TEST_P(KeyedFileTest, CreateEmptiesTheFile) {
  addAll({testing::item("Gone", 1)});
  f().close();
  ASSERT_TRUE(f().create());
  ASSERT_TRUE(f().open());
  EXPECT_EQ(f().records(), 0);
  buf_ = testing::item("New", 1);
  EXPECT_TRUE(f().add());  // positions and unique values start afresh
  EXPECT_EQ(f().position(), 1);
}

// A layout that differs from the stored one is refused, and nothing of the
// file is touched.
TEST_P(KeyedFileTest, OpenWithAnotherLayoutIsRefused) {
  addAll({testing::item("Kept", 1)});
  f().close();
  struct Small {
    String<10> Name;
  } small;
  const Layout other = LayoutBuilder<Small>("Items", "ITM").field("Name", &Small::Name).build();
  File wrong(other, &small, Driver::Native, path("ITEMS.qzl"));
  EXPECT_FALSE(wrong.open());
  EXPECT_EQ(wrong.errorCode(), err::InvalidRecordDeclaration);
  Layout changedKey = itemLayout();
  changedKey.keys[0].flags = KeyUnique;
  File alsoWrong(changedKey, &buf_, Driver::Native, path("ITEMS.qzl"));
  EXPECT_FALSE(alsoWrong.open());
  EXPECT_EQ(alsoWrong.errorCode(), err::InvalidRecordDeclaration);
  ASSERT_TRUE(f().open());
  EXPECT_EQ(f().records(), 1);
}


// ------------------------------------------------------------- sharing

class KeyedSharingTest : public testing::StoreTest {
 protected:
  std::string nameFor(Driver) { return path("SHARED.qzl"); }
  void createFile(Driver d) {
    File f(itemLayout(), &buf_, d, nameFor(d));
    ASSERT_TRUE(f.create()) << f.errorDetail();
  }
  Item buf_;
};
INSTANTIATE_STORES(KeyedSharingTest);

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


TEST_P(KeyedSharingTest, SecondOpenFollowsTheSharingOfTheFirst) {
  createFile(Driver::Native);
  std::string n = nameFor(Driver::Native);
  for (const auto& c : testing::kSharingCases) {
    File a(itemLayout(), &buf_, Driver::Native, n), b(itemLayout(), &buf_, Driver::Native, n);
    ASSERT_TRUE(a.open(c.first)) << a.errorDetail();
    EXPECT_EQ(b.open(c.second), c.allowed) << c.first << " then " << c.second << ": " << b.errorDetail();
    if (!c.allowed) {
      EXPECT_EQ(b.errorCode(), err::AccessDenied);
      EXPECT_EQ(b.errorText(), "Access Denied");
    }
    // Nobody may replace a file that is open.
    EXPECT_FALSE(File(itemLayout(), &buf_, Driver::Native, n).create());
  }
  File a(itemLayout(), &buf_, Driver::Native, n);
  EXPECT_TRUE(a.open(ReadWriteDenyWrite)) << a.errorDetail();
}

// The same table with the first open in another process: another seat.
TEST_P(KeyedSharingTest, SharingHoldsBetweenProcesses) {
  createFile(Driver::Native);
  std::string n = nameFor(Driver::Native);
  for (const auto& c : testing::kSharingCases) {
    Channel ch;
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      Item b;
      File f(itemLayout(), &b, Driver::Native, n);
      bool ok = f.open(c.first);
      ch.send(ch.toParent[1]);
      ch.wait(ch.toChild[0]);
      ::_exit(ok ? 0 : 1);
    }
    ASSERT_TRUE(ch.wait(ch.toParent[0]));
    File b(itemLayout(), &buf_, Driver::Native, n);
    EXPECT_EQ(b.open(c.second), c.allowed) << c.first << " then " << c.second << ": " << b.errorDetail();
    b.close();
    ch.send(ch.toChild[1]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the first open failed: " << c.first;
    waitForOtherSessions();
  }
}


TEST_P(KeyedSharingTest, ThirdOpenChecksEveryEarlierOne) {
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

TEST_P(KeyedSharingTest, AnotherProcessHoldingTheFileIsRespected) {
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
  waitForOtherSessions();
  EXPECT_TRUE(writer.open(ReadWriteDenyNone)) << writer.errorDetail();
}

// -------------------------------------------------------- transactions

class KeyedTransactionTest : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    a_.setName(path("A.qzl"));
    b_.setName(path("B.qzl"));
    for (auto* f : {&a_, &b_}) {
      ASSERT_TRUE(f->create()) << f->errorDetail();
      ASSERT_TRUE(f->open(ReadWriteDenyNone));
    }
  }
  void closeFiles() override {
    a_.close();
    b_.close();
  }
  bool add(File& f, Item& buf, std::string_view name, int no) {
    buf = testing::item(name, no);
    return f.add();
  }
  Names all(File& f, Item& buf) {
    f.set("ByNo");
    return testing::names(f, buf, [&] { return f.next(); });
  }
  Item ra_, rb_;
  File a_{itemLayout(), &ra_, Driver::Native};
  File b_{itemLayout(), &rb_, Driver::Native};
};
INSTANTIATE_STORES(KeyedTransactionTest);

TEST_P(KeyedTransactionTest, RollbackUndoesAndCommitKeepsEveryFile) {
  ASSERT_TRUE(add(a_, ra_, "a1", 1));
  ASSERT_TRUE(add(b_, rb_, "b1", 1));

  ASSERT_TRUE(beginTransaction({&a_, &b_}));
  EXPECT_TRUE(inTransaction());
  ASSERT_TRUE(add(a_, ra_, "a2", 2));
  ASSERT_TRUE(add(b_, rb_, "b2", 2));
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

TEST_P(KeyedTransactionTest, MisuseGivesErrors) {
  Item t;
  File text(itemLayout(), &t, Driver::Ascii, path("T.TXT"));
  ASSERT_TRUE(text.create());
  ASSERT_TRUE(text.open());
  File closed(itemLayout(), &t, Driver::Native, path("C.qzl"));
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
// a list of any length (up to the native engine's eleven: one file and ten
// joined to it), and is one transaction over all of them.
TEST_P(KeyedTransactionTest, ARunTimeListOfFilesCommitsAndRollsBackAsOne) {
  constexpr int kMost = 11;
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

  if (onServer()) {  // the server has no such limit
    ASSERT_TRUE(beginTransaction(files)) << rt::errorDetail();
    ASSERT_TRUE(rollbackTransaction());
  } else {  // one past the engine's limit: refused whole, and nothing is left joined
    EXPECT_FALSE(beginTransaction(files));
    EXPECT_EQ(rt::errorCode(), err::TooManyOpenFiles);
  }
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
TEST_P(KeyedTransactionTest, KilledInsideATransactionLeavesTheFilesAsBefore) {
  ASSERT_TRUE(add(a_, ra_, "kept", 1));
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
      fprintf(stderr, "child: %s %s\n", rt::errorText().c_str(), rt::errorDetail().c_str());
      ::_exit(1);
    }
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
  bool reached = ::read(ready[0], &c, 1) == 1;
  ::close(ready[0]);
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(reached && WIFSIGNALED(status)) << "child ended by itself: " << WEXITSTATUS(status);
  waitForOtherSessions();
  ASSERT_TRUE(a_.open());
  ASSERT_TRUE(b_.open());
  EXPECT_EQ(a_.records(), 1);
  EXPECT_EQ(b_.records(), 0);
  EXPECT_EQ(all(a_, ra_), (Names{"kept"}));
  EXPECT_TRUE(add(b_, rb_, "after", 5));  // and the files work on
  ASSERT_TRUE(beginTransaction({&a_, &b_})) << rt::errorDetail();  // no lock was left behind
  EXPECT_TRUE(commitTransaction());
}

// Another process's transaction over a file is waited for: a transaction
// begun meanwhile starts once it committed and reads what it wrote, so a
// read-change-write inside transactions loses no update.
TEST_P(KeyedTransactionTest, TransactionsOverOneFileFollowOneAnother) {
  ASSERT_TRUE(add(a_, ra_, "stock", 1));
  a_.close();
  int inside[2];
  ASSERT_EQ(::pipe(inside), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    Item x;
    File a(itemLayout(), &x, Driver::Native, path("A.qzl"));
    x.No = 1;
    if (!a.open(ReadWriteDenyNone) || !beginTransaction({&a}) || !a.get("ByNo")) ::_exit(1);
    x.Amount = Dec(10);
    if (!a.put()) ::_exit(2);
    (void)!::write(inside[1], "i", 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::_exit(commitTransaction() ? 0 : 3);
  }
  ::close(inside[1]);
  char c;
  ASSERT_EQ(::read(inside[0], &c, 1), 1);
  ::close(inside[0]);
  ASSERT_TRUE(a_.open(ReadWriteDenyNone));
  ASSERT_TRUE(beginTransaction({&a_})) << rt::errorDetail();
  ra_.No = 1;
  ASSERT_TRUE(a_.get("ByNo"));
  EXPECT_EQ(ra_.Amount.get(), Dec(10));
  ra_.Amount = ra_.Amount.get() + Dec(5);
  ASSERT_TRUE(a_.put());
  ASSERT_TRUE(commitTransaction()) << rt::errorDetail();
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
  ASSERT_TRUE(a_.reget(1));
  EXPECT_EQ(ra_.Amount.get(), Dec(15));
}

// Seats selling from the same few products at once, each sale a
// transaction that reads the product, lowers its stock and adds a history
// record: no sale is lost, none waits for ever, and the history adds up.
TEST_P(KeyedTransactionTest, SeatsSellingTheSameProductsLoseNoUpdate) {
  constexpr int kSeats = 4, kSales = 60, kProducts = 3;
  for (int p = 1; p <= kProducts; ++p) {
    ra_ = testing::item("product", p, "1000");
    ASSERT_TRUE(a_.add());
  }
  a_.close();
  b_.close();
  std::vector<pid_t> seats;
  for (int s = 0; s < kSeats; ++s) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      Item x, y;
      File stock(itemLayout(), &x, Driver::Native, path("A.qzl")), history(itemLayout(), &y, Driver::Native, path("B.qzl"));
      if (!stock.open(ReadWriteDenyNone) || !history.open(ReadWriteDenyNone)) ::_exit(1);
      for (int i = 0; i < kSales; ++i) {
        x.No = 1 + (i + s) % kProducts;
        bool ok = beginTransaction({&stock, &history}) && stock.get("ByNo");
        x.Amount = x.Amount.get() - Dec(1);
        y = testing::item("sale " + std::to_string(x.No.get()), 1 + s * kSales + i, "-1");
        ok = ok && stock.put() && history.add() && commitTransaction();
        if (!ok) {
          fprintf(stderr, "seat %d sale %d: %s %s\n", s, i, rt::errorText().c_str(), rt::errorDetail().c_str());
          ::_exit(2);
        }
      }
      ::_exit(0);
    }
    seats.push_back(pid);
  }
  for (pid_t pid : seats) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a seat failed";
  }
  waitForOtherSessions();
  ASSERT_TRUE(a_.open());
  ASSERT_TRUE(b_.open());
  EXPECT_EQ(b_.records(), kSeats * kSales);
  Dec sold;
  a_.set("ByNo");
  while (a_.next()) sold = sold + (Dec(1000) - ra_.Amount.get());
  EXPECT_EQ(sold, Dec(kSeats * kSales));
}

// A child commits one record to each file per transaction, in a loop, and is
// killed at a moment of the parent's choosing, often inside a commit. The
// two files always agree afterwards.
TEST_P(KeyedTransactionTest, KilledAnywhereMultiFileCommitsStayAtomic) {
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
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + 17 * round));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself: " << WEXITSTATUS(status);
    waitForOtherSessions();  // a commit the server had received is done
    ASSERT_TRUE(a_.open());
    ASSERT_TRUE(b_.open());
    EXPECT_EQ(a_.records(), b_.records()) << "round " << round;
    committed = a_.records();
    a_.close();
    b_.close();
  }
  EXPECT_GT(committed, 0) << "the child never got to commit";
  if (onServer()) return;
  for (const char* n : {"A.qzl", "B.qzl"}) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path(n).c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "ok") << n;
    sqlite3_finalize(s);
    sqlite3_close(db);
  }
}

}  // namespace
}  // namespace rt
