/*
 * Takes the options out of the argument list, checks them against the description of the report
 * that was named, then runs one report program. The PDF, the export and the summary list all come
 * from the entries of a single gather, in that order. Arguments that do not fit are refused by
 * throwing std::invalid_argument before the program is built; trouble after that ends in return
 * code 1.
 */
#include "invoice/reports/commands.h"

#include "invoice/reports/reports.h"
#include "runtime/app/error_manager.h"
#include "runtime/data/csv.h"
#include "runtime/report/qt/print.h"
#include "runtime/report/qt/render.h"

#include <QString>

#include <ostream>
#include <stdexcept>

namespace inv {

using rt::takeFlag;

int reportCommand(const rt::CommandArgs& a) {
  std::vector<std::string> args = a.args;
  std::optional<std::string> from = rt::takeOption(args, "--from"), to = rt::takeOption(args, "--to");
  std::optional<std::string> pdf = rt::takeOption(args, "--pdf"), csv = rt::takeOption(args, "--csv");
  bool sample = takeFlag(args, "--sample"), summary = takeFlag(args, "--summary");
  bool overwrite = takeFlag(args, "--overwrite");
  // What the takes above leave must be the name alone. A lone mistyped option such as --pfd also
  // leaves one argument, so the leading dashes are checked too.
  if (args.size() != 1 || args[0].rfind("--", 0) == 0) throw std::invalid_argument("expects one report NAME");
  const InvoiceReport* report = findInvoiceReport(args[0]);
  if (!report) {
    std::string names;
    for (const InvoiceReport& r : invoiceReports()) names += std::string(names.empty() ? "" : ", ") + r.procedure;
    throw std::invalid_argument("no report " + args[0] + " (reports: " + names + ")");
  }
  const rt::ReportProgramDesc& d = report->desc();
  if ((from || to) && !d.range) throw std::invalid_argument(d.procedure + " takes no range");
  if (csv && !d.exportTo) throw std::invalid_argument(d.procedure + " has no export");
  if (summary && !d.summary) throw std::invalid_argument(d.procedure + " has no summary");

  rt::ProcedureScope scope(d.procedure);
  rt::ReportProgram rp(d);
  rp.values().range = {from.value_or(""), to.value_or("")};
  rp.values().sampleOnly = sample;
  if (!rp.checkLimits()) return 1;
  if (rp.gather() != rt::Gathered::Entries) return 1;
  a.out << rp.entries().records() << " entries gathered\n";
  // A failed PDF or export sets rc to 1 without stopping the other outputs, and closeFiles below
  // is still reached.
  int rc = 0;
  if (pdf) {
    std::optional<rt::report::Document> doc = rp.print();
    rt::report::OffscreenGui gui;
    QString error;
    std::string path = rt::callerPath(*pdf);
    if (!doc) {
      rc = 1;
    } else if (!rt::report::writePdf(*doc, QString::fromStdString(path), &error, QString::fromStdString(d.title))) {
      a.err << "invoice report: " << error.toStdString() << "\n";
      rc = 1;
    } else {
      a.out << doc->pages.size() << " pages written to " << *pdf << "\n";
    }
  }
  if (csv) {
    // Answers the message with this one caption and gives no answer to others, so --overwrite
    // cannot agree to a different question.
    rt::answerMessages([overwrite](const rt::ui::MessageRequest& m) -> std::optional<rt::ui::Button> {
      if (m.caption == "EXPORT FILE EXISTS") return overwrite ? rt::ui::Yes : rt::ui::No;
      return std::nullopt;
    });
    rp.values().csvFid = rt::callerPath(*csv);
    if (rp.exportEntries()) a.out << rp.entries().records() << " records exported to " << *csv << "\n";
    else rc = 1;
  }
  if (summary) {
    rp.fillSummary();
    const rt::EntryQueue& sq = rp.summaryEntries();
    a.out << rt::csv::header(sq.layout()) << "\n";
    // The queue counts from 1: with 3 records, at(1) to at(3) are printed.
    for (size_t i = 1; i <= sq.records(); ++i) a.out << rt::csv::record(sq.layout(), sq.at(i)) << "\n";
  }
  rp.closeFiles();
  return rc;
}

}  // namespace inv
