// The splash window shown when the frame opens, and the about window.
//
//   rt::ui::ThreadId t = rt::ui::start(inv::SplashScreen);   // the frame, once open
//   rt::ui::post(t, rt::ui::Event(rt::ui::EventKind::CloseWindow));
//
// SplashScreen closes itself after 5 seconds, on a left, double or right
// click anywhere in it, when it loses the focus, or when the frame posts it
// a close-window event. AboutAuthor closes after 10 seconds or on a click
// or key. Both keep their placement under their procedure's name.
#pragma once

#include "runtime/ui/description.h"

namespace inv {

// Their titles; the windows show no caption.
inline constexpr const char* kSplashTitle = "Order Entry Invoice System";
inline constexpr const char* kAboutTitle = "About Order-Entry Invoice System";

rt::ui::WindowDesc splashWindow();
rt::ui::WindowDesc aboutWindow();

void SplashScreen();
void AboutAuthor();

}  // namespace inv
