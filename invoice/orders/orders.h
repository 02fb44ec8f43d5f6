// The orders of one customer: the orders browse with the lines of the
// highlighted order and its totals, and the order form.
//
//   CUS holds the customer (the customer browse's highlighted one):
//   inv::BrowseOrders();                     // on the caller's thread, modal to it
//
//   rt::globalRequest = rt::Request::Insert;  // ORD:CustNumber in ORD
//   inv::UpdateOrders();
//
//   inv::OrderTotals t;
//   if (inv::orderTotals(cust, order, t)) ... t.tax, t.discount, t.cost
#pragma once

#include "runtime/core/decimal.h"

#include <cstdint>

namespace inv {

void BrowseOrders();
void UpdateOrders();

// The order's tax, discount and cost: every line of the order added up in
// exact decimals (not only the lines a list shows). False when reading
// the lines failed; the totals are then left as they were.
struct OrderTotals {
  rt::Dec tax, discount, cost;
};
bool orderTotals(int64_t customer, int64_t order, OrderTotals& out);

// GLOT:CustName of the customer in CUS ("John   Smith"), and GLOT:ShipCSZ
// of the order in ORD ("Miami,  FL   33101").
void composeCustName();
void composeShipCSZ();

}  // namespace inv
