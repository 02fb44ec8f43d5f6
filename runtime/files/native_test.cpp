#include "runtime/files/native.h"

#include "runtime/files/test_support.h"

#include <sqlite3.h>

#include <fstream>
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

TEST_F(NativeFileTest, AddGetPutDeleteKeepTheRecordBytes) {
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

TEST_F(NativeFileTest, KeysOrderTheirValues) {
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

TEST_F(NativeFileTest, SetAtAValueAndTurnAround) {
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

TEST_F(NativeFileTest, DuplicatesOnUniqueKeysAreRefused) {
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

TEST_F(NativeFileTest, ReadingAheadSeesWritesOfThisProgram) {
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

TEST_F(NativeFileTest, WatchedPutRefusesARecordChangedMeanwhile) {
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

TEST_F(NativeFileTest, ReadOnlyAndClosedFilesRefuseWork) {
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

TEST_F(NativeFileTest, CreateEmptiesAndDescribesTheFile) {
  addAll({testing::item("Gone", 1)});
  f().close();
  ASSERT_TRUE(f().create());
  ASSERT_TRUE(f().open());
  EXPECT_EQ(f().records(), 0);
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

// A layout that differs from the stored one is refused, and nothing of the
// file is touched.
TEST_F(NativeFileTest, OpenWithAnotherLayoutIsRefused) {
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

// Programs declare their files at namespace scope. One left open is closed
// during static destruction at exit, which must still find the driver's
// bookkeeping in place (the sanitizers report it otherwise).
Item leftOpenBuf;
File leftOpen(itemLayout(), &leftOpenBuf);

TEST_F(NativeFileTest, FileLeftOpenIsClosedAtExit) {
  leftOpen.setName(path("ITEMS.qzl"));
  ASSERT_TRUE(leftOpen.open(ReadOnlyDenyNone));
}

}  // namespace
}  // namespace rt
