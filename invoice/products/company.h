// The seller's one Company record, inserted at the first start-up and
// changed from the menu, on the caller's thread:
//
//   rt::globalRequest = rt::Request::Change;   // or Insert / View; Delete is refused
//   inv::UpdateCompany();                        // edits the record in COM
//   if (rt::globalResponse == rt::Response::Completed) ...   // COM holds what was saved
#pragma once

namespace inv {

void UpdateCompany();

}  // namespace inv
