// The program's command table: every command of this build.
#pragma once

#include "generator/shell/commands.h"

namespace mvek {

const std::vector<Command>& commandTable();

}  // namespace mvek
