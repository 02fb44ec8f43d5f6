// The procedure side of a window: open it, accept its events, show values.
//
//   void LoadDictionary() {
//     Window w(firstWindow());
//     w.open();
//     while (auto e = w.accept()) {
//       if (e.accepted("?CANCELBUTTON")) break;
//       if (e.accepted("?OKBUTTON")) { ... }
//     }
//   }
//
// Accept loop rules:
// - The first accept() after open() returns OpenWindow.
// - A CloseWindow event (the user closing it, a Close standard action, or
//   post(CloseWindow)) is returned once; unless the procedure calls
//   refuseClose() before its next accept(), that next accept() closes the
//   window and returns the empty event, which ends the loop.
// - Before an Accepted event of an entry (or combo) is returned, the typed
//   text is parsed with the entry's picture and stored into its bound value.
//   Text the picture does not accept, or a value the bound field cannot
//   hold, is rejected: the event is not returned, the window beeps, the
//   entry keeps the typed text and gets the focus back. While an entry holds
//   rejected text, presses of the window's other controls are held back the
//   same way (the entry is tried again first), except buttons marked
//   cancelButton() and window events, so a form cannot save the old value
//   behind the user's back.
// - Check boxes, options and drop lists store into their bound values
//   before their Accepted event is returned.
// - display() marks bound values for showing; they are formatted and sent
//   to the screen when the thread next waits or yields, so a loop may call
//   display() after every line at almost no cost. display() and
//   setProgress() also yield when the yield interval has passed (thread.h).
//
// A window opened while another window of the same thread is open is modal
// to that thread: the older windows take no input until it closes.
//
// Controls are addressed by name ("?OKBUTTON", any case) or number. An
// unknown name is a programming error: std::invalid_argument.
#pragma once

#include "runtime/data/layout.h"
#include "runtime/ui/description.h"
#include "runtime/ui/event.h"
#include "runtime/ui/state.h"
#include "runtime/ui/thread.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt::ui {

using WindowId = int;

// A control by name or number.
class Ctl {
 public:
  Ctl(int number) : number_(number) {}                 // NOLINT
  Ctl(const char* name) : name_(name) {}               // NOLINT
  Ctl(std::string_view name) : name_(name) {}          // NOLINT
  Ctl(const std::string& name) : name_(name) {}        // NOLINT
  bool byName() const { return number_ == 0; }
  int number() const { return number_; }
  std::string_view name() const { return name_; }

 private:
  int number_ = 0;
  std::string_view name_;
};

class Window {
 public:
  explicit Window(WindowDesc desc);
  ~Window();  // closes the window if it is still open
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Shows the window on the calling thread. Throws std::logic_error when
  // called twice or outside a runtime thread with no backend set.
  void open();
  bool isOpen() const;
  // Suspends the thread until an event arrives for this window (rules
  // above). The empty event once the window is closed.
  Event accept();
  // Like accept() but returns at once: the empty event when no event is
  // waiting. For loops that work without waiting and still heed Cancel.
  Event poll();
  // Closes the window at once (no CloseWindow event).
  void close();
  // Puts an event into this window's own queue (post(CloseWindow) closes it
  // through the accept loop).
  void post(Event e);
  void refuseClose();

  void display();               // every bound control
  void display(Ctl control);

  int number(Ctl control) const;   // the control's number
  const ControlDesc& control(Ctl c) const;
  const WindowDesc& desc() const;
  WindowId id() const;
  ThreadId thread() const;         // the thread that opened it; 0 before
  bool active() const;             // the backend's active window

  void enable(Ctl c, bool on = true);
  void disable(Ctl c) { enable(c, false); }
  void show(Ctl c, bool on = true);
  void hide(Ctl c) { show(c, false); }
  bool enabled(Ctl c) const;
  bool visible(Ctl c) const;
  void focus(Ctl c);
  int focused() const;             // control number last focused; 0 none

  // Shown text of a control: captions, prompts, and for entries the text as
  // shown or as last typed.
  void setText(Ctl c, std::string text);
  std::string text(Ctl c) const;
  // Value of a check (1/0), option (radio 1..), list or drop list (row 1..,
  // 0 none), sheet (tab 1..), progress bar.
  int64_t value(Ctl c) const;
  void setValue(Ctl c, int64_t v);
  size_t choice(Ctl list) const { return size_t(value(list)); }
  void select(Ctl list, size_t row) { setValue(list, int64_t(row)); }
  void setProgress(Ctl c, int64_t v);  // also yields when due

  void setRows(Ctl list, std::vector<ListRow> rows);
  const std::vector<ListRow>& rows(Ctl list) const;
  // A paged list's scroll bar: where its page lies, 0..kThumbRange.
  void setThumb(Ctl list, int64_t at);
  int64_t thumb(Ctl list) const;
  void setPosition(Ctl c, Rect r);
  Rect position(Ctl c) const;

  void setTitle(std::string title);
  const std::string& title() const;
  void setStatus(int zone, std::string text);  // zones 1..
  std::string status(int zone) const;
  void setTimer(int hundredths);
  int timer() const;
  void setIcon(std::string file);
  void setCursor(std::string file);
  Placement placement() const;
  void setPlacement(const Placement& p);

  const WindowState& state() const;

  struct Impl;
 private:
  std::unique_ptr<Impl> p_;
};

// Rows of a list from queue entries: each column's field (ListColumn::field)
// formatted with the column's picture. Like every text a control shows,
// cells drop the picture's trailing blanks.
ListRow rowFrom(const Layout& l, const void* entry, const std::vector<ListColumn>& columns);
template <class Q>
std::vector<ListRow> rowsFrom(const Q& queue, const Layout& l, const std::vector<ListColumn>& columns) {
  std::vector<ListRow> out;
  for (const auto& e : queue) out.push_back(rowFrom(l, &e, columns));
  return out;
}
// One-cell rows of a drop list or combo from any sequence: text(entry).
template <class Q, class F>
std::vector<ListRow> itemsFrom(const Q& seq, F text) {
  std::vector<ListRow> out;
  for (const auto& e : seq) out.push_back(ListRow{{std::string(text(e))}});
  return out;
}

}  // namespace rt::ui
