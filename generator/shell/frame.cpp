/*
 * Describes the program's main window and runs its event loop. mainFrame() lists the menus,
 * toolbar and status bar, Main() opens the window and takes its events, and kStarts turns an
 * accepted control into the procedure to start. The control name is the only link between the
 * description and that table, so an item that starts a procedure must carry the same name in both.
 */
#include "generator/shell/frame.h"

#include "generator/shell/help.h"
#include "generator/shell/procedures.h"
#include "runtime/app/error_manager.h"
#include "runtime/ui/frame.h"
#include "runtime/ui/window.h"

namespace mvek {

using namespace rt::ui;

namespace {

// Menu items and buttons that start a procedure.
struct Start {
  const char* control;
  const char* procedure;
};
// Several controls may start one procedure: the toolbar's ?BUTTON16 and the menu's
// ?FUNCTIONSLOADADICTIONARY both lead to LoadDictionary. A control name should appear once,
// because the search stops at the first match.
constexpr Start kStarts[] = {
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

ControlDesc item(std::string text, std::string name, std::string message = {}) {
  return ctl::item(std::move(text), std::move(name)).msg(std::move(message));
}

// An item with a standard action needs no row in kStarts, since Main() does not handle it by name.
ControlDesc stdItem(std::string text, std::string name, std::string message, StdAction a) {
  return item(std::move(text), std::move(name), std::move(message)).standard(a);
}

}  // namespace

// Returns an empty view for a control that starts nothing, which Main() uses to go on to the help
// items. The views point at string literals, so they stay valid after the call.
std::string_view procedureOf(std::string_view control) {
  for (const auto& s : kStarts)
    if (sameName(s.control, control)) return s.procedure;
  return {};
}

WindowDesc mainFrame() {
  WindowDesc d(kFrameTitle, WindowKind::Frame);
  d.at(0, 0, 560, 340).resizable();

  d.menu(ctl::menu("&File", "?FILEMENU")
             .add(stdItem("P&rint Setup...", "?PRINTSETUP", "Setup Printer", StdAction::PrintSetup))
             .add(ctl::separator())
             .add(stdItem("E&xit", "?EXIT", "Exit this application", StdAction::Close)));
  d.menu(editMenu("?EDITMENU"));
  d.menu(ctl::menu("&Browse", "?BROWSE")
             .add(item("Files Metafile", "?BROWSEFILESFILE"))
             .add(item("Keys Metafile", "?BROWSEKEYSFILE"))
             .add(item("Key Fields Metafile", "?BROWSEKEYFIELDS"))
             .add(item("Record Fields Metafile", "?BROWSEFIELDS"))
             .add(item("File DDF", "?BROWSEFILEDDF"))
             .add(item("Fields DDF", "?BROWSEFIELDSDDF"))
             .add(item("Indexes DDF", "?BROWSEINDEXESDDF"))
             .add(item("Report Specification Master", "?BROWSEREPORTSPECIFICATIONMASTER"))
             .add(item("Report Specification Details", "?BROWSEREPORTSPECIFICATIONDETAILS")));
  d.menu(ctl::menu("&Functions", "?FUNCTIONS")
             .add(item("Find Duplicate Field Names", "?FUNCTIONSFINDDUPLICATEFIELDNAMES"))
             .add(item("Find Invalid Btrieve Data Types", "?FUNCTIONSFINDINVALIDBTRIEVEDATATYPES"))
             .add(item("Load A Dictionary", "?FUNCTIONSLOADADICTIONARY"))
             .add(item("Create DDF Files", "?FUNCTIONSCREATEDDFFILES")));
  d.menu(ctl::menu("&Reports", "?REPORTS").add(item("File Definition", "?REPORTSFILEDEFINITION")));
  d.menu(windowMenu());
  // The help items open our own help page (help.h).
  d.menu(helpMenu());

  for (int n : {nav::Top, nav::PageUp, nav::Up, nav::Locate, nav::Down, nav::PageDown, nav::Bottom,
                nav::Select, nav::Insert, nav::Change, nav::Delete, nav::History, nav::Help})
    d.tool(ctl::navButton(n));
  // The name ties this button to its kStarts row, so renaming it in one place alone would leave
  // the button without effect.
  d.tool(ctl::button("?BUTTON16", "Process Dict.").num(kProcessDictButton));
  d.tool(ctl::button("?BUTTON15", "Report Generator").num(kReportGeneratorButton));
  d.tool(ctl::button("?CLOSEBUTTON", "Close").num(kCloseButton).standard(StdAction::Close));

  d.status({-1, 80, 120, 45});
  return d;
}

void Main() {
  rt::ProcedureScope scope("Main");
  Window w(mainFrame());
  w.open();
  // Called once the window is open and before the first event is taken.
  frameOpened(w);
  while (auto e = w.accept()) {
    // The frame's own handling sees each event first, and whatever it takes never reaches the code
    // below.
    if (frameEvent(w, e)) continue;
    if (e.kind != EventKind::Accepted) continue;
    // Procedures are tried before help. For example, ?BROWSEKEYSFILE gives "BrowseKeysFile" and
    // starts it, while ?HELPINDEX has no row, gives an empty view and falls through to showHelp.
    // An accepted control that matches neither is ignored.
    if (std::string_view p = procedureOf(e.name); !p.empty()) startProcedure(p);
    else if (e.accepted("?HELPINDEX")) showHelp(HelpTopic::Contents);
    else if (e.accepted("?HELPSEARCH")) showHelp(HelpTopic::Search);
    else if (e.accepted("?HELPONHELP")) showHelp(HelpTopic::UsingHelp);
  }
}

}  // namespace mvek
