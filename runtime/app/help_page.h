// Help: a program's own HTML page, shown in a viewer. The frame's Help menu
// opens it at its contents, its index of subjects, or its page on using the
// help; a window's Help button and the toolbar's Help button in browses and
// forms open it at the window's section.
//
//   rt::installHelpPage(rt::programDirectory() + "/invoice.html");   // start-up
//   rt::showHelpPage(rt::HelpTopic::Contents);                       // ?HELPINDEX
//
// The page has an anchor per topic ("contents", "index", "using-help") and
// one per window: its help context, which is the procedure's name by
// default, in lower case without a leading '~' ("~UpdateDetail" ->
// "updatedetail"). The desktop program installs a viewer window
// (runtime/ui/qt/help_viewer.h); without one (the headless backend, tests)
// each request is recorded instead.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

enum class HelpTopic { Contents, Search, UsingHelp };

// The anchor of a topic in the page: "contents", "index", "using-help".
const char* helpAnchor(HelpTopic t);
// The anchor of a window's help context.
std::string helpContextAnchor(std::string_view context);

// Names the page and routes the runtime's help requests to it.
void installHelpPage(std::string page);
const std::string& helpPage();

// Shows `page` at `anchor`.
using HelpPageViewer = std::function<void(const std::string& page, const std::string& anchor)>;
void setHelpPageViewer(HelpPageViewer v);  // empty: record requests

void showHelpPage(HelpTopic t);

// Requests made without a viewer: "<page>#<anchor>".
const std::vector<std::string>& helpPageRequests();
void clearHelpPageRequests();

}  // namespace rt
