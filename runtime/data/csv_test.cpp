/*
 * Checks the CSV writer, the piecewise reader and store() against one record type with text,
 * group, decimal, integer, date and time fields. The first test sets one field at a time and takes
 * the record through a round trip, comparing the text and then the raw bytes. The second reads
 * records of other shapes and expects either the rewritten line or the fault. The last uses
 * split(), which has no layout and so no limit on a column.
 */
#include "runtime/data/csv.h"

#include "runtime/core/datetime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace rt {
namespace {

// The members all have alignment 1, so there is no padding: 12 + 4 + 4 + 4 + 4 + 4 = 32 bytes.
// That is what lets two records be compared with memcmp.
struct Rec {
  String<12> Name;
  char Code[4];  // a GROUP
  Decimal<4, 2> Amount;
  Long Count;
  Date When;
  Time At;
};

const Layout& recLayout() {
  // Static because a Reader keeps a pointer to the layout it is given, so the layout must outlive
  // the readers made from it.
  static const Layout l = LayoutBuilder<Rec>("Things", "THG")
                              .field("Name", &Rec::Name)
                              .group("Code", offsetof(Rec, Code), sizeof(Rec::Code))
                              .field("Amount", &Rec::Amount)
                              .field("Count", &Rec::Count)
                              .field("When", &Rec::When)
                              .field("At", &Rec::At)
                              .build();
  return l;
}

Rec blankRec() {
  Rec r;
  // Code is a plain array with no constructor, so without this its bytes would be indeterminate
  // and the byte comparison could fail by chance. The other members start out blank or zero by
  // themselves.
  std::memset(r.Code, ' ', sizeof r.Code);
  return r;
}

// Feeds a record to the reader one byte at a time, as a driver reading in
// pieces may.
const std::vector<std::string>& feedBytes(csv::Reader& r, std::string_view s) {
  // One-byte pieces put a break between a quote and the character that gives it its meaning, so
  // the reader must carry its state from call to call.
  for (char c : s) r.feed({&c, 1});
  // The result refers to the reader's own columns and holds until its next feed().
  return r.finish();
}

TEST(Csv, EachKindOfFieldWritesItsColumnAndReadsBackTheSameBytes) {
  struct Case {
    const char* what;
    std::function<void(Rec&)> set;
    size_t field;
    std::string column;
  };
  const int64_t leapDay = dayNumber(2024, 2, 29);
  const int64_t afternoon = clockValue(14, 5, 30, 25);
  const Case cases[] = {
      {"plain text", [](Rec& r) { r.Name = "Smith"; }, 0, "\"Smith\""},
      {"quotes doubled", [](Rec& r) { r.Name = "say \"hi\""; }, 0, "\"say \"\"hi\"\"\""},
      {"a comma", [](Rec& r) { r.Name = "Able, Inc"; }, 0, "\"Able, Inc\""},
      {"line ends", [](Rec& r) { r.Name = "two\r\nlines\n"; }, 0, "\"two\r\nlines\n\""},
      {"blank text", [](Rec& r) { r.Name = ""; }, 0, "\"\""},
      {"leading blanks kept, trailing cut", [](Rec& r) { r.Name = "  pad  "; }, 0, "\"  pad\""},
      {"a GROUP is quoted like text", [](Rec& r) { std::memcpy(r.Code, "A\"B,", 4); }, 1, "\"A\"\"B,\""},
      {"a blank GROUP", [](Rec&) {}, 1, "\"\""},
      {"decimal places", [](Rec& r) { r.Amount = Dec::parse("-3.5"); }, 2, "-3.50"},
      {"zero", [](Rec&) {}, 2, "0.00"},
      {"LONG at its lowest", [](Rec& r) { r.Count = -2147483648LL; }, 3, "-2147483648"},
      {"a DATE as its day number", [&](Rec& r) { r.When = toDateField(leapDay); }, 4, std::to_string(leapDay)},
      {"no date", [](Rec&) {}, 4, "0"},
      {"a TIME as its clock value", [&](Rec& r) { r.At = toTimeField(afternoon); }, 5, std::to_string(afternoon)},
      {"no time", [](Rec&) {}, 5, "0"},
  };
  const Layout& l = recLayout();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rec r = blankRec();
    c.set(r);
    const std::string line = csv::record(l, &r);

    // The other fields stay blank, so the whole line is known.
    std::vector<std::string> expected = {"\"\"", "\"\"", "0.00", "0", "0", "0"};
    expected[c.field] = c.column;
    std::string joined;
    // No expected column is an empty string, so joined is empty only before the first one and
    // commas land just between columns.
    for (const auto& e : expected) joined += (joined.empty() ? "" : ",") + e;
    EXPECT_EQ(line, joined);

    csv::Reader whole(l), bytes(l);
    whole.feed(line);
    const std::vector<std::string> columns = whole.finish();
    ASSERT_EQ(columns.size(), l.fields.size()) << line;
    EXPECT_EQ(feedBytes(bytes, line), columns);
    // split() knows no field sizes, yet it agrees here because a line written from a record holds
    // no more text than the fields do.
    EXPECT_EQ(csv::split(line), columns);

    Rec back = blankRec();
    back.Count = 99;  // every field is written over
    EXPECT_EQ(csv::store(l, &back, columns), "");
    // Equal bytes prove more than equal text: blanks cut on writing must be padded back, and -3.50
    // must be packed again as 00 00 35 0D.
    EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0) << line;
  }

  Rec r = blankRec();
  r.Name = "Able, Inc";
  std::memcpy(r.Code, "X1  ", 4);
  r.Amount = Dec::parse("12");
  r.Count = 7;
  r.When = toDateField(leapDay);
  EXPECT_EQ(csv::header(l), "THG:Name,THG:Code,THG:Amount,THG:Count,THG:When,THG:At");
  EXPECT_EQ(csv::record(l, &r), "\"Able, Inc\",\"X1\",12.00,7," + std::to_string(leapDay) + ",0");
}

// Records others wrote: each read into a blank record and written again,
// or refused with the field that would not take its column.
TEST(Csv, ReaderTakesBareQuotedShortAndLongRecords) {
  struct Case {
    const char* what;
    std::string in;
    std::string out;  // as written back, or the fault
  };
  const Case cases[] = {
      {"bare columns", "Smith,AB,3.456, 12 ,739000,2", "\"Smith\",\"AB\",3.46,12,739000,2"},
      {"a short record", "\"Jo\"", "\"Jo\",\"\",0.00,0,0,0"},
      {"an empty record", "", "\"\",\"\",0.00,0,0,0"},
      {"columns past the fields dropped", "a,b,1,2,0,0,extra,\"more\"", "\"a\",\"b\",1.00,2,0,0"},
      {"text after a closing quote dropped", "\"Jo\"hn,x", "\"Jo\",\"x\",0.00,0,0,0"},
      {"commas, quotes, line ends in quotes", "\"a,\"\"b\"\"\nc\",Z", "\"a,\"\"b\"\"\nc\",\"Z\",0.00,0,0,0"},
      {"text cut to its field", "ABCDEFGHIJKLMNOP,\"123456\"", "\"ABCDEFGHIJKL\",\"1234\",0.00,0,0,0"},
      {"a number too large", "x,,0,99999999999", "THG:Count: value does not fit integer field"},
      {"not a day number", "x,,0,0,-3", "THG:When: not a day number for When"},
      {"a number column of any length", "x,," + std::string(100000, '9'), "THG:Amount: value does not fit Amount"},
  };
  const Layout& l = recLayout();
  csv::Reader reader(l);  // one reader for every record, as a driver keeps it
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reader.feed(c.in);
    Rec r = blankRec();
    // Storing is where 3.456 becomes 3.46 and " 12 ", kept with its blanks by the reader, becomes
    // 12. A short record leaves the remaining fields of r blank, which is why r is made anew for
    // each case.
    std::string fault = csv::store(l, &r, reader.finish());
    // Of the 100000 nines the reader keeps 129, still far more than the 7 digits Amount holds, so
    // the cut text is refused just as the whole would be.
    EXPECT_EQ(fault.empty() ? csv::record(l, &r) : fault, c.out);
  }
}

TEST(Csv, SplitKeepsEveryColumnWhole) {
  // The comma at the end opens a fifth column, which is empty.
  EXPECT_EQ(csv::split("a,\"b,c\",,\"d\"\"e\","), (std::vector<std::string>{"a", "b,c", "", "d\"e", ""}));
  // No text at all and a quoted empty text both give one empty column, so they cannot be told
  // apart after reading.
  EXPECT_EQ(csv::split(""), (std::vector<std::string>{""}));
  EXPECT_EQ(csv::split("\"\""), (std::vector<std::string>{""}));
  // The carriage return stays in the last bare column, so whoever feeds the reader must cut line
  // ends first.
  EXPECT_EQ(csv::split(" 1 ,2\r"), (std::vector<std::string>{" 1 ", "2\r"})) << "bare columns as they stand";
  const std::string longText(100000, 'x');
  // With a layout, the same text would be cut to its field's size.
  EXPECT_EQ(csv::split("\"" + longText + "\",1"), (std::vector<std::string>{longText, "1"}));
}

}  // namespace
}  // namespace rt
