/*
 * Passes help requests to one process-wide viewer or, while none is set, keeps them as text until
 * cleared.
 */
#include "runtime/ui/help.h"

namespace rt::ui {

namespace {
HelpViewer& viewer() {
  static HelpViewer v;
  return v;
}
std::vector<std::string>& recorded() {
  static std::vector<std::string> r;
  return r;
}
const char* actionName(StdAction a) {
  switch (a) {
    case StdAction::HelpIndex: return "HelpIndex";
    case StdAction::HelpSearch: return "HelpSearch";
    case StdAction::HelpOnHelp: return "HelpOnHelp";
    default: return "Help";
  }
}
}  // namespace

// An empty viewer makes showHelp record again.
void setHelpViewer(HelpViewer v) { viewer() = std::move(v); }
bool hasHelpViewer() { return bool(viewer()); }

bool showHelp(StdAction what, std::string_view context) {
  if (viewer()) {
    viewer()(what, std::string(context));
    return true;
  }
  std::string r = actionName(what);
  // Only Help keeps its context: "~Keys" gives "Help ~Keys", but HelpIndex stays "HelpIndex".
  if (what == StdAction::Help && !context.empty()) r += " " + std::string(context);
  recorded().push_back(std::move(r));
  return false;
}

// The reference is live: later recordings and clearing show through it.
const std::vector<std::string>& helpRequests() { return recorded(); }
void clearHelpRequests() { recorded().clear(); }

}  // namespace rt::ui
