// Pieces 1 to 7 of the data section: variables, groups, queues, files.
#include "generator/codegen/declarations.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mvek {

namespace {

// Declares the pair that bounds one field: OrderDate gives StartingOrderDate and EndingOrderDate,
// both with the same type in column 29. An empty type is passed on as it is, so the labels then
// stand without one.
void rangeVariables(Emit& e, const std::string& name, const std::string& type) {
  e.out.decl("Starting" + name, type, 29);
  e.out.decl("Ending" + name, type, 29);
}

}  // namespace

// Fixed lines carry their own padding (X and 27 blanks put LONG in column 29), while labels built
// from field names go through decl, which is given the column. A longer fixed label therefore
// needs fewer blanks after it.
void writeWorkVariables(Emit& e) {
  SourceWriter& out = e.out;
  out.line("X                           LONG");
  out.line("Y                           LONG");
  // The routines compare and assign the range values whenever a range
  // field is named, so they are declared then too.
  if (!e.rangeField().empty()) {
    bool matched = false;
    // A failed match is reported but does not stop the writing. The pair is still declared, with
    // an empty type when no entry came back, so the names the routines use exist.
    const AFQEntry* a = rangeLimitField(e.m, matched);
    if (!matched)
      out.say("Program error.  Unable to match range|limit field with available field.|Range limit field = " +
              e.rangeField());
    rangeVariables(e, e.rangeField(), a ? a->TypeClause.str() : std::string());
  }
  // A filter takes its type from the selected field of the same file and name, and gets an empty
  // one when that field is not selected.
  for (const FQEntry& f : e.m.FiltersQ) {
    const SFQEntry* s = selectedField(e.m, f.FileName.view(), f.FieldName.view());
    rangeVariables(e, f.FieldName.str(), s ? s->TypeClause.str() : std::string());
  }
  out.line("Errors                      DECIMAL(2)");
  out.line("PrintSamplePageOnly         DECIMAL(1)");
  out.line("InReportOrder               DECIMAL(1)");
  if (e.exportOn()) {
    out.line("CsvFid                      STRING(80),STATIC");
    if (e.hasSummary()) out.line("CsvFid2                     STRING(80),STATIC");
  }
  out.blank();
  out.line("SubtotalRecords             DECIMAL(4)");
  out.line("CancelProcessing            DECIMAL(1)");
  out.blank();
  out.line("Totals                      GROUP,PRE(TOTAL)");
  out.line("RecordsRead                   DECIMAL(9)");
  out.line("Records                       DECIMAL(9)");
  // Names already declared in Totals. A field totalled both in the detail and in the summary must
  // appear once in the group, with the type clause of the selected list, which is walked first.
  std::vector<std::string_view> members;
  for (const Field& f : e.selected()) {
    if (!marked(*f.entry, 'Y')) continue;
    out.decl(f.name, f.typeClause, 31);
    members.push_back(f.name);
  }
  // The summary window shows, and the summary adds up, a TOTAL: member for
  // every summary field it totals.
  for (const Field& f : e.summary()) {
    // Adding the name here as well also catches a field that comes twice in the summary list.
    if (!marked(*f.entry, 'Y') || std::find(members.begin(), members.end(), f.name) != members.end()) continue;
    members.push_back(f.name);
    out.decl(f.name, f.typeClause, 31);
  }
  out.line("                            END");
  out.blank();
}

// PrevSortKeys is written before the sort, so its members follow the queue's order at entry.
// Without total levels neither group is written and the queue is not sorted.
void writeLevelGroups(Emit& e) {
  if (!e.hasLevels()) return;
  SourceWriter& out = e.out;
  out.line("PrevSortKeys                GROUP,PRE(PREV)");
  // When the break field is not found, the description stored with the level serves as the label,
  // without a type.
  auto previous = [&](const rt::String<30>& file, int64_t no, const rt::String<30>& name) {
    const SFQEntry* f = breakField(e, file, no);
    out.decl(f ? f->FieldName.view() : name.raw(), f ? f->TypeClause.view() : std::string_view(), 31);
  };
  for (const TLQEntry& t : e.m.TotalLevelsQ) {
    // Field number 0 means no break field. The second field is looked at only when the first is
    // set.
    if (t.ChgInFieldNo.asInt() == 0) continue;
    previous(t.ChgInFile, t.ChgInFieldNo.asInt(), t.ChgInFieldNoDesc);
    if (t.ChgInFieldNo2.asInt() != 0) previous(t.ChgInFile2, t.ChgInFieldNo2.asInt(), t.ChgInFieldNo2Desc);
  }
  out.line("                            END");
  out.blank();

  // The loop below uses just the number of levels, so the sort does not change what this function
  // writes. It leaves the queue in level order for the pieces that come later.
  e.m.TotalLevelsQ.sort([](const TLQEntry& a, const TLQEntry& b) { return a.TotalLevel.asInt() < b.TotalLevel.asInt(); });
  // The totalled fields and their widened types, the same in every level.
  std::vector<std::pair<std::string_view, std::string>> totals;
  for (const Field& f : e.selected())
    if (marked(*f.entry, 'Y')) totals.emplace_back(f.name, widenedType(f.typeClause, f.numbers.before, f.numbers.after));
  // Groups are numbered by position, not by the stored level: levels 10 and 20 give TotalLevel1
  // with prefix TL1 and TotalLevel2 with prefix TL2.
  for (size_t n = 1; n <= e.m.TotalLevelsQ.records(); ++n) {
    out.decl("TotalLevel" + num(int64_t(n)), "GROUP,PRE(TL" + num(int64_t(n)) + ")", 29);
    out.decl("Records", "DECIMAL(9)", 31);
    for (const auto& [name, type] : totals) out.decl(name, type, 31);
    out.at(29, "END");
    out.blank();
  }
}

// Types are widened from the digits before and after the point, as in the level groups, whereas
// Totals keeps each field's own clause.
void writeSummaryTotals(Emit& e) {
  if (!e.hasSummary()) return;
  SourceWriter& out = e.out;
  out.decl("SummaryTotals", "GROUP,PRE(ST)", 29);
  for (const Field& f : e.summary())
    if (marked(*f.entry, 'Y')) out.decl(f.name, widenedType(f.typeClause, f.numbers.before, f.numbers.after), 31);
  out.at(29, "END");
  out.blank();
}

void writeQueues(Emit& e) {
  SourceWriter& out = e.out;
  out.line("DisplayQ                    QUEUE,PRE(DQ)");
  for (const Field& f : e.selected()) out.decl(f.name, f.typeClause, 31);
  out.line("                            END");
  out.blank();
  if (!e.hasSummary()) return;
  out.line("SummaryQ                    QUEUE,PRE(SQ)");
  for (const Field& f : e.summary()) {
    // The type comes from the selected field of the same file and name, not from the summary
    // entry's own clause.
    const SFQEntry* s = selectedField(e.m, f.file, f.name);
    out.decl(f.name, s ? s->TypeClause.view() : std::string_view(), 31);
  }
  out.line("Records                       DECIMAL(8)");
  out.line("                            END");
  out.blank();
}

// The output records are LIKE the queues, so a field added to DisplayQ or SummaryQ reaches its
// export file without a change here. All the files take their name from CsvFid, which
// writeWorkVariables declares under the same exportOn test.
void writeExportFiles(Emit& e) {
  if (!e.exportOn()) return;
  SourceWriter& out = e.out;
  auto file = [&](const char* head, const char* member) {
    out.line(head);
    out.line("Record                        RECORD");
    out.line(member);
    out.line("                              END");
    out.line("                            END");
    out.blank();
  };
  file("CsvHdgFile                  FILE,DRIVER('ASCII'),CREATE,NAME(CsvFid)",
       "Data                            STRING(500)");
  file("CsvOutputFile               FILE,DRIVER('BASIC'),CREATE,PRE(CSV),NAME(CsvFid)",
       "CsvData                         LIKE(DisplayQ)");
  if (e.hasSummary())
    file("CsvSummaryOutputFile        FILE,DRIVER('BASIC'),CREATE,PRE(CSVS),NAME(CsvFid)",
         "CsvSummaryData                  LIKE(SummaryQ)");
}

// The order matters beyond the layout of the text: the level groups sort TotalLevelsQ before the
// windows and reports are written, and the queues come before the export records that refer to
// them.
void writeDeclarations(Emit& e) {
  writeWorkVariables(e);
  writeLevelGroups(e);
  writeSummaryTotals(e);
  writeQueues(e);
  writeExportFiles(e);
  writeWindows(e);
  writeReports(e);
}

}  // namespace mvek
