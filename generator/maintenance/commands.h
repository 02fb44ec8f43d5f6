// Command-line jobs of the maintenance procedures.
#pragma once

#include "generator/shell/commands.h"

namespace mvek {

// report file-definition --pdf OUT.pdf: ReportFields on the headless
// backend, its pages written to OUT.pdf instead of the preview.
int reportFileDefinitionCommand(const CommandArgs& a);

}  // namespace mvek
