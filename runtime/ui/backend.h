// The backend interface: the only place that knows about widgets.
//
// Threading contract
// ------------------
// - Everything happens on one OS thread, the GUI thread. Runtime threads
//   are fibers on it; the backend's main loop runs on the thread's own
//   stack (the "main context").
// - The runtime calls the backend from fibers and from the main context.
//   Backend calls must not block and must not run a nested event loop
//   (no exec()): dialogs are requests whose answers come back later by
//   calling the given callback.
// - The backend reports what the user does by calling deliver() (below) and
//   by invoking dialog callbacks, always from its main loop, never from
//   inside a call the runtime made into it (if it must, it queues the work
//   with post()). deliver() only queues the event; the runtime resumes the
//   fiber waiting for it from a task it posts.
// - post(work) runs work soon from the main loop, in order. The runtime uses
//   it to resume fibers; between posted tasks the backend keeps handling its
//   own input and painting, so a yielding fiber does not freeze the screen.
// - runLoop(done) runs the main loop until done() is true (checked after
//   every task or event). The runtime calls it from the main context only.
//
// What the backend delivers (Event fields in event.h):
// - Accepted: button, menu item, toolbar control pressed; check box toggled
//   (value 1/0); radio chosen (control: the option, value: radio 1..); drop
//   list row chosen (value: row); entry or combo text taken when the user
//   leaves it or presses Enter (text: the typed text). Before delivering an
//   Accepted event of any other control of the window, deliver Accepted for
//   an entry whose text the user has changed since its last delivery.
// - Selected when a control gains the focus; NewSelection (value: row) when
//   the user moves a list's highlight, or (value: tab) changes a sheet's tab;
//   DoubleClick (value: row); Expanded and Contracted (value: row) of trees.
// - Paged lists (ControlDesc::isPaged): ScrollUp/ScrollDown when the user
//   moves past the first/last row, PageUp/PageDown, ScrollTop/ScrollBottom
//   (Home/End, also with Ctrl), ScrollDrag (value 0..kThumbRange, where the
//   thumb was dropped) instead of moving. Their scroll bar shows
//   ControlState::thumb (changed::Thumb); the backend leaves it alone while
//   the user holds it.
// - AlertKey (key) for the keys in a control's or window's alertKeys.
// Keys the backend handles itself, after alerted keys, and except the keys
// a text entry uses for editing: the focused list's keyPresses, the
// window's hot keys (ControlDesc::hotKey), F1 for the window's help (its
// Help button or item, else its help context), then for a frame's child
// window the frame's hot keys; Ctrl+C (Ctrl+Insert) on a list puts the
// highlighted row on the clipboard, its cells separated by tabs; Ctrl+F4
// asks to close the active child window, Ctrl+Tab (Ctrl+Shift+Tab)
// activates the next (previous) one; Enter presses the default button.
// - Window events, control 0: CloseWindow when the user asks to close it
//   (the backend does not close it: the runtime calls destroyWindow when the
//   procedure agrees); GainFocus when a window becomes the active one (the
//   active MDI child, or the frame when no child is active, or a window of
//   its own) and LoseFocus when it stops being active; Timer at the window's
//   timer period; Sized after a resize.
// - Standard actions (StdAction) are performed by the backend itself;
//   Close becomes a CloseWindow event of the window.
// A window made modal to its thread (createWindow's modalTo) takes the input
// of its thread: the backend gives no input to modalTo until the modal
// window is destroyed.
//
// Changes since first published: 2026-12-18 window.h gained Window::poll()
// (additive; nothing here changed). ScrollDrag's value went from 0..100 to
// 0..kThumbRange, paged lists gained ControlState::thumb; the keys the
// backend handles itself (hot keys, list key presses, F1, Ctrl+F4 ...).
#pragma once

#include "runtime/ui/description.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/event.h"
#include "runtime/ui/state.h"
#include "runtime/ui/window.h"

#include <functional>
#include <optional>
#include <string>

namespace rt::ui {

class Backend {
 public:
  virtual ~Backend() = default;

  // Windows. desc has every control numbered; state holds the title, the
  // timer, the status texts and one ControlState per numbered control.
  // modalTo is the window of the same thread it is opened over (0: none).
  virtual void createWindow(WindowId id, const WindowDesc& desc, const WindowState& state,
                            WindowId modalTo) = 0;
  virtual void destroyWindow(WindowId id) = 0;
  // `what` holds changed:: bits of the window (Title, Timer, Status, Icon,
  // Cursor).
  virtual void updateWindow(WindowId id, const WindowState& state, unsigned what) = 0;
  // `what` holds changed:: bits of the control (Text ... Rect).
  virtual void updateControl(WindowId id, int control, const ControlState& state,
                             unsigned what) = 0;
  virtual void setFocus(WindowId id, int control) = 0;
  virtual Placement placement(WindowId id) = 0;
  virtual void setPlacement(WindowId id, const Placement& p) = 0;
  virtual void beep() = 0;

  // Dialogs: show, return at once, answer later from the main loop.
  virtual void messageBox(const MessageRequest& r, std::function<void(Button)> answer) = 0;
  // The chosen path, or nullopt when cancelled.
  virtual void fileDialog(const FileRequest& r,
                          std::function<void(std::optional<std::string>)> answer) = 0;
  virtual void fontDialog(const FontRequest& r, std::function<void(std::optional<Font>)> answer) = 0;
  virtual void printerSetup(std::function<void(bool)> answer) = 0;
  // items without separators' markers: "-" entries are separators.
  virtual void popupMenu(const std::vector<std::string>& items, std::function<void(int)> answer) = 0;

  virtual void setClipboard(const std::string& text) = 0;
  virtual std::string clipboard() = 0;

  // The loop.
  virtual void post(std::function<void()> work) = 0;
  virtual void runLoop(const std::function<bool()>& done) = 0;
};

// The backend in use; set before the first window opens. Not owned.
void setBackend(Backend* b);
Backend* backend();

// Called by the backend (main context) for every user action.
void deliver(WindowId id, Event e);

// The help file the Help standard actions open ("mvek.hlp").
void setHelpFile(std::string name);
const std::string& helpFile();

}  // namespace rt::ui
