/*
 * Plays the user against the import procedure on a headless screen and checks both what the
 * windows show and what ends up in the metafiles. The procedure is started with start(), while the
 * test body waits for its windows and messages, types and presses buttons. Exports are written
 * into a temporary directory, and the results are read back as CSV text, so whole dictionaries can
 * be compared as strings. Several tests import a good dictionary first, because a failed import is
 * judged by that dictionary still being there.
 */
#include "generator/import/load_dictionary.h"

#include "generator/import/test_txd.h"
#include "generator/shell/procedures.h"
#include "generator/store/in_temp_dir.h"
#include "generator/store/metafiles.h"
#include "runtime/files/dump.h"
#include "runtime/files/errors.h"
#include "runtime/files/file.h"
#include "runtime/ui/headless/headless.h"
#include "runtime/ui/thread.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace mvek {
namespace {

namespace fs = std::filesystem;
using namespace rt::ui;
using rt::ui::headless::HeadlessBackend;
using rt::ui::headless::ScriptedUser;
using rt::ui::headless::UserWindow;
using testtxd::append;
using testtxd::field;
using testtxd::Lines;

// These titles are also how the tests find the windows, so a changed title shows up as a window
// that never comes.
constexpr const char* kFirst = "Get The Morvane Dictionary";
constexpr const char* kPath = "Enter Dictionary Path and File ID";
constexpr const char* kProgress = "Loading Dictionary TXD file";
constexpr const char* kQuestion =
    "The Morvane Dictionary file has|been parsed, and metafiles created.|Do you wish to create DDFs now?";

// One file of three fields and one key: positions 1-10, 11-14, 15-19.
Lines itemsExport(const std::string& file = "Items") {
  // The expected dumps follow from these lines: the fields take 10, 4 and 5 bytes, so the record
  // is 19 long, and the key over Name and No is 10 + 4 = 14. DUP makes it a key with duplicates.
  Lines l = {
      "[FILES]",
      file + "               FILE,DRIVER('BTRIEVE'),PRE(ITM),CREATE",
      "KeyName              KEY(ITM:Name,ITM:No),DUP,NOCASE",
      "Record               RECORD",
  };
  // The second and third arguments come back as FLD:ScreenPrompt and FLD:ReportHeading.
  append(l, field("Name                 STRING(10)", "Name:", "Name"));
  append(l, field("No                   LONG", "Number:", "No"));
  append(l, field("Price                DECIMAL(7,2)", "Price:", "Price"));
  l.push_back("                     END");
  l.push_back("                   END");
  return l;
}

// Gives each test its own directory, screen and user. The helpers drive the usual paths through
// the windows; tests that look closer at a window take the steps themselves.
class LoadDictionaryTest : public ::testing::Test {
 protected:
  // No procedures are installed at the start, so a test that wants CreateDDFFiles has to install
  // its own.
  void SetUp() override { installProcedures({}); }
  void TearDown() override {
    // The user is finished before the procedures are taken away, so that nothing still running
    // looks them up in between.
    user.finish();
    installProcedures({});
  }

  std::string write(const std::string& name, const Lines& lines) {
    // Binary mode keeps the line ends exactly CR LF on every platform. The stream closes on
    // return, so the file is complete when the caller gets its path.
    std::ofstream o(dir_ / name, std::ios::binary);
    for (const auto& l : lines) o << l << "\r\n";
    return (dir_ / name).string();
  }
  std::string writeBytes(const std::string& name, const std::string& bytes) {
    // The bytes go out as they are, without line ends, for exports that are not text.
    std::ofstream o(dir_ / name, std::ios::binary);
    o << bytes;
    return (dir_ / name).string();
  }

  static std::string dump(const char* disk) {
    std::ostringstream o;
    // A file that cannot be read gives its error as text instead of failing the test, so two
    // unreadable files would compare equal. Tests that compare dictionaries need to know that the
    // first one was real.
    if (!rt::dumpCsv(disk, o)) return std::string("(cannot read: ") + rt::errorText() + ")";
    return o.str();
  }
  // The four metafiles, to compare whole dictionaries.
  static std::string dictionary() {
    return dump("DBFILES.qzl") + dump("DBKEYS.qzl") + dump("DBKEYFIE.qzl") + dump("DBFIELDS.qzl");
  }

  // Starts LoadDictionary and goes through the first window with Next.
  UserWindow toPathWindow(LoadResult* out = nullptr) {
    // The result is stored through `out` when the procedure ends, long after this helper has
    // returned, so the variable it points to must live until then.
    start([this, out] {
      LoadResult r = loadDictionary();
      ended = true;
      if (out) *out = r;
    });
    user.waitForWindow(kFirst).press("?OKBUTTON");
    return user.waitForWindow(kPath);
  }

  // The whole import through the windows with `path` typed; the closing
  // question answered `answer`.
  LoadResult importTyped(const std::string& path, Button answer = No) {
    LoadResult r;
    auto w = toPathWindow(&r);
    w.type("?TXDPATHANDFILEID", path);
    w.press("?NEXTBUTTON");
    // This is an EXPECT, so a wrong message is reported and still answered, and the procedure can
    // run to its end.
    EXPECT_EQ(user.waitForMessage().text, kQuestion);
    user.answer(answer);
    user.waitUntil([&] { return ended; }, "LoadDictionary ending");
    return r;
  }

  // The message the procedure ended on after Next with `path`.
  std::string failingImport(const std::string& path) {
    // Answers a single message with Ok. A failure that shows two messages in a row has to be
    // driven by the test itself.
    auto w = toPathWindow();
    w.type("?TXDPATHANDFILEID", path);
    w.press("?NEXTBUTTON");
    std::string text = user.waitForMessage().text;
    user.answer(Ok);
    user.waitUntil([&] { return ended; }, "LoadDictionary ending");
    return text;
  }

  // Lists DDFDICT in record order, which is the order the paths were added. A file that cannot be
  // opened gives an empty list, the same as one without records.
  static std::vector<std::string> recordedPaths() {
    std::vector<std::string> out;
    rt::File f(ddfDictLayout(), &DCT);
    if (!f.open(rt::ReadOnlyDenyNone)) return out;
    f.setRecordOrder();
    while (f.next()) out.push_back(DCT.FileIDAndPath.str());
    return out;
  }

  // Members are built in this order: dir_ refers to the path held by work_, and user is bound to
  // ui, so neither pair can be swapped.
  fixture::InTempDir work_;
  const fs::path& dir_ = work_.path();
  HeadlessBackend ui;
  ScriptedUser user{ui};
  bool ended = false;
};

// One import checked from the first window to the last byte position. The other tests rely on this
// one for the wording and look mostly at what differs.
TEST_F(LoadDictionaryTest, ImportsThroughTheWindowsWithLiveCountersAndTheClosingQuestion) {
  std::string path = write("items.txd", itemsExport());
  start([&] {
    loadDictionary();
    ended = true;
  });

  auto first = user.waitForWindow(kFirst);
  // The texts are compared exactly, including the blank at the end of "the File menu. ".
  const char* lines[] = {
      "You must first export the desired Morvane dictionary.  If it has",
      "not been exported to a TXD file, you must cancel this program,",
      "go to Morvane, open the dictionary, and select Export Text from",
      "the File menu. ",
      "Click on Next to begin processing the desired dictionary if",
      "you know the full path and file ID.",
      "If you have already processed the TXD file, and wish to",
      "browse the Metafiles, or create DDFs, you may cancel.",
  };
  std::vector<std::string> shown;
  // Only the String controls are collected; the button texts are checked separately below.
  for (const auto& c : first.info().desc.controls)
    if (c.kind == ControlKind::String) shown.push_back(c.text);
  EXPECT_EQ(shown, std::vector<std::string>(std::begin(lines), std::end(lines)));
  EXPECT_EQ(first.text("?OKBUTTON"), "Next");
  EXPECT_EQ(first.text("?CANCELBUTTON"), "Cancel");
  first.press("?OKBUTTON");

  auto pw = user.waitForWindow(kPath);
  EXPECT_EQ(pw.text("?PROMPT1"), "Full path and file ID:");
  EXPECT_EQ(pw.text("?TXDPATHANDFILEID"), "");  // nothing loaded before
  EXPECT_TRUE(pw.rows("?DICTIONARYLIST").empty());
  EXPECT_EQ(pw.info().desc.find("?DICTIONARYLIST")->columns.at(0).heading, "Path And File ID");
  pw.type("?TXDPATHANDFILEID", path);
  pw.press("?NEXTBUTTON");

  const MessageRequest& q = user.waitForMessage();
  EXPECT_EQ(q.text, kQuestion);
  EXPECT_EQ(q.caption, "FINISHED PARSING");
  EXPECT_EQ(q.icon, Icon::Exclamation);
  EXPECT_EQ(q.buttons, unsigned(Yes | No));
  EXPECT_EQ(q.defaultButton, Yes);

  // The progress window is still open behind the question, with the counts.
  auto progress = user.window(kProgress);
  EXPECT_EQ(progress.text("?STRING11"), "Found");
  EXPECT_EQ(progress.text("?STRING12"), "Written");
  // Each name ending in 2 is the written counter beside its found counter. They agree here because
  // every record found is also written: 1 file, 1 key, 2 key fields and 3 fields. READ counts
  // every line of the export, structure lines included.
  const std::pair<const char*, int> counts[] = {
      {"?TOTAL:READ", int(itemsExport().size())}, {"?TOTAL:FILES", 1}, {"?TOTAL:FILES2", 1},
      {"?TOTAL:KEYS", 1}, {"?TOTAL:KEYS2", 1}, {"?TOTAL:KEYFIELDS", 2}, {"?TOTAL:KEYFIELDS2", 2},
      {"?TOTAL:FIELDS", 3}, {"?TOTAL:FIELDS2", 3},
  };
  for (const auto& [name, n] : counts) {
    std::string t = progress.text(name);
    // The counters are padded on the left, so leading blanks are cut before comparing: "   3"
    // becomes "3".
    EXPECT_EQ(t.substr(t.find_first_not_of(' ')), std::to_string(n)) << name;
  }
  user.answer(No);
  user.waitUntil([&] { return ended; }, "LoadDictionary ending");
  EXPECT_FALSE(user.isOpen(kProgress));

  // RecordLength 19 is 10 + 4 + 5, and the one key counts in both key columns because it has DUP.
  EXPECT_EQ(dump("DBFILES.qzl"),
            "DBF:FileName,DBF:FileNo,DBF:Driver,DBF:NoOfKeys,DBF:NoOfKeysWithDuplicates,DBF:RecordLength,DBF:Prefix\n"
            "\"Items\",1,\"BTRIEVE\",1,1,19,\"ITM\"\n");
  // KEY:Unique is 1 for a key that allows duplicates, so the DUP key shows 1 here.
  EXPECT_EQ(dump("DBKEYS.qzl"),
            "KEY:FileName,KEY:No,KEY:Name,KEY:Unique,KEY:Length\n"
            "\"Items\",1,\"KeyName\",1,14\n");
  // The byte positions are those in the record, not in the key. They look alike here because the
  // key fields are also the first fields of the record.
  EXPECT_EQ(dump("DBKEYFIE.qzl"),
            "KEYFLD:FileName,KEYFLD:KeyNo,KEYFLD:KeyName,KEYFLD:FieldNo,KEYFLD:FieldName,KEYFLD:Length,"
            "KEYFLD:StartingByte,KEYFLD:EndingByte\n"
            "\"Items\",1,\"KeyName\",1,\"ITM:Name\",10,1,10\n"
            "\"Items\",1,\"KeyName\",2,\"ITM:No\",4,11,14\n");
  // DECIMAL(7,2) is kept as 7 and 2 in the digit columns and takes 5 bytes, so Price ends at 15 +
  // 5 - 1 = 19.
  EXPECT_EQ(dump("DBFIELDS.qzl"),
            "FLD:FileName,FLD:No,FLD:Prefix,FLD:Name,FLD:NameWithPrefix,FLD:Type,FLD:DigitsBeforeDecimal,"
            "FLD:DigitsAfterDecimal,FLD:NoOfBytes,FLD:StartingByte,FLD:EndingByte,FLD:ScreenPrompt,"
            "FLD:ReportHeading\n"
            "\"Items\",1,\"ITM\",\"Name\",\"ITM:Name\",\"STRING\",0,0,10,1,10,\"Name:\",\"Name\"\n"
            "\"Items\",2,\"ITM\",\"No\",\"ITM:No\",\"LONG\",0,0,4,11,14,\"Number:\",\"No\"\n"
            "\"Items\",3,\"ITM\",\"Price\",\"ITM:Price\",\"DECIMAL\",7,2,5,15,19,\"Price:\",\"Price\"\n");
  EXPECT_EQ(recordedPaths(), std::vector<std::string>{path});
  EXPECT_FALSE(fs::exists("FILE.DDF"));  // No leaves the DDF files alone
}

TEST_F(LoadDictionaryTest, CancelEndsTheProcedureFromEitherWindow) {
  // The flag becomes true only for Cancelled, so any other ending leaves the wait below
  // unsatisfied.
  start([&] { ended = loadDictionary().end == LoadEnd::Cancelled; });
  user.waitForWindow(kFirst).press("?CANCELBUTTON");
  user.waitUntil([&] { return ended; }, "cancelled at the first window");
  EXPECT_FALSE(user.isOpen(kPath));

  // The flag still holds the first run's result and has to be cleared before the second run is
  // waited for.
  ended = false;
  toPathWindow().press("?CLOSESECONDWINDOW");
  user.waitUntil([&] { return ended; }, "cancelled at the path window");
  // Neither cancel gets as far as the metafiles, so in a fresh directory they do not even exist.
  EXPECT_FALSE(fs::exists("DBFILES.qzl"));
}

// On Yes the import runs CreateDDFFiles itself, on its own thread, while
// its progress window is still open; without it, it says it is missing.
TEST_F(LoadDictionaryTest, YesRunsCreateDDFFilesOnTheImportsThread) {
  std::string path = write("items.txd", itemsExport());
  ThreadId importThread = 0, ddfThread = 0;
  bool progressOpen = false;
  installProcedures({{"CreateDDFFiles", [&] {
                        ddfThread = thisThread();
                        progressOpen = ui.windowTitled(kProgress) != nullptr;
                      }}});
  auto w = toPathWindow();
  // The path window belongs to the import's thread, which gives the number to compare with.
  importThread = ui.window(w.id())->thread;
  w.type("?TXDPATHANDFILEID", path);
  w.press("?NEXTBUTTON");
  user.waitForMessage();
  user.answer(Yes);
  user.waitUntil([&] { return ended; }, "LoadDictionary ending");
  EXPECT_EQ(ddfThread, importThread);
  EXPECT_TRUE(progressOpen);

  // With the procedure taken away, the same answer has to lead to a message naming it, and the
  // import still ends.
  installProcedures({});
  ended = false;
  auto w2 = toPathWindow();
  w2.press("?NEXTBUTTON");  // the path recorded last time is in the entry
  user.waitForMessage();
  user.answer(Yes);
  EXPECT_EQ(user.waitForMessage().text, notAvailableText("CreateDDFFiles"));
  user.answer(Ok);
  user.waitUntil([&] { return ended; }, "LoadDictionary ending");
}

// Each failure of the path window ends the procedure on its message and
// leaves the dictionary loaded before as it was.
TEST_F(LoadDictionaryTest, FailuresEndOnTheirMessageAndKeepTheDictionary) {
  importTyped(write("items.txd", itemsExport()));
  const std::string before = dictionary();
  // Guards the comparisons below: `before` must be a real dictionary, not four error texts that
  // would equal each other later.
  ASSERT_NE(before.find("\"Items\""), std::string::npos);

  // The entry already holds the path of the import above, so typing nothing really empties it.
  // Blanks alone count as nothing too.
  EXPECT_EQ(failingImport(""), "Nothing entered.  Aborting.");
  EXPECT_EQ(failingImport("   "), "Nothing entered.  Aborting.");
  std::string missing = (dir_ / "missing.txd").string();
  EXPECT_EQ(failingImport(missing),
            std::string("While attempting to open the TXD file...|") + rt::errorTextOf(rt::err::FileNotFound));
  // A directory exists but is no file to read. Only the start of the message is checked, since the
  // reason after it can differ between platforms; rfind with position 0 is a test for "begins
  // with".
  EXPECT_EQ(failingImport(dir_.string()).rfind("While attempting to open the TXD file...|", 0), 0u);
  EXPECT_EQ(dictionary(), before);
  EXPECT_EQ(recordedPaths().size(), 1u);  // paths that did not open are not recorded

  // DDFDICT held by another window that denies writing: the path window
  // cannot fill its list.
  rt::File holder(ddfDictLayout(), &DCT);
  // The import above created DDFDICT, so there is a file to hold.
  ASSERT_TRUE(holder.open(rt::ReadWriteDenyWrite));
  start([&] { ended = loadDictionary().end == LoadEnd::Failed; });
  user.waitForWindow(kFirst).press("?OKBUTTON");
  EXPECT_EQ(user.waitForMessage().text,
            std::string("While opening Dictionarys file...|") + rt::errorTextOf(rt::err::AccessDenied));
  user.answer(Ok);
  user.waitUntil([&] { return ended; }, "LoadDictionary failing");
  EXPECT_FALSE(user.isOpen(kPath));
  // Released here because the next run has to get past the path window again.
  holder.close();
  EXPECT_EQ(dictionary(), before);

  // A metafile that cannot be rewritten: the previous dictionary stays, and
  // the closing question, which would say the metafiles were created, is
  // not asked.
  rt::File keys(dbKeysLayout(), &KEY);
  // Keys is the second metafile, so Files can still be opened. Nothing may be written to it all
  // the same.
  ASSERT_TRUE(keys.open(rt::ReadWriteDenyWrite));
  LoadResult r;
  ended = false;
  auto w = toPathWindow(&r);
  w.type("?TXDPATHANDFILEID", write("other.txd", itemsExport("Other")));
  w.press("?NEXTBUTTON");
  EXPECT_EQ(user.waitForMessage().text,
            std::string("While opening the Keys file...|") + rt::errorTextOf(rt::err::AccessDenied));
  user.answer(Ok);
  // The reason and the fate of the old dictionary come as two messages, so each needs its own Ok.
  EXPECT_EQ(user.waitForMessage().text, "The previous dictionary was kept:|the metafiles are unchanged.");
  user.answer(Ok);
  user.waitUntil([&] { return ended; }, "LoadDictionary failing");
  EXPECT_EQ(r.end, LoadEnd::Failed);
  // No dialog is left waiting, so the closing question was not put up after the two messages.
  EXPECT_TRUE(ui.dialogs().empty());
  keys.close();
  EXPECT_EQ(dictionary(), before);
}

// The old records are removed before the new ones are added, so a second import neither doubles
// nor drops records, and its path is not recorded twice.
TEST_F(LoadDictionaryTest, TheSameExportTwiceGivesTheSameMetafiles) {
  std::string path = write("items.txd", itemsExport());
  EXPECT_EQ(importTyped(path).end, LoadEnd::Finished);
  const std::string once = dictionary();
  EXPECT_EQ(importTyped(path).end, LoadEnd::Finished);
  EXPECT_EQ(dictionary(), once);
  EXPECT_EQ(recordedPaths(), std::vector<std::string>{path});
}

// The list offers the exports loaded before, earliest first in the entry;
// a double-click or the file dialog puts a path into the entry, and a path
// chosen from the list is not recorded again.
TEST_F(LoadDictionaryTest, TheListAndTheFileDialogChooseThePath) {
  // The exports differ only in their file name, which is enough to tell in DBFILES which one was
  // loaded.
  std::string a = write("a.txd", itemsExport("Apples")), b = write("b.txd", itemsExport("Bananas"));
  importTyped(a);
  importTyped(b);
  ASSERT_EQ(recordedPaths(), (std::vector<std::string>{a, b}));

  ended = false;
  auto w = toPathWindow();
  EXPECT_EQ(w.text("?TXDPATHANDFILEID"), a);
  // Checked with ASSERT because the next line reads the second row.
  ASSERT_EQ(w.rows("?DICTIONARYLIST").size(), 2u);
  EXPECT_EQ(w.rows("?DICTIONARYLIST")[1].cells.at(0), b);

  w.press("?BROWSEFILESBUTTON");
  EXPECT_EQ(user.fileDialog().title, "Select TXD file");
  EXPECT_EQ(user.fileDialog().patterns, "*.txd");
  // The file dialog starts from whatever the entry holds at that moment.
  EXPECT_EQ(user.fileDialog().startIn, a);
  user.cancelFileDialog();
  EXPECT_EQ(w.text("?TXDPATHANDFILEID"), a);
  w.press("?BROWSEFILESBUTTON");
  user.chooseFile(b);
  EXPECT_EQ(w.text("?TXDPATHANDFILEID"), b);
  // A path the entry cannot hold is refused, and the entry keeps its text.
  w.press("?BROWSEFILESBUTTON");
  // The name alone has 85 characters, so the path is over 80 whatever the directory is.
  const std::string tooLong = (dir_ / (std::string(81, 'x') + ".txd")).string();
  user.chooseFile(tooLong);
  EXPECT_EQ(user.waitForMessage().text,
            "While attempting to open the TXD file...|The path is longer than the 80 characters kept for it:|" + tooLong);
  user.answer(Ok);
  EXPECT_EQ(w.text("?TXDPATHANDFILEID"), b);

  // The entry is emptied first, because it already holds `b` and the double-click would otherwise
  // prove nothing.
  w.type("?TXDPATHANDFILEID", "");
  // Rows are counted from 1 here but from 0 in rows(), so row 2 is the path checked as rows()[1].
  w.doubleClick("?DICTIONARYLIST", 2);
  EXPECT_EQ(w.text("?TXDPATHANDFILEID"), b);
  w.press("?NEXTBUTTON");
  user.waitForMessage();
  user.answer(No);
  user.waitUntil([&] { return ended; }, "LoadDictionary ending");

  EXPECT_NE(dump("DBFILES.qzl").find("\"Bananas\""), std::string::npos);
  EXPECT_EQ(recordedPaths(), (std::vector<std::string>{a, b}));
}

// Exports that are not what they should be: the import ends on its
// messages without a crash. An export without a FILE statement (an empty or
// binary file) is an empty dictionary; a value too large for its list
// field stops the import before the metafiles are touched.
TEST_F(LoadDictionaryTest, BadExports) {
  importTyped(write("items.txd", itemsExport()));
  const std::string before = dictionary();

  Lines longLine = itemsExport("Long");
  // The line goes between the FILE and KEY statements, so the import must get past 10 MB of text
  // and still find the real key after it.
  longLine.insert(longLine.begin() + 2, "! " + std::string(10 * 1024 * 1024, 'x') + " KEY(");
  LoadResult r = importTyped(write("long.txd", longLine));
  EXPECT_EQ(r.end, LoadEnd::Finished);
  EXPECT_EQ(r.totals.Read.asInt(), int64_t(longLine.size()));  // the long line is one line
  EXPECT_EQ(r.totals.Keys.asInt(), 1);  // its "KEY(" lies past column 200
  EXPECT_NE(dump("DBFILES.qzl").find("\"Long\",1,\"BTRIEVE\",1,1,19"), std::string::npos);

  std::string binary;
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (int i = 0; i < 64 * 1024; ++i) binary.push_back(char(rng() & 0xff));
  for (const std::string& file : {writeBytes("empty.txd", ""), writeBytes("binary.txd", binary)}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(importTyped(file).end, LoadEnd::Finished);
    // Only the heading line is left: an empty dictionary replaces the old one and is not treated
    // as a failure.
    EXPECT_EQ(dump("DBFILES.qzl"),
              "DBF:FileName,DBF:FileNo,DBF:Driver,DBF:NoOfKeys,DBF:NoOfKeysWithDuplicates,DBF:RecordLength,"
              "DBF:Prefix\n");
  }

  // The empty imports have wiped the dictionary, so it is loaded again to match `before`.
  importTyped(write("items.txd", itemsExport()));
  Lines tooMany;
  for (int i = 0; i < 1000; ++i) tooMany.push_back("F" + std::to_string(i) + " FILE,DRIVER('BTRIEVE'),PRE(F)");
  std::string text = failingImport(write("many.txd", tooMany));
  EXPECT_EQ(text.rfind("While reading the TXD file...|Line 1000: ", 0), 0u) << text;
  // A failure while reading says in one message that the old dictionary was kept, so failingImport
  // can handle it.
  EXPECT_NE(text.find("The previous dictionary was kept"), std::string::npos);
  EXPECT_EQ(dictionary(), before);
}

// The command line's way in: as if the path were typed and Next pressed.
TEST_F(LoadDictionaryTest, FromAPathSkipsTheFirstTwoWindows) {
  std::string path = write("items.txd", itemsExport());
  LoadResult r;
  start([&] {
    r = loadDictionaryFrom(path);
    ended = true;
  });
  // The question is the first thing to wait for, since there is no window to press Next in.
  EXPECT_EQ(user.waitForMessage().text, kQuestion);
  EXPECT_FALSE(user.isOpen(kFirst));
  EXPECT_FALSE(user.isOpen(kPath));
  user.answer(No);
  user.waitUntil([&] { return ended; }, "import ending");
  EXPECT_EQ(r.end, LoadEnd::Finished);
  EXPECT_TRUE(r.reading);
  EXPECT_EQ(r.totals.Fields2.asInt(), 3);
  // A path given this way is recorded in DDFDICT just like a typed one.
  EXPECT_EQ(recordedPaths(), std::vector<std::string>{path});
}

}  // namespace
}  // namespace mvek
