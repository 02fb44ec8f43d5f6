// One line per command; see commands.h for how they run.
#include "generator/shell/command_table.h"

#include "generator/shell/builtin_commands.h"

namespace mvek {

const std::vector<Command>& commandTable() {
  static const std::vector<Command> table = {
      {"import", "PATH [--ddf LOCATION]", "load a dictionary export into the metafiles", importCommand},
      {"dump", "LABEL", "print a metafile or DDF file as CSV", dumpCommand},
  };
  return table;
}

}  // namespace mvek
