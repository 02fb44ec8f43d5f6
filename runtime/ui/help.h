// Help requests, in one place for the whole program: a window's Help button,
// the frame's Help navigation button (3013) in a browse or form, and the
// help menu's standard actions all end in showHelp().
//
// The program installs the viewer that knows its help page (mvek shows its
// own HTML page). Without a viewer the requests are recorded, so the
// headless backend and tests can see them; the desktop backend falls back to
// the system's handler for the help file.
#pragma once

#include "runtime/ui/description.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rt::ui {

// `what` is Help (at `context`, the window's help context), HelpIndex,
// HelpSearch or HelpOnHelp.
using HelpViewer = std::function<void(StdAction what, const std::string& context)>;
void setHelpViewer(HelpViewer v);  // empty: no viewer
bool hasHelpViewer();

// Returns false when no viewer is installed; the request is then recorded.
bool showHelp(StdAction what, std::string_view context = {});

// Requests made without a viewer: "Help <context>", "HelpIndex", ...
const std::vector<std::string>& helpRequests();
void clearHelpRequests();

}  // namespace rt::ui
