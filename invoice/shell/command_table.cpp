// One line per command; see command_table.h for how they run.
#include "invoice/shell/command_table.h"

#include "invoice/shell/builtin_commands.h"
#include "invoice/shell/procedures.h"
#include "invoice/shell/startup.h"

namespace inv {

const std::vector<rt::Command>& commandTable() {
  static const std::vector<rt::Command> table = {
      {"demo-data", "", "fill the empty files with demonstration data", demoDataCommand},
      {"dump", "LABEL", "print one of the seven files as CSV", dumpCommand},
  };
  return table;
}

const rt::CommandLine& commandLine() {
  static const rt::CommandLine c{"invoice", "the data directory, where the invoice files live", withJobServices,
                                 kBrowseStack};
  return c;
}

int runCommandLine(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
  return rt::runCommandLine(commandLine(), commandTable(), argv, out, err);
}

}  // namespace inv
