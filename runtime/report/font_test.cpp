/*
 * Pins down which FONT texts are read, what font they give and which are refused, and checks the
 * known paper sizes. The table of accepted texts uses the one-argument parse, so whatever a text
 * leaves out must come back as the default of Font{}. A separate test passes its own base font to
 * show what is inherited and what a style part resets.
 */
#include "runtime/report/font.h"
#include "runtime/report/paper.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace rt::report {
namespace {

TEST(FontAttribute, ReadsEveryFormInUse) {
  struct Case {
    const char* text;
    const char* typeface;
    int size;
    Color color;
    int weight;
    bool italic, underline, strikeout;
  };
  const Case cases[] = {
      {"FONT('Arial',10,,FONT:bold)", "Arial", 10, kBlack, 700, false, false, false},
      {"FONT('Times New Roman',8,COLOR:Black,FONT:regular,CHARSET:ANSI)", "Times New Roman", 8, kBlack, 400, false, false, false},
      {"FONT('MS Sans Serif',8,,FONT:regular)", "MS Sans Serif", 8, kBlack, 400, false, false, false},
      {"FONT('Arial',12,,FONT:italic,CHARSET:ANSI)", "Arial", 12, kBlack, 400, true, false, false},
      {"FONT('Courier New',9,COLOR:Navy,FONT:bold+FONT:underline)", "Courier New", 9, 0x000080, 700, false, true, false},
      {"font('Arial',7,color:red,font:Thin)", "Arial", 7, 0xFF0000, 100, false, false, false},
      // Numeric styles: weight plus 4096 italic, 8192 underline, 16384 strikeout.
      {"FONT('Arial',10,,4796)", "Arial", 10, kBlack, 700, true, false, false},
      {"FONT('Arial',10,,16384)", "Arial", 10, kBlack, 400, false, false, true},
      {"  FONT( 'O''Brien Sans' , 11 , , FONT:strikeout )  ", "O'Brien Sans", 11, kBlack, 400, false, false, true},
      // A 60-character field cuts a long text inside its charset part.
      {"FONT('Thirty One Characters Typefac',10,,FONT:strikeout,CHAR", "Thirty One Characters Typefac", 10, kBlack, 400, false, false, true},
  };
  for (const Case& c : cases) {
    // Every row runs the same assertions, so the trace is what tells which text failed.
    SCOPED_TRACE(c.text);
    Font f = Font::parse(c.text);
    EXPECT_EQ(f.typeface, c.typeface);
    EXPECT_EQ(f.size, c.size);
    EXPECT_EQ(f.color, c.color);
    EXPECT_EQ(f.weight, c.weight);
    EXPECT_EQ(f.italic, c.italic);
    EXPECT_EQ(f.underline, c.underline);
    EXPECT_EQ(f.strikeout, c.strikeout);
  }
}

TEST(FontAttribute, EmptyPartsKeepTheBaseFontAndAStyleReplacesItsStyle) {
  Font base = Font::parse("FONT('Courier New',8,COLOR:Maroon,FONT:bold+FONT:italic)");
  // Just two parts, an empty typeface and 12. No style part is applied, so the base's bold and
  // italic survive.
  Font f = Font::parse("FONT(,12)", base);
  EXPECT_EQ(f.typeface, "Courier New");
  EXPECT_EQ(f.size, 12);
  EXPECT_EQ(f.color, 0x800000u);
  EXPECT_TRUE(f.bold());
  EXPECT_TRUE(f.italic);

  // The empty second and third parts keep size and colour. The fourth resets the weight to 400 and
  // clears italic before it sets underline.
  Font g = Font::parse("FONT('Arial',,,FONT:underline)", base);
  EXPECT_EQ(g.typeface, "Arial");
  EXPECT_EQ(g.size, 8);
  EXPECT_FALSE(g.bold());
  EXPECT_FALSE(g.italic);
  EXPECT_TRUE(g.underline);
}

// Among the rules broken here: size 0 is out of range, Black lacks its COLOR: prefix and ANSI its
// CHARSET:, a sixth part is one too many, and a text cut inside its typeface has no complete part
// to keep.
TEST(FontAttribute, RefusesWhatIsNotAFontAttribute) {
  for (const char* text : {"", "Arial,10", "FONT 'Arial',10", "FONT('Arial',ten)", "FONT('Arial',0)",
                           "FONT('Arial',10,COLOR:Mauve)", "FONT('Arial',10,Black)", "FONT('Arial',10,,FONT:heavy)",
                           "FONT('Arial',10,,FONT:bold,ANSI)", "FONT('Arial',10,,,CHARSET:ANSI,1)", "FONT('Arial",
                           "FONT('Arial',10) trailing", "FONT(Arial,10)"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(Font::parse(text), std::invalid_argument);
  }
}

// A4 is 210 mm wide: 210 / 25.4 = 8.2677 inches, so 8268. The parentheses around Paper{...} keep
// the macro from splitting its argument at the comma.
TEST(PaperSize, KnownNamesAndInches) {
  EXPECT_EQ(Paper::byName("Letter"), (Paper{8500, 11000}));
  EXPECT_EQ(Paper::byName("legal"), (Paper{8500, 14000}));
  EXPECT_EQ(Paper::byName("A4"), (Paper{8268, 11693}));
  EXPECT_EQ(Paper::byName("a5"), (Paper{5827, 8268}));
  EXPECT_EQ(Paper::byName("Quarto"), std::nullopt);
  EXPECT_EQ(Paper::inches(8.5, 14), (Paper{8500, 14000}));
}

}  // namespace
}  // namespace rt::report
