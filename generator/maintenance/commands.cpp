/*
 * Runs the field report without its preview and saves the pages as a PDF. Bad arguments throw; a
 * run that was cancelled or failed returns 1 before any file is written.
 */
#include "generator/maintenance/commands.h"

#include "generator/maintenance/report_fields.h"
#include "runtime/report/pdf.h"

#include <ostream>
#include <stdexcept>

namespace mvek {

int reportFileDefinitionCommand(const CommandArgs& a) {
  std::vector<std::string> args = a.args;
  std::optional<std::string> pdf = takeOption(args, "--pdf");
  if (!pdf || pdf->empty() || !args.empty()) throw std::invalid_argument("expects --pdf OUT.pdf");
  // The success line shows the path as typed, not as resolved.
  const std::string typed = *pdf;
  pdf = callerPath(typed);
  ReportOutcome r = printFileDefinition();
  if (r.end != ReportEnd::Completed) return 1;
  // savePdf returns the reason it failed; empty text means the file was written.
  if (std::string why = rt::report::savePdf(r.pages, *pdf, "FILE DEFINITION"); !why.empty()) {
    a.err << "mvek report file-definition: " << why << "\n";
    return 1;
  }
  a.out << r.records << " fields on " << r.pages.pages.size() << " pages written to " << typed << "\n";
  return 0;
}

}  // namespace mvek
