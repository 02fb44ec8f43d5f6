// The report program's windows: start, progress, preview, export and
// summary, and the procedure that runs them.
#include "runtime/app/report_program_impl.h"

#include "runtime/app/error_manager.h"
#include "runtime/report/preview.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

namespace rt {

namespace ctl = ui::ctl;

namespace {

ui::Font windowFont() { return ui::Font{"MS Sans Serif", 8}; }

// Drops the spaces from the caption and wraps the rest: "By Day" becomes "?ByDayButton". preview()
// uses it both to create a sort button and to recognise its event, so the two stay in step.
// Captions that differ only in spaces would get the same name.
std::string buttonName(const std::string& caption) {
  std::string n = "?";
  for (char c : caption)
    if (c != ' ') n += c;
  return n + "Button";
}

// Each column carries the tag prefix:member, such as "DQ:" and the member's name. A column without
// a member gets an empty tag instead of a bare prefix.
std::vector<ui::ListColumn> listColumns(const std::vector<RpColumn>& cols, const std::string& prefix) {
  std::vector<ui::ListColumn> out;
  for (const RpColumn& c : cols)
    out.push_back({c.heading, c.width, Picture(c.picture), c.right ? ui::Align::Right : ui::Align::Left,
                   c.member.empty() ? std::string() : prefix + ":" + c.member, {}});
  return out;
}

// Queue records count from 1, so the loop runs from 1 through records(). The rows are built at the
// time of the call: after the queue is sorted, the caller has to build and set them again.
std::vector<ui::ListRow> rowsOf(const EntryQueue& q, const std::vector<ui::ListColumn>& cols) {
  std::vector<ui::ListRow> rows;
  rows.reserve(q.records());
  for (size_t i = 1; i <= q.records(); ++i) rows.push_back(ui::rowFrom(q.layout(), q.at(i), cols));
  return rows;
}

// The export window of the entries or of the summary.
struct ExportWindow {
  const char* title;
  const char* firstLine;
  // The control names differ between the two windows. runExportWindow() creates the controls with
  // them and tests the events against the same strings.
  const char* entry;
  const char* lookup;
  const char* ok;
  const char* cancel;
};
constexpr ExportWindow kExportEntries{"EXPORT REPORT DATA",
                                      "This routine will export the report data to the file which",
                                      "?CsvFid", "?LookupExportFidButton", "?OkExportButton",
                                      "?CancelExportButton"};
constexpr ExportWindow kExportSummary{"EXPORT SUMMARY REPORT DATA",
                                      "This routine will export the summary data to the file which",
                                      "?CsvFid2", "?LookupExportSummaryFidButton", "?OkExportSummaryButton",
                                      "?CancelExportSummaryButton"};

// Works on the caller's own fid: the entry and the file dialog are both handed that string. output
// takes no argument, so it has to find the file id where the caller keeps it. It runs once at
// most, on OK, and Cancel leaves without it.
void runExportWindow(const ExportWindow& x, std::string& fid, const std::function<void()>& output) {
  ui::WindowDesc d(x.title);
  d.size(197, 102);
  d.font(windowFont());
  d.add(ctl::string(x.firstLine).at(5, 6))
      .add(ctl::string("you name below.  The exported data is in a CSV (Comma").at(5, 17))
      .add(ctl::string("Separated  Variables) format, suitable for import into").at(5, 28))
      .add(ctl::string("spreadsheet programs such as Excel.").at(5, 39))
      .add(ctl::prompt("Export File ID:").at(15, 62))
      .add(ctl::entry(x.entry, "@s80", fid).at(65, 62, 87, 10))
      .add(ctl::button(x.lookup, "...").at(157, 60, 19, 14))
      .add(ctl::button(x.ok, "OK").defaultButton().at(56, 84, 35, 14))
      .add(ctl::button(x.cancel, "Cancel").cancelButton().at(106, 84, 36, 14));
  ui::Window w(d);
  w.open();
  while (auto e = w.accept()) {
    if (e.accepted(x.cancel)) break;
    if (e.accepted(x.ok)) {
      output();
      break;
    }
    if (e.accepted(x.lookup)) {
      ui::saveFile("BROWSE FOR EXPORT FILE ID", "*.CSV", fid);
      // The dialog puts the chosen name into fid, not into the entry on the screen; the redraw
      // makes it visible.
      w.display();
    }
  }
}

}  // namespace

// ---------------------------------------------------------------- the steps

ReportProgram::ReportProgram(const ReportProgramDesc& desc) : p_(std::make_unique<Impl>(desc)) {}
// Defined here, where the include of the impl header makes Impl a complete type, which destroying
// it needs.
ReportProgram::~ReportProgram() = default;

ReportProgram::Values& ReportProgram::values() { return p_->v; }
const ReportProgramDesc& ReportProgram::desc() const { return p_->d; }
const EntryQueue& ReportProgram::entries() const { return p_->dq; }
int64_t ReportProgram::totalRecords() const { return p_->totalRecords; }
bool ReportProgram::inReportOrder() const { return p_->inReportOrder; }
bool ReportProgram::cancelled() const { return p_->cancelled; }

// Tests the range first, then the filters in their order, and stops at the first reversed pair, so
// one press of OK brings up one message at most. On false, run() keeps the start window open.
bool ReportProgram::checkLimits() {
  Impl& p = *p_;
  auto reversed = [&](const RpLimitPlan& plan, const RpLimit& l, const Limits& v) {
    if (isBlank(v.starting) || isBlank(v.ending)) return false;  // an open end
    // Strings and groups compare as text, other types as numbers. The choice matters: as text "9"
    // comes after "10", so the numeric limits 9 to 10 would be refused. Equal limits pass, since
    // just a starting value above the ending one counts as reversed.
    bool text = plan.field->type == FieldType::String || plan.field->type == FieldType::Group;
    bool above = text ? compareText(v.starting, v.ending) > 0 : rpNumber(v.starting) > rpNumber(v.ending);
    if (above) ui::message(l.reversedMessage);
    return above;
  };
  if (p.range && reversed(*p.range, *p.d.range, p.v.range)) return false;
  for (size_t i = 0; i < p.filters.size(); ++i)
    if (reversed(p.filters[i], p.d.filters[i], p.v.filters[i])) return false;
  return true;
}

// Runs in a fixed order: open the files, take the snapshot, empty the queue, read the records,
// read the deferred links, sort. Failed stands for files that did not open as well as for a
// reading that broke off. The caller closes the files whatever the result.
Gathered ReportProgram::gather() {
  Impl& p = *p_;
  if (!p.openFiles()) return Gathered::Failed;
  // The main file and its links as of one moment: lines joined with the
  // orders of another moment would be a wrong report. One snapshot at a
  // time in a program: without it (another run holds one) each file is
  // still read whole by itself.
  std::vector<std::string> paths;
  // The snapshot is asked for the files of the native driver; files of other drivers are left out
  // of its list.
  for (const RpFileUse& f : p.files)
    if (f.handle->driver() == Driver::Native) paths.push_back(f.handle->name());
  p.snapshot.emplace(paths);
  if (!p.snapshot->ok()) p.snapshot.reset();
  p.dq.free();
  p.recordsRead = 0;
  p.cancelled = false;
  p.inReportOrder = false;
  bool read;
  {
    ui::WindowDesc d("Gathering Data");
    d.size(126, 40);
    d.font(windowFont());
    d.timer(10);
    d.add(ctl::string("Records read:").at(7, 6))
        .add(ctl::string("?TOTAL:RecordsRead", "@n7", p.recordsRead).at(73, 6))
        .add(ctl::button("?CancelRunButton", "Cancel").cancelButton().at(45, 23));
    ui::Window w(d);
    w.open();
    // gatherRecords() knows nothing of the window; it reaches it through these two callbacks,
    // which therefore have to be set before it is called.
    p.showCount = [&w] { w.display(); };
    // Every 51st record lets the window's waiting events through; Cancel
    // (or closing the window) stops the gathering. It does not wait for the
    // window's timer: at a tenth of a second per 51 records a large file
    // would take hours.
    p.checkCancel = [&w] {
      ui::yieldIfDue();
      while (auto e = w.poll())
        if (e.accepted("?CancelRunButton") || e.windowEvent(ui::EventKind::CloseWindow)) return true;
      return !w.isOpen();
    };
    read = p.gatherRecords();
    // Both callbacks hold a reference to w, which ends with this block. Clearing them keeps a
    // later call from reaching a window that is gone.
    p.showCount = nullptr;
    p.checkCancel = nullptr;
    if (read) {
      // The deferred links are counted beforehand so that the last one can be told apart: with two
      // of them, done goes 1, 2 and the flag passed is false, then true.
      size_t deferred = 0, done = 0;
      for (const RpLinkPlan& l : p.links) deferred += l.deferred ? 1 : 0;
      for (const RpLinkPlan& l : p.links)
        if (l.deferred) p.readDeferred(l, ++done == deferred);
    }
    if (read) p.sortForReport();
  }
  // Held until the deferred links are read, so that they belong to the same moment as the main
  // file. Given up before the message and the preview, which may stand open for long, so that
  // another run can take its own.
  p.snapshot.reset();
  if (!read) return Gathered::Failed;
  if (p.dq.records() == 0) {
    ui::message("No data available");
    return Gathered::NoData;
  }
  return Gathered::Entries;
}

// Sorts the queue itself, not a copy, so the list must be filled again afterwards. Clearing the
// flag records that the entries no longer stand in report order. A button with an empty order
// changes neither.
void ReportProgram::sortBy(const RpSortButton& b) {
  if (b.order.empty()) return;
  rpSort(p_->dq, b.order);
  p_->inReportOrder = false;
}

void ReportProgram::closeFiles() {
  for (RpFileUse& f : p_->files) f.handle->close();
}

// ----------------------------------------------------------------- windows

namespace {

// Reads p.d.summary without testing it, so the caller has to make sure that it is set, as
// preview() does.
void displaySummary(ReportProgram& rp, ReportProgram::Impl& p) {
  // Comes first because the totals and rows shown below are taken from p after this call.
  rp.fillSummary();
  const RpSummary& s = *p.d.summary;
  ui::WindowDesc d("SUMMARY");
  d.size(310, 192);
  d.font(windowFont());
  std::vector<ui::ListColumn> cols = listColumns(s.columns, "SQ");
  ui::ControlDesc list = ctl::list("?SummaryList").at(6, 7, 300, 150);
  list.columns = cols;
  d.add(std::move(list));
  // totals[k] belongs to sqSums[k]. The fields start at x 100, 120, 140 and so on, one step of 20
  // for each sum.
  for (size_t k = 0; k < p.sqSums.size(); ++k)
    d.add(ctl::string("?TOTAL:" + p.sqSums[k]->name, "@n-13.2", p.totals[k]).at(100 + int(k) * 20, 160));
  d.add(ctl::string("?TOTAL:Records", "@N7", p.totalRecords).at(274, 160));
  if (s.report) d.add(ctl::button("?PrintSummaryReport", "Print").shortcut(ui::key::Ctrl | 'P').at(90, 175, 36, 14));
  if (s.exportTo) d.add(ctl::button("?ExportSummaryData", "Export").at(138, 175, 36, 14));
  d.add(ctl::button("?CloseSummaryWindow", "Close").at(189, 175, 36, 14));
  ui::Window w(d);
  w.open();
  w.setRows("?SummaryList", rowsOf(*p.sq, cols));
  while (auto e = w.accept()) {
    if (e.accepted("?CloseSummaryWindow")) break;
    // The same conditions that created the buttons guard their events. printSummary() may come
    // back without a document, and then no preview opens.
    if (s.report && e.accepted("?PrintSummaryReport")) {
      if (auto doc = rp.printSummary()) report::previewReport(std::move(*doc));
    }
    if (s.exportTo && e.accepted("?ExportSummaryData"))
      runExportWindow(kExportSummary, p.v.summaryCsvFid, [&] { rp.exportSummary(); });
  }
}

// Shows the gathered entries until the user leaves. The sort buttons and printing can reorder the
// queue under the list, so each of those branches ends by filling the list again.
void preview(ReportProgram& rp, ReportProgram::Impl& p) {
  const RpPreview& pv = p.d.preview;
  ui::WindowDesc d("PREVIEW REPORT DATA");
  d.size(531, 266);
  d.font(windowFont());
  std::vector<ui::ListColumn> cols = listColumns(pv.columns, "DQ");
  ui::ControlDesc list = ctl::list("?DetailList").at(8, 8, 514, 234);
  list.columns = cols;
  d.add(std::move(list));
  int x = 8;
  for (const RpSortButton& b : pv.sortButtons) {
    // Buttons are 35 wide and start 40 apart: 8, 48, 88, 128. The fourth ends at 163, just before
    // the Export button at 165.
    d.add(ctl::button(buttonName(b.caption), b.caption).at(x, 247, 35, 14));
    x += 40;
  }
  if (pv.exportButton) d.add(ctl::button("?ExportButton", "Export").at(165, 247, 35, 14));
  if (pv.summaryButton) d.add(ctl::button("?SummaryButton", "Display Summary").at(214, 247, 67, 14));
  d.add(ctl::button("?PrintButton", "Print").defaultButton().shortcut(ui::key::Ctrl | 'P').at(295, 247, 35, 14))
      .add(ctl::button("?PrintSetupButton", "Print Setup").standard(ui::StdAction::PrintSetup).at(337, 247, 43, 14))
      .add(ctl::button("?CancelReportButton", pv.closeCaption).at(420, 247, 36, 14));
  ui::Window w(d);
  w.open();
  auto show = [&] { w.setRows("?DetailList", rowsOf(p.dq, cols)); };
  show();
  while (auto e = w.accept()) {
    if (e.accepted("?CancelReportButton")) break;
    if (e.accepted("?PrintButton")) {
      if (auto doc = rp.print()) report::previewReport(std::move(*doc));
      show();
    }
    // The flag in pv decides whether the button is there, the description whether it has something
    // to do. With the flag set and no summary, a press has no effect; Export below follows the
    // same rule.
    if (pv.summaryButton && p.d.summary && e.accepted("?SummaryButton")) {
      displaySummary(rp, p);
      show();
    }
    if (pv.exportButton && p.d.exportTo && e.accepted("?ExportButton"))
      runExportWindow(kExportEntries, p.v.csvFid, [&] { rp.exportEntries(); });
    // Buttons with an empty order are passed over here, so pressing one leaves the list as it is.
    for (const RpSortButton& b : pv.sortButtons)
      if (!b.order.empty() && e.accepted(buttonName(b.caption))) {
        rp.sortBy(b);
        show();
      }
  }
}

}  // namespace

// Leads from the start window through the limit check and gathering to the preview. The loop
// repeats just for reversed limits; once gather() has been called, the procedure ends, whatever
// the result.
void ReportProgram::run() {
  Impl& p = *p_;
  ProcedureScope scope(p.d.procedure);
  int limits = (p.d.range ? 1 : 0) + int(p.d.filters.size());
  ui::WindowDesc d(p.d.startCaption);
  d.size(200, 132 + 15 * limits);
  d.font(windowFont());
  d.add(ctl::string("This routine will prepare a report from the " + p.d.mainFile).at(5, 6))
      .add(ctl::string("file.  Prior to actually printing the report you will be").at(6, 17))
      .add(ctl::string("given an opportunity to review the selected records,").at(5, 28))
      .add(ctl::string("and/or to prepare a file for input to spreadsheet programs.").at(5, 38));
  if (p.d.range) {
    const RpLimit& r = *p.d.range;
    d.add(ctl::prompt(r.startPrompt).named("?StartingValuePrompt").at(7, 59))
        .add(ctl::entry("?Starting" + r.name, r.picture, p.v.range.starting).at(77, 59, 60, 10))
        .add(ctl::prompt(r.endPrompt).named("?EndingValuePrompt").at(7, 74))
        .add(ctl::entry("?Ending" + r.name, r.picture, p.v.range.ending).at(77, 74, 60, 10));
  }
  int y = 100;
  for (size_t i = 0; i < p.d.filters.size(); ++i) {
    const RpLimit& f = p.d.filters[i];
    d.add(ctl::prompt(f.startPrompt).at(7, y))
        .add(ctl::entry("?Starting" + f.name, f.picture, p.v.filters[i].starting).at(77, y, 60, 10));
    y += 15;
    d.add(ctl::prompt(f.endPrompt).at(7, y))
        .add(ctl::entry("?Ending" + f.name, f.picture, p.v.filters[i].ending).at(77, y, 60, 10));
    y += 25;
  }
  // The check box works on an int, so the setting is copied in here and copied back on OK. Cancel
  // leaves sampleOnly as it was.
  int sample = p.v.sampleOnly ? 1 : 0;
  d.add(ctl::check("?PrintSamplePageOnly", "Print sample page only", sample).at(7, y));
  y += 12;
  d.add(ctl::button("?OkButton", "OK").defaultButton().at(51, y, 35, 14))
      .add(ctl::button("?CancelButton", "Cancel").cancelButton().at(99, y, 36, 14));
  ui::Window w(d);
  w.open();
  while (auto e = w.accept()) {
    if (e.accepted("?CancelButton")) break;
    if (!e.accepted("?OkButton")) continue;
    p.v.sampleOnly = sample != 0;
    if (!checkLimits()) continue;
    // Only Entries leads to the preview. The files stay open while it is on the screen and are
    // closed after it returns.
    if (gather() == Gathered::Entries) preview(*this, p);
    closeFiles();
    break;
  }
}

}  // namespace rt
