// The amounts of an order line, from its price, quantity and rates:
//
//   inv::DTL.Price = 10;  inv::DTL.QuantityOrdered = 3;  inv::DTL.TaxRate = 6;  inv::DTL.DiscountRate = 10;
//   inv::computeLineAmounts(inv::DTL);   // Discount 3.00, TaxPaid 1.62, TotalCost 28.62, Savings 1.38
//
// Rates are percentages. Every intermediate is exact; each result is
// rounded to two places (halves away from zero) as it is stored:
//   gross    = price x quantity                      (kept with 2 places)
//   discount = gross x discount rate / 100           (only with a discount rate)
//   net      = gross - discount
//   tax paid = net x tax rate / 100                  (only with a tax rate)
//   total    = net + tax paid
//   savings  = gross - total                         (only with a discount rate)
// So the tax is charged on the discounted amount, and with both rates set
// the savings are the discount less the tax. An amount whose rate is zero
// is zero (tax paid; discount and savings), also on a line that had one.
#pragma once

#include "invoice/data/records.h"

namespace inv {

// Throws rt::FieldOverflow when a result does not fit its field (the line
// is left unchanged then).
void computeLineAmounts(DetailRec& line);

}  // namespace inv
