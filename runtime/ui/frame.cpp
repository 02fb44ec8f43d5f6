/*
 * Supplies what the frame windows share: clock texts, standard menus and a first handler for the
 * frame's events. frameOpened() starts the timer and fills the clock; after that the frame's loop
 * passes its events to frameEvent(), which refreshes the clock or forwards navigation buttons, and
 * returns false for what the program must handle itself.
 */
#include "runtime/ui/frame.h"

#include "runtime/core/datetime.h"
#include "runtime/core/picture.h"

namespace rt::ui {

std::string clockDateText(int64_t day) {
  static const Picture d4("@D4");
  // The picture right-aligns the date in its width; after ", " the padding
  // would only show as a gap.
  std::string date = d4.format(Dec(static_cast<long long>(day)));
  // The index of the first non-blank equals the number of leading blanks to erase; an all-blank
  // date is erased whole.
  date.erase(0, date.find_first_not_of(' ') == std::string::npos ? date.size() : date.find_first_not_of(' '));
  return std::string(weekdayName(day)) + ", " + date;
}

std::string clockTimeText(int64_t clock) {
  static const Picture t3("@T3");
  return t3.format(Dec(static_cast<long long>(clock)));
}

namespace {
// Without a standard action, as in the Help menu, choosing the item reaches the program as an
// Accepted event.
ControlDesc item(std::string text, std::string name, std::string message, StdAction a = StdAction::None) {
  return ctl::item(std::move(text), std::move(name)).msg(std::move(message)).standard(a);
}
}  // namespace

ControlDesc editMenu(std::string name) {
  return ctl::menu("&Edit", std::move(name))
      .add(item("Cu&t", "?CUT", "Remove item to Windows Clipboard", StdAction::Cut).shortcut(key::Ctrl | 'X'))
      .add(item("&Copy", "?COPY", "Copy item to Windows Clipboard", StdAction::Copy).shortcut(key::Ctrl | 'C'))
      .add(item("&Paste", "?PASTE", "Paste contents of Windows Clipboard", StdAction::Paste).shortcut(key::Ctrl | 'V'));
}

ControlDesc windowMenu() {
  return ctl::menu("&Window")
      .msg("Create and Arrange windows")
      .add(item("T&ile", "?TILE", "Make all open windows visible", StdAction::Tile))
      .add(item("&Cascade", "?CASCADE", "Stack all open windows", StdAction::Cascade))
      .add(item("&Arrange Icons", "?ARRANGE", "Align all window icons", StdAction::Arrange))
      .add(ctl::windowList());
}

ControlDesc helpMenu() {
  return ctl::menu("&Help")
      .msg("Windows Help")
      .add(item("&Contents", "?HELPINDEX", "View the contents of the help file").shortcut(key::F1))
      .add(item("&Search for Help On...", "?HELPSEARCH", "Search for help on a subject"))
      .add(item("&How to Use Help", "?HELPONHELP", "How to use Windows Help"));
}

// 0 and 101 both become 100, while 50 stays 50.
int clockTimerPeriod(int period) { return period >= 1 && period <= 100 ? period : 100; }

namespace {
void showClock(Window& frame) {
  frame.setStatus(3, clockDateText(today()));
  frame.setStatus(4, clockTimeText(clockNow()));
}
}  // namespace

void frameOpened(Window& frame) {
  frame.setTimer(clockTimerPeriod(frame.timer()));
  // Fills the zones now; otherwise they would wait for the first tick.
  showClock(frame);
}

bool frameEvent(Window& frame, const Event& e) {
  if (e.windowEvent(EventKind::Timer)) {
    showClock(frame);
    return true;
  }
  if (e.kind == EventKind::Accepted && isNavigation(e.control)) {
    ThreadId t = activeThread();
    // Posting to the frame's own thread would bring the same event back here again and again. The
    // button counts as handled even when nobody receives it.
    if (t != 0 && t != frame.thread()) post(t, Event::acceptedFor(e.control));
    return true;
  }
  return false;
}

}  // namespace rt::ui
