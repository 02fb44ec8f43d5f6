// The maintenance browses and forms driven by the scripted user over small
// metafiles and DDF files.
#include "generator/maintenance/browses.h"
#include "generator/maintenance/forms.h"

#include "generator/ddf/dictionary_fixture.h"
#include "generator/shell/startup.h"
#include "generator/store/ddf_records.h"
#include "runtime/app/settings.h"
#include "runtime/files/file.h"
#include "runtime/ui/headless/headless.h"
#include "runtime/ui/thread.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mvek {
namespace {

using namespace rt::ui;
using rt::ui::headless::HeadlessBackend;
using rt::ui::headless::ScriptedUser;
using rt::ui::headless::UserWindow;
using Column = std::vector<std::string>;

constexpr const char* kList = "?BROWSE:1";

// Takes off leading blanks only, which is where right alignment puts them. A string of blanks
// becomes empty.
std::string trimmed(std::string s) {
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

// A row's cells without the blanks that right-align the numbers.
Column cells(const UserWindow& w, size_t row) {
  // Rows count from 0 here, but from 1 in chooseRow, doubleClick and value(kList): cells(w, 1)
  // reads the row that chooseRow(kList, 2) highlights. A row that is not there throws.
  Column out;
  for (const auto& c : w.rows(kList).at(row).cells) out.push_back(trimmed(c));
  return out;
}

Column column(const UserWindow& w, size_t c) {
  Column out;
  // A row too short for this column gives "?", so the comparison fails with a readable list
  // instead of reading past the cells.
  for (const auto& r : w.rows(kList)) out.push_back(c < r.cells.size() ? trimmed(r.cells[c]) : "?");
  return out;
}

// Gamma, Alpha and Beta, numbered 1, 2 and 3 in that order.
void threeFiles() {
  // The order by name (Alpha, Beta, Gamma) differs from the order by number (Gamma, Alpha, Beta),
  // so a test can tell from the list which key is in use.
  fixture::writeDictionary({{"Gamma", "GAM", "BTRIEVE", {{"Name", "STRING", 10}}, {{"KeyName", false, {"Name"}}}},
                            {"Alpha", "ALP", "DOS", {{"Code", "STRING", 4}}, {}},
                            {"Beta", "BET", "BTRIEVE", {{"Id", "LONG", 4}}, {}}});
}

// Creates a DDF file and adds one record per fill, in the order given. The buffer is the
// program-wide one that the fills assign to; it is cleared before each of them, so a fill sets
// only the fields it cares about and the rest stay blank or zero.
template <class Rec>
void writeDdf(const rt::Layout& l, Rec& buffer, const char* name, const std::vector<std::function<void()>>& fills) {
  rt::File f(l, &buffer, rt::Driver::Btrieve, name);
  fixture::check(f.create(), f, "create");
  fixture::check(f.open(rt::ReadWriteDenyWrite), f, "open");
  for (const auto& fill : fills) {
    f.clear();
    fill();
    fixture::check(f.add(), f, "add");
  }
}

// Each test runs in its own temporary directory on a headless backend. The members are in order of
// need: the user is built on ui_ and goes before it.
class MaintenanceWindows : public ::testing::Test {
 protected:
  void TearDown() override { user_.finish(); }

  // Starts the browse as a thread of its own and returns once its window is up, so that the test
  // can act on it at once.
  UserWindow open(void (*browse)(), const char* title) {
    start(browse, 25000);
    return user_.waitForWindow(title);
  }

  // A write yields while it works: run the program until its message.
  const MessageRequest& nextMessage() {
    user_.waitUntil([this] { return !ui_.dialogs().empty(); }, "a message box");
    return user_.message();
  }

  fixture::InTempDir dir_;
  HeadlessBackend ui_;
  ScriptedUser user_{ui_};
};

TEST_F(MaintenanceWindows, FilesBrowseSortsByTabAndLocatesOnTheLeadingKeyField) {
  threeFiles();
  auto w = open(BrowseFilesFile, "Browse the DbFiles File");
  EXPECT_EQ(column(w, 0), (Column{"Alpha", "Beta", "Gamma"}));
  EXPECT_EQ(column(w, 1), (Column{"2", "3", "1"}));
  // The Select button shows only when the browse was opened to pick a record, which
  // SelectModeReturnsTheHighlightedRecord covers.
  EXPECT_FALSE(w.visible("?SELECT:2"));
  w.type("?RECORDLOCATOR", "Be");
  // The first tab's locator works on the file name: "Be" moves the highlight to Beta, the second
  // row.
  EXPECT_EQ(w.value(kList), 2);

  w.selectTab("?CURRENTTAB", 2);
  EXPECT_EQ(column(w, 0), (Column{"Gamma", "Alpha", "Beta"}));
  // On the second tab the same locator works on the number: 2 is Alpha's, again the second row but
  // another record.
  w.type("?RECORDLOCATOR", "2");
  EXPECT_EQ(w.value(kList), 2);
  w.selectTab("?CURRENTTAB", 1);
  EXPECT_EQ(column(w, 0), (Column{"Alpha", "Beta", "Gamma"}));
  w.close();
  user_.waitForClose("Browse the DbFiles File");
}

// One browse stays open throughout, and every step builds on the records left by the one before.
TEST_F(MaintenanceWindows, FilesFormInsertsChangesAndDeletes) {
  fixture::writeDictionary({{"Alpha", "ALP", "DOS", {{"Code", "STRING", 4}}, {}}});
  auto w = open(BrowseFilesFile, "Browse the DbFiles File");

  // An insert leaves the number and prefix, which the form does not show,
  // zero and blank.
  w.press("?INSERT:3");
  auto f = user_.waitForWindow("Adding a DbFiles Record");
  f.type("?DBF:FILENAME", "Delta");
  f.type("?DBF:DRIVER", "QUARTZEL");
  f.type("?DBF:NOOFKEYS", "2");
  f.press("?OK");
  user_.waitForClose("Adding a DbFiles Record");
  // Delta sorts after Alpha, so it is at index 1. The cells are name, number, driver, keys, keys
  // with duplicates, record length and prefix.
  EXPECT_EQ(cells(w, 1), (Column{"Delta", "0", "QUARTZEL", "2", "0", "0", ""}));

  // The file name is a unique key; the number allows duplicates.
  w.press("?INSERT:3");
  f = user_.waitForWindow("Adding a DbFiles Record");
  f.type("?DBF:FILENAME", "Alpha");
  f.press("?OK");
  EXPECT_EQ(nextMessage().caption, "Duplicate Key Error");
  user_.answer(Ok);
  // The refused insert leaves the form open, so the same form is given another name and saved.
  EXPECT_TRUE(f.isOpen());
  f.type("?DBF:FILENAME", "Epsilon");
  f.type("?DBF:DRIVER", "ASCII");
  f.press("?OK");
  user_.waitForClose("Adding a DbFiles Record");
  EXPECT_EQ(column(w, 0), (Column{"Alpha", "Delta", "Epsilon"}));
  // Delta and Epsilon both have number 0, and the second was saved without a complaint.
  EXPECT_EQ(column(w, 1), (Column{"1", "0", "0"}));

  // Previous value: the focused entry takes the last saved record's value;
  // Cancel adds nothing.
  w.press("?INSERT:3");
  f = user_.waitForWindow("Adding a DbFiles Record");
  f.focusOn("?DBF:DRIVER");
  f.key(key::Ctrl | '\'');
  // The value comes from Epsilon, saved last, and not from the highlighted row or from Delta.
  EXPECT_EQ(f.text("?DBF:DRIVER"), "ASCII");
  f.press("?CANCEL");
  user_.waitForClose("Adding a DbFiles Record");
  EXPECT_EQ(w.rows(kList).size(), 3u);

  // A change keeps the number and the prefix.
  w.doubleClick(kList, 1);
  f = user_.waitForWindow("Changing a DbFiles Record");
  EXPECT_EQ(f.text("?DBF:FILENAME"), "Alpha");
  f.type("?DBF:RECORDLENGTH", "123456");
  f.press("?OK");
  user_.waitForClose("Changing a DbFiles Record");
  // The list shows the length with a thousands separator, though the form takes the digits alone.
  EXPECT_EQ(cells(w, 0), (Column{"Alpha", "1", "DOS", "0", "0", "123,456", "ALP"}));

  // A delete shows the record under the form's own title; OK asks first,
  // and No keeps both the form and the record.
  w.chooseRow(kList, 2);
  w.press("?DELETE:3");
  f = user_.waitForWindow("Update the DbFiles File");
  EXPECT_EQ(f.text("?DBF:FILENAME"), "Delta");
  f.press("?OK");
  // Waits for the box to appear. The delete runs on the program's side, so an answer given
  // straight after the press could come too early.
  nextMessage();
  user_.answer(No, "Are you sure you want to delete the highlighted record?");
  EXPECT_TRUE(f.isOpen());
  f.press("?OK");
  nextMessage();
  user_.answer(Yes, "Are you sure you want to delete the highlighted record?");
  user_.waitForClose("Update the DbFiles File");
  EXPECT_EQ(column(w, 0), (Column{"Alpha", "Epsilon"}));
  w.close();
}

// Covers the three ways out of a browse opened to pick a record. In this mode a double click picks
// the row, where an ordinary browse would open the change form.
TEST_F(MaintenanceWindows, SelectModeReturnsTheHighlightedRecord) {
  threeFiles();
  struct Case {
    const char* what;
    std::function<void(UserWindow&)> act;
    rt::Response response;
    const char* file;
  };
  const Case cases[] = {
      {"Select button", [](UserWindow& w) { w.chooseRow(kList, 2); w.press("?SELECT:2"); }, rt::Response::Completed, "Beta"},
      {"double click", [](UserWindow& w) { w.doubleClick(kList, 3); }, rt::Response::Completed, "Gamma"},
      {"close", [](UserWindow& w) { w.chooseRow(kList, 2); w.close(); }, rt::Response::Cancelled, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<rt::Response> got;
    // Emptied so that a name left from the case before cannot pass for this one's result.
    DBF.FileName = "";
    start([&] { got = selectDbFile(); }, 25000);
    auto w = user_.waitForWindow("Browse the DbFiles File");
    EXPECT_TRUE(w.visible("?SELECT:2"));
    c.act(w);
    // The lambda writes to `got`, a local of this pass of the loop, so the browse must have ended
    // before the pass does.
    user_.waitUntil([&] { return got.has_value(); }, "the browse to end");
    EXPECT_EQ(*got, c.response);
    // After a cancel the buffer's contents are left open, so only the response is checked.
    if (c.file) {
      EXPECT_EQ(DBF.FileName.str(), c.file);
    }
  }
}

TEST_F(MaintenanceWindows, DdfEntriesTakeOnlyTheirListedDigits) {
  writeDdf(fieldDdfLayout(), XE, kFieldDdfName, {[] {
             XE.RecordNo = 150;  // an index-name record: wider than its entries
             XE.File = 1;
             XE.FieldName = "KeyName";
             XE.DataType = 255;
             XE.Offset = 1;
           }});
  auto w = open(BrowseFieldsDDF, "Browse the FieldDDF File");
  EXPECT_EQ(cells(w, 0), (Column{"150", "1", "KeyName", "255", "1", "0", "0", "0"}));

  // What does not fit is shown as such, and kept when the entry is left alone.
  w.doubleClick(kList, 1);
  auto f = user_.waitForWindow("Changing a FieldDDF Record");
  // One "#" stands for each digit of the picture: two for the record number, one for the data
  // type.
  EXPECT_EQ(f.text("?XE:RECORDNO"), "##");
  EXPECT_EQ(f.text("?XE:DATATYPE"), "#");
  f.type("?XE:FIELDNAME", "KeyCode");
  f.press("?OK");
  user_.waitForClose("Changing a FieldDDF Record");
  EXPECT_EQ(cells(w, 0), (Column{"150", "1", "KeyCode", "255", "1", "0", "0", "0"}));

  // Each entry refuses one digit more than it lists, and takes what fits.
  struct Case {
    const char* entry;
    const char* tooLong;
    const char* fits;
  };
  const Case cases[] = {
      {"?XE:RECORDNO", "100", "99"}, {"?XE:FILE", "123", "12"},     {"?XE:DATATYPE", "14", "7"},
      {"?XE:OFFSET", "256", "10"},   {"?XE:LENGTH", "100", "20"},   {"?XE:DECIMALPLACES", "10", "2"},
      {"?XE:FLAGS", "512", "16"},
  };
  w.doubleClick(kList, 1);
  f = user_.waitForWindow("Changing a FieldDDF Record");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    int beeps = ui_.beeps();
    // The digit too many is refused with a single beep. Typing into the entry again replaces its
    // text, so the second value starts afresh and must add no beep.
    f.type(c.entry, c.tooLong);
    EXPECT_EQ(ui_.beeps(), beeps + 1);
    f.type(c.entry, c.fits);
    EXPECT_EQ(ui_.beeps(), beeps + 1);
  }
  f.press("?OK");
  user_.waitForClose("Changing a FieldDDF Record");
  // The values that fit were saved, with no trace of the refused digits, and the name kept the
  // change made before.
  EXPECT_EQ(cells(w, 0), (Column{"99", "12", "KeyCode", "7", "10", "20", "2", "16"}));
  w.close();
}

// The other DDF forms: each numeric entry refuses one digit more than it
// lists and takes what fits.
TEST_F(MaintenanceWindows, FileAndIndexDdfEntriesTakeOnlyTheirListedDigits) {
  // The entries are tried on an insert form that is then cancelled, so nothing is saved. This test
  // writes no DDF file beforehand.
  struct Entry {
    const char* entry;
    const char* tooLong;
    const char* fits;
  };
  struct Case {
    void (*browse)();
    const char* title;
    const char* form;
    std::vector<Entry> entries;
  };
  const Case cases[] = {
      {BrowseFileDDF, "Browse the FileDDF File", "Adding a FileDDF Record",
       {{"?XF:FILENO", "100", "99"}, {"?XF:FLAGS", "12", "8"}}},
      {BrowseIndexesDDF, "Browse the IndexDDF File", "Adding a IndexDDF Record",
       {{"?XI:FILE", "100", "99"}, {"?XI:FIELD", "123", "12"}, {"?XI:NUMBER", "100", "10"},
        {"?XI:PART", "100", "2"}, {"?XI:FLAGS", "256", "16"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    auto w = open(c.browse, c.title);
    w.press("?INSERT:3");
    auto f = user_.waitForWindow(c.form);
    for (const Entry& e : c.entries) {
      SCOPED_TRACE(e.entry);
      int beeps = ui_.beeps();
      f.type(e.entry, e.tooLong);
      EXPECT_EQ(ui_.beeps(), beeps + 1);
      f.type(e.entry, e.fits);
      EXPECT_EQ(ui_.beeps(), beeps + 1);
      // The entry gives back its number with blanks in front, so they are taken off before
      // comparing.
      EXPECT_EQ(trimmed(f.text(e.entry)), e.fits);
    }
    f.press("?CANCEL");
    user_.waitForClose(c.form);
    w.close();
    user_.waitForClose(c.title);
  }
}

// The sizes 4, 20 and 6 give the starts 1, 5 and 25 and the ends 4, 24 and 30. After Name grows to
// 30 bytes only its size has changed: its end stays at 24, and Total still starts at 25.
TEST_F(MaintenanceWindows, ChangingAFieldsSizeMovesNoBytePositions) {
  fixture::writeDictionary(
      {{"Orders", "ORD", "BTRIEVE", {{"Number", "LONG", 4}, {"Name", "STRING", 20}, {"Total", "DECIMAL", 6, 2}}, {}}});
  auto w = open(BrowseFieldsFile, "Browse the DbFields File");
  // Positions of the columns in the browse's list, counted from 0.
  const size_t bytes = 7, startCol = 8, endCol = 9;
  EXPECT_EQ(column(w, startCol), (Column{"1", "5", "25"}));
  w.doubleClick(kList, 2);
  auto f = user_.waitForWindow("Changing a DbFields Record");
  f.type("?FLD:NOOFBYTES", "30");
  f.press("?OK");
  user_.waitForClose("Changing a DbFields Record");
  EXPECT_EQ(column(w, bytes), (Column{"4", "30", "6"}));
  EXPECT_EQ(column(w, startCol), (Column{"1", "5", "25"}));
  EXPECT_EQ(column(w, endCol), (Column{"4", "24", "30"}));
  w.close();
}

// The program keeps nothing of its own in mvek.INI, not even where its
// windows were.
TEST_F(MaintenanceWindows, WindowPlacesAreNotKeptInTheSettingsFile) {
  threeFiles();
  const std::string ini = programDirectory() + "/mvek.INI";
  // Takes away a file left by an earlier run, whose sections would fail the check below. Removing
  // a file that is not there is no error.
  std::filesystem::remove(ini);
  // The other tests start their browse bare; this one wraps it in withServices, so that settings
  // would be written if the program kept any.
  start(withServices([] { BrowseFilesFile(); }), 25000);
  auto w = user_.waitForWindow("Browse the DbFiles File");
  w.doubleClick(kList, 1);
  // A form is opened and closed as well as the browse, so both kinds of window have had the chance
  // to leave their place.
  user_.waitForWindow("Changing a DbFiles Record").press("?CANCEL");
  user_.waitForClose("Changing a DbFiles Record");
  w.close();
  user_.waitForClose("Browse the DbFiles File");
  rt::IniFile saved;
  ASSERT_TRUE(saved.open(ini));
  // The file may exist, but it must hold no section at all.
  EXPECT_EQ(saved.sections(), std::vector<std::string>{});
}

// Every browse opens on its file in its first tab's order, re-reads the
// list on every tab, opens its form for an insert, and deletes a row (the
// DDF files' driver has no transactions, and none is needed).
TEST_F(MaintenanceWindows, EveryBrowseListsItsFileOnEachTabAndOpensItsForm) {
  // Beta is written first and gets number 1, so its place by number is the opposite of its place
  // by name. Beta also has two fields, which is why it comes twice in the lists of DbFields.
  fixture::writeDictionary({{"Beta", "BET", "BTRIEVE", {{"Id", "LONG", 4}, {"Code", "STRING", 2}}, {{"KeyId", false, {"Id"}}}},
                            {"Alpha", "ALP", "BTRIEVE", {{"Name", "STRING", 8}}, {{"KeyName", true, {"Name"}}}}});
  // The DDF records are added with the higher number first, so a list that shows 1 before 2 was
  // sorted by its key and not read in the order of writing.
  writeDdf(fileDdfLayout(), XF, kFileDdfName,
           {[] { XF.FileNo = 2, XF.Name = "ALPHA"; }, [] { XF.FileNo = 1, XF.Name = "BETA"; }});
  writeDdf(fieldDdfLayout(), XE, kFieldDdfName,
           {[] { XE.RecordNo = 2, XE.File = 1, XE.FieldName = "Code", XE.Offset = 4; },
            [] { XE.RecordNo = 1, XE.File = 2, XE.FieldName = "Name"; }});
  writeDdf(indexDdfLayout(), XI, kIndexDdfName,
           {[] { XI.File = 2, XI.Field = 1, XI.Number = 0; }, [] { XI.File = 1, XI.Field = 3, XI.Number = 0; }});

  struct Case {
    void (*browse)();
    const char* title;
    const char* form;
    const char* deleteForm;
    // The first column expected on each tab in turn; its size is also the number of tabs visited.
    std::vector<Column> firstColumnByTab;
  };
  const Case cases[] = {
      {BrowseFilesFile, "Browse the DbFiles File", "Adding a DbFiles Record", "Update the DbFiles File",
       {{"Alpha", "Beta"}, {"Beta", "Alpha"}}},
      {BrowseKeysFile, "Browse the Keys File", "Adding a DbKeys Record", "Update the DbKeys File", {{"Alpha", "Beta"}}},
      {BrowseKeyFieldsFile, "Browse the DbKeyFields File", "Adding a DbKeyFields Record",
       "Update the DbKeyFields File", {{"Alpha", "Beta"}}},
      {BrowseFieldsFile, "Browse the DbFields File", "Adding a DbFields Record", "Update the DbFields File",
       {{"Alpha", "Beta", "Beta"}, {"Beta", "Beta", "Alpha"}, {"Alpha", "Beta", "Beta"}}},
      {BrowseFileDDF, "Browse the FileDDF File", "Adding a FileDDF Record", "Update the FileDDF File",
       {{"1", "2"}, {"2", "1"}}},
      {BrowseFieldsDDF, "Browse the FieldDDF File", "Adding a FieldDDF Record", "Update the FieldDDF File",
       {{"1", "2"}, {"2", "1"}, {"2", "1"}, {"2", "1"}, {"2", "1"}}},
      {BrowseIndexesDDF, "Browse the IndexDDF File", "Adding a IndexDDF Record", "Update the IndexDDF File",
       {{"1", "2"}, {"2", "1"}}},
  };
  // The cases share one set of files, and deleting a record touches its own file only: Beta goes
  // from DbFiles in the first case, and the browses of keys, key fields and fields still list it
  // afterwards.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    auto w = open(c.browse, c.title);
    for (size_t tab = 0; tab < c.firstColumnByTab.size(); ++tab) {
      // The browse opens on its first tab, so that one is checked without being selected. Tabs
      // count from 1, hence tab + 1.
      if (tab > 0) w.selectTab("?CURRENTTAB", int(tab + 1));
      EXPECT_EQ(column(w, 0), c.firstColumnByTab[tab]) << "tab " << tab + 1;
    }
    w.press("?INSERT:3");
    auto f = user_.waitForWindow(c.form);
    EXPECT_TRUE(f.visible("?OK"));
    f.press("?CANCEL");
    user_.waitForClose(c.form);

    // The last tab's first row goes; the others stay, in the same order.
    Column rest = c.firstColumnByTab.back();
    // Needs at least one row in the last tab's list, or begin() could not be erased. Every case
    // above has two or more.
    rest.erase(rest.begin());
    w.chooseRow(kList, 1);
    w.press("?DELETE:3");
    f = user_.waitForWindow(c.deleteForm);
    f.press("?OK");
    nextMessage();
    user_.answer(Yes, "Are you sure you want to delete the highlighted record?");
    user_.waitForClose(c.deleteForm);
    // A file error after the confirmation would show as another message box. Its text is asked for
    // only when the check fails, since the test macro evaluates what is streamed to it only then.
    EXPECT_TRUE(ui_.dialogs().empty()) << user_.message().text;
    EXPECT_EQ(column(w, 0), rest);
    w.close();
    // Waits until the window is gone, so that the next case starts without it.
    user_.waitForClose(c.title);
  }
}

}  // namespace
}  // namespace mvek
