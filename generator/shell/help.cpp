#include "generator/shell/help.h"

#include "generator/shell/startup.h"
#include "runtime/ui/help.h"

#include <cctype>

namespace mvek {

namespace {
HelpViewer& viewer() {
  static HelpViewer v;
  return v;
}
std::vector<std::string>& requests() {
  static std::vector<std::string> r;
  return r;
}
}  // namespace

const char* helpAnchor(HelpTopic t) {
  switch (t) {
    case HelpTopic::Contents: return "contents";
    case HelpTopic::Search: return "index";
    case HelpTopic::UsingHelp: return "using-help";
  }
  return "contents";
}

std::string helpPagePath() { return programDirectory() + "/mvek.html"; }

void setHelpViewer(HelpViewer v) { viewer() = std::move(v); }

namespace {
void openPage(const std::string& anchor) {
  std::string page = helpPagePath();
  if (viewer()) viewer()(page, anchor);
  else requests().push_back(page + "#" + anchor);
}

// A window's help context is its procedure's name; the page has an anchor
// for each procedure, in lower case.
std::string anchorOf(rt::ui::StdAction what, const std::string& context) {
  using rt::ui::StdAction;
  if (what == StdAction::HelpIndex) return helpAnchor(HelpTopic::Contents);
  if (what == StdAction::HelpSearch) return helpAnchor(HelpTopic::Search);
  if (what == StdAction::HelpOnHelp) return helpAnchor(HelpTopic::UsingHelp);
  if (context.empty()) return helpAnchor(HelpTopic::Contents);
  std::string a;
  for (char c : context) a += char(std::tolower(static_cast<unsigned char>(c)));
  return a;
}
}  // namespace

void installHelp() {
  rt::ui::setHelpViewer([](rt::ui::StdAction what, const std::string& context) { openPage(anchorOf(what, context)); });
}

void showHelp(HelpTopic t) { openPage(helpAnchor(t)); }

const std::vector<std::string>& helpRequests() { return requests(); }
void clearHelpRequests() { requests().clear(); }

}  // namespace mvek
