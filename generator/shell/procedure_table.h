// The program's procedure table: every procedure of this build by name.
#pragma once

#include "generator/shell/procedures.h"

namespace mvek {

const std::vector<ProcedureEntry>& procedureTable();

}  // namespace mvek
