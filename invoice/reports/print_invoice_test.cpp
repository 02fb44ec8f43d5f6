// The invoice document's page model on small orders of our own.
#include "invoice/reports/print_invoice.h"

#include "invoice/data/line_amounts.h"
#include "invoice/data/test_support.h"
#include "invoice/orders/orders.h"
#include "runtime/core/picture.h"
#include "runtime/report/preview.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace inv;
using rt::Dec;
using rt::report::Document;
using rt::report::Page;
using rt::report::PageItem;

constexpr const char* kAddress35 = "1234 Northwest Longmeadow Parkway 9";  // 35 characters

// The helpers share the program's record buffers COM, CUS, ORD and DTL: each one clears a buffer,
// fills it and adds it to its file. The company is only filled in memory here, while customer 7
// becomes a stored record. Orders and lines hang together by customer and order number, so line()
// must be given the order number that order() got.
struct PrintInvoiceTest : inv::testing::InvoiceTest {
  PrintInvoiceTest() {
    COM = {};
    COM.Name = "Harbor Supply Co";
    COM.Address = "12 Dock Street";
    COM.City = "Tampa";
    COM.State = "FL";
    COM.ZipCode = "33602";
    COM.Phone = "8135550147";
    addProduct(1, "BOLT-10", "Hex bolt, zinc");
    addProduct(2, "NUT-10", "Hex nut");
    CUS = {};
    CUS.CustNumber = 7;
    CUS.FirstName = "Maeve";
    CUS.LastName = "O'Dowd";
    CUS.Company = "Dowd & Daughters";
    CUS.Address1 = kAddress35;
    CUS.City = "Orlando";
    CUS.State = "FL";
    CUS.ZipCode = "32801";
    EXPECT_TRUE(customers().file().add());
  }
  // An order of customer 7 shipped to Miami; its lines are added after.
  void order(int orderNo, int invoice) {
    // Clearing the whole buffer first keeps fields of an earlier order out of this one.
    ORD = {};
    ORD.CustNumber = 7;
    ORD.OrderNumber = orderNo;
    ORD.InvoiceNumber = invoice;
    ORD.OrderDate = rt::dayNumber(2024, 3, 1);
    ORD.ShipToName = "Maeve O'Dowd";
    ORD.ShipAddress1 = kAddress35;
    ORD.ShipCity = "Miami";
    ORD.ShipState = "FL";
    ORD.ShipZip = "33101";
    EXPECT_TRUE(orders().file().add());
  }
  // A line with its amounts as the line form computes them.
  DetailRec line(int orderNo, int lineNo, int product, const char* qty, const char* price, const char* tax,
                 const char* discount, bool backOrdered = false) {
    DTL = {};
    DTL.CustNumber = 7;
    DTL.OrderNumber = orderNo;
    DTL.LineNumber = lineNo;
    DTL.ProductNumber = product;
    DTL.QuantityOrdered = Dec::parse(qty);
    DTL.Price = Dec::parse(price);
    DTL.TaxRate = Dec::parse(tax);
    DTL.DiscountRate = Dec::parse(discount);
    DTL.BackOrdered = backOrdered;
    // The amounts have to be in DTL before the add, because the stored record and the returned
    // copy both take them from there. The tests compare the printed page with exactly these
    // figures.
    computeLineAmounts(DTL);
    EXPECT_TRUE(detail().file().add()) << detail().file().errorText();
    // The result is a copy, so it keeps its figures when the next call overwrites DTL.
    return DTL;
  }
  static Document print(int64_t invoice) {
    std::optional<InvoiceData> d = readInvoice(invoice);
    EXPECT_TRUE(d.has_value());
    // An unknown invoice fails the expectation above and yields a document without pages. The
    // callers assert the page count before touching a page, so they stop there instead of indexing
    // into nothing.
    return d ? invoiceDocument(*d) : Document{};
  }
  // The result may carry leading blanks from the width of the picture. Tests that compare it with
  // printed text cut them off first.
  static std::string fmt(const char* picture, const Dec& v) { return rt::Picture(picture).format(v); }
  static std::vector<std::string> texts(const Page& p, std::string_view band) {
    std::vector<std::string> out;
    for (const PageItem* t : p.texts(band)) out.push_back(t->text);
    return out;
  }
  // The whole text must be equal, so a value cut short or with something added counts as missing.
  static bool has(const Page& p, std::string_view band, const std::string& text) {
    std::vector<std::string> t = texts(p, band);
    return std::find(t.begin(), t.end(), text) != t.end();
  }
};

TEST_F(PrintInvoiceTest, EveryBlockPrintsInItsPlaceAndWhole) {
  order(1, 1042);
  line(1, 1, 1, "3", "10", "6", "10");
  Document doc = print(1042);
  ASSERT_EQ(doc.pages.size(), 1u);
  const Page& p = doc.pages[0];
  const PageItem* billTitle = p.findText("Bill To:");
  const PageItem* shipTitle = p.findText("Ship To:");
  ASSERT_TRUE(billTitle && shipTitle);
  // The two blocks stand side by side, bill-to on the left. The address check below relies on
  // their different x positions.
  EXPECT_LT(billTitle->box.x, shipTitle->box.x);

  for (const char* t : {"Harbor Supply Co", "12 Dock Street", "Tampa,  FL   33602", "Phone (813) 555-0147", "INVOICE"})
    EXPECT_TRUE(has(p, "Header", t)) << t;
  // The numbers sit on the rows of their labels.
  struct {
    const char* label;
    const char* value;
  } numbers[] = {{"Invoice Number:", "0001042"}, {"Order Date:", "03/01/2024"}, {"Customer Number:", "0000007"}};
  // Comparing y puts label and value on one row, and comparing x puts the value to the right of
  // its label, without fixing any coordinates.
  for (auto& n : numbers) {
    const PageItem* label = p.findText(n.label);
    const PageItem* value = p.findText(n.value);
    ASSERT_TRUE(label && value) << n.label;
    EXPECT_EQ(label->box.y, value->box.y) << n.label;
    EXPECT_GT(value->box.x, label->box.x) << n.label;
  }
  // Each address line under its own title: the apostrophe and all 35 characters kept.
  struct {
    const PageItem* title;
    std::vector<std::string> lines;
  } blocks[] = {{billTitle, {"Dowd & Daughters", "Maeve O'Dowd", kAddress35, "Orlando,  FL   32801"}},
                {shipTitle, {"Maeve O'Dowd", kAddress35, "Miami,  FL   33101"}}};
  for (auto& b : blocks) {
    // This starts at the title and moves down to each line found, so the lines must appear in the
    // listed order. A line printed above its predecessor is not accepted even when its text is
    // right.
    int y = b.title->box.y;
    for (const std::string& text : b.lines) {
      const PageItem* found = nullptr;
      // The x position tells the blocks apart: the name and the 35-character address occur in
      // both, and text alone could match the wrong one. The first match below y is kept.
      for (const PageItem* t : p.texts("Header"))
        if (t->text == text && t->box.x == b.title->box.x && t->box.y > y) found = found ? found : t;
      ASSERT_NE(found, nullptr) << b.title->text << " " << text;
      y = found->box.y;
    }
  }
  EXPECT_TRUE(has(p, "Footer", "Page 1 of 1"));
}

TEST_F(PrintInvoiceTest, LineAmountsAndTotalsAreTheLineFormsFigures) {
  order(1, 5);
  struct {
    const char *qty, *price, *tax, *discount;
    bool backOrdered;
  } cases[] = {
      {"3", "10", "6", "10", false},           // both rates: tax on the discounted amount
      {"2.5", "19.99", "7.5", "0", false},     // tax only, halves rounded
      {"1", "1234.56", "0", "12.5", true},     // discount only, back-ordered
      {"0.33", "0.01", "0", "0", false},       // rounds to nothing
  };
  std::vector<DetailRec> stored;
  // The sums are taken from the stored amounts, which are already rounded line by line. Totals
  // computed from unrounded products could differ by a cent.
  Dec tax, discount, cost;
  int n = 0;
  for (auto& c : cases) {
    ++n;
    // The product alternates with the line number: 1 + 1 % 2 gives product 2 for the first line, 1
    // + 2 % 2 gives product 1 for the second. Both descriptions are thus checked against their own
    // lines.
    stored.push_back(line(1, n, 1 + n % 2, c.qty, c.price, c.tax, c.discount, c.backOrdered));
    tax += Dec(stored.back().TaxPaid);
    discount += Dec(stored.back().Discount);
    cost += Dec(stored.back().TotalCost);
  }
  Document doc = print(5);
  ASSERT_EQ(doc.pages.size(), 1u);
  const Page& p = doc.pages[0];
  std::vector<const PageItem*> rows = p.texts("Line");
  // A line prints nine texts, one per column, and the back-order column counts even when it is
  // empty. That fixed stride is what lets row i start at index i * 9.
  ASSERT_EQ(rows.size(), stored.size() * 9);
  for (size_t i = 0; i < stored.size(); ++i) {
    const DetailRec& l = stored[i];
    const PageItem* const* r = &rows[i * 9];
    // The entries follow the columns from left to right, since they are compared by position.
    std::vector<std::string> want = {fmt("@n04", Dec(int64_t(l.LineNumber))), l.ProductNumber == 1 ? "BOLT-10" : "NUT-10",
                                     l.ProductNumber == 1 ? "Hex bolt, zinc" : "Hex nut",
                                     fmt("@n9.2B", Dec(l.QuantityOrdered)), fmt("@n$10.2B", Dec(l.Price)),
                                     fmt("@n$10.2B", Dec(l.Discount)), fmt("@n$10.2B", Dec(l.TaxPaid)),
                                     fmt("@n$14.2B", Dec(l.TotalCost)), l.BackOrdered ? "B/O" : ""};
    for (size_t k = 0; k < want.size(); ++k) {
      std::string got = r[k]->text;
      // Padding is removed on both sides, so only the figures are compared. For an empty or
      // all-blank text the search gives npos, and the erase then leaves an empty string.
      got.erase(0, got.find_first_not_of(' '));
      std::string w = want[k];
      w.erase(0, w.find_first_not_of(' '));
      EXPECT_EQ(got, w) << "line " << i + 1 << " column " << k;
      EXPECT_EQ(r[k]->box.y, r[0]->box.y);
    }
  }
  // A worked figure that does not depend on computeLineAmounts: 3 at 10 is 30, less 10% is 27,
  // plus 6% tax of 1.62 is 28.62.
  EXPECT_EQ(Dec(stored[0].TotalCost), Dec::parse("28.62"));
  std::vector<std::string> totals = texts(p, "Totals");
  for (const std::string& want : {fmt("@n$14.2", tax), fmt("@n$14.2", discount), fmt("@n$14.2", cost)}) {
    // The printed totals are searched for exact text, so the picture's padding has to go first.
    std::string w = want.substr(want.find_first_not_of(' '));
    EXPECT_TRUE(std::find(totals.begin(), totals.end(), w) != totals.end()) << w;
  }
  EXPECT_TRUE(has(p, "Totals", "B/O: back-ordered, shipped when in stock."));
}

TEST_F(PrintInvoiceTest, SixtyLinesSpreadOverPagesWithHeaderAndPageNOfNOnEach) {
  order(2, 77);
  // Each line costs 1 times 2.50 without tax or discount, so the sixty come to 150.00.
  for (int i = 1; i <= 60; ++i) line(2, i, 1, "1", "2.50", "0", "0");
  Document doc = print(77);
  const size_t pages = doc.pages.size();
  // How many lines fit on a page is left open; the order only has to need more than one.
  ASSERT_GE(pages, 2u);
  std::vector<std::string> numbers;
  for (size_t i = 0; i < pages; ++i) {
    const Page& p = doc.pages[i];
    for (const char* t : {"Harbor Supply Co", "INVOICE", "0000077", "Bill To:", "Ship To:", "Description", "Total"})
      EXPECT_TRUE(has(p, "Header", t)) << "page " << i + 1 << " " << t;
    const std::string footer = "Page " + std::to_string(i + 1) + " of " + std::to_string(pages);
    EXPECT_TRUE(has(p, "Footer", footer)) << footer;
    const PageItem* foot = p.findText(footer);
    ASSERT_NE(foot, nullptr);
    // The bottom edge of each line text must stay above the footer, otherwise a full page would
    // print over its page number.
    for (const PageItem* t : p.texts("Line")) EXPECT_LT(t->box.y + t->box.h, foot->box.y) << "page " << i + 1;
    std::vector<const PageItem*> rows = p.texts("Line");
    // The line number is the first of the nine texts in a row, so every ninth text is taken.
    // Collected over all pages, the numbers show whether a page break lost, repeated or reordered
    // a line.
    for (size_t k = 0; k < rows.size(); k += 9) numbers.push_back(rows[k]->text);
    // The two sides are equal when the band is empty on every page before the last and filled on
    // the last one.
    EXPECT_EQ(p.texts("Totals").empty(), i + 1 < pages) << "totals on the last page only";
  }
  ASSERT_EQ(numbers.size(), 60u);
  for (int i = 0; i < 60; ++i) EXPECT_EQ(numbers[i], fmt("@n04", Dec(i + 1)));
  EXPECT_TRUE(has(doc.pages.back(), "Totals", "$150.00"));
}

TEST_F(PrintInvoiceTest, AnOrderWithoutLinesPrintsItsHeaderAndZeroTotals) {
  order(3, 9);
  Document doc = print(9);
  ASSERT_EQ(doc.pages.size(), 1u);
  const Page& p = doc.pages[0];
  EXPECT_TRUE(has(p, "Header", "0000009"));
  EXPECT_TRUE(p.texts("Line").empty());
  EXPECT_TRUE(has(p, "NoLines", "This order has no lines."));
  std::vector<std::string> totals = texts(p, "Totals");
  // Tax, discount and cost each print as a zero amount instead of staying blank.
  EXPECT_EQ(std::count(totals.begin(), totals.end(), "$0.00"), 3);
  EXPECT_TRUE(has(p, "Footer", "Page 1 of 1"));
}

TEST_F(PrintInvoiceTest, ANumberNotOnFileHasNoInvoiceAndBuffersStayAsTheyWere) {
  order(1, 5);
  line(1, 1, 2, "1", "1", "0", "0");
  ORD.InvoiceNumber = 5;
  // The fetch makes the order the current record in ORD. readInvoiceOfOrder() below takes no
  // number and works from that record.
  ASSERT_EQ(orders().tryFetch("ORD:InvoiceNumberKey"), rt::Level::Benign);
  // Customer and line buffers are blanked after the order was found, so a record left behind by
  // reading the invoice would show up as a number other than 0.
  CUS = {};
  DTL = {};
  // These two texts are markers: building the invoice's address lines must not leave its own
  // results in the shared fields.
  GLOT.ShipCSZ = "shown ship-to";
  GLOT.CusCSZ = "shown customer";
  // The snapshot covers the whole order buffer, so a change to any field is noticed after the
  // failed read as well as after the successful one.
  const std::string ord = orders().saveBuffer();
  EXPECT_FALSE(readInvoice(6).has_value());
  EXPECT_EQ(orders().saveBuffer(), ord);
  InvoiceData d = readInvoiceOfOrder();
  EXPECT_EQ(d.invoiceNumber, 5);
  EXPECT_EQ(d.lines.size(), 1u);
  EXPECT_EQ(orders().saveBuffer(), ord);
  EXPECT_EQ(CUS.CustNumber, 0);
  EXPECT_EQ(DTL.LineNumber, 0);
  EXPECT_EQ(GLOT.ShipCSZ.str(), "shown ship-to");
  EXPECT_EQ(GLOT.CusCSZ.str(), "shown customer");
}

TEST_F(PrintInvoiceTest, TheOrdersBrowsePrintsTheHighlightedOrderThroughThePreview) {
  order(1, 1042);
  line(1, 1, 1, "3", "10", "6", "10");
  order(2, 1043);
  line(2, 1, 2, "5", "2.50", "0", "0", true);
  addCustomer(8, "Ordless");
  std::vector<Document> previewed;
  rt::report::setPreviewer([&](const Document& d) { previewed.push_back(d); });
  // The previewer refers to a local vector, so it must be removed before that vector goes. The
  // guard is declared later and therefore destroyed first, also when a failed ASSERT leaves the
  // test early.
  struct Reset {
    ~Reset() { rt::report::setPreviewer({}); }
  } reset;
  auto trimmed = [](std::string s) { return s.erase(0, s.find_first_not_of(' ')); };

  CUS.CustNumber = 7;
  // The browse shows the orders of the customer in CUS, so the record is fetched before the browse
  // starts.
  ASSERT_EQ(customers().fetch("CUS:KeyCustNumber"), rt::Level::Benign);
  rt::ui::start(BrowseOrders);
  auto w = user.waitForWindow("Browse Orders for a Customer");
  // The second row is invoice 1043. Choosing it shows that the button prints the highlighted order
  // and not simply the customer's first.
  w.chooseRow("?BROWSE:1", 2);
  w.press("?PRINTINVOICE");
  ASSERT_EQ(previewed.size(), 1u);
  const Page& p = previewed[0].pages.at(0);
  EXPECT_TRUE(has(p, "Header", "0001043"));
  EXPECT_FALSE(has(p, "Header", "0001042"));
  EXPECT_TRUE(has(p, "Header", "Miami,  FL   33101")) << "the ship-to line the browse shows";
  EXPECT_TRUE(has(p, "Line", "B/O"));
  // The invoice's total is the browse's, and the browse keeps its order.
  EXPECT_EQ(trimmed(w.text("?TOTALCOST")), "$12.50");
  // 5 at 2.50 without tax or discount is 12.50, the same amount the browse window shows.
  EXPECT_TRUE(has(p, "Totals", "$12.50"));
  EXPECT_EQ(trimmed(w.text("?ORD:INVOICENUMBER")), "0001043");
  w.close();

  // A customer without orders has no invoice to print.
  CUS.CustNumber = 8;
  ASSERT_EQ(customers().fetch("CUS:KeyCustNumber"), rt::Level::Benign);
  rt::ui::start(BrowseOrders);
  auto none = user.waitForWindow("Browse Orders for a Customer");
  EXPECT_FALSE(none.enabled("?PRINTINVOICE"));
  none.close();
  // The count still stands at one, from the first browse.
  EXPECT_EQ(previewed.size(), 1u);
}

}  // namespace
