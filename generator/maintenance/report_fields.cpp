/*
 * Reads DbFields in key order and prints one detail line per record, with a progress window that
 * can cancel the run. The outcome starts as Failed and changes only when the reading completes or
 * is cancelled, so the error paths need not set it. ReportFields adds the preview, for whole
 * reports only.
 */
#include "generator/maintenance/report_fields.h"

#include "generator/maintenance/file_definition.h"
#include "generator/shell/file_managers.h"
#include "runtime/app/error_manager.h"
#include "runtime/app/process.h"
#include "runtime/app/view.h"
#include "runtime/report/preview.h"
#include "runtime/report/report.h"

namespace mvek {

ReportOutcome printFileDefinition() {
  rt::ProcedureScope scope("ReportFields");
  ReportOutcome out;
  rt::FileManager& fields = fileManager("DbFields");
  rt::FileView view(fields);
  view.setOrder("FLD:ByDbFileAndFieldNo");
  rt::Process process(view, rt::Process::ByKey);
  process.progress().open();
  if (fields.open() != rt::Level::Benign) return out;  // the file manager said why

  rt::report::Report report(fileDefinitionLayout());
  bool whole = process.run([&](int64_t) {
    // The band takes its values from the record buffer, which holds the record just read.
    report.print(kFileDefinitionDetail);
    ++out.records;
    return true;
  });
  if (whole) {
    out.end = ReportEnd::Completed;
  } else if (process.wasCancelled()) {
    out.end = ReportEnd::Cancelled;
  } else {
    rt::errorManager().show(rt::Msg::ReadError, fields.args());
  }
  fields.close();
  // The report must be closed before its pages are taken: closing ends the last page, and gives an
  // empty file its one page of headings.
  report.close();
  out.pages = report.takeDocument();
  return out;
}

void ReportFields() {
  rt::ProcedureScope scope("ReportFields");  // through the preview as well
  ReportOutcome r = printFileDefinition();
  if (r.end == ReportEnd::Completed) rt::report::previewReport(std::move(r.pages));
}

}  // namespace mvek
