/*
 * Runs two jobs of the command line, one that writes a data file as CSV and one that fills the
 * empty files with demonstration data. Both report in the same way: wrong arguments throw
 * std::invalid_argument, a job that fails writes its reason to the error stream and returns 1, and
 * success returns 0.
 */
#include "invoice/shell/builtin_commands.h"

#include "invoice/data/demo_data.h"
#include "invoice/data/files.h"
#include "runtime/app/command_line.h"
#include "runtime/app/program_files.h"
#include "runtime/files/dump.h"
#include "runtime/files/file.h"

#include <ostream>
#include <stdexcept>

namespace inv {

int dumpCommand(const rt::CommandArgs& a) {
  if (a.args.size() != 1) throw std::invalid_argument("expects one file label");
  rt::FileManager* fm = fileManager(a.args[0]);
  if (!fm) {
    std::string labels;
    // The separator goes in front of every label but the first, so the message lists all valid
    // labels without a trailing comma.
    for (rt::FileManager* f : fileManagers()) labels += (labels.empty() ? "" : ", ") + f->layout().label;
    throw std::invalid_argument("no file " + a.args[0] + " (files: " + labels + ")");
  }
  // A file object of its own: the dump reads without moving the program's.
  std::string record(fm->layout().size, '\0');
  // The file reads into the record string, which is as large as the layout demands and must
  // outlive f. The name comes from the program's own file object, so both refer to the same data.
  rt::File f(fm->layout(), record.data(), rt::Driver::Native, fm->file().name());
  if (!rt::dumpCsv(f, a.out)) {
    a.err << "invoice dump: " << fm->layout().label << " (" << f.name() << "): " << f.errorText() << "\n";
    return 1;
  }
  return 0;
}

int demoDataCommand(const rt::CommandArgs& a) {
  if (!a.args.empty()) throw std::invalid_argument("takes no arguments");
  // A refusal comes back as a result with its reason, not as an exception, so loaded is checked
  // before the counts are used.
  DemoResult r = loadDemoData(rt::shippedFile("invoice", "pictures"));
  if (!r.loaded) {
    a.err << "invoice demo-data: " << r.refusal << "\n";
    return 1;
  }
  const DemoCounts& c = r.counts;
  a.out << "States     " << c.states << "\n"
        << "Company    " << c.company << "\n"
        << "Customers  " << c.customers << "\n"
        << "Products   " << c.products << " (" << c.pictures << " with pictures)\n"
        << "Orders     " << c.orders << "\n"
        << "Detail     " << c.lines << "\n"
        << "InvHist    " << c.history << "\n";
  return 0;
}

}  // namespace inv
