/*
 * Two constructors describe report layouts in code: page orientation, area and font first, then
 * header, detail, total and footer bands with their items. The fields are bound to record members
 * of the same object and read when their band prints, so a caller fills the record and then prints
 * the band. Item places count from the corner of their band, so headings and columns line up as
 * long as both use the same x.
 */
#include "runtime/report/report_samples.h"

#include <string>

namespace rt::report::samples {

FileDefinition::FileDefinition() {
  layout.orientation = Orientation::Landscape;
  // The area runs from 1050 to 8050: it begins where the header ends (250 + 800) and ends where
  // the footer begins, so neither takes detail space.
  layout.area = {250, 1050, 10500, 7000};
  layout.setFont("FONT('Arial',8,,FONT:regular)");

  Band& h = layout.header;
  h.at({250, 250, 10500, 800}).font("FONT('MS Sans Serif',8,,FONT:bold)");
  h.text("FILE DEFINITION", {0, 40, 10500, 0}).center().font("FONT('MS Sans Serif',12,,FONT:bold)");
  struct Heading {
    const char* top;
    const char* below;
    int x;
  };
  for (const Heading& c : {Heading{"File", "", 0}, {"Field", "", 1700}, {"Name", "", 2200},
                           {"Name With Prefix", "", 4600}, {"Type", "", 7000}, {"Digits", "Before", 8250},
                           {"Digits", "After", 8700}, {"Bytes", "", 9150}, {"Starting", "", 9550},
                           {"Ending", "", 10050}}) {
    h.text(c.top, {c.x, 430});
    if (*c.below) h.text(c.below, {c.x, 580});
  }
  h.line({0, 760, 10500, 0}, kBlack, 10);

  Band& d = layout.detail("Detail", 177).font("FONT('MS Sans Serif',7,,FONT:regular)");
  d.field("@s30", FLD.FileName, {0, 0});
  d.field("@n4", FLD.No, {1700, 0}).right();
  d.field("@s40", FLD.Name, {2200, 0});
  d.field("@s40", FLD.NameWithPrefix, {4600, 0});
  d.field("@s20", FLD.Type, {7000, 0});
  d.field("@n2", FLD.DigitsBeforeDecimal, {8250, 0}).right();
  d.field("@n2", FLD.DigitsAfterDecimal, {8700, 0}).right();
  d.field("@n4", FLD.NoOfBytes, {9150, 0}).right();
  d.field("@n6", FLD.StartingByte, {9550, 0}).right();
  d.field("@n6", FLD.EndingByte, {10050, 0}).right();

  layout.footer.at({250, 8050, 10500, 250}).font("FONT('MS Sans Serif',8,,FONT:regular)");
  layout.footer.pageNo("@PPage <<<#P", {0, 60, 10500, 0}).center();
}

OrdersListing::OrdersListing() {
  const std::string title = "Orders by Date, Product, Customer, Order";
  layout.orientation = Orientation::Landscape;
  layout.area = {500, 1500, W, L - 1000};
  layout.setFont("FONT('Courier New',8,,FONT:regular,CHARSET:ANSI)");

  Band& h = layout.header;
  h.at({500, 500, W, 1000}).font("FONT('Courier New',9,,FONT:bold,CHARSET:ANSI)");
  // The title has no width to centre in, so its x is worked out: 40 characters move it 15 * 40 =
  // 600 left of the middle, to 4400.
  h.text(title, {W / 2 - 15 * int(title.size()), 63}).font("FONT('Courier New',12,,FONT:bold,CHARSET:ANSI)");
  h.text("Date:", {21, 250});
  h.field("@d1", RptDate, {600, 250}).left();
  h.pageNo("@n3", {W - 500, 250}).right();
  h.text("Page:", {W - 800, 250});
  h.line({10, 656, W, 0}, kBlack, 10);
  h.text("Date", {10, 677});
  h.text("Customer", {594, 677});
  h.text("Qty Ordered", {6660, 677});
  h.text("Total Cost", {9260, 677});
  h.line({0, 854, W, 0}, kBlack, 10);

  Band& d = layout.detail("Detail", 177).font("FONT('Courier New',8,,FONT:regular,CHARSET:ANSI)");
  d.field("@d1", DQ.OrderDate, {0, 0});
  d.field("@n6", DQ.CustNumber, {604, 0}).right();
  d.field("@s18", DQ.LastName, {1154, 0});
  d.field("@n-9.2", DQ.QuantityOrdered, {6660, 0}).right();
  d.field("@n-12.2", DQ.TotalCost, {9042, 0}).right();

  struct Level {
    const char* name;
    const char* caption;
    // A reference, so that the field below is bound to the object's own total and not to a copy
    // that ends with the loop.
    Decimal<9, 2>& total;
  };
  for (const Level& lv : {Level{"PrintTotalLevel1", "Customer Totals:", TL1TotalCost},
                          Level{"PrintTotalLevel2", "Final Totals", TL2TotalCost}}) {
    Band& t = layout.detail(lv.name, 604).font("FONT('Courier New',8,,FONT:bold,CHARSET:ANSI)");
    t.field("@n-12.2", lv.total, {9042, 177}).right();
    t.text(lv.caption, {6000, 177});
  }
  // Placed at 9000, below the area's end at 8000, so it takes nothing from the detail space.
  layout.footer.at({500, 9000, W, 1000});
  layout.form.at({500, 1000, W, L});
}

}  // namespace rt::report::samples
