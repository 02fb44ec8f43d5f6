/*
 * Turns help requests into an anchor on one help page and hands both to a viewer, or keeps them as
 * text when no viewer is set. installHelpPage() connects this to the window library's help calls,
 * while showHelpPage() goes straight to openPage().
 */
#include "runtime/app/help_page.h"

#include "runtime/ui/backend.h"
#include "runtime/ui/help.h"
#include "runtime/ui/window.h"

#include <cctype>

namespace rt {

namespace {
HelpPageViewer& viewer() {
  static HelpPageViewer v;
  return v;
}
std::vector<std::string>& requests() {
  static std::vector<std::string> r;
  return r;
}
std::string& page() {
  static std::string p;
  return p;
}

// With no viewer, page "help.html" and anchor "contents" are kept as "help.html#contents".
void openPage(const std::string& anchor) {
  if (viewer()) viewer()(page(), anchor);
  else requests().push_back(page() + "#" + anchor);
}

// The three fixed actions ignore the context; other actions use it, or open the contents when it
// is empty.
std::string anchorOf(ui::StdAction what, const std::string& context) {
  using ui::StdAction;
  if (what == StdAction::HelpIndex) return helpAnchor(HelpTopic::Contents);
  if (what == StdAction::HelpSearch) return helpAnchor(HelpTopic::Search);
  if (what == StdAction::HelpOnHelp) return helpAnchor(HelpTopic::UsingHelp);
  if (context.empty()) return helpAnchor(HelpTopic::Contents);
  return helpContextAnchor(context);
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

// Drops one leading tilde and lowers the case, so "~CustList" gives "custlist".
std::string helpContextAnchor(std::string_view context) {
  if (!context.empty() && context[0] == '~') context.remove_prefix(1);
  std::string a;
  for (char c : context) a += char(std::tolower(static_cast<unsigned char>(c)));
  return a;
}

void installHelpPage(std::string p) {
  page() = std::move(p);
  ui::setHelpFile(page());
  ui::setHelpViewer([](ui::StdAction what, const std::string& context) { openPage(anchorOf(what, context)); });
}

const std::string& helpPage() { return page(); }

void setHelpPageViewer(HelpPageViewer v) { viewer() = std::move(v); }

void showHelpPage(HelpTopic t) { openPage(helpAnchor(t)); }

const std::vector<std::string>& helpPageRequests() { return requests(); }
void clearHelpPageRequests() { requests().clear(); }

}  // namespace rt
