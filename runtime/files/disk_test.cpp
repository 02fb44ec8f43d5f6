// Creating and replacing disk files: through a temporary name and a rename,
// never through what a name points to, never over another program's data.
#include "runtime/files/disk.h"
#include "runtime/files/native.h"
#include "runtime/files/test_support.h"

#include <sqlite3.h>

#include <fstream>

namespace rt {
namespace {

using testing::Item;
using testing::itemLayout;
using testing::readAll;

// The Files in these tests are bound to the one buffer buf_, so a record is put there just before
// add(), and reading through any of them overwrites it.
class ReplaceTest : public testing::ScratchDir {
 protected:
  // Stands for another program's data: a valid SQLite database, but with a table of its own. It is
  // closed before the helper returns, so a test can read its bytes as a plain file.
  void makeDatabase(const std::string& p) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE accounts(id, balance); INSERT INTO accounts VALUES(1, 100)", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  // Binary mode keeps the CR LF pairs as they are written. The stream is a temporary that closes
  // at the end of the statement, so the text is on file before the next call looks at it.
  void makeText(const std::string& p) { std::ofstream(p, std::ios::binary) << "a letter\r\nnot data\r\n"; }
  // Names in the directory that are neither the given ones nor ours.
  std::vector<std::string> leftovers(std::initializer_list<std::string> known) {
    // A temporary file that a create neither renamed nor removed would turn up in this list, which
    // is why the tests expect it to be empty. The names come in directory order, which is
    // unspecified.
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(dir_)) {
      std::string n = e.path().filename().string();
      if (std::find(known.begin(), known.end(), n) == known.end()) out.push_back(n);
    }
    return out;
  }
  Item buf_;
};

TEST_F(ReplaceTest, CreateThroughALinkReplacesTheLinkNeverItsTarget) {
  std::filesystem::create_directory(path("elsewhere"));
  struct Case {
    Driver driver;
    const char* target;  // what the link points at; "" for nothing
  } cases[] = {
      {Driver::Native, "letter.txt"}, {Driver::Native, "accounts.db"}, {Driver::Native, ""},
      {Driver::Ascii, "letter.txt"},  {Driver::Basic, "letter.txt"},   {Driver::Btrieve, "accounts.db"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("driver ") + std::to_string(int(c.driver)) + " -> " + c.target);
    std::string target = path(std::string("elsewhere/") + (*c.target ? c.target : "missing"));
    // The cases share one directory and accounts.db serves two of them. Without this removal the
    // second CREATE TABLE would fail, because the table would still be there from the first.
    std::filesystem::remove(target);
    if (std::string(c.target) == "letter.txt") makeText(target);
    if (std::string(c.target) == "accounts.db") makeDatabase(target);
    std::string before = *c.target ? readAll(target) : "";
    std::string name = path("LINKED");
    // This removes whatever the previous case left at the name, since create_symlink fails on a
    // name that exists. On a link it takes away the link and not its target.
    std::filesystem::remove(name);
    std::filesystem::create_symlink(target, name);

    File f(itemLayout(), &buf_, c.driver, name);
    ASSERT_TRUE(f.create()) << f.errorDetail();
    // is_symlink looks at the name itself without following it, so this holds only if the link
    // gave way to a real file.
    EXPECT_FALSE(std::filesystem::is_symlink(name));
    if (*c.target) {
      EXPECT_EQ(readAll(target), before);
    } else {
      EXPECT_FALSE(std::filesystem::exists(target));
    }
    ASSERT_TRUE(f.open(ReadWriteDenyNone)) << f.errorDetail();
    EXPECT_EQ(f.records(), 0);
    buf_ = testing::item("New", 1);
    EXPECT_TRUE(f.add());
    f.close();
    // Compared again after a record was added: not just the create but also later writes through
    // the open file must stay away from the old target.
    if (*c.target) {
      EXPECT_EQ(readAll(target), before);
    }
  }
  EXPECT_EQ(leftovers({"elsewhere", "LINKED"}), std::vector<std::string>{});
}

// What a native create does with the regular file under its name.
TEST_F(ReplaceTest, NativeCreateReplacesItsOwnAndOtherFilesButNoOtherDatabase) {
  std::string name = path("ITEMS.qzl");
  struct Case {
    const char* what;
    bool replaced;
  } cases[] = {{"ours", true}, {"text", true}, {"damaged", true}, {"empty", true}, {"database", false}};
  // Each round starts from a fresh file of one kind. The refused kind leaves the loop early
  // through continue, as there is no new file to open.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(name);
    std::string what = c.what;
    // The damaged file begins as one the driver made and closed itself, and is then resized, so it
    // is a broken file of ours rather than foreign data.
    if (what == "ours" || what == "damaged") {
      File g(itemLayout(), &buf_, Driver::Native, name);
      ASSERT_TRUE(g.create() && g.open());
      buf_ = testing::item("Old", 7);
      ASSERT_TRUE(g.add());
      g.close();
      if (what == "damaged") std::filesystem::resize_file(name, 4096 + 100);
    }
    if (what == "text") makeText(name);
    if (what == "empty") std::ofstream{name};
    if (what == "database") makeDatabase(name);
    ::chmod(name.c_str(), 0640);
    std::string before = readAll(name);

    File f(itemLayout(), &buf_, Driver::Native, name);
    EXPECT_EQ(f.create(), c.replaced) << f.errorDetail();
    if (!c.replaced) {
      // The database is sound, but it is not one of ours, so the refusal is reported as invalid
      // data and not as a sharing failure. The bytes must be the same as before the call.
      EXPECT_EQ(f.errorCode(), err::InvalidDataFile);
      EXPECT_EQ(readAll(name), before);
      continue;
    }
    ASSERT_TRUE(f.open()) << f.errorDetail();
    EXPECT_EQ(f.records(), 0);
    f.close();
    struct stat st {};
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries, leaving 0640 as set by chmod
    // above.
    EXPECT_EQ(st.st_mode & 0777, 0640u);  // the old file's permissions
  }
  EXPECT_EQ(leftovers({"ITEMS.qzl"}), std::vector<std::string>{});
}

// A journal the old file left behind never reaches the new file.
TEST_F(ReplaceTest, ALeftOverJournalIsNotPlayedIntoTheNewFile) {
  std::string name = path("ITEMS.qzl");
  File f(itemLayout(), &buf_, Driver::Native, name);
  ASSERT_TRUE(f.create() && f.open());
  for (int i = 1; i <= 50; ++i) {
    buf_ = testing::item("Old", i);
    ASSERT_TRUE(f.add());
  }
  f.close();
  // A hot journal, as a process killed inside a transaction leaves one.
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(name.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "BEGIN; DELETE FROM records; PRAGMA cache_spill=1;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The journal has to be copied while the transaction is still open, because the ROLLBACK below
    // ends it and SQLite then drops the journal. Putting the copy back after sqlite3_close makes
    // it look like one whose owner died.
    std::string journal = readAll(name + "-journal");
    ASSERT_FALSE(journal.empty());
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    std::ofstream(name + "-journal", std::ios::binary) << journal;
  }
  ASSERT_TRUE(f.create()) << f.errorDetail();
  // SQLite finds a journal by the database's name alone. One left here would be rolled back into
  // the new file at its next open, bringing old pages into it, so create must take it away.
  EXPECT_FALSE(std::filesystem::exists(name + "-journal"));
  ASSERT_TRUE(f.open()) << f.errorDetail();
  EXPECT_EQ(f.records(), 0);
  buf_ = testing::item("New", 1);
  EXPECT_TRUE(f.add());
  f.set("ByNo");
  EXPECT_EQ(testing::names(f, buf_, [&] { return f.next(); }), testing::Names{"New"});
}

TEST_F(ReplaceTest, ACreateThatDoesNotFitLeavesTheOldFileWhole) {
  testing::SmallDisk disk;
  // Mounting may not be possible where the tests run. The test is then skipped with the reason and
  // does not count as failed.
  if (!disk.mount(512 * 1024)) GTEST_SKIP() << disk.why();
  std::string name = disk.path("ITEMS.qzl");
  File f(itemLayout(), &buf_, Driver::Native, name);
  ASSERT_TRUE(f.create() && f.open());
  for (int i = 1; i <= 300; ++i) {
    buf_ = testing::item("Kept", i);
    ASSERT_TRUE(f.add());
  }
  f.close();
  std::string before = readAll(name);
  // The new file is built beside the old one, so it needs room of its own. With the disk filled
  // that build fails before any rename, and the old file keeps its name and its bytes.
  disk.fill();
  EXPECT_FALSE(f.create());
  EXPECT_EQ(f.errorCode(), err::DiskFull) << f.errorDetail();
  EXPECT_EQ(readAll(name), before);
  // The iterator also reports names that begin with a dot, so a half-built temporary file could
  // not hide from this comparison. Sorting is needed because directory order is unspecified.
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(disk.path(""))) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".filler", "ITEMS.qzl"}));
  disk.unfill();
  ASSERT_TRUE(f.open());
  EXPECT_EQ(f.records(), 300);
}

TEST_F(ReplaceTest, CreateIsRefusedWhileTheFileIsOpen) {
  // The driver's number goes into the name, so no driver meets a file that another one made in an
  // earlier round.
  for (Driver d : {Driver::Native, Driver::Ascii, Driver::Btrieve}) {
    std::string name = path("OPEN" + std::to_string(int(d)));
    File f(itemLayout(), &buf_, d, name), other(itemLayout(), &buf_, d, name);
    // Even the sharing that denies others nothing blocks a replacement. Both Files live in this
    // one process, so the rule must hold within a process as well as between programs.
    ASSERT_TRUE(f.create() && f.open(ReadOnlyDenyNone));
    EXPECT_FALSE(other.create());
    EXPECT_EQ(other.errorCode(), err::AccessDenied);
  }
}

// createAndOpen keeps every rule of create then open: a link is replaced,
// not followed; the old permissions are kept (also those the creation mask
// would clear); a file open elsewhere is not replaced; an old file its owner
// may not write is replaced, and its open then refused as open() refuses it.
TEST_F(ReplaceTest, CreateAndOpenKeepsTheRulesOfCreateThenOpen) {
  const std::string letter = path("letter.txt");
  struct Case {
    const char* what;
    mode_t perms;  // of the old file (0: none there)
    bool created, opened;
  } cases[] = {
      {"nothing there", 0, true, true},
      {"own file", 0640, true, true},
      {"mode the mask clears", 0666, true, true},
      {"link to a letter", 0, true, true},
      {"link to nothing", 0, true, true},
      {"read-only file", 0444, true, ::geteuid() == 0},  // the superuser opens it all the same
      {"file open elsewhere", 0640, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = path("NEW.TXT"), what = c.what;
    std::filesystem::remove(name);
    // The letter is written afresh in each round, so the check after createAndOpen compares with
    // known contents even if an earlier round had spoiled it.
    makeText(letter);
    if (what == "link to a letter") std::filesystem::create_symlink(letter, name);
    if (what == "link to nothing") std::filesystem::create_symlink(path("missing"), name);
    if (c.perms) {
      makeText(name);
      // Set with chmod and not at creation, because the process's creation mask would clear bits
      // there: with a mask of 022, 0666 would come out as 0644.
      ASSERT_EQ(::chmod(name.c_str(), c.perms), 0);
    }
    File elsewhere(itemLayout(), &buf_, Driver::Ascii, name);
    if (what == "file open elsewhere") {
      ASSERT_TRUE(elsewhere.open(ReadOnlyDenyNone));
    }
    const std::string before = readAll(name);

    File f(itemLayout(), &buf_, Driver::Ascii, name);
    // Starts as true so that the refused case proves the call itself sets it to false.
    bool created = true;
    EXPECT_EQ(f.createAndOpen(ReadWriteDenyWrite, created), c.opened) << f.errorDetail();
    EXPECT_EQ(created, c.created);
    EXPECT_EQ(readAll(letter), "a letter\r\nnot data\r\n");
    if (!c.created) {
      EXPECT_EQ(f.errorCode(), err::AccessDenied);
      EXPECT_EQ(readAll(name), before);
      continue;
    }
    EXPECT_FALSE(std::filesystem::is_symlink(name));
    struct stat st {};
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    if (c.perms) {
      // The wider mask takes in the set-id and sticky bits too, so the new file may not gain any
      // of them.
      EXPECT_EQ(st.st_mode & 07777, c.perms);
    }
    if (!c.opened) {
      EXPECT_EQ(f.errorCode(), err::AccessDenied);
      // The replacement took place although the open was refused: the name now holds the new,
      // empty file with the old permissions.
      EXPECT_EQ(st.st_size, 0);
      continue;
    }
    // Held with its sharing from the start: others may read, not write,
    // and nobody replaces it.
    File reader(itemLayout(), &buf_, Driver::Ascii, name), writer(itemLayout(), &buf_, Driver::Ascii, name);
    EXPECT_TRUE(reader.open(ReadOnlyDenyNone)) << reader.errorDetail();
    // Refused because f denies writing to others. The reader above passes, since it asks only to
    // read and denies f nothing.
    EXPECT_FALSE(writer.open(ReadWriteDenyNone));
    EXPECT_FALSE(File(itemLayout(), &buf_, Driver::Ascii, name).create());
    buf_ = testing::item("New", 1);
    EXPECT_TRUE(f.add());
    EXPECT_TRUE(f.close());
    EXPECT_EQ(readAll(name).substr(0, 3), "New");
  }
  EXPECT_EQ(leftovers({"letter.txt", "NEW.TXT"}), std::vector<std::string>{});
}

// The journal moves along with its file because the two belong together by name alone:
// ITEMS.qzl.damaged needs ITEMS.qzl.damaged-journal.
TEST_F(ReplaceTest, SetAsideKeepsTheFileAndItsJournalUnderAFreeName) {
  std::string name = path("ITEMS.qzl");
  std::ofstream(name) << "first";
  std::ofstream(name + "-journal") << "its journal";
  std::string kept;
  ASSERT_TRUE(native::setAside(name, "damaged", kept)) << errorDetail();
  EXPECT_EQ(kept, name + ".damaged");
  EXPECT_EQ(readAll(kept), "first");
  EXPECT_EQ(readAll(kept + "-journal"), "its journal");
  EXPECT_FALSE(std::filesystem::exists(name));
  EXPECT_FALSE(std::filesystem::exists(name + "-journal"));

  std::ofstream(name) << "second";
  ASSERT_TRUE(native::setAside(name, "damaged", kept));
  // The plain tag is taken by the first file, so the numbering starts at 2, and the earlier file
  // keeps its contents.
  EXPECT_EQ(kept, name + ".damaged-2");
  EXPECT_EQ(readAll(name + ".damaged"), "first");

  // A link is moved itself; an open file is not moved.
  std::filesystem::create_symlink(path("ITEMS.qzl.damaged"), name);
  // The link points to an existing file, so following it would move that file instead. Checking
  // that the new name is still a link shows that the link itself was renamed.
  ASSERT_TRUE(native::setAside(name, "damaged", kept));
  EXPECT_TRUE(std::filesystem::is_symlink(kept));
  File f(itemLayout(), &buf_, Driver::Native, name);
  // The name is free again after the link was moved, so create makes an ordinary file here. While
  // it is held open, setAside must refuse and leave the name in place.
  ASSERT_TRUE(f.create() && f.open(ReadOnlyDenyNone));
  EXPECT_FALSE(native::setAside(name, "damaged", kept));
  EXPECT_EQ(errorCode(), err::AccessDenied);
  EXPECT_TRUE(std::filesystem::exists(name));
}

}  // namespace
}  // namespace rt
