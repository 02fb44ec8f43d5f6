// The spec jobs of the command line:
//
//   mvek spec list                         one line per spec: ID, application,
//                                          main file, description, lines of code
//   mvek spec export ID FILE.json          the stored spec as its text form
//   mvek spec import FILE.json [--replace] stores it through the save; an ID
//                                          on file is replaced only with --replace
#pragma once

#include "generator/shell/commands.h"

namespace mvek {

int specListCommand(const CommandArgs& a);
int specExportCommand(const CommandArgs& a);
int specImportCommand(const CommandArgs& a);

}  // namespace mvek
