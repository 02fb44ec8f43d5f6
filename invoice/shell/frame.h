// The frame "Order Entry & Invoice Manager": its window description and its
// procedure, Main.
//
//   rt::ui::run(inv::withServices(inv::Main), inv::kBrowseStack);
//
// The frame's menu and toolbar start the browses, the reports and the about
// window on threads of their own (procedureOf() says which procedure and
// stack), run UpdateCompany on the frame's own thread, forward the
// navigation buttons 3001-3013 to the active child, and show the clock in
// status zones 3 and 4. When the frame has opened it starts SplashScreen;
// the first menu or toolbar choice closes the splash.
#pragma once

#include "runtime/ui/description.h"

#include <cstddef>
#include <string_view>

namespace inv {

inline constexpr const char* kFrameTitle = "Order Entry & Invoice Manager";

// The frame: menu bar, toolbar, the four status zones, wallpaper, icon.
rt::ui::WindowDesc mainFrame();

// The procedure a menu item or toolbar button starts on a thread of its
// own, and its stack ("?CUSBUTTON" -> BrowseCustomers, 50000); an empty
// name for controls that start none.
struct Start {
  std::string_view procedure;
  size_t stack = 0;
};
Start procedureOf(std::string_view control);

// The frame's procedure: runs until the frame closes.
void Main();

}  // namespace inv
