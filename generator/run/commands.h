// The command-line job of generated programs (generator/shell/commands.h
// says how commands run: on a runtime thread of the headless backend, with
// every message box printed and answered).
//
//   mvek run ID [--data DIR] [--from A --to B] [--sample] [--pdf OUT.pdf]
//               [--csv OUT.csv] [--summary-csv OUT.csv] [--overwrite]
//       Reads the spec's two generated files (RM:SourceFid1 and 2, in the
//       working directory) and runs them against the loaded dictionary's
//       data files in DIR (default: the working directory). The start
//       window takes A and B as its range, the preview's Print writes
//       OUT.pdf, its Export OUT.csv, the summary's Export the summary CSV;
//       "OK to overwrite?" is answered Yes only with --overwrite. A fault
//       in the sources or while running prints "FILE:line:col: what".
//       Exit 0 when the program ran to its end and wrote what was asked.
#pragma once

#include "generator/shell/commands.h"

namespace mvek {

int runCommand(const CommandArgs& a);

}  // namespace mvek
