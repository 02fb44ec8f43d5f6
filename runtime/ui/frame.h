// What both programs' frames do alike: the clock in status zones 3 and 4
// and the forwarding of the navigation buttons to the active child.
//
//   Window w(frameDesc);       // status({-1, 80, 120, 45}), navButton(...)s
//   w.open();
//   frameOpened(w);
//   while (auto e = w.accept()) {
//     if (frameEvent(w, e)) continue;
//     ...
//   }
#pragma once

#include "runtime/ui/description.h"
#include "runtime/ui/window.h"

#include <cstdint>
#include <string>

namespace rt::ui {

// "Sunday, October 4, 2026": weekday name, ", ", the date in picture @D4
// (without the picture's leading padding).
std::string clockDateText(int64_t day);
// The time in picture @T3.
std::string clockTimeText(int64_t clock);
// The frame's timer rule: a period not within 1..100 becomes 100.
int clockTimerPeriod(int period);

// The menus both programs' frames carry alike. Edit: Cut, Copy, Paste
// (Ctrl+X, Ctrl+C, Ctrl+V);
// Window: Tile, Cascade, Arrange Icons and the list of open windows (all
// standard actions of the backend); Help: Contents (?HELPINDEX; F1 where
// the active window has no help of its own), Search for
// Help On... (?HELPSEARCH), How to Use Help (?HELPONHELP), which the
// program's frame handles itself, since it shows its own help page.
ControlDesc editMenu(std::string name = {});
ControlDesc windowMenu();
ControlDesc helpMenu();

// After the frame's open(): applies the timer rule and shows the clock.
void frameOpened(Window& frame);
// Timer: refreshes the clock. Accepted navigation button (3001-3013):
// posted as an accepted event to the active thread unless the frame's own
// thread is active (then nothing happens). Returns true when it handled e.
bool frameEvent(Window& frame, const Event& e);

}  // namespace rt::ui
