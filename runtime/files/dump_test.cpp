/*
 * Checks the CSV dump against exact text, for native files read by path and for declared files of
 * the BASIC driver. The tests add records, dump them and compare order, quoting and number form.
 * The last one also ties the dump to the BASIC driver, whose file must hold the same lines and
 * read back to the same dump.
 */
#include "runtime/files/dump.h"

#include "runtime/core/datetime.h"
#include "runtime/data/fields.h"
#include "runtime/files/test_support.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace rt {
namespace {

class DumpTest : public testing::ScratchDir {};

TEST_F(DumpTest, PrintsRecordsInFirstKeyOrderFromTheStoredLayout) {
  testing::Item buf;
  File f(testing::itemLayout(), &buf, Driver::Native, path("ITEMS.qzl"));
  ASSERT_TRUE(f.create());
  ASSERT_TRUE(f.open());
  // This record is added first but must be printed last, so the output shows key order and not the
  // order of adding. Its quotes come out doubled, and -3.5 gets the field's two decimals as -3.50.
  buf = testing::item("zed \"q\"", 2, "-3.5", "T");
  buf.When = toDateField(dayNumber(2024, 2, 29));
  ASSERT_TRUE(f.add());
  buf = testing::item("Able, Inc", 1, "12");
  ASSERT_TRUE(f.add());
  f.close();

  std::ostringstream out;
  ASSERT_TRUE(dumpCsv(path("ITEMS.qzl"), out)) << errorDetail();
  EXPECT_EQ(out.str(),
            "ITM:Name,ITM:No,ITM:Amount,ITM:When,ITM:Tag\n"
            "\"Able, Inc\",1,12.00,0,\"\"\n"
            "\"zed \"\"q\"\"\",2,-3.50," +
                std::to_string(dayNumber(2024, 2, 29)) + ",\"T\"\n");
}

TEST_F(DumpTest, FileWithoutKeysInRecordOrderAndErrors) {
  struct Rec {
    String<3> Code;
    Short N;
  } r;
  const Layout l = LayoutBuilder<Rec>("Plain", "PL").field("Code", &Rec::Code).field("N", &Rec::N).build();
  File f(l, &r, Driver::Native, path("PLAIN.qzl"));
  ASSERT_TRUE(f.create());
  ASSERT_TRUE(f.open());
  // Added as b, then a, and expected in that same order, since without a key the dump follows
  // record order.
  for (auto [c, n] : {std::pair{"b", -2}, {"a", 7}}) {
    r.Code = c;
    r.N = n;
    ASSERT_TRUE(f.add());
  }
  f.close();
  std::ostringstream out;
  ASSERT_TRUE(dumpCsv(path("PLAIN.qzl"), out));
  EXPECT_EQ(out.str(), "PL:Code,PL:N\n\"b\",-2\n\"a\",7\n");

  // A declared file of another driver, from its declared layout.
  File text(l, &r, Driver::Basic, path("PLAIN.CSV"));
  ASSERT_TRUE(text.create());
  ASSERT_TRUE(text.open());
  // r still holds the last record of the loop above, which is why the expected line is "a",7.
  ASSERT_TRUE(text.add());
  std::ostringstream fromText;
  ASSERT_TRUE(dumpCsv(text, fromText));
  EXPECT_EQ(fromText.str(), "PL:Code,PL:N\n\"a\",7\n");
  // The dump closes only a file it opened itself, so one that was open before the call stays open.
  EXPECT_TRUE(text.isOpen());

  std::ofstream(path("junk.qzl")) << "junk";
  struct Case {
    std::string file;
    int code;
  } cases[] = {{path("none.qzl"), err::FileNotFound}, {path("junk.qzl"), err::InvalidDataFile}};
  for (const auto& c : cases) {
    std::ostringstream o;
    EXPECT_FALSE(dumpCsv(c.file, o));
    EXPECT_EQ(errorCode(), c.code) << c.file;
  }
}

// The BASIC driver writes the dump's lines, ended by CR LF, and reads them
// back into the same records: one form for every kind of field.
TEST_F(DumpTest, BasicFilesHoldTheDumpsLinesAndReadBackTheSameRecords) {
  struct Mixed {
    String<10> Name;
    char Code[3];  // a GROUP
    Decimal<3, 1> Amount;
    Date When;
    Time At;
  } r;
  const Layout l = LayoutBuilder<Mixed>("Mixed", "MIX")
                       .field("Name", &Mixed::Name)
                       .group("Code", offsetof(Mixed, Code), sizeof(Mixed::Code))
                       .field("Amount", &Mixed::Amount)
                       .field("When", &Mixed::When)
                       .field("At", &Mixed::At)
                       .build();
  File native(l, &r, Driver::Native, path("MIXED.qzl"));
  File basic(l, &r, Driver::Basic, path("MIXED.CSV"));
  for (File* f : {&native, &basic}) ASSERT_TRUE(f->create() && f->open()) << f->errorText();
  struct Values {
    const char* name;
    const char* code;
    const char* amount;
    int64_t day, clock;
  };
  // The rows cover what the line form could lose: quotes, a comma, a line break inside a value, an
  // all-blank group, an empty string, zero date and time, and a negative amount.
  const Values rows[] = {
      {"say \"hi\"", "A,\"", "-3.5", dayNumber(2024, 2, 29), clockValue(14, 5, 30, 25)},
      {"two\r\nlines", "   ", "0", 0, 0},
      {"", "x,y", "12", dayNumber(1, 1, 1), clockValue(0, 0, 0, 1)},
  };
  for (const Values& v : rows) {
    r.Name = v.name;
    // The group is a plain array of three characters without a terminator, so each code must be
    // exactly three characters long.
    std::memcpy(r.Code, v.code, 3);
    r.Amount = Dec::parse(v.amount);
    r.When = toDateField(v.day);
    r.At = toTimeField(v.clock);
    for (File* f : {&native, &basic}) ASSERT_TRUE(f->add()) << f->errorText();
  }
  // Both are closed before their files are looked at from outside: the native one through a second
  // File, the BASIC one as raw bytes.
  ASSERT_TRUE(native.close() && basic.close());

  std::ostringstream dump;
  ASSERT_TRUE(dumpCsv(path("MIXED.qzl"), dump)) << errorDetail();
  // Cuts the header line, because the BASIC file holds records only.
  const std::string lines = dump.str().substr(dump.str().find('\n') + 1);
  std::ifstream in(path("MIXED.CSV"), std::ios::binary);
  std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only the records' ends are LF alone: the one line end in a value is CR LF.
  std::string crlf;
  // An LF gets a CR put before it unless one is already there. The break inside "two\r\nlines"
  // therefore stays as it is and is not turned into CR CR LF.
  for (char c : lines) crlf += c == '\n' && (crlf.empty() || crlf.back() != '\r') ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(written, crlf);

  std::ostringstream readBack;
  ASSERT_TRUE(dumpCsv(basic, readBack)) << basic.errorText();
  EXPECT_EQ(readBack.str(), dump.str());
}

}  // namespace
}  // namespace rt
