#include "runtime/files/dump.h"

#include "runtime/core/datetime.h"
#include "runtime/data/fields.h"
#include "runtime/files/test_support.h"

#include <fstream>
#include <sstream>

namespace rt {
namespace {

class DumpTest : public testing::ScratchDir {};

TEST_F(DumpTest, PrintsRecordsInFirstKeyOrderFromTheStoredLayout) {
  testing::Item buf;
  File f(testing::itemLayout(), &buf, Driver::Native, path("ITEMS.qzl"));
  ASSERT_TRUE(f.create());
  ASSERT_TRUE(f.open());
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
  ASSERT_TRUE(text.add());
  std::ostringstream fromText;
  ASSERT_TRUE(dumpCsv(text, fromText));
  EXPECT_EQ(fromText.str(), "PL:Code,PL:N\n\"a\",7\n");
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

}  // namespace
}  // namespace rt
