/*
 * Builds the descriptions of four printed reports and starts a report program over each. A builder
 * lists its columns and hands them to describe, which lays out page, header, detail band and
 * preview from that one list; the builder then adds what is its own, such as links, sort order,
 * total levels, export heading or summary. Names tie the parts together: a member's name comes
 * back in the "DQ:" and "TL" fields, the sort order and the levels, so a rename must reach them
 * all. The accessors build each description once and keep it, and the menu table points at the
 * accessors.
 */
#include "invoice/reports/reports.h"

#include "runtime/data/fields.h"

#include <string>

namespace inv {

namespace {

using rt::ReportProgramDesc;
using rt::RpBand;
using rt::RpItem;
using rt::RpMember;
using rt::report::Align;
using rt::report::Rect;

// Fonts are text of one form, FONT('face',size,,FONT:style). The header's is put together in
// describe, because its size differs between reports.
const char* const kDetailFont = "FONT('Courier New',8,,FONT:regular)";
const char* const kTotalFont = "FONT('Courier New',8,,FONT:bold)";
const char* const kTitleFont = "FONT('Courier New',12,,FONT:bold)";

// One column of a report: the member it prints, its heading and its
// picture, each at its x.
struct Column {
  RpMember member;
  const char* heading;  // "" for none
  // Heading and value each have their own x, counted from the band's left edge at 500: 488 lands
  // at 988 on the page. ZipCode shows the two apart, its heading at 5684 and its value at 5490.
  int headingX;
  const char* picture;
  int x;
};

// Numbers and dates stand on the right edge of their picture.
Align alignOf(std::string_view picture) {
  // The letter after the @ decides, in either case, since | 0x20 turns 'D' into 'd': "@D1" and
  // "@n-9.2" go right, "@s16" goes left. A picture too short to have that letter counts as text,
  // so picture[1] is not read past the end.
  char kind = picture.size() > 1 ? char(picture[1] | 0x20) : 's';
  return kind == 'n' || kind == 'd' ? Align::Right : Align::Left;
}

// Callers name just the fields that leave these defaults. previewWidth is given to every preview
// column alike.
struct Page {
  bool landscape = false;
  int headerPoints = 9;
  int previewWidth = 0;
};

// What the four share: the start window's caption, the page with its
// header, the detail band, the footer and the preview list.
ReportProgramDesc describe(const char* procedure, const char* title, const char* mainFile, const char* key,
                           const std::vector<Column>& columns, Page page) {
  ReportProgramDesc d;
  d.procedure = procedure;
  d.title = title;
  d.startCaption = "REPORT ROUTINE";
  d.mainFile = mainFile;
  d.key = key;
  // One width serves the area, header, title, lines and footer, so they stay flush in both
  // orientations.
  const int w = page.landscape ? 10000 : 7500;
  d.report.orientation = page.landscape ? rt::report::Orientation::Landscape : rt::report::Orientation::Portrait;
  d.report.area = {500, 1500, w, page.landscape ? 6500 : 9000};
  d.report.font = kDetailFont;

  RpBand& h = d.report.header;
  // The header ends where the area begins, 500 + 1000 = 1500, so a change to one has to move the
  // other.
  h.at = Rect{500, 500, w, 1000};
  h.font = "FONT('Courier New'," + std::to_string(page.headerPoints) + ",,FONT:bold)";
  RpItem t = RpItem::label(title, 0, 63, kTitleFont);
  // Widening the label to the whole band is what makes the centring work across the page instead
  // of within a small box at x 0.
  t.at.w = w;
  t.align = Align::Center;
  // The page label and number are set back from the right edge and follow the width: the label
  // stands at 7500 - 800 = 6700 in portrait and at 9200 in landscape.
  h.items = {t,
             RpItem::label("Date:", 21, 250),
             RpItem::field("@d1", "RPT:Date", 600, 250),
             RpItem::label("Page:", w - 800, 250),
             RpItem::pageNo("@n3", w - 500, 250),
             RpItem::line({10, 656, w, 0})};
  // A column without a heading stands under its neighbour's, as LastName does beside "Customer".
  // Headings at y 677 lie between the lines at 656 and 854.
  for (const Column& c : columns)
    if (*c.heading) h.items.push_back(RpItem::label(c.heading, c.headingX, 677));
  h.items.push_back(RpItem::line({0, 854, w, 0}));

  d.report.detail.height = 177;
  d.report.detail.font = kDetailFont;
  // Member and printed field are added in the same pass. The field reads the gathered entry, "DQ:"
  // plus the member's name, and not the file field that filled the member.
  for (const Column& c : columns) {
    d.members.push_back(c.member);
    d.report.detail.items.push_back(RpItem::field(c.picture, "DQ:" + c.member.name, c.x, 0, alignOf(c.picture)));
  }
  d.report.footer.at = Rect{500, 9000, w, 1000};

  // The preview shows every member as text, headed by its name.
  for (const Column& c : columns) d.preview.columns.push_back({c.member.name, page.previewWidth, "@s20", c.member.name});
  // Both buttons start without sort members; fourTotalLevels replaces the list with its own.
  d.preview.sortButtons = {{"ByField1", {}}, {"ByField2", {}}};
  d.preview.closeCaption = "Cancel";
  return d;
}

// Gives the total bands of both reports with levels one height and font. The items come by value
// so that a caller can move its vector in.
RpBand totalBand(std::vector<RpItem> items) {
  RpBand b;
  b.height = 604;
  b.font = kTotalFont;
  b.items = std::move(items);
  return b;
}

// Reads a single file, so it needs no links, and it sets no exportTo, which the tests rely on.
ReportProgramDesc customerList() {
  ReportProgramDesc d = describe(
      "CustomerListReport", "Customer Name And Address List", "Customers", "CUS:KeyCustNumber",
      {
          {RpMember::text("CustNumber", 4, "CUS:CustNumber"), "No", 0, "@s4", 0},
          {RpMember::text("FirstName", 20, "CUS:FirstName"), "FirstName", 488, "@s16", 488},
          {RpMember::text("LastName", 25, "CUS:LastName"), "LastName", 1687, "@s16", 1687},
          {RpMember::text("Address1", 35, "CUS:Address1"), "Address", 2886, "@s16", 2875},
          {RpMember::text("City", 25, "CUS:City"), "City", 4085, "@s16", 4085},
          {RpMember::text("State", 2, "CUS:State"), "ST", 5281, "@s2", 5302},
          {RpMember::text("ZipCode", 10, "CUS:ZipCode"), "Zip", 5684, "@s10", 5490},
          {RpMember::text("PhoneNumber", 10, "CUS:PhoneNumber"), "Phone", 6573, "@s10", 6271},
      },
      {.headerPoints = 10, .previewWidth = 40});
  // Six columns over the first six members.
  d.preview.columns.resize(6);
  // Preview columns stand in member order, so index i is member i. ZipCode and PhoneNumber leave
  // the preview only; the detail band still prints them.
  for (size_t i = 0; i < 6; ++i) d.preview.columns[i].heading = "Field " + std::to_string(i + 1);
  return d;
}

// Runs over the detail lines and draws the date, name and description from three linked files.
// Only the members marked total() have sums for the "TL" fields below.
ReportProgramDesc ordersByCustomer() {
  ReportProgramDesc d = describe(
      "OrdersByCustomerReport", "Orders by Customer In Date", "Detail", "DTL:KeyDetails",
      {
          {RpMember::longInt("OrderDate", "ORD:OrderDate"), "Date", 0, "@D1", 0},
          {RpMember::text("CustNumber", 4, "DTL:CustNumber"), "Customer", 771, "@n4", 625},
          {RpMember::text("LastName", 25, "CUS:LastName"), "", 0, "@s15", 1073},
          {RpMember::text("OrderNumber", 4, "DTL:OrderNumber"), "Order", 2271, "@n5", 2260},
          {RpMember::text("ProductNumber", 4, "DTL:ProductNumber"), "Product", 2958, "@n5", 2969},
          {RpMember::text("Description", 35, "PRO:Description"), "", 0, "@s15", 3500},
          {RpMember::decimal("QuantityOrdered", 9, 2, "DTL:QuantityOrdered").total(), "Qty Ordered", 4896, "@n-9.2",
           4979},
          {RpMember::decimal("TotalCost", 13, 2, "DTL:TotalCost").total(), "TotalCost", 6313, "@n-12.2", 6042},
      },
      {.previewWidth = 63});
  // Each pair gives the linked file's key field, then the field that supplies its value. Orders is
  // linked from the detail record because OrderDate takes part in the sort. LastName and
  // Description take part in no sort or level, so their links can wait until after gathering and
  // take their keys from the entry.
  d.links = {
      rt::RpLink::by("Orders", "ORD:KeyCustOrderNumber",
                     {{"ORD:CustNumber", "DTL:CustNumber"}, {"ORD:OrderNumber", "DTL:OrderNumber"}}),
      rt::RpLink::by("Products", "PRO:KeyProductNumber", {{"PRO:ProductNumber", "DQ:ProductNumber"}}).afterGathering(),
      rt::RpLink::by("Customers", "CUS:KeyCustNumber", {{"CUS:CustNumber", "DQ:CustNumber"}}).afterGathering(),
  };
  d.reportOrder = {"CustNumber", "OrderDate"};
  // Here n must be the level's place in d.levels counted from 1, since it picks that level's sums:
  // level 2 prints "TL2:QuantityOrdered" and "TL2:TotalCost".
  auto level = [](int n, const char* stars) {
    std::string tl = "TL" + std::to_string(n) + ":";
    std::vector<RpItem> items = {RpItem::field("@n-9.2", tl + "QuantityOrdered", 4979, 198, Align::Right),
                                 RpItem::field("@n-12.2", tl + "TotalCost", 6000, 198, Align::Right)};
    if (*stars) items.push_back(RpItem::label(stars, 4500, 177));
    return totalBand(std::move(items));
  };
  d.levels = {{{"CustNumber"}, level(1, "")}, {{"OrderDate"}, level(2, "**")}, {{}, level(3, "***")}};
  // The heading is fixed text, so it has to follow the column list by hand: same members, same
  // order.
  d.exportTo = rt::RpExport{
      "OrderDate,CustNumber,LastName,OrderNumber,ProductNumber,Description,QuantityOrdered,TotalCost,"};
  return d;
}

ReportProgramDesc productList() {
  ReportProgramDesc d = describe(
      "ProductListReport", "Product Price List", "Products", "PRO:KeyProductNumber",
      {
          {RpMember::text("ProductNumber", 4, "PRO:ProductNumber"), "No", 0, "@n4", 0},
          {RpMember::text("ProductSKU", 10, "PRO:ProductSKU"), "SKU", 448, "@s10", 427},
          {RpMember::text("Description", 35, "PRO:Description"), "Description", 1500, "@s20", 1292},
          {RpMember::decimal("Price", 9, 2, "PRO:Price"), "Price", 3042, "@n-9.2", 2760},
          {RpMember::decimal("QuantityInStock", 9, 2, "PRO:QuantityInStock"), "On Hand", 3979, "@n-9.2", 3771},
          {RpMember::decimal("ReorderQuantity", 9, 2, "PRO:ReorderQuantity"), "Reorder Qty", 5073, "@n-9.2", 5135},
          {RpMember::decimal("Cost", 9, 2, "PRO:Cost"), "Cost", 6635, "@n-9.2", 6271},
      },
      {.previewWidth = 71});
  d.exportTo = rt::RpExport{"ProductNumber,ProductSKU,Description,Price,QuantityInStock,ReorderQuantity,Cost,"};
  return d;
}

// Price comes from the detail line but Cost from the product, so a later change of a product's
// price leaves the printed Price alone. TotalCost is the one member summed.
ReportProgramDesc fourTotalLevels() {
  ReportProgramDesc d = describe(
      "FourTotalLevelsReport", "Orders by Date, Product, Customer, Order", "Detail", "DTL:KeyDetails",
      {
          {RpMember::longInt("OrderDate", "ORD:OrderDate"), "Date", 10, "@d1", 0},
          {RpMember::text("CustNumber", 4, "DTL:CustNumber"), "Customer", 594, "@n6", 604},
          {RpMember::text("LastName", 25, "CUS:LastName"), "", 0, "@s18", 1154},
          {RpMember::text("City", 25, "CUS:City"), "City", 2552, "@s12", 2510},
          {RpMember::text("State", 2, "CUS:State"), "ST", 3730, "@s2", 3730},
          {RpMember::text("OrderNumber", 4, "DTL:OrderNumber"), "Order", 4218, "@n10", 3917},
          {RpMember::text("ProductNumber", 4, "DTL:ProductNumber"), "Product", 4875, "@n6", 4760},
          {RpMember::text("Description", 35, "PRO:Description"), "", 0, "@s20", 5302},
          {RpMember::decimal("QuantityOrdered", 9, 2, "DTL:QuantityOrdered"), "Qty Ordered", 6660, "@n-9.2", 6660},
          {RpMember::decimal("Price", 9, 2, "DTL:Price"), "Price", 7844, "@n-9.2", 7500},
          {RpMember::decimal("Cost", 9, 2, "PRO:Cost"), "Cost", 8656, "@n-9.2", 8313},
          {RpMember::decimal("TotalCost", 13, 2, "DTL:TotalCost").total(), "Total Cost", 9260, "@n-12.2", 9042},
      },
      {.landscape = true, .previewWidth = 42});
  // The limit tests the file field, not the text member, so 9 to 10 is a valid range although "9"
  // sorts after "10" as text. An empty end leaves that side open.
  d.range = rt::RpLimit{"DTL:CustNumber", "Value", "Starting Cust No:", "Ending Cust No:", "@s20", "", "",
                        "Error.  Starting value > ending value."};
  d.links = {
      rt::RpLink::by("Products", "PRO:KeyProductNumber", {{"PRO:ProductNumber", "DTL:ProductNumber"}}),
      rt::RpLink::by("Customers", "CUS:KeyCustNumber", {{"CUS:CustNumber", "DTL:CustNumber"}}),
      rt::RpLink::by("Orders", "ORD:KeyCustOrderNumber",
                     {{"ORD:CustNumber", "DTL:CustNumber"}, {"ORD:OrderNumber", "DTL:OrderNumber"}}),
  };
  // Outermost first; the levels below name the same members in reverse, innermost first. Keep the
  // two in step, or a total would close in the middle of its group.
  d.reportOrder = {"OrderDate", "ProductNumber", "CustNumber", "OrderNumber"};
  auto level = [](int n, const char* caption) {
    return totalBand({RpItem::field("@n-12.2", "TL" + std::to_string(n) + ":TotalCost", 9040, 198, Align::Right),
                      RpItem::label(caption, 7500, 177)});
  };
  // A change in an outer member closes the inner levels first: a new product within a date prints
  // order, customer and product totals, in that order. The level with no member covers the whole
  // report and prints last.
  d.levels = {{{"OrderNumber"}, level(1, "Order Totals:")},
              {{"CustNumber"}, level(2, "Customer Totals:")},
              {{"ProductNumber"}, level(3, "Product Totals:")},
              {{"OrderDate"}, level(4, "Date Totals:")},
              {{}, level(5, "Final Totals")}};
  d.preview.sortButtons = {{"ByField1", {"OrderDate"}}, {"ByField2", {"CustNumber"}}};
  d.exportTo = rt::RpExport{
      "OrderDate,CustNumber,LastName,City,State,OrderNumber,ProductNumber,Description,QuantityOrdered,Price,Cost,"
      "TotalCost,"};
  // One summary row per product. TotalCost is added up, while the other members keep the values of
  // the group's last entry. "Records" is no member; it shows how many entries fell into the group.
  rt::RpSummary s;
  s.members = {"ProductNumber", "Description", "QuantityOrdered", "Price", "Cost", "TotalCost"};
  s.group = {"ProductNumber"};
  s.sums = {"TotalCost"};
  s.columns = {{"Product", 43, "@s20", "ProductNumber"},    {"Description", 43, "@s20", "Description"},
               {"Ordered", 43, "@n-12.2", "QuantityOrdered", true}, {"Price", 43, "@n-12.2", "Price", true},
               {"Cost", 43, "@n-12.2", "Cost", true},        {"TotalCost", 43, "@n-14.2", "TotalCost", true},
               {"Records", 43, "@n8", "Records", true}};
  d.summary = s;
  return d;
}

}  // namespace

// The local static is built on the first call, once even if two threads arrive together, and lives
// until the program ends. Callers may therefore keep the reference.
const rt::ReportProgramDesc& customerListDesc() {
  static const ReportProgramDesc d = customerList();
  return d;
}
const rt::ReportProgramDesc& ordersByCustomerDesc() {
  static const ReportProgramDesc d = ordersByCustomer();
  return d;
}
const rt::ReportProgramDesc& productListDesc() {
  static const ReportProgramDesc d = productList();
  return d;
}
const rt::ReportProgramDesc& fourTotalLevelsDesc() {
  static const ReportProgramDesc d = fourTotalLevels();
  return d;
}

// Each start makes a report program of its own over the shared constant description, so two runs
// of one report do not mix their entries.
void CustomerListReport() { rt::ReportProgram(customerListDesc()).run(); }
void OrdersByCustomerReport() { rt::ReportProgram(ordersByCustomerDesc()).run(); }
void ProductListReport() { rt::ReportProgram(productListDesc()).run(); }
void FourTotalLevelsReport() { rt::ReportProgram(fourTotalLevelsDesc()).run(); }

// Holds accessors rather than descriptions, so listing the menu builds none of them.
const std::vector<InvoiceReport>& invoiceReports() {
  static const std::vector<InvoiceReport> r = {
      {"CustomerListReport", "Customer List", customerListDesc},
      {"OrdersByCustomerReport", "Orders By Customer", ordersByCustomerDesc},
      {"ProductListReport", "Product List", productListDesc},
      {"FourTotalLevelsReport", "Test Four Total Levels", fourTotalLevelsDesc},
  };
  return r;
}

// Tries the procedure name, then the menu text, row by row, and returns the first match. The
// pointer goes into the static table and stays valid, so two lookups of one report compare equal.
const InvoiceReport* findInvoiceReport(std::string_view name) {
  for (const InvoiceReport& r : invoiceReports())
    if (rt::compareTextNoCase(name, r.procedure) == 0 || rt::compareTextNoCase(name, r.menuText) == 0) return &r;
  return nullptr;
}

}  // namespace inv
