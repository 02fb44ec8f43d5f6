// mvek: the desktop program without arguments, a command-line job with them.
#include "generator/codegen/field_layout.h"
#include "generator/shell/command_table.h"
#include "generator/shell/frame.h"
#include "generator/shell/help.h"
#include "generator/shell/procedure_table.h"
#include "generator/shell/startup.h"

#ifdef MVEK_DESKTOP
#include "runtime/ui/qt/help_viewer.h"
#include "runtime/report/qt/desktop_preview.h"
#include "runtime/ui/qt/qt_backend.h"
#endif

#include <iostream>

int main(int argc, char** argv) {
  // Installed before the branch below, so a command-line job and the desktop both find the same
  // procedures and layout rules.
  mvek::installProcedures(mvek::procedureTable());
  mvek::installFieldLayoutRules();
  if (argc > 1) {
    // The program name is dropped: "mvek spec list" reaches the command table as {"spec", "list"}.
    std::vector<std::string> args(argv + 1, argv + argc);
    return mvek::runCommandLine(mvek::commandTable(), args, std::cout, std::cerr);
  }
#ifdef MVEK_DESKTOP
  mvek::setHelpViewer([](const std::string& page, const std::string& anchor) {
    rt::ui::qt::showHelpWindow(page, anchor, "mvek Help");
  });
  rt::report::installDesktopPreview();
  rt::ui::qt::describeProgram("mvek");
  // The wrapped procedure builds Services when it runs, not here; their constructor throws when no
  // backend is in place by then.
  return rt::ui::qt::runDesktop(argc, argv, mvek::withServices(mvek::Main), mvek::kProcedureStack);
#else
  std::cerr << "mvek: this build has no desktop; see mvek --help for the commands\n";
  return mvek::kUsageError;
#endif
}
