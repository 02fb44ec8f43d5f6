// The procedures the frame starts by name, and how they are started.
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

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mvek {

using Procedure = std::function<void()>;

struct ProcedureEntry {
  std::string name;  // "LoadDictionary"
  Procedure run;
};

// Stack size every start asks for. The runtime gives a fiber more than
// this when it needs it (runtime/ui/thread.h).
inline constexpr size_t kProcedureStack = 25000;

// The table in use. It starts empty: the program installs its own table
// (procedure_table.h) at start-up, tests install what they need.
void installProcedures(std::vector<ProcedureEntry> table);
// Replaces one entry of the table in use (or adds it) while it lives; the
// command line runs its own DDF job this way where LoadDictionary asks for
// CreateDDFFiles.
class ProcedureOverride {
 public:
  ProcedureOverride(std::string name, Procedure run);
  ~ProcedureOverride();
  ProcedureOverride(const ProcedureOverride&) = delete;
  ProcedureOverride& operator=(const ProcedureOverride&) = delete;

 private:
  std::string name_;
  Procedure saved_;  // empty: the table had none
};

// The procedure of that name in this build (exact spelling); nullptr when it
// is not built yet.
const Procedure* findProcedure(std::string_view name);

// The message shown for a procedure that is not in this build.
std::string notAvailableText(std::string_view name);

// Starts the named procedure on a new runtime thread and returns at once.
// A name not in the table starts a thread that shows notAvailableText().
void startProcedure(std::string_view name);

}  // namespace mvek
