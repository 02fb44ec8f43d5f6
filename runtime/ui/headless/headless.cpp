/*
 * Implements the backend in memory, with no screen, and a scripted user to drive it. Calls from
 * the runtime fill stored windows and queue dialogs, or answer dialogs at once in console mode. A
 * UserWindow action checks that a person could do it, changes the stored state, delivers the
 * matching event and then settles, which runs queued work until the program has nothing left to
 * do. The script reads results from the same stored state, and a failure carries a report of
 * everything on screen.
 */
#include "runtime/ui/headless/headless.h"

#include "runtime/ui/scheduler.h"

#include <algorithm>
#include <ostream>
#include <sstream>

namespace rt::ui::headless {

namespace {

std::string inQuotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Walks the bits from Ok (1) to Help (128) by doubling, so the names come in bit order: 70 gives
// "Yes No Cancel".
std::string buttonsText(unsigned set) {
  std::string out;
  for (unsigned b = Ok; b <= Help; b <<= 1)
    if (set & b) out += std::string(out.empty() ? "" : " ") + buttonName(Button(b));
  return out;
}

}  // namespace

// A dialog with thread 0 was not asked for by a runtime thread; perform() queues its printer
// dialog that way.
std::string PendingDialog::describe() const {
  std::string who = thread ? "thread " + std::to_string(thread) : "the frame's standard action";
  switch (kind) {
    case Kind::Message:
      return "message box of " + who + ": " + inQuotes(message.text) + ", caption " +
             inQuotes(message.caption) + ", icon " + iconName(message.icon) + ", buttons " +
             buttonsText(message.buttons) + ", default " + buttonName(message.defaultButton);
    case Kind::File:
      return std::string(file.save ? "save" : "open") + " file dialog of " + who + ": " +
             inQuotes(file.title) + ", patterns " + inQuotes(file.patterns) + ", starting in " +
             inQuotes(file.startIn);
    case Kind::Font: return "font dialog of " + who + ": " + inQuotes(font.title);
    case Kind::Printer: return "printer set-up of " + who;
    case Kind::Popup: {
      std::string items;
      for (const auto& i : popupItems) items += (items.empty() ? "" : "|") + i;
      return "pop-up menu of " + who + ": " + inQuotes(items);
    }
  }
  return "?";
}

// ------------------------------------------------------------ backend ----

HeadlessBackend::HeadlessBackend() { setBackend(this); }

HeadlessBackend::~HeadlessBackend() {
  try {
    // Threads end while this backend is still registered, since their unwinding may still call it,
    // for instance to close windows.
    endAllThreads();
  } catch (...) {
    // Threads that cannot finish keep their stacks; nothing else to do.
  }
  // Another backend may have been registered meanwhile; that one stays.
  if (backend() == this) setBackend(nullptr);
}

// Activation is deferred, so its focus events come after this call has returned. If the window is
// destroyed before then, activate() finds no such id and does nothing.
void HeadlessBackend::createWindow(WindowId id, const WindowDesc& desc, const WindowState& state,
                                   WindowId modalTo) {
  HWindow w;
  w.id = id;
  w.desc = desc;
  w.state = state;
  w.modalTo = modalTo;
  w.thread = detail::threadOfWindow(id);
  w.placement = Placement{desc.rect.x, desc.rect.y, desc.rect.w, desc.rect.h, false, false};
  windows_[id] = std::move(w);
  // A new window comes up active, as on a desktop.
  later([this, id] { activate(id); });
}

// activation_ runs from the least to the most recently active window, so its last entry takes
// over. With 1, 2, 3 in it and 3 active, destroying 3 queues the activation of 2.
void HeadlessBackend::destroyWindow(WindowId id) {
  windows_.erase(id);
  activation_.erase(std::remove(activation_.begin(), activation_.end(), id), activation_.end());
  if (active_ == id) {
    active_ = 0;
    if (!activation_.empty()) later([this, next = activation_.back()] {
        // Checked again when it runs: the successor may have closed, or another window may have
        // become active in the meantime.
        if (windows_.count(next) && active_ == 0) activate(next);
      });
  }
}

// Copies just the flagged parts; the other stored fields keep their values even if s differs.
void HeadlessBackend::updateWindow(WindowId id, const WindowState& s, unsigned what) {
  HWindow* w = mutableWindow(id);
  if (!w) return;
  if (what & changed::Title) w->state.title = s.title;
  if (what & changed::Timer) w->state.timerPeriod = s.timerPeriod;
  if (what & changed::Status) w->state.status = s.status;
  if (what & changed::Icon) w->state.iconFile = s.iconFile;
  if (what & changed::Cursor) w->state.cursorFile = s.cursorFile;
}

// Only flagged fields are copied, so text typed by the scripted user survives an update that
// flags, say, Enabled alone.
void HeadlessBackend::updateControl(WindowId id, int control, const ControlState& s, unsigned what) {
  HWindow* w = mutableWindow(id);
  if (!w) return;
  ControlState& c = w->state.controls[control];
  if (what & changed::Text) c.text = s.text;
  if (what & changed::Enabled) c.enabled = s.enabled;
  if (what & changed::Visible) c.visible = s.visible;
  if (what & changed::Value) c.value = s.value;
  if (what & changed::Rows) c.rows = s.rows;
  if (what & changed::Thumb) c.thumb = s.thumb;
  if (what & changed::Rect) c.rect = s.rect;
}

// Records the focus without sending a Selected event; those come from the scripted user's actions.
void HeadlessBackend::setFocus(WindowId id, int control) {
  if (HWindow* w = mutableWindow(id)) w->focus = control;
}

Placement HeadlessBackend::placement(WindowId id) {
  HWindow* w = mutableWindow(id);
  return w ? w->placement : Placement{};
}

void HeadlessBackend::setPlacement(WindowId id, const Placement& p) {
  if (HWindow* w = mutableWindow(id)) w->placement = p;
}

// In console mode the lines are printed and the button comes from the message handler, or is the
// default button without one. Otherwise the request and its callback wait in dialogs_ until the
// script answers.
void HeadlessBackend::messageBox(const MessageRequest& r, std::function<void(Button)> answer) {
  if (console_) {
    for (const auto& line : r.lines()) *consoleOut_ << line << "\n";
    Button b = console_->message ? console_->message(r) : r.defaultButton;
    // Deferred, so the answer arrives from the loop and not inside the call that asks for it.
    later([answer = std::move(answer), b] { answer(b); });
    return;
  }
  PendingDialog d;
  d.kind = PendingDialog::Kind::Message;
  // blockedBy() compares this with a window's thread to tell which windows cannot take input.
  d.thread = thisThread();
  d.message = r;
  d.onMessage = std::move(answer);
  dialogs_.push_back(std::move(d));
}

void HeadlessBackend::fileDialog(const FileRequest& r,
                                 std::function<void(std::optional<std::string>)> answer) {
  if (console_) {
    // Without a file handler the console user cancels.
    std::optional<std::string> got = console_->file ? console_->file(r) : std::nullopt;
    later([answer = std::move(answer), got] { answer(got); });
    return;
  }
  PendingDialog d;
  d.kind = PendingDialog::Kind::File;
  d.thread = thisThread();
  d.file = r;
  d.onFile = std::move(answer);
  dialogs_.push_back(std::move(d));
}

void HeadlessBackend::fontDialog(const FontRequest& r, std::function<void(std::optional<Font>)> answer) {
  if (console_) {
    // The console has no way to pick a font, so the dialog counts as cancelled.
    later([answer = std::move(answer)] { answer(std::nullopt); });
    return;
  }
  PendingDialog d;
  d.kind = PendingDialog::Kind::Font;
  d.thread = thisThread();
  d.font = r;
  d.onFont = std::move(answer);
  dialogs_.push_back(std::move(d));
}

void HeadlessBackend::printerSetup(std::function<void(bool)> answer) {
  if (console_) {
    later([answer = std::move(answer)] { answer(false); });
    return;
  }
  PendingDialog d;
  d.kind = PendingDialog::Kind::Printer;
  d.thread = thisThread();
  d.onPrinter = std::move(answer);
  dialogs_.push_back(std::move(d));
}

void HeadlessBackend::popupMenu(const std::vector<std::string>& items, std::function<void(int)> answer) {
  if (console_) {
    // 0 means the menu was dismissed.
    later([answer = std::move(answer)] { answer(0); });
    return;
  }
  PendingDialog d;
  d.kind = PendingDialog::Kind::Popup;
  d.thread = thisThread();
  d.popupItems = items;
  d.onPopup = std::move(answer);
  dialogs_.push_back(std::move(d));
}

// Runs a single step and returns false when both queues are empty. Deferred deliveries go before
// runtime tasks, so a task does not overtake an event or answer that is already waiting.
bool HeadlessBackend::runOne() {
  if (!deferred_.empty()) {
    // Moved out and popped before the call, because the function may itself add to the queue.
    auto f = std::move(deferred_.front());
    deferred_.pop_front();
    f();
    return true;
  }
  if (!tasks_.empty()) {
    auto f = std::move(tasks_.front());
    tasks_.pop_front();
    f();
    return true;
  }
  return false;
}

// Input comes only from queued work here, so with both queues empty done() could never turn true.
// Throwing with the report shows what the program waits for instead of hanging.
void HeadlessBackend::runLoop(const std::function<bool()>& done) {
  while (!done()) {
    if (!runOne())
      throw std::runtime_error("the program waits for input that will not come\n" + report());
  }
}

const HWindow* HeadlessBackend::window(WindowId id) const {
  auto it = windows_.find(id);
  return it == windows_.end() ? nullptr : &it->second;
}

HWindow* HeadlessBackend::mutableWindow(WindowId id) {
  auto it = windows_.find(id);
  return it == windows_.end() ? nullptr : &it->second;
}

// Searches from the highest id down, so of several windows with one title the highest id wins. It
// compares the current title, not the one in the description.
const HWindow* HeadlessBackend::windowTitled(std::string_view title) const {
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
    if (it->second.state.title == title) return &it->second;
  return nullptr;
}

// An empty result means the window takes input. A window modal to it is looked for first, then a
// dialog its thread waits for. Dialogs with thread 0 block nothing.
std::string HeadlessBackend::blockedBy(WindowId id) const {
  const HWindow* w = window(id);
  if (!w) return "it is not open";
  for (const auto& [oid, o] : windows_)
    if (o.modalTo == id) return "window " + inQuotes(o.state.title) + " is open over it";
  for (const auto& d : dialogs_)
    if (d.thread != 0 && d.thread == w->thread) return "its thread waits for a " + d.describe();
  return {};
}

// Does nothing for a closed or already active window, so no focus events repeat. The old window
// gets LoseFocus before the new one gets GainFocus.
void HeadlessBackend::activate(WindowId id) {
  if (!windows_.count(id) || active_ == id) return;
  WindowId old = active_;
  active_ = id;
  // Removing the id before appending keeps it in the list once: 1, 2, 3 becomes 2, 3, 1 when 1 is
  // activated.
  activation_.erase(std::remove(activation_.begin(), activation_.end(), id), activation_.end());
  activation_.push_back(id);
  if (old && windows_.count(old)) deliver(old, Event(EventKind::LoseFocus));
  deliver(id, Event(EventKind::GainFocus));
}

// Carries out a standard action as the desktop would, without an Accepted event to the program.
// Most cases only leave an entry in actions_ for a test to check.
void HeadlessBackend::perform(WindowId id, const ControlDesc& c) {
  HWindow* w = mutableWindow(id);
  if (!w) return;
  // Null unless the focus is on an entry or combo; Cut, Copy and Paste then change nothing but are
  // still logged.
  auto focusedEntry = [&]() -> ControlState* {
    const ControlDesc* f = w->desc.find(w->focus);
    if (!f || (f->kind != ControlKind::Entry && f->kind != ControlKind::Combo)) return nullptr;
    return &w->state.controls[f->number];
  };
  switch (c.action) {
    case StdAction::None: return;
    // Only asks: the program decides whether the window closes.
    case StdAction::Close: deliver(id, Event(EventKind::CloseWindow)); return;
    case StdAction::Cut:
      if (auto* s = focusedEntry()) clipboard_ = s->text, s->text.clear();
      actions_.push_back("Cut");
      return;
    case StdAction::Copy:
      if (auto* s = focusedEntry()) clipboard_ = s->text;
      actions_.push_back("Copy");
      return;
    case StdAction::Paste:
      // No text selection is modelled, so pasting replaces the whole text, just as Cut and Copy
      // take all of it.
      if (auto* s = focusedEntry()) s->text = clipboard_;
      actions_.push_back("Paste");
      return;
    case StdAction::PrintSetup: {
      actions_.push_back("PrintSetup");
      PendingDialog d;
      d.kind = PendingDialog::Kind::Printer;
      // No thread asked for this dialog, so the answer goes nowhere, yet the script must still
      // answer it to clear the queue.
      d.onPrinter = [](bool) {};
      dialogs_.push_back(std::move(d));
      return;
    }
    case StdAction::Tile: actions_.push_back("Tile"); return;
    case StdAction::Cascade: actions_.push_back("Cascade"); return;
    case StdAction::Arrange: actions_.push_back("Arrange"); return;
    case StdAction::Help: actions_.push_back("Help " + helpFile() + " " + w->desc.helpContext); return;
    case StdAction::HelpIndex: actions_.push_back("HelpIndex " + helpFile()); return;
    case StdAction::HelpSearch: actions_.push_back("HelpSearch " + helpFile()); return;
    case StdAction::HelpOnHelp: actions_.push_back("HelpOnHelp"); return;
  }
}

// Keeps a pointer to the stream, so out must live as long as dialogs may be printed to it.
void HeadlessBackend::answerOnConsole(ConsoleAnswers answers, std::ostream& out) {
  console_ = std::move(answers);
  consoleOut_ = &out;
}

// Lists windows from the highest id down, then waiting dialogs, then threads. It only reads, so
// fail() and runLoop() can call it at any point.
std::string HeadlessBackend::report() const {
  std::ostringstream o;
  o << "On screen:\n";
  if (windows_.empty()) o << "  no windows\n";
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    const HWindow& w = it->second;
    o << "  window " << w.id << " " << inQuotes(w.state.title) << " (" << windowKindName(w.desc.kind)
      << ", thread " << w.thread;
    if (w.id == active_) o << ", active";
    std::string b = blockedBy(w.id);
    if (!b.empty()) o << ", blocked: " << b;
    o << ")\n";
    for (const auto& [n, s] : w.state.controls) {
      const ControlDesc* c = w.desc.find(n);
      if (!c) continue;
      o << "    " << n << " " << controlKindName(c->kind);
      if (!c->name.empty()) o << " " << c->name;
      if (!s.text.empty()) o << " " << inQuotes(s.text);
      switch (c->kind) {
        case ControlKind::List:
        case ControlKind::DropList:
        case ControlKind::Combo: o << ", " << s.rows.size() << " rows, row " << s.value; break;
        case ControlKind::Check:
        case ControlKind::Option:
        case ControlKind::Sheet:
        case ControlKind::Progress: o << ", value " << s.value; break;
        default: break;
      }
      if (!s.enabled) o << ", disabled";
      if (!s.visible) o << ", hidden";
      if (w.focus == n) o << ", focus";
      o << "\n";
    }
    bool anyStatus = false;
    for (const auto& z : w.state.status) anyStatus |= !z.empty();
    // The line is left out when every zone is empty; otherwise empty zones are printed too, so
    // that position still tells the zone.
    if (anyStatus) {
      o << "    status:";
      for (const auto& z : w.state.status) o << " " << inQuotes(z);
      o << "\n";
    }
  }
  if (!dialogs_.empty()) {
    o << "Dialogs waiting for an answer:\n";
    for (const auto& d : dialogs_) o << "  " << d.describe() << "\n";
  }
  auto ts = detail::threads();
  if (!ts.empty()) {
    o << "Threads:\n";
    for (const auto& t : ts) {
      o << "  " << t.id << " " << t.state;
      if (!t.windows.empty()) {
        o << ", windows";
        for (auto w : t.windows) o << " " << w;
      }
      o << "\n";
    }
  }
  return o.str();
}

// -------------------------------------------------------- scripted user ----

ScriptedUser::ScriptedUser(HeadlessBackend& ui) : ui_(ui), inThread_(thisThread() != 0) {
  // Outside a runtime thread the script drives the loop itself, with a yield interval of zero. The
  // destructor sets 20000 microseconds, whatever was in force before.
  if (!inThread_) setYieldInterval(std::chrono::microseconds(0));
}

ScriptedUser::~ScriptedUser() {
  // A script inside a runtime thread leaves the threads alone, as its own is among them.
  if (inThread_) return;
  try {
    endAllThreads();
  } catch (...) {
  }
  // Dialogs left unanswered would otherwise be found by the next script on this backend.
  ui_.dialogs().clear();
  setYieldInterval(std::chrono::microseconds(20000));
}

// Always throws, and callers rely on that: they use a pointer right after the check that calls
// this.
void ScriptedUser::fail(const std::string& what) const { throw ScriptFailure(what + "\n" + ui_.report()); }

// Runs the program until only busy loops remain. Inside a runtime thread it yields to let the
// others work; outside it runs the queues itself. stepLimit turns endless activity into a failure.
// Displays are flushed at the end so that the script reads what the program last set.
void ScriptedUser::settle() {
  size_t steps = 0;
  if (inThread_) {
    // The others run while this thread yields; settled when none has more
    // to do than a busy loop and no delivery of ours waits.
    do {
      yieldNow();
      if (++steps > stepLimit)
        fail("the program did not settle within " + std::to_string(stepLimit) + " steps");
    } while (ui_.hasDeferred() || detail::pendingWork());
    detail::flushDisplays();
    return;
  }
  for (;;) {
    // Our own deferred deliveries always run; the runtime's tasks run while
    // some thread has more to do than its busy loop (a thread that only
    // yields has settled as far as the user can tell).
    if (!ui_.hasDeferred() && !detail::pendingWork()) break;
    // Work may be reported as pending while nothing is queued; there is no step left to take then.
    if (!ui_.runOne()) break;
    if (++steps > stepLimit)
      fail("the program did not settle within " + std::to_string(stepLimit) + " steps");
  }
  detail::flushDisplays();
}

// Unlike settle(), this goes on running threads that merely loop, so it can wait for something
// such a loop brings about. The condition is tested before the first step, on flushed displays.
void ScriptedUser::waitUntil(const std::function<bool()>& cond, std::string_view what) {
  size_t steps = 0;
  for (;;) {
    detail::flushDisplays();
    if (cond()) return;
    if (inThread_) {
      // Sampled before yielding too: the script fails only if nothing was pending on either side
      // of the yield and the condition still does not hold.
      bool others = ui_.hasDeferred() || detail::pendingWork();
      yieldNow();
      if (!others && !ui_.hasDeferred() && !detail::pendingWork() && !cond())
        fail("waiting for " + std::string(what) + ", but nothing can run any more");
    } else if (!ui_.runOne()) {
      fail("waiting for " + std::string(what) + ", but nothing can run any more");
    }
    if (++steps > stepLimit)
      fail("waiting for " + std::string(what) + ": still not there after " + std::to_string(stepLimit) +
           " steps");
  }
}

// Waits until the window is both open and free to take input, so one covered by a modal window is
// not returned yet.
UserWindow ScriptedUser::waitForWindow(std::string_view title) {
  waitUntil(
      [&] {
        const HWindow* w = ui_.windowTitled(title);
        return w && ui_.blockedBy(w->id).empty();
      },
      "window " + inQuotes(title));
  settle();
  // Looked up again, since the program may have closed the window while settling.
  const HWindow* w = ui_.windowTitled(title);
  if (!w) fail("window " + inQuotes(title) + " closed again at once");
  return UserWindow(*this, w->id);
}

// With several windows of the same title, this waits until the last of them has closed.
void ScriptedUser::waitForClose(std::string_view title) {
  waitUntil([&] { return ui_.windowTitled(title) == nullptr; }, "window " + inQuotes(title) + " to close");
  settle();
}

bool ScriptedUser::isOpen(std::string_view title) const { return ui_.windowTitled(title) != nullptr; }

// Looks without running the program, so a window still on its way counts as missing;
// waitForWindow() is the call for that.
UserWindow ScriptedUser::window(std::string_view title) {
  detail::flushDisplays();
  const HWindow* w = ui_.windowTitled(title);
  if (!w) fail("no window " + inQuotes(title) + " is open");
  return UserWindow(*this, w->id);
}

// Only the front dialog is considered, so a script must answer dialogs in the order they were
// queued. The reference holds until reply() removes the dialog.
PendingDialog& ScriptedUser::pending(PendingDialog::Kind k, const char* what) {
  settle();
  auto& ds = ui_.dialogs();
  if (ds.empty()) fail(std::string("expected a ") + what + ", but none is waiting");
  if (ds.front().kind != k) fail(std::string("expected a ") + what + ", but the dialog waiting is a " + ds.front().describe());
  return ds.front();
}

// type_identity_t takes the second argument out of type deduction: A comes from the callback
// alone, and std::nullopt can then convert to an optional.
template <class A>
void ScriptedUser::reply(std::function<void(A)>& answer, std::type_identity_t<A> a) {
  // The parameter refers into the front dialog, which pop_front() destroys, so the callback is
  // moved out first.
  auto cb = std::move(answer);
  ui_.dialogs().pop_front();  // before answering: the answer may open the next dialog
  cb(std::move(a));
  settle();
}

const MessageRequest& ScriptedUser::message() { return pending(PendingDialog::Kind::Message, "message box").message; }

// Waits for a dialog of any kind; message() then fails if the one in front is not a message box.
const MessageRequest& ScriptedUser::waitForMessage() {
  waitUntil([&] { return !ui_.dialogs().empty(); }, "a message box");
  return message();
}

// Only an offered button is accepted. NoButton has no bit set and is therefore always refused.
void ScriptedUser::answer(Button b) {
  PendingDialog& d = pending(PendingDialog::Kind::Message, "message box");
  if (!(d.message.buttons & b))
    fail(std::string("the message box offers no ") + buttonName(b) + " button");
  reply(d.onMessage, b);
}

// The comparison is case-sensitive, and an empty string matches every message.
void ScriptedUser::answer(Button b, std::string_view textContains) {
  const MessageRequest& m = message();
  if (m.text.find(textContains) == std::string::npos)
    fail("expected a message containing " + inQuotes(textContains));
  answer(b);
}

const FileRequest& ScriptedUser::fileDialog() { return pending(PendingDialog::Kind::File, "file dialog").file; }

void ScriptedUser::chooseFile(std::string path) {
  reply(pending(PendingDialog::Kind::File, "file dialog").onFile, std::move(path));
}

// The dialog is answered, but with no path, so openFile() or saveFile() returns false and the
// bound value stays as it was.
void ScriptedUser::cancelFileDialog() {
  reply(pending(PendingDialog::Kind::File, "file dialog").onFile, std::nullopt);
}

const FontRequest& ScriptedUser::fontDialog() { return pending(PendingDialog::Kind::Font, "font dialog").font; }

void ScriptedUser::chooseFont(Font f) {
  reply(pending(PendingDialog::Kind::Font, "font dialog").onFont, std::move(f));
}

void ScriptedUser::cancelFontDialog() {
  reply(pending(PendingDialog::Kind::Font, "font dialog").onFont, std::nullopt);
}

void ScriptedUser::answerPrinterSetup(bool ok) {
  reply(pending(PendingDialog::Kind::Printer, "printer set-up").onPrinter, ok);
}

const std::vector<std::string>& ScriptedUser::popupMenu() {
  return pending(PendingDialog::Kind::Popup, "pop-up menu").popupItems;
}

// Items count from 1 without separators: in "Insert|Change|-|&Expand All" the last one is 3. 0
// dismisses the menu.
void ScriptedUser::choosePopup(int item) {
  reply(pending(PendingDialog::Kind::Popup, "pop-up menu").onPopup, item);
}

// The dialog check comes before the threads are ended, so a forgotten answer is reported with its
// thread still in the report.
void ScriptedUser::finish() {
  settle();
  if (!ui_.dialogs().empty()) fail("the script ended with a dialog still waiting for an answer");
  endAllThreads();
}

// --------------------------------------------------------- user window ----

bool UserWindow::isOpen() const { return u_->ui_.window(id_) != nullptr; }

// Flushes first so reads see the program's latest changes. The reference points into the backend's
// window table and ends with the window.
const HWindow& UserWindow::info() const {
  detail::flushDisplays();
  const HWindow* w = u_->ui_.window(id_);
  if (!w) u_->fail("window " + std::to_string(id_) + " is no longer open");
  return *w;
}

std::string UserWindow::title() const { return info().state.title; }

namespace {
// Finds a control by name or number in the window's description, and fails the script when there
// is none.
const ControlDesc& controlOf(const ScriptedUser& u, const HWindow& w, const Ctl& c) {
  const ControlDesc* d = c.byName() ? w.desc.find(c.name()) : w.desc.find(c.number());
  if (!d) {
    std::string what = c.byName() ? std::string(c.name()) : "number " + std::to_string(c.number());
    u.fail("window " + inQuotes(w.state.title) + " has no control " + what);
  }
  return *d;
}
}  // namespace

// Like the other readers below, this works on hidden or disabled controls and in blocked windows;
// only actions go through usable().
std::string UserWindow::text(Ctl c) const {
  const HWindow& w = info();
  return w.state.controls.at(controlOf(*u_, w, c).number).text;
}
int64_t UserWindow::value(Ctl c) const {
  const HWindow& w = info();
  return w.state.controls.at(controlOf(*u_, w, c).number).value;
}
bool UserWindow::enabled(Ctl c) const {
  const HWindow& w = info();
  return w.state.controls.at(controlOf(*u_, w, c).number).enabled;
}
bool UserWindow::visible(Ctl c) const {
  const HWindow& w = info();
  return w.state.controls.at(controlOf(*u_, w, c).number).visible;
}
// Refers to the live rows, which later updates replace; copy them to compare before and after.
const std::vector<ListRow>& UserWindow::rows(Ctl c) const {
  const HWindow& w = info();
  return w.state.controls.at(controlOf(*u_, w, c).number).rows;
}
int64_t UserWindow::thumb(Ctl c) const {
  const HWindow& w = info();
  return w.state.controls.at(controlOf(*u_, w, c).number).thumb;
}
// Zones count from 1, so zone 3 is index 2; a zone outside the range reads as empty.
std::string UserWindow::status(int zone) const {
  const auto& st = info().state.status;
  return zone >= 1 && size_t(zone) <= st.size() ? st[size_t(zone - 1)] : std::string();
}
int UserWindow::timer() const { return info().state.timerPeriod; }
int UserWindow::focus() const { return info().focus; }
bool UserWindow::active() const { return u_->ui_.active() == id_; }

void UserWindow::takesInput(const char* action) const {
  const HWindow& w = info();
  std::string blocked = u_->ui_.blockedBy(id_);
  if (!blocked.empty())
    u_->fail(std::string("cannot ") + action + " in window " + inQuotes(w.state.title) + ": " + blocked);
}

// Fails unless the window takes input and the control is visible and enabled, in that order. An
// unnamed control appears in the message by its text.
const ControlDesc& UserWindow::usable(Ctl c, const char* action) const {
  takesInput(action);
  const HWindow& w = info();
  const ControlDesc& d = controlOf(*u_, w, c);
  const ControlState& s = w.state.controls.at(d.number);
  std::string who = d.name.empty() ? inQuotes(d.text) : d.name;
  if (!s.visible) u_->fail(std::string("cannot ") + action + " " + who + ": it is hidden");
  if (!s.enabled) u_->fail(std::string("cannot ") + action + " " + who + ": it is disabled");
  return d;
}

// By the time this returns the program has reacted, perhaps by closing the window, so references
// into it should not be used afterwards.
void UserWindow::send(Event e) {
  deliver(id_, std::move(e));
  u_->settle();
}

// Replaces the whole text and sends it as accepted, as if the user typed and then left the entry.
void UserWindow::type(Ctl entry, std::string_view text) {
  const ControlDesc& d = usable(entry, "type");
  if (d.kind != ControlKind::Entry && d.kind != ControlKind::Combo)
    u_->fail("cannot type into " + d.name + ": it is a " + controlKindName(d.kind));
  if (d.isReadOnly) u_->fail("cannot type into " + d.name + ": it is read-only");
  HWindow* w = u_->ui_.mutableWindow(id_);
  // Entering a new control sends Selected ahead of Accepted, with no settling in between; a
  // control that has the focus already sends Accepted alone.
  if (w->focus != d.number) {
    w->focus = d.number;
    deliver(id_, Event(EventKind::Selected, d.number));
  }
  w->state.controls[d.number].text = std::string(text);
  Event e(EventKind::Accepted, d.number);
  e.text = std::string(text);
  send(std::move(e));
}

void UserWindow::press(Ctl button) {
  const ControlDesc& d = usable(button, "press");
  switch (d.kind) {
    case ControlKind::Button:
    case ControlKind::Item: break;
    default: u_->fail("cannot press " + d.name + ": it is a " + controlKindName(d.kind));
  }
  // Standard actions are the backend's work, so the program gets no Accepted event for them.
  if (d.action != StdAction::None) {
    u_->ui_.perform(id_, d);
    u_->settle();
    return;
  }
  send(Event(EventKind::Accepted, d.number));
}

// Sets the given state instead of toggling, and sends the event even if the box already had it.
void UserWindow::check(Ctl box, bool on) {
  const ControlDesc& d = usable(box, "check");
  if (d.kind != ControlKind::Check) u_->fail("cannot check " + d.name + ": it is a " + controlKindName(d.kind));
  u_->ui_.mutableWindow(id_)->state.controls[d.number].value = on;
  send(Event(EventKind::Accepted, d.number, on ? 1 : 0));
}

// The option's children are its radios, counted from 1: with three children, 1 to 3 are valid.
void UserWindow::chooseRadio(Ctl option, int radio) {
  const ControlDesc& d = usable(option, "choose");
  if (d.kind != ControlKind::Option) u_->fail("cannot choose a radio of " + d.name + ": it is a " + controlKindName(d.kind));
  if (radio < 1 || size_t(radio) > d.children.size())
    u_->fail(d.name + " has no radio " + std::to_string(radio));
  u_->ui_.mutableWindow(id_)->state.controls[d.number].value = radio;
  send(Event(EventKind::Accepted, d.number, radio));
}

// Rows count from 1. The event depends on the kind: a list reports NewSelection, a drop list or
// combo Accepted.
void UserWindow::chooseRow(Ctl list, size_t row) {
  const ControlDesc& d = usable(list, "choose a row");
  auto& s = u_->ui_.mutableWindow(id_)->state.controls[d.number];
  if (row < 1 || row > s.rows.size())
    u_->fail(d.name + " has no row " + std::to_string(row) + " (it has " + std::to_string(s.rows.size()) + ")");
  s.value = int64_t(row);
  switch (d.kind) {
    case ControlKind::List: send(Event(EventKind::NewSelection, d.number, int64_t(row))); return;
    case ControlKind::DropList: send(Event(EventKind::Accepted, d.number, int64_t(row))); return;
    case ControlKind::Combo: {
      // A combo takes the first cell of the row as its text; row 2 is read from index 1, and a row
      // without cells gives an empty text.
      s.text = s.rows[row - 1].cells.empty() ? std::string() : s.rows[row - 1].cells[0];
      Event e(EventKind::Accepted, d.number, int64_t(row));
      e.text = s.text;
      send(std::move(e));
      return;
    }
    default: u_->fail("cannot choose a row of " + d.name + ": it is a " + controlKindName(d.kind));
  }
}

void UserWindow::doubleClick(Ctl list, size_t row) {
  const ControlDesc& d = usable(list, "double-click");
  if (d.kind != ControlKind::List) u_->fail("cannot double-click " + d.name + ": it is a " + controlKindName(d.kind));
  auto& s = u_->ui_.mutableWindow(id_)->state.controls[d.number];
  if (row < 1 || row > s.rows.size()) u_->fail(d.name + " has no row " + std::to_string(row));
  // The first click of a double-click moves the highlight: from row 1, double-clicking row 3 sends
  // NewSelection 3 and then DoubleClick 3. On the highlighted row only DoubleClick goes out.
  if (s.value != int64_t(row)) {
    s.value = int64_t(row);
    deliver(id_, Event(EventKind::NewSelection, d.number, int64_t(row)));
  }
  send(Event(EventKind::DoubleClick, d.number, int64_t(row)));
}

void UserWindow::selectTab(Ctl sheet, int tab) {
  const ControlDesc& d = usable(sheet, "select a tab");
  if (d.kind != ControlKind::Sheet) u_->fail("cannot select a tab of " + d.name + ": it is a " + controlKindName(d.kind));
  if (tab < 1 || size_t(tab) > d.children.size()) u_->fail(d.name + " has no tab " + std::to_string(tab));
  u_->ui_.mutableWindow(id_)->state.controls[d.number].value = tab;
  send(Event(EventKind::NewSelection, d.number, tab));
}

// Only reports the wish; the stored rows change when the program updates them.
void UserWindow::expand(Ctl tree, size_t row) {
  const ControlDesc& d = usable(tree, "expand");
  if (!d.isTree) u_->fail("cannot expand " + d.name + ": it is not a tree");
  send(Event(EventKind::Expanded, d.number, int64_t(row)));
}

void UserWindow::contract(Ctl tree, size_t row) {
  const ControlDesc& d = usable(tree, "contract");
  if (!d.isTree) u_->fail("cannot contract " + d.name + ": it is not a tree");
  send(Event(EventKind::Contracted, d.number, int64_t(row)));
}

// The stored thumb is left for the program to set. For ScrollDrag, 250 out of kThumbRange (1000)
// means a quarter of the way down.
void UserWindow::scroll(Ctl list, EventKind how, int64_t thumb) {
  const ControlDesc& d = usable(list, "scroll");
  if (!d.isPaged) u_->fail("cannot scroll " + d.name + " by pages: it is not a paged list");
  send(Event(how, d.number, thumb));
}

void UserWindow::key(int code, Ctl on) {
  // Number 0 or an empty name stands for the window itself.
  bool window = !on.byName() ? on.number() == 0 : on.name().empty();
  if (window) {
    takesInput("press a key");
    const auto& keys = info().desc.alertKeys;
    if (std::find(keys.begin(), keys.end(), code) == keys.end())
      u_->fail("key " + std::to_string(code) + " is not alerted in window " + inQuotes(title()));
    Event e(EventKind::AlertKey);
    e.key = code;
    send(std::move(e));
    return;
  }
  const ControlDesc& d = usable(on, "press a key");
  // The window's alerted keys are not searched here; a key alerted only there must be sent to the
  // window.
  if (std::find(d.alertKeys.begin(), d.alertKeys.end(), code) == d.alertKeys.end())
    u_->fail("key " + std::to_string(code) + " is not alerted on " + d.name);
  Event e(EventKind::AlertKey, d.number);
  e.key = code;
  send(std::move(e));
}

// Sends Selected even when the control already has the focus, unlike type().
void UserWindow::focusOn(Ctl c) {
  const ControlDesc& d = usable(c, "focus");
  u_->ui_.mutableWindow(id_)->focus = d.number;
  send(Event(EventKind::Selected, d.number));
}

// Sends the request only; the window stays open until the program closes it.
void UserWindow::close() {
  takesInput("close");
  send(Event(EventKind::CloseWindow));
}

// Timers do not run by themselves here, so each call stands for one elapsed period. It works in a
// blocked window too, as a timer is not user input.
void UserWindow::tick() {
  if (info().state.timerPeriod <= 0) u_->fail("window " + inQuotes(title()) + " has no timer");
  send(Event(EventKind::Timer));
}

void UserWindow::activate() {
  // Called for its check: the backend would silently ignore a closed window, whereas this fails
  // the script.
  info();
  u_->ui_.activate(id_);
  u_->settle();
}

}  // namespace rt::ui::headless
