// The product windows, on the caller's thread:
//
//   inv::BrowseProducts();                       // the frame starts it on a thread of its own
//
//   rt::globalRequest = rt::Request::Change;     // or Insert / Delete / View, on the product in PRO
//   inv::UpdateProducts();
//   if (rt::globalResponse == rt::Response::Completed) ...
//
// The browse lists the products by description (typing narrows the list
// to descriptions beginning with the typed text) or by SKU (typing moves
// to the first SKU at or after it), shows the highlighted product's picture,
// and edits a row in place on a double click. The form refuses a duplicate
// SKU with the form open and stores a picture chosen in the current
// directory by its name alone.
#pragma once

namespace inv {

void BrowseProducts();
void UpdateProducts();

}  // namespace inv
