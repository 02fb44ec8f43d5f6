/*
 * Holds the drag setting in use, built-in or replaced, and the rule that switches it off at start
 * and restores it at exit.
 */
#include "runtime/ui/drag_setting.h"

namespace rt::ui {

bool MemoryDragSetting::get(bool& v) {
  if (failing) return false;
  v = on;
  return true;
}

bool MemoryDragSetting::set(bool v) {
  if (failing) return false;
  on = v;
  ++writes;
  return true;
}

namespace {
DragSetting* current = nullptr;
}

DragSetting& dragSetting() {
  static MemoryDragSetting builtIn;
  return current ? *current : builtIn;
}

void useDragSetting(DragSetting* s) { current = s; }

void DragRule::atStart() {
  bool on = false;
  // True only if reading worked, the setting was on and switching off worked.
  wasOn_ = dragSetting().get(on) && on && dragSetting().set(false);
}

void DragRule::atExit() {
  if (wasOn_) dragSetting().set(true);
  wasOn_ = false;
}

}  // namespace rt::ui
