// The invoice document of one order: the seller's company block, the
// invoice number, order date and customer number, the bill-to and ship-to
// blocks, one row per order line and the order's totals; the header and
// "Page n of N" on every page.
//
//   std::optional<inv::InvoiceData> d = inv::readInvoice(1042);  // by invoice number
//   if (d) rt::report::Document doc = inv::invoiceDocument(*d);
//
//   ORD holds the order (the orders browse's highlighted one):
//   inv::PrintInvoice();                     // the print preview: print, PDF
#pragma once

#include "runtime/app/command_line.h"
#include "runtime/core/decimal.h"
#include "runtime/report/page.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace inv {

struct InvoiceLine {
  int64_t lineNumber = 0;
  std::string sku, description;
  rt::Dec quantity, price, discount, tax, total;  // as stored with the line
  bool backOrdered = false;
};

// Everything the document prints, read at once so the pages never depend
// on what the program's record buffers hold meanwhile.
struct InvoiceData {
  std::vector<std::string> seller;  // company name, address, city/state/ZIP, phone
  int64_t invoiceNumber = 0, customerNumber = 0, orderNumber = 0;
  int64_t orderDate = 0;  // day number
  std::vector<std::string> billTo, shipTo;  // blank lines left out
  std::vector<InvoiceLine> lines;
  rt::Dec totalTax, totalDiscount, totalCost;  // the orders browse's totals
};

// The order whose invoice number is given; nullopt when none is on file.
// Throws std::runtime_error when reading its lines or totals fails.
// The program's record buffers are left as they were.
std::optional<InvoiceData> readInvoice(int64_t invoiceNumber);
// The order in ORD.
InvoiceData readInvoiceOfOrder();

rt::report::Document invoiceDocument(const InvoiceData& data);

// The invoice of the order in ORD through the print preview.
void PrintInvoice();

// invoice print-invoice INVOICE_NUMBER --pdf OUT.pdf
int printInvoiceCommand(const rt::CommandArgs& a);

}  // namespace inv
