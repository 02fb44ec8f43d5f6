// Where controls go when their description gives no position.
//
// A control with a position (x or y not 0) keeps it; a missing width or
// height gets the kind's natural size. Controls without one flow top to bottom inside their
// container (the window body, a tab, a group or an option): a prompt and
// the field after it share a row, with the prompts of a container in one
// column; consecutive buttons share a row, right-aligned; lists, sheets,
// groups and lines take the container's full width.
//
// When the window is larger than the flow needs, the first list of a
// container (or the first sheet or group holding one) takes the extra
// height, what lies below it moves down, full-width controls widen and
// button rows stay at the right edge. Everything is in dialog units.
#pragma once

#include "runtime/ui/description.h"

#include <functional>
#include <map>
#include <string_view>

namespace rt::ui::qt {

struct Arranged {
  Rect rect;  // window body coordinates, at the natural size
  // How the control follows when the body grows by (dw, dh).
  bool moveX = false, moveY = false, growW = false, growH = false;
  Rect at(int dw, int dh) const;
};

struct Arrangement {
  std::map<int, Arranged> controls;  // by control number
  int width = 0, height = 0;         // the body's natural size (margins included)
};

// Width in dialog units of a text as the window font shows it ('&' markers
// already removed by the caller or ignored by the measure).
using MeasureText = std::function<int(std::string_view)>;

// The body's controls (desc.controls and their children). The window's own
// size, when given, becomes the available width for full-width controls.
Arrangement arrange(const WindowDesc& desc, const MeasureText& measure);

// Text without '&' markers ("&&" stays one '&').
std::string withoutMnemonic(std::string_view text);

}  // namespace rt::ui::qt
