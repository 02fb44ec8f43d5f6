// The spec editor driven by the scripted user: start-up, the road of one
// report from the sample dictionary to its generated files, and the
// one-generation rule.
#include "generator/specs/editor.h"

#include "generator/codegen/field_layout.h"
#include "generator/codegen/golden_files.h"
#include "generator/specs/editor_dialogs.h"
#include "generator/specs/editor_fixture.h"
#include "generator/specs/persistence.h"
#include "generator/specs/setup.h"
#include "generator/specs/test_support.h"
#include "runtime/core/datetime.h"
#include "runtime/ui/help.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace mvek {
namespace {

using namespace rt::ui;
using rt::ui::headless::HeadlessBackend;
using rt::ui::headless::ScriptedUser;
using rt::ui::headless::UserWindow;
namespace fs = std::filesystem;
using codegentest::readAll;

// Strips spaces at both ends, so cells compare equal whatever padding they carry. For a string of
// spaces only, the search finds nothing, the erase takes the whole string and the result is empty.
std::string trimmed(std::string s) {
  s.erase(0, s.find_first_not_of(' '));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The row (from 1) of a list whose cell `col` reads `text`; 0 when none.
size_t rowWith(const UserWindow& w, Ctl list, size_t col, std::string_view text) {
  // Vector indexes count from 0 but rows from 1, hence the i + 1: the result fits chooseRow
  // directly. Rows with too few cells are passed over.
  const auto& rows = w.rows(list);
  for (size_t i = 0; i < rows.size(); ++i)
    if (col < rows[i].cells.size() && trimmed(rows[i].cells[col]) == text) return i + 1;
  return 0;
}

// Every stored list's entries as bytes, and the header without its stamps.
struct Snapshot {
  // One string for each stored list in the order of storedLists(), so list n is at index n - 1.
  std::vector<std::string> lists;
  std::string header;
  friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// Runs the whole editor on a runtime thread with a scripted user. The helpers wrap the side
// windows that several steps go through: the file browse, the field pick, the font dialog and
// message boxes.
class ReportEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    // These globals outlast a test. Emptying them, GenerateCount above all, makes each test begin
    // like a new run of the program; otherwise a generation in one test would block the next.
    RM = VekMasterRec{};
    SETUP = VekSetupRec{};
    fontWork = FontWork{};
    GenerateCount = 0;
    installFieldLayoutRules();
    // A fixed clock keeps dates and times the same on each run, so generated text can be compared
    // with stored files.
    rt::setTestClock([] { return std::make_pair(rt::dayNumber(2026, 6, 1), rt::clockValue(9, 30, 0)); });
  }
  void TearDown() override {
    // The script is finished first, and only then are the test clock and the layout rules taken
    // away.
    user.finish();
    rt::setTestClock(nullptr);
    setFieldLayoutRules(nullptr);
  }

  void importSample() { editortest::importSampleDictionary(); }
  UserWindow openEditor() {
    start(ReportSpecEditor, 25000);
    return user.waitForWindow(kEditorTitle);
  }
  // The metafile browse in select mode: the named file chosen.
  void pickFile(const char* name) {
    // The row is found by file name, so the tests do not depend on the order of the browse.
    auto b = user.waitForWindow("Browse the DbFiles File");
    const size_t row = rowWith(b, "?BROWSE:1", 0, name);
    // ASSERT_GT leaves only this helper when it fails; the calling test carries on.
    ASSERT_GT(row, 0u) << name;
    b.chooseRow("?BROWSE:1", row);
    b.press("?SELECT:2");
  }
  // The row is the position in the selected fields, from 1.
  void pickSelected(size_t row) {
    auto p = user.waitForWindow(kSelectFieldTitle);
    p.chooseRow("?SelectFieldList", row);
    p.press("?CloseSelectedFieldsWindow");
  }
  void chooseFont(UserWindow& w, const char* button, Font f) {
    // The button opens the font dialog, and chooseFont then answers it, so the order cannot be
    // swapped.
    w.press(button);
    user.chooseFont(std::move(f));
  }
  // Weight 400 comes out as FONT:regular in the font text; 700 is bold.
  static Font arial(int size, int weight = 400) {
    Font f;
    f.typeface = "Arial";
    f.size = size;
    f.weight = weight;
    return f;
  }
  const MessageRequest& nextMessage() {
    // Waits for the box, since the editor works on another thread and may not have raised it yet.
    // Look at the returned request before answering it.
    user.waitUntil([this] { return !ui.dialogs().empty(); }, "a message box");
    return user.message();
  }

  fixture::InTempDir dir;
  HeadlessBackend ui;
  ScriptedUser user{ui};
};

// The editor opens the metafiles before its spec files, so a missing one must end it with a
// message, no window and no new files.
TEST_F(ReportEditor, MissingMetafileKeepsTheWindowShut) {
  spectest::writeSmallDictionary();
  fs::remove("DBKEYS.qzl");
  bool ended = false;
  start([&] {
    // Called inside a lambda so that ended shows the procedure returned and is not merely waiting.
    ReportSpecEditor();
    ended = true;
  });
  const auto& m = nextMessage();
  EXPECT_EQ(m.text.rfind("While opening the Keys metafile...|", 0), 0u) << m.text;
  user.answer(Ok);
  user.settle();
  EXPECT_TRUE(ended);
  EXPECT_FALSE(user.isOpen(kEditorTitle));
  EXPECT_FALSE(fs::exists(kVekMasterName));  // it stopped before the spec files
}

// In a directory without spec files the editor creates them and a first setup record, and asks
// nothing.
TEST_F(ReportEditor, EmptyDirectoryGetsItsSpecFilesAndDefaultsSilently) {
  spectest::writeSmallDictionary();
  auto w = openEditor();
  EXPECT_TRUE(ui.dialogs().empty());
  for (const char* f : {kVekMasterName, kVekDetailName, kVekSetupName}) EXPECT_TRUE(fs::exists(f)) << f;
  {
    rt::File setup(vekSetupLayout(), &SETUP, rt::Driver::Native, kVekSetupName);
    ASSERT_TRUE(setup.open(rt::ReadOnlyDenyNone));
    EXPECT_EQ(setup.records(), 1);
  }
  // Nothing was read through the file just opened, so this is the record the editor itself left in
  // SETUP.
  EXPECT_EQ(SETUP.RecordNo.asInt(), 1);
  w.selectTab(kEditorSheet, 1);
  EXPECT_EQ(w.focus(), w.info().desc.find("?RM:ReportId")->number);  // where a user starts typing
  EXPECT_EQ(w.text("?RM:SourceFid1"), "REPORT1.MVN");
  EXPECT_EQ(w.text("?RM:SourceFid2"), "REPORT2.MVN");
  EXPECT_FALSE(w.visible("?ViewGeneratedCodeButton"));
  w.press("?CancelButton");
  user.waitForClose(kEditorTitle);
}


// Takes the model's state as plain bytes, so that a saved spec and the same spec loaded again can
// be compared entry by entry.
Snapshot snapshot(const SpecModel& m) {
  Snapshot s;
  for (int n = 1; n <= kStoredLists; ++n) {
    std::string bytes;
    // List numbers run from 1, the table from 0.
    const size_t size = storedLists()[n - 1].layout().size;
    for (size_t i = 1; i <= listCount(m, n); ++i) {
      std::string e(static_cast<const char*>(listEntry(m, n, i)), size);
      // The layout rules fill a summary field's layout at load, but adding
      // one leaves it empty: those fields are not compared.
      if (n == 8) {
        SDFQEntry f;
        // Copied out into a real entry and back, as the bytes in a string need not be aligned for
        // an SDFQEntry.
        std::memcpy(&f, e.data(), sizeof f);
        f.PrtPos = 0;
        f.PictureClause.clear();
        f.PrtPositionsReqd = 0;
        f.TypeClause.clear();
        e.assign(reinterpret_cast<const char*>(&f), sizeof f);
      }
      bytes += e;
    }
    s.lists.push_back(bytes);
  }
  VekMasterRec h = m.hdr();
  // Saving stamps the header, so dates and times are set to empty values before the comparison.
  h.DateCreated = h.DateLastModified = rt::Date{};
  h.TimeCreated = h.TimeLastModified = rt::Time{};
  s.header.assign(reinterpret_cast<const char*>(&h), sizeof h);
  return s;
}

// From the sample dictionary to the generated files, all through the
// editor's window: Detail lines with their customer's name.
TEST_F(ReportEditor, TheRoadOfOneReport) {
  // Follows one report through the tabs, save, clear, load, generate and view. Later steps use row
  // numbers that earlier ones produced, so a step cannot be moved or dropped alone.
  importSample();
  SpecModel m;
  // Runs on the test's own model, so the test can check m beside what the window shows.
  start([&] { editReportSpec(m); }, 25000);
  auto w = user.waitForWindow(kEditorTitle);
  // A reference to the live header: it changes as the window is filled in.
  const VekMasterRec& rm = m.hdr();

  // Main File tab.
  w.type("?RM:ReportId", "ORDLINES");
  w.type("?RM:Application", "Invoice");
  w.press("?SelectFileButton");
  pickFile("Detail");
  EXPECT_EQ(w.text("?RM:MainFile"), "Detail");
  // Not typed anywhere: the prefix came from the dictionary with the picked file.
  EXPECT_EQ(rm.MainFilePrefix, "DTL");
  w.type("?RM:ReportTitle", "Order Lines With Their Customer, By Customer And Order");
  EXPECT_EQ(w.text("?RM:Description"), "Order Lines With Their Custome");  // the title's first 30

  // Dimensions and fonts first: the field layout follows them.
  w.selectTab(kEditorSheet, 7);
  w.chooseRadio("?RM:ReportOrientation", 2);
  w.type("?RM:ReportWidth", "10");
  w.type("?RM:ReportLength", "7.5");
  w.type("?RM:PaperWidth", "11");
  w.type("?RM:PaperLength", "8.5");
  w.selectTab(kEditorSheet, 8);
  chooseFont(w, "?LookupHdgFont", arial(10, 700));
  chooseFont(w, "?LookupHdgTitleFont", arial(14, 700));
  chooseFont(w, "?LookupDtlFont", arial(8));
  chooseFont(w, "?LookupTtlFont", arial(8, 700));
  chooseFont(w, "?LookupDefaultFont", arial(8));
  EXPECT_EQ(w.text("?RM:DtlFont"), "FONT('Arial',8,,FONT:regular,CHARSET:ANSI)");
  EXPECT_EQ(rm.TtlFontSize.asInt(), 8);
  w.type("?RM:MaxFieldLength", "25");

  // Other Files tab: Customers by its number.
  w.selectTab(kEditorSheet, 2);
  w.press("?AddOtherFileButton");
  pickFile("Customers");
  ASSERT_EQ(w.rows("?OtherFilesList").size(), 1u);
  w.chooseRow("?OtherFilesList", 1);
  w.press("?SetOtherFileIndexButton");
  auto keys = user.waitForWindow(kOtherFileKeyTitle);
  // Row 1 is KeyCustNumber, and its only pick below is CustNumber; the row compared after the main
  // file's side is set confirms both.
  keys.chooseRow("?OtherFileIndex", 1);
  keys.press("?OkOtherFileIndexesWindow");
  w.press("?SetOtherFileLinkingFieldButton");
  auto comps = user.waitForWindow(kKeyComponentTitle);
  comps.chooseRow("?OtherFileIndexField", 1);
  comps.press("?OkOtherFileIndexFieldsWindow");
  w.press("?ToggleWhenToLinkButton");

  // Select Fields tab: six fields, one by Enter, the customer's name moved up.
  w.selectTab(kEditorSheet, 3);
  // Finds a row by file and field together, as field names such as CustNumber can occur in more
  // than one file. Cells 1 and 3 hold the two names.
  auto available = [&](const char* file, const char* field) {
    for (size_t i = 1; i <= w.rows("?AvailableFieldsList").size(); ++i) {
      const auto& c = w.rows("?AvailableFieldsList")[i - 1].cells;
      if (trimmed(c[1]) == file && trimmed(c[3]) == field) return i;
    }
    ADD_FAILURE() << file << ":" << field << " not offered";
    // ADD_FAILURE does not stop the test, so a usable row is still returned. It is a size_t
    // because both returns of the lambda must have the same type.
    return size_t(1);
  };
  w.doubleClick("?AvailableFieldsList", available("Detail", "CustNumber"));
  w.doubleClick("?AvailableFieldsList", available("Detail", "OrderNumber"));
  w.doubleClick("?AvailableFieldsList", available("Customers", "LastName"));
  w.chooseRow("?AvailableFieldsList", available("Detail", "ProductNumber"));
  w.key(key::Enter, "?AvailableFieldsList");
  w.doubleClick("?AvailableFieldsList", available("Detail", "QuantityOrdered"));
  w.doubleClick("?AvailableFieldsList", available("Detail", "TotalCost"));
  ASSERT_EQ(w.rows("?SelectedFieldsList").size(), 6u);
  // LastName was selected third; moving it up gives CustNumber, LastName, OrderNumber,
  // ProductNumber, QuantityOrdered, TotalCost. The row numbers further down count on this order.
  w.chooseRow("?SelectedFieldsList", 3);
  w.press("?MoveFieldUpButton");
  EXPECT_EQ(w.value("?SelectedFieldsList"), 2);  // the highlight follows
  EXPECT_EQ(trimmed(w.rows("?SelectedFieldsList")[1].cells[3]), "LastName");
  // QuantityOrdered and TotalCost, the two fields to be totalled.
  for (size_t row : {5, 6}) {
    w.chooseRow("?SelectedFieldsList", row);
    w.press("?TakeTotalsButton");
  }
  EXPECT_EQ(trimmed(w.rows("?SelectedFieldsList")[5].cells[8]), "Y");
  EXPECT_NE(w.text("?FillerBetweenFlds"), "");

  // Back on Other Files: the main file's side of the link.
  w.selectTab(kEditorSheet, 2);
  w.chooseRow("?OtherFilesList", 1);
  // This could not be done on the first visit to the tab, because the main file's linking field is
  // picked from the selected fields and there were none yet.
  w.press("?SetMainFileLinkingFieldButton");
  pickSelected(1);
  EXPECT_EQ(w.rows("?OtherFilesList")[0].cells,
            (std::vector<std::string>{"Customers", "KeyCustNumber", "CustNumber", "Y", "CustNumber"}));

  // Sort fields and two total levels.
  w.selectTab(kEditorSheet, 4);
  w.doubleClick("?SelectedFieldsList2", 1);  // CustNumber
  w.doubleClick("?SelectedFieldsList2", 3);  // OrderNumber
  ASSERT_EQ(w.rows("?SortKeysList").size(), 2u);
  w.press("?AddTotalLevelButton");
  auto level = user.waitForWindow(kTotalLevelTitle);
  level.type("?TLQ:Description", "Customer");
  level.press("?LookupField1Button");
  pickSelected(1);
  level.type("?TLQ:Caption", "Customer total");
  level.type("?TLQ:CaptionPrtPos", "0.5");
  // A lower-case answer, which the window turns into N.
  level.type("?TLQ:PageBreak", "n");
  level.press("?OkTotalLevelWindow");
  w.press("?AddTotalLevelButton");
  level = user.waitForWindow(kTotalLevelTitle);
  // This level is given no break field; the lookups are left alone.
  level.type("?TLQ:Description", "Final");
  level.type("?TLQ:Caption", "Report total");
  level.press("?OkTotalLevelWindow");
  ASSERT_EQ(w.rows("?TotalLevelsList").size(), 2u);
  EXPECT_EQ(trimmed(w.rows("?TotalLevelsList")[0].cells[4]), "CustNumber");

  // A summary by customer.
  w.selectTab(kEditorSheet, 5);
  // The offered rows are the selected fields, so 1 is CustNumber and 6 is TotalCost. In the
  // summary list they become rows 1 and 2, which the next presses use.
  w.doubleClick("?FieldsAvailableForSummaryList", 1);
  w.doubleClick("?FieldsAvailableForSummaryList", 6);
  w.chooseRow("?FieldsSelectedForSummaryList", 1);
  w.press("?SummarizeOnThisFieldButton");
  w.chooseRow("?FieldsSelectedForSummaryList", 2);
  w.press("?SummaryTakeTotalsButton");

  // Index, range limit, a filter and a runtime sort.
  w.selectTab(kEditorSheet, 6);
  w.chooseRow("?RM:IndexName", rowWith(w, "?RM:IndexName", 0, "KeyDetails"));
  EXPECT_EQ(rm.IndexName, "KeyDetails");
  EXPECT_EQ(w.rows("?RM:RangeLimitFieldName").size(), 4u);  // blank, then the key's three
  // Row 1 is the blank, so row 2 is the first component of KeyDetails.
  w.chooseRow("?RM:RangeLimitFieldName", 2);
  EXPECT_EQ(rm.RangeLimitFieldName, "CustNumber");
  w.press("?AddFilterButton");
  pickSelected(4);  // ProductNumber
  w.press("?AddRuntimeSortButton");
  pickSelected(2);  // LastName
  EXPECT_EQ(w.rows("?FilterList")[0].cells, (std::vector<std::string>{"DTL", "Detail", "ProductNumber"}));

  // Save, clear, load it back.
  w.press("?SaveReportSpecButton");
  auto save = user.waitForWindow(kSaveTitle);
  EXPECT_EQ(save.text("?HoldReportId"), "ORDLINES");
  save.press("?SaveSpecButton");
  user.waitForClose(kSaveTitle);
  // Taken once the save window has closed and before Clear, so it holds what was written.
  const Snapshot saved = snapshot(m);
  EXPECT_FALSE(w.visible("?ViewGeneratedCodeButton"));

  w.press("?ClearButton");
  EXPECT_TRUE(rm.ReportId.blank());
  EXPECT_EQ(w.rows("?AvailableFieldsList").size(), 0u);
  EXPECT_EQ(w.rows("?FilterList").size(), 1u);  // Clear keeps the filters

  w.press("?LoadReportSpecButton");
  auto specs = user.waitForWindow("Browse the Report Master File");
  specs.chooseRow("?BROWSE:1", 1);
  specs.press("?SELECT:2");
  user.waitForClose("Browse the Report Master File");
  const Snapshot loaded = snapshot(m);
  // The lists are compared one at a time so that a failure names the list. EXPECT_TRUE on the
  // comparison avoids printing raw bytes.
  for (int n = 1; n <= kStoredLists; ++n)
    EXPECT_TRUE(loaded.lists[size_t(n - 1)] == saved.lists[size_t(n - 1)]) << storedLists()[n - 1].name;
  EXPECT_TRUE(loaded.header == saved.header) << "the header";
  EXPECT_EQ(rm.ReportId, "ORDLINES");
  // The button was hidden after the save and appears once a stored spec has been loaded.
  EXPECT_TRUE(w.visible("?ViewGeneratedCodeButton"));
  EXPECT_EQ(w.rows("?SelectedFieldsList").size(), 6u);

  // Generate: the two files, the clipboard, the line count and the save.
  w.press("?GenerateCodeButton");
  // Generate raises three messages in a fixed order: the clipboard, the question about the
  // existing spec, and the line count. Each has to be answered before the next can come.
  EXPECT_EQ(nextMessage().text.rfind("Wrote first file to clipboard.|", 0), 0u) << user.message().text;
  user.answer(Ok);
  // ORDLINES was saved earlier in this test, so its ID is already on file and the question is
  // asked.
  EXPECT_EQ(nextMessage().caption, "SPEC EXISTS");
  user.answer(Yes);
  EXPECT_NE(nextMessage().text.find("lines generated.|Output written to disk and|to the Clipboard (2 files)."),
            std::string::npos);
  user.answer(Ok);
  // The save window follows a generation by itself; it is declined here, so the spec on file keeps
  // its earlier state.
  user.waitForWindow(kSaveTitle).press("?DoNoSaveSpecButton");
  EXPECT_EQ(GenerateCount, 1);
  EXPECT_GT(rm.LinesOfGeneratedCode.asInt(), 100);
  const fs::path golden = editortest::sourceDir() / "generator/specs/testdata/editor_road";
  codegentest::expectGolden(golden, {"REPORT1.MVN", "REPORT2.MVN"});
  // After both files have been written the clipboard holds the first one.
  EXPECT_EQ(ui.clipboard(), readAll("REPORT1.MVN"));

  // View Generated Code: both files in the viewer.
  w.press("?ViewGeneratedCodeButton");
  auto viewer = user.waitForWindow("GENERATED REPORT SOURCE CODE");
  EXPECT_EQ(int64_t(viewer.rows("?SourceCodeList").size()), rm.LinesOfGeneratedCode.asInt() + 3);
  viewer.press("?CloseViewSourceCodeWindow");
  user.waitForClose("GENERATED REPORT SOURCE CODE");

  // A second Generate in this run: the message, then the save window.
  w.press("?GenerateCodeButton");
  EXPECT_EQ(nextMessage().text, kTwoGenerates);
  user.answer(Ok);
  user.waitForWindow(kSaveTitle).press("?DoNoSaveSpecButton");
  // The refused attempt is not counted.
  EXPECT_EQ(GenerateCount, 1);
  w.press("?CancelButton");
  user.waitForClose(kEditorTitle);
}


// The actions the road above does not take, each through its control on
// the order-lines spec, in turn on the same window.
TEST_F(ReportEditor, EveryOtherActionReachesItsOperation) {
  // Starts from a complete spec made without the window, then changes it step by step. The steps
  // share one model, so each expectation depends on those before it.
  importSample();
  SpecModel m;
  {
    // The metafiles are opened in a scope of their own, which ends before the editor opens them
    // itself.
    MetafileSet meta;
    ASSERT_TRUE(meta.open());
    editortest::orderLinesSpec(m, meta.files());
  }
  start([&] { editReportSpec(m); }, 25000);
  auto w = user.waitForWindow(kEditorTitle);
  // The field names of a queue in order, enough to see a move or a deletion.
  auto names = [](const auto& q) {
    std::vector<std::string> out;
    for (const auto& e : q) out.push_back(e.FieldName.str());
    return out;
  };
  using Names = std::vector<std::string>;
  // One action: the tab its controls are on, what the user does there, and what must be true
  // afterwards.
  struct Step {
    const char* what;
    int tab;
    std::function<void()> act;
    std::function<void()> check;
  };
  const Step steps[] = {
      {"title typed over a description", 1, [&] { w.type("?RM:ReportTitle", "Other title"); },
       [&] { EXPECT_EQ(m.hdr().Description, "Order lines by customer"); }},
      {"field moved down", 3,
       [&] {
         // CustNumber changes places with LastName, and the highlight goes with it to row 2, so a
         // second press would move the same field again.
         w.chooseRow("?SelectedFieldsList", 1);
         w.press("?MoveFieldDownButton");
       },
       [&] {
         EXPECT_EQ(names(m.SelectedFieldsQ)[1], "CustNumber");
         EXPECT_EQ(w.value("?SelectedFieldsList"), 2);
       }},
      {"field deleted", 3,
       [&] {
         // Removes TotalCost from the selected fields, leaving five. The summary steps further
         // down still find it in their own list.
         w.chooseRow("?SelectedFieldsList", 6);
         w.press("?DeleteFieldButton");
       },
       [&] { EXPECT_EQ(m.SelectedFieldsQ.records(), 5u); }},
      {"sort field moved down", 4,
       [&] {
         w.chooseRow("?SortKeysList", 1);
         w.press("?PushSortFieldDownButton");
       },
       [&] {
         EXPECT_EQ(names(m.SortKeysQ), (Names{"OrderNumber", "CustNumber"}));
         // The levels are numbered again after a move, so OrderNumber, now first, has level 1.
         EXPECT_EQ(m.SortKeysQ.at(1).SortLevel.asInt(), 1);
       }},
      {"sort field deleted by double-click", 4, [&] { w.doubleClick("?SortKeysList", 1); },
       [&] { EXPECT_EQ(names(m.SortKeysQ), (Names{"CustNumber"})); }},
      {"total level edited by double-click", 4,
       [&] {
         w.doubleClick("?TotalLevelsList", 2);
         auto level = user.waitForWindow(kTotalLevelTitle);
         // Shows that the double-clicked entry was read into the buffer before the window opened.
         EXPECT_EQ(level.text("?TLQ:Description"), "Final");
         level.type("?TLQ:Description", "Everything");
         level.press("?OkTotalLevelWindow");
       },
       [&] { EXPECT_EQ(m.TotalLevelsQ.at(2).Description, "Everything"); }},
      {"total level moved up", 4,
       [&] {
         w.chooseRow("?TotalLevelsList", 2);
         w.press("?PushTotalLevelUpButton");
       },
       [&] {
         EXPECT_EQ(m.TotalLevelsQ.at(1).Description, "Everything");
         // The level number belongs to the position and does not travel with the entry.
         EXPECT_EQ(m.TotalLevelsQ.at(1).TotalLevel.asInt(), 1);
       }},
      {"total level deleted", 4,
       [&] {
         // "Everything" is first after the move above, so deleting row 1 leaves "Customer".
         w.chooseRow("?TotalLevelsList", 1);
         w.press("?DeleteTotalLevelButton");
       },
       [&] {
         ASSERT_EQ(m.TotalLevelsQ.records(), 1u);
         EXPECT_EQ(m.TotalLevelsQ.at(1).Description, "Customer");
       }},
      {"summary field moved down", 5,
       [&] {
         // The list starts as CustNumber, TotalCost. Enter on row 1 in the next step therefore
         // deletes TotalCost.
         w.chooseRow("?FieldsSelectedForSummaryList", 1);
         w.press("?PushSummaryFieldDownButton");
       },
       [&] { EXPECT_EQ(names(m.SummaryFieldsQ), (Names{"TotalCost", "CustNumber"})); }},
      {"summary field deleted by Enter", 5,
       [&] {
         w.chooseRow("?FieldsSelectedForSummaryList", 1);
         w.key(key::Enter, "?FieldsSelectedForSummaryList");
       },
       [&] { EXPECT_EQ(names(m.SummaryFieldsQ), (Names{"CustNumber"})); }},
      {"filter and runtime sort deleted", 6,
       [&] {
         w.chooseRow("?FilterList", 1);
         w.press("?DeleteFilterButton");
         w.chooseRow("?RuntimeSortsList", 1);
         w.press("?DeleteRuntimeSortButton");
       },
       [&] {
         EXPECT_EQ(m.FiltersQ.records(), 0u);
         EXPECT_EQ(m.RuntimeSortsQ.records(), 0u);
       }},
      {"other file deleted with its fields", 2,
       [&] {
         w.chooseRow("?OtherFilesList", 1);
         w.press("?DeleteOtherFileButton");
       },
       [&] {
         EXPECT_EQ(m.OtherFilesQ.records(), 0u);
         // With Customers gone, only fields of the main file may still be offered.
         for (const auto& a : m.AvailableFieldsQ) EXPECT_EQ(a.FileName, "Detail");
         EXPECT_EQ(w.rows("?OtherFilesList").size(), 0u);
       }},
  };
  for (const Step& s : steps) {
    // Adds the step's name to any failure inside it; without that, a failing check would not tell
    // which step was running.
    SCOPED_TRACE(s.what);
    w.selectTab(kEditorSheet, s.tab);
    s.act();
    s.check();
  }
  w.press("?CancelButton");
  user.waitForClose(kEditorTitle);
}

// A spec on the small dictionary that passes the checks once `fill` has
// given it its fonts and sizes.
class SmallSpec : public ReportEditor {
 protected:
  void SetUp() override {
    // The base resets the globals first; the dictionary is then written in place of the sample
    // import.
    ReportEditor::SetUp();
    spectest::writeSmallDictionary();
  }
  UserWindow openOn(SpecModel& m) {
    start([&] { editReportSpec(m); }, 25000);
    return user.waitForWindow(kEditorTitle);
  }
  // ID, main file Customers by typing, `fields` fields selected.
  void basics(UserWindow& w, size_t fields = 2) {
    w.type("?RM:ReportId", "CUST");
    w.type("?RM:MainFile", "Customers");
    w.selectTab(kEditorSheet, 3);
    // Goes round the four Customers rows: i = 4 takes row 4, i = 5 row 1 again, and i = 17 row 1.
    // A field stays on offer after it is selected, so it can be taken more than once.
    for (size_t i = 1; i <= fields; ++i) w.doubleClick("?AvailableFieldsList", (i - 1) % 4 + 1);
    w.selectTab(kEditorSheet, 6);
    w.chooseRow("?RM:IndexName", 1);
  }
  void sizesAndFonts(SpecModel& m) {
    // Written straight into the header, as the tests that use this are not about the entries of
    // those tabs.
    auto& rm = m.hdr();
    rm.ReportWidth = 8;
    rm.ReportLength = 10;
    rm.PaperWidth = rt::Dec::parse("8.5");
    rm.PaperLength = 11;
    rm.ReportOrientation = 1;
    for (auto* f : {&rm.HdgFont, &rm.DtlFont, &rm.TtlFont, &rm.DefaultFont}) *f = "FONT('Arial',8,,FONT:regular,CHARSET:ANSI)";
  }
};

// Shows what uses up the single generation of a run: failed checks do not, a declined overwrite
// does, and a new editor window does not give it back.
TEST_F(SmallSpec, GenerateOncePerRunAfterTheChecksPass) {
  SpecModel m;
  auto w = openOn(m);
  basics(w);
  // Incomplete: the errors window, and no generation counted.
  w.press("?GenerateCodeButton");
  auto errors = user.waitForWindow(kErrorsTitle);
  EXPECT_EQ(errors.rows("?ErrorList").size(), 4u);  // sizes, paper, fonts, orientation
  errors.press("?CloseErrorWindow");
  user.waitForClose(kErrorsTitle);
  EXPECT_EQ(GenerateCount, 0);
  EXPECT_FALSE(fs::exists("REPORT1.MVN"));

  // An old REPORT1.MVN: declining the overwrite still uses up the run's generation.
  sizesAndFonts(m);
  { std::ofstream("REPORT1.MVN") << "kept\r\n"; }
  w.press("?GenerateCodeButton");
  const auto& q = nextMessage();
  EXPECT_EQ(q.caption, "File Exists");
  EXPECT_EQ(q.text, "The output file you specified (REPORT1.MVN)|already exists.  OK to overwrite?");
  // The default is No, so a hasty Enter does not overwrite the file.
  EXPECT_EQ(q.defaultButton, No);
  user.answer(No);
  user.waitForWindow(kSaveTitle).press("?DoNoSaveSpecButton");
  EXPECT_EQ(GenerateCount, 1);
  // Declining leaves the old file byte for byte, though the generation is counted and the view
  // button appears.
  EXPECT_EQ(readAll("REPORT1.MVN"), "kept\r\n");
  EXPECT_TRUE(w.visible("?ViewGeneratedCodeButton"));
  w.press("?ClearButton");
  EXPECT_TRUE(w.visible("?ViewGeneratedCodeButton"));  // Clear does not hide it
  w.press("?CancelButton");
  user.waitForClose(kEditorTitle);

  // A new editor window in the same run: the message, and the save window
  // only when fields are selected.
  SpecModel again;
  // A fresh model and window, but GenerateCount is kept outside both.
  auto w2 = openOn(again);
  EXPECT_FALSE(w2.visible("?ViewGeneratedCodeButton"));
  w2.press("?GenerateCodeButton");
  EXPECT_EQ(nextMessage().text, kTwoGenerates);
  user.answer(Ok);
  // Lets the editor come to rest first, since the absence of a window proves nothing while it is
  // still working.
  user.settle();
  EXPECT_FALSE(user.isOpen(kSaveTitle));
  // One selected field is enough for the save window to follow the message.
  basics(w2, 1);
  w2.press("?GenerateCodeButton");
  EXPECT_EQ(nextMessage().text, kTwoGenerates);
  user.answer(Ok);
  auto save = user.waitForWindow(kSaveTitle);
  save.press("?DoNoSaveSpecButton");
  EXPECT_EQ(GenerateCount, 1);
  w2.press("?CancelButton");
}

TEST_F(SmallSpec, SaveWindowTakesTwelveCharactersAndNeedsAnId) {
  SpecModel m;
  auto w = openOn(m);
  basics(w);
  w.press("?SaveReportSpecButton");
  auto save = user.waitForWindow(kSaveTitle);
  // An empty ID must bring the message and keep the window open, with nothing saved.
  save.type("?HoldReportId", "");
  save.press("?SaveSpecButton");
  EXPECT_EQ(user.message().text, kSupplyAnId);
  user.answer(Ok);
  EXPECT_TRUE(save.isOpen());
  save.type("?HoldReportId", "CUSTOMERS-BY-STATE12");  // 20 characters
  save.press("?SaveSpecButton");
  user.waitForClose(kSaveTitle);
  EXPECT_EQ(m.hdr().ReportId, "CUSTOMERS-BY");

  // Under a new ID: the old spec stays on file, the header takes the new one.
  w.press("?SaveReportSpecButton");
  save = user.waitForWindow(kSaveTitle);
  // The preset is the shortened ID now in the header, not the longer text typed before.
  EXPECT_EQ(save.text("?HoldReportId"), "CUSTOMERS-BY");
  save.type("?HoldReportId", "SECOND");
  save.press("?SaveSpecButton");
  user.waitForClose(kSaveTitle);
  EXPECT_EQ(m.hdr().ReportId, "SECOND");
  rt::File master(vekMasterLayout(), &RM, rt::Driver::Native, kVekMasterName);
  ASSERT_TRUE(master.open(rt::ReadOnlyDenyNone));
  // Two records: saving under SECOND added a spec and did not rename the first.
  EXPECT_EQ(master.records(), 2);
  master.close();
  w.press("?CancelButton");
}

// With 17 fields selected, 15 headings pass through the record and the last two must come out
// unchanged.
TEST_F(SmallSpec, HeadingsOfTheFirstFifteenFieldsOnly) {
  SpecModel m;
  auto w = openOn(m);
  basics(w, 17);
  for (size_t i = 1; i <= 17; ++i) m.SelectedFieldsQ.at(i).Hdg = "Heading " + std::to_string(i);
  w.press("?EditHdgsButton");
  auto eip = user.waitForWindow("");
  const auto& row = eip.rows("?Browse:1").at(0).cells;
  ASSERT_EQ(row.size(), 15u);
  // Index 14 is the fifteenth column, the last one there is.
  EXPECT_EQ(trimmed(row[14]), "Heading 15");
  // Edited in the file meanwhile, as the in-place edit writes it.
  {
    // A second File on the headings file, using the same RH buffer. Shared access is needed,
    // because EditHeadings still has the file open.
    rt::File f(vekHdgsLayout(), &RH, rt::Driver::Native, kVekHdgsName);
    ASSERT_TRUE(f.open(rt::ReadWriteDenyNone));
    // The record must be read before it is changed, so that the put replaces it and the other
    // columns keep their headings.
    ASSERT_TRUE(f.setRecordOrder() && f.next());
    RH.Col1 = "Customer No";
    RH.Col15 = "Fifteenth";
    ASSERT_TRUE(f.put());
  }
  eip.press("?Close");
  user.waitUntil([&] { return !user.isOpen(""); }, "the headings window to close");
  EXPECT_EQ(m.SelectedFieldsQ.at(1).Hdg, "Customer No");
  EXPECT_EQ(m.SelectedFieldsQ.at(15).Hdg, "Fifteenth");
  // Went into the file and back without an edit, so the old heading returns.
  EXPECT_EQ(m.SelectedFieldsQ.at(2).Hdg, "Heading 2");
  EXPECT_EQ(m.SelectedFieldsQ.at(16).Hdg, "Heading 16");
  EXPECT_EQ(m.SelectedFieldsQ.at(17).Hdg, "Heading 17");

  // Clear empties the selected fields, so the button now brings a message in place of the window.
  w.press("?ClearButton");
  w.press("?EditHdgsButton");
  EXPECT_EQ(user.message().text, kNoFieldsForHeadings);
  user.answer(Ok);
  w.press("?CancelButton");
}

TEST_F(SmallSpec, ActionsThatNeedAHighlightOrAPickSayWhatIsMissing) {
  SpecModel m;
  auto w = openOn(m);
  w.type("?RM:MainFile", "Customers");
  w.selectTab(kEditorSheet, 2);
  // No other file has been added, so none can be highlighted, and all four buttons must give the
  // same message.
  for (const char* b : {"?SetOtherFileIndexButton", "?SetOtherFileLinkingFieldButton", "?ToggleWhenToLinkButton",
                        "?SetMainFileLinkingFieldButton"}) {
    w.press(b);
    EXPECT_EQ(user.message().text, kSelectFileFirst) << b;
    user.answer(Ok);
  }
  w.selectTab(kEditorSheet, 6);
  // Here the missing thing is a selected field: the pick window would have nothing to show, so it
  // must not open.
  for (const char* b : {"?AddFilterButton", "?AddRuntimeSortButton"}) {
    w.press(b);
    EXPECT_EQ(user.message().text, kSelectFieldsFirst) << b;
    user.answer(Ok);
  }
  EXPECT_FALSE(user.isOpen(kSelectFieldTitle));

  // A main file typed that the dictionary lacks: its message, the cursor
  // back in the entry; a blank one keeps the cursor there too.
  w.selectTab(kEditorSheet, 1);
  w.type("?RM:MainFile", "Nowhere");
  EXPECT_EQ(user.message().text.rfind("While getting the file...|", 0), 0u);
  user.answer(Ok);
  // The focus is compared by control number, looked up from the control's name in the window
  // description.
  EXPECT_EQ(w.focus(), w.info().desc.find("?RM:MainFile")->number);
  w.type("?RM:MainFile", "");
  EXPECT_TRUE(ui.dialogs().empty());
  EXPECT_EQ(w.focus(), w.info().desc.find("?RM:MainFile")->number);

  // Setup: the defaults window; the header stays as it is. A font chosen
  // there is where the editor's next font dialog starts.
  const VekMasterRec before = m.hdr();
  w.press("?SetupButton");
  auto setup = user.waitForWindow(kDefaultsTitle);
  setup.type("?SETUP:DefaultAuthor", "Someone");
  setup.press("?LookupDefaultFontButton");
  user.chooseFont(arial(11, 700));
  setup.press("?SetupOkButton");
  user.waitForClose(kDefaultsTitle);
  EXPECT_EQ(std::memcmp(&before, &m.hdr(), sizeof before), 0);
  w.selectTab(kEditorSheet, 8);
  w.press("?LookupDtlFont");
  EXPECT_EQ(user.fontDialog().title, "Choose the detail band font");
  // The header has no detail font yet, so the dialog starts from the font last chosen in Setup,
  // and cancelling it leaves the header's font blank.
  EXPECT_EQ(user.fontDialog().font, arial(11, 700));
  user.cancelFontDialog();
  EXPECT_TRUE(m.hdr().DtlFont.blank());

  // F1 anywhere opens the help at the editor's section.
  rt::ui::clearHelpRequests();
  w.key(key::F1);
  EXPECT_EQ(rt::ui::helpRequests(), std::vector<std::string>{"Help ReportSpecEditor"});
  w.press("?CancelButton");
}

}  // namespace
}  // namespace mvek
