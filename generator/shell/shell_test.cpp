/*
 * Checks the frame, its link to procedures and help, and the start-up services. The description
 * tests read mainFrame() as plain data and open no window; the others run on the headless backend.
 * FrameTest runs Main on a runtime thread while a scripted user presses controls, then reads back
 * messages, recorded help requests and backend actions. The start-up tests build Services in an
 * inner scope, so that what its destructor does can be checked after the scope ends. The procedure
 * table, test clock and drag setting outlive a single test, which is why tests put them back.
 */
#include "generator/shell/drag_setting.h"
#include "generator/shell/frame.h"
#include "generator/shell/help.h"
#include "generator/shell/procedures.h"
#include "generator/shell/startup.h"
#include "runtime/app/file_manager.h"
#include "runtime/app/settings.h"
#include "runtime/core/datetime.h"
#include "runtime/ui/backend.h"
#include "runtime/ui/headless/headless.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"

#include <gtest/gtest.h>

namespace mvek {
namespace {

using namespace rt::ui;
using rt::ui::headless::HeadlessBackend;
using rt::ui::headless::ScriptedUser;

// ------------------------------------------------------------- the frame --

TEST(FrameDescription, MenusCarryEveryItemWithItsControlMessageAndAction) {
  struct Item {
    const char* menu;
    const char* text;  // "-" a separator
    const char* control;
    const char* message;
    StdAction action;
  };
  // Order matters: the rows are compared by position with the menus' children laid end to end, so
  // a new menu item needs its row at the same place here.
  const Item items[] = {
      {"&File", "P&rint Setup...", "?PRINTSETUP", "Setup Printer", StdAction::PrintSetup},
      {"&File", "-", "", "", StdAction::None},
      {"&File", "E&xit", "?EXIT", "Exit this application", StdAction::Close},
      {"&Edit", "Cu&t", "?CUT", "Remove item to Windows Clipboard", StdAction::Cut},
      {"&Edit", "&Copy", "?COPY", "Copy item to Windows Clipboard", StdAction::Copy},
      {"&Edit", "&Paste", "?PASTE", "Paste contents of Windows Clipboard", StdAction::Paste},
      {"&Browse", "Files Metafile", "?BROWSEFILESFILE", "", StdAction::None},
      {"&Browse", "Keys Metafile", "?BROWSEKEYSFILE", "", StdAction::None},
      {"&Browse", "Key Fields Metafile", "?BROWSEKEYFIELDS", "", StdAction::None},
      {"&Browse", "Record Fields Metafile", "?BROWSEFIELDS", "", StdAction::None},
      {"&Browse", "File DDF", "?BROWSEFILEDDF", "", StdAction::None},
      {"&Browse", "Fields DDF", "?BROWSEFIELDSDDF", "", StdAction::None},
      {"&Browse", "Indexes DDF", "?BROWSEINDEXESDDF", "", StdAction::None},
      {"&Browse", "Report Specification Master", "?BROWSEREPORTSPECIFICATIONMASTER", "", StdAction::None},
      {"&Browse", "Report Specification Details", "?BROWSEREPORTSPECIFICATIONDETAILS", "", StdAction::None},
      {"&Functions", "Find Duplicate Field Names", "?FUNCTIONSFINDDUPLICATEFIELDNAMES", "", StdAction::None},
      {"&Functions", "Find Invalid Btrieve Data Types", "?FUNCTIONSFINDINVALIDBTRIEVEDATATYPES", "",
       StdAction::None},
      {"&Functions", "Load A Dictionary", "?FUNCTIONSLOADADICTIONARY", "", StdAction::None},
      {"&Functions", "Create DDF Files", "?FUNCTIONSCREATEDDFFILES", "", StdAction::None},
      {"&Reports", "File Definition", "?REPORTSFILEDEFINITION", "", StdAction::None},
      {"&Window", "T&ile", "?TILE", "Make all open windows visible", StdAction::Tile},
      {"&Window", "&Cascade", "?CASCADE", "Stack all open windows", StdAction::Cascade},
      {"&Window", "&Arrange Icons", "?ARRANGE", "Align all window icons", StdAction::Arrange},
      {"&Window", "(window list)", "", "", StdAction::None},
      {"&Help", "&Contents", "?HELPINDEX", "View the contents of the help file", StdAction::None},
      {"&Help", "&Search for Help On...", "?HELPSEARCH", "Search for help on a subject", StdAction::None},
      {"&Help", "&How to Use Help", "?HELPONHELP", "How to use Windows Help", StdAction::None},
  };
  WindowDesc d = mainFrame();
  d.numberControls();
  EXPECT_EQ(d.title, "MORVANE UTILITY SYSTEM");
  EXPECT_EQ(d.kind, WindowKind::Frame);

  // The pointers lead into d.menuBar, so d must not be changed while they are in use.
  std::vector<const ControlDesc*> got;
  for (const auto& m : d.menuBar)
    for (const auto& c : m.children) got.push_back(&c);
  // Stops the test on a different count, as the loop below indexes both lists with the same i.
  ASSERT_EQ(got.size(), std::size(items));
  for (size_t i = 0; i < got.size(); ++i) {
    const Item& want = items[i];
    const ControlDesc& c = *got[i];
    SCOPED_TRACE(want.text);
    // Finds the menu that owns the item by comparing addresses, not texts, so items with equal or
    // empty texts still resolve to their own menu.
    const ControlDesc* menu = nullptr;
    for (const auto& m : d.menuBar)
      for (const auto& ch : m.children)
        if (&ch == &c) menu = &m;
    EXPECT_EQ(menu->text, want.menu);
    // For separators and the window list only the kind is compared; the other columns of their
    // rows are fillers.
    if (std::string(want.text) == "-") {
      EXPECT_EQ(c.kind, ControlKind::Separator);
    } else if (std::string(want.text) == "(window list)") {
      EXPECT_EQ(c.kind, ControlKind::WindowList);
    } else {
      EXPECT_EQ(c.kind, ControlKind::Item);
      EXPECT_EQ(c.text, want.text);
      EXPECT_EQ(c.name, want.control);
      EXPECT_EQ(c.statusText, want.message);
      EXPECT_EQ(c.action, want.action);
    }
  }

  // The last two menus have no control name but do have a status text; the first five are the
  // other way round.
  const std::tuple<const char*, const char*, const char*> menus[] = {
      {"&File", "?FILEMENU", ""},       {"&Edit", "?EDITMENU", ""},
      {"&Browse", "?BROWSE", ""},       {"&Functions", "?FUNCTIONS", ""},
      {"&Reports", "?REPORTS", ""},     {"&Window", "", "Create and Arrange windows"},
      {"&Help", "", "Windows Help"},
  };
  ASSERT_EQ(d.menuBar.size(), std::size(menus));
  for (size_t i = 0; i < d.menuBar.size(); ++i) {
    EXPECT_EQ(d.menuBar[i].text, std::get<0>(menus[i]));
    EXPECT_EQ(d.menuBar[i].name, std::get<1>(menus[i]));
    EXPECT_EQ(d.menuBar[i].statusText, std::get<2>(menus[i]));
  }
}

TEST(FrameDescription, ToolbarAndStatusZones) {
  struct Tool {
    const char* control;
    int number;
    const char* tip;
    const char* icon;
    const char* text;
  };
  // Listed in toolbar order, which is not number order: 3006 comes first and 3001 ninth. The
  // navigation buttons have an icon and a tip but no text, the frame's own three a text but
  // neither icon nor tip.
  const Tool tools[] = {
      {"?TOOLBAR:TOP", 3006, "Go to the First Page", "VCRFIRST.ICO", ""},
      {"?TOOLBAR:PAGEUP", 3008, "Go to the Prior Page", "VCRPRIOR.ICO", ""},
      {"?TOOLBAR:UP", 3010, "Go to the Prior Record", "VCRUP.ICO", ""},
      {"?TOOLBAR:LOCATE", 3011, "Locate record", "FIND.ICO", ""},
      {"?TOOLBAR:DOWN", 3009, "Go to the Next Record", "VCRDOWN.ICO", ""},
      {"?TOOLBAR:PAGEDOWN", 3007, "Go to the Next Page", "VCRNEXT.ICO", ""},
      {"?TOOLBAR:BOTTOM", 3005, "Go to the Last Page", "VCRLAST.ICO", ""},
      {"?TOOLBAR:SELECT", 3004, "Select This Record", "MARK.ICO", ""},
      {"?TOOLBAR:INSERT", 3001, "Insert a New Record", "INSERT.ICO", ""},
      {"?TOOLBAR:CHANGE", 3002, "Edit This Record", "EDIT.ICO", ""},
      {"?TOOLBAR:DELETE", 3003, "Delete This Record", "DELETE.ICO", ""},
      {"?TOOLBAR:HISTORY", 3012, "Previous value", "DITTO.ICO", ""},
      {"?TOOLBAR:HELP", 3013, "Get Help", "HELP.ICO", ""},
      {"?BUTTON16", 3014, "", "", "Process Dict."},
      {"?BUTTON15", 3015, "", "", "Report Generator"},
      {"?CLOSEBUTTON", 3016, "", "", "Close"},
  };
  // numberControls() is not called here, so the numbers must already be set when mainFrame()
  // returns.
  WindowDesc d = mainFrame();
  ASSERT_EQ(d.toolbar.size(), std::size(tools));
  for (size_t i = 0; i < d.toolbar.size(); ++i) {
    const ControlDesc& c = d.toolbar[i];
    SCOPED_TRACE(tools[i].control);
    EXPECT_EQ(c.name, tools[i].control);
    EXPECT_EQ(c.number, tools[i].number);
    EXPECT_EQ(c.tipText, tools[i].tip);
    EXPECT_EQ(c.iconFile, tools[i].icon);
    EXPECT_EQ(c.text, tools[i].text);
  }
  EXPECT_EQ(d.toolbar.back().action, StdAction::Close);
  EXPECT_EQ(d.statusZones, (std::vector<int>{-1, 80, 120, 45}));
}

// Runs Main for each test with an empty procedure table, a clock the test can move, and no help
// requests left from earlier tests. A test that wants a procedure to be found installs it itself.
class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock reads the members at each call, so a test moves time by assigning day or clock. It
    // is set before Main starts, so the first date and time shown are already the test's.
    rt::setTestClock([this] { return std::make_pair(day, clock); });
    installProcedures({});
    clearHelpRequests();
    // mainEnded turns true only after Main has returned, which lets a test tell a finished
    // procedure from a closed window.
    start([this] {
      Main();
      mainEnded = true;
    });
  }
  // The user finishes first, while the table and the clock are still in place. The clock has to be
  // removed because its lambda captures this fixture, which is destroyed after the test.
  void TearDown() override {
    user.finish();
    installProcedures({});
    rt::setTestClock(nullptr);
  }

  int64_t day = rt::dayNumber(2026, 10, 4);
  int64_t clock = rt::clockValue(14, 5, 0);
  bool mainEnded = false;
  // Declared before user, which is built on it; members are destroyed in reverse order, so the
  // backend outlives its user.
  HeadlessBackend ui;
  ScriptedUser user{ui};
};

TEST_F(FrameTest, ShowsTheClockAndTicksItOnTheTimer) {
  auto f = user.waitForWindow(kFrameTitle);
  EXPECT_EQ(f.timer(), 100);
  // Zones count from 1 here: the date is in the third and the time in the last of the four. 14:05
  // is shown as " 2:05PM", with a space that keeps it as wide as "12:01AM".
  EXPECT_EQ(f.status(3), "Sunday, October 4, 2026");
  EXPECT_EQ(f.status(4), " 2:05PM");
  // Moves both date and time, as the tick must refresh the two zones: one minute past midnight is
  // 12:01AM on Monday.
  day += 1;  // past midnight
  clock = rt::clockValue(0, 1, 0);
  f.tick();
  EXPECT_EQ(f.status(3), "Monday, October 5, 2026");
  EXPECT_EQ(f.status(4), "12:01AM");
}

// Items whose procedures this build lacks say so; the ones it has start on
// threads of their own.
TEST_F(FrameTest, ItemsStartTheirProceduresOrSayTheyAreNotAvailable) {
  // Two controls may start the same procedure: ?FUNCTIONSLOADADICTIONARY and ?BUTTON16 both lead
  // to LoadDictionary.
  const std::pair<const char*, const char*> starts[] = {
      {"?BROWSEFILESFILE", "BrowseFilesFile"},
      {"?BROWSEKEYSFILE", "BrowseKeysFile"},
      {"?BROWSEKEYFIELDS", "BrowseKeyFieldsFile"},
      {"?BROWSEFIELDS", "BrowseFieldsFile"},
      {"?BROWSEFILEDDF", "BrowseFileDDF"},
      {"?BROWSEFIELDSDDF", "BrowseFieldsDDF"},
      {"?BROWSEINDEXESDDF", "BrowseIndexesDDF"},
      {"?BROWSEREPORTSPECIFICATIONMASTER", "BrowseReportSpecs"},
      {"?BROWSEREPORTSPECIFICATIONDETAILS", "BrowseReportDetails"},
      {"?FUNCTIONSFINDDUPLICATEFIELDNAMES", "FindDuplicateFieldNames"},
      {"?FUNCTIONSFINDINVALIDBTRIEVEDATATYPES", "FindInvalidBtrieveTypes"},
      {"?FUNCTIONSLOADADICTIONARY", "LoadDictionary"},
      {"?FUNCTIONSCREATEDDFFILES", "CreateDDFFiles"},
      {"?REPORTSFILEDEFINITION", "ReportFields"},
      {"?BUTTON16", "LoadDictionary"},
      {"?BUTTON15", "ReportSpecEditor"},
  };
  auto f = user.waitForWindow(kFrameTitle);
  // SetUp left the table empty, so each press ends in a message that names the procedure:
  // ?BUTTON15 gives "ReportSpecEditor is not available yet in this build." Each message is
  // answered before the next press.
  for (const auto& [control, procedure] : starts) {
    SCOPED_TRACE(control);
    f.press(control);
    const MessageRequest& m = user.message();
    EXPECT_EQ(m.text, procedure + std::string(" is not available yet in this build."));
    user.answer(Ok);
  }

  // With the procedure in the table: a window of its own, on a new thread.
  std::vector<ThreadId> threads;
  // This replacement notes its thread and then stays in its accept loop, so the first instance is
  // still running when the second one starts.
  installProcedures({{"LoadDictionary", [&] {
                        threads.push_back(thisThread());
                        Window w(WindowDesc("Started"));
                        w.open();
                        while (w.accept()) {
                        }
                      }}});
  f.press("?BUTTON16");
  f.press("?FUNCTIONSLOADADICTIONARY");  // a second instance
  // A start returns at once, so the new threads must get their turn before the list is read.
  user.settle();
  ASSERT_EQ(threads.size(), 2u);
  EXPECT_NE(threads[0], threads[1]);
  // Neither instance may run on the frame's thread, where its accept loop would hold up the frame.
  EXPECT_NE(threads[0], ui.window(f.id())->thread);
  EXPECT_TRUE(ui.dialogs().empty());
}

TEST_F(FrameTest, HelpItemsOpenOurHelpPage) {
  auto f = user.waitForWindow(kFrameTitle);
  // These items have no standard action; the frame itself turns each into a help topic, and with
  // no viewer the requests are recorded in the order pressed.
  f.press("?HELPINDEX");
  f.press("?HELPSEARCH");
  f.press("?HELPONHELP");
  std::string page = programDirectory() + "/mvek.html";
  EXPECT_EQ(helpRequests(), (std::vector<std::string>{page + "#contents", page + "#index", page + "#using-help"}));
}

TEST_F(FrameTest, NavigationButtonsReachTheActiveChildOnly) {
  auto f = user.waitForWindow(kFrameTitle);
  // The button has no child window to act on yet, and pressing it must not bring up a message
  // either.
  f.press("?TOOLBAR:DOWN");  // only the frame: no effect
  EXPECT_TRUE(ui.dialogs().empty());

  std::vector<int> got;
  // The child needs a thread of its own, because its accept loop does not return until the window
  // closes.
  start([&] {
    Window w(WindowDesc("Child"));
    w.open();
    while (auto e = w.accept())
      if (e.kind == EventKind::Accepted) got.push_back(e.control);
  });
  // Navigation goes to the active window, so the child is activated before the buttons are
  // pressed.
  user.waitForWindow("Child").activate();
  f.press("?TOOLBAR:DOWN");
  f.press("?TOOLBAR:INSERT");
  user.settle();
  // The child receives the presses as its own accepted events, carrying the navigation numbers, in
  // the order they were made.
  EXPECT_EQ(got, (std::vector<int>{nav::Down, nav::Insert}));
}

TEST_F(FrameTest, StandardItemsAreLeftToTheRuntimeAndCloseEndsMain) {
  auto f = user.waitForWindow(kFrameTitle);
  f.press("?TILE");
  f.press("?CASCADE");
  f.press("?ARRANGE");
  // The backend records the arranging actions by name, which shows that the frame passed them on.
  EXPECT_EQ(ui.actions(), (std::vector<std::string>{"Tile", "Cascade", "Arrange"}));
  f.press("?CLOSEBUTTON");
  // Main ends on its own thread, so the test waits for the flag instead of reading it right after
  // the press.
  user.waitUntil([&] { return mainEnded; }, "Main returning");
  EXPECT_FALSE(user.isOpen(kFrameTitle));
}

// ------------------------------------------------------------ start-up --

TEST(StartUp, RegistersTheFileManagersInOrderAndOpensTheSettings) {
  // Must exist before Services, whose constructor throws std::logic_error without a backend.
  HeadlessBackend ui;
  {
    Services s;
    std::vector<std::string> labels;
    for (const auto* fm : rt::registeredFiles()) labels.push_back(fm->layout().label);
    // The order is part of the check: file managers are registered in declaration order, so a new
    // file has to be added here at its own place.
    EXPECT_EQ(labels, (std::vector<std::string>{"DbMaster", "DbFiles", "DbFields", "DDFDICT", "DbKeys",
                                                 "DbKeyFields", "FileDDF", "IndexDDF", "FieldDDF",
                                                 "VekMaster", "VekDetail", "VekHdgs"}));
    EXPECT_TRUE(rt::settings().isOpen());
    EXPECT_EQ(rt::settings().path(), programDirectory() + "/mvek.INI");
    EXPECT_EQ(helpFile(), programDirectory() + "/mvek.html");
  }
  // The scope above has ended, so the destructor has closed the settings and shut down the files.
  EXPECT_TRUE(rt::registeredFiles().empty());
  EXPECT_FALSE(rt::settings().isOpen());
}

// The drag setting: on at start is off for the run and on again at exit;
// off at start, or a setting that cannot be read or written, is left alone.
TEST(StartUp, DragSettingRule) {
  // What a run should do to the setting: its value while Services lives, its value afterwards, and
  // how many writes were made in total.
  struct Case {
    bool onAtStart;
    bool failing;
    bool duringRun;
    bool atExit;
    int writes;
  };
  // In the first row the setting is switched off at start and on again at exit, which makes 2
  // writes. The second finds it off already and the third cannot change it, so both count 0.
  const Case cases[] = {
      {true, false, false, true, 2},
      {false, false, false, false, 0},
      {true, true, true, true, 0},
  };
  HeadlessBackend ui;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "on " << c.onAtStart << " failing " << c.failing);
    MemoryDragSetting setting;
    setting.on = c.onAtStart;
    setting.failing = c.failing;
    // Has to come before Services, whose constructor applies the rule. It is taken back at the end
    // of each pass because setting is local to the loop body.
    useDragSetting(&setting);
    {
      Services s;
      EXPECT_EQ(setting.on, c.duringRun);
    }
    EXPECT_EQ(setting.on, c.atExit);
    EXPECT_EQ(setting.writes, c.writes);
    useDragSetting(nullptr);
  }

  // Readable but not writable at start: nothing is restored at exit.
  struct WriteFails : MemoryDragSetting {
    // Refuses each write, while reading still works as in the base.
    bool set(bool) override { return false; }
  } stubborn;
  useDragSetting(&stubborn);
  // Used without Services so that wasOn() can be asked directly. It must stay false after the
  // refused write, as it decides whether exit has anything to turn back on.
  DragRule rule;
  rule.atStart();
  EXPECT_FALSE(rule.wasOn());
  useDragSetting(nullptr);
}

}  // namespace
}  // namespace mvek
