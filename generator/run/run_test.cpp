// The golden programs of the generator run on a small data set: what they
// gather, print and export.
#include "generator/run/run_fixture_test.h"

#include <regex>

namespace mvek::run::test {
namespace {

using Lines = std::vector<std::string>;

TEST_F(RunFixture, PlainReadsAlongItsKeyAndPrintsEveryRecord) {
  ASSERT_EQ(run(goldenSources("plain"), {}), "");
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(bodyLines(printed[0]),
            (Lines{"DetailLine: 1 | Smith | John | FL | 100.50", "DetailLine: 2 | Jones | Mary | GA | 20.00",
                   "DetailLine: 3 | Brown | Ann | FL | -5.25"}));
  const rt::report::Page& page = printed[0].pages.at(0);
  ASSERT_NE(page.findText("Test Report"), nullptr);
  ASSERT_NE(page.findText("10/05/26"), nullptr);  // RPT:Date = TODAY()
}

TEST_F(RunFixture, DateRangeTakesTheEntriesThroughTheirPictures) {
  ASSERT_EQ(run(goldenSources("date_range"), {.from = "01/01/20", .to = "12/31/21"}), "");
  ASSERT_EQ(printed.size(), 1u);
  // The report order is the sort fields' from the last to the first.
  EXPECT_EQ(bodyLines(printed[0]),
            (Lines{"DetailLine: 2 | Jones | 03/01/21 | 20.00", "DetailLine: 1 | Smith | 01/05/20 | 100.50"}));
  EXPECT_EQ(printed[0].orientation, rt::report::Orientation::Landscape);
}

TEST_F(RunFixture, TimeRangeAndFiltersSkipWhatLiesOutside) {
  // Brown calls at 11:15 but owes money: the balance filter starts at 0.
  ASSERT_EQ(run(goldenSources("time_range_filters"), {.from = "9:00", .to = "12:00"}), "");
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(bodyLines(printed[0]), (Lines{"DetailLine: 1 | Smith | FL | 100.50 | 09:30"}));
}

TEST_F(RunFixture, TotalLevelsBreakAsOneChainFromTheHighestLevel) {
  // Its range has no entries in the start window: all of the file.
  ASSERT_EQ(run(goldenSources("total_levels"), {}), "");
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(bodyLines(printed[0]), (Lines{
                                       "DetailLine: 1 | 09/01/26 | 10:00 | 101 | 2 | 20.00",
                                       "TotalLevel1: 2 | 20.00 | Day total",
                                       "TotalLevel2: 2 | 20.00 | Customer's total",
                                       "DetailLine: 2 | 09/01/26 | 11:00 | 102 | 1 | 5.50",
                                       "TotalLevel1: 1 | 5.50 | Day total",
                                       "TotalLevel2: 1 | 5.50 | Customer's total",
                                       "DetailLine: 1 | 09/02/26 | 09:00 | 103 | 3 | 16.50",
                                       "TotalLevel1: 3 | 16.50 | Day total",
                                       "DetailLine: 1 | 09/02/26 | 15:00 | 105 | 4 | 40.00",
                                       "TotalLevel1: 4 | 40.00 | Day total",
                                       "TotalLevel2: 7 | 56.50 | Customer's total",
                                       "DetailLine: 3 | 09/02/26 | 09:00 | 104 | 1 | 10.00",
                                       "TotalLevel1: 1 | 10.00 | Day total",
                                       "TotalLevel2: 1 | 10.00 | Customer's total",
                                   }));
}

TEST_F(RunFixture, LinkedFilesExportAndSummary) {
  std::shared_ptr<AnsweringPilot> pilot;
  ASSERT_EQ(run(goldenSources("linked_export_summary"),
                {.csv = "orders.csv", .summary = true, .printSummary = true, .summaryCsv = "summary.csv"}, &pilot),
            "");
  ASSERT_EQ(printed.size(), 2u);
  // Customers read with each order; products after gathering; by name.
  EXPECT_EQ(bodyLines(printed[0]), (Lines{"DetailLine: 09/02/26 | 3 | Brown | 104 | 7 | Widget | 1 | 10.00",
                                          "DetailLine: 09/01/26 | 2 | Jones | 102 | 8 | Gadget | 1 | 5.50",
                                          "DetailLine: 09/01/26 | 1 | Smith | 101 | 7 | Widget | 2 | 20.00",
                                          "DetailLine: 09/02/26 | 1 | Smith | 105 | 7 | Widget | 4 | 40.00",
                                          "DetailLine: 09/02/26 | 1 | Smith | 103 | 8 | Gadget | 3 | 16.50"}));
  EXPECT_EQ(bodyLines(printed[1]), (Lines{"SummaryDetailLine: Brown | 1 | 10.00", "SummaryDetailLine: Jones | 1 | 5.50",
                                          "SummaryDetailLine: Smith | 9 | 76.50", "SummaryTotalLine: 11 | 92.00"}));
  const std::string d1 = day(2026, 9, 1), d2 = day(2026, 9, 2);
  EXPECT_EQ(fileLines("orders.csv"),
            (Lines{"OrderDate,BillTo,LastName,OrderNumber,ProductNumber,Description,Quantity,TotalCost",
                   d2 + ",3,\"Brown\",104,7,\"Widget\",1,10.00", d1 + ",2,\"Jones\",102,8,\"Gadget\",1,5.50",
                   d1 + ",1,\"Smith\",101,7,\"Widget\",2,20.00", d2 + ",1,\"Smith\",105,7,\"Widget\",4,40.00",
                   d2 + ",1,\"Smith\",103,8,\"Gadget\",3,16.50"}));
  EXPECT_EQ(fileLines("summary.csv"),
            (Lines{"LastName,Quantity,TotalCost", "\"Brown\",1,10.00,1", "\"Jones\",1,5.50,1", "\"Smith\",9,76.50,3"}));
  EXPECT_EQ(pilot->seen(), (Lines{"Window", "ProgressWindow", "DisplayDetailWindow", "ExportWindow", "SummaryWindow",
                                  "ExportSummaryWindow"}));
}

TEST_F(RunFixture, LongNamesQuotesAndAFinalLevel) {
  ASSERT_EQ(run(goldenSources("long_names_quotes"), {}), "");
  ASSERT_EQ(printed.size(), 1u);
  // Without sort fields the report keeps the reading order, so each
  // change of the dispatch day breaks level 1.
  EXPECT_EQ(bodyLines(printed[0]),
            (Lines{"DetailLine: C-1 | 09/01/26 | 1,000.00", "TotalLevel1: 1,000.00",
                   "DetailLine: C-2 | 09/02/26 | 250.50", "TotalLevel1: 250.50", "DetailLine: C-3 | 09/01/26 | 99.99",
                   "TotalLevel1: 99.99", "TotalLevel2: 1,350.49"}));
  ASSERT_NE(
      printed[0].pages.at(0).findText("O'Neill & Sons' Shipment Tracking History: Consignments Dispatched by Carrier"),
      nullptr);
}

// Routines calling each other without end stop with a located fault, not
// at the end of the runtime thread's stack: a bare recursion at the call
// limit, one through nested statements (a few KB of stack a level) before
// it, where the stack is half used.
TEST_F(RunFixture, RunawayRecursionStopsAtItsPlace) {
  auto program = [](const std::string& body) {
    SourceSet s;
    s.add("REPORT1.MVN", "X LONG\r\n");
    s.add("REPORT2.MVN", "  DO Deeper\r\n\r\nDeeper ROUTINE\r\n" + body);
    return s;
  };
  EXPECT_EQ(run(program("  X += 1\r\n  DO Deeper\r\n"), {}),
            "REPORT2.MVN:5:3: routines call each other too deeply (more than 200 calls): DO Deeper");
  std::string nested = "  DO Deeper\r\n";
  for (int i = 0; i < 4; ++i)
    nested = "  LOOP\r\n  IF X >= 0 THEN\r\n  CASE X\r\n  OF 0 TO 99999\r\n" + nested + "  END\r\n  END\r\n  END\r\n";
  std::string fault = run(program(nested), {});
  EXPECT_TRUE(std::regex_match(fault, std::regex(R"(REPORT2\.MVN:\d+:\d+: nested too deeply for the runtime thread's stack: .+)")))
      << fault;
}

}  // namespace
}  // namespace mvek::run::test
