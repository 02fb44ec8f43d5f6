// The shell's own commands.
#pragma once

#include "runtime/app/command_line.h"

namespace inv {

// dump LABEL: one of the seven files as CSV (header PREFIX:Field, then the
// records in the order of the file's first key).
int dumpCommand(const rt::CommandArgs& a);

// demo-data: fills the empty files with the demonstration data; refuses
// (exit 1) when any file already holds records.
int demoDataCommand(const rt::CommandArgs& a);

}  // namespace inv
