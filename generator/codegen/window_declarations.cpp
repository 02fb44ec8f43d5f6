// Pieces 8 to 13 of the data section: the generated program's windows.
#include "generator/codegen/declarations.h"

#include <algorithm>
#include <cctype>

namespace mvek {

namespace {

// Writes the window structures of the generated program as source text, from the start window
// through preview, summary and progress to the two export windows. Each function takes the shared
// Emit, reads the spec's queues through it and sends finished lines to its writer, so the order of
// calls is the order of the text. The summary and export windows come out only when the spec has
// those features, and the buttons that lead to them hang on the same tests. Column widths and
// vertical positions are worked out here from the number of fields and filters.
constexpr const char* kWindowFont = "),FONT('MS Sans Serif',8,,FONT:regular),GRAY,MDI";

// The cast keeps a character above 127 from reaching toupper as a negative number, which is
// undefined.
std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = char(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// A list column: text left-aligned, everything else right-aligned with its
// heading centred.
void listColumn(SourceWriter& out, int64_t width, const Field& f, bool last) {
  const bool text = f.type == "STRING" || f.type == "CSTRING";
  // The heading stands between two tildes, so Heading doubles any tilde or quote inside it, or the
  // column would end early. The closing @ ends the picture. A column that is not the last leaves
  // the literal joined to the next line by "& |".
  out.line("         '", width, text ? std::string_view("L(1)|M~") : std::string_view("R(1)|M~"), Heading{f.heading},
           text ? std::string_view("~L(2)") : std::string_view("~C(0)"), f.picture,
           last ? std::string_view("@')") : std::string_view("@' & |"));
}

// Divides with halves rounded up, in whole numbers: 500 over 7 columns gives 1007 / 14 = 71, and
// 500 over 8 gives 1008 / 16 = 63. No columns gives 0 rather than a division by zero.
int64_t columnWidth(int64_t room, size_t columns) { return columns ? (2 * room + int64_t(columns)) / (2 * int64_t(columns)) : 0; }

void startWindow(Emit& e) {
  SourceWriter& out = e.out;
  const int64_t filters = int64_t(e.m.FiltersQ.records());
  const int64_t rangeFields = int64_t(e.m.RangeLimitFieldsQ.records());
  // Each filter takes 40 units of height for its two prompts; the window
  // grows with them so its own check box and buttons stay inside it.
  const int64_t height = std::max(132 + 15 * (filters + rangeFields), 132 + 40 * filters);
  // Two filters and no range fields give max(162, 212) = 212; the buttons then start at 192 and
  // end at 206. The font constant begins with the parenthesis that closes AT. The title is put in
  // capitals first, then its quotes are doubled.
  out.line("Window WINDOW('", Quoted{upper(e.rm().ReportTitle.view())}, "'),AT(,,200,", height, kWindowFont);
  out.line("       STRING('This routine will prepare a report from the ", Quoted{e.rm().MainFile.view()}, "'),AT(5,6)");
  out.line("       STRING('file.  Prior to actually printing the report you will be'),AT(6,17)");
  out.line("       STRING('given an opportunity to review the selected records,'),AT(5,28)");
  out.line("       STRING('and/or to prepare a file for input to spreadsheet programs.'),AT(5,38)");

  const std::string rl = e.rangeField();
  // One Starting and Ending pair is written however many range fields there are, at fixed heights
  // above the first filter.
  if (rangeFields > 0 && !rl.empty()) {
    std::string picture = "@s20";
    const std::string file = e.m.RangeLimitFieldsQ.at(1).FileName.str();
    // Name and file must both match, since two files can have a field of the same name. Without a
    // match the entry keeps @s20.
    for (const SFQEntry& f : e.m.SelectedFieldsQ)
      if (f.FieldName == rl && f.FileName == file) {
        picture = f.PictureClause.str();
        break;
      }
    out.line("       PROMPT('Starting ", Quoted{rl}, ":'),AT(7,59),USE(?StartingValuePrompt)");
    // The name is doubled inside the prompt's literal but goes plain into the USE label, which is
    // not a literal.
    out.line("       ENTRY(", picture, "),AT(77,59,60,10),USE(Starting", rl, ")");
    out.line("       PROMPT('Ending ", Quoted{rl}, ":'),AT(7,74),USE(?EndingValuePrompt)");
    out.line("       ENTRY(", picture, "),AT(77,74,60,10),USE(Ending", rl, ")");
  }
  // Filters start below the range entries, the last of which is at 74. Each takes 15 + 25 = 40
  // units, so the first has its entries at 100 and 115 and the second at 140 and 155. The 40 must
  // agree with the height computed above.
  int64_t y = 100;
  for (const FQEntry& q : e.m.FiltersQ) {
    const SFQEntry* f = selectedField(e.m, q.FileName.view(), q.FieldName.view());
    const std::string picture = f ? f->PictureClause.str() : std::string();
    const std::string name = q.FieldName.str();
    out.line("       PROMPT('Starting ", Quoted{name}, ":'),AT(7,", y, ")");
    out.line("       ENTRY(", picture, "),AT(77,", y, ",60,10),USE(Starting", name, ")");
    y += 15;
    out.line("       PROMPT('Ending ", Quoted{name}, ":'),AT(7,", y, ")");
    out.line("       ENTRY(", picture, "),AT(77,", y, ",60,10),USE(Ending", name, ")");
    y += 25;
  }
  // The check box and buttons follow wherever the filters ended: at 100 and 112 without filters,
  // at 140 and 152 with one.
  out.line("       CHECK('Print sample page only'),AT(7,", y, "),USE(PrintSamplePageOnly)");
  y += 12;
  out.line("       BUTTON('OK'),AT(51,", y, ",35,14),USE(?OkButton),DEFAULT");
  out.line("       BUTTON('Cancel'),AT(99,", y, ",36,14),USE(?CancelButton)");
  out.line("     END");
  out.blank();
}

void previewWindow(Emit& e) {
  SourceWriter& out = e.out;
  const size_t n = e.m.SelectedFieldsQ.records();
  const int64_t width = columnWidth(500, n);
  out.line("DisplayDetailWindow WINDOW('PREVIEW REPORT DATA'),AT(,,531,266),FONT('MS Sans Serif',8,,FONT:regular),GRAY,MDI");
  out.line("       LIST,AT(8,8,514,234),USE(?DetailList),VCR,VSCROLL,FORMAT('' & |");
  size_t i = 0;
  // Only the n-th column closes the FORMAT literal, so e.selected() has to yield as many fields as
  // SelectedFieldsQ holds.
  for (const Field& f : e.selected()) listColumn(out, width, f, ++i == n);
  out.line("             FROM(DisplayQ)");
  // Sort buttons are 35 wide and 40 apart, at 8, 48, 88 and so on; the other buttons of the row
  // have fixed places.
  int64_t x = 8;
  for (const RSQEntry& s : e.m.RuntimeSortsQ) {
    const std::string name = s.FieldName.str();
    out.line("       BUTTON('By", Quoted{name}, "'),AT(", x, ",247,35,14),USE(?By", name, "Button)");
    x += 40;
  }
  if (e.exportOn()) out.line("       BUTTON('Export'),AT(165,247,35,14),USE(?ExportButton)");
  if (e.hasSummary()) out.line("       BUTTON('Display Summary'),AT(214,247,67,14),USE(?SummaryButton)");
  out.line("       BUTTON('Print'),AT(295,247,35,14),USE(?PrintButton),DEFAULT");
  out.line("       BUTTON('Print Setup'),AT(337,247,43,14),USE(?PrintSetupButton),STD(STD:PrintSetup)");
  out.line("       BUTTON('Close'),AT(420,247,36,14),USE(?CancelReportButton)");
  out.line("     END");
  out.blank();
}

void summaryWindow(Emit& e) {
  SourceWriter& out = e.out;
  // The extra column is the record count: four summary fields share 300 with it at 60 each.
  const int64_t width = columnWidth(300, e.m.SummaryFieldsQ.records() + 1);
  out.line("SummaryWindow WINDOW('SUMMARY'),AT(,,310,192),FONT('MS Sans Serif',8,,FONT:regular),GRAY,MDI");
  out.line("       LIST,AT(6,7,300,150),USE(?SummaryList),HVSCROLL,VCR,FROM(SummaryQ),FORMAT('' & |");
  // No field is passed as the last one, because the Records column written next closes the
  // literal, even when there are no summary fields.
  for (const Field& f : e.summary()) listColumn(out, width, f, false);
  // The list names its queue once, before its format.
  out.line("         '", width, "L(1)|M~Records~C(0)@n10@')");
  int64_t x = 100;
  for (const Field& f : e.summary()) {
    // Only fields marked for totals get a total, and an unmarked one takes no place: the first
    // marked is at 100, the next at 120.
    if (!marked(*f.entry, 'Y')) continue;
    out.line("       STRING(@n-13.2),AT(", x, ",160),USE(TOTAL:", f.name, "),RIGHT");
    x += 20;
  }
  out.line("       STRING(@N7),AT(274,160),USE(TOTAL:Records),RIGHT");
  out.line("       BUTTON('Print'),AT(90,175,36,14),USE(?PrintSummaryReport)");
  if (e.exportOn()) out.line("       BUTTON('Export'),AT(138,175,36,14),USE(?ExportSummaryData)");
  out.line("       BUTTON('Close'),AT(189,175,36,14),USE(?CloseSummaryWindow)");
  out.line("     END");
  out.blank();
}

// Nothing here depends on the spec. TIMER counts in hundredths of a second, so 10 gives the window
// a timer event every tenth.
void progressWindow(Emit& e) {
  SourceWriter& out = e.out;
  out.line("ProgressWindow WINDOW('Gathering Data'),AT(,,126,40),FONT('MS Sans Serif',8,,FONT:regular),GRAY,TIMER(10),MDI");
  out.line("       STRING('Records read:'),AT(7,6)");
  out.line("       STRING(@n7),AT(73,6),USE(TOTAL:RecordsRead),RIGHT");
  out.line("       BUTTON('Cancel'),AT(45,23),USE(?CancelRunButton)");
  out.line("     END");
  out.blank();
}

// The export window of the report data, or with `summary` of the summary.
void exportWindow(Emit& e, bool summary) {
  SourceWriter& out = e.out;
  if (summary) {
    out.line("ExportSummaryWindow WINDOW('EXPORT SUMMARY REPORT DATA'),AT(,,197,102),FONT('MS Sans Serif',8,,FONT:regular),GRAY,MDI");
    out.line("       STRING('This routine will export the summary data to the file which'),AT(5,6)");
  } else {
    out.line("ExportWindow WINDOW('EXPORT REPORT DATA'),AT(,,197,102),FONT('MS Sans Serif',8,,FONT:regular),GRAY,MDI");
    out.line("       STRING('This routine will export the report data to the file which'),AT(5,6)");
  }
  out.line("       STRING('you name below.  The exported data is in a CSV (Comma'),AT(5,17)");
  out.line("       STRING('Separated  Variables) format, suitable for import into'),AT(5,28)");
  out.line("       STRING('spreadsheet programs such as Excel.'),AT(5,39)");
  out.line("       PROMPT('Export File ID:'),AT(15,62)");
  // Goes into the button labels to keep the two windows apart: ?OkExportButton here,
  // ?OkExportSummaryButton for the summary. The file name variables differ too, CsvFid and
  // CsvFid2.
  const std::string part = summary ? "Summary" : "";
  out.line(summary ? "       ENTRY(@s80),AT(65,62,87,10),USE(CsvFid2)" : "       ENTRY(@s80),AT(65,62,87,10),USE(CsvFid)");
  out.line("       BUTTON('...'),AT(157,60,19,14),USE(?LookupExport", part, "FidButton)");
  out.line("       BUTTON('OK'),AT(56,84,35,14),USE(?OkExport", part, "Button),DEFAULT");
  out.line("       BUTTON('Cancel'),AT(106,84,36,14),USE(?CancelExport", part, "Button)");
  out.line("     END");
  out.blank();
}

}  // namespace

// The conditions must stay in step with those on the Export and Display Summary buttons, so that
// no button is written without its window. The summary's export needs both features.
void writeWindows(Emit& e) {
  startWindow(e);
  previewWindow(e);
  if (e.hasSummary()) summaryWindow(e);
  progressWindow(e);
  if (e.exportOn()) exportWindow(e, false);
  if (e.exportOn() && e.hasSummary()) exportWindow(e, true);
}

}  // namespace mvek
