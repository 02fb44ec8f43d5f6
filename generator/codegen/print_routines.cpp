// Pieces 3 to 6 and 9 of the code section: printing with control breaks
// and the total levels' routines.
#include "generator/codegen/routines.h"

namespace mvek {

namespace {

std::string level(size_t n) { return num(int64_t(n)); }

// The name is used after both PREV: and DQ:, so levelBreaks and saveKeyData must both take it from
// here to compare and save the same field.
std::string firstBreak(const Emit& e, const TLQEntry& t) {
  return breakFieldName(e, t.ChgInFile, t.ChgInFieldNo.asInt(), t.ChgInFieldNoDesc);
}
std::string secondBreak(const Emit& e, const TLQEntry& t) {
  return breakFieldName(e, t.ChgInFile2, t.ChgInFieldNo2.asInt(), t.ChgInFieldNo2Desc);
}

// The level-break chain, most major level first: a change in a level's
// fields prints it (and with it every lower level); otherwise the next
// lower level is tested, also below a highest level that has break fields.
void levelBreaks(Emit& e) {
  SourceWriter& out = e.out;
  size_t column = 5;
  for (size_t n = e.m.TotalLevelsQ.records(); n >= 1; --n) {
    const TLQEntry& t = e.m.TotalLevelsQ.at(n);
    // A level without a break field gets no test: a higher level's routine prints it or, if it is
    // the highest, the call after PrintReport's loop does.
    if (t.ChgInFieldNo.asInt() == 0) continue;
    const std::string d1 = firstBreak(e, t);
    std::string test = "IF PREV:" + d1 + " NOT = DQ:" + d1;
    if (!t.ChgInFieldNo2Desc.blank()) {
      const std::string d2 = secondBreak(e, t);
      test += " OR PREV:" + d2 + " NOT = DQ:" + d2;
    }
    out.at(column, test, " THEN");
    column += 2;
    out.at(column, "DO PrintTotalLevel", n);
    out.at(column, "ELSE");
  }
  // One END for each IF written, innermost first. Two tested levels leave column at 9, so the ENDs
  // stand at 7 and 5.
  while (column > 5) {
    column -= 2;
    out.at(column, "END");
  }
}

void printReport(Emit& e) {
  SourceWriter& out = e.out;
  const size_t levels = e.m.TotalLevelsQ.records();
  out.routine("PrintReport");
  for (const char* l : {"  RPT:Date = TODAY()", "  DO SortForReport", "  OPEN(Report)", "  IF ERRORCODE() THEN",
                        "    MESSAGE('While opening the Report...|' & ERROR())", "    CLOSE(Report)", "    EXIT", "  END",
                        "  LOOP X = 1 TO RECORDS(DisplayQ)", "    GET(DisplayQ,X)"})
    out.line(l);
  // The breaks are tested before the row prints, while PREV: still holds the row before, so a
  // group's totals come out above the next group's first row. Saving and accumulating must
  // therefore follow the PRINT.
  if (levels > 0) levelBreaks(e);
  out.line("    PRINT(Report,?DetailLine)");
  if (levels > 0) {
    out.line("    DO SaveKeyData");
    for (size_t n = 1; n <= levels; ++n) out.line("    DO AccumulateTotalLevel", n);
  }
  out.line("  END");
  // No later row triggers a break for the last groups, so the highest level is printed here and
  // brings all lower ones with it.
  if (levels > 0) out.line("  DO PrintTotalLevel", levels);
  out.line("  CLOSE(Report)");
  out.blank();
}

// SummaryTotals is cleared before the loop and printed after it, so the total line covers every
// SummaryQ row. Only fields marked 'Y' are added up.
void printSummaryReport(Emit& e) {
  SourceWriter& out = e.out;
  out.routine("PrintSummaryReport");
  for (const char* l : {"  SRPT:Date = TODAY()", "  OPEN(SummaryReport)", "  IF ERRORCODE() THEN",
                        "    MESSAGE('While opening the Summary Report...|' & ERROR())", "    CLOSE(SummaryReport)",
                        "    EXIT", "  END", "  CLEAR(SummaryTotals)", "  LOOP X = 1 TO RECORDS(SummaryQ)",
                        "    GET(SummaryQ,X)", "    PRINT(SummaryReport,?SummaryDetailLine)",
                        "    DO AccumulateForSummaryReport", "  END", "  PRINT(SummaryReport,?SummaryTotalLine)",
                        "  CLOSE(SummaryReport)"})
    out.line(l);
  out.blank();
  out.routine("AccumulateForSummaryReport");
  for (const Field& f : e.summary())
    if (marked(*f.entry, 'Y')) out.line("  ST:", f.name, " += SQ:", f.name);
  out.blank();
}

void saveKeyData(Emit& e) {
  SourceWriter& out = e.out;
  out.routine("SaveKeyData");
  for (const TLQEntry& t : e.m.TotalLevelsQ) {
    if (t.ChgInFieldNo.asInt() == 0) continue;
    const std::string d1 = firstBreak(e, t);
    out.line("  PREV:", d1, " = DQ:", d1);
    if (t.ChgInFieldNo2.asInt() != 0) {
      const std::string d2 = secondBreak(e, t);
      out.line("  PREV:", d2, " = DQ:", d2);
    }
  }
  out.blank();
}

// Each routine first calls the one below it: a break at level 3 prints levels 1, 2 and 3 in that
// order.
void printTotalLevels(Emit& e) {
  SourceWriter& out = e.out;
  for (size_t n = 1; n <= e.m.TotalLevelsQ.records(); ++n) {
    out.routine("PrintTotalLevel" + level(n));
    if (n > 1) out.line("  DO PrintTotalLevel", n - 1);
    // Records counts the rows accumulated for the level. At the first row it is still 0, so a
    // break found there prints no empty total.
    out.line("  IF TL", n, ":Records THEN");
    out.line("    PRINT(Report,?TotalLevel", n, ")");
    out.line("  END");
    out.line("  CLEAR(TotalLevel", n, ")");
    out.blank();
  }
}

}  // namespace

void writePrinting(Emit& e) {
  printReport(e);
  if (e.hasSummary()) printSummaryReport(e);
  if (e.hasLevels()) {
    saveKeyData(e);
    printTotalLevels(e);
  }
}

// Writes the routines that PrintReport calls once per row and level. They are kept out of
// writePrinting because pieces 7 and 8 come between.
void writeLevelTotals(Emit& e) {
  SourceWriter& out = e.out;
  for (size_t n = 1; n <= e.m.TotalLevelsQ.records(); ++n) {
    const TLQEntry& t = e.m.TotalLevelsQ.at(n);
    SourceLine& head = out.buffer();
    const std::string label = "AccumulateTotalLevel" + level(n);
    // Placing a text blanks the rest of the line, so the parts must go in from left to right.
    head.set(label);
    head.place(30, "ROUTINE");
    head.place(60, "! " + t.Description.str() + ";  Change in " + firstBreak(e, t));
    out.write();
    out.line("  TL", n, ":Records += 1");
    for (const Field& f : e.selected())
      if (marked(*f.entry, 'Y')) out.line("  TL", n, ":", f.name, " += DQ:", f.name);
    out.blank();
  }
}

}  // namespace mvek
