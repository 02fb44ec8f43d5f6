/*
 * Checks a queue end to end: a layout made at run time, entries added through its fields, a stable
 * sort, a replaced entry and a cleared buffer. The No field numbers the entries in the order
 * added, so the digits joined by nos() show the current order.
 */
#include "runtime/data/entry_queue.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

TEST(EntryQueue, EntriesOfALayoutMadeAtRunTimeSortStablyOnItsFields) {
  // The offset 99 given for Name must be replaced: sizes 6, 5 and 4 give offsets 0, 6 and 11 and a
  // total of 15.
  rt::EntryQueue q(rt::packedLayout("DisplayQ", "DQ",
                                    {{"Name", rt::FieldType::String, 99, 6},
                                     {"Total", rt::FieldType::Decimal, 0, 5, 2},
                                     {"No", rt::FieldType::Long, 0, 4}}));
  const rt::Layout& l = q.layout();
  EXPECT_EQ(l.size, 15u);
  EXPECT_EQ(l.fields[1].offset, 6u);
  EXPECT_EQ(l.fields[2].offset, 11u);
  auto add = [&](const char* name, const char* total, int no) {
    q.clear();
    rt::setFieldText(l.field("Name"), q.buf(), name);
    rt::setFieldNumber(l.field("Total"), q.buf(), rt::Dec::parse(total));
    rt::setFieldNumber(l.field("No"), q.buf(), no);
    q.add();
  };
  add("b", "2.5", 1);
  add("a", "-1", 2);
  add("b", "10", 3);
  add("a", "-1", 4);
  auto nos = [&] {
    std::string s;
    for (size_t i = 1; i <= q.records(); ++i) s += rt::fieldText(l, l.field("No"), q.at(i));
    return s;
  };
  // By the name alone: equal names keep their order.
  q.sort([&](const char* e, std::string& key) { key = rt::fieldText(l, l.field("Name"), e); });
  EXPECT_EQ(nos(), "2413");
  // Entry 3 is the one with No 1; get() also makes it the entry that put() overwrites.
  ASSERT_TRUE(q.get(3));
  rt::setFieldNumber(l.field("No"), q.buf(), 9);
  EXPECT_TRUE(q.put());
  EXPECT_EQ(nos(), "2493");
  EXPECT_THROW(rt::packedLayout("Q", "Q", {{"A", rt::FieldType::Long, 0, 4}, {"a", rt::FieldType::Long, 0, 4}}),
               std::invalid_argument);
  q.clear();
  EXPECT_EQ(rt::fieldText(l, l.field("Name"), q.buf()), "");
  EXPECT_EQ(rt::fieldNumber(l, l.field("Total"), q.buf()), rt::Dec(0));
}

}  // namespace
