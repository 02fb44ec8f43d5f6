// The desktop setting that shows window contents while a window is dragged.
//
//   rt::ui::DragRule drag;  drag.atStart();  ... run the frame ...  drag.atExit();
//
// The program switches it off for its run and back on at exit when it was on
// at start. Our desktops have no such setting, so the value is kept here, in
// memory, behind the same two operations (read it, write it); a test presets
// it or makes the calls fail.
#pragma once

namespace rt::ui {

class DragSetting {
 public:
  virtual ~DragSetting() = default;
  // False when the setting cannot be read.
  virtual bool get(bool& on) = 0;
  // False when the setting cannot be written.
  virtual bool set(bool on) = 0;
};

// Kept in memory; on until someone switches it off.
class MemoryDragSetting : public DragSetting {
 public:
  bool on = true;
  bool failing = false;  // every call fails
  int writes = 0;        // successful set() calls

  bool get(bool& v) override;
  bool set(bool v) override;
};

// The setting in use; useDragSetting(nullptr) restores the built-in one.
DragSetting& dragSetting();
void useDragSetting(DragSetting* s);

// The start and exit rule. A failed call is ignored: nothing is restored.
class DragRule {
 public:
  void atStart();  // on: switch it off and remember it was on
  void atExit();   // switch it on again if it was on at start
  bool wasOn() const { return wasOn_; }

 private:
  bool wasOn_ = false;
};

}  // namespace rt::ui
