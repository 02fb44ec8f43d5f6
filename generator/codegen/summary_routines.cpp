// Piece 8 of the code section: the summary, grouped on the fields marked
// "S" and totalling those marked "Y".
#include "generator/codegen/routines.h"

namespace mvek {

// DisplaySummaryQ, the last routine written, starts the other two: it runs FillSummaryQ before
// opening the window, and that runs UpdateSummaryQ to store each finished group.
void writeSummary(Emit& e) {
  if (!e.hasSummary()) return;
  SourceWriter& out = e.out;
  SpecModel& m = e.m;
  // Emptied first, so that writing the source again does not repeat the sort fields.
  m.SummarySortFieldsQ.free();
  for (const SDFQEntry& f : m.SummaryFieldsQ) {
    if (!marked(f, 'S')) continue;
    m.SummarySortFieldsQ.buf.FieldName = f.FieldName.view();
    m.SummarySortFieldsQ.add();
  }
  std::vector<std::string> groups, totals;
  for (const SDFQEntry& f : m.SummaryFieldsQ) {
    if (marked(f, 'S')) groups.push_back(f.FieldName.str());
    if (marked(f, 'Y')) totals.push_back(f.FieldName.str());
  }

  out.routine("FillSummaryQ");
  out.line("  FREE(SummaryQ)");
  out.line("  CLEAR(Totals)");
  // Without a field to group on (the spec's checks ask for one) every
  // record adds to one summary line: no empty SORT or IF is written.
  if (m.SummarySortFieldsQ.records() > 0) {
    std::string sort = "  SORT(DisplayQ";
    for (const SSFQEntry& s : m.SummarySortFieldsQ) sort += ",+DQ:" + s.FieldName.str();
    out.line(sort + ")");
  }
  out.line("  InReportOrder = 0");
  out.line("  LOOP X = 1 TO RECORDS(DisplayQ)");
  out.line("    GET(DisplayQ,X)");
  if (!groups.empty()) {
    std::string test = "    IF";
    // Groups State and City give IF DQ:State NOT = SQ:State OR DQ:City NOT = SQ:City THEN, so a
    // change in either one ends the group.
    for (size_t i = 0; i < groups.size(); ++i)
      test += " DQ:" + groups[i] + " NOT = SQ:" + groups[i] + (i + 1 < groups.size() ? " OR" : " THEN");
    out.line(test);
    out.line("      DO UpdateSummaryQ");
    out.line("    END");
  }
  for (const SDFQEntry& f : m.SummaryFieldsQ) {
    const std::string name = f.FieldName.str();
    // This follows the group test, so a record that starts a new group is not added to the old
    // one. Fields not marked Y keep the value of the group's last record.
    out.line("    SQ:" + name + (marked(f, 'Y') ? " += DQ:" : " = DQ:") + name);
  }
  out.line("    SQ:Records += 1");
  out.blank();
  for (const std::string& t : totals) out.line("    TOTAL:" + t + " += DQ:" + t);
  out.line("    TOTAL:Records += 1");
  out.line("  END");
  // No later record ends the last group, so it is stored after the loop.
  out.line("  DO UpdateSummaryQ");
  if (!groups.empty()) {
    std::string sort = "  SORT(SummaryQ";
    for (const std::string& g : groups) sort += ",+SQ:" + g;
    out.line(sort + ")");
  }
  out.blank();

  out.routine("UpdateSummaryQ");
  // The first record can differ from SummaryQ while nothing has been summed yet; the test on
  // SQ:Records keeps that empty line out. The CLEAR restarts the sums for the next group.
  for (const char* l : {"  IF SQ:Records THEN", "    ADD(SummaryQ)", "  END", "  CLEAR(SummaryQ)"}) out.line(l);
  out.blank();

  out.routine("DisplaySummaryQ");
  for (const char* l : {"  DO FillSummaryQ", "  OPEN(SummaryWindow)", "  ACCEPT", "    CASE ACCEPTED()",
                        "      OF ?CloseSummaryWindow", "        BREAK", "      OF ?PrintSummaryReport",
                        "        DO PrintSummaryReport"})
    out.line(l);
  if (e.exportOn()) {
    out.line("      OF ?ExportSummaryData");
    out.line("        DO ExportSummaryData");
  }
  for (const char* l : {"    END", "  END", "  CLOSE(SummaryWindow)"}) out.line(l);
  out.blank();
}

}  // namespace mvek
