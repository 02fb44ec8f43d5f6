/*
 * Binds mvek's name, directory text, withServices and stack size into one CommandLine, which
 * running and help both hand to the runtime with the caller's table, so the two describe the same
 * program.
 */
#include "generator/shell/commands.h"

#include "generator/shell/procedures.h"
#include "generator/shell/startup.h"

namespace mvek {

const rt::CommandLine& commandLine() {
  static const rt::CommandLine c{"mvek", "the working directory, where the metafiles live", withServices,
                                 kProcedureStack, {}};
  return c;
}

int runCommandLine(const std::vector<Command>& table, const std::vector<std::string>& argv, std::ostream& out,
                   std::ostream& err) {
  return rt::runCommandLine(commandLine(), table, argv, out, err);
}

std::string commandHelp(const std::vector<Command>& table) { return rt::commandHelp(commandLine(), table); }

}  // namespace mvek
