/*
 * Checks how generated source lines are built: placing and appending text in the fixed buffer,
 * turning parts into text, and splitting statements too long for one line. The splitting tests pin
 * exact breaks where the choice matters; elsewhere they rejoin the pieces and compare them with
 * the original statement, so they hold wherever the breaks fall.
 */
#include "generator/codegen/source_line.h"
#include "generator/codegen/source_writer.h"

#include <gtest/gtest.h>

#include <random>

namespace mvek {
namespace {

TEST(SourceLine, PlacingKeepsWhatStandsBeforeAndReplacesTheRest) {
  SourceLine l;
  l.place(1, "TotalCostOfEverythingOrderedLastYear");  // 36 characters
  // Column 31 keeps the first 30 characters, so the name loses its last six.
  l.place(31, "DECIMAL(9,2)");
  EXPECT_EQ(l.text(), "TotalCostOfEverythingOrderedLa" "DECIMAL(9,2)");
  l.place(8, "x");
  EXPECT_EQ(l.text(), "TotalCox");
  l.set("");
  l.place(5, "END");
  EXPECT_EQ(l.text(), "    END");
  // END fills columns 5 to 7, so 141 blanks cover 8 to 148; A and B take the last two columns and
  // C is dropped.
  l.place(149, "ABC");  // past column 150 is lost
  EXPECT_EQ(l.text(), "    END" + std::string(141, ' ') + "AB");
}

TEST(SourceLine, AppendIsRefusedWhenTheLineWouldReachColumn150) {
  struct Case {
    size_t length;
    std::string text;
    bool accepted;
  } cases[] = {
      {140, "123456789", true},       // 149 characters
      {140, "1234567890", false},     // would be 150
      {140, "123456789   ", true},    // the clipped length counts
      {0, std::string(149, 'x'), true},
      {0, std::string(150, 'x'), false},
  };
  for (const auto& c : cases) {
    SourceLine l(std::string(c.length, 'a'));
    EXPECT_EQ(l.append(c.text), c.accepted) << c.length << " + " << c.text.size();
    const std::string expected = std::string(c.length, 'a') + (c.accepted ? std::string(rt::trimRight(c.text)) : "");
    EXPECT_EQ(l.text(), expected);
  }
  SourceLine l("  CsvHdgFile:Record = 'A,");
  EXPECT_TRUE(l.append("B,"));  // right after the last non-blank character
  EXPECT_EQ(l.text(), "  CsvHdgFile:Record = 'A,B,");
}

// Quoted doubles only quotes, Heading doubles tildes too, and a plain text part such as ") ~" goes
// in unchanged.
TEST(SourceLine, PartsOfALine) {
  std::string l;
  appendPart(l, "STRING('");
  appendPart(l, Quoted{"O'Brien's"});
  appendPart(l, "'),AT(");
  appendPart(l, int64_t(-3360));
  appendPart(l, ",");
  appendPart(l, size_t(63));
  appendPart(l, ") ~");
  appendPart(l, Heading{"Cust's ~Net~"});
  EXPECT_EQ(l, "STRING('O''Brien''s'),AT(-3360,63) ~Cust''s ~~Net~~");
}

// Undoes the continuation: the statement the compiler reads.
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  bool reopen = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string l = lines[i];
    if (i > 0) {
      // Stripping the indentation loses no text: outside a literal no break is made before a
      // blank, and inside one the reopening quote protects the blanks after it.
      l.erase(0, l.find_first_not_of(' '));
      if (reopen) l.erase(0, 1);  // the reopening quote
    }
    reopen = false;
    if (i + 1 < lines.size()) {
      // This longer mark is tested first because it also ends in "|". The size check keeps the
      // subtraction from wrapping on short lines.
      if (l.size() >= 4 && l.compare(l.size() - 4, 4, "' &|") == 0) {
        l.erase(l.size() - 4);
        reopen = true;
      } else {
        EXPECT_EQ(l.back(), '|') << l;
        l.pop_back();
      }
    }
    out += l;
  }
  return out;
}

TEST(SourceLine, ShortStatementsStayWhole) {
  const std::string s = "  SORT(DisplayQ,+DQ:A,+DQ:B)";
  EXPECT_EQ(continued(s), std::vector<std::string>{s});
  const std::string full(149, 'x');
  EXPECT_EQ(continued(full), std::vector<std::string>{full});
}

// The comma after TRN is at parenthesis depth 0 and wins over the commas further right inside
// FONT(...), which are at depth 1.
TEST(SourceLine, LongStatementsBreakAtTopLevelCommasFirst) {
  const std::string title(70, 'T');
  const std::string s = "         STRING('" + title + "'),AT(3360,63),TRN,FONT('Arial Narrow Condensed Extra Wide',14,,FONT:bold,CHARSET:ANSI)";
  ASSERT_GT(s.size(), kLongestLine);
  const auto lines = continued(s);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "         STRING('" + title + "'),AT(3360,63),TRN,|");
  EXPECT_EQ(lines[1], "               FONT('Arial Narrow Condensed Extra Wide',14,,FONT:bold,CHARSET:ANSI)");
}

TEST(SourceLine, ALongLiteralIsClosedJoinedAndReopened) {
  const std::string title = std::string(70, 'A') + "''" + std::string(70, 'B');  // a doubled quote inside
  const std::string s = "Window WINDOW('" + title + "'),AT(,,200,132),FONT('MS Sans Serif',8,,FONT:regular),GRAY,MDI";
  // The title runs past the first line's room, so the break falls inside it: 145 characters of the
  // statement plus the four of "' &|" make exactly 149.
  const auto lines = continued(s);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(lines[0].find("' &|"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1].substr(0, 7), "      '");
  EXPECT_EQ(joined(lines), s);
}

TEST(SourceLine, ConditionsBreakBetweenWords) {
  const std::string a(40, 'a'), b(40, 'b');
  const std::string s = "        IF PREV:" + a + " NOT = DQ:" + a + " OR PREV:" + b + " NOT = DQ:" + b + " THEN";
  const auto lines = continued(s);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].back(), '|');
  // The statement's 8 blanks plus 6 for the continuation give 14.
  EXPECT_EQ(lines[1].substr(0, 15), std::string(14, ' ') + lines[1][14]);
  EXPECT_EQ(joined(lines), s);
}

// Whatever a statement holds, every line fits and the compiler reads the
// statement back unchanged: no literal or name is cut.
TEST(SourceLine, ContinuedLinesFitAndJoinBackToTheStatement) {
  // A fixed seed gives the same statements on each run, so a failure can be repeated.
  std::mt19937 rng(16);
  const std::vector<std::string> parts = {"'",  "''", "(", ")", ",", " ", "OR", "PREV:Name", "DQ:",
                                          "FONT('Arial',10,,FONT:bold)", "x", "ABCDEFGHIJKLMNOPQRST"};
  for (int round = 0; round < 500; ++round) {
    std::string s(size_t(rng() % 12), ' ');
    s += "STRING('";
    const size_t n = 20 + rng() % 80;
    for (size_t i = 0; i < n; ++i) s += parts[rng() % parts.size()];
    // An odd number of quotes would leave the last literal open, so one more closes it.
    if (std::count(s.begin(), s.end(), '\'') % 2) s += "'";
    const auto lines = continued(s);
    for (const auto& l : lines) EXPECT_LE(l.size(), kLongestLine) << s;
    EXPECT_EQ(joined(lines), s);
  }
}

}  // namespace
}  // namespace mvek
