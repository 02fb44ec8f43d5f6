// A report program: the flow every report of the generated kind follows,
// run from a description of the report.
//
//   rt::ReportProgramDesc d;
//   d.procedure = "ItemsByOwnerReport";
//   d.title = "Items by Owner";
//   d.startCaption = "REPORT ROUTINE";
//   d.mainFile = "Item";                       // registered file manager's label
//   d.key = "ITM:KeyOwnerItem";
//   d.members = {rt::RpMember::text("OwnerNo", 4, "ITM:OwnerNo"),
//                rt::RpMember::text("Name", 20, "OWN:Name"),
//                rt::RpMember::decimal("Qty", 9, 2, "ITM:Qty").total()};
//   d.links = {rt::RpLink::by("Owner", "OWN:KeyNo", {{"OWN:No", "ITM:OwnerNo"}})};
//   d.reportOrder = {"Name"};
//   d.levels = {{{"OwnerNo"}, ownerTotals}, {{}, finalTotals}};   // bands of positioned items
//   d.report.detail.items = {rt::RpItem::field("@n-9.2", "DQ:Qty", 5000, 0, rt::report::Align::Right)};
//   rt::ReportProgram(d).run();                 // on the procedure's own thread
//
// What run() does, in order:
//  1. The start window (d.startCaption): three lines naming the main file,
//     the range entries where d.range is set, the filter entries, the check
//     box "Print sample page only", OK and Cancel. OK refuses a starting
//     value above the ending one (compared as the range field compares:
//     numbers by value, text as text) with the range's message and stays.
//  2. Processing: the files are opened read-only and shared, each with a
//     handle of this run's own, into the program-wide record buffers
//     ("While opening the F file...|" and the error ends it). The progress
//     window "Gathering Data" counts the records; every 51st record lets its
//     events through, and its Cancel stops the gathering. The main file is
//     read along d.key from the range's start up to its end (an empty
//     ending entry: to the last record); the sample option stops once more
//     than 30 entries exist. Each record is read with its linked records
//     (a linked record only when its linking values differ from the record
//     in the buffer; "While getting the F record...|" keeps the entry),
//     filtered, and adds one entry. Deferred links are then read entry by
//     entry after sorting on their linking members ("While getting a F
//     record...|"), and the list goes into report order. Nothing gathered:
//     "No data available".
//  3. The preview "PREVIEW REPORT DATA": the list, the sort buttons (which
//     leave report order), Export, Display Summary, Print, Print Setup and
//     the closing button. A button the description gives no action does
//     nothing.
//  4. Print: report order again when needed, then for each entry the
//     level-break test as one chain from the highest level with change
//     members down to level 1: the first level whose members differ from
//     the previous entry's prints its band after every lower level's, a band
//     only when its level counted records, each printed level cleared; then
//     the detail band, and the entry counts into every level. After the last
//     entry the highest level prints (with all below it). The pages go to
//     the print preview (report/preview.h).
//  5. Export: the window "EXPORT REPORT DATA"; the heading line through the
//     ASCII driver, then one comma-separated record per entry through the
//     BASIC driver. An existing file is replaced only after "OK to
//     overwrite?" is answered Yes.
//  6. Summary: one entry per group of the group members (other members
//     keep the group's last entry's values, totaled members sum), shown in
//     the window "SUMMARY" with the totals of all entries; optionally
//     printed and exported.
//
// Names in a description: file fields are "PRE:Field" of registered files
// (file_manager.h); members are named without prefix in member lists and
// as "DQ:Name" in values. Values an item of a band prints:
//   DQ:Name        the entry being printed        RPT:Date   today
//   TLn:Name       level n's total (n from 1)      TLn:Records its count
//   SQ:Name, SQ:Records   a summary entry          ST:Name    summary totals
// A description that names what does not exist is refused by the
// constructor with std::invalid_argument saying what.
//
// Each run has its own display queue, windows and file handles, so two
// runs of one report may go on at once on two threads.
#pragma once

#include "runtime/data/entry_queue.h"
#include "runtime/files/file.h"
#include "runtime/report/layout.h"
#include "runtime/report/page.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rt {

// One member of the display queue, in print order.
struct RpMember {
  std::string name;  // "TotalCost" (DQ:TotalCost)
  FieldType type = FieldType::String;
  uint32_t size = 0;  // bytes
  int places = 0;
  std::string from;   // "DTL:TotalCost": the field it is filled from
  bool totaled = false;

  // Text of n characters (a number is held as its plain digits).
  static RpMember text(std::string name, uint32_t chars, std::string from);
  // A packed decimal of `digits` digits (odd counts fill the bytes).
  static RpMember decimal(std::string name, int digits, int places, std::string from);
  // A LONG: numbers, and dates as day numbers.
  static RpMember longInt(std::string name, std::string from);
  RpMember& total() { totaled = true; return *this; }
};

// A file read with the main file (or after gathering, when deferred).
struct RpLink {
  std::string file;  // "Orders"
  std::string key;   // "ORD:KeyCustOrderNumber"
  // The key's fields and where their values come from before the read:
  // main-file fields while gathering ("DTL:CustNumber"), members for a
  // deferred read ("DQ:CustNumber").
  std::vector<std::pair<std::string, std::string>> keyFrom;
  // The record is read only when one of these pairs differs; empty: the
  // pairs of keyFrom. A deferred link sorts the list on the members named
  // here before its reads.
  std::vector<std::pair<std::string, std::string>> changeTest;
  bool deferred = false;

  using Pairs = std::vector<std::pair<std::string, std::string>>;
  static RpLink by(std::string file, std::string key, Pairs keyFrom);
  RpLink& afterGathering() { deferred = true; return *this; }
  RpLink& readWhenChanged(Pairs test) { changeTest = std::move(test); return *this; }
};

// The entries of the start window that limit the main file: the range on
// a component of the read key, and filters that skip records.
struct RpLimit {
  std::string field;        // "DTL:CustNumber"
  std::string name;         // "Value": ?StartingValue and ?EndingValue
  std::string startPrompt;  // "Starting Cust No:"
  std::string endPrompt;
  std::string picture = "@s20";
  std::string startInitial, endInitial;  // the entries' text at the start
  std::string reversedMessage;           // when the start is above the end
};

// One positioned item of a printed band (thousandths of an inch).
struct RpItem {
  enum class Kind { Text, Field, PageNo, Line };
  Kind kind = Kind::Text;
  report::Rect at;
  std::string text;     // Text
  std::string picture;  // Field, PageNo
  std::string use;      // Field: the value ("DQ:TotalCost", "TL1:Records" ...)
  report::Align align = report::Align::Left;
  std::string font;     // FONT attribute text; empty: the band's

  static RpItem label(std::string text, int x, int y, std::string font = {});
  static RpItem field(std::string picture, std::string use, int x, int y,
                      report::Align align = report::Align::Left);
  static RpItem pageNo(std::string picture, int x, int y, report::Align align = report::Align::Right);
  static RpItem line(report::Rect at);
};

struct RpBand {
  std::optional<report::Rect> at;  // header, footer, form: their place on the page
  int height = 0;
  std::string font;
  std::vector<RpItem> items;
};

struct RpReport {
  report::Paper paper = report::Paper::letter();
  report::Orientation orientation = report::Orientation::Portrait;
  report::Rect area;
  std::string font;
  RpBand header, detail, footer, form;
};

// A total level: the members whose change breaks it (none for the final
// totals) and the band it prints. Every level counts records and totals
// the totaled members.
struct RpLevel {
  std::vector<std::string> change;
  RpBand band;
};

struct RpColumn {
  std::string heading;
  int width = 0;
  std::string picture;
  std::string member;  // "" for a column that shows nothing
  bool right = false;
};

struct RpSortButton {
  std::string caption;              // "ByField1": control ?ByField1Button
  std::vector<std::string> order;   // members; empty: the button does nothing
};

struct RpExport {
  std::string heading;  // the first line of the file, as written
};

struct RpSummary {
  // Members of the summary entry, named as display-queue members, in
  // order; the entry also holds Records, the entries of its group.
  std::vector<std::string> members;
  std::vector<std::string> group;  // the entries are grouped on these
  std::vector<std::string> sums;   // these are summed; the others keep the last entry's
  std::vector<RpColumn> columns;   // the window's list ("Records" may be a column)
  // With the Print button: the summary report, whose detail band prints
  // SQ: values and whose totals band prints ST: values after the last.
  std::optional<RpReport> report;
  RpBand totalsBand;
  std::optional<RpExport> exportTo;  // with the Export button
};

struct RpPreview {
  std::vector<RpColumn> columns;
  std::vector<RpSortButton> sortButtons;
  bool exportButton = true;   // shown (it acts when the report has an export)
  bool summaryButton = true;  // shown (it acts when the report has a summary)
  std::string closeCaption = "Close";
};

struct ReportProgramDesc {
  std::string procedure;     // names the run to the error manager
  std::string title;         // the report's title
  std::string startCaption;  // the start window's caption
  std::string mainFile;      // label of a registered file
  std::string key;           // "DTL:KeyDetails"
  std::optional<RpLimit> range;
  std::vector<RpLimit> filters;
  std::vector<RpMember> members;
  std::vector<RpLink> links;
  std::vector<std::string> reportOrder;  // members, '-' first for descending
  std::vector<RpLevel> levels;
  RpReport report;
  RpPreview preview;
  std::optional<RpExport> exportTo;
  std::optional<RpSummary> summary;
};

// Sorts entries on members ("Name", "-Total": descending), stably, in the
// generic field order (text ignoring trailing blanks, numbers by value):
// the order of the report program's sorts, for any queue of entries.
// Throws std::invalid_argument for a name that is not a member.
void rpSort(EntryQueue& q, const std::vector<std::string>& members);

enum class Gathered { Entries, NoData, Failed };

class ReportProgram {
 public:
  // Throws std::invalid_argument for a description that names a file,
  // key, field, member or value that does not exist.
  explicit ReportProgram(const ReportProgramDesc& desc);
  ~ReportProgram();
  ReportProgram(const ReportProgram&) = delete;
  ReportProgram& operator=(const ReportProgram&) = delete;

  // The procedure, on the calling runtime thread: the start window to the
  // end of the preview.
  void run();

  // ------------------------------------------------- the steps run() takes
  // The start window's and the export windows' values.
  struct Limits {
    std::string starting, ending;
  };
  struct Values {
    Limits range;                 // StartingValue, EndingValue
    std::vector<Limits> filters;  // one per filter
    bool sampleOnly = false;      // PrintSamplePageOnly
    std::string csvFid, summaryCsvFid;
  };
  Values& values();

  // OK of the start window: false, after the message, for a reversed range
  // or filter.
  bool checkLimits();
  // Opens the files, gathers with the progress window, reads the deferred
  // links and sorts into report order; "No data available" for nothing.
  Gathered gather();
  // The printed report of the entries (report order first); nullopt after
  // "While opening the Report...|". With a sink the pages go to it as they
  // are finished and the document holds none.
  std::optional<report::Document> print(std::function<void(report::Page&&)> sink = {});
  void sortBy(const RpSortButton& b);
  // Writes the entries (the summary entries) to csvFid (summaryCsvFid),
  // with the export's questions and messages; true when written.
  bool exportEntries();
  bool exportSummary();
  // The summary entries and the totals of all entries (TOTAL:).
  void fillSummary();
  std::optional<report::Document> printSummary();
  void closeFiles();

  const ReportProgramDesc& desc() const;
  const EntryQueue& entries() const;
  const EntryQueue& summaryEntries() const;  // fillSummary() first
  Dec total(std::string_view member) const;  // TOTAL:member
  int64_t totalRecords() const;              // TOTAL:Records
  bool inReportOrder() const;
  bool cancelled() const;  // the gathering was cancelled

  struct Impl;

 private:
  std::unique_ptr<Impl> p_;
};

}  // namespace rt
