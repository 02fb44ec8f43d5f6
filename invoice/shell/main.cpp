// invoice: the desktop program without arguments, a command-line job with
// them.
#include "invoice/shell/command_table.h"
#include "invoice/shell/frame.h"
#include "invoice/shell/procedure_table.h"
#include "invoice/shell/procedures.h"
#include "invoice/shell/startup.h"

#ifdef INVOICE_DESKTOP
#include "runtime/app/help_page.h"
#include "runtime/report/qt/desktop_preview.h"
#include "runtime/ui/qt/help_viewer.h"
#include "runtime/ui/qt/qt_backend.h"
#endif

#include "runtime/app/command_line.h"

#include <iostream>
#include <stdexcept>

int main(int argc, char** argv) {
  // The procedures are registered before the paths part, so the desktop, which starts them by
  // name, and the jobs both find them.
  rt::installProcedures(inv::procedureTable());
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    // Anywhere on the line, for the desktop and every job alike.
    if (auto server = rt::takeOption(args, "--server")) inv::setServerOption(*server);
  } catch (const std::invalid_argument& e) {
    std::cerr << "invoice: " << e.what() << "\n";
    return rt::kUsageError;
  }
  if (!args.empty()) return inv::runCommandLine(args, std::cout, std::cerr);
#ifdef INVOICE_DESKTOP
  rt::setHelpPageViewer([](const std::string& page, const std::string& anchor) {
    rt::ui::qt::showHelpWindow(page, anchor, "Order Entry & Invoice Manager Help");
  });
  // The help viewer and the preview are installed first, because runDesktop() runs the whole
  // program and returns only its exit code.
  rt::report::installDesktopPreview();
  rt::ui::qt::describeProgram("invoice");
  return rt::ui::qt::runDesktop(argc, argv, inv::withServices(inv::Main), inv::kBrowseStack);
#else
  // Without a desktop, a line that names no command has nothing to run and counts as a usage
  // error.
  std::cerr << "invoice: this build has no desktop; see invoice --help for the commands\n";
  return rt::kUsageError;
#endif
}
