/*
 * Builds the main window and runs its event loop. A table links controls to the procedures they
 * start, so a menu item and a toolbar button for the same browse share one path: the loop gets the
 * control's name, procedureOf() looks it up, and the procedure starts with the listed stack.
 * Company update and help are handled in the loop itself. The order of the tests in the loop
 * matters, since the splash, the window's placement and the shared frame handling come before the
 * program's own choices.
 */
#include "invoice/shell/frame.h"

#include "invoice/shell/procedures.h"
#include "invoice/shell/splash.h"
#include "runtime/app/error_manager.h"
#include "runtime/app/help_page.h"
#include "runtime/app/settings.h"
#include "runtime/ui/frame.h"
#include "runtime/ui/request.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"

namespace inv {

using namespace rt::ui;

namespace {

struct StartEntry {
  const char* control;
  const char* procedure;
  size_t stack;
};
// A control that should start a procedure needs an entry here as well as its place in mainFrame(),
// and the two names must agree. The company update is left out because it does not run on a thread
// of its own.
constexpr StartEntry kStarts[] = {
    {"?BROWSECUSTOMERS", "BrowseCustomers", kBrowseStack},
    {"?CUSBUTTON", "BrowseCustomers", kBrowseStack},
    {"?BROWSEALLORDERS", "BrowseAllOrders", kBrowseStack},
    {"?ORDBUTTON", "BrowseAllOrders", kBrowseStack},
    {"?BROWSEPRODUCTS", "BrowseProducts", kBrowseStack},
    {"?PROBUTTON", "BrowseProducts", kBrowseStack},
    {"?MVEKEXAMPLESCUSTOMERLIST", "CustomerListReport", kReportStack},
    {"?MVEKEXAMPLESORDERSBYCUSTOMER", "OrdersByCustomerReport", kReportStack},
    {"?MVEKEXAMPLESPRODUCTLIST", "ProductListReport", kReportStack},
    {"?MVEKEXAMPLESTESTFOURTOTALLEVELS", "FourTotalLevelsReport", kReportStack},
    {"?HELPABOUT", "AboutAuthor", kReportStack},
};

// The message defaults to empty, so items such as the report entries can leave it out.
ControlDesc item(std::string text, std::string name, std::string message = {}) {
  return ctl::item(std::move(text), std::move(name)).msg(std::move(message));
}

ControlDesc stdItem(std::string text, std::string name, std::string message, StdAction a) {
  return item(std::move(text), std::move(name), std::move(message)).standard(a);
}

ControlDesc tool(std::string name, std::string tip, std::string icon) {
  return ctl::button(std::move(name), "").tip(std::move(tip)).icon(std::move(icon));
}

}  // namespace

Start procedureOf(std::string_view control) {
  // The first match wins. The views returned point to string literals, so they stay valid after
  // the call; \"?CUSBUTTON\", for example, gives BrowseCustomers with kBrowseStack.
  for (const auto& s : kStarts)
    if (sameName(s.control, control)) return {s.procedure, s.stack};
  return {};
}

// Menu items and the named menus are numbered -1, -2 ... in this order, the
// toolbar's own buttons after them; the headings without a name and the
// separators get no number.
WindowDesc mainFrame() {
  WindowDesc d(kFrameTitle, WindowKind::Frame);
  d.at(0, 0, 560, 340).resizable().icon("ORDER.ICO").wallpaper("Invoice.bmp").help("~MainToolBar");

  d.menu(ctl::menu("&File")
             .add(stdItem("&Print Setup ...", "?PRINTSETUP", "Setup printer", StdAction::PrintSetup))
             .add(ctl::separator())
             .add(stdItem("E&xit", "?EXIT", "Exit this application", StdAction::Close)));
  d.menu(editMenu());
  d.menu(ctl::menu("&Browse")
             .add(item("Customer's Information", "?BROWSECUSTOMERS", "Browse Customer's Information"))
             .add(item("All Customer's Orders", "?BROWSEALLORDERS", "Browse All Orders"))
             .add(item("Product's Information", "?BROWSEPRODUCTS", "Browse Product's Information")));
  d.menu(ctl::menu("&MVEK Examples", "?MVEKEXAMPLES")
             .add(item("Customer List", "?MVEKEXAMPLESCUSTOMERLIST"))
             .add(item("Orders By Customer", "?MVEKEXAMPLESORDERSBYCUSTOMER"))
             .add(item("Product List", "?MVEKEXAMPLESPRODUCTLIST"))
             .add(item("Test Four Total Levels", "?MVEKEXAMPLESTESTFOURTOTALLEVELS")));
  d.menu(ctl::menu("&Maintenance", "?MAINTENANCE").add(item("&Update Company File", "?UPDATECOMPANYFILE")));
  d.menu(windowMenu());
  // The help items open our own help page, so the frame handles them itself.
  d.menu(helpMenu()
             .add(ctl::separator())
             .add(item("&About Order-Entry Invoice System...", "?HELPABOUT", "Information about the Author")));

  // The name differs from the menu's ?EXIT so that each control stays distinct. Both carry the
  // standard close action, so neither needs an entry in the start table.
  d.tool(tool("?EXIT:2", "Exit Application", "EXITS.ICO").standard(StdAction::Close));
  d.tool(tool("?ORDBUTTON", "Browse All Customer's Orders", "BOOKS.ICO"));
  d.tool(tool("?PROBUTTON", "Browse Products Information", "FLOW04.ICO"));
  d.tool(tool("?CUSBUTTON", "Browse Customer Information", "CUSTOMER.ICO"));
  // The buttons are added in the order of this list, which also decides their numbers.
  for (int n : {nav::Help, nav::History, nav::Delete, nav::Change, nav::Insert, nav::Select, nav::Bottom,
                nav::PageDown, nav::Down, nav::Locate, nav::Up, nav::PageUp, nav::Top})
    d.tool(ctl::navButton(n));

  d.status({-1, 80, 120, 45});
  return d;
}

void Main() {
  rt::ProcedureScope scope("Main");
  Window w(mainFrame());
  w.open();
  // The saved placement is applied to the window once it is open; the loop stores it under the
  // same key, "Main", when the window closes.
  rt::restorePlacement(w, "Main");
  w.setIcon("~Order.ico");
  frameOpened(w);
  ThreadId splash = 0;
  // The loop ends when accept() returns an empty event.
  while (auto e = w.accept()) {
    if (e.windowEvent(EventKind::OpenWindow)) {
      // The thread number is kept so that a later choice can close the splash; 0 means there is
      // none to close.
      splash = start(SplashScreen);
      continue;
    }
    // The first menu or toolbar choice closes the splash.
    if (e.kind == EventKind::Accepted && splash) {
      // The splash may have ended by itself, so the event is posted only to a living thread.
      // Setting splash to 0 afterwards makes this happen once, and the choice itself still goes on
      // to the tests below.
      if (alive(splash)) post(splash, Event(EventKind::CloseWindow));
      splash = 0;
    }
    if (e.windowEvent(EventKind::CloseWindow)) {
      // The placement is read while the window still exists.
      rt::keepPlacement(w, "Main");
      continue;
    }
    // The shared frame handling gets the event first, and a true result means that nothing is left
    // to do here.
    if (frameEvent(w, e)) continue;
    if (e.kind != EventKind::Accepted) continue;
    // A control without an entry gives an empty procedure name and falls through to the choices
    // handled in place.
    if (Start s = procedureOf(e.name); !s.procedure.empty()) {
      startProcedure(s.procedure, s.stack);
    } else if (e.accepted("?UPDATECOMPANYFILE")) {
      // The request must be set before the call, so that the form opens to change the company
      // record. The loop waits until the form returns.
      rt::globalRequest = rt::Request::Change;
      runProcedure("UpdateCompany");
    } else if (e.accepted("?HELPINDEX")) {
      rt::showHelpPage(rt::HelpTopic::Contents);
    } else if (e.accepted("?HELPSEARCH")) {
      rt::showHelpPage(rt::HelpTopic::Search);
    } else if (e.accepted("?HELPONHELP")) {
      rt::showHelpPage(rt::HelpTopic::UsingHelp);
    }
  }
}

}  // namespace inv
