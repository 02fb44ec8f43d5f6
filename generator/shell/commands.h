// The command line: `mvek COMMAND ARGS... [--dir DIR]`, on the runtime's
// command line (runtime/app/command_line.h).
//
// Plugging in a command: add one line to the table in
// generator/shell/command_table.cpp,
//
//   {"check types", "", "list the fields whose types DDF files cannot hold", checkTypesCommand},
//
// A command's name may be several words ("report file-definition"); the
// longest name that the arguments begin with is chosen. `--dir DIR` (or
// `--dir=DIR`), anywhere on the line, is taken out before the command sees
// its arguments and becomes the working directory, where the metafiles live.
// Paths on the line are the user's: relative to the directory the command
// was typed in, not to --dir. A command passes each through callerPath().
//
// Every command runs on a runtime thread of the headless backend, between
// the program's start-up and shut-down (startup.h), so it runs the same
// procedures as the desktop. Each message box shown on the way is printed
// to the output, one line per "|" part, and answered: by the rule the
// command set with answerMessages(), else OK when it is the only button,
// else the box's default button; the answer is printed as "> Yes" when the
// box offered a choice. File dialogs are cancelled.
//
// `mvek import PATH --ddf LOCATION` answers the import's closing question
// Yes and then runs the command `ddf --location LOCATION` where the import
// would start CreateDDFFiles.
#pragma once

#include "runtime/app/command_line.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace mvek {

using rt::answerMessages;
using rt::callerPath;
using rt::Command;
using rt::CommandArgs;
using rt::CommandRun;
using rt::findCommand;
using rt::kUsageError;
using rt::MessageRule;
using rt::takeOption;

// What the command line knows of mvek.
const rt::CommandLine& commandLine();

// Runs one command line (argv without the program name) with `table`.
int runCommandLine(const std::vector<Command>& table, const std::vector<std::string>& argv,
                   std::ostream& out, std::ostream& err);

// The help text: one line per command of the table.
std::string commandHelp(const std::vector<Command>& table);

}  // namespace mvek
