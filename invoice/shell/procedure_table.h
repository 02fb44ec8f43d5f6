// The invoice program's procedure table: every procedure of this build by
// name (see procedures.h for how they start).
#pragma once

#include "runtime/app/procedures.h"

#include <vector>

namespace inv {

const std::vector<rt::ProcedureEntry>& procedureTable();

}  // namespace inv
