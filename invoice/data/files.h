// The invoice program's seven files: one file manager and one relation
// manager per file, declared once with their display names, numbering,
// defaults, field checks and relations.
//
//   #include "invoice/data/files.h"
//   inv::registerFiles();                       // start-up (the shell does it)
//   inv::customersRel().open();                 // opens Customers, Orders, States, Detail ...
//   inv::CUS.CustNumber = 7;
//   if (inv::customers().fetch("CUS:KeyCustNumber") == rt::Level::Benign) ...
//   inv::customers().prime();                   // "FL", the next customer number, reserved
//   inv::customers().insert();                  // full checks: the state must be in States
//   inv::ordersRel().remove();                  // the order and all its lines, one transaction
//   inv::customersRel().close();
//
// Numbering: customers and products 1, 2, 3 ... over the file; invoices
// over all orders; orders within their customer; lines within their order.
// Customers -> Orders restricts deletes; Orders -> Detail cascades.
// Lookup checks: CUS:State and ORD:ShipState in States, ORD:CustNumber in
// Customers, DTL:ProductNumber and INV:ProductNumber in Products; ranges:
// DTL:LineNumber 1 .. 99999.99, DTL:QuantityOrdered 1 .. 99999.
//
// The files are opened in the working directory under their disk names:
// CUSTOMER.qzl, Orders.qzl, DETAIL.qzl, PRODUCTS.qzl, INVHIST.qzl,
// COMPANY.qzl, STATES.qzl.
#pragma once

#include "invoice/data/records.h"
#include "runtime/app/file_manager.h"
#include "runtime/app/relation_manager.h"

#include <string_view>
#include <vector>

namespace inv {

rt::FileManager& customers();
rt::FileManager& orders();
rt::FileManager& detail();
rt::FileManager& products();
rt::FileManager& invHist();
rt::FileManager& company();
rt::FileManager& states();

rt::RelationManager& customersRel();
rt::RelationManager& ordersRel();
rt::RelationManager& detailRel();
rt::RelationManager& productsRel();
rt::RelationManager& invHistRel();
rt::RelationManager& companyRel();
rt::RelationManager& statesRel();

// The managers in start-up order: States, Company, Products, InvHist,
// Detail, Orders, Customers.
const std::vector<rt::FileManager*>& fileManagers();
// The manager of a file by label ("Customers", "invhist"), or nullptr.
rt::FileManager* fileManager(std::string_view label);
rt::RelationManager* relationManager(std::string_view label);

// Start-up: registers the managers with the class library in start-up
// order (rt::shutDownFiles() closes them in reverse).
void registerFiles();

}  // namespace inv
