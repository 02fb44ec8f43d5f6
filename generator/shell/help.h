// Help: our own HTML page, shipped next to the program as mvek.html, shown
// in a viewer. The frame's Help menu opens it at its contents, its index of
// subjects, or its page on using the help.
//
// The desktop program installs a viewer window (help_viewer.h); without one
// (the headless backend, tests) each request is recorded instead.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mvek {

enum class HelpTopic { Contents, Search, UsingHelp };

// The anchor of a topic in the page: "contents", "index", "using-help".
const char* helpAnchor(HelpTopic t);

// The page next to the program: <program directory>/mvek.html.
std::string helpPagePath();

// Shows `page` at `anchor`.
using HelpViewer = std::function<void(const std::string& page, const std::string& anchor)>;
void setHelpViewer(HelpViewer v);  // empty: record requests

void showHelp(HelpTopic t);
// Routes the runtime's help requests (Help buttons, the toolbar's Help
// button in browses and forms) to this page; part of start-up.
void installHelp();

// Requests made without a viewer: "<page>#<anchor>".
const std::vector<std::string>& helpRequests();
void clearHelpRequests();

}  // namespace mvek
