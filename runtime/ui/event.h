// Events that accept() returns.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rt::ui {

enum class EventKind {
  None,
  // control events
  Accepted,      // a button pressed, an entry's text taken, a menu item chosen...
  Selected,      // a control gained the focus
  NewSelection,  // a list's highlighted row or a sheet's tab changed (value)
  DoubleClick,   // a list row double-clicked (value: row)
  AlertKey,      // an alerted key or mouse button (key); control 0 for the window
  Expanded,      // a tree row opened (value: row)
  Contracted,    // a tree row closed (value: row)
  ScrollUp, ScrollDown, PageUp, PageDown, ScrollTop, ScrollBottom,  // paged lists
  ScrollDrag,    // paged list thumb dragged (value: 0..kThumbRange)
  // window events (control 0)
  OpenWindow, CloseWindow, GainFocus, LoseFocus, Timer, Sized,
};
const char* eventKindName(EventKind k);

// A paged list's thumb: where its page lies in the whole set, 0 (top) ..
// kThumbRange (bottom), both as the list shows it (Window::setThumb) and as
// a ScrollDrag event reports where the user dropped it.
constexpr int64_t kThumbRange = 1000;

struct Event {
  EventKind kind = EventKind::None;
  int control = 0;       // control number; 0 for the window itself
  int64_t value = 0;     // row, tab, radio, check state or thumb position (see kinds)
  int key = 0;           // AlertKey: the key code (description.h, namespace key)
  std::string text;      // from the backend: an entry's or combo's typed text
  std::string name;      // filled by accept(): the control's name, "" if none

  Event() = default;
  Event(EventKind k, int c = 0, int64_t v = 0) : kind(k), control(c), value(v) {}
  static Event acceptedFor(int control) { return Event(EventKind::Accepted, control); }

  // False only for the empty event that ends an accept loop.
  explicit operator bool() const { return kind != EventKind::None; }

  // Tests against a control by number or by name ("?OKBUTTON", any case).
  bool is(EventKind k, int c) const { return kind == k && control == c; }
  bool is(EventKind k, std::string_view n) const;
  bool accepted(int c) const { return is(EventKind::Accepted, c); }
  bool accepted(std::string_view n) const { return is(EventKind::Accepted, n); }
  bool selected(std::string_view n) const { return is(EventKind::Selected, n); }
  bool newSelection(std::string_view n) const { return is(EventKind::NewSelection, n); }
  bool doubleClicked(std::string_view n) const { return is(EventKind::DoubleClick, n); }
  bool windowEvent(EventKind k) const { return kind == k && control == 0; }
  int64_t row() const { return value; }

  std::string describe() const;  // "Accepted ?OKBUTTON (12)" for reports
};

}  // namespace rt::ui
