#include "runtime/files/test_support.h"

#include <fstream>

namespace rt {
namespace {

using testing::readAll;

#pragma pack(push, 1)
struct Line {
  String<8> Data;
};
struct Row {
  String<6> Name;
  Long Count;
  Decimal<4, 2> Amount;
  Date When;
};
#pragma pack(pop)

const Layout& lineLayout() {
  static const Layout l = LayoutBuilder<Line>("Source", "SRC").field("Data", &Line::Data).build();
  return l;
}
const Layout& rowLayout() {
  static const Layout l = LayoutBuilder<Row>("Rows", "ROW")
                              .field("Name", &Row::Name)
                              .field("Count", &Row::Count)
                              .field("Amount", &Row::Amount)
                              .field("When", &Row::When)
                              .build();
  return l;
}

class TextFileTest : public testing::ScratchDir {};

// A byte-order mark is not text of the first line; CR alone ends a line as
// CR LF and LF do.
TEST_F(TextFileTest, AsciiReadsEveryLineEndAndCutsLongLines) {
  std::ofstream(path("in.txt"), std::ios::binary)
      << "\xEF\xBB\xBF" "first\r\nsecond\n\nmuch too long line\r\nlone\rlast";
  Line buf;
  File f(lineLayout(), &buf, Driver::Ascii, path("in.txt"));
  ASSERT_TRUE(f.open(ReadOnlyDenyNone));
  f.setRecordOrder();
  std::vector<std::pair<std::string, int64_t>> got;
  while (f.next()) got.emplace_back(std::string(buf.Data.raw()), f.position());
  EXPECT_EQ(f.errorCode(), err::RecordNotAvailable);
  std::vector<std::pair<std::string, int64_t>> want = {{"first   ", 4},  {"second  ", 11}, {"        ", 18},
                                                       {"much too", 19}, {"lone    ", 39},  {"last    ", 44}};
  EXPECT_EQ(got, want);
  EXPECT_EQ(f.records(), 6);
  ASSERT_TRUE(f.reget(1));  // the start of the file: its first line
  EXPECT_EQ(buf.Data.str(), "first");
  ASSERT_TRUE(f.reget(11));
  EXPECT_EQ(buf.Data.str(), "second");
  ASSERT_TRUE(f.next());
  EXPECT_EQ(buf.Data.str(), "");
  EXPECT_FALSE(f.get(0));  // no keys
}

TEST_F(TextFileTest, AsciiWritesClippedLinesEndedByCrLf) {
  Line buf;
  File f(lineLayout(), &buf, Driver::Ascii, path("out.txt"));
  ASSERT_TRUE(f.create());
  ASSERT_TRUE(f.open(ReadWriteDenyNone));
  for (const char* s : {"  X = 1 ", " ", "END"}) {
    buf.Data = s;
    ASSERT_TRUE(f.add());
  }
  // Reading the same file flushes what was written first.
  f.setRecordOrder();
  ASSERT_TRUE(f.next());
  EXPECT_EQ(buf.Data.str(), "  X = 1");
  ASSERT_TRUE(f.close());
  EXPECT_EQ(readAll(path("out.txt")), "  X = 1\r\n\r\nEND\r\n");
  // Create replaces the file with an empty one.
  ASSERT_TRUE(f.create());
  EXPECT_EQ(readAll(path("out.txt")), "");
}

TEST_F(TextFileTest, BasicWritesAndReadsCommaSeparatedColumns) {
  Row buf;
  File f(rowLayout(), &buf, Driver::Basic, path("out.csv"));
  ASSERT_TRUE(f.create());
  ASSERT_TRUE(f.open(ReadWriteDenyNone));
  struct Case {
    const char* name;
    int count;
    const char* amount;
    int64_t day;
  } rows[] = {{"Smith", 3, "-12.5", 0}, {"a\"b,c", -7, "0.05", 730120}, {"", 0, "0", 1}};
  for (const auto& r : rows) {
    buf.Name = r.name;
    buf.Count = r.count;
    buf.Amount = Dec::parse(r.amount);
    setFieldNumber(rowLayout().fields[3], &buf, Dec(r.day));
    ASSERT_TRUE(f.add());
  }
  ASSERT_TRUE(f.close());
  EXPECT_EQ(readAll(path("out.csv")),
            "\"Smith\",3,-12.50,0\r\n\"a\"\"b,c\",-7,0.05,730120\r\n\"\",0,0.00,1\r\n");

  ASSERT_TRUE(f.open(ReadOnlyDenyNone));
  f.setRecordOrder();
  for (const auto& r : rows) {
    ASSERT_TRUE(f.next()) << f.errorDetail();
    EXPECT_EQ(buf.Name.str(), r.name);
    EXPECT_EQ(buf.Count.get(), r.count);
    EXPECT_EQ(buf.Amount.get(), Dec::parse(r.amount));
    EXPECT_EQ(fieldNumber(rowLayout(), rowLayout().fields[3], &buf), Dec(r.day));
  }
  EXPECT_FALSE(f.next());
}

TEST_F(TextFileTest, BasicReadsQuotedLineEndsBareColumnsAndShortLines) {
  std::ofstream(path("in.csv"), std::ios::binary) << "\"two\nlines\",5\nbare,6,1.5\n\"x\"\r\n";
  Row buf;
  File f(rowLayout(), &buf, Driver::Basic, path("in.csv"));
  ASSERT_TRUE(f.open(ReadOnlyDenyNone));
  f.setRecordOrder();
  ASSERT_TRUE(f.next());
  EXPECT_EQ(buf.Name.str(), "two\nli");  // cut to the field
  EXPECT_EQ(buf.Count.get(), 5);
  ASSERT_TRUE(f.next());
  EXPECT_EQ(buf.Name.str(), "bare");
  EXPECT_EQ(buf.Amount.get(), Dec::parse("1.5"));
  ASSERT_TRUE(f.next());
  EXPECT_EQ(buf.Name.str(), "x");
  EXPECT_EQ(buf.Count.get(), 0);  // missing columns are cleared
  EXPECT_FALSE(f.next());
}

TEST_F(TextFileTest, MissingTextFilesAndUnsupportedOperations) {
  Line buf;
  File f(lineLayout(), &buf, Driver::Ascii, path("none.txt"));
  EXPECT_FALSE(f.open());
  EXPECT_EQ(f.errorCode(), err::FileNotFound);
  File g(lineLayout(), &buf, Driver::Ascii, path("missing/dir.txt"));
  EXPECT_FALSE(g.create());
  EXPECT_EQ(g.errorCode(), err::PathNotFound);
  ASSERT_TRUE(f.create());
  ASSERT_TRUE(f.open());
  buf.Data = "x";
  ASSERT_TRUE(f.add());
  EXPECT_FALSE(f.put());
  EXPECT_EQ(f.errorCode(), err::NotSupported);
}

}  // namespace
}  // namespace rt
