// The spec browses and the header form driven by the scripted user.
#include "generator/specs/browses.h"
#include "generator/specs/persistence.h"

#include "generator/specs/test_support.h"
#include "runtime/core/datetime.h"
#include "runtime/data/fields.h"
#include "runtime/ui/request.h"

#include <gtest/gtest.h>

#include <cstring>

namespace mvek {
namespace {

using namespace rt::ui;
using rt::ui::headless::HeadlessBackend;
using rt::ui::headless::ScriptedUser;
using rt::ui::headless::UserWindow;
using Column = std::vector<std::string>;

// Plays the user against the spec windows on a headless backend and then checks what reached the
// screen and the record files. A test stores its records first, through putHeaders, saveSpec or a
// file of its own, starts a window procedure on a runtime thread, and types and presses from the
// test thread. Waits for a window, a message box or a done flag keep the two threads in step. The
// windows and the tests share the program-wide buffers RM, RD and RH, so stored results are read
// back from disk after the windows have closed.
constexpr const char* kList = "?BROWSE:1";
constexpr const char* kSpecs = "Browse the Report Master File";
constexpr const char* kDetails = "Browse the Report Detail File";

std::string trimmed(std::string s) {
  // For a string of blanks find_first_not_of gives npos and erase removes the whole string, so a
  // blank cell becomes "".
  s.erase(0, s.find_first_not_of(' '));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
// Column c counts from 0. A row too short to have it yields "?", which fails the comparison
// instead of reading past the cells.
Column column(const UserWindow& w, size_t c) {
  Column out;
  for (const auto& r : w.rows(kList)) out.push_back(c < r.cells.size() ? trimmed(r.cells[c]) : "?");
  return out;
}
// Rows count from 0 here, and at() throws for a missing one; the row numbers of chooseRow and of
// the list's value count from 1.
Column cells(const UserWindow& w, size_t row) {
  Column out;
  for (const auto& c : w.rows(kList).at(row).cells) out.push_back(trimmed(c));
  return out;
}

struct Header {
  const char* id;
  const char* app;
  const char* desc;
  const char* mainFile;
  int createdDay;  // of March 2026; 0 = none
};

class SpecWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    createMissingSpecFiles();
    RM = VekMasterRec{};
  }
  // Runs while the backend and the temporary directory still exist, since the fixture's members
  // are destroyed after TearDown.
  void TearDown() override { user.finish(); }

  void putHeaders(std::initializer_list<Header> hs) {
    rt::File f(vekMasterLayout(), &RM, rt::Driver::Native, kVekMasterName);
    ASSERT_TRUE(f.open(rt::ReadWriteDenyNone));
    for (const auto& h : hs) {
      // Blanks the shared buffer between records; without it a header with createdDay 0 would
      // inherit the dates of the one before.
      f.clear();
      RM.ReportId = h.id;
      RM.Application = h.app;
      RM.Description = h.desc;
      RM.MainFile = h.mainFile;
      RM.ReportTitle = std::string(h.desc) + " report";
      RM.PaperWidth = rt::Dec::parse("8.5");
      RM.PaperLength = 11;
      RM.ReportWidth = rt::Dec::parse("7.75");
      RM.ReportLength = rt::Dec::parse("10.25");
      RM.Author = "Pat";
      // This font and the line count below let the form test see whether a change keeps stored
      // values that it did not enter.
      RM.DtlFont = "FONT('Mono',9,,FONT:regular,CHARSET:ANSI)";
      RM.LinesOfGeneratedCode = 1234;
      // Day 12 gives 03/12/2026 as the created date and 04/12/2026 as the modified date.
      if (h.createdDay) {
        RM.DateCreated = rt::toDateField(rt::dayNumber(2026, 3, h.createdDay));
        RM.TimeCreated = rt::toTimeField(rt::clockValue(10, 15, 0));
        RM.DateLastModified = rt::toDateField(rt::dayNumber(2026, 4, h.createdDay));
      }
      ASSERT_TRUE(f.add()) << f.errorText();
    }
  }
  UserWindow open(void (*proc)(), const char* title) {
    start(proc, 25000);
    return user.waitForWindow(title);
  }
  const MessageRequest& nextMessage() {
    // The box comes up on the runtime thread, so its text is read after one is known to be open.
    user.waitUntil([this] { return !ui.dialogs().empty(); }, "a message box");
    return user.message();
  }

  // Order matters: user refers to ui and must follow it, and as members go in reverse order, the
  // directory outlasts both.
  fixture::InTempDir dir;
  HeadlessBackend ui;
  ScriptedUser user{ui};
};

TEST_F(SpecWindows, SpecBrowseShowsTheHeadersInEachTabsOrder) {
  putHeaders({{"ZED", "Sales", "Balances", "Customers", 12},
              {"ALPHA", "Stock", "Reorder list", "Products", 3},
              {"MID", "Sales", "Aging", "Invoices", 0}});
  auto w = open(BrowseReportSpecs, kSpecs);
  // ALPHA leads by report ID. The ID is cell 1, after the application, which is why the tests
  // compare column 1.
  EXPECT_EQ(cells(w, 0), (Column{"Stock", "ALPHA", "Reorder list", "Products", "Reorder list report", "8.50",
                                 "11.00", "7.75", "10.25", "Pat", "03/03/2026", "04/03/2026", "1,234"}));
  EXPECT_EQ(cells(w, 1).at(10), "");  // no created date: blank
  EXPECT_EQ(cells(w, 1).at(11), "");
  EXPECT_FALSE(w.visible("?SELECT:2"));
  EXPECT_TRUE(w.visible("?INSERT:3"));
  // "Paper" and "Report" over their widths and lengths.
  Column groups;
  for (const auto& c : w.info().desc.controls)
    if (rt::ui::sameName(c.name, kList))
      for (const auto& col : c.columns) groups.push_back(col.group);
  EXPECT_EQ(groups, (Column{"", "", "", "", "", "Paper", "Paper", "Report", "Report", "", "", "", ""}));

  // The order of the rows and the row the locator lands on, for each key. By application, MID and
  // ZED tie on Sales and MID leads although ZED was stored first. By date, MID has none and sorts
  // first; no header has 03/10/2026, so the locator stops at the next later one, ZED of
  // 03/12/2026, in row 3.
  const struct {
    int tab;
    Column ids;
    const char* locate;
    int row;
  } tabs[] = {
      {1, {"ALPHA", "MID", "ZED"}, "M", 2},
      {2, {"MID", "ZED", "ALPHA"}, "Re", 3},
      {3, {"ZED", "MID", "ALPHA"}, "P", 3},
      {4, {"MID", "ZED", "ALPHA"}, "St", 3},
      {5, {"MID", "ALPHA", "ZED"}, "03/10/2026", 3},
  };
  for (const auto& t : tabs) {
    SCOPED_TRACE(t.tab);
    w.selectTab("?CurrentTab", t.tab);
    EXPECT_EQ(column(w, 1), t.ids);
    w.type("?RecordLocator", t.locate);
    EXPECT_EQ(w.value(kList), t.row);
  }
  w.close();
  user.waitForClose(kSpecs);
}

TEST_F(SpecWindows, MasterFormWritesTheHeaderOnly) {
  putHeaders({{"KEEP", "Sales", "Balances", "Customers", 12}});
  // Detail records of the spec, which the form must not touch.
  {
    rt::File d(vekDetailLayout(), &RD, rt::Driver::Native, kVekDetailName);
    ASSERT_TRUE(d.open(rt::ReadWriteDenyNone));
    d.clear();
    RD.ReportId = "KEEP";
    RD.QueueNo = 2;
    RD.RecordNo = 1;
    RD.Data = "entry";
    ASSERT_TRUE(d.add());
  }
  auto w = open(BrowseReportSpecs, kSpecs);
  w.press("?CHANGE:3");
  auto f = user.waitForWindow("Changing a Report Master Record");
  EXPECT_EQ(f.text("?RM:ReportId"), "KEEP");
  EXPECT_EQ(f.text("?RM:PaperWidth").find("8.50") != std::string::npos, true);
  EXPECT_EQ(trimmed(f.text("?RM:DateCreated")), "03/12/2026");
  EXPECT_EQ(trimmed(f.text("?RM:TimeCreated")), "10:15");
  f.type("?RM:MainFile", "Orders");
  f.type("?RM:IndexName", "KeyOrderNo");
  f.press("?OK");
  user.waitForClose("Changing a Report Master Record");
  EXPECT_EQ(column(w, 3), Column{"Orders"});

  w.press("?INSERT:3");
  f = user.waitForWindow("Adding a Report Master Record");
  // KEEP is taken, so the add is refused and the form stays open; a new ID is enough to go on.
  f.type("?RM:ReportId", "KEEP");
  f.press("?OK");
  EXPECT_EQ(nextMessage().caption, "Duplicate Key Error");
  user.answer(Ok);
  f.type("?RM:ReportId", "NEWONE");
  f.type("?RM:ReportOrientation", "2");
  f.press("?OK");
  user.waitForClose("Adding a Report Master Record");
  EXPECT_EQ(column(w, 1), (Column{"KEEP", "NEWONE"}));
  w.close();
  user.waitForClose(kSpecs);

  rt::File m(vekMasterLayout(), &RM, rt::Driver::Native, kVekMasterName);
  ASSERT_TRUE(m.open(rt::ReadOnlyDenyNone));
  // get looks up the key value placed in RM and refills RM from disk, so the checks do not see
  // what the form left in the buffer.
  RM.ReportId = "KEEP";
  ASSERT_TRUE(m.get("KeyReportId"));
  EXPECT_EQ(RM.MainFile, "Orders");
  EXPECT_EQ(RM.IndexName, "KeyOrderNo");
  EXPECT_EQ(RM.DtlFont.str(), "FONT('Mono',9,,FONT:regular,CHARSET:ANSI)");  // not on the form: kept
  EXPECT_EQ(RM.LinesOfGeneratedCode.asInt(), 1234);
  rt::File d(vekDetailLayout(), &RD, rt::Driver::Native, kVekDetailName);
  ASSERT_TRUE(d.open(rt::ReadOnlyDenyNone));
  EXPECT_EQ(d.records(), 1);
}

TEST_F(SpecWindows, DeletedHeaderLeavesItsDetailsVisibleInTheDetailBrowse) {
  spectest::writeSmallDictionary();
  MetafileSet meta;
  ASSERT_TRUE(meta.open());
  SpecModel m;
  m.hdr().ReportId = "GONE";
  m.hdr().MainFile = "Customers";
  ASSERT_TRUE(chooseMainFile(m, meta.files()));
  selectField(m, 4);
  m.SelectedFieldsQ.at(1).PrtPos = 1234;
  ASSERT_TRUE(saveSpec(m));
  meta.close();
  // One detail record per list entry: the four fields of Customers, the one selected field, then
  // the indexes and range limit fields.
  const size_t details = m.AvailableFieldsQ.records() + 1 + m.IndexesQ.records() + m.RangeLimitFieldsQ.records();

  auto w = open(BrowseReportSpecs, kSpecs);
  ASSERT_EQ(column(w, 1), Column{"GONE"});
  w.press("?DELETE:3");
  auto f = user.waitForWindow("Update the Report Master File");
  f.press("?OK");
  nextMessage();
  user.answer(Yes, "Are you sure you want to delete the highlighted record?");
  user.waitForClose("Update the Report Master File");
  EXPECT_TRUE(w.rows(kList).empty());
  w.close();
  user.waitForClose(kSpecs);

  auto d = open(BrowseReportDetails, kDetails);
  EXPECT_FALSE(d.visible("?INSERT:3"));
  EXPECT_FALSE(d.visible("?CHANGE:3"));
  EXPECT_FALSE(d.visible("?DELETE:3"));
  // rows() gives the page on screen, ten rows at most.
  ASSERT_EQ(d.rows(kList).size(), std::min<size_t>(details, 10));
  EXPECT_EQ(cells(d, 0).at(0), "GONE");
  EXPECT_EQ(cells(d, 0).at(1), "1");
  EXPECT_EQ(cells(d, 0).at(2), "1");
  // The selected field's entry as stored: file number 1 and field number 4
  // packed, the names as text, the print position 1234 packed.
  std::string data;
  for (size_t r = 0; r < d.rows(kList).size(); ++r)
    if (cells(d, r).at(1) == "2") data = d.rows(kList)[r].cells.at(3);
  // The data cell was taken untrimmed, because the offsets below count from the entry's first
  // byte.
  ASSERT_FALSE(data.empty());
  const SFQEntry& e = m.SelectedFieldsQ.at(1);
  EXPECT_EQ(data, shownDetailData(reinterpret_cast<const char*>(&e), sizeof e));
  EXPECT_EQ(data.substr(0, 12), "...Customers");
  EXPECT_EQ(data.substr(106, 3), ".#L");  // 0x01 0x23 0x4C: 1234 packed
  d.close();
}

TEST_F(SpecWindows, SelectModeAndTheLoadButton) {
  spectest::writeSmallDictionary();
  MetafileSet meta;
  ASSERT_TRUE(meta.open());
  MetaFiles mf = meta.files();
  SpecModel m;
  // The two specs differ in their counts: FIRST has four available fields and none selected,
  // SECOND three and one. The counts at the end thus show that loading replaced the lists.
  m.hdr().ReportId = "FIRST";
  m.hdr().MainFile = "Customers";
  ASSERT_TRUE(chooseMainFile(m, mf));
  ASSERT_TRUE(saveSpec(m));
  m.hdr().ReportId = "SECOND";
  m.hdr().MainFile = "Orders";
  ASSERT_TRUE(chooseMainFile(m, mf));
  selectField(m, 1);
  ASSERT_TRUE(saveSpec(m));

  // Left without a choice: the header being edited is as it was.
  m.hdr().ReportTitle = "in progress";
  // Starts as true, so that the false expected below has to come from the call.
  bool loaded = true, done = false;
  start([&] {
    loaded = loadReportSpec(m, &mf);
    done = true;
  });
  auto w = user.waitForWindow(kSpecs);
  EXPECT_TRUE(w.visible("?SELECT:2"));
  // Highlighting a row is not yet a choice; closing the window must still count as leaving without
  // one.
  w.chooseRow(kList, 1);
  w.close();
  user.waitUntil([&] { return done; }, "the load to end");
  EXPECT_FALSE(loaded);
  EXPECT_EQ(m.hdr().ReportId, "SECOND");
  EXPECT_EQ(m.hdr().ReportTitle, "in progress");

  done = false;
  start([&] {
    loaded = loadReportSpec(m, &mf);
    done = true;
  });
  w = user.waitForWindow(kSpecs);
  w.chooseRow(kList, 1);
  w.press("?SELECT:2");
  user.waitUntil([&] { return done; }, "the load to end");
  EXPECT_TRUE(loaded);
  EXPECT_EQ(m.hdr().ReportId, "FIRST");
  EXPECT_EQ(m.hdr().MainFile, "Customers");
  EXPECT_EQ(m.SelectedFieldsQ.records(), 0u);
  EXPECT_EQ(m.AvailableFieldsQ.records(), 4u);
}

TEST_F(SpecWindows, HeadingsAreEditedInPlace) {
  {
    rt::File h(vekHdgsLayout(), &RH, rt::Driver::Native, kVekHdgsName);
    ASSERT_TRUE(h.create());
    ASSERT_TRUE(h.open(rt::ReadWriteDenyNone));
    h.clear();
    RH.Col1 = "Name";
    RH.Col2 = "Balance";
    ASSERT_TRUE(h.add());
  }
  rt::globalRequest = rt::Request::Change;
  auto w = open(EipVekHdgs, "");
  EXPECT_EQ(w.rows(kList).size(), 1u);
  EXPECT_EQ(cells(w, 0).size(), 15u);
  EXPECT_TRUE(w.visible("?Change"));
  EXPECT_TRUE(w.visible("?Close"));
  EXPECT_FALSE(w.visible("?INSERT:3"));
  EXPECT_FALSE(w.visible("?DELETE:3"));
  EXPECT_FALSE(w.visible("?HELP"));
  w.press("?Change");
  EXPECT_EQ(w.text("?EIP:1"), "Name");
  w.type("?EIP:1", "Customer Name");
  w.type("?EIP:2", "Amount Due");
  // Columns 3 to 14 are emptied and 15 gets a value, so finding it on disk shows that the edit
  // reached the last column.
  for (int c = 3; c <= 15; ++c) w.type("?EIP:" + std::to_string(c), c == 15 ? "Last" : "");
  EXPECT_EQ(cells(w, 0).at(0), "Customer Name");
  w.close();
  user.waitForClose("");
  rt::File h(vekHdgsLayout(), &RH, rt::Driver::Native, kVekHdgsName);
  ASSERT_TRUE(h.open(rt::ReadOnlyDenyNone));
  EXPECT_EQ(h.records(), 1);
  // VekHdgs has no key, so its record is read in record order.
  ASSERT_TRUE(h.setRecordOrder() && h.next());
  EXPECT_EQ(RH.Col1, "Customer Name");
  EXPECT_EQ(RH.Col2, "Amount Due");
  EXPECT_EQ(RH.Col15, "Last");
}

}  // namespace
}  // namespace mvek
