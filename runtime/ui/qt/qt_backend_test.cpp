// The desktop backend under real procedures: runtime threads open windows
// from descriptions and accept their events while the test acts as the user
// on the Qt widgets (offscreen platform).
#include "runtime/ui/qt/desktop_testing.h"
#include "runtime/core/datetime.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/frame.h"
#include "runtime/ui/help.h"
#include "runtime/ui/qt/dialog_units.h"
#include "runtime/ui/qt/qt_backend.h"
#include "runtime/ui/qt/rows_model.h"
#include "runtime/ui/window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

namespace rt::ui::qt {
namespace {

// What a procedure saw, one line per control event: "Accepted ?OK",
// "NewSelection ?LIST 2".
struct Seen {
  // Kept in order of arrival, so a test can check sequence (the last two entries, say) as well as
  // presence.
  std::vector<std::string> events;
  void add(const Event& e) {
    // Events without a control concern the window itself and are dropped here; a procedure that
    // wants them recorded does so itself, as bareWindow() does for CloseWindow.
    if (e.control == 0) return;
    std::string s = std::string(eventKindName(e.kind)) + " " + e.name;
    // Accepted and Selected are written without a value. Other kinds carry theirs even when it is
    // 0, so a test must look for "PageUp ?PAGE 0", not "PageUp ?PAGE".
    if (e.kind != EventKind::Accepted && e.kind != EventKind::Selected) s += " " + std::to_string(e.value);
    events.push_back(s);
  }
  // Compares the whole line, so a control's name or a value left off finds nothing.
  bool has(const std::string& s) const { return std::find(events.begin(), events.end(), s) != events.end(); }
};

// Gives each test a backend of its own, installed as the current one. A test body starts
// procedures on runtime threads, then drives the desktop with until() or settle() while it acts as
// the user on the widgets. Waiting on a condition, rather than checking at once, matters because a
// press or key has to reach the procedure's accept loop before its effect can be seen.
class Desk : public rt::ui::qt::testing::WithApplication {
 protected:

  // setBackend() gets a plain pointer; the fixture stays the owner, so TearDown() has to take the
  // pointer back before it destroys the backend.
  void SetUp() override {
    backend_ = std::make_unique<QtBackend>();
    setBackend(backend_.get());
  }
  // The order matters. Threads end first, while the backend their windows live on still exists.
  // The current backend is then unset before it is destroyed, so nothing can reach it through a
  // stale pointer. Deferred deletions are carried out by hand on both sides of the reset, because
  // no event loop is running here to do it and widgets would otherwise linger into the next test.
  void TearDown() override {
    endAllThreads();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setBackend(nullptr);
    backend_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Runs the desktop until cond holds; false when it still does not after ms.
  bool until(const std::function<bool()>& cond, int ms = 5000) {
    return rt::ui::qt::testing::runUntil(*backend_, cond, ms);
  }
  // The condition is false throughout, so this runs the desktop for the full time and ignores the
  // result. It suits checks that something did not happen, where there is nothing to wait for.
  void settle(int ms = 100) { until([] { return false; }, ms); }

  QtBackend& b() { return *backend_; }
  // Looks the number up in the live window, so the procedure must still have it open when this is
  // called.
  QWidget* widget(const Window& w, std::string_view name) { return b().controlWidget(w.id(), w.number(name)); }

  template <class T>
  static T* shownDialog() {
    // Visibility is part of the test because a dialog that was closed may still exist until its
    // deferred deletion. The first match wins, so one dialog of a type should be open at a time.
    for (QWidget* t : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<T*>(t); d && d->isVisible()) return d;
    // Null while no such dialog is up, which lets callers use the call itself as the condition of
    // until().
    return nullptr;
  }

  std::unique_ptr<QtBackend> backend_;
};
// A frame like the programs': menus, navigation toolbar, four status zones.
WindowDesc frameDesc() {
  // Built afresh on each call with the same controls in the same order. frameControl() relies on
  // that: it numbers a second copy and expects the numbers to match the open frame's.
  WindowDesc d("MORVANE UTILITY SYSTEM", WindowKind::Frame);
  // Zone widths are in dialog units; -1 marks the zone that takes the room the others leave. The
  // frame test checks the other three against 80, 120 and 45 units.
  d.status({-1, 80, 120, 45}).wallpaper("Invoice.bmp");
  d.menu(ctl::menu("&File", "?FILEMENU")
             .add(ctl::item("P&rint Setup...", "?PRINTSETUP").msg("Setup Printer").standard(StdAction::PrintSetup))
             .add(ctl::separator())
             .add(ctl::item("E&xit", "?EXIT").msg("Exit this application").standard(StdAction::Close)));
  d.menu(ctl::menu("&Browse", "?BROWSE").add(ctl::item("Files Metafile", "?BROWSEFILESFILE")));
  d.menu(ctl::menu("&Window").msg("Create and Arrange windows")
             .add(ctl::item("T&ile", "?TILE").msg("Make all open windows visible").standard(StdAction::Tile))
             .add(ctl::windowList()));
  // These thirteen come first and the two buttons below follow, so the toolbar has 15 actions: 0
  // to 12 navigate, 13 is "Process Dict.". The frame test indexes them by this order.
  for (int n : {nav::Top, nav::PageUp, nav::Up, nav::Locate, nav::Down, nav::PageDown, nav::Bottom, nav::Select,
                nav::Insert, nav::Change, nav::Delete, nav::History, nav::Help})
    d.tool(ctl::navButton(n));
  d.tool(ctl::button("?BUTTON16", "Process Dict.").num(3014));
  d.tool(ctl::button("?CLOSEBUTTON", "Close").num(3016).standard(StdAction::Close));
  return d;
}

// A browse-like child: a list that the navigation buttons move through.
void browse(Seen& seen, WindowId& id) {
  // Runs as the body of its own runtime thread and returns once accept() yields nothing more.
  Window w(WindowDesc("Browse the Files", WindowKind::MdiChild)
               .add(ctl::list("?LIST").column("File", 80))
               .add(ctl::button("?CLOSE", "Close").standard(StdAction::Close)));
  w.open();
  // Tells the test that the window is open; tests wait for this to become non-zero.
  id = w.id();
  w.setRows("?LIST", {ListRow{{"CUSTOMER"}}, ListRow{{"ORDERS"}}, ListRow{{"PRODUCTS"}}});
  // Choices count from 1 while the Qt view's rows count from 0, so this choice is
  // currentIndex().row() 0 in the tests.
  w.select("?LIST", 1);
  while (auto e = w.accept()) {
    // Navigation buttons belong to the frame's toolbar, yet their events arrive in this loop. They
    // are recorded by number, so nav::Down shows up as "navigation 3009".
    if (isNavigation(e.control)) seen.events.push_back("navigation " + std::to_string(e.control));
    else seen.add(e);
    // The procedure moves the highlight itself: from choice 1 this selects choice 2, which the
    // navigation test sees as row 1. There is no check for the last row.
    if (e.accepted(nav::Down)) w.select("?LIST", w.choice("?LIST") + 1);
  }
}

// The frame procedure and the browse it can open, with what each saw kept apart, so a test can
// tell which of the two loops received an event. The ids stay 0 until the windows are open.
struct FrameRun {
  Seen frame, child;
  WindowId frameId = 0, childId = 0;
  void main() {
    Window f(frameDesc());
    f.open();
    frameId = f.id();
    frameOpened(f);
    while (auto e = f.accept()) {
      // What frameEvent() handles is not recorded, so frame.events holds just the events left over
      // for the procedure.
      if (frameEvent(f, e)) continue;
      frame.add(e);
      // The child gets a thread of its own; run in place, its accept loop would keep the frame
      // from accepting events until the child closed.
      if (e.accepted("?BROWSEFILESFILE")) start([this] { browse(child, childId); });
    }
  }
};

// Numbers a fresh copy of the description to learn a control's number without reaching into the
// frame's thread. The name must exist in frameDesc(), since the result of find() is used directly.
int frameControl(std::string_view name) {
  WindowDesc d = frameDesc();
  d.numberControls();
  return d.find(name)->number;
}

// A separator has no text and comes out as "", which is why the expected lists contain empty
// strings.
QStringList texts(const QList<QAction*>& actions) {
  QStringList out;
  for (QAction* a : actions) out << a->text();
  return out;
}

TEST_F(Desk, FrameShowsMenusToolbarStatusZonesAndTheWindowList) {
  FrameRun run;
  start([&] { run.main(); });
  // The frame is created by a runtime thread, so the test must wait for it before touching any
  // widget.
  ASSERT_TRUE(until([&] { return b().frameWindow() && b().frameWindow()->isVisible(); }));
  QMainWindow* mw = b().frameWindow();
  EXPECT_EQ(mw->windowTitle(), "MORVANE UTILITY SYSTEM");
  EXPECT_FALSE(b().mdiArea()->background().texture().isNull()) << "the wallpaper";
  EXPECT_EQ(texts(mw->menuBar()->actions()), QStringList({"&File", "&Browse", "&Window"}));
  QMenu* file = mw->menuBar()->actions()[0]->menu();
  ASSERT_TRUE(file);
  EXPECT_EQ(texts(file->actions()), QStringList({"P&rint Setup...", "", "E&xit"}));
  EXPECT_TRUE(file->actions()[1]->isSeparator());

  auto* bar = mw->findChild<QToolBar*>();
  ASSERT_TRUE(bar);
  const QList<QAction*> tools = bar->actions();
  // Asserted rather than expected, since the lines below index up to 13.
  ASSERT_EQ(tools.size(), 15);
  const char* tips[] = {"Go to the First Page", "Go to the Prior Page", "Go to the Prior Record", "Locate record",
                        "Go to the Next Record", "Go to the Next Page", "Go to the Last Page", "Select This Record",
                        "Insert a New Record", "Edit This Record", "Delete This Record", "Previous value", "Get Help"};
  for (int i = 0; i < 13; ++i) {
    EXPECT_EQ(tools[i]->toolTip(), tips[i]);
    EXPECT_FALSE(tools[i]->icon().isNull()) << tips[i];
  }
  // An action has no button style of its own; the check needs the tool button the bar made for it.
  auto* process = qobject_cast<QToolButton*>(bar->widgetForAction(tools[13]));
  ASSERT_TRUE(process);
  EXPECT_EQ(process->text(), "Process Dict.");
  EXPECT_EQ(process->toolButtonStyle(), Qt::ToolButtonTextOnly);

  // Status zones: the first takes what is left; the others have their widths.
  const auto zones = mw->statusBar()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
  // The search takes direct children of the status bar alone, so labels nested deeper would not be
  // counted as zones.
  ASSERT_EQ(zones.size(), 4);
  DialogUnits du(mw->font());
  EXPECT_EQ(zones[1]->width(), du.x(80));
  EXPECT_EQ(zones[2]->width(), du.x(120));
  EXPECT_EQ(zones[3]->width(), du.x(45));
  // The date is filled in at run time, not by the description, so it may come after the frame is
  // shown.
  ASSERT_TRUE(until([&] { return !zones[2]->text().isEmpty(); }));
  EXPECT_EQ(zones[2]->text().toStdString(), clockDateText(today()));
  EXPECT_TRUE(zones[3]->text().endsWith("M")) << zones[3]->text().toStdString();
  // The longest date and time the clock writes are shown whole, not clipped.
  const std::pair<QLabel*, std::string> longest[] = {
      {zones[2], clockDateText(rt::dayNumber(2026, 9, 30))},  // a Wednesday in September
      {zones[3], clockTimeText(rt::clockValue(12, 59, 0))}};
  // Measures the text in the zone's own font against the space inside its margins, so the result
  // holds for whatever font the platform picks.
  for (const auto& [zone, text] : longest)
    EXPECT_LE(zone->fontMetrics().horizontalAdvance(QString::fromStdString(text)), zone->contentsRect().width())
        << text;

  // The item under the pointer shows its message in zone 1.
  file->actions()[0]->showStatusText(mw->menuBar());
  // showStatusText() sends a status tip event to the widget it is given, just as hovering does;
  // the empty tip below is what leaving the item sends, and it must clear the zone again.
  EXPECT_EQ(zones[0]->text(), "Setup Printer");
  QStatusTipEvent none{QString()};
  QCoreApplication::sendEvent(mw->menuBar(), &none);
  EXPECT_EQ(zones[0]->text(), "");

  // A child opened from the menu appears in the Window menu's list.
  b().press(run.frameId, frameControl("?BROWSEFILESFILE"));
  ASSERT_TRUE(until([&] { return run.childId != 0; }));
  QMenu* windows = mw->menuBar()->actions()[2]->menu();
  // The menu is not really opened here, so the signal that would announce it is sent by hand; the
  // window list has to be current once it has been handled.
  emit windows->aboutToShow();
  QAction* entry = windows->actions().last();
  EXPECT_EQ(entry->text(), "&1 Browse the Files");
  // Takes the child out of the active state first. Were it still active, the wait below would
  // succeed even if the entry did nothing.
  b().mdiArea()->setActiveSubWindow(nullptr);
  entry->trigger();
  EXPECT_TRUE(until([&] { return b().activeWindow() == run.childId; }));
}

// Builds one window with most kinds of control, arranged and placed, and compares the widgets with
// the description: values through their pictures, alignment, prompts tied to entries, tab pages,
// and list cells with colour and icon.
TEST_F(Desk, ChildWindowShowsItsControlsAsDescribed) {
  // Controls are bound to these variables and show their values: "1" ticks the check box and "30"
  // chooses the radio button whose value is "30".
  std::string first = "Ada", active = "1", terms = "30", state = "Oregon";
  Dec credit = Dec::parse("2500");
  int64_t since = dayNumber(2024, 3, 14);
  Seen seen;
  // Set once the window is open and its rows are in, and cleared when the loop ends. The Window is
  // a local of the procedure, so the test may use it only while this is non-null.
  Window* shown = nullptr;
  start([&] {
    WindowDesc d("Update Customer", WindowKind::MdiChild);
    d.add(ctl::sheet("?SHEET")
              .add(ctl::tab("&General")
                       .add(ctl::prompt("&First Name:"))
                       .add(ctl::entry("?FIRST", "@s20", first))
                       .add(ctl::prompt("Credit Li&mit:"))
                       .add(ctl::entry("?CREDIT", "@n$12.2", credit))
                       .add(ctl::prompt("Customer &Since:"))
                       .add(ctl::entry("?SINCE", "@d2", since))
                       .add(ctl::prompt("S&tate:"))
                       .add(ctl::dropList("?STATE", state).rows({"California", "Nevada", "Oregon"}))
                       .add(ctl::check("?ACTIVE", "&Active", active))
                       .add(ctl::option("?TERMS", "Terms", terms)
                                .add(ctl::radio("Cash", "0"))
                                .add(ctl::radio("30 days", "30"))))
              .add(ctl::tab("&Orders").add(ctl::list("?ORDERS")
                                               .column("Invoice#", 40, {}, Align::Right)
                                               .column("Total", 50, {}, Align::Right)
                                               .icons({"~Invoice.ico"}))));
    // The one control with a position of its own; the rest are arranged. It can therefore be
    // checked against exact dialog units.
    d.add(ctl::image("ORDER.ICO").named("?PICTURE").at(200, 10, 40, 40));
    Window w(d);
    w.open();
    ListRow r1{{"100231", "1,204.50"}}, r2{{"100232", "86.00"}};
    r2.fg = 8388608;  // navy
    // Icons count from 1 in the column's list, so this is "~Invoice.ico". Row r1 sets none, and
    // its cell must report no decoration at all.
    r2.icon = 1;
    w.setRows("?ORDERS", {r1, r2});
    shown = &w;
    while (auto e = w.accept()) seen.add(e);
    shown = nullptr;
  });
  ASSERT_TRUE(until([&] { return shown != nullptr; }));
  settle();
  const Window& w = *shown;

  auto* credit_ = qobject_cast<QLineEdit*>(widget(w, "?CREDIT"));
  ASSERT_TRUE(credit_);
  EXPECT_EQ(credit_->text(), "$2,500.00");
  EXPECT_TRUE(credit_->alignment() & Qt::AlignRight);
  EXPECT_EQ(qobject_cast<QLineEdit*>(widget(w, "?SINCE"))->text(), "03/14/2024");
  auto* firstEntry = qobject_cast<QLineEdit*>(widget(w, "?FIRST"));
  EXPECT_EQ(firstEntry->text(), "Ada");
  EXPECT_EQ(firstEntry->maxLength(), 20);
  EXPECT_EQ(firstEntry->x(), credit_->x()) << "fields in one column";
  // Prompts take a number like other controls. This one was added just before ?FIRST, so it is one
  // lower.
  auto* prompt = qobject_cast<QLabel*>(b().controlWidget(w.id(), w.number("?FIRST") - 1));
  ASSERT_TRUE(prompt);
  EXPECT_EQ(prompt->buddy(), firstEntry) << "the prompt's '&' letter focuses its entry";
  EXPECT_TRUE(qobject_cast<QCheckBox*>(widget(w, "?ACTIVE"))->isChecked());
  // Numbers follow the order of description: the option group is n, "Cash" n + 1 and "30 days" n +
  // 2.
  auto* days30 = qobject_cast<QRadioButton*>(b().controlWidget(w.id(), w.number("?TERMS") + 2));
  ASSERT_TRUE(days30);
  EXPECT_TRUE(days30->isChecked());
  auto* stateBox = qobject_cast<QComboBox*>(widget(w, "?STATE"));
  EXPECT_EQ(stateBox->count(), 3);
  EXPECT_EQ(stateBox->currentText(), "Oregon");
  auto* picture = qobject_cast<QLabel*>(widget(w, "?PICTURE"));
  EXPECT_FALSE(picture->pixmap().isNull());
  DialogUnits du(picture->font());
  // Units are converted with the label's own font, since dialog units depend on it; another font
  // would give another rectangle.
  EXPECT_EQ(picture->geometry(), du.rect(Rect{200, 10, 40, 40})) << "placed in dialog units";

  // The second tab's list shows once the user picks its tab.
  auto* orders = qobject_cast<QTreeView*>(widget(w, "?ORDERS"));
  ASSERT_TRUE(orders);
  // isVisibleTo() asks whether the widget would show when the window does, so the answer reflects
  // the chosen tab and not the state of the window itself.
  EXPECT_FALSE(orders->isVisibleTo(b().windowWidget(w.id())));
  EXPECT_TRUE(firstEntry->isVisibleTo(b().windowWidget(w.id())));
  qobject_cast<QTabWidget*>(widget(w, "?SHEET"))->setCurrentIndex(1);
  EXPECT_TRUE(orders->isVisibleTo(b().windowWidget(w.id())));
  EXPECT_FALSE(firstEntry->isVisibleTo(b().windowWidget(w.id())));
  // Tabs count from 1 in events, so Qt's index 1 is reported as 2. The event has to pass through
  // the accept loop, hence the wait.
  ASSERT_TRUE(until([&] { return seen.has("NewSelection ?SHEET 2"); }));

  QAbstractItemModel* m = orders->model();
  EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "Invoice#");
  EXPECT_EQ(m->rowCount(), 2);
  EXPECT_EQ(m->index(1, 1).data().toString(), "86.00");
  EXPECT_TRUE(m->index(1, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
  // The row's 8388608 is 128 * 65536: blue sits in the third byte and red in the lowest, which
  // gives (0, 0, 128).
  EXPECT_EQ(m->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 128));
  EXPECT_FALSE(m->index(1, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
  EXPECT_FALSE(m->index(0, 0).data(Qt::DecorationRole).isValid());
}

// Typed text stays in the widget until the entry is taken, either when it is left or when a button
// is pressed. The test presses OK once with an amount that is no number, then with a good one, and
// checks what reached the variables and in which order.
TEST_F(Desk, TypedTextAndButtonPressesReachTheAcceptLoopInOrder) {
  std::string name;
  Dec amount;
  Seen seen;
  Window* shown = nullptr;
  start([&] {
    Window w(WindowDesc("Enter", WindowKind::Dialog)
                 .add(ctl::prompt("Name:"))
                 .add(ctl::entry("?NAME", "@s20", name))
                 .add(ctl::prompt("Amount:"))
                 .add(ctl::entry("?AMOUNT", "@n8.2", amount))
                 .add(ctl::button("?OK", "OK").defaultButton())
                 .add(ctl::button("?CANCEL", "Cancel").cancelButton()));
    w.open();
    shown = &w;
    while (auto e = w.accept()) {
      seen.add(e);
      // Ending the loop closes the window; name and amount belong to the test and keep what was
      // accepted.
      if (e.accepted("?OK")) break;
    }
    shown = nullptr;
  });
  ASSERT_TRUE(until([&] { return shown != nullptr; }));
  auto* nameEdit = qobject_cast<QLineEdit*>(widget(*shown, "?NAME"));
  auto* amountEdit = qobject_cast<QLineEdit*>(widget(*shown, "?AMOUNT"));
  auto* ok = qobject_cast<QPushButton*>(widget(*shown, "?OK"));
  ASSERT_TRUE(nameEdit && amountEdit && ok);

  QTest::keyClicks(nameEdit, "Grace");
  amountEdit->clear();
  // "12x" does not fit the numeric picture, so this entry cannot be accepted.
  QTest::keyClicks(amountEdit, "12x");
  ok->click();
  // The check below is for an event that must not come, so the desktop is given time in which it
  // could have.
  settle();
  EXPECT_FALSE(seen.has("Accepted ?OK")) << "held back while the amount is not a number";
  EXPECT_EQ(name, "Grace") << "the name was taken before the press";

  amountEdit->clear();
  QTest::keyClicks(amountEdit, "12.5");
  QTest::keyClick(amountEdit, Qt::Key_Return);  // Enter presses the default button
  // The procedure leaves its loop on OK alone, so a null pointer means the second press got
  // through. The window is gone from here on; just the test's own variables may be read.
  ASSERT_TRUE(until([&] { return shown == nullptr; }));
  EXPECT_EQ(amount, Dec::parse("12.5"));
  // Guards the size() - 2 below, which would wrap round with fewer than two events.
  ASSERT_GE(seen.events.size(), 2u);
  EXPECT_EQ(seen.events.back(), "Accepted ?OK");
  // The amount is taken before the press is delivered, so a procedure handling OK already sees
  // 12.5 in its variable.
  EXPECT_EQ(seen.events[seen.events.size() - 2], "Accepted ?AMOUNT");
  EXPECT_TRUE(seen.has("Accepted ?NAME"));
}

TEST_F(Desk, NavigationButtonsActOnTheActiveChildOnly) {
  FrameRun run;
  start([&] { run.main(); });
  ASSERT_TRUE(until([&] { return b().frameWindow() && b().activeWindow() == run.frameId; }));
  auto* bar = b().frameWindow()->findChild<QToolBar*>();
  QAction* down = nullptr;
  // Finds the button by its tip, so the test does not depend on its place in the bar.
  for (QAction* a : bar->actions())
    if (a->toolTip() == "Go to the Next Record") down = a;
  ASSERT_TRUE(down);

  down->trigger();  // only the frame: nothing happens
  settle();
  EXPECT_TRUE(run.frame.events.empty());

  b().press(run.frameId, frameControl("?BROWSEFILESFILE"));
  ASSERT_TRUE(until([&] { return run.childId != 0 && b().activeWindow() == run.childId; }));
  // The list is control 1 because it is the first one browse() adds.
  auto* list = qobject_cast<QTreeView*>(b().controlWidget(run.childId, 1));
  ASSERT_TRUE(list);
  EXPECT_EQ(list->currentIndex().row(), 0);
  down->trigger();
  ASSERT_TRUE(until([&] { return list->currentIndex().row() == 1; }));
  EXPECT_TRUE(run.child.has("navigation 3009"));
  EXPECT_EQ(run.frame.events, std::vector<std::string>{"Accepted ?BROWSEFILESFILE"})
      << "the frame's own loop never saw the navigation button";
}

// Thread A opens a window and then a modal one over it; thread C has a window of its own. While
// the modal is open A's first window must be dead and C's usable, and A's must work again
// afterwards.
TEST_F(Desk, AModalWindowBlocksOnlyTheWindowsOfItsThread) {
  Seen a, c;
  WindowId a1 = 0, a2 = 0, c1 = 0;
  bool closeA2 = false;
  start([&] {
    Window w(WindowDesc("First of A").add(ctl::button("?PRESS", "Press")));
    w.open();
    a1 = w.id();
    while (auto e = w.accept()) {
      // The modal runs inside the handling of this event, so the outer loop accepts nothing until
      // it is done. That is the normal shape of a procedure calling another.
      if (e.windowEvent(EventKind::OpenWindow)) {
        Window m(WindowDesc("Modal of A", WindowKind::Dialog).add(ctl::button("?DONE", "Done")));
        m.open();
        a2 = m.id();
        while (auto me = m.accept())
          if (me.accepted("?DONE")) break;
        // Set while m is still in scope, so the modal window is not yet gone when the test sees
        // this. That is why the test waits separately for the button to be enabled.
        closeA2 = true;
      }
      a.add(e);
    }
  });
  start([&] {
    Window w(WindowDesc("Window of C").add(ctl::button("?PRESS", "Press")));
    w.open();
    c1 = w.id();
    while (auto e = w.accept()) c.add(e);
  });
  ASSERT_TRUE(until([&] { return a2 != 0 && c1 != 0; }));
  QWidget* pressA = b().controlWidget(a1, 1);
  QWidget* pressC = b().controlWidget(c1, 1);
  EXPECT_FALSE(pressA->isEnabled());
  EXPECT_TRUE(pressC->isEnabled());
  // Goes through the backend rather than the disabled widget, so it shows that the backend refuses
  // the press too, and not just Qt.
  b().press(a1, 1);
  qobject_cast<QAbstractButton*>(pressC)->click();
  // C's press was made after A's, so its arrival is the sign that A's would have come by now; the
  // check after it would prove little without this wait.
  ASSERT_TRUE(until([&] { return c.has("Accepted ?PRESS"); }));
  EXPECT_FALSE(a.has("Accepted ?PRESS"));

  qobject_cast<QAbstractButton*>(b().controlWidget(a2, 1))->click();
  ASSERT_TRUE(until([&] { return closeA2; }));
  ASSERT_TRUE(until([&] { return pressA->isEnabled(); }));
  qobject_cast<QAbstractButton*>(pressA)->click();
  EXPECT_TRUE(until([&] { return a.has("Accepted ?PRESS"); }));
}

TEST_F(Desk, CaptionlessWindowClosesOnItsTimerOrAnAlertedClick) {
  enum Act { Wait, ClickIt, ActivateFrame };
  struct Case {
    int timer;  // hundredths of a second
    Act act;
    // The kind of the first event that ended the window's loop. The timer of 2 is 20 ms and fires
    // by itself; 500 is five seconds, which leaves the click or the loss of focus time to come
    // first.
    const char* closedBy;
  } cases[] = {{2, Wait, "Timer"}, {500, ClickIt, "AlertKey"}, {500, ActivateFrame, "LoseFocus"}};
  FrameRun run;
  start([&] { run.main(); });
  ASSERT_TRUE(until([&] { return run.frameId != 0; }));
  for (const auto& k : cases) {
    std::string closedBy;
    WindowId id = 0;
    start([&] {
      // The left button has to be alerted for a click to arrive as AlertKey.
      Window w(WindowDesc("", WindowKind::Captionless)
                   .timer(k.timer)
                   .cursor("GLOVE.CUR")
                   .alert(key::MouseLeft)
                   .add(ctl::string("ORDER ENTRY ").named("?TITLE")));
      w.open();
      id = w.id();
      while (auto e = w.accept()) {
        if (e.windowEvent(EventKind::Timer) || e.kind == EventKind::AlertKey ||
            e.windowEvent(EventKind::LoseFocus)) {
          // Stops at whichever of the three comes first, so a later event cannot overwrite the
          // reason.
          closedBy = eventKindName(e.kind);
          break;
        }
      }
    });
    ASSERT_TRUE(until([&] { return id != 0; }));
    QWidget* top = b().windowWidget(id);
    ASSERT_TRUE(top);
    EXPECT_TRUE(top->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(top->cursor().shape(), Qt::PointingHandCursor);
    // A window must have been active before it can lose the focus. The timer case skips the wait,
    // because 20 ms may be over before it could be seen as active.
    if (k.act != Wait) {
      ASSERT_TRUE(until([&] { return b().activeWindow() == id; }));
    }
    // Clicks the text and not the bare window, so an alerted click must also work on top of a
    // control.
    if (k.act == ClickIt) QTest::mouseClick(b().controlWidget(id, 1), Qt::LeftButton);
    if (k.act == ActivateFrame) b().frameWindow()->activateWindow();
    ASSERT_TRUE(until([&] { return !closedBy.empty(); }));
    EXPECT_EQ(closedBy, k.closedBy);
  }
}

// Closing the box without a button must still give an answer: No when the choice is Yes or No,
// Cancel when it is Ok or Cancel. The last two cases cover this.
TEST_F(Desk, MessageBoxesShowTextIconButtonsAndAnswer) {
  struct Case {
    unsigned buttons;
    Button def;
    QMessageBox::StandardButton click;  // NoButton: the user closes the box
    Button answer;
  } cases[] = {
      {Yes | No, No, QMessageBox::Yes, Yes},
      {Yes | No, No, QMessageBox::NoButton, No},
      {Ok | Cancel, Ok, QMessageBox::NoButton, Cancel},
  };
  for (const auto& k : cases) {
    Button got = NoButton;
    bool answered = false, after = false;
    WindowId asking = 0;
    start([&] {
      Window w(WindowDesc("Asking").add(ctl::button("?GO", "Go")));
      w.open();
      asking = w.id();
      // Returns only once the box is answered, although the desktop goes on running meanwhile.
      // Each '|' in the text starts a new line.
      got = message("Line one|Line two", "Create DDF Files", Icon::Exclamation, k.buttons, k.def);
      answered = true;
      while (auto e = w.accept())
        if (e.accepted("?GO")) after = true;
    });
    QMessageBox* box = nullptr;
    ASSERT_TRUE(until([&] { return (box = shownDialog<QMessageBox>()) != nullptr; }));
    auto* go = qobject_cast<QAbstractButton*>(b().controlWidget(asking, 1));
    EXPECT_FALSE(go->isEnabled()) << "the box is modal to the asking thread's window";
    EXPECT_EQ(box->text(), "Line one\nLine two");
    EXPECT_EQ(box->windowTitle(), "Create DDF Files");
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    // The cases use just No and Ok as defaults, so two outcomes are enough here; a case with
    // another default needs this line extended.
    EXPECT_EQ(box->defaultButton(), box->button(k.def == No ? QMessageBox::No : QMessageBox::Ok));
    if (k.click != QMessageBox::NoButton) box->button(k.click)->click();
    else box->close();
    ASSERT_TRUE(until([&] { return answered; }));
    EXPECT_EQ(got, k.answer) << buttonName(k.answer);
    go->click();
    EXPECT_TRUE(until([&] { return after; })) << "usable again after the answer";
    // The procedure holds references to this round's variables, so it has to end before they go
    // out of scope.
    endAllThreads();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(Desk, OpenFileDialogOffersThePatternsAndStoresTheChoice) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath("invoice.txd");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  // Goes in as the starting folder and comes back as the full path of the chosen file.
  std::string path = dir.path().toStdString();
  bool chosen = false, answered = false;
  start([&] {
    // The filter is a run of pairs, description then pattern; "TXD files|*.txd" becomes Qt's "TXD
    // files (*.txd)".
    chosen = openFile("Pick a dictionary", "TXD files|*.txd|All files|*.*", path);
    answered = true;
  });
  QFileDialog* fd = nullptr;
  ASSERT_TRUE(until([&] { return (fd = shownDialog<QFileDialog>()) != nullptr; }));
  EXPECT_EQ(fd->windowTitle(), "Pick a dictionary");
  EXPECT_EQ(fd->nameFilters(), QStringList({"TXD files (*.txd)", "All files (*.*)"}));
  // As the user does: type the name, press Open.
  auto* name = fd->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_TRUE(name);
  name->setText("invoice.txd");
  // QFileDialog makes accept() protected while QDialog has it public, hence the cast. The call is
  // virtual, so the file dialog's own version still runs.
  static_cast<QDialog*>(fd)->accept();
  ASSERT_TRUE(until([&] { return answered; }));
  EXPECT_TRUE(chosen);
  EXPECT_EQ(QString::fromStdString(path), file);
}

// Each case sets a placement and reads it back from the same procedure: pixels rounded from units
// and back again may differ by one unit.
TEST_F(Desk, PlacementRoundTripsInDialogUnits) {
  struct Case {
    WindowKind kind;
    Placement set;
  } cases[] = {
      {WindowKind::MdiChild, {10, 20, 220, 150, false, false}},
      {WindowKind::Dialog, {30, 40, 180, 120, false, false}},
      {WindowKind::MdiChild, {0, 0, 0, 0, true, false}},
  };
  FrameRun run;
  start([&] { run.main(); });
  ASSERT_TRUE(until([&] { return run.frameId != 0; }));
  for (const auto& k : cases) {
    Placement got;
    bool done = false;
    start([&] {
      Window w(WindowDesc("Placed", k.kind).resizable().add(ctl::list("?LIST")));
      w.open();
      w.setPlacement(k.set);
      got = w.placement();
      done = true;
    });
    ASSERT_TRUE(until([&] { return done; }));
    EXPECT_EQ(got.maximized, k.set.maximized);
    // A maximized window takes its size from the frame, so the zeros in that case are not expected
    // back.
    if (k.set.maximized) continue;
    // Dialog units are whole pixels apart: a unit of rounding either way.
    EXPECT_NEAR(got.x, k.set.x, 1);
    EXPECT_NEAR(got.y, k.set.y, 1);
    EXPECT_NEAR(got.w, k.set.w, 1);
    EXPECT_NEAR(got.h, k.set.h, 1);
  }
}

// Columns are never narrower than their headings; a resizable window
// whose list then lacks room opens wider by that much, so a procedure that
// widens the list with the window (as the browses' resizer does) shows
// every column without scrolling; the frame's document area is the limit.
TEST_F(Desk, AResizableWindowOpensWideEnoughForItsListsHeadings) {
  FrameRun run;
  start([&] { run.main(); });
  ASSERT_TRUE(until([&] { return run.frameId != 0; }));
  struct Case {
    const char* what;
    // The list is width * columns + 8 units wide and the window 8 more: 3 columns of 12 give 44
    // and 52, 40 columns of 2 give 88 and 96.
    int columns, width;
    bool fitsTheFrame;
  } cases[] = {{"three narrow columns", 3, 12, true}, {"more columns than the frame holds", 40, 2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WindowId id = 0;
    Placement opened;
    const Rect list{4, 4, c.width * c.columns + 8, 60};
    start([&] {
      WindowDesc d("Wide headings", WindowKind::MdiChild);
      ControlDesc l = ctl::list("?LIST");
      // Each heading is far wider than its column's described width, which is what makes the
      // window lack room.
      for (int i = 0; i < c.columns; ++i) l.column("Decimal Places " + std::to_string(i), c.width);
      d.resizable().at(0, 0, list.w + 8, 80).add(l.at(list.x, list.y, list.w, list.h));
      Window w(d);
      w.open();
      id = w.id();
      opened = w.placement();
      // Gives the list all the width the window gained. For the three columns, an opening width of
      // 150 would make it 44 + 150 - 52 = 142.
      w.setPosition("?LIST", Rect{list.x, list.y, list.w + opened.w - (list.w + 8), list.h});
      while (w.accept()) {
      }
    });
    ASSERT_TRUE(until([&] { return id != 0; }));
    settle();
    auto* view = qobject_cast<QTreeView*>(b().controlWidget(id, 1));
    ASSERT_TRUE(view);
    QWidget* sub = b().windowWidget(id);
    // The document area's visible width in pixels is the limit, so it is compared with the
    // window's outer width, frame included.
    const int area = b().frameWindow()->findChild<QMdiArea*>()->viewport()->width();
    EXPECT_GT(opened.w, list.w + 8) << "opened wider than described";
    EXPECT_LE(sub->frameGeometry().width(), area) << "within the frame";
    // A scroll bar whose maximum is 0 has nothing to scroll to, so the columns fit the view.
    if (c.fitsTheFrame) EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0) << "every column whole";
    else EXPECT_GT(view->horizontalScrollBar()->maximum(), 0);
  }
}

// Group headings take a line of their own above the columns' headings;
// a list without groups keeps the one-line header.
TEST_F(Desk, ColumnGroupsGetAHeaderLineAbove) {
  FrameRun run;
  start([&] { run.main(); });
  ASSERT_TRUE(until([&] { return run.frameId != 0; }));
  WindowId id = 0;
  start([&] {
    WindowDesc d("Grouped", WindowKind::MdiChild);
    ControlDesc plain = ctl::list("?PLAIN");
    plain.column("Name", 40).column("Width", 30).column("Length", 30);
    ControlDesc grouped = ctl::list("?GROUPED");
    grouped.column("Name", 40).column("Width", 30).column("Length", 30);
    // Two neighbouring columns share a group while the first has none, which covers both a heading
    // spanning columns and an ungrouped column beside it.
    grouped.columns[1].group = grouped.columns[2].group = "Paper";
    d.at(0, 0, 220, 150).add(plain.at(4, 4, 200, 60)).add(grouped.at(4, 70, 200, 60));
    Window w(d);
    w.open();
    id = w.id();
    while (w.accept()) {
    }
  });
  ASSERT_TRUE(until([&] { return id != 0; }));
  settle();
  auto* plain = qobject_cast<QTreeView*>(b().controlWidget(id, 1));
  auto* grouped = qobject_cast<QTreeView*>(b().controlWidget(id, 2));
  ASSERT_TRUE(plain && grouped);
  EXPECT_EQ(dynamic_cast<GroupedHeader*>(plain->header()), nullptr);
  auto* h = dynamic_cast<GroupedHeader*>(grouped->header());
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->group(0), "");
  EXPECT_EQ(h->group(1), "Paper");
  EXPECT_EQ(h->group(2), "Paper");
  // One line for the groups and one for the columns, each as high as the plain list's header.
  EXPECT_EQ(h->sizeHint().height(), 2 * plain->header()->sizeHint().height());
  // The model still answers with the column's own heading; the group is held by the header alone.
  EXPECT_EQ(grouped->model()->headerData(1, Qt::Horizontal).toString(), "Width");
}

TEST_F(Desk, PopUpMenusAnswerTheChosenItemOrNone) {
  struct Case {
    // The separator counts as an action but not as an answer. Action 2, "&Change", is therefore
    // answer 2, action 0 is answer 1, and a dismissed menu answers 0.
    int trigger;  // action index in the menu, -1: dismissed
    int answer;
  } cases[] = {{2, 2}, {0, 1}, {-1, 0}};
  for (const auto& k : cases) {
    // Starts below 0 because 0 is a real answer; the wait below ends on any answer.
    int got = -1;
    start([&] { got = popup("&Insert|-|&Change"); });
    QMenu* menu = nullptr;
    ASSERT_TRUE(until([&] { return (menu = shownDialog<QMenu>()) != nullptr; }));
    ASSERT_EQ(texts(menu->actions()), QStringList({"&Insert", "", "&Change"}));
    // As a click does: the menu hides first, then its action triggers.
    menu->hide();
    // The menu is already hidden here, so hiding alone must not be taken as a dismissal: an item
    // triggered right after it still has to win over the answer 0.
    if (k.trigger >= 0) menu->actions()[k.trigger]->trigger();
    ASSERT_TRUE(until([&] { return got >= 0; }));
    EXPECT_EQ(got, k.answer);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(Desk, FontAndPrinterDialogsAnswerThroughTheDesktop) {
  Font font{"", 10, 255, 400};
  bool fontChosen = false, printerOk = true, answered = false;
  // The calls run one after the other, so the printer dialog appears only after the font dialog is
  // answered. printerOk begins as true so that the rejection shows as a change.
  start([&] {
    fontChosen = chooseFont(font, "Report Font");
    printerOk = printerSetup();
    answered = true;
  });
  QFontDialog* fd = nullptr;
  ASSERT_TRUE(until([&] { return (fd = shownDialog<QFontDialog>()) != nullptr; }));
  EXPECT_EQ(fd->windowTitle(), "Report Font");
  EXPECT_EQ(fd->currentFont().pointSize(), 10);
  QFont bold("DejaVu Sans");  // a face with a bold style (scripts/install-deps.sh)
  bold.setBold(true);
  bold.setPointSize(14);
  fd->setCurrentFont(bold);
  static_cast<QDialog*>(fd)->accept();
  QDialog* pd = nullptr;
  ASSERT_TRUE(until([&] {
    for (QWidget* t : QApplication::topLevelWidgets())
      if (t->isVisible() && t->inherits("QPrintDialog")) pd = static_cast<QDialog*>(t);
    return pd != nullptr;
  }));
  pd->reject();
  ASSERT_TRUE(until([&] { return answered; }));
  EXPECT_TRUE(fontChosen);
  EXPECT_EQ(font.typeface, "DejaVu Sans");
  EXPECT_EQ(font.size, 14);
  // Bold comes back as weight 700, where the font went in with 400.
  EXPECT_EQ(font.weight, 700);
  EXPECT_EQ(font.colour, 255) << "the dialog has no colour: it stays";
  EXPECT_FALSE(printerOk);
}

// Numbers come right-aligned in their picture's width and lose their
// leading blanks; text keeps its own (an indented line of a listing).
TEST_F(Desk, ListCellsKeepTheLeadingBlanksOfTextOnly) {
  RowsModel m(ctl::list("?L").column("Line", 200).column("Total", 40, "@n8", Align::Right));
  m.setRows({ListRow{{"    END   ", "     123"}}});
  // Blanks at the end are dropped from text as well; just the indentation stays.
  EXPECT_EQ(m.data(m.index(0, 0), Qt::DisplayRole).toString(), "    END");
  EXPECT_EQ(m.data(m.index(0, 1), Qt::DisplayRole).toString(), "123");
}

TEST_F(Desk, ListsReportTheUsersMoves) {
  Seen seen;
  WindowId id = 0;
  // The lists are controls 1, 2 and 3 in this order: a plain one, a tree and a paged one.
  start([&] {
    Window w(WindowDesc("Lists")
                 .add(ctl::list("?PLAIN").column("Name", 60))
                 .add(ctl::list("?TREE").tree())
                 .add(ctl::list("?PAGE").column("Name", 60).paged()));
    w.open();
    std::vector<ListRow> plain{ListRow{{"a"}}, ListRow{{"b"}}, ListRow{{"c"}}};
    w.setRows("?PLAIN", plain);
    w.setRows("?PAGE", plain);
    ListRow root{{"root"}}, closed{{"closed"}};
    // The size of the level is the depth and its sign tells open from closed: 1 is an open branch
    // at the top, -2 a closed one beneath it.
    root.level = 1;
    closed.level = -2;  // a branch whose rows are not loaded yet
    w.setRows("?TREE", {root, closed});
    // Puts the highlight on the last of three rows, so that Down has nowhere to go within the
    // page.
    w.select("?PAGE", 3);
    // Set after the rows and the choice, so a non-zero id means the lists are filled.
    id = w.id();
    while (auto e = w.accept()) seen.add(e);
  });
  ASSERT_TRUE(until([&] { return id != 0; }));
  settle();
  auto* plain = qobject_cast<QTreeView*>(b().controlWidget(id, 1));
  auto* tree = qobject_cast<QTreeView*>(b().controlWidget(id, 2));
  auto* page = qobject_cast<QTreeView*>(b().controlWidget(id, 3));
  ASSERT_TRUE(plain && tree && page);

  // A change made from outside the backend's own updates counts as the user's, so it is reported:
  // row 1 as choice 2.
  plain->setCurrentIndex(plain->model()->index(1, 0));
  QRect cell = plain->visualRect(plain->model()->index(2, 0));
  // A double click as the window system delivers it: press, release, double click, release.
  QTest::mouseClick(plain->viewport(), Qt::LeftButton, {}, cell.center());
  // Built by hand with both the local and the global position, then sent straight to the viewport,
  // which is where a view receives its mouse events.
  QMouseEvent dbl(QEvent::MouseButtonDblClick, cell.center(), plain->viewport()->mapToGlobal(cell.center()),
                  Qt::LeftButton, Qt::LeftButton, {});
  QApplication::sendEvent(plain->viewport(), &dbl);
  QTest::mouseRelease(plain->viewport(), Qt::LeftButton, {}, cell.center());
  // The model nests rows by level, so the second row given is found as the first child of the
  // root.
  QModelIndex closed = tree->model()->index(0, 0, tree->model()->index(0, 0));
  EXPECT_TRUE(tree->isExpanded(tree->model()->index(0, 0)));
  EXPECT_FALSE(tree->isExpanded(closed));
  EXPECT_TRUE(tree->model()->hasChildren(closed)) << "a closed branch can be opened";
  tree->expand(closed);
  page->setFocus();
  QTest::keyClick(page, Qt::Key_Down);  // past the last row of the page
  QTest::keyClick(page, Qt::Key_Home);
  QTest::keyClick(page, Qt::Key_End);
  QTest::keyClick(page, Qt::Key_PageUp);

  // PageUp was the last key sent, so once it has arrived the events before it are in as well.
  ASSERT_TRUE(until([&] { return seen.has("PageUp ?PAGE 0"); }));
  EXPECT_FALSE(seen.has("NewSelection ?PLAIN 1")) << "taking the focus chooses no row";
  EXPECT_TRUE(seen.has("NewSelection ?PLAIN 2"));
  EXPECT_TRUE(seen.has("DoubleClick ?PLAIN 3"));
  // The value is the row's place in the rows as given, not among its siblings: root is 1, the
  // closed branch 2.
  EXPECT_TRUE(seen.has("Expanded ?TREE 2"));
  EXPECT_TRUE(seen.has("ScrollDown ?PAGE 0"));
  EXPECT_TRUE(seen.has("ScrollTop ?PAGE 0")) << "the page is all the list holds: Home goes to the top of the file";
  EXPECT_TRUE(seen.has("ScrollBottom ?PAGE 0"));
  EXPECT_EQ(page->currentIndex().row(), 2) << "a paged list asks for rows instead of moving";
}

// A paged list's own scroll bar: beside the list, in the body.
QScrollBar* pagerOf(QTreeView* list) {
  // The bar and its list are siblings marked with the same rtControl value. Looking at direct
  // children alone leaves out the scroll bars inside the view, which lie deeper.
  for (auto* bar : list->parentWidget()->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
    if (bar->property("rtControl") == list->property("rtControl")) return bar;
  return nullptr;
}

TEST_F(Desk, APagedListsScrollBarShowsThePlaceAndReportsWhereItWasDropped) {
  Seen seen;
  WindowId id = 0;
  start([&] {
    Window w(WindowDesc("Pages").add(ctl::list("?PAGE").column("Name", 60).paged()));
    w.open();
    w.setRows("?PAGE", {ListRow{{"a"}}, ListRow{{"b"}}});
    // Places the thumb on a scale from 0 to kThumbRange; it stands for the place in the whole
    // file, not among the two rows loaded.
    w.setThumb("?PAGE", 400);
    id = w.id();
    while (auto e = w.accept()) {
      seen.add(e);
      // Answers a drop by putting the thumb where it was let go, so it is still at 731 when the
      // test ends.
      if (e.kind == EventKind::ScrollDrag) w.setThumb("?PAGE", e.value);
    }
  });
  ASSERT_TRUE(until([&] { return id != 0; }));
  settle();
  auto* page = qobject_cast<QTreeView*>(b().controlWidget(id, 1));
  QScrollBar* bar = page ? pagerOf(page) : nullptr;
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->maximum(), kThumbRange);
  EXPECT_EQ(bar->value(), 400);

  // A click on the track asks for the next page; the thumb waits for the
  // procedure to say where that page lies.
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  ASSERT_TRUE(until([&] { return seen.has("PageDown ?PAGE 0"); }));
  // The procedure does nothing about PageDown here, so the thumb must be back at 400.
  EXPECT_EQ(bar->value(), 400);

  // Dragged: one event where it was let go, none on the way.
  bar->setSliderDown(true);
  for (int at : {500, 600, 731}) bar->setSliderPosition(at);
  // Gives an event sent too early the time to be recorded, so that the count below would find it.
  settle(50);
  bar->setSliderDown(false);
  ASSERT_TRUE(until([&] { return seen.has("ScrollDrag ?PAGE 731"); }));
  // Counts by prefix, since has("ScrollDrag ?PAGE 731") alone would miss extra events with other
  // values.
  EXPECT_EQ(std::count_if(seen.events.begin(), seen.events.end(),
                          [](const std::string& e) { return e.starts_with("ScrollDrag"); }),
            1);
  settle(50);
  EXPECT_EQ(bar->value(), 731);
}

// The programs' frame menus and two children: a browse-like one with a
// list, its buttons, a print button and help, and a bare one.
struct KeysRun {
  Seen frame, browse, bare;
  WindowId frameId = 0, browseId = 0, bareId = 0;
  std::string typed;
  void main() {
    WindowDesc d("Frame", WindowKind::Frame);
    // The Edit menu comes first, so the test finds it as action 0 of the menu bar.
    d.menu(editMenu()).menu(windowMenu()).menu(helpMenu());
    Window f(d);
    f.open();
    frameId = f.id();
    while (auto e = f.accept())
      if (e.kind == EventKind::Accepted) frame.add(e);
  }
  void browseWindow() {
    // Enter is tied to both ?SELECT and ?CHANGE. ?SELECT is hidden, so the key has to fall to
    // ?CHANGE; a browse that shows ?SELECT would get that instead.
    Window w(WindowDesc("Browse", WindowKind::MdiChild)
                 .help("BrowseThings")
                 .add(ctl::list("?LIST").column("Name", 60).column("Qty", 30)
                          .onKey(key::Enter, "?SELECT").onKey(key::Enter, "?CHANGE")
                          .onKey(key::Insert, "?INSERT").onKey(key::Delete, "?DELETE"))
                 .add(ctl::entry("?NAME", "@s20", typed))
                 .add(ctl::button("?SELECT", "&Select").hide())
                 .add(ctl::button("?INSERT", "&Insert"))
                 .add(ctl::button("?CHANGE", "&Change"))
                 .add(ctl::button("?DELETE", "&Delete"))
                 .add(ctl::button("?PRINT", "Print").shortcut(key::Ctrl | 'P'))
                 .add(ctl::button("?HELP", "Help").standard(StdAction::Help)));
    w.open();
    browseId = w.id();
    w.setRows("?LIST", {ListRow{{"BOLTS", "12"}}, ListRow{{"NUTS", "40"}}, ListRow{{"WASHERS", "7"}}});
    // Choice 2 is the NUTS row, which Ctrl+C is later expected to copy with its cells joined by a
    // tab.
    w.select("?LIST", 2);
    while (auto e = w.accept())
      if (e.kind == EventKind::Accepted) browse.add(e);
  }
  void bareWindow() {
    std::string text;
    Window w(WindowDesc("Bare", WindowKind::MdiChild).add(ctl::entry("?TEXT", "@s20", text)));
    w.open();
    bareId = w.id();
    // The request to close is a window event without a control, which Seen::add() would drop, so
    // it is recorded by hand.
    while (auto e = w.accept())
      if (e.windowEvent(EventKind::CloseWindow)) bare.events.push_back("CloseWindow");
  }
};

TEST_F(Desk, StandardKeysOnTheFrameItsChildWindowsAndTheirLists) {
  // The record of help requests is not part of this test's state; an entry left from earlier would
  // satisfy the wait for F1 below.
  clearHelpRequests();
  KeysRun run;
  start([&] { run.main(); });
  ASSERT_TRUE(until([&] { return b().frameWindow() && b().activeWindow() == run.frameId; }));
  start([&] { run.browseWindow(); });
  ASSERT_TRUE(until([&] { return b().activeWindow() == run.browseId; }));
  auto* list = qobject_cast<QTreeView*>(b().controlWidget(run.browseId, 1));
  auto* name = qobject_cast<QLineEdit*>(b().controlWidget(run.browseId, 2));
  ASSERT_TRUE(list && name);

  // The Edit items show their keys.
  QMenu* edit = b().frameWindow()->menuBar()->actions()[0]->menu();
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->actions()[1]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));

  // On the list: Enter is the shown one of Select and Change, Insert and
  // Delete press theirs, Ctrl+P prints, Ctrl+C copies the highlighted row.
  list->setFocus();
  // What a key does depends on the control that has the focus, so the keys are held back until the
  // list really has it.
  ASSERT_TRUE(until([&] { return QApplication::focusWidget() == list; }));
  // Emptied first, so the text found later must come from this Ctrl+C.
  QGuiApplication::clipboard()->clear();
  QTest::keyClick(list, Qt::Key_Return);
  QTest::keyClick(list, Qt::Key_Insert);
  QTest::keyClick(list, Qt::Key_Delete);
  QTest::keyClick(list, Qt::Key_P, Qt::ControlModifier);
  QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
  ASSERT_TRUE(until([&] { return run.browse.has("Accepted ?PRINT"); }));
  // Compares the whole list, which also shows that the hidden ?SELECT was not pressed and that
  // copying sent no event.
  EXPECT_EQ(run.browse.events, (std::vector<std::string>{"Accepted ?CHANGE", "Accepted ?INSERT", "Accepted ?DELETE",
                                                         "Accepted ?PRINT"}));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "NUTS\t40");

  // In an entry the editing keys edit; Ctrl+P still prints.
  run.browse.events.clear();
  name->setFocus();
  ASSERT_TRUE(until([&] { return QApplication::focusWidget() == name; }));
  QTest::keyClicks(name, "abc");
  QTest::keyClick(name, Qt::Key_Home);
  QTest::keyClick(name, Qt::Key_Delete);
  QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(name, Qt::Key_C, Qt::ControlModifier);
  QTest::keyClick(name, Qt::Key_P, Qt::ControlModifier);
  ASSERT_TRUE(until([&] { return run.browse.has("Accepted ?PRINT"); }));
  // "abc" loses its first letter to Home and Delete, leaving "bc", which Ctrl+A and Ctrl+C then
  // copy. The same Delete on the list would have pressed ?DELETE.
  EXPECT_EQ(name->text(), "bc");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "bc");
  EXPECT_FALSE(run.browse.has("Accepted ?DELETE"));
  // Emptied again so that the last check of the test covers just the keys sent from here on.
  run.browse.events.clear();

  // F1: the window's own help; in a window without any, the frame's.
  QTest::keyClick(name, Qt::Key_F1);
  ASSERT_TRUE(until([&] { return !helpRequests().empty(); }));
  EXPECT_EQ(helpRequests(), std::vector<std::string>{"Help BrowseThings"});
  start([&] { run.bareWindow(); });
  ASSERT_TRUE(until([&] { return b().activeWindow() == run.bareId; }));
  QWidget* text = b().controlWidget(run.bareId, 1);
  text->setFocus();
  ASSERT_TRUE(until([&] { return QApplication::focusWidget() == text; }));
  QTest::keyClick(text, Qt::Key_F1);
  // The bare window names no help of its own, so F1 ends up as a press of the frame's help item
  // and is seen by the frame's loop.
  ASSERT_TRUE(until([&] { return run.frame.has("Accepted ?HELPINDEX"); }));

  // Ctrl+Tab goes round the child windows; Ctrl+F4 asks the active one to close.
  QTest::keyClick(text, Qt::Key_Tab, Qt::ControlModifier);
  ASSERT_TRUE(until([&] { return b().activeWindow() == run.browseId; }));
  // Keys go to whichever widget has the focus now, because the switch has moved it to the other
  // window. With two children, going backwards leads to the same window as going forwards.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(until([&] { return b().activeWindow() == run.bareId; }));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
  ASSERT_TRUE(until([&] { return !run.bare.events.empty(); }));
  EXPECT_EQ(run.bare.events, std::vector<std::string>{"CloseWindow"});
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(run.browse.events.empty()) << "keys meant for the other window: " << run.browse.events.front();
}

}  // namespace
}  // namespace rt::ui::qt
