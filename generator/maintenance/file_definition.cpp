#include "generator/maintenance/file_definition.h"

#include "generator/store/metafiles.h"

namespace mvek {

using namespace rt::report;

namespace {

// One column: its heading (two lines for the digit counts), its place in
// the band, and how its value prints. Numbers sit on the right edge of
// their column, headings over them the same way.
struct Column {
  const char* top;
  const char* below;
  int x, w;
  const char* picture;
  Source value;
  bool number;
};

Layout build() {
  Layout l;
  l.orientation = Orientation::Landscape;  // 11 by 8.5 inches
  l.area = {250, 1050, 10500, 7000};
  l.setFont("FONT('Arial',8,,FONT:regular)");

  // @s30 and @s40 are the listed widths; their width model at 7 points
  // sets the text columns' places, and the numbers fill the rest.
  const Column columns[] = {
      {"File", "", 0, 1750, "@s30", FLD.FileName, false},
      {"Field", "", 1800, 300, "@n4", FLD.No, true},
      {"Name", "", 2200, 2333, "@s40", FLD.Name, false},
      {"Name With Prefix", "", 4600, 2333, "@s40", FLD.NameWithPrefix, false},
      {"Type", "", 7000, 1167, "@s20", FLD.Type, false},
      {"Digits", "Before", 8180, 380, "@n2", FLD.DigitsBeforeDecimal, true},
      {"Digits", "After", 8600, 380, "@n2", FLD.DigitsAfterDecimal, true},
      {"Bytes", "", 9020, 420, "@n4", FLD.NoOfBytes, true},
      {"Starting", "", 9470, 480, "@n6", FLD.StartingByte, true},
      {"Ending", "", 9980, 500, "@n6", FLD.EndingByte, true},
  };

  Band& h = l.header;
  h.at({250, 250, 10500, 800}).font("FONT('MS Sans Serif',7,,FONT:bold)");
  h.text("FILE DEFINITION", {0, 40, 10500, 0}).center().font("FONT('MS Sans Serif',12,,FONT:bold)");
  Band& d = l.detail(kFileDefinitionDetail, 177).font("FONT('MS Sans Serif',7,,FONT:regular)");
  for (const Column& c : columns) {
    Item& top = h.text(c.top, {c.x, c.below[0] ? 450 : 600, c.w, 0});
    if (c.below[0]) {
      Item& below = h.text(c.below, {c.x, 600, c.w, 0});
      if (c.number) below.right();
    }
    Item& cell = d.field(c.picture, c.value, {c.x, 0, c.w, 0});
    if (c.number) {
      top.right();
      cell.right();
    }
  }
  h.line({0, 760, 10500, 0}, kBlack, 10);

  l.footer.at({250, 8050, 10500, 250}).font("FONT('MS Sans Serif',8,,FONT:regular)");
  l.footer.pageNo("@pPage <<<#p", {0, 60, 10500, 0}).center();
  return l;
}

}  // namespace

const Layout& fileDefinitionLayout() {
  static const Layout l = build();
  return l;
}

}  // namespace mvek
