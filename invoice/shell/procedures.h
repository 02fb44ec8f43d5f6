// How the invoice program starts its procedures: the runtime's procedure
// table (runtime/app/procedures.h) with the invoice stacks and caption.
//
// Plugging in a procedure: add one line to the table in
// invoice/shell/procedure_table.cpp,
//
//   {"BrowseCustomers", BrowseCustomers},
//
// include its header there and link its library into inv_program
// (invoice/shell/CMakeLists.txt). Until a name is in the table, the menu
// item or button that starts it says that it is not available yet in this
// build.
#pragma once

#include "runtime/app/procedures.h"

#include <cstddef>
#include <string_view>

namespace inv {

// Thread stacks the frame asks for: browses 50000 bytes, reports and the
// about window 25000 (the runtime gives a fiber more when it needs it).
inline constexpr size_t kBrowseStack = 50000;
inline constexpr size_t kReportStack = 25000;

// Starts the named procedure on a new runtime thread and returns at once.
void startProcedure(std::string_view name, size_t stack);

// Runs the named procedure on the calling thread (UpdateCompany from the
// frame); says it is not available when this build lacks it.
void runProcedure(std::string_view name);

}  // namespace inv
