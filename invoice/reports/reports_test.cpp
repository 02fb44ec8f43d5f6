// The four invoice reports on a small set of our own: their page layouts,
// the chained totals and the summary of FourTotalLevelsReport, its
// customer-number range, the sample page, the exports.
#include "invoice/data/test_support.h"
#include "invoice/reports/reports.h"
#include "runtime/app/report_lines_test.h"
#include "runtime/report/preview.h"

#include <fstream>
#include <sstream>

namespace {

using inv::CUS;
using inv::DTL;
using inv::ORD;
using inv::PRO;
using rt::Gathered;
using rt::ReportProgram;
using rt::report::Document;
using rt::testing::bandLines;
using rt::testing::entryLines;
namespace ui = rt::ui;

// Order dates are stored as day numbers, and the unformatted exports show them that way.
const int64_t kFeb27 = rt::dayNumber(2024, 2, 27);
const int64_t kFeb28 = rt::dayNumber(2024, 2, 28);

// Fills the data files through the global records and wraps a report's gather and print. The
// helpers must run in an order that gives each detail line its customer, product and order before
// a report gathers.
struct InvoiceReportsTest : inv::testing::InvoiceTest {
  void customer(int no, const char* first, const char* last, const char* city = "Tampa") {
    // The record is global, so it is cleared first; otherwise a field not set here would carry
    // over from the previous row.
    CUS = {};
    CUS.CustNumber = no;
    CUS.FirstName = first;
    CUS.LastName = last;
    CUS.Address1 = "1 Elm St";
    CUS.City = city;
    CUS.State = "FL";
    CUS.ZipCode = "33602";
    CUS.PhoneNumber = "8135550100";
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(inv::customers().file().add());
  }
  // The default price equals the one that line() writes. A test that must tell the product's price
  // from the line's passes another.
  void product(int no, const char* description, const char* price = "14.95", const char* cost = "7.20") {
    PRO = {};
    PRO.ProductNumber = no;
    PRO.ProductSKU = "HW-" + std::to_string(no);
    PRO.Description = description;
    PRO.Price = rt::Dec::parse(price);
    PRO.QuantityInStock = 120;
    PRO.ReorderQuantity = 24;
    PRO.Cost = rt::Dec::parse(cost);
    ASSERT_TRUE(inv::products().file().add());
  }
  void order(int cust, int no, int64_t day) {
    ORD = {};
    ORD.CustNumber = cust;
    ORD.OrderNumber = no;
    // Customer 9 with order 3 gives 903. The numbers stay distinct as long as order numbers are
    // below 100.
    ORD.InvoiceNumber = cust * 100 + no;
    ORD.OrderDate = day;
    ORD.ShipState = "FL";
    ASSERT_TRUE(inv::orders().file().add());
  }
  // The total is taken as given and not worked out from quantity and price: 2 at 14.95 would be
  // 29.90, yet oneOfEach passes 31.69. The reports must print the stored value.
  void line(int cust, int order, int no, int product, int qty, const char* total) {
    DTL = {};
    DTL.CustNumber = cust;
    DTL.OrderNumber = order;
    DTL.LineNumber = no;
    DTL.ProductNumber = product;
    DTL.QuantityOrdered = qty;
    DTL.Price = rt::Dec::parse("14.95");
    DTL.TotalCost = rt::Dec::parse(total);
    ASSERT_TRUE(inv::detail().file().add());
  }
  // The smallest set that gives each of the four reports exactly one detail line.
  void oneOfEach() {
    customer(9, "Ada", "Quinn");
    product(12, "Claw Hammer");
    order(9, 3, kFeb27);
    line(9, 3, 1, 12, 2, "31.69");
  }
  Gathered gather(ReportProgram& rp) {
    // Starts as Failed, so a test expecting Entries cannot pass unless the body really ran.
    Gathered g = Gathered::Failed;
    run([&] { g = rp.gather(); });
    return g;
  }
  Document print(ReportProgram& rp) {
    std::optional<Document> d;
    run([&] { d = rp.print(); });
    // EXPECT and not ASSERT, since a function that returns a value cannot use ASSERT. On failure
    // the caller gets an empty document and fails on its own checks.
    EXPECT_TRUE(d.has_value());
    return d ? std::move(*d) : Document{};
  }
};

// Checks that the description's positions survive the way to the page. Expected x values are page
// coordinates, the description's x plus the 500 where the bands begin: Address has its heading at
// 2886 + 500 = 3386 and its value at 2875 + 500 = 3375.
TEST_F(InvoiceReportsTest, EachReportPrintsItsColumnsAtTheirPlaces) {
  oneOfEach();
  struct Text {
    const char* text;
    int x;
  };
  struct Case {
    const rt::ReportProgramDesc& (*desc)();
    const char* title;
    bool landscape;
    // 10 for the customer list alone; the others keep the default of 9.
    int headerPoints;
    std::vector<Text> texts;  // headings, then the detail line (page coordinates)
  } cases[] = {
      {inv::customerListDesc, "Customer Name And Address List", false, 10,
       {{"No", 500}, {"FirstName", 988}, {"Address", 3386}, {"Phone", 7073},
        {"9", 500}, {"Ada", 988}, {"Quinn", 2187}, {"1 Elm St", 3375}, {"Tampa", 4585}, {"FL", 5802},
        {"33602", 5990}, {"8135550100", 6771}}},
      {inv::ordersByCustomerDesc, "Orders by Customer In Date", false, 9,
       {{"Date", 500}, {"Customer", 1271}, {"Qty Ordered", 5396}, {"TotalCost", 6813},
        {"02/27/24", 500}, {"9", 1125}, {"Quinn", 1573}, {"3", 2760}, {"12", 3469}, {"Claw Hammer", 4000},
        {"2.00", 5479}, {"31.69", 6542}, {"**", 5000}, {"***", 5000}}},
      {inv::productListDesc, "Product Price List", false, 9,
       {{"SKU", 948}, {"On Hand", 4479}, {"Reorder Qty", 5573},
        {"12", 500}, {"HW-12", 927}, {"Claw Hammer", 1792}, {"14.95", 3260}, {"120.00", 4271}, {"24.00", 5635},
        {"7.20", 6771}}},
      {inv::fourTotalLevelsDesc, "Orders by Date, Product, Customer, Order", true, 9,
       {{"Date", 510}, {"Customer", 1094}, {"Total Cost", 9760},
        {"02/27/24", 500}, {"9", 1104}, {"Quinn", 1654}, {"Tampa", 3010}, {"FL", 4230}, {"3", 4417}, {"12", 5260},
        {"Claw Hammer", 5802}, {"2.00", 7160}, {"14.95", 8000}, {"7.20", 8813}, {"31.69", 9542},
        {"Final Totals", 8000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ReportProgram rp(c.desc());
    ASSERT_EQ(gather(rp), Gathered::Entries);
    Document doc = print(rp);
    // One entry has to fit on one page with its header and total bands, so the lookups below need
    // only the first page.
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(doc.orientation,
              c.landscape ? rt::report::Orientation::Landscape : rt::report::Orientation::Portrait);
    const auto& page = doc.pages[0];
    const rt::report::PageItem* title = page.findText(c.title);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->align, rt::report::Align::Center);
    EXPECT_EQ(title->box.x, 500);
    // The title's box is as wide as the band, which is what centres it.
    EXPECT_EQ(title->box.w, c.landscape ? 10000 : 7500);
    EXPECT_EQ(title->font.typeface, "Courier New");
    EXPECT_EQ(title->font.size, 12);
    EXPECT_TRUE(title->font.bold());
    ASSERT_NE(page.findText("Date:"), nullptr);
    EXPECT_EQ(page.findText("Date:")->font.size, c.headerPoints);
    // The date field stands at 600 in the header, so 1100 on the page.
    EXPECT_EQ(page.findText("03/01/24")->box.x, 1100) << "today in @d1";
    // The label is placed at width - 800 in a band that starts at 500, hence width - 300: 7200 in
    // portrait, 9700 in landscape.
    EXPECT_EQ(page.findText("Page:")->box.x, (c.landscape ? 10000 : 7500) - 300);
    for (const Text& t : c.texts) {
      SCOPED_TRACE(t.text);
      // Some values appear again in the total bands, slightly to the left: 31.69 is at 9542 in the
      // detail line of the four-level report but at 9540 in its totals. The expected x is that of
      // the detail line, which comes first.
      const rt::report::PageItem* it = page.findText(t.text);
      ASSERT_NE(it, nullptr);
      // A value stands in the box of its picture, numbers on its right edge.
      EXPECT_EQ(it->box.x, t.x);
    }
  }
}

}  // namespace

namespace {

// Four lines over two dates make every level close at least once, and product 7 is bought by two
// customers on one date, so a product total differs from the customer totals beneath it. The
// product prices differ from 14.95 to show that the printed Price comes from the line.
TEST_F(InvoiceReportsTest, FourTotalLevelsChainsItsTotalsAndItsSummaryAgreesWithThem) {
  customer(1, "Ada", "Able");
  customer(2, "Bo", "Baker");
  product(7, "Hammer", "10.00", "4.00");
  product(8, "Saw", "20.00", "9.00");
  order(1, 1, kFeb27);
  order(2, 1, kFeb27);
  order(1, 2, kFeb28);
  // Order 1 of customer 1: one date, two products.
  line(1, 1, 1, 7, 1, "10.00");
  line(1, 1, 2, 8, 2, "40.00");
  line(2, 1, 1, 7, 3, "30.00");
  line(1, 2, 1, 8, 4, "80.00");
  ReportProgram rp(inv::fourTotalLevelsDesc());
  ASSERT_EQ(gather(rp), Gathered::Entries);
  const std::string d1 = "02/27/24", d2 = "02/28/24";
  // City and state are fixed because every customer here has the helper's defaults.
  auto detail = [](const std::string& date, const char* cust, const char* name, const char* order, const char* product,
                   const char* description, const char* qty, const char* price, const char* cost, const char* total) {
    return "Detail|" + date + "|" + cust + "|" + name + "|Tampa|FL|" + order + "|" + product + "|" + description +
           "|" + qty + "|" + price + "|" + cost + "|" + total;
  };
  // On the first date product 7 brings 10 + 30 = 40 and product 8 another 40, so the date closes
  // at 80. The second date adds 80, and the report ends at 160.
  std::vector<std::string> want = {
      detail(d1, "1", "Able", "1", "7", "Hammer", "1.00", "14.95", "4.00", "10.00"),
      "TotalLevel1 10.00 Order Totals:", "TotalLevel2 10.00 Customer Totals:",
      detail(d1, "2", "Baker", "1", "7", "Hammer", "3.00", "14.95", "4.00", "30.00"),
      // The product changes within the date: order and customer totals first.
      "TotalLevel1 30.00 Order Totals:", "TotalLevel2 30.00 Customer Totals:", "TotalLevel3 40.00 Product Totals:",
      detail(d1, "1", "Able", "1", "8", "Saw", "2.00", "14.95", "9.00", "40.00"),
      "TotalLevel1 40.00 Order Totals:", "TotalLevel2 40.00 Customer Totals:", "TotalLevel3 40.00 Product Totals:",
      "TotalLevel4 80.00 Date Totals:",
      detail(d2, "1", "Able", "2", "8", "Saw", "4.00", "14.95", "9.00", "80.00"),
      "TotalLevel1 80.00 Order Totals:", "TotalLevel2 80.00 Customer Totals:", "TotalLevel3 80.00 Product Totals:",
      "TotalLevel4 80.00 Date Totals:", "TotalLevel5 160.00 Final Totals",
  };
  EXPECT_EQ(bandLines(print(rp)), want);

  // The summary groups the same entries by product alone, across dates: product 7 gives 10 + 30 =
  // 40 and product 8 gives 40 + 80 = 120, from two records each. Quantity 3.00 is that of product
  // 7's last entry, not a sum.
  run([&] { rp.fillSummary(); });
  // Product, its last entry's description, quantity, price and cost; the
  // total cost summed; the records.
  EXPECT_EQ(entryLines(rp.summaryEntries()),
            (std::vector<std::string>{"\"7\",\"Hammer\",3.00,14.95,4.00,40.00,2",
                                      "\"8\",\"Saw\",4.00,14.95,9.00,120.00,2"}));
  // The report's total must equal the summary's rows, 40 + 120, and still be there after printing
  // and summarising.
  EXPECT_EQ(rp.total("TotalCost"), rt::Dec(160));
  EXPECT_EQ(rp.totalRecords(), 4);
}

// Four customers with 12 lines each give 48 possible entries, so a count shows how far the range
// or the sample reached.
TEST_F(InvoiceReportsTest, CustomerNumberRangeIsNumericAndTheSamplePageHolds31) {
  product(7, "Hammer");
  for (int c = 8; c <= 11; ++c) {
    customer(c, "A", "B");
    order(c, 1, kFeb27);
    for (int i = 1; i <= 12; ++i) line(c, 1, i, 7, 1, "1.00");
  }
  // The sample takes records in numeric key order: 12 of customer 8, 12 of customer 9, then 7 of
  // customer 10 make 31, and customer 11 is not reached. Names are listed in text order, where
  // "10" comes before "8".
  struct Case {
    const char* from;
    const char* to;
    bool sample;
    std::vector<std::string> customers;  // "" for the reversed range
    size_t entries;
  } cases[] = {
      {"9", "10", false, {"10", "9"}, 24},  // in report order the numbers sort as text
      {"10", "", false, {"10", "11"}, 24},  // an empty end: to the last customer
      {"", "", true, {"10", "8", "9"}, 31},
      {"10", "9", false, {}, 0},
      {"12", "", false, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + ".." + c.to);
    ReportProgram rp(inv::fourTotalLevelsDesc());
    rp.values().range = {c.from, c.to};
    rp.values().sampleOnly = c.sample;
    bool accepted = false;
    Gathered g = Gathered::Failed;
    // Limits are checked before gathering, and a refused range must not gather at all.
    run([&] {
      accepted = rp.checkLimits();
      if (accepted) g = rp.gather();
    });
    // Two cases yield no entries for different reasons: 10 to 9 is refused by checkLimits, while
    // 12 onwards is a valid range with no customer in it. Each has its own message.
    if (c.customers.empty()) {
      EXPECT_EQ(answered(ui::Ok), std::string(" / ") +
                                      (accepted ? "No data available" : "Error.  Starting value > ending value."));
      EXPECT_EQ(accepted, std::string(c.from) == "12");
      continue;
    }
    ASSERT_EQ(g, Gathered::Entries);
    ASSERT_EQ(rp.entries().records(), c.entries);
    std::vector<std::string> seen;
    const rt::EntryQueue& q = rp.entries();
    // Entries are counted from 1, so the last index is records() itself.
    for (size_t i = 1; i <= q.records(); ++i) {
      std::string n = rt::fieldText(q.layout(), q.layout().field("CustNumber"), q.at(i));
      if (std::find(seen.begin(), seen.end(), n) == seen.end()) seen.push_back(n);
    }
    // The entries come in report order, by date and product first; sorting the numbers as text
    // makes them comparable with the expected list.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, c.customers);
  }
}

// The name and description hold a comma, an apostrophe and double quotes. Text is always put in
// quotes and an inner double quote is doubled, while numbers and the date's day number stand bare.
// The heading line ends in a comma, the data lines do not.
TEST_F(InvoiceReportsTest, ExportsWriteTheirHeadingsAndQuoteText) {
  customer(9, "Ada", "O'Hara, \"Jr\"");
  product(12, "Hammer, 16 oz");
  order(9, 3, kFeb27);
  line(9, 3, 1, 12, 2, "31.69");
  struct Case {
    const rt::ReportProgramDesc& (*desc)();
    std::string want;
  } cases[] = {
      {inv::ordersByCustomerDesc,
       "OrderDate,CustNumber,LastName,OrderNumber,ProductNumber,Description,QuantityOrdered,TotalCost,\r\n" +
           std::to_string(kFeb27) + ",\"9\",\"O'Hara, \"\"Jr\"\"\",\"3\",\"12\",\"Hammer, 16 oz\",2.00,31.69\r\n"},
      {inv::productListDesc,
       "ProductNumber,ProductSKU,Description,Price,QuantityInStock,ReorderQuantity,Cost,\r\n"
       "\"12\",\"HW-12\",\"Hammer, 16 oz\",14.95,120.00,24.00,7.20\r\n"},
      {inv::fourTotalLevelsDesc,
       "OrderDate,CustNumber,LastName,City,State,OrderNumber,ProductNumber,Description,QuantityOrdered,Price,Cost,"
       "TotalCost,\r\n" +
           std::to_string(kFeb27) +
           ",\"9\",\"O'Hara, \"\"Jr\"\"\",\"Tampa\",\"FL\",\"3\",\"12\",\"Hammer, 16 oz\",2.00,14.95,7.20,31.69\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.desc().procedure);
    ReportProgram rp(c.desc());
    ASSERT_EQ(gather(rp), Gathered::Entries);
    rp.values().csvFid = "out.csv";
    bool written = false;
    // Each case writes the same file name, so the old file is removed first; a failed export could
    // otherwise be compared with an earlier one.
    std::filesystem::remove("out.csv");
    run([&] { written = rp.exportEntries(); });
    EXPECT_TRUE(written);
    // Binary mode keeps the \r\n line ends as written on every platform.
    std::ifstream in("out.csv", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), c.want);
  }
  // The customer list is left out of the cases above because its description has no export.
  EXPECT_FALSE(inv::customerListDesc().exportTo.has_value()) << "its Export button does nothing";
}

TEST_F(InvoiceReportsTest, NoDetailLinesSayNoDataAvailable) {
  for (const auto& r : inv::invoiceReports()) {
    // Only the reports that run over the detail file are meant here; the other two read customers
    // and products.
    if (std::string(r.procedure) == "CustomerListReport" || std::string(r.procedure) == "ProductListReport") continue;
    SCOPED_TRACE(r.procedure);
    ReportProgram rp(r.desc());
    // Starts as Entries so that NoData must come from the call itself.
    Gathered g = Gathered::Entries;
    run([&] { g = rp.gather(); });
    EXPECT_EQ(answered(ui::Ok), " / No data available");
    EXPECT_EQ(g, Gathered::NoData);
  }
}

// Runs two copies of one report through their windows, each in its own thread of the interface, to
// show that the shared description and the global records do not let one disturb the other.
TEST_F(InvoiceReportsTest, TwoInstancesOfOneReportRunAtOnce) {
  oneOfEach();
  std::vector<Document> printed;
  // The callback holds a reference to the local vector, so it has to be taken out again before
  // this test returns.
  rt::report::setPreviewer([&](const Document& d) { printed.push_back(d); });
  // Found once by menu text and once by procedure name in lower case; both must lead to the same
  // table row.
  const auto* r = inv::findInvoiceReport("Test Four Total Levels");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(inv::findInvoiceReport("fourtotallevelsreport"), r);
  rt::ui::start([] { inv::FourTotalLevelsReport(); });
  rt::ui::start([] { inv::FourTotalLevelsReport(); });
  user.settle();
  // Both start windows must be open before either is answered, or the runs would merely follow one
  // another.
  std::vector<ui::WindowId> starts;
  for (const auto& [id, w] : ui.windows())
    if (w.desc.title == "REPORT ROUTINE") starts.push_back(id);
  ASSERT_EQ(starts.size(), 2u);
  // The newer one takes its turn first; each gathers and prints on its own.
  for (int i = 0; i < 2; ++i) {
    user.waitForWindow("REPORT ROUTINE").press("?OkButton");
    auto pv = user.waitForWindow("PREVIEW REPORT DATA");
    // One row each: neither run may have picked up the other's entry.
    EXPECT_EQ(pv.rows("?DetailList").size(), 1u);
    pv.press("?PrintButton");
    pv.press("?CancelReportButton");
  }
  user.finish();
  rt::report::setPreviewer(nullptr);
  ASSERT_EQ(printed.size(), 2u);
  // Equal band lines show that totals, too, were kept apart; a shared sum would double in one of
  // them.
  EXPECT_EQ(bandLines(printed[0]), bandLines(printed[1]));
}

}  // namespace
