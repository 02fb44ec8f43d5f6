/*
 * Runs the layout passes on a small in-memory model and compares what they store in the queue
 * entries and the header with expected values. Most tests share one path: select() queues fields,
 * run() lays them out and collects the messages, and the checks read the entries back by their
 * 1-based place. Fixed cases carry numbers worked by hand, while a seeded random test compares
 * repeated layouts with a second calculation in exact decimals. The last test goes through the
 * installed rules instead of calling the passes directly.
 */
#include "generator/codegen/field_layout.h"

#include <gtest/gtest.h>

#include <random>

namespace mvek {
namespace {

struct Field {
  const char* name;
  const char* type;
  int before, after, bytes;
};

// Every field gets the same file, so a difference between two results comes from the name, type,
// digits or byte count alone.
SFQEntry entry(const Field& f) {
  SFQEntry e;
  e.FileName = "Orders";
  e.FieldName = f.name;
  e.Type = f.type;
  e.DigitsBefore = f.before;
  e.DigitsAfter = f.after;
  e.NoOfBytes = f.bytes;
  return e;
}

class FieldLayout : public ::testing::Test {
 protected:
  // With 8 points and the first ratio 0.9 the character width is 8 x 0.9 / 72 = 0.1 exactly, which
  // keeps the hand-worked positions short. The model only points at rm, so a test can change the
  // header after this and the next run sees it.
  void SetUp() override {
    m.header = &rm;
    rm.ReportWidth = rt::Dec::parse("7.50");
    rm.DtlFontSize = 8;
    rm.MaxFieldLength = 30;
  }
  // Appends to what is already queued; a test that lays out several lines has to free the queue
  // between them.
  void select(std::initializer_list<Field> fields) {
    for (const Field& f : fields) {
      m.SelectedFieldsQ.buf = entry(f);
      m.SelectedFieldsQ.add();
    }
  }
  void run() {
    // Messages pile up over several runs until the test clears them.
    runFieldLayout(m, [this](const std::string& t) { said.push_back(t); });
  }
  std::vector<int64_t> positions(const rt::Queue<SFQEntry>& q) const {
    std::vector<int64_t> out;
    for (const auto& e : q) out.push_back(e.PrtPos.asInt());
    return out;
  }

  // Declared before the model that points to it, so it is destroyed after the model.
  VekMasterRec rm;
  SpecModel m;
  std::vector<std::string> said;
};

// Width, picture and type clause of one field, with the default maximum
// field length of 30.
TEST_F(FieldLayout, EachFieldsWidthPictureAndType) {
  // In the rows with digits the picture is 2 shorter than the width: DECIMAL(7,2) prints 13 wide
  // with a picture of 11, and PDECIMAL 9,2 prints 16 wide with one of 14.
  struct Case {
    Field f;
    int64_t width;
    const char* picture;
    const char* type;
  } cases[] = {
      {{"Total", "DECIMAL", 7, 2, 5}, 13, "@n-11.2", "DECIMAL(7,2)"},  // 13.33
      {{"Count", "DECIMAL", 5, 0, 3}, 9, "@n-7", "DECIMAL(5)"},        // 8.67
      {{"Qty", "DECIMAL", 8, 0, 5}, 13, "@n-11", "DECIMAL(8)"},        // 12.67, a third of 8 is 3
      {{"Notes", "STRING", 0, 0, 80}, 30, "@s30", "STRING(80)"},       // cut to the maximum, not its type
      {{"Code", "CSTRING", 0, 0, 12}, 12, "@s12", "CSTRING(12)"},
      {{"CustNumber", "LONG", 0, 0, 4}, 4, "@n10", "LONG"},
      {{"OrderDate", "LONG", 0, 0, 4}, 4, "@d1", "LONG"},
      {{"shipTIMEstamp", "LONG", 0, 0, 4}, 4, "@t1", "LONG"},          // any case
      {{"DateAndTimeSent", "STRING", 0, 0, 10}, 10, "@t1", "STRING(10)"},  // the later rule wins
      {{"Shipped", "DATE", 0, 0, 4}, 4, "@d1", "DATE"},
      {{"Arrived", "TIME", 0, 0, 4}, 4, "@t1", "TIME"},
      {{"Small", "SHORT", 0, 0, 2}, 2, "@s2", "SHORT"},
      {{"Rate", "REAL", 0, 0, 8}, 8, "@s8", "REAL"},
      {{"Big", "PDECIMAL", 9, 2, 6}, 16, "@n-14.2", "DECIMAL(9,2)"},    // 16 exactly
      {{"Address", "GROUP", 0, 0, 40}, 30, "@s30", ""},
  };
  for (const auto& c : cases) {
    // Without this the checks on entry 1 would keep reading the first case.
    m.SelectedFieldsQ.free();
    said.clear();
    select({c.f});
    run();
    const SFQEntry& e = m.SelectedFieldsQ.at(1);
    EXPECT_EQ(e.PrtPositionsReqd.asInt(), c.width) << c.f.name;
    EXPECT_EQ(e.PictureClause, c.picture) << c.f.name;
    EXPECT_EQ(e.TypeClause, c.type) << c.f.name;
    EXPECT_TRUE(said.empty()) << c.f.name;  // GROUP too: no message
    // PDECIMAL is rewritten only after the widths and pictures read it.
    if (std::string_view(c.f.type) == "PDECIMAL") {
      EXPECT_EQ(e.Type, "DECIMAL");
    }
  }
}

TEST_F(FieldLayout, ABlankTypeIsReportedAndDeclaredWithoutType) {
  select({{"Mystery", "", 3, 1, 2}});
  // A typed field in the next queue shows that the passes carry on after the blank type and add no
  // second message.
  m.AvailableFieldsQ.buf.FieldName = "Other";
  m.AvailableFieldsQ.buf.Type = "USHORT";
  m.AvailableFieldsQ.add();
  run();
  EXPECT_EQ(m.SelectedFieldsQ.at(1).TypeClause, "");
  EXPECT_EQ(m.AvailableFieldsQ.at(1).TypeClause, "USHORT");
  ASSERT_EQ(said.size(), 1u);
  // The blank type is printed at its full 12 characters, so 13 blanks stand between the equals
  // sign and the bar.
  EXPECT_EQ(said[0], "Unable to set TypeClause|Type =             |NoOfBytes=2|DigitsBefore = 3|DigitsAfter = 1");
}

TEST_F(FieldLayout, DefaultsFilledAndOneFieldStartsAtZero) {
  rm.MaxFieldLength = 0;
  rm.DtlFontSize = 0;
  select({{"Notes", "STRING", 0, 0, 80}});
  run();
  EXPECT_EQ(rm.MaxFieldLength.asInt(), 30);
  EXPECT_EQ(rm.DtlFontSize.asInt(), 8);
  // 80 bytes cut to 30 shows that the default maximum is in place before the widths are taken.
  EXPECT_EQ(m.SelectedFieldsQ.at(1).PrtPositionsReqd.asInt(), 30);
  EXPECT_EQ(m.SelectedFieldsQ.at(1).PrtPos.asInt(), 0);
  // A single field has no gap to share out; the formula would divide by the field count less one,
  // here zero.
  EXPECT_EQ(m.FillerBetweenFlds.get(), rt::Dec(0));
}

// Worked by hand. Two fields, ratio 0.9, 8 points: the character width is
// 0.1000; the total 33; the gap 7.50 - 3.3 = 4.20; the second field starts at
// (4.20 + 13) x 0.1 x 1000 = 1720.
TEST_F(FieldLayout, TwoFieldsByHand) {
  select({{"Total", "DECIMAL", 7, 2, 5}, {"Name", "STRING", 0, 0, 20}});
  run();
  EXPECT_EQ(positions(m.SelectedFieldsQ), (std::vector<int64_t>{0, 1720}));
  EXPECT_EQ(m.FillerBetweenFlds.get(), rt::Dec::parse("4.20"));
}

// 9 points, ratio 0.9: character width 8.1 / 72 = 0.1125. Two LONGs of 4 on
// 1.90 inches: gap 1.90 - 8 x 0.1125 = 1.00, so the second field starts at
// (1 + 4) x 0.1125 x 1000 = 562.5, stored as 563.
TEST_F(FieldLayout, PositionsRoundHalvesAwayFromZero) {
  rm.DtlFontSize = 9;
  rm.ReportWidth = rt::Dec::parse("1.90");
  select({{"A", "LONG", 0, 0, 4}, {"B", "LONG", 0, 0, 4}});
  run();
  EXPECT_EQ(positions(m.SelectedFieldsQ), (std::vector<int64_t>{0, 563}));
}

// The last field starts at 8400, far past the limit of 2000 - 500 = 1500, so five fields would
// have gone on to ratio 0.85.
TEST_F(FieldLayout, FewerThanFiveFieldsAreLaidOutOnceHoweverWide) {
  select({{"A", "STRING", 0, 0, 30}, {"B", "STRING", 0, 0, 30}, {"C", "STRING", 0, 0, 30}, {"D", "STRING", 0, 0, 30}});
  rm.ReportWidth = rt::Dec::parse("2.00");
  run();
  // ratio 0.9: width 0.1; gap 2.00 - 120 x 0.1 / 3 = -2.00; step (-2 + 30) x 100
  EXPECT_EQ(positions(m.SelectedFieldsQ), (std::vector<int64_t>{0, 2800, 5600, 8400}));
  EXPECT_EQ(m.FillerBetweenFlds.get(), rt::Dec(-2));
}

// The spec's formulas in exact decimals, rounded where stored: the oracle
// for the whole-number arithmetic of the passes.
struct Oracle {
  std::vector<int64_t> positions;
  rt::Dec gap;
  int attempts = 0;
};
// Needs at least one width, since the last position is read after each layout. The result holds
// the positions and gap of the last attempt.
Oracle reference(const std::vector<int64_t>& widths, const rt::Dec& reportWidth, int fontSize) {
  using rt::Dec;
  Oracle o;
  const size_t n = widths.size();
  Dec ratio = Dec::parse("0.9");
  // Larger than the limit of a real report width, so the first layout is made in any case.
  Dec lastStart = Dec(int64_t(1) << 62);
  const Dec available = (reportWidth * 1000 - 500).rounded(0);
  for (;;) {
    if (lastStart < available) break;
    ++o.attempts;
    const Dec cw = (Dec(fontSize) / 72 * ratio).rounded(4);
    Dec total = 0;
    for (int64_t w : widths) total += w;
    o.gap = n > 1 ? (reportWidth - total * cw / Dec(int64_t(n - 1))).rounded(2) : Dec(0);
    Dec position = 0;
    o.positions.clear();
    for (int64_t w : widths) {
      o.positions.push_back(position.toInt64());
      // Rounded at each field and carried on from the rounded value; rounding only at the end
      // could differ by a thousandth or more.
      position = ((o.gap + w) * cw * 1000 + position).rounded(0);
    }
    lastStart = Dec(o.positions.back());
    ratio = (ratio - Dec::parse("0.05")).rounded(4);
    // The ratio is already lowered here, so 0.10 still gets its layout and 0.05 ends the loop.
    if (n < 5 || ratio < Dec::parse("0.1")) break;
  }
  return o;
}

TEST_F(FieldLayout, RepeatedRatiosMatchExactDecimalArithmetic) {
  // The fixed seed and plain remainders, instead of library distributions, give the same rounds on
  // every platform, so a reported round can be repeated.
  std::mt19937 rng(62);
  int repeated = 0, exhausted = 0;
  for (int round = 0; round < 300; ++round) {
    m.SelectedFieldsQ.free();
    const size_t n = 1 + rng() % 14;
    std::vector<int64_t> widths;
    for (size_t i = 0; i < n; ++i) {
      const int bytes = 1 + int(rng() % 40);
      select({{"F", "STRING", 0, 0, bytes}});
      // A string without digits is as wide as its bytes, up to the maximum of 30 from SetUp.
      widths.push_back(std::min(bytes, 30));
    }
    // Widths run from 1.00 to 13.99 inches and sizes from 6 to 15 points, which mixes lines that
    // fit at once with lines that never do.
    rm.ReportWidth = rt::Dec(int64_t(100 + rng() % 1300)) / 100;
    rm.DtlFontSize = int(6 + rng() % 10);
    run();
    const Oracle o = reference(widths, rm.ReportWidth.get(), int(rm.DtlFontSize.asInt()));
    ASSERT_EQ(positions(m.SelectedFieldsQ), o.positions) << "round " << round;
    ASSERT_EQ(m.FillerBetweenFlds.get(), o.gap) << "round " << round;
    repeated += o.attempts > 1;
    exhausted += o.attempts == 17;  // 0.90 down to 0.10
  }
  EXPECT_GT(repeated, 20);  // the fixture reaches the repeated layouts
  EXPECT_GT(exhausted, 0);  // and the last ratio
}

TEST_F(FieldLayout, TheSummaryLineIsLaidOutOnceWithRatioPointSeven) {
  select({{"Name", "STRING", 0, 0, 20}});
  for (const Field& f : {Field{"State", "STRING", 0, 0, 2}, Field{"Total", "DECIMAL", 7, 2, 5}}) {
    m.SummaryFieldsQ.buf = entry(f);
    // A preset picture makes a stray write by the picture pass visible.
    m.SummaryFieldsQ.buf.PictureClause = "@kept";
    m.SummaryFieldsQ.add();
  }
  run();
  // width 8 x 0.7 / 72 = 0.0778; total 15; gap 7.50 - 1.167 = 6.33;
  // (6.33 + 2) x 77.8 = 648.07
  EXPECT_EQ(positions(m.SummaryFieldsQ), (std::vector<int64_t>{0, 648}));
  EXPECT_EQ(m.SummaryFieldsQ.at(2).PrtPositionsReqd.asInt(), 13);
  EXPECT_EQ(m.SummaryFieldsQ.at(2).PictureClause, "@kept");  // pictures are the selected fields' only
  EXPECT_EQ(m.SummaryFieldsQ.at(2).TypeClause, "DECIMAL(7,2)");
}

TEST_F(FieldLayout, InstalledRulesRunWhereTheModelAsksForThem) {
  installFieldLayoutRules();
  // The field has a type on purpose: the installed rules report a missing one in a message box.
  select({{"Total", "DECIMAL", 7, 2, 5}});
  runFieldLayoutRules(m);
  // The installed rules outlive the fixture, so they are unplugged for the tests that follow.
  setFieldLayoutRules(nullptr);
  EXPECT_EQ(m.SelectedFieldsQ.at(1).PictureClause, "@n-11.2");
}

}  // namespace
}  // namespace mvek
