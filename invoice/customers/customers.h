// The customer windows: the customer browse with its four sorted and
// filtered tabs and the door to a customer's orders, the customer form,
// and the pick list of states, edited in place.
//
//   rt::ui::start(inv::BrowseCustomers, inv::kBrowseStack);   // from the frame
//
//   rt::globalRequest = rt::Request::Change;                  // the customer in CUS
//   inv::UpdateCustomers();                                   // on the caller's thread
//
//   if (inv::pickState(CUS.State)) ...                        // SelectStates: the code chosen
#pragma once

#include "runtime/data/fields.h"

namespace inv {

void BrowseCustomers();
void UpdateCustomers();
void SelectStates();

// The state code in `code` when it is in States; else SelectStates, and on
// a pick the chosen code goes into `code`. False when the pick was
// cancelled (the code stays as typed).
bool pickState(rt::String<2>& code);

// GLOT:CusCSZ of the customer in CUS: "Miami,  FL   33101".
void composeCusCSZ();

}  // namespace inv
