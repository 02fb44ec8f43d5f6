// The sample layouts print as their reports are described: these tests
// prove the layout description can say what those reports need.
#include "runtime/core/datetime.h"
#include "runtime/report/report.h"
#include "runtime/report/report_samples.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace rt::report::samples {
namespace {

// Fills the record for one detail line. The prefix is the file name's first three characters,
// "Cus" for "Customers". A size of 0 marks the field as a GROUP.
void fill(FieldRecord& f, const std::string& file, int no, const std::string& name, int start, int bytes) {
  f.FileName = file;
  f.No = no;
  f.Prefix = file.substr(0, 3);
  f.Name = name;
  f.NameWithPrefix = file.substr(0, 3) + ":" + name;
  f.Type = bytes ? "STRING" : "GROUP";
  f.DigitsBeforeDecimal = 0;
  f.DigitsAfterDecimal = 0;
  f.NoOfBytes = bytes;
  f.StartingByte = start;
  f.EndingByte = start + bytes - 1;
}

TEST(FileDefinitionLayout, PrintsEveryFieldUnderItsHeadingsWithNumberedPages) {
  FileDefinition r;
  Report rep(r.layout);
  // The record's NameWithPrefix holds 60 characters, so all 49 fit there: the cut to 40 checked
  // further down comes from the layout, not from the field.
  const std::string longName(45, 'N');  // its prefixed name is 49 characters
  int printed = 0;
  for (const char* file : {"Customers", "Orders"}) {
    int start = 1;
    for (int no = 1; no <= 25; ++no) {
      // Field 7 gets the long name and field 9 the size 0. The start does not move past field 9,
      // so field 10 starts at byte 81 as well.
      fill(r.FLD, file, no, no == 7 ? longName : "Field" + std::to_string(no), start, no == 9 ? 0 : 10);
      start += no == 9 ? 0 : 10;
      // The band takes its values from the record at this call, so the same record can be refilled
      // for the next line.
      rep.print(r.detail());
      ++printed;
    }
  }
  rep.close();

  const Document& d = rep.document();
  EXPECT_EQ(d.pageWidth(), 11000);
  EXPECT_EQ(d.pageHeight(), 8500);
  // 7000 of detail space holds 39 lines of 177.
  ASSERT_EQ(d.pages.size(), 2u);
  const Font detailFont = Font::parse("FONT('MS Sans Serif',7,,FONT:regular)");
  const int cw = charWidth(detailFont);
  // Adds up to 39 + 11 = 50 over the two pages: a 40th line on the first page would need 7080 of
  // the 7000.
  int lines = 0;
  for (const Page& p : d.pages) {
    SCOPED_TRACE("page " + std::to_string(p.number));
    const PageItem* title = p.findText("FILE DEFINITION");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->align, Align::Center);
    // Starting at 250 and 10500 wide, the box leaves 250 on both sides of the 11000 page, so text
    // centred in it is centred on the page.
    EXPECT_EQ(title->box, (Rect{250, 290, 10500, lineHeight(title->font)}));
    EXPECT_EQ(title->font.size, 12);
    EXPECT_EQ(title->font.typeface, "MS Sans Serif");
    for (const char* h : {"File", "Field", "Name", "Name With Prefix", "Type", "Bytes", "Starting", "Ending"})
      EXPECT_NE(p.findText(h), nullptr) << h;
    // "Digits" over "Before" and over "After".
    std::vector<std::pair<std::string, int>> digits;
    // "Digits" stands twice in the header, so a search by text alone cannot tell the two apart.
    // Pairing each word with its x shows which column it heads.
    for (const PageItem* t : p.texts("Header"))
      if (t->text == "Digits" || t->text == "Before" || t->text == "After") digits.emplace_back(t->text, t->box.x);
    EXPECT_EQ(digits, (std::vector<std::pair<std::string, int>>{
                          {"Digits", 8500}, {"Before", 8500}, {"Digits", 8950}, {"After", 8950}}));
    EXPECT_EQ(p.findText("Before")->box.y - p.findText("Digits")->box.y, 150);

    auto footer = p.texts("Footer");
    ASSERT_EQ(footer.size(), 1u);
    // The pattern accepts one or more spaces before the number, so its padding does not matter,
    // but nothing may follow it.
    EXPECT_TRUE(std::regex_match(footer[0]->text, std::regex("Page +" + std::to_string(p.number)))) << footer[0]->text;
    EXPECT_EQ(footer[0]->box.y, 8110);

    // Ten columns per line; the field number's right edge is the same on
    // every line.
    auto cells = p.texts("Detail");
    // Has to stop the test on an incomplete line: the loop reads cells[i + 1], and the line count
    // divides by ten.
    ASSERT_EQ(cells.size() % 10, 0u);
    for (size_t i = 0; i < cells.size(); i += 10) {
      // Lines start again at 1050 on each page; the third one (i = 20) is at 1050 + 2 * 177 =
      // 1404.
      EXPECT_EQ(cells[i]->box.y, 1050 + int(i / 10) * 177);
      EXPECT_EQ(cells[i + 1]->align, Align::Right);
      EXPECT_EQ(cells[i + 1]->box.right(), 250 + 1700 + 4 * cw);
      EXPECT_EQ(cells[i]->font, detailFont);
    }
    lines += int(cells.size() / 10);
  }
  // Fails if a line is lost or printed twice at the page break.
  EXPECT_EQ(lines, printed);
  EXPECT_EQ(d.pages[0].texts("Detail").size(), 390u);

  // A prefixed name longer than 40 characters is cut at 40.
  const PageItem* cut = d.pages[0].findText("Cus:" + longName.substr(0, 36));
  // The 40 characters are the 4 of "Cus:" and the first 36 of the name.
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->box.w, 40 * cw);
  // A field of size 0 shows an ending byte one below its starting byte.
  auto cells = d.pages[0].texts("Detail");
  // Eight lines of ten cells come before field 9. Cells 7, 8 and 9 of its line are bytes, starting
  // and ending; fields 1 to 8 take up bytes 1 to 80.
  const size_t ninth = 8 * 10;
  EXPECT_EQ(cells[ninth + 7]->text, "0");
  EXPECT_EQ(cells[ninth + 8]->text, "81");
  EXPECT_EQ(cells[ninth + 9]->text, "80");
}

TEST(FileDefinitionLayout, NoFieldsGiveOnePageWithoutDetailLines) {
  FileDefinition r;
  Report rep(r.layout);
  // With no print call before it, the closed report must still hold a page with title and footer.
  rep.close();
  ASSERT_EQ(rep.document().pages.size(), 1u);
  const Page& p = rep.document().pages[0];
  EXPECT_NE(p.findText("FILE DEFINITION"), nullptr);
  EXPECT_TRUE(p.texts("Detail").empty());
  ASSERT_EQ(p.texts("Footer").size(), 1u);
}

TEST(GeneratedListingLayout, HeaderDetailAndTotalBandsInLandscape) {
  OrdersListing r;
  r.RptDate = dayNumber(2026, 10, 5);
  Report rep(r.layout);
  EXPECT_EQ(rep.detailTop(), 1500);
  EXPECT_EQ(rep.detailBottom(), 8000);  // the footer at 9000 is below the area
  // The 35 lines end at 1500 + 35 * 177 = 7695, still inside the area, so the page break is left
  // to the first total band.
  for (int i = 0; i < 35; ++i) {
    r.DQ.OrderDate = dayNumber(2026, 1, 1) + i;
    r.DQ.CustNumber = std::to_string(i + 1);
    r.DQ.LastName = "Name" + std::to_string(i);
    r.DQ.QuantityOrdered = Dec(i);
    r.DQ.TotalCost = Dec::parse("1234.5") * Dec(i);
    rep.print("Detail");
  }
  // The caller supplies the totals; the band prints what the field holds.
  r.TL1TotalCost = Dec::parse("734695.5");
  rep.print("PrintTotalLevel1");  // 7695 + 604 passes 8000: next page
  rep.print("PrintTotalLevel2");
  rep.close();

  const Document& d = rep.document();
  EXPECT_EQ(d.orientation, Orientation::Landscape);
  EXPECT_EQ(d.pageWidth(), 11000);
  ASSERT_EQ(d.pages.size(), 2u);
  for (const Page& p : d.pages) {
    SCOPED_TRACE("page " + std::to_string(p.number));
    const PageItem* title = p.findText("Orders by Date, Product, Customer, Order");
    ASSERT_NE(title, nullptr);
    // The title has 40 characters and starts 15 units left of the centre at 5500 for each of them,
    // which gives 4900.
    EXPECT_EQ(title->box.x, 500 + 5000 - 15 * 40);
    EXPECT_EQ(title->box.y, 563);
    EXPECT_TRUE(title->font.bold());
    EXPECT_EQ(p.findText("10/05/26")->box.x, 1100);
    const PageItem* pageNo = p.findText(std::to_string(p.number));
    ASSERT_NE(pageNo, nullptr);
    EXPECT_EQ(pageNo->align, Align::Right);
    EXPECT_EQ(pageNo->box.right(), 500 + 9500 + 3 * charWidth(pageNo->font));
    std::vector<int> rules;
    for (const PageItem& it : p.items)
      if (it.kind == PageItem::Kind::Line) rules.push_back(it.box.y);
    EXPECT_EQ(rules, (std::vector<int>{1156, 1354}));
  }
  EXPECT_EQ(d.pages[0].texts("Detail").size(), 35u * 5);
  EXPECT_TRUE(d.pages[0].texts("PrintTotalLevel1").empty());
  auto tl1 = d.pages[1].texts("PrintTotalLevel1");
  // The amount comes before its label among the band's items.
  ASSERT_EQ(tl1.size(), 2u);
  EXPECT_EQ(tl1[0]->text, "734,695.50");
  EXPECT_EQ(tl1[0]->box.y, 1500 + 177);
  EXPECT_TRUE(tl1[0]->font.bold());
  EXPECT_EQ(tl1[1]->text, "Customer Totals:");
  // The level 1 band takes 604 at the top of page 2, so level 2 starts at 2104 and its text is 177
  // lower, at 2281.
  EXPECT_EQ(d.pages[1].findText("Final Totals")->box.y, 1500 + 604 + 177);
  // The last detail: date, customer, name, quantity, cost.
  auto cells = d.pages[0].texts("Detail");
  EXPECT_EQ(cells[170]->text, "02/04/26");
  EXPECT_EQ(cells[171]->text, "35");
  EXPECT_EQ(cells[172]->text, "Name34");
  EXPECT_EQ(cells[173]->text, "34.00");
  EXPECT_EQ(cells[174]->text, "41,973.00");
}

}  // namespace
}  // namespace rt::report::samples
