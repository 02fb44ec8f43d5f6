// The frame "MORVANE UTILITY SYSTEM": its window description and its
// procedure, Main.
#pragma once

#include "runtime/ui/description.h"

#include <string_view>

namespace mvek {

inline constexpr const char* kFrameTitle = "MORVANE UTILITY SYSTEM";

// Control numbers of the frame's own buttons (after the navigation buttons).
inline constexpr int kProcessDictButton = 3014;
inline constexpr int kReportGeneratorButton = 3015;
inline constexpr int kCloseButton = 3016;

// The frame: menu bar, toolbar and the four status zones.
rt::ui::WindowDesc mainFrame();

// The procedure a menu item or button of the frame starts ("?BUTTON16" ->
// "LoadDictionary"); "" for controls that start none.
std::string_view procedureOf(std::string_view control);

// The frame's procedure: runs until the frame closes.
void Main();

}  // namespace mvek
