// Line amounts: the four cases of rates, and halves rounded away from zero
// at each stored step.
#include "invoice/data/line_amounts.h"

#include <gtest/gtest.h>

namespace {

TEST(LineAmounts, EachCaseOfRatesStoresItsAmountsRounded) {
  struct Case {
    const char *price, *qty, *tax, *discount;
    const char *taxPaid, *disc, *savings, *total;  // as stored
  };
  const Case cases[] = {
      {"10.00", "3", "0", "0", "0", "0", "0", "30"},
      {"10.00", "3", "6", "0", "1.8", "0", "0", "31.8"},
      {"10.00", "3", "0", "10", "0", "3", "3", "27"},
      {"10.00", "3", "6", "10", "1.62", "3", "1.38", "28.62"},
      // Halves: 0.005 tax becomes 0.01; a 0.625 discount becomes 0.63.
      {"0.05", "1", "10", "0", "0.01", "0", "0", "0.06"},
      {"1.25", "1", "0", "50", "0", "0.63", "0.63", "0.62"},
      // The gross is stored with two places before a rate applies:
      // 0.333 x 3 is 0.999, kept as 1.00, so the discount is 0.50.
      {"0.33", "3.03", "0", "50", "0", "0.5", "0.5", "0.5"},
      // Tax on the discounted amount: 99.99 x 2 = 199.98, less 12.5 % =
      // 24.9975 -> 25.00, net 174.98, 7.25 % tax = 12.68605 -> 12.69.
      {"99.99", "2", "7.25", "12.5", "12.69", "25", "12.31", "187.67"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.price) + " x " + c.qty + " tax " + c.tax + " discount " + c.discount);
    inv::DetailRec l;
    l.Price = rt::Dec::parse(c.price);
    l.QuantityOrdered = rt::Dec::parse(c.qty);
    l.TaxRate = rt::Dec::parse(c.tax);
    l.DiscountRate = rt::Dec::parse(c.discount);
    inv::computeLineAmounts(l);
    EXPECT_EQ(rt::Dec(l.TaxPaid).str(), c.taxPaid);
    EXPECT_EQ(rt::Dec(l.Discount).str(), c.disc);
    EXPECT_EQ(rt::Dec(l.Savings).str(), c.savings);
    EXPECT_EQ(rt::Dec(l.TotalCost).str(), c.total);
  }
}

TEST(LineAmounts, ARateSetBackToZeroClearsItsAmounts) {
  struct Case {
    const char *tax, *discount;
    const char *taxPaid, *disc, *savings, *total;
  };
  const Case cases[] = {
      {"0", "10", "0", "3", "3", "27"},
      {"6", "0", "1.8", "0", "0", "31.8"},
      {"0", "0", "0", "0", "0", "30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("tax ") + c.tax + " discount " + c.discount);
    inv::DetailRec l;  // was 10.00 x 3 with both rates set
    l.Price = 10;
    l.QuantityOrdered = 3;
    l.TaxRate = 6;
    l.DiscountRate = 10;
    inv::computeLineAmounts(l);
    l.TaxRate = rt::Dec::parse(c.tax);
    l.DiscountRate = rt::Dec::parse(c.discount);
    inv::computeLineAmounts(l);
    EXPECT_EQ(rt::Dec(l.TaxPaid).str(), c.taxPaid);
    EXPECT_EQ(rt::Dec(l.Discount).str(), c.disc);
    EXPECT_EQ(rt::Dec(l.Savings).str(), c.savings);
    EXPECT_EQ(rt::Dec(l.TotalCost).str(), c.total);
  }
}

TEST(LineAmounts, AResultThatDoesNotFitLeavesTheLineAsItWas) {
  inv::DetailRec l;
  l.Price = rt::Dec::parse("99999.99");
  l.QuantityOrdered = 99999;
  l.DiscountRate = 10;
  l.Discount = 7;
  const inv::DetailRec before = l;
  EXPECT_THROW(inv::computeLineAmounts(l), rt::FieldOverflow);
  EXPECT_EQ(std::memcmp(&l, &before, sizeof l), 0);
}

}  // namespace
