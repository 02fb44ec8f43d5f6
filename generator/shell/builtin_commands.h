// The shell's own commands: import and dump.
#pragma once

#include "generator/shell/commands.h"

namespace mvek {

// import PATH [--ddf LOCATION]
int importCommand(const CommandArgs& a);
// dump LABEL
int dumpCommand(const CommandArgs& a);

}  // namespace mvek
