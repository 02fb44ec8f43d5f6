// The generated files of a handful of specs against checked-in files
// (testdata/<case>/REPORT1.MVN and REPORT2.MVN), byte for byte (golden_files.h).
#include "generator/codegen/driver.h"
#include "generator/codegen/emit.h"
#include "generator/codegen/golden_files.h"
#include "generator/codegen/field_layout.h"
#include "generator/codegen/test_specs.h"
#include "runtime/core/datetime.h"
#include "runtime/ui/headless/headless.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace mvek {
namespace {

using codegentest::SpecBuilder;
namespace fs = std::filesystem;

class Golden : public ::testing::Test {
 protected:
  void SetUp() override {
    codegentest::writeDictionary();
    installFieldLayoutRules();  // as mvek does at start: the editor's operations run them
    rt::setTestClock([] { return std::make_pair(rt::dayNumber(2026, 10, 5), rt::clockValue(14, 5, 0)); });
  }
  void TearDown() override {
    rt::setTestClock(nullptr);
    setFieldLayoutRules(nullptr);
  }

  // Generates b's spec and compares both files with the case's golden ones.
  void generateAndCompare(SpecBuilder& b, const std::string& name) {
    std::vector<std::string> said;
    const int64_t lines = writeSourceFiles(b.m, "REPORT1.MVN", "REPORT2.MVN",
                                           [&](const std::string& t) { said.push_back(t); });
    ASSERT_GT(lines, 0);
    EXPECT_EQ(said, std::vector<std::string>{}) << name;
    const char* source = std::getenv("MVEK_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    codegentest::expectGolden(fs::path(source) / "generator/codegen/testdata" / name, {"REPORT1.MVN", "REPORT2.MVN"});
  }

  fixture::InTempDir tmp;
  rt::ui::headless::HeadlessBackend ui;  // a message box on the way fails the test
};

// No totals, no summary, export suppressed, no sort fields, no author.
TEST_F(Golden, Plain) {
  SpecBuilder b;
  b.main("Customers").index("KeyCustNumber");
  for (const char* f : {"CustNumber", "LastName", "FirstName", "State", "Balance"}) b.select("Customers", f);
  b.m.hdr().SuppressExportOption = 1;
  generateAndCompare(b, "plain");
}

// A range on a DATE field, landscape, for the file managers, with author.
TEST_F(Golden, DateRangeLandscapeFileManagers) {
  SpecBuilder b;
  b.main("Customers").index("KeySinceDate", "SinceDate");
  for (const char* f : {"CustNumber", "LastName", "SinceDate", "Balance"}) b.select("Customers", f);
  b.sortOn("Customers", "SinceDate").sortOn("Customers", "LastName");
  b.m.hdr().ReportOrientation = 2;
  b.m.hdr().ReportWidth = 10;
  b.m.hdr().ReportLength = rt::Dec::parse("7.5");
  b.m.hdr().GenForUlm = 1;
  b.m.hdr().Author = "R. Tester";
  b.m.hdr().SuppressExportOption = 1;
  generateAndCompare(b, "date_range");
}

// A range on a TIME field and filters on text, decimal and whole-number
// fields: their ending values, and a start window tall enough for them.
TEST_F(Golden, TimeRangeAndFilters) {
  SpecBuilder b;
  b.main("Customers").index("KeyCallTime", "CallTime");
  for (const char* f : {"CustNumber", "LastName", "State", "Balance", "CallTime"}) b.select("Customers", f);
  b.filter("Customers", "State").filter("Customers", "Balance").filter("Customers", "CustNumber");
  b.runtimeSort("Customers", "LastName").runtimeSort("Customers", "State");
  b.m.hdr().SuppressExportOption = 1;
  generateAndCompare(b, "time_range_filters");
}

// Two total levels, the first on two break fields, the highest with a
// break field of its own; totals widened; captions, one with a quote; a
// range field named while its key's components are not listed.
TEST_F(Golden, TotalLevels) {
  SpecBuilder b;
  b.main("Orders").index("KeyBillTo", "BillTo");
  b.m.RangeLimitFieldsQ.free();
  b.select("Orders", "BillTo").select("Orders", "OrderDate").select("Orders", "ShipTime");
  b.select("Orders", "OrderNumber").select("Orders", "Quantity", true).select("Orders", "TotalCost", true);
  b.sortOn("Orders", "BillTo").sortOn("Orders", "OrderDate");
  b.level("Date", {{"Orders", "OrderDate"}, {"Orders", "ShipTime"}}, "Day total", "0.5");
  b.level("Customer", {{"Orders", "BillTo"}}, "Customer's total", "1.25");
  b.m.hdr().SuppressExportOption = 1;
  b.m.hdr().Author = "R. Tester";
  generateAndCompare(b, "total_levels");
}

// Other files read with the main file (linked through a field of another
// name) and after gathering; export headings wrapping after 70 columns; a
// summary grouped on one field and totalling one that the report does not.
TEST_F(Golden, LinkedFilesExportAndSummary) {
  SpecBuilder b;
  b.main("Orders").index("KeyOrderNumber").other("Customers").other(codegentest::kLongFile);
  b.select("Orders", "OrderDate").select("Orders", "BillTo").select("Customers", "LastName");
  b.select("Orders", "OrderNumber").select("Orders", "ProductNumber").select(codegentest::kLongFile, "Description");
  b.select("Orders", "Quantity").select("Orders", "TotalCost", true);
  b.link(1, "KeyCustNumber", "CustNumber", "BillTo", true);
  b.link(2, "KeyProductNumber", "ProductNumber", "ProductNumber", false);
  b.sortOn("Customers", "LastName");
  b.summary("Customers", "LastName", 'S').summary("Orders", "Quantity", 'Y').summary("Orders", "TotalCost", 'Y');
  generateAndCompare(b, "linked_export_summary");
}

// Names that reach the fixed columns, a break field longer than the 30
// characters a level keeps, quotes and a tilde in the title and headings, a
// title too long for one line, a blank title font.
TEST_F(Golden, LongNamesAndQuotes) {
  SpecBuilder b;
  b.main(codegentest::kShipments).index("KeyConsignment", "ConsignmentReferenceNumberOfCarrier");
  b.select(codegentest::kShipments, "ConsignmentReferenceNumberOfCarrier");
  b.select(codegentest::kShipments, "DispatchedToRegionalWarehouseOn");
  b.select(codegentest::kShipments, "TotalDeclaredValueInLocalCurrency", true);
  b.heading(codegentest::kShipments, "ConsignmentReferenceNumberOfCarrier", "Carrier's ~Ref~");
  b.level("Dispatch day", {{codegentest::kShipments, "DispatchedToRegionalWarehouseOn"}});
  b.level("Final", {});
  b.m.hdr().ReportTitle = "O'Neill & Sons' Shipment Tracking History: Consignments Dispatched by Carrier";
  b.m.hdr().HdgTitleFont = "";
  b.m.hdr().SuppressExportOption = 1;
  generateAndCompare(b, "long_names_quotes");
}

// A total prints with a wider picture than its column (so that any sum
// shows) and right-aligned: it starts left of the column by the characters
// its picture adds, at the line's character width, so that both end at the
// same place; never left of the band. The golden files above show it in
// the level and summary totals.
TEST(TotalPosition, ATotalEndsWhereItsColumnEnds) {
  struct Case {
    const char* column;
    int64_t at;
    const char* total;
    int64_t charWidth;  // ten-thousandths of an inch
    int64_t expected;
  };
  const Case cases[] = {
      {"@n-14.2", 5840, "@n-21.2", 1000, 5140},  // 7 characters of 0.1 inch: both end at 7240
      {"@n-7", 2378, "@n-11", 778, 2067},        // the summary's 0.0778 inch: 311.2 thousandths
      {"@n-14.2", 300, "@n-21.2", 1000, 0},      // the first column: not left of the band
      {"@n-7", 900, "@n-7", 1000, 900},          // a total not widened stays
      {"@s20", 900, "@s20", 1000, 900},          // nor does a text
  };
  for (const Case& c : cases) {
    SFQEntry entry;
    Field f{&entry, {1, 0, c.at}, 1, "F", "File", "P", "DECIMAL", "DECIMAL(5)", c.column, "F"};
    EXPECT_EQ(totalPosition(f, c.total, c.charWidth), c.expected) << c.column << " " << c.total;
  }
}

}  // namespace
}  // namespace mvek
