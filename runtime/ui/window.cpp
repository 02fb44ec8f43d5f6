/*
 * Keeps the state of each window and its controls, and carries events from the backend to the
 * procedure that accepts on the window. deliver() puts what the user entered into the control
 * state, queues the event and wakes the window's thread; accept() or poll() later takes it out,
 * and only then does the entered value reach the bound program variable. In the other direction,
 * setters change the state and mark what changed, and flushDisplays() sends the marked changes in
 * one batch before a thread waits or yields. A registry shared by all windows holds the open ones
 * by id, the active one and the backend. A backend must be set before open(), and a window takes
 * events only while it is open.
 */
#include "runtime/ui/window.h"

#include "runtime/ui/backend.h"
#include "runtime/ui/scheduler.h"

#include <deque>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

namespace rt::ui {

// The state in st outlives close(), so a window can be filled before open() and read after it has
// closed. byNumber points into desc, so the controls of desc must stay where they are once the
// constructor has run.
struct Window::Impl {
  WindowDesc desc;
  WindowState st;
  WindowId id = 0;
  ThreadId thread = 0;
  bool isOpen = false;
  // Set when a CloseWindow event is handed to the program, and acted on at the next accept() or
  // poll().
  bool closePending = false;
  std::deque<Event> queue;
  int focused = 0;
  int rejected = 0;  // entry whose typed text was refused
  std::map<int, const ControlDesc*> byNumber;
  std::vector<int> bound;  // controls that show a bound value
  // Coalesced screen updates, sent by flush().
  std::map<int, unsigned> dirty;
  // Bits from changed:: for the window itself; the map above holds those of its controls.
  unsigned dirtyWindow = 0;
  // A request to read all bound values again at the next flush(). Many display() calls between two
  // flushes cost one formatting.
  bool displayAll = false;
  std::set<int> displayOne;
  // True exactly while the registry's dirty set holds this window, which saves a set lookup on
  // each change.
  bool inDirtySet = false;
};

namespace {

// Holds plain pointers to open windows only. close() takes a window out of both containers, and
// the destructor calls close(), so no entry outlives its Impl.
struct Registry {
  std::map<WindowId, Window::Impl*> windows;
  std::set<Window::Impl*> dirty;
  WindowId nextId = 1;
  WindowId active = 0;
  std::string helpFile;
  Backend* backend = nullptr;
};

Registry& R() {
  static Registry* r = new Registry;  // used from static destructors of windows
  return *r;
}

// The kinds whose text or value refreshBound() derives from the binding. The constructor lists
// only these as bound.
bool showsValue(ControlKind k) {
  switch (k) {
    case ControlKind::Entry:
    case ControlKind::Combo:
    case ControlKind::String:
    case ControlKind::Check:
    case ControlKind::Option:
    case ControlKind::DropList:
    case ControlKind::Progress: return true;
    default: return false;
  }
}

// Pictures pad text to their width; a control shows the text without the
// trailing blanks (numbers keep their leading ones, which align them).
std::string shown(std::string s) {
  // Cuts at the length without trailing blanks: "  2.40 " becomes "  2.40".
  s.erase(trimRight(s).size());
  return s;
}

std::string formatValue(const ControlDesc& c) {
  if (c.binding.numeric()) return shown(c.picture.format(c.binding.number()));
  return shown(c.picture.format(c.binding.text()));
}

bool equalTrimmed(std::string_view a, std::string_view b) { return compareText(a, b) == 0; }

// What a bound control shows of its value.
unsigned refreshBound(const ControlDesc& c, ControlState& s) {
  unsigned what = 0;
  // A bit is set only when the new text differs, so displaying an unchanged value sends nothing to
  // the backend.
  auto setText = [&](std::string t) {
    if (t != s.text) s.text = std::move(t), what |= changed::Text;
  };
  auto setValue = [&](int64_t v) {
    if (v != s.value) s.value = v, what |= changed::Value;
  };
  switch (c.kind) {
    case ControlKind::Entry:
    case ControlKind::Combo:
    case ControlKind::String: setText(formatValue(c)); break;
    case ControlKind::Check:
      // Any value other than the on value shows as unchecked, not only the off value.
      if (c.binding.numeric()) setValue(c.binding.number() == Dec::parse(c.onValue) ? 1 : 0);
      else setValue(equalTrimmed(c.binding.text(), c.onValue) ? 1 : 0);
      break;
    case ControlKind::Option: {
      // Stays 0, no radio chosen, when no child matches. With radio values A, B, C and a bound B,
      // the match at i = 1 gives 2.
      int64_t v = 0;
      for (size_t i = 0; i < c.children.size(); ++i) {
        const auto& r = c.children[i];
        bool match = c.binding.numeric() ? c.binding.number() == Dec::parse(r.radioValue)
                                         : equalTrimmed(c.binding.text(), r.radioValue);
        if (match) {
          v = int64_t(i + 1);
          break;
        }
      }
      setValue(v);
      break;
    }
    case ControlKind::DropList: {
      // The value is looked up in the first cell of the current rows, and the first match is
      // highlighted. Without a match the highlight is 0 and the text empty, whatever the bound
      // value holds.
      std::string cur = c.binding.text();
      int64_t v = 0;
      for (size_t i = 0; i < s.rows.size(); ++i)
        if (!s.rows[i].cells.empty() && equalTrimmed(s.rows[i].cells[0], cur)) {
          v = int64_t(i + 1);
          break;
        }
      setValue(v);
      setText(v ? s.rows[size_t(v - 1)].cells[0] : std::string());
      break;
    }
    case ControlKind::Progress: setValue(c.binding.number().toInt64()); break;
    default: break;
  }
  return what;
}

// Typed text into the bound value; false when the picture or the value's
// field refuses it.
bool storeTyped(const ControlDesc& c, std::string_view typed) {
  const Binding& b = c.binding;
  // Without a binding there is nothing to store or refuse; the text stays in the control state.
  if (!b.bound()) return true;
  if (b.numeric()) {
    Dec v;
    // A text picture has no numeric form to parse by, so the typed text must be a number by
    // itself, and a blank entry counts as a default Dec rather than an error.
    if (c.picture.kind() != Picture::Kind::Text) {
      if (!c.picture.parse(typed, v)) return false;
    } else if (isBlank(typed)) {
      v = Dec();
    } else if (!Dec::parseStrict(typed, v)) {
      return false;
    }
    return b.setNumber(v);
  }
  std::string out;
  if (!c.picture.parse(typed, out)) return false;
  return b.setText(out);
}

// A closed window is not listed: open() sends the whole state with createWindow(), so earlier
// changes need no update.
void markDirty(Window::Impl& w) {
  if (w.isOpen && !w.inDirtySet) {
    R().dirty.insert(&w);
    w.inDirtySet = true;
  }
}

// Reads the requested bound values, then sends one update per changed control. setText() and
// enable() on one control since the last flush give a single updateControl() with Text | Enabled,
// 1 | 2 = 3.
void flush(Window::Impl& w) {
  Backend* b = R().backend;
  if (!w.isOpen || !b) return;
  if (w.displayAll) {
    for (int n : w.bound) {
      unsigned what = refreshBound(*w.byNumber[n], w.st.controls[n]);
      if (what) w.dirty[n] |= what;
    }
  } else {
    for (int n : w.displayOne) {
      unsigned what = refreshBound(*w.byNumber[n], w.st.controls[n]);
      if (what) w.dirty[n] |= what;
    }
  }
  w.displayAll = false;
  w.displayOne.clear();
  // The marks are moved aside before the backend is called, so a change made during those calls is
  // gathered for the next flush instead of being lost.
  auto dirty = std::move(w.dirty);
  w.dirty.clear();
  unsigned dw = w.dirtyWindow;
  w.dirtyWindow = 0;
  if (dw) b->updateWindow(w.id, w.st, dw);
  for (auto& [n, what] : dirty) b->updateControl(w.id, n, w.st.controls[n], what);
}

const ControlDesc* findControl(const Window::Impl& w, const Ctl& c) {
  if (c.byName()) return w.desc.find(c.name());
  auto it = w.byNumber.find(c.number());
  return it == w.byNumber.end() ? nullptr : it->second;
}

// Turns an unknown control into an exception. Callers use it before they index st.controls, where
// operator[] would otherwise add an entry for a control that does not exist.
const ControlDesc& need(const Window::Impl& w, const Ctl& c) {
  if (auto* d = findControl(w, c)) return *d;
  std::string what = c.byName() ? std::string(c.name()) : "number " + std::to_string(c.number());
  throw std::invalid_argument("window \"" + w.desc.title + "\" has no control " + what);
}

// Remembers the entry and puts the focus back on it. The mark stays until its text can be stored
// or the window is opened again.
void reject(Window::Impl& w, const ControlDesc& c) {
  w.rejected = c.number;
  w.focused = c.number;
  if (Backend* b = R().backend) {
    detail::flushDisplays();
    b->beep();
    b->setFocus(w.id, c.number);
  }
}

// Takes an event out of the queue: stores what the user entered into the
// bound values. False when the event is held back (rejected entry text).
bool take(Window::Impl& w, Event& e) {
  // The event still goes to the program, which can call refuseClose() while handling it.
  if (e.kind == EventKind::CloseWindow && e.control == 0) {
    w.closePending = true;
    return true;
  }
  if (e.kind != EventKind::Accepted || e.control == 0) return true;
  auto it = w.byNumber.find(e.control);
  const ControlDesc* c = it == w.byNumber.end() ? nullptr : it->second;
  if (c && (c->kind == ControlKind::Entry || c->kind == ControlKind::Combo)) {
    auto& s = w.st.controls[c->number];
    // The text comes from the control state, where deliver() put it when the event arrived.
    if (!storeTyped(*c, s.text)) {
      reject(w, *c);
      return false;
    }
    if (w.rejected == c->number) w.rejected = 0;
    // Formatting the stored value may give another text than was typed, so the entry is sent back
    // to the screen when it differs.
    if (c->binding.bound() && refreshBound(*c, s)) w.dirty[c->number] |= changed::Text, markDirty(w);
    return true;
  }
  // While an entry holds refused text, an accept of another kind of control tries that entry again
  // first. If entry 3 is still refused when OK is pressed, the focus returns to 3 and the program
  // never sees the OK. A cancel control gets through, so the user can leave with bad text in the
  // entry.
  if (w.rejected && !(c && c->isCancel)) {
    const ControlDesc& rc = *w.byNumber[w.rejected];
    auto& rs = w.st.controls[rc.number];
    if (!storeTyped(rc, rs.text)) {
      reject(w, rc);
      return false;
    }
    w.rejected = 0;
    if (refreshBound(rc, rs)) w.dirty[rc.number] |= changed::Text, markDirty(w);
  }
  if (!c || !c->binding.bound()) return true;
  auto& s = w.st.controls[c->number];
  switch (c->kind) {
    case ControlKind::Check: c->binding.setText(s.value ? c->onValue : c->offValue); break;
    // Radios count from 1. A value of 0 or past the last radio leaves the bound value as it was.
    case ControlKind::Option:
      if (s.value >= 1 && size_t(s.value) <= c->children.size())
        c->binding.setText(c->children[size_t(s.value - 1)].radioValue);
      break;
    // Stores the first cell of the chosen row, the same cell refreshBound() compares with.
    case ControlKind::DropList:
      if (s.value >= 1 && size_t(s.value) <= s.rows.size() && !s.rows[size_t(s.value - 1)].cells.empty())
        c->binding.setText(s.rows[size_t(s.value - 1)].cells[0]);
      break;
    default: break;
  }
  return true;
}

}  // namespace

// ------------------------------------------------------------ backend ----

void setBackend(Backend* b) {
  // The new backend must be in place before backendChanged() runs, since that posts the pump to it
  // when threads are ready.
  R().backend = b;
  detail::backendChanged();
}
Backend* backend() { return R().backend; }
void setHelpFile(std::string name) { R().helpFile = std::move(name); }
const std::string& helpFile() { return R().helpFile; }

// Updates the control state at once, so text() and value() agree with the screen even before the
// procedure takes the event. Bound values wait for take(). Nothing is marked dirty here, so these
// changes are not sent back to the backend.
void deliver(WindowId id, Event e) {
  auto& r = R();
  auto it = r.windows.find(id);
  if (it == r.windows.end()) return;  // closed meanwhile
  Window::Impl& w = *it->second;
  if (e.control != 0) {
    auto ci = w.byNumber.find(e.control);
    if (ci != w.byNumber.end()) {
      const ControlDesc& c = *ci->second;
      auto& s = w.st.controls[c.number];
      switch (e.kind) {
        case EventKind::Accepted:
          if (c.kind == ControlKind::Entry || c.kind == ControlKind::Combo) s.text = e.text;
          else if (c.kind == ControlKind::Check || c.kind == ControlKind::Option ||
                   c.kind == ControlKind::DropList)
            s.value = e.value;
          // The chosen row's first cell becomes the shown text: value 2 takes rows[1].cells[0].
          if (c.kind == ControlKind::DropList && e.value >= 1 && size_t(e.value) <= s.rows.size() &&
              !s.rows[size_t(e.value - 1)].cells.empty())
            s.text = s.rows[size_t(e.value - 1)].cells[0];
          break;
        case EventKind::NewSelection:
        case EventKind::DoubleClick:
        case EventKind::Expanded:
        case EventKind::Contracted:
          if (c.kind == ControlKind::List || c.kind == ControlKind::Sheet ||
              c.kind == ControlKind::DropList || c.kind == ControlKind::Combo)
            s.value = e.value;
          break;
        case EventKind::Selected: w.focused = c.number; break;
        default: break;
      }
    }
  } else {
    if (e.kind == EventKind::GainFocus) r.active = id;
    // Clears only its own mark. If window 2 gains the focus before window 1 reports losing it,
    // window 2 stays active.
    if (e.kind == EventKind::LoseFocus && r.active == id) r.active = 0;
    if (e.kind == EventKind::Timer)
      for (const auto& q : w.queue)
        if (q.kind == EventKind::Timer && q.control == 0) return;  // ticks do not pile up
  }
  // Queued before the wake, because the woken thread checks the queue. For a window opened outside
  // runtime threads the thread is 0, which wakes nobody; there the backend's loop checks the queue
  // itself.
  w.queue.push_back(std::move(e));
  detail::wake(w.thread);
}

// Also 0 when the active window was opened outside a runtime thread.
ThreadId activeThread() {
  auto& r = R();
  auto it = r.windows.find(r.active);
  return it == r.windows.end() ? 0 : it->second->thread;
}

namespace detail {

void flushDisplays() {
  auto& r = R();
  // Looks at the set afresh each round and clears the flag before flush(), so windows marked
  // during a flush are picked up without a stale iterator.
  while (!r.dirty.empty()) {
    auto* w = *r.dirty.begin();
    r.dirty.erase(r.dirty.begin());
    w->inDirtySet = false;
    flush(*w);
  }
}

ThreadId threadOfWindow(WindowId id) {
  auto it = R().windows.find(id);
  return it == R().windows.end() ? 0 : it->second->thread;
}

}  // namespace detail

// ------------------------------------------------------------- window ----

Window::Window(WindowDesc desc) : p_(std::make_unique<Impl>()) {
  Impl& w = *p_;
  w.desc = std::move(desc);
  // The description must be in its final place and numbered before the walk below, which stores
  // addresses of its controls under their numbers.
  w.desc.numberControls();
  w.st.title = w.desc.title;
  w.st.timerPeriod = w.desc.timerPeriod;
  w.st.iconFile = w.desc.iconFile;
  w.st.cursorFile = w.desc.cursorFile;
  w.st.status.resize(w.desc.statusZones.size());
  w.desc.forEach([&w](const ControlDesc& c) {
    if (c.number == 0) return;
    w.byNumber[c.number] = &c;
    ControlState& s = w.st.controls[c.number];
    s.text = c.text;
    s.enabled = !c.disabled;
    s.visible = !c.hidden;
    s.rect = c.rect;
    // Each item of the description becomes a row of one cell.
    for (const auto& item : c.items) s.rows.push_back(ListRow{{item}});
    // A sheet with tabs starts on its first tab, and a progress bar at the low end of its range.
    if (c.kind == ControlKind::Sheet && !c.children.empty()) s.value = 1;
    if (c.kind == ControlKind::Progress) s.value = c.rangeLo;
    if (showsValue(c.kind) && c.binding.bound()) w.bound.push_back(c.number);
  });
}

// An exception or ThreadEnd that unwinds the procedure therefore also takes its window off the
// screen and out of the registry.
Window::~Window() { close(); }

// A closed window can be opened again. It gets a new id each time, so late events for an earlier
// opening no longer find it in deliver().
void Window::open() {
  Impl& w = *p_;
  if (w.isOpen) throw std::logic_error("window \"" + w.desc.title + "\" is already open");
  Backend* b = R().backend;
  if (!b) throw std::logic_error("opening a window needs a backend (setBackend)");
  w.thread = thisThread();
  w.id = R().nextId++;
  for (int n : w.bound) refreshBound(*w.byNumber[n], w.st.controls[n]);
  // createWindow() below sends the complete state, so marks and events left from before would only
  // repeat or mislead.
  w.dirty.clear();
  w.dirtyWindow = 0;
  w.displayAll = false;
  w.displayOne.clear();
  w.queue.clear();
  w.rejected = 0;
  w.closePending = false;
  // Must be read before windowOpened(), after which the thread's top window is this one. It is 0
  // when the thread has no other window open.
  WindowId modalTo = detail::topWindow(w.thread);
  detail::flushDisplays();
  R().windows[w.id] = &w;
  w.isOpen = true;
  detail::windowOpened(w.thread, w.id);
  // Registered and queued before createWindow(), so events the backend delivers during that call
  // are kept and come after OpenWindow.
  w.queue.push_back(Event(EventKind::OpenWindow));
  b->createWindow(w.id, w.desc, w.st, modalTo);
}

bool Window::isOpen() const { return p_->isOpen; }

namespace {

// The next queued event the window takes, named after its control; none
// when the queue runs out first.
std::optional<Event> nextTaken(Window::Impl& w) {
  while (!w.queue.empty()) {
    Event e = std::move(w.queue.front());
    w.queue.pop_front();
    // take() has held this event back, so the program never sees it and the next one is tried.
    if (!take(w, e)) continue;
    if (e.control != 0) {
      auto it = w.byNumber.find(e.control);
      e.name = it == w.byNumber.end() ? std::string() : it->second->name;
    }
    return e;
  }
  return std::nullopt;
}

// A close asked for by the last event taken happens at the next accept or
// poll, unless the program refused it meanwhile.
bool closeIfPending(Window& win, Window::Impl& w) {
  if (!w.closePending) return false;
  w.closePending = false;
  win.close();
  return true;
}

}  // namespace

// Gives an empty event, which ends a "while (auto e = w.accept())" loop, once the window is
// closed. In a thread being ended the wait throws ThreadEnd instead, or gives an empty event when
// an exception is already unwinding the stack.
Event Window::accept() {
  Impl& w = *p_;
  if (!w.isOpen || closeIfPending(*this, w)) return {};
  // A wake may bring only events that take() holds back; then there is nothing to return and the
  // wait starts again.
  for (;;) {
    bool ok = detail::waitUntil([&w] { return !w.queue.empty() || !w.isOpen; });
    if (!ok || !w.isOpen) return {};
    if (auto e = nextTaken(w)) return std::move(*e);
  }
}

// Neither waits nor yields, so a busy loop also has to call display() or yieldNow() for new events
// to arrive. An empty event means either nothing queued or a closed window; isOpen() tells which.
Event Window::poll() {
  Impl& w = *p_;
  if (!w.isOpen || closeIfPending(*this, w)) return {};
  return nextTaken(w).value_or(Event{});
}

void Window::close() {
  Impl& w = *p_;
  if (!w.isOpen) return;
  auto& r = R();
  // Cleared before any call to other code, so a nested close() returns at once and markDirty() no
  // longer lists the window.
  w.isOpen = false;
  r.dirty.erase(&w);
  w.inDirtySet = false;
  r.windows.erase(w.id);
  if (r.active == w.id) r.active = 0;
  // Wakes the thread too, since the window below may have events queued while this one was on top.
  detail::windowClosed(w.thread, w.id);
  w.queue.clear();
  w.closePending = false;
  // Comes after the removal from the registry, so events delivered while the backend destroys the
  // window are dropped.
  if (r.backend) r.backend->destroyWindow(w.id);
  // The program lives as long as its frame.
  if (w.desc.kind == WindowKind::Frame) detail::endThreadsExcept(w.thread);
}

// Goes through deliver(), so a posted Accepted event sets the control state and stores the bound
// value as a user's entry would.
void Window::post(Event e) {
  Impl& w = *p_;
  if (!w.isOpen) return;
  deliver(w.id, std::move(e));
}

// Has an effect only between taking the CloseWindow event and the next accept() or poll(), which
// closes the window.
void Window::refuseClose() { p_->closePending = false; }

// Only asks for a refresh: the bound values are read when the window is flushed, at the next wait
// or yield. The yield here can run other threads, and throws ThreadEnd if this one is being ended.
void Window::display() {
  p_->displayAll = true;
  markDirty(*p_);
  yieldIfDue();
}

void Window::display(Ctl c) {
  int n = need(*p_, c).number;
  p_->displayOne.insert(n);
  markDirty(*p_);
  yieldIfDue();
}

int Window::number(Ctl c) const { return need(*p_, c).number; }
const ControlDesc& Window::control(Ctl c) const { return need(*p_, c); }
const WindowDesc& Window::desc() const { return p_->desc; }
WindowId Window::id() const { return p_->id; }
ThreadId Window::thread() const { return p_->thread; }
bool Window::active() const { return p_->isOpen && R().active == p_->id; }

namespace {
ControlState& stateOf(Window::Impl& w, const Ctl& c) { return w.st.controls[need(w, c).number]; }
// Bits add up until the next flush. On a closed window they stay unsent, and open() drops them.
void touch(Window::Impl& w, int n, unsigned what) {
  w.dirty[n] |= what;
  markDirty(w);
}
}  // namespace

void Window::enable(Ctl c, bool on) {
  int n = need(*p_, c).number;
  auto& s = p_->st.controls[n];
  if (s.enabled != on) s.enabled = on, touch(*p_, n, changed::Enabled);
}

void Window::show(Ctl c, bool on) {
  int n = need(*p_, c).number;
  auto& s = p_->st.controls[n];
  if (s.visible != on) s.visible = on, touch(*p_, n, changed::Visible);
}

bool Window::enabled(Ctl c) const { return stateOf(*p_, c).enabled; }
bool Window::visible(Ctl c) const { return stateOf(*p_, c).visible; }

void Window::focus(Ctl c) {
  int n = need(*p_, c).number;
  p_->focused = n;
  if (p_->isOpen && R().backend) {
    // Sends pending changes first, so a control enabled or shown just before is so on the screen
    // when the focus reaches it.
    detail::flushDisplays();
    R().backend->setFocus(p_->id, n);
  }
}

int Window::focused() const { return p_->focused; }

// Changes the shown text, not the bound value. A later display() of a bound control that shows
// text writes over it.
void Window::setText(Ctl c, std::string text) {
  int n = need(*p_, c).number;
  auto& s = p_->st.controls[n];
  if (s.text != text) s.text = std::move(text), touch(*p_, n, changed::Text);
}

std::string Window::text(Ctl c) const { return stateOf(*p_, c).text; }
int64_t Window::value(Ctl c) const { return stateOf(*p_, c).value; }

// Rows must be set before the highlight, which is held to the rows present: with 5 rows, 9 becomes
// 5 and -1 becomes 0. Other kinds take the value as given.
void Window::setValue(Ctl c, int64_t v) {
  const ControlDesc& d = need(*p_, c);
  auto& s = p_->st.controls[d.number];
  if (d.kind == ControlKind::List || d.kind == ControlKind::DropList || d.kind == ControlKind::Combo)
    v = std::clamp<int64_t>(v, 0, int64_t(s.rows.size()));
  if (s.value != v) s.value = v, touch(*p_, d.number, changed::Value);
}

void Window::setProgress(Ctl c, int64_t v) {
  setValue(c, v);
  yieldIfDue();
}

void Window::setRows(Ctl c, std::vector<ListRow> rows) {
  int n = need(*p_, c).number;
  auto& s = p_->st.controls[n];
  s.rows = std::move(rows);
  unsigned what = changed::Rows;
  // A shorter list pulls the highlight to its last row: value 8 with 5 new rows becomes 5, and an
  // empty list gives 0. The update then carries Rows | Value, 16 | 8 = 24.
  if (s.value > int64_t(s.rows.size())) s.value = int64_t(s.rows.size()), what |= changed::Value;
  touch(*p_, n, what);
}

// Refers to the window's own state, so a later setRows() replaces what the reference shows.
const std::vector<ListRow>& Window::rows(Ctl c) const { return stateOf(*p_, c).rows; }

void Window::setThumb(Ctl c, int64_t at) {
  int n = need(*p_, c).number;
  auto& s = p_->st.controls[n];
  at = std::clamp<int64_t>(at, 0, kThumbRange);
  if (s.thumb != at) s.thumb = at, touch(*p_, n, changed::Thumb);
}

int64_t Window::thumb(Ctl c) const { return stateOf(*p_, c).thumb; }

void Window::setPosition(Ctl c, Rect r) {
  int n = need(*p_, c).number;
  auto& s = p_->st.controls[n];
  if (!(s.rect == r)) s.rect = r, touch(*p_, n, changed::Rect);
}

Rect Window::position(Ctl c) const { return stateOf(*p_, c).rect; }

void Window::setTitle(std::string title) {
  if (p_->st.title == title) return;
  p_->st.title = std::move(title);
  p_->dirtyWindow |= changed::Title;
  markDirty(*p_);
}

const std::string& Window::title() const { return p_->st.title; }

void Window::setStatus(int zone, std::string text) {
  if (zone < 1) throw std::invalid_argument("status zones count from 1");
  auto& st = p_->st.status;
  // Zones grow on demand: setting zone 3 when one exists adds an empty zone 2. Reading a zone that
  // does not exist gives an empty text.
  if (st.size() < size_t(zone)) st.resize(size_t(zone));
  if (st[size_t(zone - 1)] == text) return;
  st[size_t(zone - 1)] = std::move(text);
  p_->dirtyWindow |= changed::Status;
  markDirty(*p_);
}

std::string Window::status(int zone) const {
  const auto& st = p_->st.status;
  return zone >= 1 && size_t(zone) <= st.size() ? st[size_t(zone - 1)] : std::string();
}

void Window::setTimer(int hundredths) {
  if (p_->st.timerPeriod == hundredths) return;
  p_->st.timerPeriod = hundredths;
  p_->dirtyWindow |= changed::Timer;
  markDirty(*p_);
}

int Window::timer() const { return p_->st.timerPeriod; }

// Not compared with the old name, so each call on an open window leads to an update, also when the
// name is the same.
void Window::setIcon(std::string file) {
  p_->st.iconFile = std::move(file);
  p_->dirtyWindow |= changed::Icon;
  markDirty(*p_);
}

void Window::setCursor(std::string file) {
  p_->st.cursorFile = std::move(file);
  p_->dirtyWindow |= changed::Cursor;
  markDirty(*p_);
}

Placement Window::placement() const {
  // While the window is open only the backend knows where it is now; otherwise the described
  // rectangle is given.
  if (p_->isOpen && R().backend) return R().backend->placement(p_->id);
  const Rect& r = p_->desc.rect;
  return Placement{r.x, r.y, r.w, r.h, false, false};
}

// Does nothing on a closed window, so a saved placement has to be applied after open().
void Window::setPlacement(const Placement& pl) {
  if (p_->isOpen && R().backend) {
    detail::flushDisplays();
    R().backend->setPlacement(p_->id, pl);
  }
}

const WindowState& Window::state() const { return p_->st; }

ListRow rowFrom(const Layout& l, const void* entry, const std::vector<ListColumn>& columns) {
  ListRow row;
  for (const auto& col : columns) {
    // A column without a field still gets an empty cell, so the cells after it stay under their
    // own columns.
    if (col.field.empty()) {
      row.cells.emplace_back();
      continue;
    }
    const FieldDesc& f = l.field(col.field);
    // A number shown as text keeps its declared places ("2.40", not "2.4").
    if (isNumeric(f.type) && col.picture.kind() != Picture::Kind::Text)
      row.cells.push_back(shown(col.picture.format(fieldNumber(l, f, entry))));
    else
      row.cells.push_back(shown(col.picture.format(fieldText(l, f, entry))));
  }
  return row;
}

}  // namespace rt::ui
