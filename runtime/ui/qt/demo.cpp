// rt_qt_demo: a small program on the desktop backend, with a frame like the
// programs' own and a few child windows that use most kinds of control.
// scripts/screenshot.sh drives it to show what the backend draws.
#include "runtime/core/datetime.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/frame.h"
#include "runtime/ui/qt/qt_backend.h"
#include "runtime/ui/window.h"

#include <string>
#include <vector>

namespace {

using namespace rt;
using namespace rt::ui;

// Only builds the description; nothing is shown until Main makes a Window from the result and
// opens it. Items given a StdAction carry their behaviour in the description, while those without
// one do nothing until Main tests for their name, so a renamed item must be renamed in Main too.
WindowDesc frameDesc() {
  WindowDesc d("Runtime Desktop Demo", WindowKind::Frame);
  d.wallpaper("Invoice.bmp").icon("ORDER.ICO").timer(100).status({-1, 80, 120, 45});
  d.menu(ctl::menu("&File", "?FILEMENU")
             .add(ctl::item("P&rint Setup...", "?PRINTSETUP").msg("Setup Printer").standard(StdAction::PrintSetup))
             .add(ctl::separator())
             .add(ctl::item("E&xit", "?EXIT").msg("Exit this application").standard(StdAction::Close)));
  d.menu(ctl::menu("&Edit", "?EDITMENU")
             .add(ctl::item("Cu&t", "?CUT").msg("Remove item to Windows Clipboard").standard(StdAction::Cut))
             .add(ctl::item("&Copy", "?COPY").msg("Copy item to Windows Clipboard").standard(StdAction::Copy))
             .add(ctl::item("&Paste", "?PASTE").msg("Paste contents of Windows Clipboard").standard(StdAction::Paste)));
  // None of these five items has a standard action. Each name here has a matching accepted() test
  // in Main's event loop.
  d.menu(ctl::menu("&Demo", "?DEMOMENU")
             .add(ctl::item("Customer &Form", "?DEMOFORM").msg("A form with tabs, entries and a list"))
             .add(ctl::item("Orders &Tree", "?DEMOTREE").msg("A tree list with icons and colours"))
             .add(ctl::item("&Progress", "?DEMOPROGRESS").msg("A progress window"))
             .add(ctl::item("&Splash", "?DEMOSPLASH").msg("A window without caption"))
             .add(ctl::item("&Question", "?DEMOQUESTION").msg("A message box")));
  d.menu(ctl::menu("&Window").msg("Create and Arrange windows")
             .add(ctl::item("T&ile", "?TILE").msg("Make all open windows visible").standard(StdAction::Tile))
             .add(ctl::item("&Cascade", "?CASCADE").msg("Stack all open windows").standard(StdAction::Cascade))
             .add(ctl::item("&Arrange Icons", "?ARRANGE").msg("Align all window icons").standard(StdAction::Arrange))
             .add(ctl::windowList()));
  d.menu(ctl::menu("&Help").msg("Windows Help")
             .add(ctl::item("&Contents", "?HELPINDEX").msg("View the contents of the help file").standard(StdAction::HelpIndex)));
  // These buttons are identified by nav numbers, not names. CustomerForm compares e.control with
  // the same constants, so both sides have to use the nav set.
  for (int n : {nav::Top, nav::PageUp, nav::Up, nav::Locate, nav::Down, nav::PageDown, nav::Bottom, nav::Select,
                nav::Insert, nav::Change, nav::Delete, nav::History, nav::Help})
    d.tool(ctl::navButton(n));
  // A second way to reach the customer form: Main tests this name together with ?DEMOFORM.
  d.tool(ctl::button("?FORMBUTTON", "Customer Form").tip("Open the customer form"));
  d.tool(ctl::button("?CLOSEBUTTON", "Close").standard(StdAction::Close));
  return d;
}

// ------------------------------------------------------------- the form ----

struct Customer {
  // Starting values for the form's controls, which are bound to these fields.
  std::string first = "Ada", last = "Whitfield", company = "Northwind Tools";
  Dec credit = Dec::parse("2500.00");
  int64_t since = dayNumber(2024, 3, 14);
  // The values are the texts the controls compare with: "30" is the value of the "30 days" radio
  // button, and "Oregon" is one of the rows of the state list.
  std::string active = "1", terms = "30", state = "Oregon";
};

// Each row has three cells, in the order of the Invoice#, Date and Total columns that CustomerForm
// declares. The texts are already formatted, so the list does no conversion.
std::vector<ListRow> orderRows() {
  // Colours hold red in the low byte and blue in the third: 128 is 0x000080, a dark red, and
  // 8388608 is 0x800000, a dark blue.
  const Colour navy = 8388608, maroon = 128;
  std::vector<ListRow> rows;
  const char* data[][3] = {{"100231", "01/12/26", "1,204.50"}, {"100232", "02/03/26", "86.00"},
                           {"100240", "02/19/26", "12,730.15"}, {"100251", "03/07/26", "0.00"},
                           {"100262", "04/22/26", "431.99"}};
  int i = 0;
  for (auto& r : data) {
    ListRow row{{r[0], r[1], r[2]}};
    // Gives 1, 2, 1, 2, 1 over the five rows, which stays within the two icons the list names.
    row.icon = 1 + (i % 2);
    if (i == 2) row.fg = navy;
    // The comma keeps both assignments under the one if, so only the fourth row, 100251, gets the
    // text colour and the pale background.
    if (i == 3) row.fg = maroon, row.bg = 0xe0f0ff;
    rows.push_back(row);
    ++i;
  }
  return rows;
}

void CustomerForm() {
  Customer c;
  // Like c, this is bound to a control and declared before the window, so it is destroyed after
  // it. Keep that order, since the controls refer to these variables while the window exists.
  std::string lastCommand = "none";
  WindowDesc d("Update Customer", WindowKind::MdiChild);
  d.resizable().minSize(240, 200);
  d.add(ctl::sheet("?SHEET")
            .add(ctl::tab("&General")
                     .add(ctl::prompt("&First Name:"))
                     .add(ctl::entry("?CUS:FIRSTNAME", "@s20", c.first))
                     .add(ctl::prompt("&Last Name:"))
                     .add(ctl::entry("?CUS:LASTNAME", "@s20", c.last))
                     .add(ctl::prompt("C&ompany:"))
                     .add(ctl::entry("?CUS:COMPANY", "@s35", c.company))
                     .add(ctl::prompt("Credit Li&mit:"))
                     .add(ctl::entry("?CUS:CREDIT", "@n$12.2", c.credit))
                     .add(ctl::prompt("Customer &Since:"))
                     .add(ctl::entry("?CUS:SINCE", "@d2", c.since))
                     .add(ctl::prompt("S&tate:"))
                     .add(ctl::dropList("?CUS:STATE", c.state).rows({"California", "Nevada", "Oregon", "Washington"}))
                     .add(ctl::check("?CUS:ACTIVE", "&Active customer", c.active))
                     .add(ctl::option("?CUS:TERMS", "Payment Terms", c.terms)
                              .add(ctl::radio("Cash", "0"))
                              .add(ctl::radio("30 days", "30"))
                              .add(ctl::radio("60 days", "60"))))
            .add(ctl::tab("&Orders")
                     .add(ctl::list("?ORDERS")
                              .column("Invoice#", 40, {}, Align::Right)
                              .column("Date", 40, {}, Align::Center)
                              .column("Total", 50, {}, Align::Right)
                              .icons({"~Invoice.ico", "~star1.ico"}))));
  d.add(ctl::string("?LASTCOMMAND", "@s40", lastCommand));
  d.add(ctl::button("?OK", "&OK").defaultButton().icon("DISK12.ICO").tip("Save record and exit"));
  d.add(ctl::button("?CANCEL", "&Cancel").cancelButton());
  Window w(d);
  w.open();
  // The rows are supplied by control name once the window is open, and must be there before the
  // select below can pick one.
  w.setRows("?ORDERS", orderRows());
  w.select("?ORDERS", 1);
  while (auto e = w.accept()) {
    // The form has no navigation buttons of its own; the ones with these numbers are in the
    // frame's toolbar.
    if (e.kind == EventKind::Accepted && isNavigation(e.control)) {
      // Row numbers start at 1, so n is both the count and the last row. Position and count are
      // read before any move: with five rows, Down on row 4 selects 5, and Down on row 5 fails row
      // < n and leaves the selection alone.
      size_t row = w.choice("?ORDERS"), n = w.rows("?ORDERS").size();
      if (e.control == nav::Down && row < n) w.select("?ORDERS", row + 1);
      if (e.control == nav::Up && row > 1) w.select("?ORDERS", row - 1);
      if (e.control == nav::Top) w.select("?ORDERS", 1);
      if (e.control == nav::Bottom) w.select("?ORDERS", n);
      lastCommand = "navigation " + std::to_string(e.control);
      // Assigning the variable does not redraw it; the bound control shows the new text after this
      // call.
      w.display("?LASTCOMMAND");
    }
    if (e.accepted("?OK") || e.accepted("?CANCEL")) break;
  }
}

// ------------------------------------------------------------- the tree ----

void OrdersTree() {
  WindowDesc d("Customers' Orders", WindowKind::MdiChild);
  d.resizable().minSize(295, 193).icon("NOTE14.ICO").at(40, 30, 300, 180);
  // The order of the icons matters: rows refer to them by position from 1, so 1 is the file, 2 the
  // folder, 3 the invoice and 4 the star.
  d.add(ctl::list("?TREE").tree().icons({"~File.ico", "~Folder.ico", "~Invoice.ico", "~star1.ico"}).at(4, 4, 292, 150));
  d.add(ctl::button("?INSERT", "Insert").icon("Insert.ico").at(4, 160, 50, 16));
  d.add(ctl::button("?CHANGE", "Change").icon("Edit.ico").at(58, 160, 50, 16));
  d.add(ctl::button("?DELETE", "Delete").icon("Delete.ico").at(112, 160, 50, 16));
  // Its right edge, 272 + 24 = 296, lines up with that of the tree, 4 + 292. The loop below has no
  // test for this button because the standard action handles it.
  d.add(ctl::button("?CLOSE", "").icon("EXITS.ICO").tip("Exits Browse").standard(StdAction::Close).at(272, 160, 24, 16));
  Window w(d);
  w.open();
  const Colour maroon = 128, navy = 8388608, red = 255;
  auto row = [](std::string text, int level, int icon, Colour fg) {
    ListRow r{{std::move(text)}};
    r.level = level;
    r.icon = icon;
    r.fg = fg;
    return r;
  };
  // The tree comes from row order and level alone, with no links to parents: a row belongs to the
  // nearest earlier row of smaller depth. Depth is the level without its sign, so -3 is an invoice
  // like 3, and -2 a customer like 2.
  w.setRows("?TREE", {row("CUSTOMERS' ORDERS", 1, 1, kDefaultColour),
                      row("Ada Whitfield  (0000012)", 2, 2, maroon),
                      row("Invoice# 000231, Order# 0000412, (01/12/26)", 3, 3, navy),
                      row("Widget (    5 @     $12.50), Tax = $4.38, Discount = $0.00, Total Cost = $66.88", 4, 4, red),
                      row("Invoice# 000232, Order# 0000413, (02/03/26)", -3, 3, navy),
                      row("Bruno Castell  (0000013)", -2, 2, maroon)});
  w.select("?TREE", 3);
  // There is no break here, so the loop ends only when accept() returns an empty event.
  while (auto e = w.accept()) {
    if (e.kind == EventKind::Expanded) w.setStatus(1, "expanded " + std::to_string(e.row()));
  }
}

// --------------------------------------------------------- the progress ----

void ProgressWindow() {
  // One variable feeds both the line count and the progress bar, so the two cannot disagree.
  int64_t read = 0;
  WindowDesc d("Loading Dictionary", WindowKind::Dialog);
  d.timer(5);
  d.add(ctl::prompt("Lines read:"));
  d.add(ctl::string("?LINES", "@n9", read));
  d.add(ctl::progress("?PROGRESS", read).range(0, 200));
  d.add(ctl::button("?CANCEL", "Cancel").cancelButton());
  Window w(d);
  w.open();
  while (auto e = w.accept()) {
    // Steps of 4 reach 200, the top of the bar's range, after 50 timer events, the last going from
    // 196 to 200. Later ticks are ignored, and the window stays open until it is cancelled or
    // closed.
    if (e.windowEvent(EventKind::Timer) && read < 200) {
      read += 4;
      // Without a name this refreshes the whole window, as two controls show the value.
      w.display();
    }
    if (e.accepted("?CANCEL")) break;
  }
}

void Splash() {
  WindowDesc d("", WindowKind::Captionless);
  // The window has no buttons, so mouse clicks are registered as alert keys to reach the loop as
  // AlertKey events.
  d.cursor("GLOVE.CUR").timer(500).alert(key::MouseLeft).alert(key::MouseLeft2).alert(key::MouseRight);
  Font courier{"Courier New", 20, kDefaultColour, 700};
  d.add(ctl::string("ORDER ENTRY ").font(courier).at(10, 8, 150, 16));
  d.add(ctl::string("INVOICE SYSTEM").font(courier).at(10, 26, 150, 16));
  d.add(ctl::image("ORDER.ICO").at(165, 8, 40, 36));
  d.add(ctl::string("A runtime desktop demonstration").at(10, 52, 200, 10));
  Window w(d);
  w.open();
  while (auto e = w.accept()) {
    // Whichever comes first closes the window: the first timer tick, a click, or the loss of
    // focus.
    if (e.windowEvent(EventKind::Timer) || e.kind == EventKind::AlertKey || e.windowEvent(EventKind::LoseFocus))
      break;
  }
}

void Main() {
  Window f(frameDesc());
  f.open();
  // Comes after open() and before the first accept(), so the frame is set up before any event is
  // handled.
  frameOpened(f);
  while (auto e = f.accept()) {
    // A true result means the event has been dealt with, so it must not reach the tests below.
    if (frameEvent(f, e)) continue;
    if (e.accepted("?DEMOFORM") || e.accepted("?FORMBUTTON")) start(CustomerForm, 50000);
    if (e.accepted("?DEMOTREE")) start(OrdersTree, 50000);
    if (e.accepted("?DEMOPROGRESS")) start(ProgressWindow, 25000);
    if (e.accepted("?DEMOSPLASH")) start(Splash);
    // The answer is not used, so Yes and No have the same effect.
    if (e.accepted("?DEMOQUESTION"))
      message("Do you want to create the DDF files now?", "Create DDF Files", Icon::Exclamation, Yes | No, No);
  }
}

}  // namespace

// Main is passed on rather than called, so the desktop backend decides when the program body runs
// and supplies the exit code.
int main(int argc, char** argv) { return rt::ui::qt::runDesktop(argc, argv, Main); }
