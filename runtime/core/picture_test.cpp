/*
 * Table-driven checks of how a Picture reads its spec, shows values and accepts typed entries.
 * Most tests walk a local array of rows, build a Picture from the row's spec, call format or
 * parse, and compare with text or values written out by hand; the spec streamed into the failure
 * message identifies the row. The fixture fixes today's date around each test, because entries
 * with two-digit years are resolved against it. The last test works differently: it crosses
 * generated specs with generated numbers and requires formatScaled and format(Dec) to give the
 * same text.
 */
#include "runtime/core/picture.h"

#include "runtime/core/datetime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using rt::Dec;
using rt::Picture;

int64_t day(int y, int m, int d) { return rt::dayNumber(y, m, d); }

// Two-digit years depend on today: pin it.
class PictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Today becomes October 5, 2026, 14:05:00. The window of 80 years back to 19 ahead is then
    // 1946 to 2045, which is why the date entries expect 12/31/45 in 2045 and 01/01/46 in 1946.
    // Moving this date moves those expectations.
    rt::setTestClock([] { return std::pair<int64_t, int64_t>(day(2026, 10, 5), rt::clockValue(14, 5, 0)); });
  }
  // The clock is set through a free function, not a fixture member, so it has to be taken back out
  // here or it would outlast the test.
  void TearDown() override { rt::setTestClock(nullptr); }
};

TEST_F(PictureTest, ReadsEveryKindAndWidth) {
  struct Case { const char* spec; Picture::Kind kind; int width; };
  using K = Picture::Kind;
  // Widths count shown characters. "(###) ###-####" gives 14, and the '|' of a key-in pattern is
  // not counted, so "#####|-####" gives 10. "@pPage <<<#p" gives 9 because the lower-case kind
  // letter leaves the capital P as part of the pattern. @D4 needs 18 for its longest text, such as
  // "September 30, 2026".
  const Case cases[] = {
      {"@s20", K::Text, 20},          {"s1", K::Text, 1},           {"@n-12.2", K::Number, 12},
      {"@n$10.2B", K::Number, 10},    {"n07", K::Number, 7},        {"@N7", K::Number, 7},
      {"@d1", K::Date, 8},            {"D1", K::Date, 8},           {"@D4", K::Date, 18},
      {"@t1", K::Time, 5},            {"@T3", K::Time, 7},          {"@P(###) ###-####PB", K::Pattern, 14},
      {"P<<<#PB", K::Pattern, 4},     {"P(#######)P", K::Pattern, 9}, {"@pPage <<<#p", K::Pattern, 9},
      {"@K#####|-####KB", K::KeyIn, 10}, {"K#####|-####K", K::KeyIn, 10},
  };
  for (const auto& c : cases) {
    Picture p(c.spec);
    EXPECT_EQ(p.kind(), c.kind) << c.spec;
    EXPECT_EQ(p.width(), c.width) << c.spec;
    // The spec comes back as it was given, with or without the '@' and in the same case.
    EXPECT_EQ(p.spec(), c.spec);
    EXPECT_EQ(p.numeric(), c.kind == K::Number || c.kind == K::Date || c.kind == K::Time) << c.spec;
  }
  // "@n3.2" is refused because two places need a width of at least 4: a digit, the point and the
  // places. The pattern rows lack their closing letter, close with the wrong one, or have no digit
  // place. The braces in Picture{bad} matter: with parentheses the statement would declare a
  // variable named bad and test nothing.
  for (const char* bad : {"@x5", "@s", "@s0", "@n", "@n-", "@n9.", "@n3.2", "@n$$5", "@s20x", "@d3", "@t2",
                          "@P###", "@P###K", "@K-K", "@n5.2C"})
    EXPECT_THROW(Picture{bad}, std::invalid_argument) << bad;
  EXPECT_EQ(Picture().format(std::string_view("as is ")), "as is ");
  // With no picture a number shows as its plain text, so the trailing zero of 2.50 is gone.
  EXPECT_EQ(Picture("").format(Dec::parse("2.50")), "2.5");
}

TEST_F(PictureTest, FormatsNumbers) {
  struct Case { const char* spec; const char* value; const char* shown; };
  // Values are decimal strings so that halves such as 0.005 and 0.125 are exact, which a binary
  // double could not promise. Rounding comes before the blank-zero and sign decisions. Grouping is
  // dropped when it alone overflows: 999999999.99 with '$' takes 15 characters grouped but 13
  // without commas, so it fits @n$14.2 with one blank in front.
  const Case cases[] = {
      {"@n-9.2", "1234.5", " 1,234.50"},
      {"@n-9.2", "-1234.5", "-1,234.50"},
      {"@n-9.2", "-12345.67", "-12345.67"},  // too wide grouped: shown without grouping
      {"@n-9.2", "1234567.8", "#########"},  // does not fit at all
      {"@n9.2", "0", "     0.00"},
      {"@n9.2B", "0", "         "},
      {"@n9.2B", "0.004", "         "},     // zero once rounded to the places
      {"@n9.2B", "0.005", "     0.01"},
      {"@n$10.2B", "12.5", "    $12.50"},
      {"@n$10.2", "-3", "    -$3.00"},
      {"@n$14.2B", "1234567.891", " $1,234,567.89"},
      {"@n$14.2", "999999999.99", " $999999999.99"},
      {"@n-13.2", "-1234567.891", "-1,234,567.89"},
      {"@n-11.2", "-9999999.99", "-9999999.99"},  // widths as the report generator writes them
      {"@n-7", "-99999", "-99,999"},
      {"@n07", "42", "0000042"},
      {"@n07", "-42", "-000042"},
      {"@n04", "12345", "####"},
      {"@n10", "1234567", " 1,234,567"},
      {"@n3", "5", "  5"},
      {"@N7", "1234", "  1,234"},
      {"@n5", "2.5", "    3"},
      {"@n5", "-2.5", "   -3"},
      {"@n7.4B", "7.5", " 7.5000"},
      {"@n5.2", "0.125", " 0.13"},
      {"@n9", "-0.4", "        0"},  // rounds to zero: no sign
  };
  for (const auto& c : cases) EXPECT_EQ(Picture(c.spec).format(Dec::parse(c.value)), c.shown) << c.spec << " " << c.value;
}

TEST_F(PictureTest, FormatsDatesTimesAndPatterns) {
  struct Case { const char* spec; int64_t value; const char* shown; };
  // A value of 0 is no date or no time and shows blank, while midnight given as clockValue(0, 0,
  // 0) shows 12:00AM. Times are cut, not rounded: 9:59:59 stays 9:59. In "<<<#", 1002 keeps its
  // inner zeros because a nonzero digit precedes them. Eleven digits overflow the ten places of
  // the phone pattern and fill all 14 characters with '#'.
  const Case cases[] = {
      {"@d1", day(2026, 10, 5), "10/05/26"},
      {"@D1", day(1999, 1, 31), "01/31/99"},
      {"@d1", 0, "        "},
      {"@d2", day(2026, 10, 5), "10/05/2026"},
      {"@D4", day(2026, 10, 5), "   October 5, 2026"},
      {"@D4", day(2026, 9, 30), "September 30, 2026"},
      {"@t1", rt::clockValue(14, 5, 30), "14:05"},
      {"@t1", rt::clockValue(9, 5, 0), "09:05"},
      {"@t1", 0, "     "},
      {"@T3", rt::clockValue(14, 5, 0), " 2:05PM"},
      {"@T3", rt::clockValue(0, 0, 0), "12:00AM"},
      {"@T3", rt::clockValue(12, 30, 0), "12:30PM"},
      {"@T3", rt::clockValue(9, 59, 59, 99), " 9:59AM"},
      {"@P(###) ###-####PB", 3055551212, "(305) 555-1212"},
      {"@P(###) ###-####PB", 0, "              "},
      {"@P(###) ###-####P", 0, "(000) 000-0000"},
      {"@P(###) ###-####P", 12345678901, "##############"},
      {"@P<<<#PB", 12, "  12"},
      {"@P<<<#PB", 0, "    "},
      {"@P<<<#P", 0, "   0"},
      {"@P<<<#P", 1002, "1002"},
      {"P(#######)P", 42, "(0000042)"},
      {"P######P", 1234, "001234"},
      {"@pPage <<<#p", 5, "Page    5"},
      {"@pPage <<<#p", 1234, "Page 1234"},
      {"@K#####|-####KB", 331011234, "33101-1234"},
      {"@K#####|-####KB", 2101, "02101     "},
  };
  for (const auto& c : cases) EXPECT_EQ(Picture(c.spec).format(Dec(c.value)), c.shown) << c.spec << " " << c.value;
}

TEST_F(PictureTest, FormatsTextValues) {
  struct Case { const char* spec; const char* text; const char* shown; };
  const Case cases[] = {
      {"@s10", "Hello", "Hello     "},
      {"@s3", "Hello", "Hel"},
      {"@P(###) ###-####PB", "3055551212", "(305) 555-1212"},
      {"@P(###) ###-####PB", "          ", "              "},
      {"@P<<<#PB", "12  ", "  12"},
      {"@K#####|-####KB", "33101     ", "33101     "},
      {"@K#####|-####KB", "33101-1234", "33101-1234"},
      {"@K#####|-####KB", "331011234", "33101-1234"},
      {"@K#####|-####KB", "", "          "},
      {"@K#####|-####K", "ABC", "ABC       "},  // stored text that fits no pattern is shown as stored
      {"@n-9.2", "12.5", "    12.50"},
  };
  // The string_view selects the text overload of format, which takes pattern characters from the
  // text and does not start from a number.
  for (const auto& c : cases)
    EXPECT_EQ(Picture(c.spec).format(std::string_view(c.text)), c.shown) << c.spec << " '" << c.text << "'";
}

// Left-aligns a right-aligned text in its width; optionally drops the blanks.
std::string leftAligned(const std::string& s, bool keepTrailing = false) {
  // The index of the first nonblank is also the number of leading blanks. For an all-blank text it
  // is npos, which substr would reject by throwing, so the size is used and the result starts
  // empty.
  size_t lead = s.find_first_not_of(' ');
  if (lead == std::string::npos) lead = s.size();
  std::string r = s.substr(lead);
  // Moving the leading blanks to the end keeps the length: "$1,238.25" in a width of 14 gets 5
  // blanks behind it. In the other branch, an empty r makes find_last_not_of return npos; npos + 1
  // wraps to 0 and the erase is harmless.
  if (keepTrailing) r.append(lead, ' ');
  else r.erase(r.find_last_not_of(' ') + 1);
  return r;
}

TEST_F(PictureTest, TreeRowTexts) {
  // An order-line row: numbers left-aligned, all but the total stripped of trailing blanks.
  std::string line = "Widget (" + leftAligned(Picture("N5").format(Dec::parse("3.00"))) + " @ " +
                     leftAligned(Picture("N$10.2").format(Dec::parse("12.5"))) + "), Tax = " +
                     leftAligned(Picture("N$10.2").format(Dec::parse("2.63"))) + ", Discount = " +
                     leftAligned(Picture("N$10.2").format(Dec::parse("1.875"))) + ", Total Cost = " +
                     leftAligned(Picture("N$14.2").format(Dec::parse("1238.25")), true);
  EXPECT_EQ(line, "Widget (3 @ $12.50), Tax = $2.63, Discount = $1.88, Total Cost = $1,238.25     ");
  std::string order = "Invoice# " + Picture("P######P").format(Dec(123)) + ", Order# " +
                      Picture("P#######P").format(Dec(7)) + ", (" +
                      leftAligned(Picture("D1").format(Dec(day(2026, 10, 5)))) + ")";
  EXPECT_EQ(order, "Invoice# 000123, Order# 0000007, (10/05/26)");
}

TEST_F(PictureTest, NumberEntries) {
  struct Case { const char* spec; const char* typed; bool ok; const char* value; };
  // The width limits the number, not the typed characters as such: 123.45 needs 6 characters and
  // fails @n5.2, while "$12.50" is accepted because its picture has the currency sign.
  const Case cases[] = {
      {"@n-9.2", "1,234.5", true, "1234.5"},
      {"@n-9.2", " -12 ", true, "-12"},
      {"@n-9.2", "", true, "0"},
      {"@n-9.2", "12a", false, ""},
      {"@n-9.2", "abc", false, ""},
      {"@n-9.2", "1.2.3", false, ""},
      {"@n-9.2", "--5", false, ""},
      {"@n-9.2", "-", false, ""},
      {"@n9.2B", "-5", false, ""},           // unsigned picture: no negative entries
      {"@n9.2B", "1.235", true, "1.24"},     // rounded to the picture's places
      {"@n$10.2B", "$12.50", true, "12.5"},
      {"@n$10.2B", "12.50", true, "12.5"},
      {"@n5.2", "123.45", false, ""},        // more than the entry can show
      {"@n07", "0000042", true, "42"},
      {"@n07", "12345678", false, ""},
      {"@n-10.2", "-99999.99", true, "-99999.99"},
  };
  for (const auto& c : cases) {
    // 99 is no row's expected value, so a rejected entry that still wrote to v would be noticed,
    // and so would an accepted blank entry that failed to store 0.
    Dec v(99);
    EXPECT_EQ(Picture(c.spec).parse(c.typed, v), c.ok) << c.spec << " '" << c.typed << "'";
    EXPECT_EQ(v.str(), c.ok ? c.value : "99") << c.spec << " '" << c.typed << "'";
  }
}

TEST_F(PictureTest, DateAndTimeEntries) {
  struct Case { const char* spec; const char* typed; int64_t value; };  // value -1: rejected
  // The rejected rows cover days and months that do not exist, a missing year, a three-digit year,
  // trailing characters, an unknown month name, one-digit minutes, and an hour above 12 combined
  // with PM.
  const Case cases[] = {
      {"@d1", "10/05/26", day(2026, 10, 5)},
      {"@d1", "10/5/2026", day(2026, 10, 5)},
      {"@d1", "1-5-26", day(2026, 1, 5)},
      {"@D4", "October 5, 2026", day(2026, 10, 5)},
      {"@D4", "oct 5 2026", day(2026, 10, 5)},
      {"@d1", "12/31/45", day(2045, 12, 31)},  // two-digit years: 80 back to 19 ahead of today
      {"@d1", "01/01/46", day(1946, 1, 1)},
      {"@d1", "", 0},
      {"@d1", "02/30/26", -1},
      {"@d1", "13/01/26", -1},
      {"@d1", "10/05", -1},
      {"@d1", "10/05/026", -1},
      {"@d1", "10/05/26x", -1},
      {"@d1", "Octember 5, 2026", -1},
      {"@t1", "14:05", rt::clockValue(14, 5, 0)},
      {"@t1", "14:05:30", rt::clockValue(14, 5, 30)},
      {"@t1", "9", rt::clockValue(9, 0, 0)},
      {"@T3", "2:05PM", rt::clockValue(14, 5, 0)},
      {"@T3", "2:05 pm", rt::clockValue(14, 5, 0)},
      {"@T3", "12:00AM", rt::clockValue(0, 0, 0)},
      {"@T3", "12:15p", rt::clockValue(12, 15, 0)},
      {"@t1", "", 0},
      {"@t1", "24:00", -1},
      {"@t1", "13:00PM", -1},
      {"@t1", "9:5", -1},
      {"@t1", "9:65", -1},
      {"@t1", "noon", -1},
  };
  for (const auto& c : cases) {
    Dec v(-99);
    bool ok = Picture(c.spec).parse(c.typed, v);
    // The comparison is >= 0 because 0 is a valid result: a blank entry is accepted as no date or
    // no time.
    EXPECT_EQ(ok, c.value >= 0) << c.spec << " '" << c.typed << "'";
    EXPECT_EQ(v, c.value >= 0 ? Dec(c.value) : Dec(-99)) << c.spec << " '" << c.typed << "'";
  }
}

TEST_F(PictureTest, PatternAndKeyInEntries) {
  struct Case { const char* spec; const char* typed; bool ok; const char* stored; };
  // A Pattern stores bare digits and tolerates some of its own characters being left out, but '.'
  // is not one of them. A KeyIn puts its characters back in, so 331011234 is stored as 33101-1234.
  // Its part after '|' must be complete or absent: "33101-12" fails, while a lone trailing '-' is
  // dropped.
  const Case cases[] = {
      {"@P(###) ###-####PB", "(305) 555-1212", true, "3055551212"},
      {"@P(###) ###-####PB", "305-555-1212", true, "3055551212"},
      {"@P(###) ###-####PB", "3055551212", true, "3055551212"},
      {"@P(###) ###-####PB", "", true, ""},
      {"@P(###) ###-####PB", "305.555.1212", false, ""},
      {"@P(###) ###-####PB", "30555512123", false, ""},
      {"@P(###) ###-####PB", "call me", false, ""},
      {"@P<<<#PB", "12", true, "12"},
      {"@K#####|-####KB", "33101", true, "33101"},
      {"@K#####|-####KB", "33101-1234", true, "33101-1234"},
      {"@K#####|-####KB", "331011234", true, "33101-1234"},
      {"@K#####|-####KB", " 33101- ", true, "33101"},
      {"@K#####|-####KB", "", true, ""},
      {"@K#####|-####K", "3310", false, ""},
      {"@K#####|-####K", "33101-12", false, ""},
      {"@K#####|-####K", "33101-12345", false, ""},
      {"@K#####|-####K", "3310a", false, ""},
  };
  for (const auto& c : cases) {
    // A nonempty starting text tells an accepted blank entry, which stores "", from a rejected
    // one, which must leave out alone.
    std::string out = "unchanged";
    EXPECT_EQ(Picture(c.spec).parse(c.typed, out), c.ok) << c.spec << " '" << c.typed << "'";
    EXPECT_EQ(out, c.ok ? c.stored : "unchanged") << c.spec << " '" << c.typed << "'";
  }
  Dec v;
  EXPECT_TRUE(Picture("@P(###) ###-####PB").parse("(305) 555-1212", v));
  EXPECT_EQ(v, Dec(3055551212LL));
  EXPECT_TRUE(Picture("@K#####|-####KB").parse("33101-1234", v));
  // Read as a number, the key-in entry loses the '-' that the text overload keeps.
  EXPECT_EQ(v, Dec(331011234));
}

TEST_F(PictureTest, TextEntries) {
  std::string out;
  EXPECT_TRUE(Picture("@s5").parse("Hello world", out));
  EXPECT_EQ(out, "Hello");
  EXPECT_TRUE(Picture("@n-9.2").parse("12.5", out));
  // A numeric picture hands back its text with the picture's places but without the padding to
  // width 9.
  EXPECT_EQ(out, "12.50");
  EXPECT_FALSE(Picture("@n-9.2").parse("twelve", out));
  // out still holds the result of the previous successful parse, which shows that the failed one
  // did not touch it.
  EXPECT_EQ(out, "12.50");
}

// Field values are shown through formatScaled, computed in 64 bits; it must
// show every value exactly as the exact Dec path does, for every picture.
TEST_F(PictureTest, ScaledValuesShowAsTheirExactDecimal) {
  std::vector<std::string> specs;
  for (const char* signs : {"", "-", "$", "-$", "$-"})
    for (const char* fill : {"", "0"})
      for (int width : {1, 2, 3, 4, 5, 6, 7, 9, 10, 12, 15, 18, 21, 25, 30})
        for (int places : {0, 1, 2, 3, 4, 7, 12, 18, 19})
          for (const char* blank : {"", "B"}) {
            std::string s = std::string("@n") + signs + fill + std::to_string(width);
            // Zero places must add no point, since a spec like "@n9." is refused.
            if (places > 0) s += "." + std::to_string(places);
            // The constructor throws for these widths, which would end the test. For example, 4
            // places need at least width 6.
            if (places > 0 && width < places + 2) continue;
            specs.push_back(s + blank);
          }
  for (const char* s : {"@d1", "@d2", "@D4", "@t1", "@T3", "@P(###) ###-####PB", "@P<<<#P", "@K#####|-####KB",
                        "@s8", "@s30", ""})
    specs.push_back(s);

  // kMin has no positive counterpart in int64_t, so a path that simply negated the mantissa would
  // overflow on it. Scales 19 and 20 go with it because 10^19 is beyond int64_t and 10^20 is
  // beyond uint64_t as well.
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max(), kMin = std::numeric_limits<int64_t>::min();
  struct Value { int64_t mantissa; int scale; };
  std::vector<Value> values;
  // The extremes, and halves that round away from zero at each scale.
  for (int64_t m : {int64_t(0), int64_t(1), int64_t(-1), int64_t(5), int64_t(-5), int64_t(15), int64_t(-25),
                    int64_t(995), int64_t(-9995), int64_t(1234565), int64_t(999999999999999995),
                    int64_t(-999999999999999995), kMax, kMin, kMin + 1, kMax - 5})
    for (int scale : {0, 1, 2, 3, 5, 18, 19, 20}) values.push_back({m, scale});
  // The same mantissa, 73900049, is read as 73900049, 7390004.9 and 739000.49, so date and time
  // pictures also meet numbers with a fraction.
  for (int scale : {0, 1, 2}) values.push_back({int64_t(739000) * 100 + 49, scale});  // a day, a clock value
  // The fixed seed yields the same values on each run, so a failure can be reproduced.
  std::mt19937_64 rng(22);
  for (int i = 0; i < 150; ++i) {
    // The digit count is drawn first so that short numbers turn up as often as long ones. A plain
    // draw below 10^18 would give almost nothing but 17 and 18 digits.
    const int digits = int(rng() % 19) + 1;
    int64_t m = int64_t(rng() % uint64_t(std::min<double>(1e18, std::pow(10.0, digits))));
    // Replaces the last digit with 5, as 1234 becomes 1235, so that dropping one place lands
    // exactly on a half.
    if (rng() % 4 == 0) m = m / 10 * 10 + 5;  // a half at the last place
    // Braces evaluate left to right, so the sign is drawn before the scale with any compiler and
    // the sequence stays the same.
    values.push_back({rng() % 2 ? -m : m, int(rng() % 8)});
  }

  for (const std::string& spec : specs) {
    const Picture p(spec);
    for (const Value& v : values) {
      // Built from the same mantissa and scale, so the reference value involves no text parsing
      // and no rounding before format.
      const Dec exact = Dec::scaled(Dec::Int(v.mantissa), unsigned(v.scale));
      // An assertion that stops at the first mismatch, because one rounding error could otherwise
      // print a failure for thousands of spec and value pairs.
      ASSERT_EQ(p.formatScaled(v.mantissa, v.scale), p.format(exact))
          << spec << " of " << v.mantissa << " / 10^" << v.scale;
    }
  }
  // A few by hand, so the path is not only compared with itself.
  EXPECT_EQ(Picture("@n-14.2").formatScaled(-123456789, 2), " -1,234,567.89");
  // -1.25 rounds away from zero to 1.3 at one place. The zeros go between the signs and the
  // digits: "-$" and "001.3" make up the 7 characters.
  EXPECT_EQ(Picture("@n$07.1").formatScaled(-125, 2), "-$001.3");
  // -0.004 is zero at two places, so the trailing B blanks it and no '-' remains.
  EXPECT_EQ(Picture("@n5.2B").formatScaled(-4, 3), "     ");
  EXPECT_EQ(Picture("@n4").formatScaled(12345, 0), "####");
}

}  // namespace
