// All customers, their orders and the orders' lines as one tree, started
// from the frame on a thread of its own; the forms it calls run on it:
//
//   rt::ui::start(inv::BrowseAllOrders, inv::kBrowseStack);
//
// Opening reads the customers and, for each, whether it has an order;
// the orders of a customer and the lines of an order are read when their
// branch is opened. Insert, change and delete at every level go through
// UpdateCustomers, UpdateOrders and UpdateDetail; "Print &Invoice" prints
// the highlighted order's invoice.
#pragma once

#include "runtime/app/relation_tree.h"

#include <string>

namespace inv {

void BrowseAllOrders();

// The rows' looks, from the records in CUS, ORD and DTL (a line's product
// is read by its number).
rt::TreeLook customerLook();
rt::TreeLook orderLook();
rt::TreeLook lineLook();

// The tree's levels over the invoice files, for the window and for
// measuring it.
void describeOrdersTree(rt::RelationTree& tree);

}  // namespace inv
