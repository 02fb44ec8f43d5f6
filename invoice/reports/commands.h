// The command-line job of the invoice reports:
//
//   invoice report NAME [--from A --to B] [--sample] [--pdf OUT.pdf] [--csv OUT.csv]
//                       [--overwrite] [--summary] [--dir D]
//
// runs the report NAME (its procedure name or its menu text) on the
// headless backend: the start window answered with the range and the
// sample option, then the printed report written to OUT.pdf, the export to
// OUT.csv ("OK to overwrite?" answered Yes only with --overwrite) and the
// summary list printed as CSV, as asked. Exit code 1, after the message,
// when the range is reversed, nothing was gathered ("No data available")
// or a file could not be written.
#pragma once

#include "runtime/app/command_line.h"

namespace inv {

int reportCommand(const rt::CommandArgs& a);

}  // namespace inv
