// The procedures a program's frame starts by name, and how they start.
//
// A program installs its table once at start-up, one line per procedure:
//
//   rt::installProcedures({
//       {"BrowseCustomers", BrowseCustomers},
//       {"AboutAuthor", AboutAuthor},
//   });
//   rt::startProcedure("BrowseCustomers", 50000, "Order Entry & Invoice Manager");
//
// Until a name is in the table, the menu item or button that starts it
// shows a message saying it is not available yet in this build; nothing is
// silently dead. Procedures look each other up here too.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

using Procedure = std::function<void()>;

struct ProcedureEntry {
  std::string name;  // "LoadDictionary"
  Procedure run;
};

// The table in use. It starts empty: the program installs its own table at
// start-up, tests install what they need.
void installProcedures(std::vector<ProcedureEntry> table);

// Replaces one entry of the table in use (or adds it) while it lives; a
// command-line job runs its own step this way where a procedure asks for
// another that would wait for a user.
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

// Starts the named procedure on a new runtime thread with `stack` bytes and
// returns at once. A name not in the table starts a thread that shows
// notAvailableText() in a message box captioned `caption`.
void startProcedure(std::string_view name, size_t stack, std::string caption);

}  // namespace rt
