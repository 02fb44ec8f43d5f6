// One line per command; see command_table.h for how they run.
#include "invoice/shell/command_table.h"

#include "invoice/reports/commands.h"
#include "invoice/orders/commands.h"
#include "invoice/shell/builtin_commands.h"
#include "invoice/shell/procedures.h"
#include "invoice/shell/startup.h"
#include "invoice/reports/print_invoice.h"

namespace inv {

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. Each entry gives the command word, its arguments, its help text and the function to
// run.
const std::vector<rt::Command>& commandTable() {
  static const std::vector<rt::Command> table = {
      {"demo-data", "", "fill the empty files with demonstration data", demoDataCommand},
      {"print-invoice", "INVOICE_NUMBER --pdf OUT.pdf", "write the invoice of one order as PDF", printInvoiceCommand},
      {"dump", "LABEL", "print one of the seven files as CSV", dumpCommand},
      {"enter-lines", "FILE.csv [--backorder yes|no]",
       "enter order lines (customer, order or 0 for a new one, product, quantity, tax rate, discount rate) through the line form",
       enterLinesCommand, true},
      {"order-totals", "CUSTOMER ORDER", "print an order's total tax, discount and cost", orderTotalsCommand},
      {"report", "NAME [--from A --to B] [--sample] [--pdf OUT.pdf] [--csv OUT.csv [--overwrite]] [--summary]",
       "run a report: its PDF, its export, its summary", reportCommand},
  };
  return table;
}

const rt::CommandLine& commandLine() {
  // Besides the help texts this hands over withJobServices, the wrapper for jobs, and the stack
  // size that the browses also use. The server note is help text only; main() takes the --server
  // option off the line before the commands see it.
  static const rt::CommandLine c{"invoice", "the data directory, where the invoice files live", withJobServices,
                                 kBrowseStack,
                                 "--server URL keeps the files on a database server instead (also for the desktop;\n"
                                 "  MVEK_SERVER or Server= in [Store] of Invoice.ini name one too); the password\n"
                                 "  comes from the libpq password file, never from the URL.\n"};
  return c;
}

int runCommandLine(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
  // The rt:: prefix is needed: it picks the runtime's function of the same name, which gets this
  // program's description and table.
  return rt::runCommandLine(commandLine(), commandTable(), argv, out, err);
}

}  // namespace inv
