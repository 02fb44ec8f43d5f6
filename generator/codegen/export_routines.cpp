// Pieces 10 and 11 of the code section: exporting the preview list or the
// summary as comma-separated files, under a heading line of field names.
#include "generator/codegen/routines.h"

namespace mvek {

namespace {

// The names of what an export writes and the window it asks in.
struct ExportNames {
  const char* part;      // "" or "Summary", inside the window's names
  const char* fid;       // the variable the file dialog fills
  const char* output;    // CsvOutputFile or CsvSummaryOutputFile
  const char* queue;     // DisplayQ or SummaryQ
  const char* copy;      // the record's copy of the queue entry
};

// The heading statement: every field name and a comma, in one literal,
// continued on a new line once a line passes 70 characters.
// Built as in the line buffer, whose appends start after its last
// non-blank character and are refused at column 150; what is appended here
// ends with a comma or a bar, so the line's length is what was appended.
void headingLine(SourceWriter& out, const std::vector<Field>& fields) {
  std::string l = "  CsvHdgFile:Record = '";
  auto append = [&](std::string_view text) {
    if (SourceLine::appendFits(l.size(), text)) l.append(text);
    else out.say("Unable to append string: " + std::string(rt::trimRight(text)));
  };
  l.reserve(2 * kLineColumns);
  size_t i = 0;
  const size_t n = fields.size();
  for (const Field& f : fields) {
    ++i;
    // The name and its comma: it ends with the comma, so all of it counts.
    if (l.size() + f.name.size() + 1 < kLineColumns) l.append(f.name).push_back(',');
    else out.say("Unable to append string: " + std::string(f.name) + ",");
    if (l.size() > 70 && i < n) {
      append("' &|");
      out.put(l);
      l.assign("        '");
    }
  }
  if (!l.empty()) l.back() = '\'';
  out.put(l);
}

void exportRoutines(Emit& e, const ExportNames& x, const std::vector<Field>& fields) {
  SourceWriter& out = e.out;
  const std::string_view part = x.part;
  out.routine("Export" + std::string(part) + "Data");
  out.line("  OPEN(Export", part, "Window)");
  out.line("  ACCEPT");
  out.line("    CASE ACCEPTED()");
  out.line("      OF ?CancelExport", part, "Button");
  out.line("        BREAK");
  out.line("      OF ?OkExport", part, "Button");
  out.line("        DO OutputTheExport", part, "File");
  out.line("        BREAK");
  out.line("      OF ?LookupExport", part, "FidButton");
  out.line("        FILEDIALOG('BROWSE FOR EXPORT FILE ID',", std::string_view(x.fid),
           ",'*.CSV',FILE:Save+FILE:KeepDir+FILE:LongName)");
  out.line("        DISPLAY");
  out.line("    END");
  out.line("  END");
  out.line("  CLOSE(Export", part, "Window)");
  out.blank();

  out.routine("OutputTheExport" + std::string(part) + "File");
  if (!part.empty()) out.line("  CsvFid = CsvFid2");
  for (const char* l : {"  IF CsvFid = ' ' THEN", "    MESSAGE('No export file ID specified')", "    EXIT", "  END",
                        "  IF EXISTS(CsvFid) THEN",
                        "    CASE MESSAGE('OK to overwrite?','EXPORT FILE EXISTS',ICON:Question,BUTTON:Yes+BUTTON:No,BUTTON:No)",
                        "      OF BUTTON:No", "        EXIT", "    END", "  END", "  CREATE(CsvHdgFile)",
                        "  IF ERRORCODE() THEN", "    MESSAGE('While attempting to create the Export file...|' & ERROR())",
                        "    EXIT", "  END", "  OPEN(CsvHdgFile,42h)", "  IF ERRORCODE() THEN",
                        "    MESSAGE('While opening the Export file...|' & ERROR())", "    CLOSE(CsvHdgFile)", "    EXIT",
                        "  END"})
    out.line(l);
  headingLine(out, fields);
  const std::string_view output = x.output, queue = x.queue;
  out.line("  ADD(CsvHdgFile)");
  out.line("  CLOSE(CsvHdgFile)");
  out.line("  OPEN(", output, ",42h)");
  out.line("  IF ERRORCODE() THEN");
  out.line("    MESSAGE('While opening the Export file...|' & ERROR())");
  out.line("    CLOSE(", output, ")");
  out.line("    EXIT");
  out.line("  END");
  out.line("  LOOP X = 1 TO RECORDS(", queue, ")");
  out.line("    GET(", queue, ",X)");
  out.line("    ", std::string_view(x.copy), " = ", queue);
  out.line("    ADD(", output, ")");
  out.line("    IF ERRORCODE() THEN MESSAGE('While adding an Export record...|' & ERROR()).");
  out.line("  END");
  out.line("  CLOSE(", output, ")");
  out.blank();
}

}  // namespace

void writeExports(Emit& e) {
  if (!e.exportOn()) return;
  exportRoutines(e, {"", "CsvFid", "CsvOutputFile", "DisplayQ", "CSV:CsvData"}, e.selected());
  if (e.hasSummary())
    exportRoutines(e, {"Summary", "CsvFid2", "CsvSummaryOutputFile", "SummaryQ", "CSVS:CsvSummaryData"},
                   e.summary());
}

}  // namespace mvek
