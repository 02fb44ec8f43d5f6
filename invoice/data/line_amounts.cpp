#include "invoice/data/line_amounts.h"

namespace inv {

void computeLineAmounts(DetailRec& line) {
  DetailRec out = line;  // written back only when every result fits
  const rt::Dec price = line.Price, qty = line.QuantityOrdered;
  const rt::Dec taxRate = line.TaxRate, discountRate = line.DiscountRate;
  const bool tax = !(taxRate == rt::Dec(0)), discount = !(discountRate == rt::Dec(0));
  // A rate of zero has no amount: a line whose rate was set back to zero
  // must not keep the amount it had, or the order totals would add it.
  if (!tax) out.TaxPaid = 0;
  if (!discount) {
    out.Discount = 0;
    out.Savings = 0;
  }
  if (!tax && !discount) {
    out.TotalCost = price * qty;
  } else {
    rt::Decimal<5, 2> gross;  // the working value is stored before the rates apply
    gross = price * qty;
    rt::Dec net = gross;
    if (discount) {
      out.Discount = rt::Dec(gross) * discountRate / rt::Dec(100);
      net = rt::Dec(gross) - rt::Dec(out.Discount);
    }
    if (tax) out.TaxPaid = net * taxRate / rt::Dec(100);
    out.TotalCost = net + (tax ? rt::Dec(out.TaxPaid) : rt::Dec(0));
    if (discount) out.Savings = rt::Dec(gross) - rt::Dec(out.TotalCost);
  }
  line = out;
}

}  // namespace inv
