// The invoice program's four reports of the generated kind, each a short
// description run by the class library's report program
// (runtime/app/report_program.h):
//
//   inv::FourTotalLevelsReport();                 // the frame starts it on a thread
//   rt::ReportProgram rp(inv::fourTotalLevelsDesc());
//   rp.values().range = {"9", "10"};             // the command line's way in
//   if (rp.gather() == rt::Gathered::Entries) auto pages = rp.print();
//
// | menu item              | procedure                | title                                     | main file |
// | Customer List          | CustomerListReport       | Customer Name And Address List            | Customers |
// | Orders By Customer     | OrdersByCustomerReport   | Orders by Customer In Date                | Detail    |
// | Product List           | ProductListReport        | Product Price List                        | Products  |
// | Test Four Total Levels | FourTotalLevelsReport    | Orders by Date, Product, Customer, Order  | Detail    |
//
// All four print in Courier New: the title 12-point bold, "Date:" and
// "Page:", two lines over the column headings, detail lines 177 high in
// 8 points, total bands 604 high in 8-point bold, the footer at y 9000.
// Customer, order and product numbers are held as 4-character text, as
// these reports have always held them, and sort as text.
#pragma once

#include "runtime/app/report_program.h"

#include <string_view>
#include <vector>

namespace inv {

void CustomerListReport();
void OrdersByCustomerReport();
void ProductListReport();
void FourTotalLevelsReport();

const rt::ReportProgramDesc& customerListDesc();
const rt::ReportProgramDesc& ordersByCustomerDesc();
const rt::ReportProgramDesc& productListDesc();
const rt::ReportProgramDesc& fourTotalLevelsDesc();

struct InvoiceReport {
  const char* procedure;  // "CustomerListReport"
  const char* menuText;   // "Customer List"
  const rt::ReportProgramDesc& (*desc)();
};
// The four in menu order.
const std::vector<InvoiceReport>& invoiceReports();
// By procedure name or menu text, any case; nullptr when none.
const InvoiceReport* findInvoiceReport(std::string_view name);

}  // namespace inv
