// The DDF subsystem's command-line jobs (generator/shell/commands.h says
// how commands run: on a runtime thread of the headless backend, with every
// message box printed and answered).
//
//   mvek ddf --location LOC [--only NAME[,NAME...]]
//       Writes the DDF files for every BTRIEVE file of the dictionary, or
//       only for those named; LOC is taken as if typed into the window's
//       location entry and accepted. The messages on the way are printed,
//       then the three counters. Exit 0 only when the three files were
//       written and replaced the previous ones and no message reported a
//       failure (the invalid-type notice is not one: the field is written
//       as type 0); a failure that keeps the previous set exits 1 too.
//   mvek check types | mvek check names
//       Prints the check's list as CSV (a header of the list's fields, then
//       one line per entry), or the message for an empty list. Exit 1 when
//       a metafile could not be opened.
#pragma once

#include "generator/shell/commands.h"

namespace mvek {

int ddfCommand(const CommandArgs& a);
int checkTypesCommand(const CommandArgs& a);
int checkNamesCommand(const CommandArgs& a);

}  // namespace mvek
