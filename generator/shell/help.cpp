#include "generator/shell/help.h"

#include "generator/shell/startup.h"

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

void showHelp(HelpTopic t) {
  std::string page = helpPagePath(), anchor = helpAnchor(t);
  if (viewer()) viewer()(page, anchor);
  else requests().push_back(page + "#" + anchor);
}

const std::vector<std::string>& helpRequests() { return requests(); }
void clearHelpRequests() { requests().clear(); }

}  // namespace mvek
