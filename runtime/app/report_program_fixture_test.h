// A small sales data set for the report program's tests, and two report
// descriptions over it: one with four total levels, links read while
// gathering, a buyer-number range and a summary; one whose product and
// buyer are read after gathering.
//
//   Buyer   (BUY)  No; Name; City
//   Sale    (SAL)  BuyerNo + SaleNo; Day (a day number)
//   Line    (LIN)  BuyerNo + SaleNo + LineNo; ProductNo; Qty; Amount
//   Product (PRD)  No; Name; Cost
#pragma once

#include "demo_files_test.h"

#include "runtime/app/report_program.h"
#include "runtime/core/datetime.h"
#include "runtime/report/preview.h"

#include <string>
#include <vector>

namespace sales {

#pragma pack(push, 1)
// Builds a small set of sales files and two report descriptions for testing the report runtime.
// Each record type has one global buffer and a layout that gives its fields and key their names;
// the descriptions use those names as plain strings, such as LIN:BuyerNo, so a renamed field has
// to change in the record, the layout and the descriptions together. The helpers of Files fill a
// buffer and add it as a record. ReportTest holds the files open for one test and collects the
// documents its reports print.
struct BuyerRec {
  rt::Long No;
  rt::String<20> Name;
  rt::String<15> City;
};
struct SaleRec {
  rt::Long BuyerNo;
  rt::Long SaleNo;
  rt::Long Day;
};
struct LineRec {
  rt::Long BuyerNo;
  rt::Long SaleNo;
  rt::Short LineNo;
  rt::Long ProductNo;
  rt::Decimal<4, 2> Qty;
  rt::Decimal<6, 2> Amount;
};
struct ProductRec {
  rt::Long No;
  rt::String<20> Name;
  rt::Decimal<4, 2> Cost;
};
#pragma pack(pop)

// As inline variables these are one object each for all source files that include the header.
// Files passes their addresses to the file managers, so a value set here is what the next add()
// writes.
inline BuyerRec BUY;
inline SaleRec SAL;
inline LineRec LIN;
inline ProductRec PRD;

// Built at the first call and returned by reference from then on. The prefix BUY tells this KeyNo
// from the product's key of the same name, so links write BUY:KeyNo.
inline const rt::Layout& buyerLayout() {
  static const rt::Layout l = rt::LayoutBuilder<BuyerRec>("Buyer", "BUY")
                                  .field("No", &BuyerRec::No)
                                  .field("Name", &BuyerRec::Name)
                                  .field("City", &BuyerRec::City)
                                  .key("KeyNo", {"No"}, rt::KeyUnique)
                                  .build();
  return l;
}
// The one key of the four declared without KeyUnique, so the layout itself does not ask for one
// sale per buyer and number.
inline const rt::Layout& saleLayout() {
  static const rt::Layout l = rt::LayoutBuilder<SaleRec>("Sale", "SAL")
                                  .field("BuyerNo", &SaleRec::BuyerNo)
                                  .field("SaleNo", &SaleRec::SaleNo)
                                  .field("Day", &SaleRec::Day)
                                  .key("KeyBuyerSale", {"BuyerNo", "SaleNo"})
                                  .build();
  return l;
}
inline const rt::Layout& lineLayout() {
  static const rt::Layout l = rt::LayoutBuilder<LineRec>("Line", "LIN")
                                  .field("BuyerNo", &LineRec::BuyerNo)
                                  .field("SaleNo", &LineRec::SaleNo)
                                  .field("LineNo", &LineRec::LineNo)
                                  .field("ProductNo", &LineRec::ProductNo)
                                  .field("Qty", &LineRec::Qty)
                                  .field("Amount", &LineRec::Amount)
                                  .key("KeyLines", {"BuyerNo", "SaleNo", "LineNo"}, rt::KeyUnique)
                                  .build();
  return l;
}
inline const rt::Layout& productLayout() {
  static const rt::Layout l = rt::LayoutBuilder<ProductRec>("Product", "PRD")
                                  .field("No", &ProductRec::No)
                                  .field("Name", &ProductRec::Name)
                                  .field("Cost", &ProductRec::Cost)
                                  .key("KeyNo", {"No"}, rt::KeyUnique)
                                  .build();
  return l;
}

struct Files {
  rt::FileManager buyers{buyerLayout(), &BUY};
  rt::FileManager sales{saleLayout(), &SAL};
  rt::FileManager lines{lineLayout(), &LIN};
  rt::FileManager products{productLayout(), &PRD};

  Files() {
    for (auto* f : {&buyers, &sales, &lines, &products}) {
      rt::registerFile(*f);
      f->open();
    }
  }
  ~Files() { rt::shutDownFiles(); }

  // ASSERT_TRUE leaves only this helper when the add fails: the test is marked as failed, but its
  // next statement still runs. The same holds for the other three helpers.
  void buyer(int no, const char* name, const char* city = "Tampa") {
    BUY.No = no;
    BUY.Name = name;
    BUY.City = city;
    ASSERT_TRUE(buyers.file().add()) << buyers.file().errorText();
  }
  void product(int no, const char* name, const char* cost = "1.00") {
    PRD.No = no;
    PRD.Name = name;
    PRD.Cost = rt::Dec::parse(cost);
    ASSERT_TRUE(products.file().add()) << products.file().errorText();
  }
  // Like the other helpers, this checks no number against another file, so records can be added in
  // any order and a line may name a sale or product that does not exist.
  void sale(int buyer, int no, int64_t day) {
    SAL.BuyerNo = buyer;
    SAL.SaleNo = no;
    SAL.Day = day;
    ASSERT_TRUE(sales.file().add()) << sales.file().errorText();
  }
  void line(int buyer, int sale, int no, int product, const char* qty, const char* amount) {
    LIN.BuyerNo = buyer;
    LIN.SaleNo = sale;
    LIN.LineNo = no;
    LIN.ProductNo = product;
    LIN.Qty = rt::Dec::parse(qty);
    LIN.Amount = rt::Dec::parse(amount);
    ASSERT_TRUE(lines.file().add()) << lines.file().errorText();
  }
};

inline const std::string kFont = "FONT('Courier New',8,,FONT:regular)";
inline const std::string kBold = "FONT('Courier New',8,,FONT:bold)";

// The page header of both descriptions: title, date, page, lines, headings.
inline rt::RpBand header(const std::string& title, const std::vector<std::pair<std::string, int>>& headings) {
  rt::RpBand h;
  // The band starts at 500 and is 1000 high, so it ends at 1500, where the area of both
  // descriptions begins. The headings at 677 fall between the two lines at 656 and 854; these
  // numbers have to move together.
  h.at = rt::report::Rect{500, 500, 7500, 1000};
  h.font = "FONT('Courier New',9,,FONT:bold)";
  h.items = {rt::RpItem::label(title, 2000, 63, "FONT('Courier New',12,,FONT:bold)"),
             rt::RpItem::label("Date:", 21, 250),
             rt::RpItem::field("@d1", "RPT:Date", 600, 250),
             rt::RpItem::label("Page:", 6700, 250),
             rt::RpItem::pageNo("@n3", 7000, 250),
             rt::RpItem::line({10, 656, 7500, 0}),
             rt::RpItem::line({0, 854, 7500, 0})};
  for (const auto& [text, x] : headings) h.items.push_back(rt::RpItem::label(text, x, 677));
  return h;
}

// The number is the level's place in d.levels counted from one, because source() looks up
// TL2:Amount in levels[1]. Amount has to be a member marked total(), or the description is
// refused. An empty caption adds no label; a null one is not allowed, as its first character is
// read.
inline rt::RpBand totalBand(int n, const char* caption) {
  rt::RpBand b;
  b.height = 604;
  b.font = kBold;
  b.items = {rt::RpItem::field("@n-12.2", "TL" + std::to_string(n) + ":Amount", 6000, 198, rt::report::Align::Right)};
  if (*caption) b.items.push_back(rt::RpItem::label(caption, 4000, 177));
  return b;
}

// Sales lines by day, product, buyer and sale, within a buyer range; the
// sale, buyer and product read with each line.
inline rt::ReportProgramDesc fourLevels() {
  using rt::RpItem;
  using rt::RpMember;
  const auto R = rt::report::Align::Right;
  rt::ReportProgramDesc d;
  d.procedure = "SalesByDay";
  d.title = "Sales by Day";
  d.startCaption = "REPORT ROUTINE";
  d.mainFile = "Line";
  d.key = "LIN:KeyLines";
  d.range = rt::RpLimit{"LIN:BuyerNo", "Value", "Starting Buyer No:", "Ending Buyer No:", "@s20", "", "",
                        "Error.  Starting value > ending value."};
  // BuyerNo, SaleNo and ProductNo are kept as text of four characters. Their detail items use
  // number pictures such as @n6, so source() turns the text back into a number as it prints.
  d.members = {RpMember::longInt("Day", "SAL:Day"),          RpMember::text("BuyerNo", 4, "LIN:BuyerNo"),
               RpMember::text("Name", 20, "BUY:Name"),       RpMember::text("SaleNo", 4, "LIN:SaleNo"),
               RpMember::text("ProductNo", 4, "LIN:ProductNo"), RpMember::text("Product", 20, "PRD:Name"),
               RpMember::decimal("Qty", 9, 2, "LIN:Qty"),    RpMember::decimal("Amount", 13, 2, "LIN:Amount").total()};
  // These links take their key values from LIN fields, so they are read while the line is still in
  // its buffer.
  d.links = {rt::RpLink::by("Product", "PRD:KeyNo", {{"PRD:No", "LIN:ProductNo"}}),
             rt::RpLink::by("Buyer", "BUY:KeyNo", {{"BUY:No", "LIN:BuyerNo"}}),
             rt::RpLink::by("Sale", "SAL:KeyBuyerSale", {{"SAL:BuyerNo", "LIN:BuyerNo"}, {"SAL:SaleNo", "LIN:SaleNo"}})};
  d.reportOrder = {"Day", "ProductNo", "BuyerNo", "SaleNo"};
  // Levels run from the innermost outward, the reverse of reportOrder. When the product changes,
  // print() closes level 3 and with it levels 1 and 2, even if the next line has the same buyer.
  // The last level names no member, so it cannot break between entries and prints only at the end.
  d.levels = {{{"SaleNo"}, totalBand(1, "Sale Totals:")},
              {{"BuyerNo"}, totalBand(2, "Buyer Totals:")},
              {{"ProductNo"}, totalBand(3, "Product Totals:")},
              {{"Day"}, totalBand(4, "Day Totals:")},
              {{}, totalBand(5, "Final Totals")}};
  d.report.area = {500, 1500, 7500, 9000};
  d.report.font = kFont;
  d.report.header = header(d.title, {{"Day", 0}, {"Buyer", 800}, {"Sale", 3000}, {"Product", 3600}, {"Amount", 6300}});
  d.report.footer.at = rt::report::Rect{500, 9000, 7500, 1000};
  d.report.detail.height = 177;
  d.report.detail.font = kFont;
  d.report.detail.items = {RpItem::field("@d1", "DQ:Day", 0, 0, R),
                           RpItem::field("@n6", "DQ:BuyerNo", 600, 0, R),
                           RpItem::field("@s12", "DQ:Name", 1200, 0),
                           RpItem::field("@n5", "DQ:SaleNo", 2900, 0, R),
                           RpItem::field("@n5", "DQ:ProductNo", 3500, 0, R),
                           RpItem::field("@s12", "DQ:Product", 4000, 0),
                           RpItem::field("@n-12.2", "DQ:Amount", 6000, 0, R)};
  for (const RpMember& m : d.members) d.preview.columns.push_back({m.name, 42, "@s20", m.name});
  d.preview.sortButtons = {{"ByField1", {"Day"}}, {"ByField2", {"BuyerNo"}}};
  d.preview.closeCaption = "Cancel";
  // outputExport() writes this text as it stands, last comma included, while the entries' fields
  // come from the queue's layout. The names have to be kept in step with d.members by hand.
  d.exportTo = rt::RpExport{"Day,BuyerNo,Name,SaleNo,ProductNo,Product,Qty,Amount,"};
  rt::RpSummary s;
  s.members = {"ProductNo", "Product", "Qty", "Amount"};
  s.group = {"ProductNo"};
  // Qty is a summary member but not a sum, so fillSummary() leaves in each entry the Qty of the
  // group's last line: lines of 2 and 3 for one product give 3, while their Amounts are added.
  s.sums = {"Amount"};
  s.columns = {{"Product", 43, "@s20", "ProductNo"}, {"Name", 43, "@s20", "Product"},
               {"Qty", 43, "@n-12.2", "Qty", true},   {"Amount", 43, "@n-12.2", "Amount", true},
               {"Records", 43, "@n7", "Records", true}};
  d.summary = s;
  return d;
}

// Sales lines by buyer and day: the sale read with each line, product and
// buyer after gathering; no range, no summary.
inline rt::ReportProgramDesc deferredReads() {
  using rt::RpItem;
  using rt::RpMember;
  const auto R = rt::report::Align::Right;
  rt::ReportProgramDesc d;
  d.procedure = "SalesByBuyer";
  d.title = "Sales by Buyer";
  d.startCaption = "REPORT ROUTINE";
  d.mainFile = "Line";
  d.key = "LIN:KeyLines";
  d.members = {RpMember::longInt("Day", "SAL:Day"),         RpMember::text("BuyerNo", 4, "LIN:BuyerNo"),
               RpMember::text("Name", 20, "BUY:Name"),      RpMember::text("ProductNo", 4, "LIN:ProductNo"),
               RpMember::text("Product", 20, "PRD:Name"),   RpMember::decimal("Qty", 9, 2, "LIN:Qty").total(),
               RpMember::decimal("Amount", 13, 2, "LIN:Amount").total()};
  // The sale is read with each line. The other two links run once the lines are gathered, so their
  // keys come from the DQ entry and not from the LIN buffer, which by then no longer follows the
  // entry at hand.
  d.links = {rt::RpLink::by("Sale", "SAL:KeyBuyerSale", {{"SAL:BuyerNo", "LIN:BuyerNo"}, {"SAL:SaleNo", "LIN:SaleNo"}}),
             rt::RpLink::by("Product", "PRD:KeyNo", {{"PRD:No", "DQ:ProductNo"}}).afterGathering(),
             rt::RpLink::by("Buyer", "BUY:KeyNo", {{"BUY:No", "DQ:BuyerNo"}}).afterGathering()};
  d.reportOrder = {"BuyerNo", "Day"};
  rt::RpBand l1 = totalBand(1, ""), l2 = totalBand(2, "**"), l3 = totalBand(3, "***");
  // Puts the quantity beside the amount in each band. Comparing addresses gives the level number,
  // so &l2 yields TL2:Qty. This has to happen before d.levels is set, as that copies the bands.
  for (rt::RpBand* b : {&l1, &l2, &l3})
    b->items.push_back(RpItem::field("@n-9.2", "TL" + std::string(b == &l1 ? "1" : b == &l2 ? "2" : "3") + ":Qty",
                                     4900, 198, R));
  // Entries are sorted by buyer and then day, yet Day is the outer level. With buyer 1 on days 10
  // and 11, the new day closes levels 1 and 2; a change to buyer 2 still on day 11 closes level 1
  // alone, and the day total runs on.
  d.levels = {{{"BuyerNo"}, l1}, {{"Day"}, l2}, {{}, l3}};
  d.report.area = {500, 1500, 7500, 9000};
  d.report.font = kFont;
  d.report.header = header(d.title, {{"Day", 0}, {"Buyer", 700}, {"Product", 2900}, {"Qty", 4900}, {"Amount", 6300}});
  d.report.footer.at = rt::report::Rect{500, 9000, 7500, 1000};
  d.report.detail.height = 177;
  d.report.detail.font = kFont;
  d.report.detail.items = {RpItem::field("@d1", "DQ:Day", 0, 0, R),
                           RpItem::field("@n4", "DQ:BuyerNo", 600, 0, R),
                           RpItem::field("@s15", "DQ:Name", 1100, 0),
                           RpItem::field("@n5", "DQ:ProductNo", 2900, 0, R),
                           RpItem::field("@s15", "DQ:Product", 3400, 0),
                           RpItem::field("@n-9.2", "DQ:Qty", 4900, 0, R),
                           RpItem::field("@n-12.2", "DQ:Amount", 6000, 0, R)};
  for (const RpMember& m : d.members) d.preview.columns.push_back({m.name, 63, "@s20", m.name});
  d.exportTo = rt::RpExport{"Day,BuyerNo,Name,ProductNo,Product,Qty,Amount"};
  return d;
}

// Each test in its own directory with the sales files declared; printed
// reports are kept instead of previewed.
struct ReportTest : demo::DemoTest {
  Files files;
  std::vector<rt::report::Document> printed;

  ReportTest() {
    rt::report::setPreviewer([this](const rt::report::Document& d) { printed.push_back(d); });
  }
  // The threads are ended first, while the files and the printed list still exist. Then the
  // previewer is withdrawn, since it captures this object and would otherwise outlive it.
  ~ReportTest() override {
    rt::ui::endAllThreads();
    rt::report::setPreviewer(nullptr);
  }
};

}  // namespace sales
