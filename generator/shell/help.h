// Help: our own HTML page, shipped next to the program as mvek.html, shown
// in a viewer (the runtime's help page, runtime/app/help_page.h). The
// frame's Help menu opens it at its contents, its index of subjects, or its
// page on using the help.
#pragma once

#include "runtime/app/help_page.h"

#include <string>
#include <vector>

namespace mvek {

using rt::helpAnchor;
using rt::HelpTopic;
using HelpViewer = rt::HelpPageViewer;

// The page next to the program: <program directory>/mvek.html.
std::string helpPagePath();

// Names the page and routes the runtime's help requests (Help buttons, the
// toolbar's Help button in browses and forms) to it; part of start-up.
void installHelp();
void setHelpViewer(HelpViewer v);  // empty: record requests
void showHelp(HelpTopic t);

// Requests made without a viewer: "<page>#<anchor>".
const std::vector<std::string>& helpRequests();
void clearHelpRequests();

}  // namespace mvek
