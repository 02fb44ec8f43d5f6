/*
 * Runs small layouts through Report and checks the pages that come out: where bands break, where
 * items land, which values they show and what is refused. The usual path is to build a Layout,
 * bind fields to local variables, change those variables between prints, close the report and then
 * read its document. Closing comes before reading because the last page gets its footer only then.
 * Areas and band heights are round numbers, so the expected places can be added up by hand.
 */
#include "runtime/report/report.h"

#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace rt::report {
namespace {

// A source is read when its band prints, after the statement that created it has ended; a
// temporary would be gone by then. A named field, as below, is accepted.
static_assert(!std::is_constructible_v<Source, String<4>&&>, "a temporary field cannot be a value source");
static_assert(std::is_constructible_v<Source, String<4>&>);

// Bands that print, in order: (band, text, y).
using Printed = std::vector<std::tuple<std::string, std::string, int>>;

// Texts come out in page order, whatever the order of `bands`, so comparing the result also checks
// the order of printing.
Printed printedIn(const Page& p, std::initializer_list<std::string_view> bands) {
  Printed out;
  for (const PageItem* t : p.texts())
    for (std::string_view b : bands)
      if (t->band == b) out.emplace_back(t->band, t->text, t->box.y);
  return out;
}

// The header sits above the area; the footer reaches into it at 1800, so
// the detail space is 1000..1800: four 200-high details per page.
struct Fixture {
  Layout l;
  String<10> name;
  Fixture() {
    l.area = {500, 1000, 7000, 1000};
    l.setFont("FONT('Courier New',10,,FONT:regular)");
    l.header.at({500, 500, 7000, 400}).font("FONT('Courier New',12,,FONT:bold)");
    l.header.text("TITLE", {0, 0});
    l.footer.at({500, 1800, 7000, 200});
    l.footer.pageNo("@PPage <<<#P", {0, 0});
    l.detail("Detail", 200).field("@s10", name, {0, 0});
    l.detail("Total", 300).text("Total", {0, 0});
  }
};

// The fourth detail ends exactly at 1800 and still fits; the fifth would end at 2000 and opens
// page 2. Eleven details fill pages of 4, 4 and 3, and the total gets page 4.
TEST(Pagination, HeaderAndFooterOnEveryPageAndABandThatDoesNotFitMovesOn) {
  Fixture f;
  Report r(f.l);
  EXPECT_EQ(r.detailTop(), 1000);
  EXPECT_EQ(r.detailBottom(), 1800);
  for (int i = 1; i <= 11; ++i) {
    f.name = "N" + std::to_string(i);
    r.print("Detail");
  }
  r.print("Total");  // page 3 ends at 1600: 300 more does not fit
  r.close();

  const Document& d = r.document();
  ASSERT_EQ(d.pages.size(), 4u);
  const std::vector<Printed> expected = {
      {{"Detail", "N1", 1000}, {"Detail", "N2", 1200}, {"Detail", "N3", 1400}, {"Detail", "N4", 1600}},
      {{"Detail", "N5", 1000}, {"Detail", "N6", 1200}, {"Detail", "N7", 1400}, {"Detail", "N8", 1600}},
      {{"Detail", "N9", 1000}, {"Detail", "N10", 1200}, {"Detail", "N11", 1400}},
      {{"Total", "Total", 1000}},
  };
  for (size_t i = 0; i < d.pages.size(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    const Page& p = d.pages[i];
    EXPECT_EQ(p.number, int(i + 1));
    EXPECT_EQ(printedIn(p, {"Detail", "Total"}), expected[i]);

    auto header = p.texts("Header");
    ASSERT_EQ(header.size(), 1u);
    EXPECT_EQ(header[0]->text, "TITLE");
    EXPECT_EQ(header[0]->box.y, 500);
    EXPECT_TRUE(header[0]->font.bold());
    EXPECT_EQ(header[0]->font.size, 12);

    auto footer = p.texts("Footer");
    ASSERT_EQ(footer.size(), 1u);
    EXPECT_EQ(footer[0]->box.y, 1800);
    EXPECT_TRUE(std::regex_match(footer[0]->text, std::regex("Page +" + std::to_string(i + 1))))
        << footer[0]->text;
    // The footer closes the page: nothing is printed after it.
    EXPECT_EQ(&p.items.back(), footer[0]);
  }
}

TEST(Pagination, APageSinkTakesEachPageAsItIsFinished) {
  Fixture f;
  // Both reports run over one layout and read the same name, so each step prints the same value in
  // both.
  Report kept(f.l), streamed(f.l);
  std::vector<Page> pages;
  streamed.onPage([&](Page&& p) {
    // The sink runs while the page is still in the document; it is removed afterwards, as the
    // empty document after close() shows.
    EXPECT_EQ(streamed.document().pages.size(), 1u) << "only the page being finished is held";
    pages.push_back(std::move(p));
  });
  for (int i = 1; i <= 9; ++i) {
    f.name = "N" + std::to_string(i);
    kept.print("Detail");
    streamed.print("Detail");
  }
  // Nine details at four a page: the fifth and the ninth each finished a page, and the third page
  // waits for close().
  EXPECT_EQ(pages.size(), 2u);
  kept.close();
  streamed.close();
  EXPECT_TRUE(streamed.document().pages.empty());
  ASSERT_EQ(pages.size(), kept.document().pages.size());
  for (size_t i = 0; i < pages.size(); ++i) {
    EXPECT_EQ(pages[i].number, int(i + 1));
    EXPECT_EQ(printedIn(pages[i], {"Detail", "Footer"}), printedIn(kept.document().pages[i], {"Detail", "Footer"}));
  }
}

// Without at(), the header takes 500..800 and the footer 1800..2000 out of the area, leaving 1000
// for four bands of 250. The fifth starts page 2.
TEST(Pagination, UnplacedHeaderAndFooterTakeTheirRoomFromTheAreaAndTheFormIsBehind) {
  Layout l;
  l.orientation = Orientation::Landscape;
  l.area = {500, 500, 10000, 1500};
  // Far taller than the area, yet the detail space does not shrink for it: the form takes no room.
  l.form.box({0, 0, 10000, 7500}, 0x808080, 20);
  l.header.setHeight(300).text("HEAD", {10, 20});
  l.footer.setHeight(200).text("FOOT", {0, 0});
  l.detail("Line", 250).text("line", {0, 0});
  Report r(l);
  EXPECT_EQ(r.detailTop(), 800);
  EXPECT_EQ(r.detailBottom(), 1800);
  for (int i = 0; i < 5; ++i) r.print("Line");
  r.close();

  const Document& d = r.document();
  EXPECT_EQ(d.pageWidth(), 11000);
  EXPECT_EQ(d.pageHeight(), 8500);
  ASSERT_EQ(d.pages.size(), 2u);
  for (const Page& p : d.pages) {
    ASSERT_FALSE(p.items.empty());
    // The form comes first among the items, so what follows is drawn over it.
    EXPECT_EQ(p.items.front().kind, PageItem::Kind::Box);
    EXPECT_EQ(p.items.front().box, (Rect{500, 500, 10000, 7500}));
    EXPECT_EQ(p.items.front().lineWidth, 20);
    EXPECT_EQ(p.findText("HEAD")->box.y, 520);
    EXPECT_EQ(p.findText("HEAD")->box.x, 510);
    EXPECT_EQ(p.findText("FOOT")->box.y, 1800);
  }
  std::vector<int> ys;
  for (const PageItem* t : d.pages[0].texts("Line")) ys.push_back(t->box.y);
  EXPECT_EQ(ys, (std::vector<int>{800, 1050, 1300, 1550}));
  EXPECT_EQ(d.pages[1].texts("Line").size(), 1u);
}

TEST(Pagination, DefaultAreaIsThePageLessHalfAnInch) {
  Layout l;
  l.orientation = Orientation::Landscape;
  Report r(l);
  EXPECT_EQ(r.detailTop(), 500);
  EXPECT_EQ(r.detailBottom(), 8000);
}

TEST(Pagination, ValuesAreTakenWhenTheirBandPrints) {
  Layout l;
  l.area = {0, 0, 8000, 1000};
  int count = 0;
  // The footer starts where the area ends, so all of 0..1000 is detail space and holds four bands
  // of 250.
  l.footer.at({0, 1000, 8000, 200});
  // The callback runs when the footer prints, not here, so it sees count change during the run.
  l.footer.field("@n5", [&] { return count; }, {0, 0}).right();
  String<8> name;
  l.detail("Detail", 250).field("@s8", name, {0, 0});
  Report r(l);
  for (const char* n : {"Ann", "Bob", "Cy", "Di", "Ed"}) {
    name = n;
    r.print("Detail");
    ++count;
  }
  r.close();
  const Document& d = r.document();
  ASSERT_EQ(d.pages.size(), 2u);
  EXPECT_EQ(printedIn(d.pages[0], {"Detail"}),
            (Printed{{"Detail", "Ann", 0}, {"Detail", "Bob", 250}, {"Detail", "Cy", 500}, {"Detail", "Di", 750}}));
  // Each footer shows the count as it was when its page was finished: the
  // fifth band, which does not fit, finishes page 1 before it is counted.
  EXPECT_EQ(d.pages[0].texts("Footer")[0]->text, "4");
  EXPECT_EQ(d.pages[1].texts("Footer")[0]->text, "5");
}

// Each case prints one field in a layout of its own. The width follows the picture and not the
// text: "5.00" in a 12 character picture gets a box of 12 characters.
TEST(Fields, PicturesAlignmentAndClipping) {
  Decimal<7, 2> amount;
  String<12> text;
  struct Case {
    const char* picture;
    Source value;
    Align align;
    const char* shown;
    int widthChars;
  };
  String<4> custNo("  42");
  amount = Dec::parse("12.5");
  const Case cases[] = {
      {"@n-12.2", [] { return Dec::parse("-1234.5"); }, Align::Right, "-1,234.50", 12},
      {"@n-12.2", [] { return Dec(5); }, Align::Right, "5.00", 12},
      {"@n-12.2", amount, Align::Right, "12.50", 12},
      {"@s5", [] { return std::string("ABCDEFGHIJ"); }, Align::Left, "ABCDE", 5},  // cut to its picture
      {"@n4", custNo, Align::Right, "42", 4},                                    // a number held as text
      {"@s8", [] { return Dec::parse("7.25"); }, Align::Left, "7.25", 8},
      {"@s10", [] { return std::string("Mid"); }, Align::Center, "Mid", 10},
  };
  const Font font = Font::parse("FONT('Courier New',8,,FONT:regular)");
  const int cw = charWidth(font);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture + std::string(" ") + c.shown);
    Layout l;
    l.font = font;
    Band& b = l.detail("D", 177);
    Item& it = b.field(c.picture, c.value, {1000, 0});
    it.align = c.align;
    Report r(l);
    r.print(b);
    r.close();
    auto texts = r.document().pages[0].texts("D");
    ASSERT_EQ(texts.size(), 1u);
    const PageItem& t = *texts[0];
    EXPECT_EQ(t.text, c.shown);
    EXPECT_EQ(t.box.x, 1500);  // area corner (500,500) plus the item's place
    EXPECT_EQ(t.box.w, c.widthChars * cw);
    EXPECT_EQ(t.box.h, lineHeight(font));
    EXPECT_EQ(t.align, c.align);
    EXPECT_FALSE(t.clip);  // its width is the model's: real fonts may need more
  }

  // Right-aligned numbers of different lengths share their right edge.
  Layout l;
  l.font = font;
  Band& b = l.detail("D", 177);
  b.field("@n-12.2", amount, {6000, 0}).right();
  Report r(l);
  for (const char* v : {"5", "-1234.5", "99999.99"}) {
    amount = Dec::parse(v);
    r.print(b);
  }
  r.close();
  auto texts = r.document().pages[0].texts("D");
  ASSERT_EQ(texts.size(), 3u);
  const int right = 6500 + 12 * cw;
  for (const PageItem* t : texts) {
    EXPECT_EQ(t->box.right(), right);
    // textLeft is where the drawn text begins inside the box: "5.00" starts 8 characters in, and
    // its 4 characters reach the shared edge.
    EXPECT_EQ(textLeft(*t) + textLength(t->text) * cw, right) << t->text;
  }
  EXPECT_EQ(texts[1]->text, "-1,234.50");
  EXPECT_EQ(texts[2]->text, "99,999.99");

  // An item given its width is cut at it by the renderer.
  Layout w;
  w.detail("D").text("a long heading", {100, 0, 500, 0});
  Report rw(w);
  rw.print("D");
  rw.close();
  const PageItem& t = *rw.document().pages[0].texts("D")[0];
  EXPECT_EQ(t.box.w, 500);
  EXPECT_TRUE(t.clip);
}

// The header takes 0..100, so details have 100..1000. Each block runs a new Report over the same
// layout, which a run leaves unchanged.
TEST(Pagination, OversizeBandsEmptyReportsAndPageEnds) {
  Layout l;
  l.area = {0, 0, 8000, 1000};
  l.header.setHeight(100).text("H", {0, 0});
  l.detail("Small", 100).text("s", {0, 0});
  l.detail("Huge", 5000).text("huge", {0, 0});

  {
    Report r(l);
    r.close();
    ASSERT_EQ(r.document().pages.size(), 1u);
    EXPECT_NE(r.document().pages[0].findText("H"), nullptr);
    EXPECT_TRUE(r.document().pages[0].texts("Small").empty());
  }
  {
    // Taller than any page: it gets a page of its own instead of none.
    Report r(l);
    r.print("Small");
    // Needs 5000 where 900 is all a page has. It moves to a fresh page like a band that does not
    // fit, prints there at 100, and the next band starts page 3.
    r.print("Huge");
    r.print("Small");
    r.close();
    const Document& d = r.document();
    ASSERT_EQ(d.pages.size(), 3u);
    EXPECT_EQ(d.pages[1].findText("huge")->box.y, 100);
    EXPECT_EQ(d.pages[2].findText("s")->box.y, 100);
  }
  {
    // endPage twice makes no empty page.
    Report r(l);
    r.print("Small");
    r.endPage();
    // No page is open any more, so this call does nothing; the next print opens page 2.
    r.endPage();
    r.print("Small");
    r.close();
    EXPECT_EQ(r.document().pages.size(), 2u);
    EXPECT_EQ(r.takeDocument().pages.size(), 2u);
    EXPECT_THROW(r.print("Small"), std::logic_error);
  }
}

TEST(Layouts, RefuseWhatTheyCannotPrint) {
  Layout l;
  l.detail("Detail");
  // Band names are unique in a layout, because print() can look a band up by its name.
  EXPECT_THROW(l.detail("Detail"), std::invalid_argument);
  EXPECT_THROW(l.band("Missing"), std::out_of_range);
  EXPECT_THROW(l.band("Detail").font("FONT('Arial',ten)"), std::invalid_argument);
  // The picture is refused before an item is added, so the item list checked below is still empty.
  EXPECT_THROW(l.band("Detail").field("@q9", Source(), {0, 0}), std::invalid_argument);
  EXPECT_TRUE(l.band("Detail").items().empty());  // nothing half-added
  EXPECT_THROW(l.setFont("Arial"), std::invalid_argument);
}

}  // namespace
}  // namespace rt::report
