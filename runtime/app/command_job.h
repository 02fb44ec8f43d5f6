// Between the runner of command lines (command_run.cpp, library
// rt_command_line, which needs the headless backend) and the calls a running
// command makes (command_line.cpp, library rt_program, which does not):
// what the runner tells about the job under way.
#pragma once

#include "runtime/app/command_line.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace rt::command_job {

// The directory the command line was typed in, for callerPath().
void typedIn(std::filesystem::path dir);
// A command of `table` starts (findCommand() finds its fellows; no rule for
// its messages yet); ended() forgets the table and the rule.
void started(const std::vector<Command>& table);
void ended();
// What the rule the running command set answers to a message box.
std::optional<ui::Button> ruleAnswer(const ui::MessageRequest& r);

}  // namespace rt::command_job
