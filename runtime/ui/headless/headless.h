// The headless backend: windows and controls in memory, and a scripted user
// that drives them. Tests script the user ("wait for the window, type into
// ?FIELD, press ?OKBUTTON, answer the message with Yes") and assert on what
// the windows show; command-line jobs answer message boxes on the console.
//
// Everything is deterministic: nothing runs unless the script (or
// runLoop) runs it, there are no sleeps, and timers tick only when the
// script ticks them.
#pragma once

#include "runtime/ui/backend.h"

#include <deque>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace rt::ui::headless {

struct HWindow {
  WindowId id = 0;
  WindowDesc desc;
  WindowState state;
  WindowId modalTo = 0;
  ThreadId thread = 0;
  Placement placement;
  int focus = 0;
};

struct PendingDialog {
  enum class Kind { Message, File, Font, Printer, Popup };
  Kind kind = Kind::Message;
  ThreadId thread = 0;  // the thread waiting for it (0: the backend's own)
  MessageRequest message;
  FileRequest file;
  FontRequest font;
  std::vector<std::string> popupItems;
  std::function<void(Button)> onMessage;
  std::function<void(std::optional<std::string>)> onFile;
  std::function<void(std::optional<Font>)> onFont;
  std::function<void(bool)> onPrinter;
  std::function<void(int)> onPopup;
  std::string describe() const;
};

class HeadlessBackend : public Backend {
 public:
  // Becomes the backend in use.
  HeadlessBackend();
  // Ends every runtime thread, then stops being the backend.
  ~HeadlessBackend() override;

  void createWindow(WindowId id, const WindowDesc& desc, const WindowState& state,
                    WindowId modalTo) override;
  void destroyWindow(WindowId id) override;
  void updateWindow(WindowId id, const WindowState& state, unsigned what) override;
  void updateControl(WindowId id, int control, const ControlState& state, unsigned what) override;
  void setFocus(WindowId id, int control) override;
  Placement placement(WindowId id) override;
  void setPlacement(WindowId id, const Placement& p) override;
  void beep() override { ++beeps_; }
  void messageBox(const MessageRequest& r, std::function<void(Button)> answer) override;
  void fileDialog(const FileRequest& r, std::function<void(std::optional<std::string>)> answer) override;
  void fontDialog(const FontRequest& r, std::function<void(std::optional<Font>)> answer) override;
  void printerSetup(std::function<void(bool)> answer) override;
  void popupMenu(const std::vector<std::string>& items, std::function<void(int)> answer) override;
  void setClipboard(const std::string& text) override { clipboard_ = text; }
  std::string clipboard() override { return clipboard_; }
  void post(std::function<void()> work) override { tasks_.push_back(std::move(work)); }
  // Runs tasks until done(); throws std::runtime_error with report() when
  // nothing can run any more and done() is still false.
  void runLoop(const std::function<bool()>& done) override;

  // What is on screen.
  const std::map<WindowId, HWindow>& windows() const { return windows_; }
  const HWindow* window(WindowId id) const;
  // The newest open window with this title; nullptr if none.
  const HWindow* windowTitled(std::string_view title) const;
  WindowId active() const { return active_; }
  // A window takes no input while a window of its thread is open over it
  // or a dialog of its thread waits for an answer.
  std::string blockedBy(WindowId id) const;  // "" when it takes input
  std::deque<PendingDialog>& dialogs() { return dialogs_; }
  int beeps() const { return beeps_; }
  // Standard actions performed: "Tile", "Help mvek.hlp ~Context", ...
  const std::vector<std::string>& actions() const { return actions_; }
  std::string report() const;

  // One step of the loop: a deferred delivery or a posted task. False when
  // there is nothing to run.
  bool runOne();
  bool idle() const { return tasks_.empty() && deferred_.empty(); }
  bool hasDeferred() const { return !deferred_.empty(); }
  // Makes a window the active one (LoseFocus / GainFocus delivered).
  void activate(WindowId id);
  // Performs a standard action as the user's press of control c.
  void perform(WindowId id, const ControlDesc& c);

  // Command-line jobs: message boxes are printed to out (each "|" a new
  // line) and answered by the policy; file dialogs by their policy
  // (cancelled without one).
  struct ConsoleAnswers {
    std::function<Button(const MessageRequest&)> message;
    std::function<std::optional<std::string>(const FileRequest&)> file;
  };
  void answerOnConsole(ConsoleAnswers answers, std::ostream& out);

  HWindow* mutableWindow(WindowId id);

 private:
  void later(std::function<void()> f) { deferred_.push_back(std::move(f)); }

  std::map<WindowId, HWindow> windows_;
  std::vector<WindowId> activation_;  // oldest first
  WindowId active_ = 0;
  std::deque<PendingDialog> dialogs_;
  std::deque<std::function<void()>> tasks_;     // posted by the runtime
  std::deque<std::function<void()>> deferred_;  // our own deliveries
  std::string clipboard_;
  int beeps_ = 0;
  std::vector<std::string> actions_;
  std::optional<ConsoleAnswers> console_;
  std::ostream* consoleOut_ = nullptr;
};

// A script step that cannot be done: the message says what was expected
// and what is on screen.
struct ScriptFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class ScriptedUser;

// One window as the scripted user sees and handles it. Every action checks
// that the window takes input and that the control is there, visible and
// enabled, delivers what a person's action would, and then lets the
// program settle (runs until every thread that has something to do is
// waiting again; threads busy in long loops get their turns meanwhile).
class UserWindow {
 public:
  WindowId id() const { return id_; }
  bool isOpen() const;
  std::string title() const;
  const HWindow& info() const;

  // What it shows.
  std::string text(Ctl c) const;
  int64_t value(Ctl c) const;
  bool enabled(Ctl c) const;
  bool visible(Ctl c) const;
  const std::vector<ListRow>& rows(Ctl c) const;
  int64_t thumb(Ctl list) const;  // a paged list's scroll bar, 0..kThumbRange
  std::string status(int zone) const;
  int timer() const;
  int focus() const;  // control number
  bool active() const;

  // What the user does.
  void type(Ctl entry, std::string_view text);  // focus, text, leave the entry
  void press(Ctl button);                       // buttons, menu items, toolbar controls
  void check(Ctl box, bool on);
  void chooseRadio(Ctl option, int radio);      // 1..
  void chooseRow(Ctl list, size_t row);         // lists, drop lists, combos
  void doubleClick(Ctl list, size_t row);
  void selectTab(Ctl sheet, int tab);           // 1..
  void expand(Ctl tree, size_t row);
  void contract(Ctl tree, size_t row);
  void scroll(Ctl list, EventKind how, int64_t thumb = 0);  // ScrollDrag: thumb dropped at 0..kThumbRange
  void key(int code, Ctl on = 0);               // an alerted key; 0: the window
  void focusOn(Ctl c);
  void close();                                 // the close box
  void tick();                                  // one timer period passes
  void activate();

 private:
  friend class ScriptedUser;
  UserWindow(ScriptedUser& u, WindowId id) : u_(&u), id_(id) {}
  void takesInput(const char* action) const;
  const ControlDesc& usable(Ctl c, const char* action) const;
  void send(Event e);
  ScriptedUser* u_;
  WindowId id_;
};

// A test scripts the user from outside the runtime threads. A command-line
// job may script one from its own runtime thread (entering rows through a
// form as a user would): then each step lets the program run by yielding,
// the job's console rule answers the message boxes, and the user leaves the
// other threads alone when it goes.
class ScriptedUser {
 public:
  // From a test: runtime threads yield at every display() while the script
  // runs, so busy threads interleave deterministically.
  explicit ScriptedUser(HeadlessBackend& ui);
  ~ScriptedUser();

  // Runs the program until an open window has this title and takes input.
  UserWindow waitForWindow(std::string_view title);
  // Runs the program until no window has this title.
  void waitForClose(std::string_view title);
  // Runs the program until cond() holds; `what` names it in the failure.
  void waitUntil(const std::function<bool()>& cond, std::string_view what);
  void settle();
  bool isOpen(std::string_view title) const;
  UserWindow window(std::string_view title);  // must be open now

  // Dialogs (the oldest waiting one). Failing when none waits after
  // settling, or when it is another kind.
  const MessageRequest& message();
  // Runs the program until a dialog waits, then as message(). For busy
  // threads: they only yield, so settling does not wait for their message.
  const MessageRequest& waitForMessage();
  void answer(Button b);
  void answer(Button b, std::string_view textContains);
  const FileRequest& fileDialog();
  void chooseFile(std::string path);
  void cancelFileDialog();
  const FontRequest& fontDialog();
  void chooseFont(Font f);
  void cancelFontDialog();
  void answerPrinterSetup(bool ok);
  const std::vector<std::string>& popupMenu();
  void choosePopup(int item);

  // Settles, fails when a dialog still waits for an answer, then ends the
  // program's threads.
  void finish();

  [[noreturn]] void fail(const std::string& what) const;
  HeadlessBackend& ui() { return ui_; }
  size_t stepLimit = 2'000'000;

 private:
  friend class UserWindow;
  PendingDialog& pending(PendingDialog::Kind k, const char* what);
  // Closes the oldest dialog, the one `answer` belongs to, gives the
  // program its answer and lets it settle.
  template <class A>
  void reply(std::function<void(A)>& answer, std::type_identity_t<A> a);
  HeadlessBackend& ui_;
  bool inThread_;  // scripted from a runtime thread (a job)
};

}  // namespace rt::ui::headless
