#include "runtime/files/native.h"

#include "runtime/files/test_support.h"

#include <sqlite3.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

namespace rt {
namespace {

using testing::Item;
using testing::itemLayout;
using testing::Names;

class NativeFileTest : public testing::ScratchDir {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    file_ = std::make_unique<File>(itemLayout(), &buf_, Driver::Native, path("ITEMS.qzl"));
    ASSERT_TRUE(file_->create()) << file_->errorDetail();
    ASSERT_TRUE(file_->open(ReadWriteDenyNone)) << file_->errorDetail();
  }
  void TearDown() override {
    if (inTransaction()) rollbackTransaction();
    file_.reset();
    ScratchDir::TearDown();
  }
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

TEST_F(NativeFileTest, TheFileDescribesItsLayout) {
  f().close();
  Layout stored;
  ASSERT_TRUE(native::storedLayout(path("ITEMS.qzl"), stored));
  EXPECT_EQ(stored.label, "Items");
  EXPECT_EQ(stored.prefix, "ITM");
  ASSERT_EQ(stored.fields.size(), 5u);
  EXPECT_EQ(stored.fields[2].name, "Amount");
  EXPECT_EQ(stored.fields[2].places, 2);
  EXPECT_EQ(stored.fields[2].offset, 14u);
  ASSERT_EQ(stored.keys.size(), 4u);
  EXPECT_EQ(stored.keys[2].components[0].descending, true);
  EXPECT_EQ(stored.keys[3].flags, unsigned(KeyUnique | KeyOptional));
}

std::string readAll(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(NativeFileTest, ForeignAndDamagedFilesGiveAClearErrorAndStayAsTheyAre) {
  addAll({testing::item("A", 1), testing::item("B", 2)});
  f().close();
  std::string good = readAll(path("ITEMS.qzl"));

  {  // some other SQLite database
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path("other.db").c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE t(x)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  std::ofstream(path("text.qzl")) << "just some text, not a data file\n";
  std::string damaged = good;
  for (size_t i = 16; i < 100; ++i) damaged[i] = char(0xA5);  // the database header
  std::ofstream(path("damaged.qzl"), std::ios::binary) << damaged;
  // The page holding the records themselves.
  std::string damagedRecords = good;
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path("ITEMS.qzl").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_schema WHERE name='records'", -1, &s, nullptr);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    size_t page = size_t(sqlite3_column_int(s, 0));
    sqlite3_finalize(s);
    sqlite3_close(db);
    for (size_t i = (page - 1) * 4096; i < page * 4096; ++i) damagedRecords[i] = char(0x5A);
  }
  std::ofstream(path("pages.qzl"), std::ios::binary) << damagedRecords;

  for (const char* name : {"other.db", "text.qzl", "damaged.qzl", "pages.qzl"}) {
    std::string before = readAll(path(name));
    File g(itemLayout(), &buf_, Driver::Native, path(name));
    bool opened = g.open();
    if (opened) {  // a damaged page shows when it is read
      g.set("ByNo");
      while (g.next()) {
      }
      EXPECT_EQ(g.errorCode(), err::InvalidDataFile) << name;
    } else {
      EXPECT_EQ(g.errorCode(), err::InvalidDataFile) << name << ": " << g.errorDetail();
      EXPECT_EQ(g.errorText(), "Invalid Data File");
    }
    g.close();
    EXPECT_EQ(readAll(path(name)), before) << name;
  }
  EXPECT_EQ(readAll(path("ITEMS.qzl")), good);
}

// A file cut short by another program while this one reads it: a pass under
// way goes on with the file as it held it or reports it damaged, never with
// a record that is not the file's and never by reading past the new end; the
// next read reports it damaged.
TEST_F(NativeFileTest, AFileCutShortWhileOpenIsReportedDamaged) {
  std::vector<std::string> all;
  ASSERT_TRUE(beginTransaction({&f()}));
  for (int i = 1; i <= 3000; ++i) {
    all.push_back("N" + std::to_string(i));
    addAll({testing::item(all.back(), i)});
  }
  ASSERT_TRUE(commitTransaction());
  std::sort(all.begin(), all.end());
  std::vector<std::string> read;
  f().set("ByName");
  while (read.size() < 10 && f().next()) read.push_back(buf_.Name.str());
  std::filesystem::resize_file(path("ITEMS.qzl"), std::filesystem::file_size(path("ITEMS.qzl")) / 2);
  while (f().next()) read.push_back(buf_.Name.str());
  EXPECT_EQ(f().errorCode(), read.size() == all.size() ? err::RecordNotAvailable : err::InvalidDataFile);
  EXPECT_TRUE(read.size() <= all.size() && std::equal(read.begin(), read.end(), all.begin()))
      << "a record the file did not hold";
  f().set("ByNo");
  EXPECT_FALSE(f().next());
  EXPECT_EQ(f().errorCode(), err::InvalidDataFile) << f().errorDetail();
}

TEST_F(NativeFileTest, MissingFilesAndDirectories) {
  struct Case {
    std::string name;
    int code;
  } cases[] = {{path("NOFILE.qzl"), err::FileNotFound},
               {path("nodir/NOFILE.qzl"), err::PathNotFound},
               {dir_, err::InvalidFileName}};
  for (const auto& c : cases) {
    File g(itemLayout(), &buf_, Driver::Native, c.name);
    EXPECT_FALSE(g.open());
    EXPECT_EQ(g.errorCode(), c.code) << c.name;
  }
  File g(itemLayout(), &buf_, Driver::Native, path("nodir/NEW.qzl"));
  EXPECT_FALSE(g.create());
  EXPECT_EQ(g.errorCode(), err::PathNotFound);
}

TEST_F(NativeFileTest, DefaultDiskNameIsTheLabelRuleInTheWorkingDirectory) {
  auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  struct Rec {
    String<4> Code;
  } r;
  const Layout l = LayoutBuilder<Rec>("Customers", "CUS").field("Code", &Rec::Code).build();
  File g(l, &r);
  EXPECT_EQ(g.name(), "CUSTOMER.qzl");
  EXPECT_TRUE(g.create());
  EXPECT_TRUE(std::filesystem::exists(path("CUSTOMER.qzl")));
  std::filesystem::current_path(cwd);
}

// A full disk fails the add that does not fit; what was written stays.
TEST_F(NativeFileTest, DiskFullLosesNothingWritten) {
  int64_t limit = 12;
  ASSERT_TRUE(native::setPageLimitForTest(f(), limit));
  int added = 0;
  for (;; ++added) {
    buf_ = testing::item("R" + std::to_string(added), added + 1, "1", "T" + std::to_string(added));
    if (!f().add()) break;
    ASSERT_LT(added, 100000);
  }
  EXPECT_EQ(f().errorCode(), err::DiskFull);
  EXPECT_EQ(f().errorText(), "Disk Full");
  EXPECT_GT(added, 10);
  EXPECT_EQ(f().records(), added);
  f().close();
  ASSERT_TRUE(f().open());
  EXPECT_EQ(f().records(), added);
  buf_.No = added;
  EXPECT_TRUE(f().get("ByNo"));

  // Inside a transaction: the commit keeps the adds before the failure, or
  // reports that it could not keep them; it never claims more.
  ASSERT_TRUE(native::setPageLimitForTest(f(), limit + 4));
  ASSERT_TRUE(beginTransaction({&f()}));
  int inTx = 0;
  for (;; ++inTx) {
    buf_ = testing::item("T", 1000 + inTx, "1", "X" + std::to_string(inTx));
    if (!f().add()) break;
  }
  EXPECT_EQ(f().errorCode(), err::DiskFull);
  bool committed = commitTransaction();
  EXPECT_EQ(rt::errorCode(), committed ? 0 : err::TransactionFailed);
  EXPECT_EQ(f().records(), committed ? added + inTx : added);
}

// An injected fault lets the given number of writes through, then fails
// every add, put and delete of that disk file alone until cleared.
TEST_F(NativeFileTest, InjectedWriteFaultsHitOnlyTheirFile) {
  addAll({testing::item("A", 1, "1", "a"), testing::item("B", 2, "1", "b")});
  Item other;
  File second(itemLayout(), &other, Driver::Native, path("OTHER.qzl"));
  ASSERT_TRUE(second.create() && second.open(ReadWriteDenyNone));
  injectWriteFault("ITEMS.qzl", 1);
  buf_ = testing::item("C", 3, "1", "c");
  EXPECT_TRUE(f().add());
  buf_ = testing::item("D", 4, "1", "d");
  EXPECT_FALSE(f().add());
  EXPECT_EQ(f().errorCode(), err::DiskFull);
  buf_.No = 1;
  ASSERT_TRUE(f().get("ByNo"));
  EXPECT_FALSE(f().put());
  EXPECT_FALSE(f().del());
  other = testing::item("X", 9, "1", "x");
  EXPECT_TRUE(second.add());
  clearWriteFaults();
  EXPECT_TRUE(f().del());
  EXPECT_EQ(forward("ByNo"), (Names{"B", "C"}));
}

// Programs declare their files at namespace scope. One left open is closed
// during static destruction at exit, which must still find the driver's
// bookkeeping in place (the sanitizers report it otherwise).
Item leftOpenBuf;
File leftOpen(itemLayout(), &leftOpenBuf);

// A list's page from a value is one statement on the records, also where
// many records share the value and the page ends among them, in either
// direction; reading on past the page gives what reading without the hint
// gives.
TEST_F(NativeFileTest, APageFromAValueIsOneRead) {
  for (int i = 1; i <= 60; ++i) addAll({testing::item(i % 3 == 0 ? "Dup" : "N" + std::to_string(100 + i), i)});
  std::vector<std::string> seen;
  ASSERT_TRUE(native::traceStatementsForTest(f(), &seen));
  auto fetches = [&] {
    return std::count_if(seen.begin(), seen.end(), [](const std::string& s) { return s.rfind("SELECT pos,data", 0) == 0; });
  };
  struct Case {
    const char* at;
    bool forward;
    size_t page;
  } cases[] = {{"Dup", true, 5}, {"Dup", false, 5}, {"N110", true, 20}, {"N150", false, 20}, {"A", true, 60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.at) + (c.forward ? " forward " : " backward ") + std::to_string(c.page));
    auto read = [&](size_t hint, std::ptrdiff_t* pageFetches) {
      buf_.Name = c.at;
      f().setAt("ByName");
      f().willRead(hint);
      seen.clear();
      std::vector<std::string> out;
      while (c.forward ? f().next() : f().previous()) {
        out.push_back(buf_.Name.str() + "/" + std::to_string(buf_.No.get()));
        if (out.size() == c.page && pageFetches) *pageFetches = fetches();
      }
      return out;
    };
    std::ptrdiff_t pageFetches = 0;
    std::vector<std::string> plain = read(0, nullptr), paged = read(c.page, &pageFetches);
    EXPECT_EQ(paged, plain);
    EXPECT_GE(plain.size(), c.page);
    EXPECT_EQ(pageFetches, 1);
  }
  ASSERT_TRUE(native::traceStatementsForTest(f(), nullptr));
}

#pragma pack(push, 1)
struct Other {
  Long No;
  String<4> Code;
};
#pragma pack(pop)
const Layout& otherLayout() {
  static const Layout l = LayoutBuilder<Other>("Other", "OTH")
                              .field("No", &Other::No)
                              .field("Code", &Other::Code)
                              .key("ByNo", {"No"}, KeyUnique)
                              .build();
  return l;
}

// Runs `work` in a child process: another program.
bool inChild(const std::function<bool()>& work) {
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(work() ? 0 : 1);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A closed file keeps its connection for the next open of the same file,
// which then reads no layout; but a file opened again is the file as it is
// now, whatever happened to it or its name while it was closed.
TEST_F(NativeFileTest, AFileOpenedAgainIsTheFileAsItIsNow) {
  const std::string name = path("ITEMS.qzl"), moved = path("MOVED.qzl"), inB = path("b/ITEMS.qzl");
  std::filesystem::create_directory(path("b"));
  {
    File b(itemLayout(), &buf_, Driver::Native, inB);
    buf_ = testing::item("InB", 1);
    ASSERT_TRUE(b.create() && b.open() && b.add());
  }
  Other o{};
  {
    File x(otherLayout(), &o, Driver::Native, path("other.qzl"));
    ASSERT_TRUE(x.create() && x.open());
    for (int i = 1; i <= 3; ++i) {
      o.No = i;
      ASSERT_TRUE(x.add());
    }
  }
  addAll({testing::item("Old", 1)});

  std::vector<std::string> seen;
  ASSERT_TRUE(native::traceStatementsForTest(f(), &seen));
  f().close();
  ASSERT_TRUE(f().open(ReadWriteDenyNone));
  EXPECT_EQ(f().records(), 1);
  // The statements ran on the connection traced before the close.
  EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](auto& s) { return s.find("count(*)") != s.npos; }), 1);
  EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](auto& s) { return s.find("layout_") != s.npos; }), 0);
  ASSERT_TRUE(native::traceStatementsForTest(f(), nullptr));

  auto changeInAnother = [&] {
    Item x;
    File g(itemLayout(), &x, Driver::Native, name);
    x.No = 1;
    if (!g.open() || !g.get("ByNo")) return false;
    x.Name = "Changed";
    if (!g.put()) return false;
    x = testing::item("Added", 2);
    return g.add();
  };
  auto replaceInAnother = [&] {
    Item x = testing::item("New", 5);
    File g(itemLayout(), &x, Driver::Native, moved);
    return g.create() && g.open() && g.add();
  };
  auto copyOtherOver = [&] {
    std::ofstream(moved, std::ios::binary | std::ios::trunc) << testing::readAll(path("other.qzl"));  // in place
    return true;
  };
  auto transactionUnderTheNewName = [&] {
    Item y;
    File b(itemLayout(), &y, Driver::Native, inB);
    ASSERT_TRUE(b.open());
    ASSERT_TRUE(beginTransaction({&b, &f()})) << errorDetail();  // attached by its name
    buf_ = testing::item("InTx", 9);
    ASSERT_TRUE(f().add());
    ASSERT_TRUE(commitTransaction()) << errorDetail();
    EXPECT_EQ(forward("ByNo"), (Names{"Changed", "Added", "InTx"}));
    EXPECT_FALSE(std::filesystem::exists(name));
  };
  auto openWithItsOwnLayout = [&] {
    File x(otherLayout(), &o, Driver::Native, moved);
    ASSERT_TRUE(x.open()) << x.errorDetail();
    EXPECT_EQ(x.records(), 3);
  };
  struct Case {
    const char* meanwhile;
    std::function<bool()> happen;
    std::string openAs;
    Names expect;
    int code = 0;
    std::function<void()> then = [] {};
  } cases[] = {
      {"another program changed a record and added one", [&] { return inChild(changeInAnother); }, name, {"Changed", "Added"}},
      {"it was moved", [&] { return ::rename(name.c_str(), moved.c_str()) == 0; }, moved, {"Changed", "Added"}, 0,
       transactionUnderTheNewName},
      {"this program replaced it", [&] { return File(itemLayout(), &buf_, Driver::Native, moved).create(); }, moved,
       {}},
      {"another program replaced it", [&] { return inChild(replaceInAnother); }, moved, {"New"}},
      {"the same name in another directory", [] { return true; }, inB, {"InB"}},
      {"another program copied a file of another layout over it", copyOtherOver, moved, {},
       err::InvalidRecordDeclaration, openWithItsOwnLayout},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.meanwhile);
    f().close();
    ASSERT_TRUE(c.happen());
    f().setName(c.openAs);
    if (c.code) {
      EXPECT_FALSE(f().open(ReadWriteDenyNone));
      EXPECT_EQ(f().errorCode(), c.code);
    } else {
      ASSERT_TRUE(f().open(ReadWriteDenyNone)) << f().errorDetail();
      EXPECT_EQ(forward("ByNo"), c.expect);
    }
    c.then();
  }
}

TEST_F(NativeFileTest, FileLeftOpenIsClosedAtExit) {
  leftOpen.setName(path("ITEMS.qzl"));
  ASSERT_TRUE(leftOpen.open(ReadOnlyDenyNone));
}

// The files of a directory, but the filler of a small disk.
std::vector<std::string> filesIn(const std::string& dir) {
  std::vector<std::string> out;
  for (auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename() != ".filler") out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// A transaction over two files that the disk cannot hold is rolled back
// before the failure is reported, whether it fails while its adds spill
// pages into a file (the engine then leaves the rollback to the journal's
// next reader) or in its commit: no journal is left, and the files alone (a
// copy of them, say) are the files as they were.
TEST(NativeDiskFull, AFailedTransactionIsRolledBackOnTheSpot) {
  testing::SmallDisk disk;
  if (!disk.mount(24 << 20)) GTEST_SKIP() << disk.why();
  Item a, b;
  File fa(itemLayout(), &a, Driver::Native, disk.path("A.qzl")), fb(itemLayout(), &b, Driver::Native, disk.path("B.qzl"));
  for (File* f : {&fa, &fb}) ASSERT_TRUE(f->create() && f->open(ReadWriteDenyNone));
  for (int i = 1; i <= 50; ++i) {
    a = testing::item("Old", i);
    b = testing::item("Old", i);
    ASSERT_TRUE(fa.add() && fb.add());
  }
  const std::vector<std::string> names = filesIn(disk.path(""));
  const std::string beforeA = testing::readAll(disk.path("A.qzl")), beforeB = testing::readAll(disk.path("B.qzl"));
  struct Case {
    size_t room;
    bool addsFit;  // else an add fails
  } cases[] = {{1 << 20, false}, {9 << 20, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.room);
    disk.fill(c.room);
    ASSERT_TRUE(beginTransaction({&fa, &fb}));
    bool added = true;
    for (int i = 0; added && i < 70000; ++i) {
      a = testing::item("New", 1000 + i);
      b = testing::item("New", 1000 + i);
      added = fa.add() && fb.add();
    }
    EXPECT_EQ(added, c.addsFit);
    if (added) {
      EXPECT_FALSE(commitTransaction());
    } else {
      EXPECT_EQ((fa.errorCode() ? fa : fb).errorCode(), err::DiskFull);
      EXPECT_TRUE(rollbackTransaction()) << errorDetail();
    }
    // Right after the failure, before anything else reads the files.
    EXPECT_EQ(filesIn(disk.path("")), names);
    EXPECT_TRUE(testing::readAll(disk.path("A.qzl")) == beforeA);
    EXPECT_TRUE(testing::readAll(disk.path("B.qzl")) == beforeB);
    disk.unfill();
    EXPECT_EQ(fa.records(), 50);
    EXPECT_EQ(fb.records(), 50);
  }
}

// Another process rewrites two files in one transaction after another, every
// record of both taking the round's name. Meanwhile each pass over a file
// reads one round only, two files read under one ReadSnapshot show the same
// round, and neither the writer nor the reader fails: each waits its turn.
class SnapshotTest : public testing::ScratchDir {};

TEST_F(SnapshotTest, PassesAndSnapshotsSeeOneMomentWhileAnotherProcessCommits) {
  constexpr int kRecords = 1000;
  Item buf;
  {
    File a(itemLayout(), &buf, Driver::Native, path("A.qzl")), b(itemLayout(), &buf, Driver::Native, path("B.qzl"));
    for (File* f : {&a, &b}) {
      ASSERT_TRUE(f->create() && f->open());
      ASSERT_TRUE(beginTransaction({f}));
      for (int i = 1; i <= kRecords; ++i) {
        buf = testing::item("R0", i);
        ASSERT_TRUE(f->add());
      }
      ASSERT_TRUE(commitTransaction());
    }
  }
  int started[2];
  ASSERT_EQ(::pipe(started), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    Item x;
    File a(itemLayout(), &x, Driver::Native, path("A.qzl")), b(itemLayout(), &x, Driver::Native, path("B.qzl"));
    if (!a.open(ReadWriteDenyNone) || !b.open(ReadWriteDenyNone)) ::_exit(1);
    (void)!::write(started[1], "s", 1);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // Two seconds, and three commits at least however slow the machine.
    for (int round = 1; round <= 3 || std::chrono::steady_clock::now() < until; ++round) {
      if (!beginTransaction({&a, &b})) ::_exit(2);
      for (File* f : {&a, &b}) {
        f->setRecordOrder();
        while (f->next()) {
          x.Name = "R" + std::to_string(round);
          if (!f->put()) ::_exit(3);
        }
      }
      if (!commitTransaction()) ::_exit(4);
    }
    ::_exit(0);
  }
  ::close(started[1]);
  char c;
  ASSERT_EQ(::read(started[0], &c, 1), 1);
  ::close(started[0]);

  File a(itemLayout(), &buf, Driver::Native, path("A.qzl")), b(itemLayout(), &buf, Driver::Native, path("B.qzl"));
  ASSERT_TRUE(a.open(ReadOnlyDenyNone) && b.open(ReadOnlyDenyNone));
  // The rounds one pass over f read ("" when it failed).
  auto rounds = [&](File& f) {
    std::set<std::string> seen;
    int n = 0;
    f.set("ByNo");
    while (f.next()) seen.insert(buf.Name.str()), ++n;
    if (f.errorCode() != err::RecordNotAvailable) return std::string("failed: ") + f.errorText();
    std::string r;
    for (const auto& s : seen) r += (r.empty() ? "" : "+") + s;
    return n == kRecords ? r : r + " in " + std::to_string(n) + " records";
  };
  std::set<std::string> seen;
  int passes = 0, torn = 0, mixed = 0, status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    std::string r = rounds(a);
    ++passes;
    if (r.find_first_of("+ ") != std::string::npos) ADD_FAILURE() << "a torn pass: " << r, ++torn;
    seen.insert(r);
    ReadSnapshot snapshot({path("A.qzl"), path("B.qzl")});
    ASSERT_TRUE(snapshot.ok()) << errorDetail();
    std::string ra = rounds(a), rb = rounds(b);
    if (ra != rb) ADD_FAILURE() << "one snapshot, two moments: " << ra << " and " << rb, ++mixed;
    if (torn + mixed > 5) break;
  }
  if (torn + mixed > 5) ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer failed: " << WEXITSTATUS(status);
  EXPECT_GE(seen.size(), 2u) << "no commit between " << passes << " passes";
}

}  // namespace
}  // namespace rt
