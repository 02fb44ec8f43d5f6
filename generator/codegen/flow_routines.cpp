// Pieces 1, 2, 12 and 13 of the code section: the main body, Processing,
// the cancellation check and the file routines.
#include "generator/codegen/routines.h"

namespace mvek {

namespace {

void ending(SourceWriter& out, const std::string& name, const std::string& type, const std::string& clause) {
  out.line("  Ending", name, " = ", endingDefault(name, type, clause));
}

// The generated check sits in the OK button's branch, where CYCLE returns to the ACCEPT loop and
// so keeps Processing from starting. The name is quoted inside the message literal but plain where
// it forms a variable, as in StartingTotal > EndingTotal.
void rangeCheck(SourceWriter& out, const std::string& name, const char* end) {
  out.line("        IF Starting", name, " > Ending", name, " THEN");
  out.line("          MESSAGE('Error.  Starting ", Quoted{name}, " > Ending ", Quoted{name}, end, "')");
  out.line("          CYCLE");
  out.line("        END");
}

}  // namespace

void writeMainBody(Emit& e) {
  SourceWriter& out = e.out;
  const std::string rl = e.rangeField();
  if (!rl.empty()) {
    bool matched = false;
    const AFQEntry* a = rangeLimitField(e.m, matched);
    // A range field that is not found passes an empty type and clause, leaving endingDefault only
    // the name to go by.
    ending(out, rl, a ? a->Type.str() : std::string(), a ? a->TypeClause.str() : std::string());
  }
  for (const FQEntry& q : e.m.FiltersQ) {
    const SFQEntry* f = selectedField(e.m, q.FileName.view(), q.FieldName.view());
    ending(out, q.FieldName.str(), f ? f->Type.str() : std::string(), f ? f->TypeClause.str() : std::string());
  }
  for (const char* l : {"  OPEN(Window)", "  ACCEPT", "    CASE ACCEPTED()", "      OF ?CancelButton", "        BREAK",
                        "      OF ?OkButton"})
    out.line(l);
  // These lines must come between the OK button's OF and DO Processing; the ENDs written below
  // close the CASE and the ACCEPT.
  if (!rl.empty()) rangeCheck(out, rl, ".");
  for (const FQEntry& q : e.m.FiltersQ) rangeCheck(out, q.FieldName.str(), ",");
  for (const char* l : {"        DO Processing", "        BREAK", "    END", "  END", "  CLOSE(Window)"}) out.line(l);
  out.blank();
}

void writeProcessing(Emit& e) {
  SourceWriter& out = e.out;
  // Reorders the model's own queue, not a copy. SortForReport later walks it from last to first,
  // so levels 1, 2, 3 come out as 3, 2, 1 in its SORT; this has to run before the gathering is
  // written.
  e.m.SortKeysQ.sort([](const SKQEntry& a, const SKQEntry& b) { return a.SortLevel.asInt() < b.SortLevel.asInt(); });
  out.routine("Processing");
  for (const char* l : {"  DO OpenFiles", "  IF Errors THEN EXIT.", "  OPEN(ProgressWindow)", "  DO BuildDisplayQ",
                        "  CLOSE(ProgressWindow)", "  IF RECORDS(DisplayQ) = 0 THEN", "    MESSAGE('No data available')",
                        "    DO CloseFiles", "    EXIT", "  END", "  OPEN(DisplayDetailWindow)", "  ACCEPT",
                        "    CASE ACCEPTED()", "      OF ?CancelReportButton", "        BREAK", "      OF ?PrintButton",
                        "        DO PrintReport"})
    out.line(l);
  if (e.hasSummary()) {
    out.line("      OF ?SummaryButton");
    out.line("        DO DisplaySummaryQ");
  }
  if (e.exportOn()) {
    out.line("      OF ?ExportButton");
    out.line("        DO ExportData");
  }
  for (const RSQEntry& s : e.m.RuntimeSortsQ) {
    const std::string name = s.FieldName.str();
    out.line("      OF ?By", name, "Button");
    out.line("        SORT(DisplayQ,+DQ:", name, ")");
    // SortForReport exits while this flag is set, so clearing it makes the next call restore the
    // report order.
    out.line("        InReportOrder = 0");
    out.line("        DISPLAY");
  }
  for (const char* l : {"    END", "  END", "  DO CloseFiles"}) out.line(l);
  out.blank();
}

void writeFileRoutines(Emit& e) {
  SourceWriter& out = e.out;
  // The counter lets 50 calls pass; the 51st resets it and enters ACCEPT, which ends on the cancel
  // button or the next timer event. BuildDisplayQ calls this for each record and stops once
  // CancelProcessing is set.
  for (const char* l : {"CheckForOperatorCancellation   ROUTINE", "  SubtotalRecords += 1", "  IF SubtotalRecords > 50 THEN",
                        "    SubtotalRecords = 0", "    ACCEPT", "      CASE ACCEPTED()", "        OF ?CancelRunButton",
                        "          CancelProcessing = 1", "          BREAK", "      END", "      CASE EVENT()",
                        "        OF EVENT:Timer", "          BREAK", "      END", "    END", "  END"})
    out.line(l);
  out.blank();

  // Views of the file names the model holds, which stay as they are.
  std::vector<std::string_view> files{e.rm().MainFile.view()};
  // One more than the other files, for the main file already in the list.
  files.reserve(e.m.OtherFilesQ.records() + 1);
  for (const OFQEntry& f : e.m.OtherFilesQ) files.push_back(f.FileName.view());
  const bool managers = e.rm().GenForUlm.asInt() != 0;
  out.line("OpenFiles                      ROUTINE");
  out.line("  Errors = 0");
  for (std::string_view f : files) {
    // This form adds nothing to Errors, so the test after DO OpenFiles in Processing sees the 0
    // set above.
    if (managers) {
      out.line("  Access:", f, ".Open");
      continue;
    }
    // A file that is already open is left as it is.
    out.line("  IF NOT STATUS(", f, ") THEN");
    out.line("    OPEN(", f, ",40h)");
    out.line("    IF ERRORCODE() THEN");
    out.line("      MESSAGE('While opening the ", Quoted{f}, " file...|' & ERROR())");
    // Counting instead of leaving at once lets the remaining files be tried too, each with its own
    // message; any count above 0 ends Processing.
    out.line("      Errors += 1");
    out.line("    END");
    out.line("  END");
  }
  out.blank();
  out.line("CloseFiles                     ROUTINE");
  for (std::string_view f : files) out.line(managers ? "  FileManager.Close(" : "  CLOSE(", f, ")");
  out.blank();
}

// The main body goes first because it is the code before the first ROUTINE label. Processing must
// precede the gathering, which relies on the sort keys it has put in order.
void writeRoutines(Emit& e) {
  writeMainBody(e);
  writeProcessing(e);
  writePrinting(e);
  writeGathering(e);
  writeSummary(e);
  writeLevelTotals(e);
  writeExports(e);
  writeFileRoutines(e);
}

}  // namespace mvek
