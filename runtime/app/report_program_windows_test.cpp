// The report program as a user meets it: the start window, the progress
// window and its Cancel, the preview with its buttons, the export and the
// summary windows.
#include "report_program_fixture_test.h"

#include "runtime/files/file.h"

#include <filesystem>
#include <fstream>

namespace {

using rt::ReportProgram;
namespace ui = rt::ui;

const int64_t kDay = rt::dayNumber(2026, 3, 2);

// Three buyers with one sale each and 40 lines per sale, 120 lines in all. Product numbers
// alternate, so each sale has 20 lines of product 7 and 20 of product 8, all at 2.50.
struct ReportWindowsTest : sales::ReportTest {
  void SetUp() override {
    ASSERT_TRUE(rt::beginTransaction({&files.lines.file()}));
    files.product(7, "Widget");
    files.product(8, "Gadget");
    for (int b = 1; b <= 3; ++b) {
      files.buyer(b, b == 2 ? "Baker" : "Able");
      // The days run against the buyer numbers: buyer 1 gets kDay + 2 and buyer 3 gets kDay.
      // Sorting by day and sorting by buyer therefore put different entries first.
      files.sale(b, 1, kDay + 3 - b);
      for (int i = 1; i <= 40; ++i) files.line(b, 1, i, 7 + i % 2, "1", "2.50");
    }
    ASSERT_TRUE(rt::commitTransaction());
  }
  // Columns count from 0. A row with too few cells throws from at() instead of giving a wrong
  // value.
  std::vector<std::string> cells(ui::headless::UserWindow& w, const char* list, size_t col) {
    std::vector<std::string> v;
    for (const auto& r : w.rows(list)) v.push_back(r.cells.at(col));
    return v;
  }
};

// One run through the whole program, in which each step relies on the state left by the one
// before: limits, sorting, printing, summary, export.
TEST_F(ReportWindowsTest, StartWindowPreviewAndItsButtons) {
  run([] { ReportProgram(sales::fourLevels()).run(); });
  auto start = user.waitForWindow("REPORT ROUTINE");
  EXPECT_EQ(start.text("?StartingValuePrompt"), "Starting Buyer No:");
  start.type("?StartingValue", "2");
  start.type("?EndingValue", "1");
  start.press("?OkButton");
  EXPECT_EQ(user.message().text, "Error.  Starting value > ending value.");
  user.answer(ui::Ok);
  EXPECT_TRUE(start.isOpen()) << "the start window stays for another try";
  start.type("?EndingValue", "3");
  start.press("?OkButton");

  auto pv = user.waitForWindow("PREVIEW REPORT DATA");
  // Buyers 2 to 3 leave two of the three sales, 2 times 40 lines.
  EXPECT_EQ(pv.rows("?DetailList").size(), 80u);
  EXPECT_EQ(pv.text("?CancelReportButton"), "Cancel");
  // Report order: the day first; buyer 3 bought on the earliest day.
  EXPECT_EQ(cells(pv, "?DetailList", 1).front(), "3");
  EXPECT_EQ(cells(pv, "?DetailList", 7).front(), "2.50") << "a decimal shown as text keeps its places";
  pv.press("?ByField2Button");
  // Buyer 2 at the top shows that the button really reordered the list, which began with buyer 3.
  EXPECT_EQ(cells(pv, "?DetailList", 1).front(), "2");
  pv.press("?PrintButton");
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(cells(pv, "?DetailList", 1).front(), "3") << "printing sorted the list into report order again";

  pv.press("?SummaryButton");
  auto sum = user.waitForWindow("SUMMARY");
  ASSERT_EQ(sum.rows("?SummaryList").size(), 2u);
  // Product 7 has 20 lines from each of the two buyers: 40 records, and 40 times 2.50 is 100.00.
  // Product 8 has as many, which gives the totals of 200.00 and 80 below.
  EXPECT_EQ(sum.rows("?SummaryList")[0].cells, (std::vector<std::string>{"7", "Widget", "        1.00", "      100.00", "     40"}));
  EXPECT_EQ(sum.text("?TOTAL:Amount"), "       200.00");  // @n-13.2
  EXPECT_EQ(sum.text("?TOTAL:Records"), "     80");        // @N7
  sum.press("?CloseSummaryWindow");
  user.waitForClose("SUMMARY");

  pv.press("?ExportButton");
  auto ex = user.waitForWindow("EXPORT REPORT DATA");
  ex.press("?LookupExportFidButton");
  EXPECT_EQ(user.fileDialog().title, "BROWSE FOR EXPORT FILE ID");
  user.chooseFile("sales.csv");
  EXPECT_EQ(ex.text("?CsvFid"), "sales.csv");
  ex.press("?OkExportButton");
  user.waitForClose("EXPORT REPORT DATA");
  std::ifstream csv("sales.csv");
  int lines = 0;
  for (std::string l; std::getline(csv, l);) ++lines;
  // The 80 entries and one line more.
  EXPECT_EQ(lines, 81);

  pv.press("?CancelReportButton");
  user.waitForClose("PREVIEW REPORT DATA");
  user.waitForClose("REPORT ROUTINE");
  user.finish();
}

// The sort buttons have empty orders and the export is taken out of the description, yet the
// buttons are still there to be pressed. Each press must leave both the window and the rows
// unchanged.
TEST_F(ReportWindowsTest, ButtonsWithoutAnActionDoNothing) {
  rt::ReportProgramDesc d = sales::deferredReads();
  d.preview.sortButtons = {{"ByField1", {}}, {"ByField2", {}}};
  d.exportTo.reset();
  run([&] { ReportProgram(d).run(); });
  user.waitForWindow("REPORT ROUTINE").press("?OkButton");
  auto pv = user.waitForWindow("PREVIEW REPORT DATA");
  auto before = pv.rows("?DetailList");
  for (const char* b : {"?ByField1Button", "?ByField2Button", "?ExportButton", "?SummaryButton"}) {
    SCOPED_TRACE(b);
    pv.press(b);
    EXPECT_TRUE(pv.active()) << "no window opened over the preview";
    EXPECT_EQ(pv.rows("?DetailList"), before);
  }
  EXPECT_EQ(pv.text("?CancelReportButton"), "Close");
  pv.press("?CancelReportButton");
  user.waitForClose("REPORT ROUTINE");
  user.finish();
}

TEST_F(ReportWindowsTest, CancelInTheProgressWindowStopsGathering) {
  ui::setYieldInterval(std::chrono::microseconds(0));  // the gathering yields at every record
  // Points at a local of the running program, so it may be used only while run() is still inside,
  // here as long as the preview is open. The check of cancelled() has to come before the preview
  // is closed.
  ReportProgram* rp = nullptr;
  run([&] {
    ReportProgram r(sales::deferredReads());
    rp = &r;
    r.run();
    rp = nullptr;
  });
  user.waitForWindow("REPORT ROUTINE").press("?OkButton");
  auto progress = user.waitForWindow("Gathering Data");
  progress.press("?CancelRunButton");
  auto pv = user.waitForWindow("PREVIEW REPORT DATA");
  ASSERT_NE(rp, nullptr);
  EXPECT_TRUE(rp->cancelled());
  // Cancel is looked for at every 51st record: what was gathered by then
  // is previewed.
  size_t n = pv.rows("?DetailList").size();
  EXPECT_GT(n, 0u);
  EXPECT_LE(n, 51u);
  pv.press("?CancelReportButton");
  user.finish();
}

TEST_F(ReportWindowsTest, NothingGatheredSaysNoDataAvailable) {
  run([] { ReportProgram(sales::fourLevels()).run(); });
  auto start = user.waitForWindow("REPORT ROUTINE");
  // Buyers go from 1 to 3, so a range starting at 7 matches nothing. The files open and are read,
  // but the queue stays empty.
  start.type("?StartingValue", "7");
  start.press("?OkButton");
  EXPECT_EQ(user.message().text, "No data available");
  user.answer(ui::Ok);
  user.waitForClose("REPORT ROUTINE");
  EXPECT_FALSE(user.isOpen("PREVIEW REPORT DATA"));
  user.finish();
}

TEST_F(ReportWindowsTest, AFileThatCannotBeOpenedEndsTheProcessing) {
  rt::ReportProgramDesc d = sales::fourLevels();
  // The fixture's own handle is closed before the file is removed from the disk.
  files.products.close();
  std::filesystem::remove(files.products.file().name());
  run([&] { ReportProgram(d).run(); });
  user.waitForWindow("REPORT ROUTINE").press("?OkButton");
  EXPECT_EQ(user.message().text, "While opening the Product file...|File Not Found");
  user.answer(ui::Ok);
  user.waitForClose("REPORT ROUTINE");
  // Opening the files comes before the progress window in gather(), so a failure there never shows
  // it.
  EXPECT_FALSE(user.isOpen("Gathering Data"));
  user.finish();
}

}  // namespace
