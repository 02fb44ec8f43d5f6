/*
 * Exercises the in-memory queue through one small packed entry type. Entries go in through the
 * queue's buffer, and the tests then check the order of the list, the buffer and the pointer that
 * put and del rely on. The Size field often serves as a tag that tells entries apart after sorting
 * or reordering. The last test carries an entry through a text field as raw bytes.
 */
#include "runtime/data/queue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct FieldEntry {
  rt::String<20> Name;
  rt::Decimal<3, 1> No;
  rt::Long Size;
};
// 20 + 3 + 4 bytes with no padding between them.
static_assert(sizeof(FieldEntry) == 27);

// Built on the first call and kept, so the returned reference stays valid. Its prefix lets sorts
// name fields as "FLDQ:Name" or just "Name".
const rt::Layout& fieldsQLayout() {
  static const rt::Layout l = rt::LayoutBuilder<FieldEntry>("FieldsQ", "FLDQ")
                                  .field("Name", &FieldEntry::Name)
                                  .field("No", &FieldEntry::No)
                                  .field("Size", &FieldEntry::Size)
                                  .build();
  return l;
}

using Q = rt::Queue<FieldEntry>;

// Sets each field, so nothing from the previous entry stays in the buffer. Afterwards the pointer
// names the new last entry.
void add(Q& q, const char* name, const char* no = "0", int size = 0) {
  q.buf.Name = name;
  q.buf.No = rt::Dec::parse(no);
  q.buf.Size = size;
  q.add();
}

std::string names(const Q& q) {
  std::string s;
  for (const auto& e : q) s += (s.empty() ? "" : ",") + e.Name.str();
  return s;
}

TEST(Queue, AddGetPutDeleteByPosition) {
  Q q;
  EXPECT_EQ(q.pointer(), 0u);
  EXPECT_FALSE(q.put()) << "nothing read yet";
  add(q, "A");
  add(q, "B");
  add(q, "C");
  q.buf.Name = "X";
  // Goes in before B, which moves to position 3.
  q.add(2);
  EXPECT_EQ(names(q), "A,X,B,C");
  EXPECT_EQ(q.pointer(), 2u);
  q.buf.Name = "Z";
  q.add(99);  // past the end appends
  EXPECT_EQ(names(q), "A,X,B,C,Z");
  EXPECT_EQ(q.records(), 5u);

  EXPECT_FALSE(q.get(0));
  EXPECT_FALSE(q.get(6));
  EXPECT_EQ(q.buf.Name.str(), "Z") << "a failed get leaves the buffer alone";
  ASSERT_TRUE(q.get(3));
  EXPECT_EQ(q.buf.Name.str(), "B");
  q.buf.Name = "B2";
  EXPECT_TRUE(q.put());
  EXPECT_EQ(names(q), "A,X,B2,C,Z");

  EXPECT_TRUE(q.del());  // the entry last read
  EXPECT_EQ(names(q), "A,X,C,Z");
  EXPECT_EQ(q.pointer(), 0u);
  EXPECT_FALSE(q.put()) << "the entry it named is gone";
  ASSERT_TRUE(q.get(3));  // C
  EXPECT_TRUE(q.del(1));
  EXPECT_EQ(q.pointer(), 2u) << "still names C after the entry before it went";
  q.buf.Name = "C2";
  EXPECT_TRUE(q.put());
  EXPECT_EQ(names(q), "X,C2,Z");
  EXPECT_FALSE(q.del(4));

  q.free();
  EXPECT_EQ(q.records(), 0u);
  EXPECT_EQ(q.buf.Name.str(), "C2") << "free keeps the buffer";
  EXPECT_FALSE(q.get(1));
}

TEST(Queue, SortsOnFieldsAscendingAndDescendingStably) {
  Q q;
  // Size marks the insertion order, to see stability.
  add(q, "b", "10", 1);
  add(q, "B", "9", 2);
  add(q, "B", "10", 3);
  add(q, "a", "-2.5", 4);
  add(q, "B", "9", 5);
  add(q, "a", "3", 6);
  auto sizes = [&] {
    std::vector<int64_t> v;
    for (const auto& e : q) v.push_back(e.Size.get());
    return v;
  };
  // Case kept ('B' before 'a' before 'b'); numbers by value (10 after 9).
  q.sort(fieldsQLayout(), {"+FLDQ:Name", "-FLDQ:No"});
  // The B entries come first with 10, 9, 9, then a with 3 and -2.5, then b. The two equal entries
  // 2 and 5 keep their order.
  EXPECT_EQ(sizes(), (std::vector<int64_t>{3, 2, 5, 6, 4, 1}));
  q.sort(fieldsQLayout(), {"No"});
  // Ties keep the order the previous sort left, not the order of insertion: both 3 and 1 have No
  // 10, and 3 already stood first.
  EXPECT_EQ(sizes(), (std::vector<int64_t>{4, 6, 2, 5, 3, 1}));
  q.sort([](const FieldEntry& x, const FieldEntry& y) { return x.Size.get() > y.Size.get(); });
  EXPECT_EQ(sizes(), (std::vector<int64_t>{6, 5, 4, 3, 2, 1}));
  // The name is looked up before any entry moves.
  EXPECT_THROW(q.sort(fieldsQLayout(), {"FLDQ:Nope"}), std::invalid_argument);

  // Reordering in place: place p takes the entry at from[p]; here two
  // cycles (0 1 2, 3 5) and an entry that stays.
  ASSERT_TRUE(q.get(2));
  q.reorder({2, 0, 1, 5, 4, 3});
  EXPECT_EQ(sizes(), (std::vector<int64_t>{4, 6, 5, 1, 2, 3}));
  EXPECT_EQ(q.pointer(), 0u) << "like a sort, it names no entry afterwards";
  // Place 0 is named twice and place 5 not at all; the next list is too short.
  EXPECT_THROW(q.reorder({0, 0, 1, 2, 3, 4}), std::invalid_argument);
  EXPECT_THROW(q.reorder({0, 1}), std::invalid_argument);
  EXPECT_EQ(sizes(), (std::vector<int64_t>{4, 6, 5, 1, 2, 3})) << "a refused order changes nothing";
}

TEST(Queue, EntryTravelsThroughATextFieldByteForByte) {
  Q q;
  q.buf.Name = "Total";  // trailing blanks inside the entry
  q.buf.No = rt::Dec::parse("-12.3");
  q.buf.Size = 0;        // zero bytes inside the entry
  q.add();
  rt::String<300> data;  // a record's data field
  // The length is given explicitly, so the zero bytes of Size do not end the text early.
  data = std::string_view(reinterpret_cast<const char*>(&q.at(1)), sizeof(FieldEntry));
  EXPECT_EQ(std::memcmp(data.b, &q.at(1), sizeof(FieldEntry)), 0);
  // The remaining 273 bytes must be blanks.
  EXPECT_TRUE(rt::isBlank(data.raw().substr(sizeof(FieldEntry))));

  Q back;
  // A plain byte copy is enough because the queue accepts only trivially copyable entries.
  std::memcpy(&back.buf, data.b, sizeof(FieldEntry));
  back.add();
  EXPECT_EQ(back.at(1).Name.raw(), q.at(1).Name.raw());
  EXPECT_EQ(back.at(1).No.get(), rt::Dec::parse("-12.3"));
  EXPECT_EQ(back.at(1).Size.get(), 0);
}

}  // namespace
