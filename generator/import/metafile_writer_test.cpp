/*
 * Runs dictionary exports through the whole import chain, from text lines to the four metafiles on
 * disk, and checks what is stored, counted and reported. Sample exports go through reading and
 * list completion before writeMetafiles stores them; the tests then look records up by key or
 * compare CSV dumps of all four files. Most tests install one dictionary, disturb the next import
 * with a lock, an oversized number, a kill, damage or a full disk, and check which dictionary is
 * left. The metafiles are found by relative name, so the working directory decides which set a
 * test sees. Records pass through the shared buffers DBF, KEY, KEYFLD and FLD, which a lookup
 * fills before the expectations read them.
 */
#include "generator/import/completion.h"
#include "generator/import/metafile_writer.h"
#include "generator/import/reader.h"
#include "generator/import/test_txd.h"
#include "generator/store/in_temp_dir.h"
#include "generator/store/metafiles.h"
#include "runtime/files/dump.h"
#include "runtime/files/file.h"
#include "runtime/files/test_support.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace mvek {
namespace {

using testtxd::append;
using testtxd::field;
using testtxd::Lines;

// Each test works in a fresh working directory, where the metafiles live.
class MetafileWriter : public ::testing::Test {
 protected:

  // What one import left behind: the writer's return value, its messages in the order shown, and
  // the counters of both reading and writing.
  struct Result {
    bool installed;
    std::vector<std::string> messages;
    ImportTotals totals;
  };

  // Runs the three stages in their required order: the reader empties and fills the lists,
  // completion works on them, and the writer stores them. Reading and completion must succeed
  // here, so a failure a test provokes has to come from the writer.
  static Result import(const Lines& lines, const ImportProgress& progress = {}) {
    ImportLists lists;
    Result r{};
    VectorLineSource src(lines);
    // EXPECT and not ASSERT, because a fatal GoogleTest assertion needs a function returning void.
    EXPECT_TRUE(readTxd(src, lists, r.totals).ok);
    EXPECT_TRUE(completeLists(lists).ok);
    MetafileWriterHooks hooks;
    // Collects the message boxes as text, so no window is needed. The lambda holds a reference to
    // r, which is fine because the hooks live no longer than this call.
    hooks.message = [&](const std::string& m) { r.messages.push_back(m); };
    hooks.progress = progress;
    r.installed = writeMetafiles(lists, r.totals, hooks);
    return r;
  }

  // The four metafiles as text, to compare whole dictionaries.
  static std::string dump(const char* diskName) {
    std::ostringstream out;
    EXPECT_TRUE(rt::dumpCsv(diskName, out)) << diskName << ": " << rt::errorText();
    return out.str();
  }
  // The order is fixed, so two results can be compared element by element with ==.
  static std::vector<std::string> dumpAll() {
    return {dump("DBFILES.qzl"), dump("DBKEYS.qzl"), dump("DBKEYFIE.qzl"), dump("DBFIELDS.qzl")};
  }

  // Counts the records of one metafile. An open failure gives -1, which cannot be mistaken for the
  // 0 of an empty file.
  static int64_t records(const rt::Layout& l, void* rec) {
    rt::File f(l, rec);
    if (!f.open(rt::ReadOnlyDenyNone)) return -1;
    return f.records();
  }

  fixture::InTempDir dir_;
};

// Dictionary A: two files; B: one different file.
Lines dictionaryA() {
  // Alpha has a unique key of one component and a DUP key of two, and its fields take 4 + 30 = 34
  // bytes. Beta adds a packed decimal. The expected numbers in the first test follow from these
  // lines.
  Lines l = {"Alpha FILE,DRIVER('BTRIEVE'),PRE(AL)", "AlById KEY(AL:Id)", "AlByName KEY(AL:Name,AL:Id),DUP"};
  append(l, field("Id LONG", "Id:", "Id"));
  append(l, field("Name STRING(30)", "Name:", "Name"));
  append(l, {"Beta FILE,DRIVER('QUARTZEL'),PRE(BE)", "BeByCode KEY(BE:Code)"});
  append(l, field("Code STRING(4)"));
  append(l, field("Amount DECIMAL(7,2)"));
  return l;
}

// One file, one key with one component, and 30 fields: No, then F1 to F29. The kill test relies on
// the 30, since it stops the writer at the 15th field record.
Lines dictionaryB() {
  Lines l = {"Gamma FILE,DRIVER('BTRIEVE'),PRE(GA)", "GaByNo KEY(GA:No)"};
  for (int i = 0; i < 30; ++i) append(l, field(i == 0 ? "No LONG" : "F" + std::to_string(i) + " SHORT"));
  return l;
}

TEST_F(MetafileWriter, WritesTheMappedRecordsAndCountsThem) {
  auto r = import(dictionaryA());
  EXPECT_TRUE(r.installed);
  EXPECT_TRUE(r.messages.empty());
  EXPECT_EQ(r.totals.Files2.asInt(), 2);
  EXPECT_EQ(r.totals.Keys2.asInt(), 3);
  // Components are counted over all keys: 1 for AlById, 2 for AlByName and 1 for BeByCode.
  EXPECT_EQ(r.totals.KeyFields2.asInt(), 4);
  EXPECT_EQ(r.totals.Fields2.asInt(), 4);

  rt::File files(dbFilesLayout(), &DBF);
  ASSERT_TRUE(files.open(rt::ReadOnlyDenyNone));
  // A lookup takes its key value from the record buffer, so the key fields are set first and the
  // other fields are read after get succeeds.
  DBF.FileName = "Alpha";
  ASSERT_TRUE(files.get("ByFileName"));
  EXPECT_EQ(DBF.FileNo.asInt(), 1);
  EXPECT_EQ(DBF.Driver.view(), "BTRIEVE");
  EXPECT_EQ(DBF.Prefix.view(), "AL");
  EXPECT_EQ(DBF.RecordLength.asInt(), 34);
  EXPECT_EQ(DBF.NoOfKeys.asInt(), 2);
  EXPECT_EQ(DBF.NoOfKeysWithDuplicates.asInt(), 1);

  rt::File keys(dbKeysLayout(), &KEY);
  ASSERT_TRUE(keys.open(rt::ReadOnlyDenyNone));
  KEY.FileName = "Alpha";
  // Key numbers restart at 1 with each FILE statement, so 2 is Alpha's second key, AlByName.
  KEY.No = 2;
  ASSERT_TRUE(keys.get("ByFileAndKeyNo"));
  EXPECT_EQ(KEY.Name.view(), "AlByName");
  EXPECT_EQ(KEY.Unique.asInt(), 1);  // allows duplicates
  EXPECT_EQ(KEY.Length.asInt(), 34);

  rt::File fields(dbFieldsLayout(), &FLD);
  ASSERT_TRUE(fields.open(rt::ReadOnlyDenyNone));
  FLD.FileName = "Beta";
  FLD.No = 2;
  ASSERT_TRUE(fields.get("ByDbFileAndFieldNo"));
  EXPECT_EQ(FLD.NameWithPrefix.view(), "BE:Amount");
  EXPECT_EQ(FLD.Type.view(), "DECIMAL");
  EXPECT_EQ(FLD.DigitsBeforeDecimal.asInt(), 7);
  EXPECT_EQ(FLD.DigitsAfterDecimal.asInt(), 2);
  // Code takes bytes 1 to 4. DECIMAL(7,2) takes (7 + 2 + 1) / 2 = 5 bytes, so Amount covers bytes
  // 5 to 9.
  EXPECT_EQ(FLD.StartingByte.asInt(), 5);
  EXPECT_EQ(FLD.EndingByte.asInt(), 9);
  EXPECT_EQ(FLD.ScreenPrompt.view(), "Prompt:");
  EXPECT_EQ(FLD.ReportHeading.view(), "Heading");

  rt::File comps(dbKeyFieldsLayout(), &KEYFLD);
  ASSERT_TRUE(comps.open(rt::ReadOnlyDenyNone));
  KEYFLD.FileName = "Alpha";
  KEYFLD.KeyNo = 2;
  KEYFLD.FieldNo = 1;
  ASSERT_TRUE(comps.get("ByKeyAndFldNo"));
  EXPECT_EQ(KEYFLD.FieldName.view(), "AL:Name");
  EXPECT_EQ(KEYFLD.Length.asInt(), 30);
  // These are positions in the record and not in the key: Name is the first component, but it lies
  // behind the 4-byte Id, so it covers bytes 5 to 34.
  EXPECT_EQ(KEYFLD.StartingByte.asInt(), 5);
  EXPECT_EQ(KEYFLD.EndingByte.asInt(), 34);
}

TEST_F(MetafileWriter, EachImportReplacesTheWholeDictionary) {
  ASSERT_TRUE(import(dictionaryA()).installed);
  auto first = dumpAll();
  ASSERT_TRUE(import(dictionaryA()).installed);
  EXPECT_EQ(dumpAll(), first);  // the same export twice: the same metafiles

  ASSERT_TRUE(import(dictionaryB()).installed);
  EXPECT_EQ(records(dbFilesLayout(), &DBF), 1);
  EXPECT_EQ(records(dbKeysLayout(), &KEY), 1);
  EXPECT_EQ(records(dbKeyFieldsLayout(), &KEYFLD), 1);
  EXPECT_EQ(records(dbFieldsLayout(), &FLD), 30);

  ASSERT_TRUE(import({}).installed);  // no FILE statement: four empty metafiles
  // The dump of an empty metafile still has one line, so one newline means no records.
  for (const auto& d : dumpAll()) EXPECT_EQ(std::count(d.begin(), d.end(), '\n'), 1) << d;
}

TEST_F(MetafileWriter, RecordsAKeyRefusesAreSkippedButCounted) {
  // Labels agreeing in their first 30 characters share FLD:FileName, so the
  // second file's field numbers collide on FLD:ByDbFileAndFieldNo.
  Lines l = {"CustomerAddressHistoryArchive1xA FILE,DRIVER('BTRIEVE'),PRE(C1)"};
  append(l, field("A LONG"));
  append(l, {"CustomerAddressHistoryArchive1xB FILE,DRIVER('BTRIEVE'),PRE(C2)"});
  append(l, field("A LONG"));
  append(l, field("B LONG"));
  auto r = import(l);
  EXPECT_TRUE(r.installed);
  EXPECT_TRUE(r.messages.empty());
  // Field numbers restart with the second file, giving 1 for the first A, then 1 and 2 for the
  // second A and B. The second A is refused, so three records are counted and two are stored.
  EXPECT_EQ(r.totals.Fields2.asInt(), 3);
  EXPECT_EQ(records(dbFieldsLayout(), &FLD), 2);
  EXPECT_EQ(records(dbFilesLayout(), &DBF), 2);
}

TEST_F(MetafileWriter, AFileThatCannotBeOpenedKeepsTheOldDictionary) {
  ASSERT_TRUE(import(dictionaryA()).installed);
  auto old = dumpAll();
  {
    rt::File holder(dbFieldsLayout(), &FLD);
    // The holder denies writing to others, so the writer's own open of DbFields fails. Nothing is
    // wrong with the file itself, which is why no damage message is expected.
    ASSERT_TRUE(holder.open(rt::ReadWriteDenyWrite));  // another window writing DbFields
    auto r = import(dictionaryB());
    EXPECT_FALSE(r.installed);
    ASSERT_EQ(r.messages.size(), 2u);
    EXPECT_EQ(r.messages[0], std::string("While opening the Fields file...|") + rt::errorTextOf(rt::err::AccessDenied));
    EXPECT_EQ(r.messages[1], kDictionaryKept);
  }
  EXPECT_EQ(dumpAll(), old);
}

TEST_F(MetafileWriter, AFailureAfterSomeFilesWereWrittenKeepsTheOldDictionary) {
  ASSERT_TRUE(import(dictionaryA()).installed);
  auto old = dumpAll();
  // DbFiles is written first; then a key length of 1000 does not fit the
  // three digits of KEY:Length.
  Lines l = {"Wide FILE,DRIVER('BTRIEVE'),PRE(WI)", "WiByAB KEY(WI:A,WI:B)"};
  // The two strings add up to 500 + 500 = 1000. The list entry KEYQ:Length has five digits and
  // takes it, so reading and completion pass and the overflow first appears while writing DbKeys.
  append(l, field("A STRING(500)"));
  append(l, field("B STRING(500)"));
  auto r = import(l);
  EXPECT_FALSE(r.installed);
  ASSERT_EQ(r.messages.size(), 2u);
  EXPECT_EQ(r.messages[0].rfind("While writing the Keys file...|", 0), 0u) << r.messages[0];
  EXPECT_NE(r.messages[0].find("KEY:Length"), std::string::npos);
  // The counter keeps the file record that had been written before the failure, although the
  // stored data goes back to the old dictionary.
  EXPECT_EQ(r.totals.Files2.asInt(), 1);
  EXPECT_EQ(dumpAll(), old);
}

TEST_F(MetafileWriter, AProcessKilledWhileWritingKeepsTheOldDictionary) {
  ASSERT_TRUE(import(dictionaryA()).installed);
  auto old = dumpAll();
  // The import runs in a child process so that the kill ends the child and not the test program.
  // Both share the working directory and so the same metafiles.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Dies half way through DbFields, after the other three were rewritten.
    import(dictionaryB(), [](const ImportTotals& t) {
      // SIGKILL cannot be caught, so no destructor or rollback code runs in the dying process.
      // Whatever restores the old dictionary has to work from what is on disk.
      if (t.Fields2.asInt() == 15) raise(SIGKILL);
    });
    // _exit skips exit handlers and destructors, so a surviving child neither cleans up the
    // parent's directory nor goes on running tests.
    _exit(0);  // not reached when the kill happens
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Without this check a child that finished normally would be reported as a dictionary that was
  // not kept.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the writer finished before it was killed";
  EXPECT_EQ(dumpAll(), old);
  // The next import goes through.
  EXPECT_TRUE(import(dictionaryB()).installed);
  EXPECT_EQ(records(dbFieldsLayout(), &FLD), 30);
}

// Follows a symbolic link, so for a linked metafile this gives the bytes of the link's target.
std::string bytesOf(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Overwrites the page holding a metafile's records.
void damageRecordsPage(const std::string& p) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  // The root page is where SQLite starts reading the table; for a small table it also holds the
  // rows.
  sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_schema WHERE name='records'", -1, &s, nullptr);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  long page = sqlite3_column_int(s, 0);
  sqlite3_finalize(s);
  sqlite3_close(db);
  // Opening for both reading and writing keeps the existing contents; out alone would empty the
  // file. The database is closed before this, so SQLite is not using it meanwhile.
  std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
  // SQLite numbers pages from 1, so with 4096-byte pages page 2 begins at offset 4096.
  f.seekp((page - 1) * 4096);
  f << std::string(4096, char(0x5A));
}

// A metafile that cannot be read (damaged, or a link to some other file) is
// kept beside under a name that says so and replaced; a link's target is
// never touched.
TEST_F(MetafileWriter, DamagedAndForeignMetafilesAreKeptBesideAndReplaced) {
  ASSERT_TRUE(import(dictionaryB()).installed);
  // The reference result: dictionary B as stored when no metafile needed replacing.
  const auto newDictionary = dumpAll();
  std::filesystem::create_directory("elsewhere");
  std::ofstream("elsewhere/letter.txt", std::ios::binary) << "Dear reader,\r\nnot a database.\r\n";
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open("elsewhere/accounts.db", &db), SQLITE_OK);
    // A sound SQLite database that is no metafile, to show that being readable by the engine is
    // not enough to be accepted.
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE accounts(id, balance); INSERT INTO accounts VALUES(1, 100)", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  // One kind of trouble for each metafile. The title is the name the message uses for it, and the
  // text in how also selects the branch below.
  struct Case {
    const char* diskName;
    const char* title;
    const char* how;
  } cases[] = {
      {"DBFILES.qzl", "Files", "link to a text file"},
      {"DBKEYS.qzl", "Keys", "link to another program's database"},
      {"DBKEYFIE.qzl", "Key Fields", "truncated"},
      {"DBFIELDS.qzl", "Fields", "records page overwritten"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    // Starts each case from four sound metafiles holding A, so one file is bad and a result equal
    // to B must come from the import that follows.
    ASSERT_TRUE(import(dictionaryA()).installed);
    std::string how = c.how, target;
    if (how.rfind("link", 0) == 0) {
      target = how == "link to a text file" ? "elsewhere/letter.txt" : "elsewhere/accounts.db";
      std::filesystem::remove(c.diskName);
      std::filesystem::create_symlink(std::filesystem::absolute(target), c.diskName);
    } else if (how == "truncated") {
      std::filesystem::resize_file(c.diskName, std::filesystem::file_size(c.diskName) / 2);
    } else {
      damageRecordsPage(c.diskName);
    }
    const std::string before = bytesOf(c.diskName);

    auto r = import(dictionaryB());
    EXPECT_TRUE(r.installed);
    std::string kept = std::string(c.diskName) + ".damaged";
    // Exactly one message is expected, with "|" as the line break. For DBKEYS.qzl it names the
    // Keys file and DBKEYS.qzl.damaged.
    EXPECT_EQ(r.messages, std::vector<std::string>{std::string("The ") + c.title +
                                                   " file was damaged.|It is kept as " + kept +
                                                   "|and replaced by a new one."});
    EXPECT_EQ(dumpAll(), newDictionary);
    // The name must now belong to a file of its own; a link left in place would send the new
    // records into its target.
    EXPECT_FALSE(std::filesystem::is_symlink(c.diskName));
    EXPECT_TRUE(bytesOf(kept) == before) << "the kept file differs from what was under the name";
    if (!target.empty()) {
      // The link itself was moved aside, not a copy of what it points to.
      EXPECT_TRUE(std::filesystem::is_symlink(kept));
    }
    // Removing a symbolic link leaves its target alone, so the checks after the loop still find
    // both foreign files.
    std::filesystem::remove(kept);
    // The next import finds nothing to mend.
    EXPECT_TRUE(import(dictionaryB()).messages.empty());
  }
  EXPECT_EQ(bytesOf("elsewhere/letter.txt"), "Dear reader,\r\nnot a database.\r\n");
  std::ostringstream accounts;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open("elsewhere/accounts.db", &db), SQLITE_OK);
  sqlite3_exec(
      db, "SELECT id, balance FROM accounts",
      [](void* out, int n, char** v, char**) {
        // Joins the columns with semicolons, so the single row (1, 100) reads "1;100;".
        for (int i = 0; i < n; ++i) *static_cast<std::ostringstream*>(out) << v[i] << ";";
        return 0;
      },
      &accounts, nullptr);
  sqlite3_close(db);
  EXPECT_EQ(accounts.str(), "1;100;");
}

// An import the disk cannot hold, failing while it writes or when it
// commits, leaves the previous dictionary in the metafiles themselves: no
// journal beside them, so a copy of the *.qzl files alone is the old
// dictionary.
TEST_F(MetafileWriter, AFullDiskLeavesTheOldDictionaryInTheFilesThemselves) {
  rt::testing::SmallDisk disk;
  if (!disk.mount(32 << 20)) GTEST_SKIP() << disk.why();
  // The metafiles are opened by relative name, so this puts them on the small disk.
  std::filesystem::current_path(disk.path(""));
  Lines big;  // 12,000 fields: more than the engine keeps in memory for a file
  for (int f = 0; f < 120; ++f) {
    std::string n = std::to_string(f);
    append(big, {"File" + n + " FILE,DRIVER('BTRIEVE'),PRE(F" + n + ")", "Key" + n + " KEY(F" + n + ":A0)"});
    for (int i = 0; i < 100; ++i) append(big, field("A" + std::to_string(i) + " LONG"));
  }
  ASSERT_TRUE(import(dictionaryA()).installed);
  const auto old = dumpAll();
  // Kept in alphabetical order, because it is compared with a sorted directory listing.
  const std::vector<std::string> metafiles = {"DBFIELDS.qzl", "DBFILES.qzl", "DBKEYFIE.qzl", "DBKEYS.qzl"};
  for (size_t room : {size_t(512) << 10, size_t(3) << 20}) {  // fails writing; fails committing
    SCOPED_TRACE(room);
    disk.fill(room);
    auto r = import(big);
    EXPECT_FALSE(r.installed);
    ASSERT_FALSE(r.messages.empty());
    EXPECT_NE(r.messages.front().find(rt::errorTextOf(rt::err::DiskFull)), std::string::npos) << r.messages.front();
    EXPECT_EQ(r.messages.back(), kDictionaryKept);
    std::vector<std::string> names;
    // Lists everything but the file that takes up the disk space, so a leftover journal or
    // .damaged file would fail the comparison.
    for (const auto& e : std::filesystem::directory_iterator("."))
      if (e.path().filename() != ".filler") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, metafiles);
    // The files alone, copied elsewhere: the old dictionary.
    std::filesystem::path copy = dir_.path() / "copy";
    // The copy lies in the fixture's directory, away from the full disk. The one from the first
    // round is removed, since copy_file fails when the target exists.
    std::filesystem::remove_all(copy);
    std::filesystem::create_directory(copy);
    for (const auto& n : names) std::filesystem::copy_file(n, copy / n);
    std::filesystem::current_path(copy);
    EXPECT_EQ(dumpAll(), old);
    // Back to the small disk, or the next import would work on the copy.
    std::filesystem::current_path(disk.path(""));
    disk.unfill();
  }
  // The same export goes in once there is room, so the failures above came from the space and not
  // from its contents.
  EXPECT_TRUE(import(big).installed);
  // The disk object ends before the fixture's directory does, and a mounted disk normally cannot
  // be released while it is the working directory.
  std::filesystem::current_path(dir_.path());
}

}  // namespace
}  // namespace mvek
