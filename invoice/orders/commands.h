// Command-line jobs on orders, for scripting and bulk entry:
//
//   invoice enter-lines FILE.csv [--dir D] [--backorder yes|no]
//   invoice order-totals CUSTOMER ORDER [--dir D]
//
// enter-lines reads rows "customer, order, product, quantity, tax rate,
// discount rate" (a first line whose first field is not a number is a
// heading) and enters each as a user would, through UpdateDetail and the
// product pick list on the headless backend: the stock questions are
// answered as --backorder says (default yes), and every check, stock change
// and history record is the form's. Order 0 is a new order of the customer,
// made through UpdateOrders; the rows after it with order 0 and the same
// customer go into that order too. One line per row: the line's key and
// amounts, or the message that refused it. A row refused by a lock another
// process holds is tried again. Exit 0 when every row was entered.
//
// order-totals prints the tax, discount and cost of an order as the orders
// browse adds them up.
#pragma once

#include "runtime/app/command_line.h"

namespace inv {

int enterLinesCommand(const rt::CommandArgs& a);
int orderTotalsCommand(const rt::CommandArgs& a);

}  // namespace inv
