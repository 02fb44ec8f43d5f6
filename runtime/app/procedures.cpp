#include "runtime/app/procedures.h"

#include "runtime/ui/dialogs.h"
#include "runtime/ui/thread.h"

namespace rt {

namespace {
std::vector<ProcedureEntry>& table() {
  static std::vector<ProcedureEntry> t;
  return t;
}

Procedure* entry(const std::string& name) {
  for (auto& e : table())
    if (e.name == name) return &e.run;
  table().push_back({name, {}});
  return &table().back().run;
}
}  // namespace

void installProcedures(std::vector<ProcedureEntry> t) { table() = std::move(t); }

ProcedureOverride::ProcedureOverride(std::string name, Procedure run) : name_(std::move(name)) {
  Procedure* p = entry(name_);
  saved_ = std::move(*p);
  *p = std::move(run);
}

ProcedureOverride::~ProcedureOverride() { *entry(name_) = std::move(saved_); }

const Procedure* findProcedure(std::string_view name) {
  for (const auto& e : table())
    if (e.name == name && e.run) return &e.run;
  return nullptr;
}

std::string notAvailableText(std::string_view name) {
  return std::string(name) + " is not available yet in this build.";
}

void startProcedure(std::string_view name, size_t stack, std::string caption) {
  // The thread looks the procedure up itself, so it runs what the table
  // holds when it starts, and the frame keeps no copy of it.
  ui::start(
      [n = std::string(name), caption = std::move(caption)] {
        if (const Procedure* p = findProcedure(n)) {
          Procedure run = *p;  // the table may change while it runs
          run();
        } else {
          ui::message(notAvailableText(n), caption, ui::Icon::Information);
        }
      },
      stack);
}

}  // namespace rt
