/*
 * Checks that exact decimal values round, calculate and read text as documented. Most cases go
 * from text through Dec::parse and back through str, so a failure may lie in either direction.
 */
#include "runtime/core/decimal.h"

#include <gtest/gtest.h>

using rt::Dec;

TEST(Decimal, RoundingWhenStored) {
  struct Case { const char* in; int places; const char* out; };
  const Case cases[] = {
      {"62.5", 0, "63"},   {"-62.5", 0, "-63"}, {"62.49", 0, "62"}, {"0.005", 2, "0.01"},
      {"-0.005", 2, "-0.01"}, {"1.2345", 3, "1.235"}, {"7", 2, "7.00"}, {"0", 0, "0"},
      // Past 64 bits, and at their edge, rounding is the same.
      {"92233720368547758.075", 2, "92233720368547758.08"}, {"-9223372036854775807.5", 0, "-9223372036854775808"},
      {"123456789012345678901234.5", 0, "123456789012345678901235"}, {"0.125", 18, "0.125000000000000000"},
  };
  // str(places) does the rounding here; parse itself keeps each digit of the input.
  for (const auto& c : cases) EXPECT_EQ(Dec::parse(c.in).str(c.places), c.out) << c.in;
}

TEST(Decimal, ExactIntermediates) {
  Dec third = Dec(1) / Dec(3);
  // A third is held as a fraction, so multiplying by 3 gives exactly 1 and not 0.999.
  EXPECT_EQ((third * Dec(3)).str(), "1");
  EXPECT_EQ((Dec::parse("0.1") + Dec::parse("0.2")).str(), "0.3");
  EXPECT_EQ((Dec(10) / Dec(4)).str(), "2.5");
  EXPECT_EQ((Dec(5) / Dec(0)).str(), "0");
}

TEST(Decimal, TextToNumberTakesLeadingDigits) {
  struct Case { const char* in; const char* out; };
  const Case cases[] = {{"20)", "20"}, {"7,2)", "7"}, {"abc", "0"}, {"  -3.5x", "-3.5"},
                        {"", "0"}, {"12.3.4", "12.3"}, {"007", "7"}};
  for (const auto& c : cases) EXPECT_EQ(Dec::parse(c.in).str(), c.out) << c.in;
  Dec d;
  // The loose parse above would take 12 from this text; the strict one refuses the whole of it.
  EXPECT_FALSE(Dec::parseStrict("12a", d));
  EXPECT_TRUE(Dec::parseStrict(" 12.50 ", d));
  EXPECT_EQ(d.str(), "12.5");
}
