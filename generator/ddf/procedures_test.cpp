// The three procedures driven by the scripted user, with the DDF files
// read back from disk.
#include "generator/ddf/procedures.h"

#include "generator/ddf/checks.h"
#include "generator/ddf/dictionary_fixture.h"
#include "generator/ddf/writer.h"
#include "generator/store/ddf_records.h"
#include "runtime/files/errors.h"
#include "runtime/ui/headless/headless.h"
#include "runtime/ui/thread.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace mvek {
namespace {

using namespace rt::ui;
using rt::ui::headless::HeadlessBackend;
using rt::ui::headless::ScriptedUser;
using rt::ui::headless::UserWindow;

// Reduces the rows of a list control to their cell texts, so one comparison with a literal checks
// the order, the number of entries and each column at once.
std::vector<std::vector<std::string>> cells(const UserWindow& w, const char* list) {
  std::vector<std::vector<std::string>> out;
  for (const auto& r : w.rows(list)) out.push_back(r.cells);
  return out;
}

// Strips blanks from both ends, since the tests compare a control's value and not its padding.
// Text of blanks only comes out empty: the first erase removes it all, and the second then erases
// from position 0 of an empty string.
std::string trimmed(std::string s) {
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// Runs each test in its own directory with a headless screen and a scripted user. The order of the
// members matters: `user_` is built on `ui_`, so it must be declared after it and is destroyed
// before it. TearDown finishes the user while all three members still exist.
class DdfProcedures : public ::testing::Test {
 protected:
  void TearDown() override { user_.finish(); }

  fixture::InTempDir dir_;
  HeadlessBackend ui_;
  ScriptedUser user_{ui_};
};

// One dictionary with both accepted driver spellings, a DOS file that must stay out, and names out
// of alphabetical order, so a sorted list can't come from the order of entry. Gamma's Balance is a
// DECIMAL, a type without a Btrieve code, which triggers the notice; Ledger's DECIMAL must not.
const std::vector<fixture::FileSpec>& threeBtrieveFiles() {
  static const std::vector<fixture::FileSpec> d = {
      {"Gamma", "GAM", "BTRIEVE", {{"Name", "STRING", 10}, {"Balance", "DECIMAL", 5, 2}}, {{"KeyName", false, {"Name"}}}},
      {"Alpha", "ALP", "Btrieve", {{"Code", "STRING", 4}}, {}},
      {"Ledger", "LED", "DOS", {{"Total", "DECIMAL", 7, 2}}, {}},
      {"Beta", "BET", "BTRIEVE", {{"Id", "LONG", 4}}, {{"KeyId", true, {"Id"}}}},
  };
  return d;
}

TEST_F(DdfProcedures, SelectingFilesAndWritingThem) {
  fixture::writeDictionary(threeBtrieveFiles());
  // The procedure runs on its own thread, so the test waits for its window before touching a
  // control.
  start(CreateDDFFiles, 25000);
  auto w = user_.waitForWindow("Create DDF Files");
  using Rows = std::vector<std::vector<std::string>>;
  EXPECT_EQ(cells(w, "?FILESELECTLIST"), (Rows{{"Y", "Alpha"}, {"Y", "Beta"}, {"Y", "Gamma"}}));
  EXPECT_EQ(trimmed(w.text("?TOTALFILES")), "3");

  // Each double click flips its entry and moves the count by one.
  w.doubleClick("?FILESELECTLIST", 2);
  EXPECT_EQ(cells(w, "?FILESELECTLIST"), (Rows{{"Y", "Alpha"}, {"N", "Beta"}, {"Y", "Gamma"}}));
  EXPECT_EQ(trimmed(w.text("?TOTALFILES")), "2");
  w.doubleClick("?FILESELECTLIST", 2);
  EXPECT_EQ(trimmed(w.text("?TOTALFILES")), "3");
  w.press("?SELECTNONEBUTTON");
  EXPECT_EQ(cells(w, "?FILESELECTLIST"), (Rows{{"N", "Alpha"}, {"N", "Beta"}, {"N", "Gamma"}}));
  EXPECT_EQ(trimmed(w.text("?TOTALFILES")), "0");
  w.press("?SELECTALLBUTTON");
  EXPECT_EQ(cells(w, "?FILESELECTLIST"), (Rows{{"Y", "Alpha"}, {"Y", "Beta"}, {"Y", "Gamma"}}));
  EXPECT_EQ(trimmed(w.text("?TOTALFILES")), "3");
  // Leaves Beta at N for the write below, so the totals and FILE.DDF must show only Alpha and
  // Gamma.
  w.doubleClick("?FILESELECTLIST", 2);

  // Without a location nothing is written and the window stays.
  w.press("?OKBUTTON");
  user_.answer(Ok, kNoLocation);
  EXPECT_TRUE(w.isOpen());
  EXPECT_FALSE(std::filesystem::exists(kFileDdfName));

  w.type("?FILELOCATION", "C:\\DATA\\");
  EXPECT_EQ(trimmed(w.text("?FILELOCATION")), "C:\\DATA");
  w.press("?OKBUTTON");
  // Names are padded to 40 characters in the message: 5 + 35 for Gamma, 7 + 33 for Balance. It is
  // a notice, not a refusal: the field is still written, with type 0, and counts in the total of
  // 4.
  EXPECT_EQ(user_.waitForMessage().text, "File=" + std::string("Gamma") + std::string(35, ' ') + "|Field=Balance" +
                                      std::string(33, ' ') + "|Invalid data type (33)");
  user_.answer(Ok);
  // The closing message comes with the progress window still open.
  EXPECT_EQ(user_.waitForMessage().text, kDdfFinished);
  auto progress = user_.window("Caption");
  EXPECT_EQ(trimmed(progress.text("?TOTAL:FILES")), "2");
  EXPECT_EQ(trimmed(progress.text("?TOTAL:FIELDS")), "4");  // Code; Name, Balance, KeyName
  // Index records are counted per key segment: Gamma's KeyName has one field, Alpha has no key and
  // Beta is not selected.
  EXPECT_EQ(trimmed(progress.text("?TOTAL:INDEXES")), "1");
  user_.answer(Ok, kDdfFinished);
  user_.waitForClose("Create DDF Files");
  EXPECT_FALSE(user_.isOpen("Caption"));

  auto files = fixture::rawRecords(kFileDdfName, sizeof(FileDdfRec));
  ASSERT_EQ(files.size(), 2u);
  // The location starts at byte 22, after a 2-byte file number and a 20-character name. The 17
  // characters of the path leave three blanks in the 20 compared.
  EXPECT_EQ(fixture::rawText(files[0], 22, 20), "C:\\DATA\\ALPHA.DAT   ");
  EXPECT_EQ(fixture::rawText(files[1], 22, 20), "C:\\DATA\\GAMMA.DAT   ");
}

TEST_F(DdfProcedures, CancelWritesNothing) {
  fixture::writeDictionary(threeBtrieveFiles());
  start(CreateDDFFiles, 25000);
  auto w = user_.waitForWindow("Create DDF Files");
  // With a location given, Cancel is the only thing that keeps the files from being written.
  w.type("?FILELOCATION", "C:\\DATA");
  w.press("?CANCELBUTTON");
  user_.waitForClose("Create DDF Files");
  for (const char* name : {kFileDdfName, kFieldDdfName, kIndexDdfName}) EXPECT_FALSE(std::filesystem::exists(name));
}

TEST_F(DdfProcedures, NothingToWriteStillCreatesThreeEmptyFiles) {
  struct Case {
    const char* what;
    std::vector<fixture::FileSpec> dictionary;
    bool selectNone;
  };
  const std::vector<Case> cases = {
      {"no BTRIEVE files", {{"Ledger", "LED", "DOS", {{"Total", "DECIMAL", 7, 2}}, {}}}, false},
      {"every entry N", threeBtrieveFiles(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fixture::writeDictionary(c.dictionary);
    start(CreateDDFFiles, 25000);
    auto w = user_.waitForWindow("Create DDF Files");
    if (c.selectNone) w.press("?SELECTNONEBUTTON");
    else EXPECT_TRUE(w.rows("?FILESELECTLIST").empty());
    w.type("?FILELOCATION", "C:\\DATA");
    w.press("?OKBUTTON");
    // The closing message must be the first one: a DOS file never enters the list, and an entry
    // marked N is skipped before its fields are read, so no DECIMAL is reported in either case.
    EXPECT_EQ(user_.waitForMessage().text, kDdfFinished);
    user_.answer(Ok);
    user_.waitForClose("Create DDF Files");
    for (auto [name, size] : {std::pair{kFileDdfName, sizeof(FileDdfRec)}, {kFieldDdfName, sizeof(FieldDdfRec)},
                              {kIndexDdfName, sizeof(IndexDdfRec)}}) {
      ASSERT_TRUE(std::filesystem::exists(name)) << name;
      EXPECT_TRUE(fixture::rawRecords(name, size).empty()) << name;
    }
  }
}

TEST_F(DdfProcedures, NoDictionaryEndsBeforeTheWindow) {
  start(CreateDDFFiles, 25000);
  // No dictionary was written, so filling the selection fails on its first open and the procedure
  // returns with this message.
  user_.answer(Ok, std::string("While opening the Files file...|") + rt::errorTextOf(rt::err::FileNotFound));
  user_.settle();
  EXPECT_FALSE(user_.isOpen("Create DDF Files"));
}

TEST_F(DdfProcedures, InvalidTypesWindowAndItsEmptyMessage) {
  fixture::writeDictionary(threeBtrieveFiles());
  start(FindInvalidBtrieveTypes, 25000);
  auto w = user_.waitForWindow("Fields With Invalid Btrieve Data Types");
  using Rows = std::vector<std::vector<std::string>>;
  // The numbers are those of the dictionary, not of the sorted list: Gamma is file 1 because it
  // was entered first, and Balance is its second field.
  EXPECT_EQ(cells(w, "?LIST1"), (Rows{{"  1", "Gamma", "  2", "Balance", "DECIMAL"}}));
  w.press("?CLOSEBUTTON");
  user_.waitForClose("Fields With Invalid Btrieve Data Types");

  // A DECIMAL in a DOS file is no finding, so this dictionary gives the empty result.
  fixture::writeDictionary({{"Ledger", "LED", "DOS", {{"Total", "DECIMAL", 7, 2}}, {}}});
  start(FindInvalidBtrieveTypes, 25000);
  user_.answer(Ok, kNoInvalidTypes);
  user_.settle();
  EXPECT_FALSE(user_.isOpen("Processing - Please Wait"));
  EXPECT_FALSE(user_.isOpen("Fields With Invalid Btrieve Data Types"));
}

TEST_F(DdfProcedures, DuplicateNamesWindowAndItsEmptyMessage) {
  // The driver is DOS on purpose: this check is not limited to BTRIEVE files.
  fixture::writeDictionary({{"Customers", "CUS", "DOS",
                             {{"CustomerMailingAddress1", "STRING", 30}, {"CustomerMailingAddress2", "STRING", 30}},
                             {}}});
  start(FindDuplicateFieldNames, 25000);
  auto w = user_.waitForWindow("Find Field Names Which Are Duplicated In The First 20 Bytes");
  EXPECT_EQ(w.text("?STRING2"),
            "duplicates when truncated to 20 characters.  The DDF files only allow 20 characters,");
  using Rows = std::vector<std::vector<std::string>>;
  // Only the later field of the pair is listed, with its full name and the 20 characters it shares
  // with the first.
  EXPECT_EQ(cells(w, "?LIST1"),
            (Rows{{"  1", "Customers", "   2", "CustomerMailingAddress2", "CustomerMailingAddre"}}));
  w.press("?CLOSEBUTTON");
  user_.waitForClose("Find Field Names Which Are Duplicated In The First 20 Bytes");

  // These names are exactly 20 characters long and differ in the last one (8 + 7 + 4 + 1), the
  // closest pair that still counts as unique.
  fixture::writeDictionary({{"Customers", "CUS", "DOS",
                             {{"CustomerAddressLine1", "STRING", 30}, {"CustomerAddressLine2", "STRING", 30}},
                             {}}});
  start(FindDuplicateFieldNames, 25000);
  EXPECT_EQ(user_.message().lines(),
            (std::vector<std::string>{"DDFs require that all field names", "be unique within the first 20",
                                      "characters.", "", "There are no duplicate field",
                                      "names in this dictionary."}));
  user_.answer(Ok);
}

}  // namespace
}  // namespace mvek
