/*
 * Checks the layout arithmetic without Qt widgets: a fixed measure of four units a character
 * stands in for a font, so sizes can be worked out by hand. Each layout case describes a window,
 * lets Laid number and arrange it, and compares rectangles looked up by control name. Most
 * expectations are relations between controls, such as edges in line or one below another, so
 * changed natural sizes need not break them. Growth is checked through Arranged::at().
 */
#include "runtime/ui/qt/arrange.h"

#include <gtest/gtest.h>

namespace rt::ui::qt {
namespace {

// Four dialog units a character, like an average font.
int measure(std::string_view t) { return int(t.size()) * 4; }

// Numbering has to come before arrange(), which files its results under control numbers. The
// description is kept because at() goes from name to number through it.
struct Laid {
  WindowDesc desc;
  Arrangement a;
  explicit Laid(WindowDesc d) : desc(std::move(d)) {
    desc.numberControls();
    a = arrange(desc, measure);
  }
  const Arranged& at(std::string_view name) const { return a.controls.at(desc.find(name)->number); }
  Rect rect(std::string_view name) const { return at(name).rect; }
};

WindowDesc form() {
  std::string first, longer, notes;
  WindowDesc d("Form");
  d.add(ctl::prompt("&Name:").named("?P1"))
      .add(ctl::entry("?NAME", "@s20", first))
      .add(ctl::prompt("A longer prompt:").named("?P2"))
      .add(ctl::entry("?OTHER", "@s10", longer))
      .add(ctl::list("?LIST").column("Name", 80).column("Other", 40))
      .add(ctl::button("?OK", "OK"))
      .add(ctl::button("?CANCEL", "Cancel"));
  return d;
}

TEST(Arrange, PromptsFormAColumnAndButtonsShareARightAlignedRow) {
  Laid l(form());
  Rect p1 = l.rect("?P1"), p2 = l.rect("?P2"), name = l.rect("?NAME"), other = l.rect("?OTHER");
  EXPECT_EQ(p1.x, p2.x);
  EXPECT_EQ(name.x, other.x) << "fields start in one column";
  EXPECT_GT(name.x, p2.x + p2.w) << "after the longest prompt";
  EXPECT_EQ(p2.w, measure("A longer prompt:")) << "'&' takes no room";
  EXPECT_LT(name.y, other.y);
  // Half heights are rounded down, so the two centres may differ by one unit.
  EXPECT_LE(std::abs((p1.y + p1.h / 2) - (name.y + name.h / 2)), 1) << "prompt level with its field";

  Rect list = l.rect("?LIST"), ok = l.rect("?OK"), cancel = l.rect("?CANCEL");
  EXPECT_GE(list.y, other.y + other.h);
  EXPECT_EQ(ok.y, cancel.y);
  EXPECT_GE(ok.y, list.y + list.h);
  EXPECT_LT(ok.x + ok.w, cancel.x);
  // The 6 is the body margin of the layout; a change to that margin has to be made here as well.
  EXPECT_EQ(cancel.x + cancel.w + 6, l.a.width) << "right-aligned, inside the margin";
  EXPECT_EQ(list.x + list.w + 6, l.a.width) << "lists take the full width";
  EXPECT_EQ(ok.y + ok.h + 6, l.a.height);
}

TEST(Arrange, ExtraSpaceGoesToTheFirstListAndWhatIsBelowMoves) {
  Laid l(form());
  const int dw = 20, dh = 30;
  // The fields say how much x, y, width and height should change when the body grows by dw and dh.
  struct Case {
    const char* name;
    int dx, dy, dwExpected, dhExpected;
  } cases[] = {
      {"?NAME", 0, 0, 0, 0},
      {"?P2", 0, 0, 0, 0},
      {"?LIST", 0, 0, dw, dh},
      {"?OK", dw, dh, 0, 0},
      {"?CANCEL", dw, dh, 0, 0},
  };
  for (const auto& c : cases) {
    Rect before = l.rect(c.name), after = l.at(c.name).at(dw, dh);
    EXPECT_EQ(after.x - before.x, c.dx) << c.name;
    EXPECT_EQ(after.y - before.y, c.dy) << c.name;
    EXPECT_EQ(after.w - before.w, c.dwExpected) << c.name;
    EXPECT_EQ(after.h - before.h, c.dhExpected) << c.name;
  }
  EXPECT_EQ(l.at("?LIST").at(-10, -10), l.rect("?LIST")) << "never below the natural size";
}

TEST(Arrange, PositionedControlsKeepTheirPlaceAndTheFlowIgnoresThem) {
  std::string v;
  WindowDesc d("Mixed");
  d.add(ctl::button("?FIXED", "Fixed").at(100, 50))
      .add(ctl::entry("?SIZED", "@s10", v).at(10, 70, 30, 0))
      .add(ctl::prompt("Free:").named("?FREE"));
  Laid l(d);
  Rect fixed = l.rect("?FIXED"), sized = l.rect("?SIZED"), free = l.rect("?FREE");
  EXPECT_EQ(fixed.x, 100);
  EXPECT_EQ(fixed.y, 50);
  EXPECT_GT(fixed.w, 0) << "natural size where none is given";
  EXPECT_EQ(sized.w, 30);
  EXPECT_GT(sized.h, 0);
  // The flow starts at the margin as if the two positioned controls were not there.
  EXPECT_EQ(free.x, 6);
  EXPECT_EQ(free.y, 6);
  // FIXED measures 20 + 16 = 36 and is raised to the button minimum of 50, so it ends at 150 and
  // the body is 156 wide.
  EXPECT_EQ(l.a.width, std::max(fixed.x + fixed.w, sized.x + sized.w) + 6);
  EXPECT_FALSE(l.at("?FIXED").moveY || l.at("?FIXED").growW);
}

TEST(Arrange, TabsShareTheSheetAndTheirControlsLieInside) {
  std::string a, b;
  WindowDesc d("Tabs");
  d.add(ctl::sheet("?SHEET")
            .add(ctl::tab("One").add(ctl::prompt("A:").named("?PA")).add(ctl::entry("?A", "@s30", a)))
            .add(ctl::tab("Two").add(ctl::entry("?B", "@s10", b)).add(ctl::list("?BL"))));
  Laid l(d);
  Rect sheet = l.rect("?SHEET");
  for (const char* n : {"?PA", "?A", "?B", "?BL"}) {
    Rect r = l.rect(n);
    EXPECT_GE(r.x, sheet.x) << n;
    EXPECT_GT(r.y, sheet.y + 10) << n << " below the tab bar";
    EXPECT_LE(r.x + r.w, sheet.x + sheet.w) << n;
    EXPECT_LE(r.y + r.h, sheet.y + sheet.h) << n;
  }
  // A shares its row with a prompt and B stands alone, yet each is the first row of its page and
  // so has the same top.
  EXPECT_EQ(l.rect("?A").y, l.rect("?B").y) << "both tabs start at the sheet's top";
  // The list on the second tab takes the sheet's growth.
  EXPECT_EQ(l.at("?BL").at(0, 40).h - l.rect("?BL").h, 40);
  EXPECT_EQ(l.at("?SHEET").at(0, 40).h - sheet.h, 40);
}

TEST(Arrange, MnemonicMarkersAreNotText) {
  EXPECT_EQ(withoutMnemonic("&File"), "File");
  EXPECT_EQ(withoutMnemonic("Order Entry && Invoice"), "Order Entry & Invoice");
  EXPECT_EQ(withoutMnemonic("P&rint Setup..."), "Print Setup...");
}

}  // namespace
}  // namespace rt::ui::qt
