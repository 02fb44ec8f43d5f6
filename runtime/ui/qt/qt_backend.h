// The desktop backend: window descriptions become Qt Widgets windows.
//
// - WindowKind::Frame is a main window with a multiple-document area, its
//   menu bar, toolbar and status zones; MdiChild windows open inside it (as
//   windows of their own while no frame is open). Dialog and Captionless
//   windows are windows of their own over the frame.
// - Positions and sizes are dialog units of the window's font; controls
//   without a position are arranged (arrange.h).
// - A window opened modal to another of its thread blocks only that one:
//   other threads' windows stay usable.
// - Dialogs (message boxes, file, font and printer dialogs, pop-up menus)
//   are shown without a nested event loop and answer through their
//   callbacks.
//
// Developer hooks, read from the environment when the backend starts (used
// by scripts/screenshot.sh):
//   RT_QT_PRESS=?NAME,?NAME2   presses these controls one after another,
//                              in the active window or else the frame;
//                              ?LIST@500 drops a paged list's thumb there
//                              (0..kThumbRange), ?SHEET@2 chooses a
//                              sheet's second tab
//   RT_QT_SCREENSHOT=file.png  then saves what the screen shows and closes
//                              the frame
//   RT_QT_STEP_MS=700          the pause before each press and the picture
#pragma once

#include "runtime/ui/backend.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>

class QAction;
class QEventLoop;
class QKeyEvent;
class QMenu;
class QMouseEvent;
class QMainWindow;
class QMdiArea;
class QPrinter;
class QWidget;

namespace rt::ui::qt {

class QtBackend final : public QObject, public Backend {
  Q_OBJECT
 public:
  // Needs a QApplication; installs itself as the application's event filter.
  QtBackend();
  ~QtBackend() override;

  void createWindow(WindowId id, const WindowDesc& desc, const WindowState& state,
                    WindowId modalTo) override;
  void destroyWindow(WindowId id) override;
  void updateWindow(WindowId id, const WindowState& state, unsigned what) override;
  void updateControl(WindowId id, int control, const ControlState& state, unsigned what) override;
  void setFocus(WindowId id, int control) override;
  Placement placement(WindowId id) override;
  void setPlacement(WindowId id, const Placement& p) override;
  void beep() override;

  void messageBox(const MessageRequest& r, std::function<void(Button)> answer) override;
  void fileDialog(const FileRequest& r, std::function<void(std::optional<std::string>)> answer) override;
  void fontDialog(const FontRequest& r, std::function<void(std::optional<Font>)> answer) override;
  void printerSetup(std::function<void(bool)> answer) override;
  void popupMenu(const std::vector<std::string>& items, std::function<void(int)> answer) override;

  void setClipboard(const std::string& text) override;
  std::string clipboard() override;

  void post(std::function<void()> work) override;
  void runLoop(const std::function<bool()>& done) override;

  // The printer the set-up dialog configures; reports print on it.
  QPrinter& printer();

  // What is on the screen, for tests and screenshots.
  QWidget* windowWidget(WindowId id) const;   // the frame, sub-window or window
  QWidget* controlWidget(WindowId id, int control) const;
  QAction* controlAction(WindowId id, int control) const;  // menu items, toolbar buttons
  QMainWindow* frameWindow() const;
  QMdiArea* mdiArea() const;
  WindowId activeWindow() const { return active_; }
  // Presses a control as the user would (flushing typed text first).
  void press(WindowId id, int control);
  // Saves the screen (or the frame when the platform cannot grab it).
  bool saveScreenshot(const QString& file) const;

  struct Win;
  struct Ctl;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Building (controls.cpp)
  void buildBody(Win& w);
  void buildControl(Win& w, const ControlDesc& c, int tab, int container);
  QWidget* makeWidget(Win& w, Ctl& c, QWidget* parent);
  void buildMenu(Win& w, const ControlDesc& c, QMenu* parent);
  void refreshWindowList(WindowId id);
  void buildToolbar(Win& w);
  void buildStatus(Win& w);
  void applyControl(Win& w, Ctl& c, unsigned what);
  void applyWindow(Win& w, unsigned what);
  void applyGeometry(Win& w);
  // Pixels the widest-lacking list needs beyond its described width for
  // its columns as shown; 0 when every list holds its columns.
  int listsShortfall(Win& w) const;
  void refreshVisibility(Win& w);
  bool shown(Win& w, const Ctl& c) const;
  void showRows(Win& w, Ctl& c);

  // Input (qt_backend.cpp)
  void send(WindowId id, Event e);
  void sendAccepted(Win& w, int control, int64_t value = 0, std::string text = {});
  void flushEntries(Win& w, int except);
  void flushEntry(Win& w, Ctl& c);
  void perform(Win& w, const ControlDesc& c);
  bool pressDefault(Win& w);
  int defaultControl(Win& w) const;  // 0 none
  int cancelControl(Win& w) const;
  bool handleKey(Win& w, QWidget* receiver, QKeyEvent* e);
  // What a key does in the window apart from alerted keys; empty when the
  // backend leaves it to the widget.
  std::function<void()> keyAction(Win& w, QWidget* receiver, int code);
  std::function<void()> hotKeyAction(Win& w, int code);
  bool usable(Win& w, const Ctl& c) const;
  void handleMouse(Win& w, QWidget* receiver, QMouseEvent* e, bool dbl);
  void scheduleActiveCheck();
  void checkActive();
  void activate(Win& w);
  void block(Win& w, bool on);
  void closeRequested(Win& w);
  void bodyResized(Win& w);
  void checkDone();
  template <class T>
  std::function<void(T)> modalToCaller(std::function<void(T)> answer);
  void startHooks();
  bool pressByName(const std::string& name);

  Win* win(WindowId id) const;
  Win* winOf(const QObject* o) const;
  Ctl* ctlOf(Win& w, const QObject* o) const;

  std::map<WindowId, std::unique_ptr<Win>> wins_;
  WindowId frame_ = 0;
  WindowId active_ = 0;
  bool activeCheckPosted_ = false;
  // Set while the runtime calls in: signals that our own updates cause are
  // not the user's doing and are not delivered.
  int applying_ = 0;
  struct MouseStamp {
    unsigned long long time = 0;
    int button = 0, type = 0;
    QPoint at;
    bool operator==(const MouseStamp&) const = default;
  } lastMouse_;
  std::vector<std::pair<const std::function<bool()>*, QEventLoop*>> loops_;
  std::unique_ptr<QPrinter> printer_;
};

// The desktop backend when it is the one in use (setBackend), for modules
// that show windows of their own over its frame (the print preview);
// nullptr while another backend is in use.
QtBackend* desktop();

// What the platform knows the program by, set before runDesktop(): its
// name (the window system's class, where Qt keeps its own settings), its
// version (rt::version()) and its desktop entry NAME.desktop, which gives
// its windows the menu's icon.
void describeProgram(const std::string& name);

// The desktop program's entry: a QApplication, the backend, then
// rt::ui::run(main). Returns run's result.
int runDesktop(int argc, char** argv, std::function<void()> main, size_t stackBytes = 0);

}  // namespace rt::ui::qt
