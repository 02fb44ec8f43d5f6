/*
 * Checks how record fields store, round, compare and refuse values, down to the exact bytes. The
 * tests share no data. Several run a table or loop of values through a field or the bcd functions,
 * compare the stored bytes, then read the value back. The bytes are checked as well as the value
 * because matching mistakes in writing and reading would still give a clean round trip. Several
 * refused values are followed by a check that the old content is still there.
 */
#include "runtime/data/fields.h"

#include "runtime/core/datetime.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

using rt::Dec;

TEST(Text, PaddingClippingAndComparison) {
  rt::String<5> s("Hi");
  EXPECT_EQ(s.raw(), "Hi   ");
  s = "Harbour";
  EXPECT_EQ(s.raw(), "Harbo") << "a shorter field keeps the first characters";
  // Assigning from a longer field clips just as assigning plain text does.
  rt::String<3> shorter;
  shorter = rt::String<8>("Abcdefgh");
  EXPECT_EQ(shorter.raw(), "Abc");
  EXPECT_TRUE(rt::String<4>().blank());

  struct Case { const char* a; const char* b; int cmp; int cmpNoCase; };
  // Each row gives the expected result with case kept, then with case ignored. The shorter text
  // counts as padded with blanks: "ab" against "abc" compares a blank with 'c' and comes out
  // lower. A leading blank does count.
  const Case cases[] = {
      {"abc", "abc   ", 0, 0}, {"abc", "abd", -1, -1}, {"ABC", "abc", -1, 0},
      {"ab", "abc", -1, -1},    {" a", "a", -1, -1},   {"", "   ", 0, 0},
      {"b", "A", 1, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rt::compareText(c.a, c.b), c.cmp) << c.a << " / " << c.b;
    // Swapping the operands must negate the result, and the result must be exactly -1, 0 or 1, not
    // merely of the right sign.
    EXPECT_EQ(rt::compareText(c.b, c.a), -c.cmp) << c.b << " / " << c.a;
    EXPECT_EQ(rt::compareTextNoCase(c.a, c.b), c.cmpNoCase) << c.a << " / " << c.b;
  }
  EXPECT_TRUE(rt::String<6>("Smith") == rt::String<9>("Smith"));
  EXPECT_FALSE(rt::String<6>("Smith") == "smith");
}

// Copies n raw bytes so that stored forms can be compared whole; p must point to at least n
// readable bytes.
std::vector<uint8_t> bytes(const void* p, size_t n) {
  auto b = static_cast<const uint8_t*>(p);
  return {b, b + n};
}

// Trailing blanks are cut whatever the length and wherever the last
// non-blank character stands (the cut looks at sixteen and eight bytes at a
// time): against cutting one blank at a time.
TEST(Text, TrailingBlanksCutAtEveryLength) {
  // Seventy is four blocks of sixteen plus six, so texts ending on a block's edge and inside one
  // are both met.
  for (size_t length = 0; length <= 70; ++length)
    for (size_t last = 0; last <= length; ++last) {  // characters up to `last`, blanks after
      std::string text(length, ' ');
      // Blanks also go inside the text, at indexes 1, 4, 7 and so on. With `last` at 2 the text is
      // "a" and then blanks, so the cut leaves one character, not two; the loop below therefore
      // works out the expected text.
      for (size_t i = 0; i < last; ++i) text[i] = i % 3 == 1 ? ' ' : char('a' + i % 26);
      std::string_view expected = text;
      while (!expected.empty() && expected.back() == ' ') expected.remove_suffix(1);
      EXPECT_EQ(rt::trimRight(text), expected) << length << " " << last;
      // The result must be a view into the same text, even when it is empty.
      EXPECT_EQ(rt::trimRight(text).data(), text.data());
    }
}

TEST(PackedDecimal, DigitsThenSignNibble) {
  struct Case { const char* value; std::vector<uint8_t> stored; };
  // Three bytes hold five digits and the sign. With two places the digits count hundredths: 1.5 is
  // stored as 00150 and a plus nibble C, -0.05 as 00005 and a minus nibble D.
  const Case cases[] = {
      {"123.45", {0x12, 0x34, 0x5C}}, {"-123.45", {0x12, 0x34, 0x5D}}, {"0", {0x00, 0x00, 0x0C}},
      {"-0.001", {0x00, 0x00, 0x0C}},  // rounds to zero: no negative zero
      {"1.5", {0x00, 0x15, 0x0C}},     {"-0.05", {0x00, 0x00, 0x5D}},
  };
  for (const auto& c : cases) {
    rt::Decimal<3, 2> d;
    d = Dec::parse(c.value);
    EXPECT_EQ(bytes(d.b, 3), c.stored) << c.value;
    EXPECT_EQ(rt::bcd::decode(d.b, 3, 2), Dec::parse(c.value).rounded(2)) << c.value;
  }
  // Wider than the 64-bit path.
  rt::Decimal<10, 2> wide;
  // Ten bytes hold 19 digits and this value has 18, so the first nibble is a zero.
  wide = Dec::parse("-1234567890123456.78");
  EXPECT_EQ(bytes(wide.b, 10),
            (std::vector<uint8_t>{0x01, 0x23, 0x45, 0x67, 0x89, 0x01, 0x23, 0x45, 0x67, 0x8D}));
  EXPECT_EQ(wide.get(), Dec::parse("-1234567890123456.78"));
}

// Whole numbers take the short way (two digits a byte); a digit nibble past
// 9 reads as 0, sign nibbles B and D as minus.
TEST(PackedDecimal, WholeNumbersByteForByte) {
  struct Case { int64_t value; std::vector<uint8_t> stored; };
  const Case cases[] = {{0, {0x00, 0x00, 0x0C}},      {7, {0x00, 0x00, 0x7C}},     {-7, {0x00, 0x00, 0x7D}},
                        {1234, {0x01, 0x23, 0x4C}},  {99999, {0x99, 0x99, 0x9C}}, {-99999, {0x99, 0x99, 0x9D}},
                        {10203, {0x10, 0x20, 0x3C}}};
  for (const auto& c : cases) {
    // The filler shows up any byte that encodeInt leaves unwritten.
    uint8_t b[3] = {0xEE, 0xEE, 0xEE};
    ASSERT_TRUE(rt::bcd::encodeInt(b, 3, c.value)) << c.value;
    EXPECT_EQ(bytes(b, 3), c.stored) << c.value;
    EXPECT_EQ(rt::bcd::decodeInt(b, 3), c.value) << c.value;
  }
  uint8_t b[3] = {0x12, 0x34, 0x5C};
  EXPECT_FALSE(rt::bcd::encodeInt(b, 3, 100000));
  EXPECT_FALSE(rt::bcd::encodeInt(b, 3, -100000));
  EXPECT_EQ(bytes(b, 3), (std::vector<uint8_t>{0x12, 0x34, 0x5C})) << "a value that does not fit leaves the bytes";
  // The digit nibbles are 1, A, F, 2, 3. A and F count as 0, giving 10023, and the sign nibble B
  // makes it negative.
  const uint8_t odd[3] = {0x1A, 0xF2, 0x3B};
  EXPECT_EQ(rt::bcd::decodeInt(odd, 3), -10023);
  // A sign nibble of F reads as plus.
  const uint8_t one[1] = {0x9F};
  EXPECT_EQ(rt::bcd::decodeInt(one, 1), 9);
  uint8_t wide[9];
  ASSERT_TRUE(rt::bcd::encodeInt(wide, 9, -12345678901234567LL));
  EXPECT_EQ(bytes(wide, 9), (std::vector<uint8_t>{0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x34, 0x56, 0x7D}));
  EXPECT_EQ(rt::bcd::decodeInt(wide, 9), -12345678901234567LL);
}

// Every size, values at each digit count's edges and random ones: the bytes
// are the value's decimal digits packed two a byte behind zeros, then the
// sign; a value with more digits than the size holds leaves them as they
// were; reading them back gives the value.
TEST(PackedDecimal, WholeNumbersEverySize) {
  std::vector<int64_t> values = {0, INT64_MAX, INT64_MIN};
  // Leaves the loop at 10 to the 18th, before a further multiplication would overflow int64_t.
  for (int64_t p = 1;; p *= 10) {
    for (int64_t v : {p - 1, p, p + 1}) values.insert(values.end(), {v, -v});
    if (p == 1000000000000000000LL) break;
  }
  // A fixed start gives the same values on each run. It must not be zero, or the shifts and xors
  // would yield only zeros.
  uint64_t x = 88172645463325252ull;
  for (int i = 0; i < 200; ++i) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    // Shifting by 0 to 59 bits varies the digit count; unshifted, nearly all values would have 18
    // or 19 digits.
    values.push_back(int64_t(x) >> (x % 60));
  }
  for (size_t size = 1; size <= 16; ++size) {
    for (int64_t v : values) {
      // The magnitude is taken in unsigned arithmetic because negating INT64_MIN would overflow.
      const uint64_t m = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
      std::string digits = std::to_string(m);
      const bool fits = digits.size() <= 2 * size - 1;
      std::vector<uint8_t> expected(size, 0xEE);
      if (fits) {
        digits.insert(0, 2 * size - 1 - digits.size(), '0');
        // The sign is added as a character whose distance from '0' is the nibble, so the loop
        // below packs it like a digit. For -7 in two bytes, "007" and the sign become 00 7D.
        digits += v < 0 ? char('0' + 0xD) : char('0' + 0xC);
        for (size_t i = 0; i < size; ++i) expected[i] = uint8_t((digits[2 * i] - '0') << 4 | (digits[2 * i + 1] - '0'));
      }
      uint8_t b[16];
      std::memset(b, 0xEE, sizeof b);
      EXPECT_EQ(rt::bcd::encodeInt(b, size, v), fits) << v << " in " << size;
      EXPECT_EQ(bytes(b, size), expected) << v << " in " << size;
      // Nine bytes hold 17 digits, which int64_t can always take; ten hold 19, which may exceed
      // it.
      if (fits && size <= 9) {
        EXPECT_EQ(rt::bcd::decodeInt(b, size), v) << v << " in " << size;
      }
    }
  }
}

TEST(PackedDecimal, RoundTripRoundingAndOverflow) {
  rt::Decimal<2, 0> whole;
  // Halves round away from zero, for both signs.
  whole = Dec::parse("62.5");
  EXPECT_EQ(whole.asInt(), 63);
  whole = Dec::parse("-62.5");
  EXPECT_EQ(whole.asInt(), -63);
  rt::Decimal<3, 2> f;  // 5 digits: up to 999.99
  f = Dec::parse("-123.456");
  EXPECT_EQ(f.get().str(2), "-123.46");
  EXPECT_EQ(f.b[2] & 0x0F, 0xD);
  EXPECT_THROW(f = Dec::parse("1000"), rt::FieldOverflow);
  EXPECT_EQ(f.get().str(2), "-123.46") << "overflow must keep the old value";
  // Rounding comes before the range check: 999.994 becomes 999.99 and fits, while 999.995 becomes
  // 1000.00, one digit too many.
  EXPECT_TRUE(f.trySet(Dec::parse("999.994")));
  EXPECT_FALSE(f.trySet(Dec::parse("999.995")));
  // Sixteen bytes hold 31 digits, and this value uses all of them, 27 before the point and 4
  // after.
  rt::Decimal<16, 4> big;
  big = Dec::parse("123456789012345678901234567.1234");
  EXPECT_EQ(big.get().str(4), "123456789012345678901234567.1234");
}

TEST(Integers, OverflowThrowsAndKeepsTheOldValue) {
  rt::Long l(7);
  EXPECT_THROW(l = int64_t(2147483648LL), rt::FieldOverflow);
  EXPECT_EQ(l.get(), 7);
  l = int64_t(-2147483648LL);
  // The lowest 32-bit value still fits; the bytes run from low to high.
  EXPECT_EQ(bytes(l.b, 4), (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x80}));
  EXPECT_EQ(l.get(), -2147483648LL);

  rt::Short s(-2);
  EXPECT_EQ(bytes(s.b, 2), (std::vector<uint8_t>{0xFE, 0xFF}));
  EXPECT_THROW(s.set(Dec(32768)), rt::FieldOverflow);
  EXPECT_THROW(s.set(Dec::parse("-32768.5")), rt::FieldOverflow) << "rounds away from zero first";
  EXPECT_EQ(s.get(), -2);
  s.set(Dec::parse("62.5"));
  EXPECT_EQ(s.get(), 63);

  rt::UShort u(65535);
  EXPECT_THROW(u = uint64_t(65536), rt::FieldOverflow);
  EXPECT_THROW(u.set(Dec(-1)), rt::FieldOverflow);
  EXPECT_EQ(u.get(), 65535u);

  rt::Byte b(200);
  EXPECT_THROW(b = 256, rt::FieldOverflow);
  EXPECT_THROW(b = -1, rt::FieldOverflow);
  EXPECT_EQ(int(b), 200);
}

TEST(RecordFormats, DateAndTimeBytes) {
  // DATE: day, month, year low byte, year high byte.
  rt::Date d = rt::toDateField(rt::dayNumber(2026, 10, 5));
  // 2026 is 0x07EA, so the year is stored as EA 07.
  const uint8_t expectDate[] = {5, 10, 2026 & 0xFF, 2026 >> 8};
  EXPECT_EQ(std::memcmp(&d, expectDate, 4), 0);
  EXPECT_EQ(rt::fromDateField(d), rt::dayNumber(2026, 10, 5));
  // Day number 0 stands for no date and is stored as four zero bytes.
  rt::Date none = rt::toDateField(0);
  EXPECT_EQ(std::memcmp(&none, "\0\0\0\0", 4), 0);
  EXPECT_EQ(rt::fromDateField(none), 0);
  // The field can hold a day that does not exist; reading it gives 0, the same as no date.
  rt::Date junk;
  junk.setYmd(2026, 2, 30);
  EXPECT_EQ(rt::fromDateField(junk), 0);

  // TIME: hundredths, seconds, minutes, hours.
  rt::Time t = rt::toTimeField(rt::clockValue(14, 5, 30, 25));
  const uint8_t expectTime[] = {25, 30, 5, 14};
  EXPECT_EQ(std::memcmp(&t, expectTime, 4), 0);
  EXPECT_EQ(rt::fromTimeField(t), rt::clockValue(14, 5, 30, 25));
  EXPECT_EQ(rt::fromTimeField(rt::toTimeField(0)), 0);
  // An hour out of range likewise reads as 0.
  rt::Time late;
  late.hours = 25;
  EXPECT_EQ(rt::fromTimeField(late), 0);
}

}  // namespace
