/*
 * Gives events their printable form for reports and matches them against control names. Both work
 * on an event whose name has already been filled in; without a name, only the control number
 * identifies the control.
 */
#include "runtime/ui/event.h"

#include "runtime/ui/description.h"

namespace rt::ui {

const char* eventKindName(EventKind k) {
  switch (k) {
    case EventKind::None: return "None";
    case EventKind::Accepted: return "Accepted";
    case EventKind::Selected: return "Selected";
    case EventKind::NewSelection: return "NewSelection";
    case EventKind::DoubleClick: return "DoubleClick";
    case EventKind::AlertKey: return "AlertKey";
    case EventKind::Expanded: return "Expanded";
    case EventKind::Contracted: return "Contracted";
    case EventKind::ScrollUp: return "ScrollUp";
    case EventKind::ScrollDown: return "ScrollDown";
    case EventKind::PageUp: return "PageUp";
    case EventKind::PageDown: return "PageDown";
    case EventKind::ScrollTop: return "ScrollTop";
    case EventKind::ScrollBottom: return "ScrollBottom";
    case EventKind::ScrollDrag: return "ScrollDrag";
    case EventKind::OpenWindow: return "OpenWindow";
    case EventKind::CloseWindow: return "CloseWindow";
    case EventKind::GainFocus: return "GainFocus";
    case EventKind::LoseFocus: return "LoseFocus";
    case EventKind::Timer: return "Timer";
    case EventKind::Sized: return "Sized";
  }
  return "?";
}

// An event of the window itself or of an unnamed control cannot match, whatever name is asked for,
// so an empty n never matches by accident.
bool Event::is(EventKind k, std::string_view n) const {
  return kind == k && control != 0 && !name.empty() && sameName(name, n);
}

std::string Event::describe() const {
  std::string s = eventKindName(kind);
  if (control != 0) {
    s += ' ';
    if (!name.empty()) s += name + " ";
    s += "(" + std::to_string(control) + ")";
  }
  // Zero is treated as not set and left out, so unchecking a box, which sends value 0, reads like
  // a plain Accepted.
  if (value != 0) s += " value " + std::to_string(value);
  if (key != 0) s += " key " + std::to_string(key);
  return s;
}

}  // namespace rt::ui
