// The invoice program's start-up, frame, splash and about windows on the
// headless backend.
#include "invoice/data/files.h"
#include "invoice/shell/frame.h"
#include "invoice/shell/procedure_table.h"
#include "invoice/shell/procedures.h"
#include "invoice/shell/splash.h"
#include "invoice/shell/startup.h"
#include "runtime/app/command_line.h"
#include "runtime/app/help_page.h"
#include "runtime/app/settings.h"
#include "runtime/core/datetime.h"
#include "runtime/files/file.h"
#include "runtime/ui/headless/headless.h"
#include "runtime/ui/request.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace inv {
namespace {

using namespace rt::ui;
using rt::ui::headless::HeadlessBackend;
using rt::ui::headless::ScriptedUser;
namespace fs = std::filesystem;

// ------------------------------------------------------------- the frame --

TEST(FrameDescription, MenusAndToolbarCarryTheirControlsNumbersMessagesAndActions) {
  struct Item {
    const char* menu;
    const char* text;  // "-" a separator
    const char* control;
    int number;
    const char* message;
    StdAction action;
  };
  const Item items[] = {
      {"&File", "&Print Setup ...", "?PRINTSETUP", -1, "Setup printer", StdAction::PrintSetup},
      {"&File", "-", "", 0, "", StdAction::None},
      {"&File", "E&xit", "?EXIT", -2, "Exit this application", StdAction::Close},
      {"&Edit", "Cu&t", "?CUT", -3, "Remove item to Windows Clipboard", StdAction::Cut},
      {"&Edit", "&Copy", "?COPY", -4, "Copy item to Windows Clipboard", StdAction::Copy},
      {"&Edit", "&Paste", "?PASTE", -5, "Paste contents of Windows Clipboard", StdAction::Paste},
      {"&Browse", "Customer's Information", "?BROWSECUSTOMERS", -6, "Browse Customer's Information", StdAction::None},
      {"&Browse", "All Customer's Orders", "?BROWSEALLORDERS", -7, "Browse All Orders", StdAction::None},
      {"&Browse", "Product's Information", "?BROWSEPRODUCTS", -8, "Browse Product's Information", StdAction::None},
      {"&MVEK Examples", "Customer List", "?MVEKEXAMPLESCUSTOMERLIST", -10, "", StdAction::None},
      {"&MVEK Examples", "Orders By Customer", "?MVEKEXAMPLESORDERSBYCUSTOMER", -11, "", StdAction::None},
      {"&MVEK Examples", "Product List", "?MVEKEXAMPLESPRODUCTLIST", -12, "", StdAction::None},
      {"&MVEK Examples", "Test Four Total Levels", "?MVEKEXAMPLESTESTFOURTOTALLEVELS", -13, "", StdAction::None},
      {"&Maintenance", "&Update Company File", "?UPDATECOMPANYFILE", -15, "", StdAction::None},
      {"&Window", "T&ile", "?TILE", -16, "Make all open windows visible", StdAction::Tile},
      {"&Window", "&Cascade", "?CASCADE", -17, "Stack all open windows", StdAction::Cascade},
      {"&Window", "&Arrange Icons", "?ARRANGE", -18, "Align all window icons", StdAction::Arrange},
      {"&Window", "(window list)", "", 0, "", StdAction::None},
      {"&Help", "&Contents", "?HELPINDEX", -19, "View the contents of the help file", StdAction::None},
      {"&Help", "&Search for Help On...", "?HELPSEARCH", -20, "Search for help on a subject", StdAction::None},
      {"&Help", "&How to Use Help", "?HELPONHELP", -21, "How to use Windows Help", StdAction::None},
      {"&Help", "-", "", 0, "", StdAction::None},
      {"&Help", "&About Order-Entry Invoice System...", "?HELPABOUT", -22, "Information about the Author",
       StdAction::None},
  };
  WindowDesc d = mainFrame();
  d.numberControls();
  EXPECT_EQ(d.title, "Order Entry & Invoice Manager");
  EXPECT_EQ(d.kind, WindowKind::Frame);
  EXPECT_EQ(d.iconFile, "ORDER.ICO");
  EXPECT_EQ(d.wallpaperFile, "Invoice.bmp");
  EXPECT_EQ(d.helpContext, "~MainToolBar");
  EXPECT_EQ(d.statusZones, (std::vector<int>{-1, 80, 120, 45}));

  // The headings: named ones are numbered, the others not.
  const std::tuple<const char*, const char*, int, const char*> menus[] = {
      {"&File", "", 0, ""}, {"&Edit", "", 0, ""}, {"&Browse", "", 0, ""},
      {"&MVEK Examples", "?MVEKEXAMPLES", -9, ""}, {"&Maintenance", "?MAINTENANCE", -14, ""},
      {"&Window", "", 0, "Create and Arrange windows"}, {"&Help", "", 0, "Windows Help"},
  };
  ASSERT_EQ(d.menuBar.size(), std::size(menus));
  size_t at = 0;
  for (size_t m = 0; m < d.menuBar.size(); ++m) {
    const ControlDesc& menu = d.menuBar[m];
    auto [text, name, number, message] = menus[m];
    EXPECT_EQ(menu.text, text);
    EXPECT_EQ(menu.name, name);
    EXPECT_EQ(menu.number, number) << text;
    EXPECT_EQ(menu.statusText, message);
    for (const ControlDesc& c : menu.children) {
      ASSERT_LT(at, std::size(items));
      const Item& want = items[at++];
      SCOPED_TRACE(want.text);
      EXPECT_EQ(menu.text, want.menu);
      if (std::string(want.text) == "-") {
        EXPECT_EQ(c.kind, ControlKind::Separator);
      } else if (std::string(want.text) == "(window list)") {
        EXPECT_EQ(c.kind, ControlKind::WindowList);
      } else {
        EXPECT_EQ(c.text, want.text);
        EXPECT_EQ(c.name, want.control);
        EXPECT_EQ(c.number, want.number);
        EXPECT_EQ(c.statusText, want.message);
        EXPECT_EQ(c.action, want.action);
      }
    }
  }
  EXPECT_EQ(at, std::size(items));

  struct Tool {
    const char* control;
    int number;
    const char* tip;
    const char* icon;
  };
  const Tool tools[] = {
      {"?EXIT:2", -23, "Exit Application", "EXITS.ICO"},
      {"?ORDBUTTON", -24, "Browse All Customer's Orders", "BOOKS.ICO"},
      {"?PROBUTTON", -25, "Browse Products Information", "FLOW04.ICO"},
      {"?CUSBUTTON", -26, "Browse Customer Information", "CUSTOMER.ICO"},
      {"?TOOLBAR:HELP", nav::Help, "Get Help", "HELP.ICO"},
      {"?TOOLBAR:HISTORY", nav::History, "Previous value", "DITTO.ICO"},
      {"?TOOLBAR:DELETE", nav::Delete, "Delete This Record", "DELETE.ICO"},
      {"?TOOLBAR:CHANGE", nav::Change, "Edit This Record", "EDIT.ICO"},
      {"?TOOLBAR:INSERT", nav::Insert, "Insert a New Record", "INSERT.ICO"},
      {"?TOOLBAR:SELECT", nav::Select, "Select This Record", "MARK.ICO"},
      {"?TOOLBAR:BOTTOM", nav::Bottom, "Go to the Last Page", "VCRLAST.ICO"},
      {"?TOOLBAR:PAGEDOWN", nav::PageDown, "Go to the Next Page", "VCRNEXT.ICO"},
      {"?TOOLBAR:DOWN", nav::Down, "Go to the Next Record", "VCRDOWN.ICO"},
      {"?TOOLBAR:LOCATE", nav::Locate, "Locate record", "FIND.ICO"},
      {"?TOOLBAR:UP", nav::Up, "Go to the Prior Record", "VCRUP.ICO"},
      {"?TOOLBAR:PAGEUP", nav::PageUp, "Go to the Prior Page", "VCRPRIOR.ICO"},
      {"?TOOLBAR:TOP", nav::Top, "Go to the First Page", "VCRFIRST.ICO"},
  };
  ASSERT_EQ(d.toolbar.size(), std::size(tools));
  for (size_t i = 0; i < std::size(tools); ++i) {
    SCOPED_TRACE(tools[i].control);
    const ControlDesc& c = d.toolbar[i];
    EXPECT_EQ(c.name, tools[i].control);
    EXPECT_EQ(c.number, tools[i].number);
    EXPECT_EQ(c.tipText, tools[i].tip);
    EXPECT_EQ(c.iconFile, tools[i].icon);
  }
  EXPECT_EQ(d.toolbar[0].action, StdAction::Close);
}

// A fresh working directory with the headless backend and a scripted user.
struct ShellTest : ::testing::Test {
  fs::path home, dir;
  HeadlessBackend ui;
  ScriptedUser user{ui};
  int64_t day = rt::dayNumber(2026, 10, 4);
  int64_t clock = rt::clockValue(14, 5, 0);
  bool mainEnded = false;
  rt::ui::MemoryDragSetting drag;

  ShellTest() {
    home = fs::current_path();
    dir = fs::temp_directory_path() /
          ("inv_shell_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::current_path(dir);
    rt::setTestClock([this] { return std::make_pair(day, clock); });
    rt::installProcedures({});
    rt::clearHelpPageRequests();
    rt::ui::useDragSetting(&drag);
  }
  ~ShellTest() override {
    user.finish();
    rt::installProcedures({});
    rt::ui::useDragSetting(nullptr);
    rt::setTestClock(nullptr);
    fs::current_path(home);
    fs::remove_all(dir);
  }

  // The program as the desktop runs it: start-up, Main, shut-down.
  void startProgram() {
    mainEnded = false;
    start(withServices([this] {
      Main();
      mainEnded = true;
    }));
  }
  void exitProgram() {
    user.window(kFrameTitle).press("?EXIT:2");
    user.waitUntil([&] { return mainEnded; }, "Main returning");
    user.settle();
  }
  // A stand-in for UpdateCompany (built elsewhere): records the request it
  // took and inserts a record when asked to.
  std::vector<std::pair<rt::Request, ThreadId>> companyCalls;
  std::vector<bool> frameOpenAtCompany;
  void installCompanyForm() {
    rt::installProcedures({{"UpdateCompany", [this] {
                              rt::Request r = rt::takeRequest();
                              companyCalls.push_back({r, thisThread()});
                              frameOpenAtCompany.push_back(ui.windowTitled(kFrameTitle) != nullptr);
                              if (r == rt::Request::Insert) {
                                company().open();
                                COM = {};
                                COM.Name = "Seaside Supplies";
                                company().insert();
                                company().close();
                              }
                            }}});
  }
};

TEST_F(ShellTest, TheFirstStartCreatesTheFilesAndAsksForTheCompanyTheNextKeepsThem) {
  installCompanyForm();
  startProgram();
  user.waitForWindow(kFrameTitle);
  ASSERT_EQ(companyCalls.size(), 1u);
  EXPECT_EQ(companyCalls[0].first, rt::Request::Insert);
  EXPECT_FALSE(frameOpenAtCompany[0]);  // the company's details come before anything else
  EXPECT_EQ(rt::globalRequest, rt::Request::None);
  for (const char* name : {"CUSTOMER.qzl", "Orders.qzl", "DETAIL.qzl", "PRODUCTS.qzl", "INVHIST.qzl", "COMPANY.qzl",
                           "STATES.qzl"})
    EXPECT_TRUE(fs::exists(name)) << name;
  EXPECT_EQ(COM.Name.str(), "Seaside Supplies");
  std::vector<std::string> labels;
  for (const auto* fm : rt::registeredFiles()) labels.push_back(fm->layout().label);
  EXPECT_EQ(labels, (std::vector<std::string>{"States", "Company", "Products", "InvHist", "Detail", "Orders",
                                               "Customers"}));
  EXPECT_TRUE(rt::settings().isOpen());
  EXPECT_EQ(fs::absolute(rt::settings().path()), dir / "Invoice.ini");
  EXPECT_FALSE(drag.on);  // off while the program runs
  exitProgram();
  EXPECT_TRUE(drag.on);
  EXPECT_TRUE(rt::registeredFiles().empty());

  // The second start reads the record into COM and asks nothing.
  COM = {};
  startProgram();
  user.waitForWindow(kFrameTitle);
  EXPECT_EQ(companyCalls.size(), 1u);
  EXPECT_EQ(COM.Name.str(), "Seaside Supplies");
  exitProgram();
}

TEST_F(ShellTest, WithoutTheCompanyFormTheFirstStartSaysSoAndGoesOn) {
  COM.Name = "left over";
  startProgram();
  EXPECT_EQ(user.message().text, "UpdateCompany is not available yet in this build.");
  EXPECT_FALSE(user.isOpen(kFrameTitle));  // the frame waits for the company step
  user.answer(Ok);
  user.waitForWindow(kFrameTitle);
  EXPECT_TRUE(fs::exists("COMPANY.qzl"));
  EXPECT_TRUE(COM.Name.blank());
  EXPECT_EQ(rt::globalRequest, rt::Request::None);
  exitProgram();
}

TEST_F(ShellTest, TheClockShowsTheWeekdayDateAndTimeAndTicks) {
  installCompanyForm();
  startProgram();
  auto f = user.waitForWindow(kFrameTitle);
  EXPECT_EQ(f.timer(), 100);
  EXPECT_EQ(f.status(3), "Sunday, October 4, 2026");
  EXPECT_EQ(f.status(4), " 2:05PM");
  day += 1;
  clock = rt::clockValue(0, 1, 0);
  f.tick();
  EXPECT_EQ(f.status(3), "Monday, October 5, 2026");
  EXPECT_EQ(f.status(4), "12:01AM");
  exitProgram();
}

// The splash opens with the frame and closes on the first of: its timer,
// a click into it, the loss of the focus, the first menu or toolbar choice.
TEST_F(ShellTest, TheSplashClosesOnItsTimerAClickTheFocusLeavingOrTheFirstChoice) {
  installCompanyForm();
  enum How { Timer, LeftClick, DoubleClick, RightClick, FrameClicked, MenuChoice, ToolbarChoice };
  for (How how : {Timer, LeftClick, DoubleClick, RightClick, FrameClicked, MenuChoice, ToolbarChoice}) {
    SCOPED_TRACE(how);
    startProgram();
    auto f = user.waitForWindow(kFrameTitle);
    auto s = user.waitForWindow(kSplashTitle);
    EXPECT_EQ(s.timer(), 500);
    EXPECT_NE(s.info().thread, f.info().thread);
    switch (how) {
      case Timer: s.tick(); break;
      case LeftClick: s.key(key::MouseLeft); break;
      case DoubleClick: s.key(key::MouseLeft2); break;
      case RightClick: s.key(key::MouseRight); break;
      case FrameClicked: f.activate(); break;
      case MenuChoice: f.press("?HELPINDEX"); break;
      case ToolbarChoice: f.press("?TOOLBAR:TOP"); break;
    }
    user.settle();
    EXPECT_FALSE(user.isOpen(kSplashTitle));
    exitProgram();
  }
}

TEST_F(ShellTest, ItemsStartTheirProceduresOrSayTheyAreNotAvailable) {
  installCompanyForm();
  startProgram();
  auto f = user.waitForWindow(kFrameTitle);
  user.waitForWindow(kSplashTitle).tick();
  const std::pair<const char*, const char*> starts[] = {
      {"?BROWSECUSTOMERS", "BrowseCustomers"},
      {"?CUSBUTTON", "BrowseCustomers"},
      {"?BROWSEALLORDERS", "BrowseAllOrders"},
      {"?ORDBUTTON", "BrowseAllOrders"},
      {"?BROWSEPRODUCTS", "BrowseProducts"},
      {"?PROBUTTON", "BrowseProducts"},
      {"?MVEKEXAMPLESCUSTOMERLIST", "CustomerListReport"},
      {"?MVEKEXAMPLESORDERSBYCUSTOMER", "OrdersByCustomerReport"},
      {"?MVEKEXAMPLESPRODUCTLIST", "ProductListReport"},
      {"?MVEKEXAMPLESTESTFOURTOTALLEVELS", "FourTotalLevelsReport"},
      {"?HELPABOUT", "AboutAuthor"},
  };
  for (const auto& [control, procedure] : starts) {
    SCOPED_TRACE(control);
    f.press(control);
    const MessageRequest& m = user.message();
    EXPECT_EQ(m.text, procedure + std::string(" is not available yet in this build."));
    EXPECT_EQ(m.caption, kFrameTitle);
    user.answer(Ok);
  }

  // In the table: each choice on a new thread of its own, with its stack.
  std::vector<std::pair<std::string, ThreadId>> ran;
  std::vector<rt::ProcedureEntry> table;
  for (const auto& [control, procedure] : starts)
    table.push_back({procedure, [&ran, p = std::string(procedure)] { ran.push_back({p, thisThread()}); }});
  rt::installProcedures(table);
  for (const auto& [control, procedure] : starts) {
    f.press(control);
    EXPECT_EQ(procedureOf(control).stack, std::string(procedure).find("Report") != std::string::npos ||
                                                  std::string(procedure) == "AboutAuthor"
                                              ? kReportStack
                                              : kBrowseStack)
        << control;
  }
  user.settle();
  ASSERT_EQ(ran.size(), std::size(starts));
  for (size_t i = 0; i < ran.size(); ++i) {
    EXPECT_EQ(ran[i].first, starts[i].second);
    EXPECT_NE(ran[i].second, f.info().thread);
    if (i) {
      EXPECT_NE(ran[i].second, ran[i - 1].second);
    }
  }
  EXPECT_TRUE(ui.dialogs().empty());
  rt::installProcedures({});
  exitProgram();
}

TEST_F(ShellTest, UpdateCompanyRunsOnTheFramesThreadWithAChangeRequest) {
  installCompanyForm();
  startProgram();
  auto f = user.waitForWindow(kFrameTitle);
  f.press("?UPDATECOMPANYFILE");
  ASSERT_EQ(companyCalls.size(), 2u);  // the first at start-up
  EXPECT_EQ(companyCalls[1].first, rt::Request::Change);
  EXPECT_EQ(companyCalls[1].second, f.info().thread);
  exitProgram();
}

TEST_F(ShellTest, NavigationButtonsReachTheActiveChildOnlyAndHelpOpensOurPage) {
  installCompanyForm();
  startProgram();
  auto f = user.waitForWindow(kFrameTitle);
  user.waitForWindow(kSplashTitle).tick();
  f.press("?TOOLBAR:DOWN");  // only the frame: no effect
  EXPECT_TRUE(ui.dialogs().empty());
  std::vector<int> got;
  start([&] {
    Window w(WindowDesc("Child"));
    w.open();
    while (auto e = w.accept())
      if (e.kind == EventKind::Accepted) got.push_back(e.control);
  });
  user.waitForWindow("Child").activate();
  f.press("?TOOLBAR:DOWN");
  f.press("?TOOLBAR:INSERT");
  user.settle();
  EXPECT_EQ(got, (std::vector<int>{nav::Down, nav::Insert}));
  user.window("Child").close();

  f.press("?HELPINDEX");
  f.press("?HELPSEARCH");
  f.press("?HELPONHELP");
  const std::string page = helpPagePath();
  EXPECT_EQ(page, rt::programDirectory() + "/invoice.html");
  EXPECT_EQ(rt::helpPageRequests(),
            (std::vector<std::string>{page + "#contents", page + "#index", page + "#using-help"}));
  exitProgram();
}

TEST_F(ShellTest, TheAboutWindowClosesOnItsTimerOrAKey) {
  installCompanyForm();
  rt::installProcedures({{"AboutAuthor", AboutAuthor}, {"UpdateCompany", *rt::findProcedure("UpdateCompany")}});
  startProgram();
  auto f = user.waitForWindow(kFrameTitle);
  for (bool byKey : {false, true}) {
    f.press("?HELPABOUT");
    auto a = user.waitForWindow(kAboutTitle);
    EXPECT_EQ(a.timer(), 1000);
    EXPECT_EQ(a.info().desc.kind, WindowKind::Captionless);
    if (byKey) a.key(key::Esc);
    else a.tick();
    user.settle();
    EXPECT_FALSE(user.isOpen(kAboutTitle));
  }
  exitProgram();
}

// Each window's placement is written to Invoice.ini when it closes and
// applied when it opens again; a minimised window writes nothing.
TEST_F(ShellTest, PlacementsAreKeptInTheSettingsFile) {
  installCompanyForm();
  rt::installProcedures({{"AboutAuthor", AboutAuthor}, {"UpdateCompany", *rt::findProcedure("UpdateCompany")}});
  startProgram();
  auto f = user.waitForWindow(kFrameTitle);
  ui.setPlacement(f.id(), Placement{12, 34, 400, 250, false, false});
  auto s = user.waitForWindow(kSplashTitle);
  ui.setPlacement(s.id(), Placement{50, 60, 230, 92, false, false});
  s.tick();
  f.press("?HELPABOUT");
  auto a = user.waitForWindow(kAboutTitle);
  ui.setPlacement(a.id(), Placement{70, 80, 230, 120, false, true});  // minimised
  a.tick();
  user.settle();
  exitProgram();

  rt::IniFile ini;
  ASSERT_TRUE(ini.open((dir / "Invoice.ini").string()));
  const std::tuple<const char*, const char*, const char*> expected[] = {
      {"Main", "Maximize", "No"}, {"Main", "XPos", "12"}, {"Main", "YPos", "34"},
      {"Main", "Width", "400"}, {"Main", "Height", "250"},
      {"SplashScreen", "Maximize", "No"}, {"SplashScreen", "XPos", "50"}, {"SplashScreen", "YPos", "60"},
  };
  for (auto [section, key, value] : expected) EXPECT_EQ(ini.get(section, key), value) << section << " " << key;
  EXPECT_FALSE(ini.has("SplashScreen", "Width"));  // not resizable
  EXPECT_TRUE(ini.keys("AboutAuthor").empty());

  startProgram();
  f = user.waitForWindow(kFrameTitle);
  Placement p = ui.placement(f.id());
  EXPECT_EQ(std::make_tuple(p.x, p.y, p.w, p.h, p.maximized), std::make_tuple(12, 34, 400, 250, false));
  Placement sp = ui.placement(user.waitForWindow(kSplashTitle).id());
  EXPECT_EQ(std::make_pair(sp.x, sp.y), std::make_pair(50, 60));

  // Maximised: only "Maximize", and the next opening maximises.
  ui.setPlacement(f.id(), Placement{0, 0, 0, 0, true, false});
  exitProgram();
  ASSERT_TRUE(ini.open((dir / "Invoice.ini").string()));
  EXPECT_EQ(ini.get("Main", "Maximize"), "Yes");
  startProgram();
  EXPECT_TRUE(ui.placement(user.waitForWindow(kFrameTitle).id()).maximized);
  exitProgram();
}

// Exit with windows open on other threads: each of them ends (a form's
// reserved record given up) before the files close.
TEST_F(ShellTest, ExitEndsTheOtherWindowsBeforeTheFilesClose) {
  installCompanyForm();
  std::vector<rt::ProcedureEntry> table = procedureTable();
  std::erase_if(table, [](const rt::ProcedureEntry& e) { return e.name == "UpdateCompany"; });
  table.push_back({"UpdateCompany", *rt::findProcedure("UpdateCompany")});
  rt::installProcedures(table);
  startProgram();
  auto f = user.waitForWindow(kFrameTitle);
  user.waitForWindow(kSplashTitle).tick();
  CUS = {};
  CUS.CustNumber = 1;
  CUS.LastName = "Smith";
  ASSERT_EQ(customers().open(), rt::Level::Benign);
  ASSERT_TRUE(customers().file().add());
  customers().close();
  // Two customer browses: one with the customer's orders and a new
  // order's form over them, the other with a new customer's form.
  f.press("?BROWSECUSTOMERS");
  user.waitForWindow("Browse Customers").press("?BOBUTTON");
  user.waitForWindow("Browse Orders for a Customer").press("?INSERT:3");
  user.waitForWindow("Adding a Orders Record");
  f.press("?BROWSECUSTOMERS");
  user.waitForWindow("Browse Customers").press("?INSERT:3");  // the second: the first waits for its orders
  user.waitForWindow("Adding a Customers Record");
  exitProgram();
  EXPECT_TRUE(ui.windows().empty());
  EXPECT_TRUE(ui.dialogs().empty());
  auto records = [](const rt::Layout& l, auto rec, const char* name) {
    rt::File file(l, &rec, rt::Driver::Native, name);
    EXPECT_TRUE(file.open(rt::ReadOnlyDenyNone)) << name;
    return file.records();
  };
  EXPECT_EQ(records(customersLayout(), CustomersRec{}, "CUSTOMER.qzl"), 1);
  EXPECT_EQ(records(ordersLayout(), OrdersRec{}, "Orders.qzl"), 0);
}

// Every window of the program has its section on the help page, under its
// procedure's name and under its help context.
TEST(HelpPage, EveryWindowHasItsSection) {
  std::ifstream in(std::string(MVEK_SOURCE) + "/invoice/shell/help/invoice.html");
  ASSERT_TRUE(in) << "help page missing";
  std::stringstream page;
  page << in.rdbuf();
  const char* const windows[] = {
      "Main", "~MainToolBar", "SplashScreen", "AboutAuthor", "BrowseCustomers", "UpdateCustomers",
      "SelectStates", "~SelectaState", "BrowseOrders", "~BrowseOrdersforaCustomer", "UpdateOrders",
      "~UpdateOrder", "UpdateDetail", "SelectProducts", "~SelectaProduct", "BrowseProducts", "UpdateProducts",
      "UpdateCompany", "BrowseAllOrders", "~BrowseCustomersOrdersInTreeView", "CustomerListReport",
      "OrdersByCustomerReport", "ProductListReport", "FourTotalLevelsReport", "contents", "index", "using-help"};
  for (const char* w : windows)
    EXPECT_NE(page.str().find("id=\"" + rt::helpContextAnchor(w) + "\""), std::string::npos) << w;
}

}  // namespace
}  // namespace inv
