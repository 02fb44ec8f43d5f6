/*
 * Runs the file definition report without its preview and saves the pages as a PDF. A bad argument
 * throws before anything is read, and Qt is started only once there are whole pages to write.
 */
#include "generator/maintenance/commands.h"

#include "generator/maintenance/report_fields.h"
#include "runtime/report/qt/render.h"

#include <QString>

#include <ostream>
#include <stdexcept>

namespace mvek {

int reportFileDefinitionCommand(const CommandArgs& a) {
  std::vector<std::string> args = a.args;
  std::optional<std::string> pdf = takeOption(args, "--pdf");
  if (!pdf || pdf->empty() || !args.empty()) throw std::invalid_argument("expects --pdf OUT.pdf");
  // The message at the end shows the path as the caller gave it, not the resolved one.
  const std::string typed = *pdf;
  pdf = callerPath(typed);
  ReportOutcome r = printFileDefinition();
  // A cancelled or failed run returns here, so no PDF is written from part of the pages.
  if (r.end != ReportEnd::Completed) return 1;
  rt::report::OffscreenGui gui;
  QString error;
  if (!rt::report::writePdf(r.pages, QString::fromStdString(*pdf), &error, "FILE DEFINITION")) {
    a.err << "mvek report file-definition: " << error.toStdString() << "\n";
    return 1;
  }
  a.out << r.records << " fields on " << r.pages.pages.size() << " pages written to " << typed << "\n";
  return 0;
}

}  // namespace mvek
