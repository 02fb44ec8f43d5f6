/*
 * Builds the list windows for the report master, detail and heading files, and the form that edits
 * a master record. Each list is a local Browse over one file's relation manager: columns, sort
 * orders and editing are set up first, then run() takes over until the window closes. The master
 * list opens its form through updateForm, the detail list has none, and the headings list edits
 * its rows in place. Columns name a field or, for raw bytes, call a function that makes the text.
 */
#include "generator/specs/browses.h"

#include "generator/maintenance/files.h"
#include "generator/maintenance/form_window.h"
#include "generator/specs/spec_files.h"
#include "runtime/app/browse.h"

#include <algorithm>

namespace mvek {

using rt::Browse;
using rt::Locator;
using rt::ui::Align;

namespace {
constexpr Align R = Align::Right;
constexpr const char* kLocator = "?RecordLocator";
// Returns a new locator at each call, so sort orders do not share one, although they all name the
// same entry control.
Locator entry() { return Locator(Locator::Kind::Entry); }
}  // namespace

// The column groups count from 1: "Paper" starts at column 6 and spans 2, "Report" starts at 8.
// That is why the headings Width and Length appear twice. A column inserted before them means
// changing both numbers. Each sort order ends with the picture of its key field, such as "@s12"
// for the report id, so that the search entry takes the same format as the column.
void BrowseReportSpecs() {
  Browse b(relationManager("VekMaster"), "BrowseReportSpecs", "Browse the Report Master File");
  b.column("App", 40, "@s20", "RM:Application")
      .column("Report Id", 44, "@s12", "RM:ReportId")
      .column("Description", 64, "@s30", "RM:Description")
      .column("Main File", 52, "@s40", "RM:MainFile")
      .column("Report Title", 64, "@s80", "RM:ReportTitle")
      .column(" Width", 26, "@n6.2", "RM:PaperWidth", R)
      .column("Length", 26, "@n6.2", "RM:PaperLength", R)
      .column(" Width", 26, "@n6.2", "RM:ReportWidth", R)
      .column("Length", 26, "@n6.2", "RM:ReportLength", R)
      .column("Author", 36, "@s20", "RM:Author")
      .column("Date", 48, "@d2", "RM:DateCreated", R)
      .column("Modified", 48, "@d2", "RM:DateLastModified", R)
      .column("Src Lines", 32, "@n5", "RM:LinesOfGeneratedCode", R)
      .columnGroup("Paper", 6, 2)
      .columnGroup("Report", 8, 2)
      .sortOrder("ByReportId", "RM:KeyReportId", entry(), kLocator, "Search for:", "@s12")
      .sortOrder("ByDescription", "RM:KeyDescription", entry(), kLocator, "Search for:", "@s30")
      .sortOrder("ByMainFile", "RM:KeyMainFile", entry(), kLocator, "Search for:", "@s40")
      .sortOrder("ByApplication", "RM:KeyApplication", entry(), kLocator, "Search for:", "@s20")
      .sortOrder("ByDateCreated", "RM:KeyDateCreated", entry(), kLocator, "Search for:", "@d2")
      .updateForm(UpdateVekMaster);
  b.run();
}

// Each row ties a prompt and a control to a field of RM, with the same picture the list uses where
// both show the field. The times, prefix, orientation, range limit and index name can be seen only
// here, while the generated line count is left to the list.
void UpdateVekMaster() {
  runForm("VekMaster", "UpdateVekMaster", "Report Master",
          formWindow("Update the Report Master File", "UpdateVekMaster",
                     {{"&Report Id:", "?RM:ReportId", "@s12", RM.ReportId},
                      {"&Description:", "?RM:Description", "@s30", RM.Description},
                      {"&Main File:", "?RM:MainFile", "@s40", RM.MainFile},
                      {"&Report Title:", "?RM:ReportTitle", "@s80", RM.ReportTitle},
                      {"&Paper Width:", "?RM:PaperWidth", "@n6.2", RM.PaperWidth},
                      {"&Paper Length:", "?RM:PaperLength", "@n6.2", RM.PaperLength},
                      {"&Report Width:", "?RM:ReportWidth", "@n6.2", RM.ReportWidth},
                      {"&Report Length:", "?RM:ReportLength", "@n6.2", RM.ReportLength},
                      {"&Author:", "?RM:Author", "@s20", RM.Author},
                      {"&Date Created:", "?RM:DateCreated", "@d2", RM.DateCreated},
                      {"&Time Created:", "?RM:TimeCreated", "@t1", RM.TimeCreated},
                      {"&Date Last Modified:", "?RM:DateLastModified", "@d2", RM.DateLastModified},
                      {"&Time Last Modified:", "?RM:TimeLastModified", "@t1", RM.TimeLastModified},
                      {"Main File Prefix:", "?RM:MainFilePrefix", "@s20", RM.MainFilePrefix},
                      {"Report Orientation:", "?RM:ReportOrientation", "@n1", RM.ReportOrientation},
                      {"Suppress Export Option:", "?RM:SuppressExportOption", "@n1", RM.SuppressExportOption},
                      {"Range Limit Field Name:", "?RM:RangeLimitFieldName", "@s40", RM.RangeLimitFieldName},
                      {"Index Name:", "?RM:IndexName", "@s40", RM.IndexName},
                      {"Application:", "?RM:Application", "@s20", RM.Application}}));
}

// Makes raw record bytes fit for a text column, using at most the first 200. The length is passed
// on, so zero bytes do not end the text: 41 00 42 20 20 (hex) becomes "A.B". Unprintable bytes are
// replaced before trimming, so a trailing zero byte stays as a dot and only real spaces are cut.
// All spaces give "".
std::string shownDetailData(const char* data, size_t size) {
  std::string s(data, std::min<size_t>(size, 200));
  for (auto& c : s)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '.';
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

void BrowseReportDetails() {
  Browse b(relationManager("VekDetail"), "BrowseReportDetails", "Browse the Report Detail File");
  b.column("Report Id", 48, "@s12", "RD:ReportId")
      .column("Queue No", 36, "@n3", "RD:QueueNo", R)
      .column("Record No", 40, "@n7", "RD:RecordNo", R)
      .column("Data", 400, "@s200", [] { return shownDetailData(RD.Data.b, sizeof RD.Data.b); })
      .sortOrder("ByReportId", "RD:KeyReportId", entry(), kLocator, "Search for:", "@s12");
  b.run();
}

namespace {
// The headings list: Change edits the highlighted row in place.
class HeadingsBrowse : public Browse {
 public:
  using Browse::Browse;

 protected:
  // Claims the Change button alone; false leaves other events to the caller.
  bool takeEvent(const rt::ui::Event& e) override {
    if (!e.accepted("?Change")) return false;
    editRow(rt::Request::Change);
    return true;
  }
};
}  // namespace

void EipVekHdgs() {
  HeadingsBrowse b(relationManager("VekHdgs"), "EipVekHdgs", "");
  // Collects the field names in column order for editInPlace, from "RH:Col1" up to
  // kHeadingColumns.
  std::vector<std::string> fields;
  for (int n = 1; n <= kHeadingColumns; ++n) {
    const std::string col = "RH:Col" + std::to_string(n);
    b.column("Col " + std::to_string(n), 80, "@s30", col);
    fields.push_back(col);
  }
  // No Insert or Delete: the editor prepares the one record itself.
  b.editInPlace(fields, false).rows(3);
  // A reference to the browse's own window, so these changes must be made before run().
  auto& d = b.window();
  for (auto& c : d.controls)
    if (rt::ui::sameName(c.name, "?HELP")) c.hidden = true;
  // The new button takes its height from Close. Change covers 8 to 52 (8 + 44), so Close moves to
  // 56 to leave a gap of 4.
  int y = 0;
  for (auto& c : d.controls)
    if (rt::ui::sameName(c.name, "?CLOSE")) {
      y = c.rect.y;
      c.rect.x = 56;
    }
  d.add(rt::ui::ctl::button("?Change", "&Change").at(8, y, 44, 14));
  b.run();
}

}  // namespace mvek
