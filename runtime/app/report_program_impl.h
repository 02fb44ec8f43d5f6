// Inside a report program: the description resolved against the program's
// files, the run's working values, and the layouts its reports print with.
#pragma once

#include "runtime/app/file_manager.h"
#include "runtime/app/report_program.h"
#include "runtime/files/file.h"
#include "runtime/report/report.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rt {

// A file the run reads: its manager (for the layout, the buffer and the
// disk name) and the run's own read-only handle.
struct RpFileUse {
  FileManager* manager = nullptr;
  std::unique_ptr<File> handle;
  std::string label;
  const Layout& layout() const { return manager->layout(); }
  char* buffer() const { return static_cast<char*>(manager->buffer()); }
};

// A value taken from a file's buffer or from the entry buffer.
struct RpValueRef {
  int file = -1;  // index into Impl::files; -1: the display-queue entry
  const FieldDesc* field = nullptr;
};

struct RpLinkPlan {
  int file = 0;  // index into Impl::files
  int key = 0;
  bool deferred = false;
  struct Pair {
    const FieldDesc* target;  // the linked file's field
    RpValueRef from;
  };
  std::vector<Pair> keyFrom, changeTest;
  std::vector<std::string> sortOn;  // deferred: the members of the test
  // Members filled from this file (deferred links): entry field, file field.
  std::vector<std::pair<const FieldDesc*, const FieldDesc*>> fills;
};

struct RpLimitPlan {
  const FieldDesc* field = nullptr;  // of the main file
  Picture picture;
};

// An exact sum of a member's values, kept as a whole number of its
// smallest unit while it fits 64 bits (a million lines add no fractions).
struct RpSum {
  int places = 0;
  int64_t units = 0;
  Dec more;  // what no longer fitted `units`
  void add(const Layout& l, const FieldDesc& f, const char* rec);
  Dec value() const;
  void clear() {
    units = 0;
    more = Dec();
  }
};

struct RpLevelState {
  std::vector<const FieldDesc*> change;  // entry fields
  int64_t records = 0;
  std::vector<RpSum> sums;  // per totaled member
};

struct ReportProgram::Impl {
  explicit Impl(const ReportProgramDesc& d);

  ReportProgramDesc d;
  EntryQueue dq;
  std::vector<RpFileUse> files;  // the main file first, then each link's
  int mainKey = 0;
  std::vector<RpLinkPlan> links;
  // Members filled while gathering: entry field and where from.
  std::vector<std::pair<const FieldDesc*, RpValueRef>> gatherFills;
  std::vector<const FieldDesc*> totaled;  // entry fields of totaled members
  std::optional<RpLimitPlan> range;
  std::vector<RpLimitPlan> filters;
  std::vector<RpLevelState> levels;
  std::string prev;  // the previous entry printed (its change members)
  ReportProgram::Values v;
  // The progress window's part in gathering: Cancel seen, a record counted.
  std::function<bool()> checkCancel;
  std::function<void()> showCount;
  bool inReportOrder = false;
  bool cancelled = false;
  int64_t recordsRead = 0;
  int64_t today = 0;  // RPT:Date

  // Summary: its entries and the totals of all entries.
  std::unique_ptr<EntryQueue> sq;
  std::vector<const FieldDesc*> sqGroup, sqSums;  // summary-entry fields
  std::vector<std::pair<const FieldDesc*, const FieldDesc*>> sqFrom;  // summary field, entry field
  const FieldDesc* sqRecords = nullptr;
  std::vector<Dec> totals;  // per summary sum, TOTAL:
  std::vector<RpSum> summaryTotals;  // ST: while the summary report prints
  int64_t totalRecords = 0;

  report::Layout layout, summaryLayout;
  // The run's files read as of one moment while it gathers, when this
  // program holds no other snapshot; given up before a message waits.
  std::optional<ReadSnapshot> snapshot;
  void message(const std::string& context, const std::string& errorText);

  // Resolving names of the description; std::invalid_argument when unknown.
  int fileIndex(std::string_view label, bool add);
  RpValueRef fileField(std::string_view qualified);  // "PRE:Field" of a file in use
  const FieldDesc& member(std::string_view name) const;  // "Name" or "DQ:Name"
  void buildLayouts();
  // The value an item prints; may change the item's picture.
  report::Source source(const std::string& use, std::string& picture);

  bool openFiles();
  bool gatherRecords();
  // `last`: no deferred link is read after this one.
  bool readDeferred(const RpLinkPlan& link, bool last);
  void sortForReport();
  // Whether the main file's record lies within a limit's entries.
  bool inLimit(const RpLimitPlan& l, const ReportProgram::Limits& v, const char* rec) const;
  void storeMember(const FieldDesc& e, const Layout& fromLayout, const FieldDesc& from, const char* src);
  void printLevel(report::Report& r, size_t n);
  void accumulate();
  bool outputExport(const EntryQueue& q, const std::string& fid, const RpExport& e);
};

// The number a text entry holds, for limits and comparisons of numbers.
Dec rpNumber(std::string_view text);


}  // namespace rt
