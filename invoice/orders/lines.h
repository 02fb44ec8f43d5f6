// The order lines: the line form and the product pick list.
//
//   inv::DTL.CustNumber = order's customer;  inv::DTL.OrderNumber = order's number;
//   rt::globalRequest = rt::Request::Insert;   // or Change / Delete / View on the line in DTL
//   inv::UpdateDetail();                         // on the caller's thread, modal to it
//   if (rt::globalResponse == rt::Response::Completed) ...
//
// UpdateDetail takes description and price from the product picked in
// SelectProducts, asks "OUT OF STOCK" or "LOW STOCK" when the product is
// short, computes the line's amounts at OK, and writes the product's new
// stock, the inventory history record and the line in one transaction:
// all three or none. A stock change made meanwhile by another window or
// program is read again and the line's quantity applied to it.
//
//   rt::globalRequest = rt::Request::Select;
//   inv::SelectProducts();                       // the chosen product in PRO
#pragma once

#include <functional>

namespace inv {

void UpdateDetail();
void SelectProducts();

// For tests: runs between the product's fetch when a line form completes
// and the transaction that writes it, where another program's change of
// the product would fall.
void setProductRaceHook(std::function<void()> hook);

}  // namespace inv
