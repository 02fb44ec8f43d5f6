/*
 * Checks that a layout built from a packed struct describes its bytes exactly, and that fields can
 * then be read, written and compared through the descriptors alone. Tests that need real fields
 * share one constant layout, built on first use, while records are local to each test. Within a
 * test the steps build on each other: later checks read what earlier writes left in the same
 * record, so their order matters.
 */
#include "runtime/data/layout.h"

#include "runtime/core/datetime.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using rt::Dec;

struct SampleRec {
  rt::String<40> FileName;
  rt::Decimal<2> FileNo;
  rt::Long Records;
  rt::Date Created;
  rt::Decimal<4, 2> Amount;
  rt::Byte Flag;
  rt::Time Stamp;
};
// 40 + 2 + 4 + 4 + 4 + 1 + 4 = 59 bytes, so there is no padding. The expected offsets and the
// whole-record memcmp further down rely on that.
static_assert(sizeof(SampleRec) == 59 && alignof(SampleRec) == 1);

const rt::Layout& sampleLayout() {
  // Fields must be declared before the keys that name them, because key() looks up each label at
  // once and throws when it is absent. The static object also keeps references to its descriptors
  // valid for the whole run.
  static const rt::Layout l = rt::LayoutBuilder<SampleRec>("DbSampleFiles", "DBS")
                                  .field("FileName", &SampleRec::FileName)
                                  .field("FileNo", &SampleRec::FileNo)
                                  .field("Records", &SampleRec::Records)
                                  .field("Created", &SampleRec::Created)
                                  .field("Amount", &SampleRec::Amount)
                                  .field("Flag", &SampleRec::Flag)
                                  .field("Stamp", &SampleRec::Stamp)
                                  .key("ByName", {"FileName"}, rt::KeyUnique | rt::KeyNoCase)
                                  .key("ByNoDesc", {"-FileNo", "DBS:FileName"})
                                  .build();
  return l;
}

TEST(Layout, BuilderRecordsOffsetsSizesAndKeys) {
  const rt::Layout& l = sampleLayout();
  EXPECT_EQ(l.size, sizeof(SampleRec));
  struct Case { const char* name; rt::FieldType type; uint32_t offset, size; int places; };
  const Case cases[] = {
      {"FileName", rt::FieldType::String, 0, 40, 0}, {"FileNo", rt::FieldType::Decimal, 40, 2, 0},
      {"Records", rt::FieldType::Long, 42, 4, 0},    {"Created", rt::FieldType::Date, 46, 4, 0},
      {"Amount", rt::FieldType::Decimal, 50, 4, 2},  {"Flag", rt::FieldType::Byte, 54, 1, 0},
      {"Stamp", rt::FieldType::Time, 55, 4, 0},
  };
  // Stops the test on a mismatch, since the loop indexes both lists with the same i.
  ASSERT_EQ(l.fields.size(), std::size(cases));
  // Carries the end of the previous field: FileName ends at 40, so FileNo must start there. After
  // the loop it must equal the record size, which rules out trailing padding.
  uint32_t end = 0;
  for (size_t i = 0; i < l.fields.size(); ++i) {
    const auto& f = l.fields[i];
    EXPECT_EQ(f.name, cases[i].name);
    EXPECT_EQ(f.type, cases[i].type) << f.name;
    EXPECT_EQ(f.offset, cases[i].offset) << f.name;
    EXPECT_EQ(f.size, cases[i].size) << f.name;
    EXPECT_EQ(f.places, cases[i].places) << f.name;
    EXPECT_EQ(f.offset, end) << "no gaps before " << f.name;
    end = f.offset + f.size;
  }
  EXPECT_EQ(end, l.size);

  EXPECT_EQ(l.fieldIndex("DBS:FileNo"), 1);
  EXPECT_EQ(l.fieldIndex("dbs:fileno"), 1);
  EXPECT_EQ(l.fieldIndex("FileNo"), 1);
  // A wrong prefix makes the name unknown; it is not stripped and ignored.
  EXPECT_EQ(l.fieldIndex("XYZ:FileNo"), -1);
  EXPECT_EQ(l.qualified(l.fields[0]), "DBS:FileName");
  ASSERT_EQ(l.keyIndex("DBS:ByNoDesc"), 1);
  const auto& k = l.keys[1];
  ASSERT_EQ(k.components.size(), 2u);
  // "-FileNo" loses its minus sign before the lookup, giving index 1 and a descending component.
  EXPECT_EQ(k.components[0].field, 1);
  EXPECT_TRUE(k.components[0].descending);
  EXPECT_FALSE(k.components[1].descending);
  EXPECT_TRUE(l.keys[0].unique() && l.keys[0].noCase() && !l.keys[0].optional());
  // This builder has no fields, so the lookup gives -1 and key() throws before build() is reached.
  EXPECT_THROW(rt::LayoutBuilder<SampleRec>("X", "X").key("Bad", {"NoSuchField"}), std::logic_error);
}

TEST(Layout, DiskNameIsFirstEightLettersInCapitals) {
  struct Case { const char* label; const char* disk; };
  const Case cases[] = {{"Customers", "CUSTOMER.qzl"}, {"DbKeyFields", "DBKEYFIE.qzl"},
                        {"States", "STATES.qzl"},      {"InvHist", "INVHIST.qzl"}};
  for (const auto& c : cases) {
    // The label alone is enough here. "Customers" loses its ninth letter, while the shorter
    // "States" is not padded.
    rt::Layout l;
    l.label = c.label;
    EXPECT_EQ(l.diskName(), c.disk);
  }
}

TEST(Layout, GenericFieldAccess) {
  const rt::Layout& l = sampleLayout();
  SampleRec r{};
  const auto& amount = l.field("Amount");
  // The third decimal is rounded, not cut: 62.125 becomes 62.13.
  rt::setFieldNumber(amount, &r, Dec::parse("62.125"));
  EXPECT_EQ(rt::fieldText(l, amount, &r), "62.13");
  SampleRec before = r;
  EXPECT_THROW(rt::setFieldNumber(amount, &r, Dec(1000000)), rt::FieldOverflow);
  EXPECT_EQ(std::memcmp(&before, &r, sizeof r), 0) << "overflow leaves the record unchanged";

  // Only the leading number counts; the bracket after it is ignored.
  rt::setFieldText(l.field("Records"), &r, "20)");
  EXPECT_EQ(r.Records.get(), 20);
  rt::setFieldText(l.field("FileName"), &r, "Customers");
  EXPECT_EQ(rt::fieldText(l, l.field("FileName"), &r), "Customers");
  // A handmade descriptor laid over the first four bytes of FileName. Four digits fill it exactly
  // and a fifth must throw.
  rt::FieldDesc shortText{"Short", rt::FieldType::String, 0, 4, 0};
  rt::setFieldNumber(shortText, &r, Dec(1234));
  EXPECT_EQ(r.FileName.raw().substr(0, 4), "1234");
  EXPECT_THROW(rt::setFieldNumber(shortText, &r, Dec(12345)), rt::FieldOverflow);
  EXPECT_EQ(r.FileName.raw().substr(0, 4), "1234") << "no clipped digits";
  rt::setFieldNumber(l.field("FileNo"), &r, Dec::parse("62.5"));
  EXPECT_EQ(rt::fieldNumber(l, l.field("FileNo"), &r), Dec(63));

  int64_t day = rt::dayNumber(2026, 10, 5);
  rt::setFieldNumber(l.field("Created"), &r, Dec(day));
  EXPECT_EQ(r.Created.day, 5);
  EXPECT_EQ(r.Created.year(), 2026);
  EXPECT_EQ(rt::fieldNumber(l, l.field("Created"), &r), Dec(day));
  // A negative day number is refused, and the date stored before must still be readable.
  EXPECT_THROW(rt::setFieldNumber(l.field("Created"), &r, Dec(-5)), rt::FieldOverflow);
  EXPECT_EQ(rt::fieldNumber(l, l.field("Created"), &r), Dec(day));
  int64_t clock = rt::clockValue(14, 5, 30, 25);
  rt::setFieldNumber(l.field("Stamp"), &r, Dec(clock));
  EXPECT_EQ(r.Stamp.hours, 14);
  EXPECT_EQ(rt::fieldNumber(l, l.field("Stamp"), &r), Dec(clock));
}

TEST(Layout, CompareFieldOrdersByType) {
  const rt::Layout& l = sampleLayout();
  SampleRec a{}, b{};
  struct Case { const char* field; const char* x; const char* y; int cmp; };
  // The values are chosen so that a wrong method shows: as text "9" would follow "10", and as a
  // signed byte 200 would be negative. 'Z' sorts before 'a' because case is kept.
  const Case cases[] = {
      {"FileName", "abc", "abc  ", 0}, {"FileName", "Zeta", "alpha", -1}, {"FileNo", "9", "10", -1},
      {"FileNo", "-3", "2", -1},       {"Amount", "-0.5", "-0.25", -1},   {"Records", "-1", "1", -1},
      {"Flag", "200", "3", 1},
  };
  for (const auto& c : cases) {
    const auto& f = l.field(c.field);
    rt::setFieldText(f, &a, c.x);
    rt::setFieldText(f, &b, c.y);
    // Demands exactly -1, 0 or 1, which is stricter than the sign that the header promises.
    EXPECT_EQ(rt::compareField(f, &a, &b), c.cmp) << c.field << " " << c.x << " " << c.y;
    // Swapping the records must flip the sign, as sorting depends on it.
    EXPECT_EQ(rt::compareField(f, &b, &a), -c.cmp) << c.field << " " << c.y << " " << c.x;
  }
  // Dates in time order, whatever their bytes say: 2025-12-31 before 2026-01-01.
  a.Created = rt::toDateField(rt::dayNumber(2025, 12, 31));
  b.Created = rt::toDateField(rt::dayNumber(2026, 1, 1));
  EXPECT_LT(rt::compareField(l.field("Created"), &a, &b), 0);
}

}  // namespace
