// A program's command line: `PROGRAM COMMAND ARGS... [--dir DIR]`.
//
// A program describes itself once and keeps a table of commands, one line
// per command:
//
//   const rt::CommandLine program{"invoice", "the data directory, where the invoice files live",
//                                 withServices, 50000};
//   const std::vector<rt::Command> table = {
//       {"dump", "LABEL", "print one of the files as CSV", dumpCommand},
//   };
//   return rt::runCommandLine(program, table, args, std::cout, std::cerr);
//
// A command's name may be several words ("report file-definition"); the
// longest name that the arguments begin with is chosen. `--dir DIR` (or
// `--dir=DIR`), anywhere on the line, is taken out before the command sees
// its arguments and becomes the working directory. Paths on the line are
// the user's: relative to the directory the command was typed in, not to
// --dir; a command passes each through callerPath(). `--help` lists the
// commands, `--version` prints the program's name and version.
//
// runCommandLine() is library rt_command_line, which links the headless
// backend; everything else here is rt_program, which a program's desktop
// parts link without it.
//
// Every command runs on a runtime thread of the headless backend, between
// the program's start-up and shut-down, so it runs the same procedures as
// the desktop. Each message box shown on the way is printed to the output,
// one line per "|" part, and answered: by the rule the command set with
// answerMessages(), else OK when it is the only button, else the box's
// default button; the answer is printed as "> Yes" when the box offered a
// choice. File dialogs are cancelled. The job reads the program's registered
// native files as they were at one moment (rt::ReadSnapshot): an import
// committing elsewhere meanwhile waits for it, and the job's own writes are
// seen from then on.
#pragma once

#include "runtime/ui/dialogs.h"

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

struct CommandArgs {
  std::vector<std::string> args;  // after the command's name, --dir taken out
  std::ostream& out;              // results and the message boxes
  std::ostream& err;              // what went wrong outside any message box
};

// Returns the exit code: 0 when the job ran to its end. A command throws
// std::invalid_argument for arguments it cannot use (exit code 2, with its
// usage printed).
using CommandRun = std::function<int(const CommandArgs&)>;

struct Command {
  std::string name;     // "import", "report file-definition"
  std::string usage;    // "PATH [--ddf LOCATION]"
  std::string summary;  // one line for --help
  CommandRun run;
  // A job that enters records as a user does reads the files as they are
  // at each step, as the windows do: one moment held for the whole job
  // would keep other programs from committing while it runs.
  bool entersRecords = false;
};

// What the command line knows of its program.
struct CommandLine {
  std::string program;     // "mvek": in the usage and in messages
  std::string dirMeaning;  // what --dir selects, for --help
  // Wraps a job in the program's start-up and shut-down.
  std::function<std::function<void()>(std::function<void()>)> withServices;
  size_t stack = 0;        // of the job's runtime thread
  std::string options;     // more program-wide options, lines for --help
};

// Exit codes besides a command's own.
inline constexpr int kUsageError = 2;

// Runs one command line (argv without the program name) with `table`.
int runCommandLine(const CommandLine& program, const std::vector<Command>& table,
                   const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);

// While a command runs: the command of that name in the table in use, or
// nullptr.
const Command* findCommand(std::string_view name);

// While a command runs: how its message boxes are answered. The rule gives
// the button, or nothing to leave the box to the default answer.
using MessageRule = std::function<std::optional<ui::Button>(const ui::MessageRequest&)>;
void answerMessages(MessageRule rule);

// A path as typed on the command line, made absolute against the directory
// the program was started in (before --dir moved it); a blank path stays
// as it is, "." parts are dropped.
std::string callerPath(std::string_view typed);

// Takes "--name VALUE" (or "--name=VALUE") out of args. nullopt when absent;
// throws std::invalid_argument when the value is missing.
std::optional<std::string> takeOption(std::vector<std::string>& args, std::string_view name);

// Takes the flag "--name" out of args; whether it was there.
bool takeFlag(std::vector<std::string>& args, std::string_view name);

// The help text: the usage and one line per command of the table.
std::string commandHelp(const CommandLine& program, const std::vector<Command>& table);

// The directory the running program's executable is in (where its help
// page and, for mvek, its settings file live).
std::string programDirectory();

}  // namespace rt
