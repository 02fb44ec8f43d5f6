// The procedures the frame starts by name, and how they are started: the
// runtime's procedure table (runtime/app/procedures.h) with mvek's stack and
// caption.
//
// Plugging in a procedure: add one line to the table in
// generator/shell/procedure_table.cpp,
//
//   {"BrowseFilesFile", BrowseFilesFile},
//
// include its header there and link its library into mvek_program
// (generator/shell/CMakeLists.txt). Until a name is in the table, the menu
// item or button that starts it shows a message saying it is not available
// yet in this build; nothing is silently dead.
//
// Procedures look each other up here too: LoadDictionary runs
// CreateDDFFiles on its own thread when the table has it.
#pragma once

#include "runtime/app/procedures.h"

#include <cstddef>
#include <string_view>

namespace mvek {

using rt::findProcedure;
using rt::installProcedures;
using rt::notAvailableText;
using rt::Procedure;
using rt::ProcedureEntry;
using rt::ProcedureOverride;

// Stack size every start asks for. The runtime gives a fiber more than
// this when it needs it (runtime/ui/thread.h).
inline constexpr size_t kProcedureStack = 25000;

// Starts the named procedure on a new runtime thread and returns at once.
// A name not in the table starts a thread that shows notAvailableText().
void startProcedure(std::string_view name);

}  // namespace mvek
