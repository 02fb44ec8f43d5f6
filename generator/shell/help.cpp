#include "generator/shell/help.h"

#include "runtime/app/command_line.h"
#include "runtime/app/program_files.h"

namespace mvek {

std::string helpPagePath() { return rt::shippedFile("mvek", "mvek.html"); }

void installHelp() { rt::installHelpPage(helpPagePath()); }

void setHelpViewer(HelpViewer v) { rt::setHelpPageViewer(std::move(v)); }

void showHelp(HelpTopic t) {
  // The frame's own items work also when it runs without start-up (tests).
  if (rt::helpPage().empty()) installHelp();
  rt::showHelpPage(t);
}

const std::vector<std::string>& helpRequests() { return rt::helpPageRequests(); }
void clearHelpRequests() { rt::clearHelpPageRequests(); }

}  // namespace mvek
