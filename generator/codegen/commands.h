// The generator's command-line jobs (generator/shell/commands.h says how
// commands run: on a runtime thread of the headless backend, with every
// message box printed and answered).
//
//   mvek generate ID [--overwrite]
//       Loads the spec, runs the field layout rules and the spec's checks
//       (each failing check printed on a line; exit 1 when any), then
//       generates: "File Exists" is answered No, or Yes with --overwrite,
//       and the save's "SPEC EXISTS" Yes (it is the spec being generated).
//       The output names are the spec's, relative to the working directory
//       (--dir). Exit 0 when both files were written and the spec saved.
//   mvek show-source ID
//       Prints the source viewer's list: the separators and both files.
//       Exit 1 when the spec or its first file cannot be read.
#pragma once

#include "generator/shell/commands.h"

namespace mvek {

int generateCommand(const CommandArgs& a);
int showSourceCommand(const CommandArgs& a);

}  // namespace mvek
