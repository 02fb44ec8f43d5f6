/*
 * Shows the two generated source files as one listing in a window and prints it on request. The
 * lines are gathered in the model's SourceCodeQ, with separator lines around each file's part, and
 * both the window's list and the printed report are filled from that queue. It must therefore be
 * filled before either is used, and a first file that cannot be opened ends the view before a
 * window appears.
 */
#include "generator/codegen/source_viewer.h"

#include "generator/codegen/driver.h"
#include "runtime/report/preview.h"
#include "runtime/report/report.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

#include <stdexcept>

namespace mvek {

namespace {

// Overwrites as many asterisks as the title has characters, so the line stays 105 long. Columns
// count from 1; column 0 is allowed only with an empty title, which skips the replacement.
std::string separator(size_t column, std::string_view title) {
  SourceLine l("!" + std::string(104, '*'));
  if (!title.empty()) {
    std::string s(l.text());
    s.replace(column - 1, title.size(), title);
    l.set(s);
  }
  return std::string(l.text());
}

void addLine(SpecModel& m, std::string_view text) {
  m.SourceCodeQ.buf.SourceCode = text;
  m.SourceCodeQ.add();
}

// Adds every line of a generated file; false when it cannot be opened.
bool addFile(SpecModel& m, const std::string& name, std::string* error) {
  // The file's record buffer: each next() refills it, so it is declared before the file and
  // outlives it.
  SourceLine line;
  rt::File f(sourceLayout(), &line, rt::Driver::Ascii, name);
  if (!f.open(rt::ReadOnlyDenyNone)) {
    if (error) *error = f.errorText();
    return false;
  }
  f.setRecordOrder();
  while (f.next()) addLine(m, line.text());
  f.close();
  return true;
}

rt::ui::WindowDesc viewerWindow() {
  using namespace rt::ui;
  WindowDesc d("GENERATED REPORT SOURCE CODE", WindowKind::MdiChild);
  d.help("ViewGeneratedSource");
  Font courier;
  courier.typeface = "Courier New";
  courier.size = 8;
  d.size(620, 330)
      .add(ctl::list("?SourceCodeList").column("", 600).font(courier).at(6, 6, 608, 296))
      .add(ctl::button("?PrintSourceButton", "Print").shortcut(key::Ctrl | 'P').at(250, 310, 50, 14))
      .add(ctl::button("?CloseViewSourceCodeWindow", "Close").defaultButton().at(320, 310, 50, 14));
  return d;
}

void printListing(SpecModel& m) {
  // The layout's detail field reads from this entry, so it must stay in place while the report
  // prints; the loop copies each queue entry into it before printing.
  SCQEntry current;
  std::unique_ptr<rt::report::Report> report;
  rt::report::Layout layout;
  try {
    layout = sourceListingLayout(m.hdr(), current);
    report = std::make_unique<rt::report::Report>(layout);
  } catch (const std::exception& e) {
    rt::ui::message(std::string("While attempting to open the Print file...|") + e.what());
    return;
  }
  for (const SCQEntry& e : m.SourceCodeQ) {
    current = e;
    report->print(kListingDetail);
  }
  report->close();
  rt::report::previewReport(report->takeDocument());
}

}  // namespace

bool fillSourceView(SpecModel& m, const Say& say) {
  const VekMasterRec& rm = m.hdr();
  m.SourceCodeQ.free();
  addLine(m, separator(40, "DATA DECLARATIONS"));
  std::string error;
  const std::string first = outputName(rm.SourceFid1);
  if (!addFile(m, first, &error)) {
    say("While opening the first source code file (" + first + ")...|" + error);
    return false;
  }
  addLine(m, separator(46, "CODE"));
  // Without an error string a failure here goes unreported: the CODE part stays empty and the view
  // still opens.
  addFile(m, outputName(rm.SourceFid2), nullptr);
  addLine(m, separator(0, ""));
  return true;
}

rt::report::Layout sourceListingLayout(const VekMasterRec& rm, const SCQEntry& line) {
  using namespace rt::report;
  Layout l;
  l.area = {500, 1100, 7500, 9400};
  l.setFont("FONT('Courier New',8,,FONT:regular)");
  Band& h = l.header;
  h.at({500, 500, 7500, 500}).font("FONT('Arial',9,,FONT:bold)");
  h.text("Report ID:", {0, 100, 0, 0});
  h.text(rm.ReportId.str(), {900, 100, 0, 0});
  h.text(rm.Description.str(), {2400, 100, 0, 0});
  h.text("Page:", {6500, 100, 0, 0});
  h.pageNo("@n4", {7000, 100, 0, 0}).right();
  h.line({0, 400, 7500, 0});
  // The picture shows 90 characters, so longer lines are cut in print, the 105-character
  // separators among them; their titles end by column 56 and still show.
  l.detail(kListingDetail, 140).field("@s90", line.SourceCode, {0, 0, 0, 0});
  return l;
}

// Printing leaves the window open; the loop ends with the Close button or when accept() yields no
// more events.
void ViewGeneratedSource(SpecModel& m) {
  if (!fillSourceView(m, [](const std::string& text) { rt::ui::message(text); })) return;
  rt::ui::Window w(viewerWindow());
  w.open();
  std::vector<rt::ui::ListRow> rows;
  rows.reserve(m.SourceCodeQ.records());
  for (const SCQEntry& e : m.SourceCodeQ) rows.push_back(rt::ui::ListRow{{std::string(e.SourceCode.view())}});
  w.setRows("?SourceCodeList", std::move(rows));
  while (auto e = w.accept()) {
    if (e.accepted("?PrintSourceButton")) printListing(m);
    if (e.accepted("?CloseViewSourceCodeWindow")) break;
  }
}

}  // namespace mvek
