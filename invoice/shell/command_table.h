// The invoice program's command line: `invoice COMMAND ARGS... [--dir DIR]`
// on the runtime's command line (runtime/app/command_line.h).
//
// Plugging in a command: add one line to the table in
// invoice/shell/command_table.cpp,
//
//   {"enter-lines", "FILE.csv [--backorder yes|no]", "enter order lines from a CSV file", enterLinesCommand},
//
// and link its library into inv_program. Each job runs on the headless
// backend between the program's start-up and shut-down, in the data
// directory (--dir, else the current one).
#pragma once

#include "runtime/app/command_line.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace inv {

const rt::CommandLine& commandLine();
const std::vector<rt::Command>& commandTable();

// Runs one command line (argv without the program name).
int runCommandLine(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);

}  // namespace inv
