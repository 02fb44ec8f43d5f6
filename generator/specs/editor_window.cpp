/*
 * Describes the spec editor's window as data: a sheet of eight tabs above a row of buttons. One
 * function builds each tab from small helpers for text, prompts, entries and lists, and
 * editorWindow puts the tabs together in the order the user sees. Entries, drop lists, checks and
 * options are bound to the spec header's fields, while the lists get only their columns and are
 * filled later. Positions are computed in code from a few shared constants, so moving one control
 * often means checking its neighbours. The control names are the link to the code that reacts to
 * them and must stay in step with it.
 */
#include "generator/specs/editor_window.h"

#include "generator/specs/editor_lists.h"

#include <initializer_list>

namespace mvek {

using namespace rt::ui;

namespace {

// The window body, in dialog units: the sheet with its tabs and, below it,
// the button row. Sized to open whole in the frame at its first size.
constexpr int kW = 536, kSheetH = 226, kLeft = 12, kRight = kW - 14;
// heading() occupies 24 to 36, so a tab with a heading starts its other controls at kTop + 14 or
// lower.
constexpr int kTop = 24;  // the first line under the tab headings

Font headingFont() {
  Font f;
  f.size = 10;
  f.weight = 700;
  return f;
}

// Lines of fixed text from y down, one every 10 units; the y after them.
int text(ControlDesc& tab, int x, int y, std::initializer_list<const char*> lines, int w = kRight - kLeft) {
  for (const char* l : lines) {
    tab.add(ctl::string(l).at(x, y, w, 10));
    y += 10;
  }
  // Callers that stack controls go on from this value: three lines starting at 40 take 40, 50 and
  // 60, and 70 comes back. Each string is one control of height 10, so a long sentence has to be
  // split by the caller.
  return y;
}

void heading(ControlDesc& tab, const char* title) {
  tab.add(ctl::string(title).font(headingFont()).at(kLeft, kTop, kRight - kLeft, 12));
}

ControlDesc button(const char* name, const char* caption, int x, int y, int w) {
  // The fixed height of 14 is what the rows count on: stacked buttons stand 16 apart, which leaves
  // a gap of 2.
  return ctl::button(name, caption).at(x, y, w, 14);
}

// A list whose double-click (or Enter) acts on the highlighted entry.
ControlDesc list(const char* name, ListColumns cols, Rect r) {
  ControlDesc l = ctl::list(name).alert(key::Enter).at(r.x, r.y, r.w, r.h);
  // Sets columns only. Whoever fills this control through showQueue has to pass the same `cols`
  // value.
  addColumns(l, cols);
  return l;
}

// A prompt and its entry on one line.
void field(ControlDesc& tab, const char* prompt, int y, ControlDesc entry, int promptW = 150) {
  // The prompt sits 2 lower than the entry so that its text lines up inside the 12-high box. The
  // entry starts 4 after the prompt: 12 + 150 + 4 = 166 with the default width. Only x, y and
  // height are set here; the entry keeps the width it was made with.
  tab.add(ctl::prompt(prompt).at(kLeft, y + 2, promptW, 10));
  entry.rect.x = kLeft + promptW + 4;
  entry.rect.y = y;
  entry.rect.h = 12;
  tab.add(std::move(entry));
}

ControlDesc entry(const char* name, const char* picture, Binding b, int w) {
  // The position 0, 0 is a placeholder that field() overwrites, so pass the result to field()
  // rather than adding it to a tab directly.
  return ctl::entry(name, picture, b).at(0, 0, w, 12);
}

// ------------------------------------------------------------- tabs --

ControlDesc mainFileTab(VekMasterRec& rm) {
  ControlDesc t = ctl::tab("Main File").named("?MainFileTab");
  Font big;
  big.size = 18;
  big.weight = 700;
  t.add(ctl::string("MORVANE VEK").font(big).at(kLeft, kTop, 150, 22));
  text(t, 170, kTop,
       {"On these tabs you specify a complete report. The output is Morvane",
        "source code, which you may modify further. No templates are used:",
        "the final changes to a report belong in its source."},
       kRight - 170);
  // y is the top of the current row, and each later row advances it inside the call with y += 16,
  // giving 62, 78, 94 and so on to 142. Inserting a row moves everything below it.
  int y = 62;
  field(t, "Report ID:", y, entry("?RM:ReportId", "@s12", rm.ReportId, 56).tip("A unique alphanumeric ID for this report"));
  field(t, "Application (optional):", y += 16, entry("?RM:Application", "@s20", rm.Application, 90));
  field(t, "Select the main file to be reported:", y += 16, entry("?RM:MainFile", "@s40", rm.MainFile, 160));
  // Uses the y that the call above has just advanced, so it must directly follow the main file
  // row. The entry runs from 166 to 326 and the button starts at 330.
  t.add(ctl::button("?SelectFileButton", "...").tip("Pick the main file").at(kLeft + 154 + 164, y, 14, 12));
  field(t, "Report title:", y += 16, entry("?RM:ReportTitle", "@s80", rm.ReportTitle, 330));
  field(t, "Report description:", y += 16, entry("?RM:Description", "@s30", rm.Description, 130));
  field(t, "Report Format:", y += 16, entry("?RM:ReportFormat", "@n3", rm.ReportFormat, 24).tip("Not used."));
  y = text(t, kLeft, y + 20,
           {"Two source files are generated: the first holds the data declarations, the second the",
            "procedural statements. Copy them into a new procedure of your application."});
  // The two lines of text end at 182, so the source file rows land at 186 and 202. The last one
  // ends at 214, inside the sheet, whose lower edge is at 230.
  field(t, "Source file for the data declarations:", y += 4, entry("?RM:SourceFid1", "@s80", rm.SourceFid1, 240));
  t.add(ctl::string("(F1 for help)").at(kLeft + 154 + 246, y + 2, 60, 10));
  field(t, "Source file for the procedural statements:", y += 16,
        entry("?RM:SourceFid2", "@s80", rm.SourceFid2, 240));
  return t;
}

ControlDesc otherFilesTab() {
  ControlDesc t = ctl::tab("Other Files").named("?OtherFilesTab");
  heading(t, "Other Files, Linked To The Main File");
  int y = text(t, kLeft, kTop + 16,
               {"Other files generally supply descriptions for codes in the main file. The generated code at",
                "least opens and closes them; some links may have to be coded by hand. Read With Main File",
                "says when an other file is read: N is best when it has relatively few records."});
  t.add(list("?OtherFilesList", ListColumns::OtherFiles, {kLeft, y + 4, kRight - kLeft, 116}));
  // The text ends at 70, the list covers 74 to 190 and the buttons start at 196.
  const int by = y + 126;
  int x = kLeft;
  auto row = [&](const char* name, const char* caption, int w, const char* tip) {
    // Places a button at x and then moves x past it with a gap of 4, so the order of the calls is
    // the order on screen: 12, 56, 100, 154 and 228.
    t.add(button(name, caption, x, by, w).tip(tip));
    x += w + 4;
  };
  row("?AddOtherFileButton", "Add", 40, "Add an other file");
  row("?DeleteOtherFileButton", "Delete", 40, "Delete the highlighted other file");
  row("?SetOtherFileIndexButton", "Set Index", 50, "The other file's key used to read it");
  row("?SetOtherFileLinkingFieldButton", "Set Linking Field", 70, "The component of that key that links it");
  row("?ToggleWhenToLinkButton", "Toggle", 40, "Read the other file with each main-file record, or not");
  // Leaves the running row and starts again near the right edge. The next button has the same
  // caption as one in the left group, so only the control names tell the two apart.
  x = kRight - 110;
  row("?SetMainFileLinkingFieldButton", "Set Linking Field", 70, "The main-file field that supplies the linking value");
  return t;
}

// Takes no model, unlike the tabs that bind header fields; editorWindow adds the filler display
// afterwards through addFiller. That display sits at the right of the button row, from 392 on,
// while the buttons end at 234, so there is room between them for more.
ControlDesc selectFieldsTab() {
  ControlDesc t = ctl::tab("Select Fields").named("?SelectFieldsTab");
  heading(t, "Select Fields To Be Printed On The Report");
  text(t, kLeft, kTop + 14, {"Double-click the fields in the order they will appear on the report, left to right."});
  const int w = kRight - kLeft;
  t.add(ctl::prompt("Fields Available").at(kLeft, 50, 80, 10));
  t.add(ctl::string("(Double click to select a field)").at(kLeft + 84, 50, 140, 10));
  t.add(list("?AvailableFieldsList", ListColumns::Available, {kLeft, 60, w, 58}));
  t.add(ctl::prompt("Fields Selected").at(kLeft, 122, 80, 10));
  t.add(list("?SelectedFieldsList", ListColumns::Selected, {kLeft, 132, w, 60}));
  const int by = 198;
  t.add(button("?DeleteFieldButton", "Delete Field", kLeft, by, 50));
  t.add(button("?MoveFieldUpButton", "Up", kLeft + 54, by, 30).tip("Move the field left on the report"));
  t.add(button("?MoveFieldDownButton", "Down", kLeft + 88, by, 30).tip("Move the field right on the report"));
  t.add(button("?TakeTotalsButton", "Take Totals On This Field", kLeft + 122, by, 100));
  return t;
}

// The sort fields and the total levels share one tab, each list with its own Up and Down buttons.
// The y values are fixed numbers: the three lines of text end at 68, just above the prompts at 70,
// so a fourth line would overlap them.
ControlDesc sortAndTotalsTab() {
  ControlDesc t = ctl::tab("Sort Fields, Total Levels").named("?Tab4");
  heading(t, "Define The Sort Sequence  And Total Levels Of The Report");
  text(t, kLeft, kTop + 14,
       {"First define the sort sequence by double clicking on fields in the left list, then the total",
        "levels with the Add button. Final totals (run totals) are not automatic: they must be the last",
        "total levels and must not reference any fields."});
  // Shared by both pairs of Up and Down buttons because the two lists run the same way: moving an
  // entry up makes it more minor.
  const char* minorTip = "The most minor entry is at the top";
  t.add(ctl::prompt("Selected Fields For Report").at(kLeft, 70, 120, 10));
  t.add(list("?SelectedFieldsList2", ListColumns::FileAndField, {kLeft, 80, 236, 48}));
  t.add(ctl::string("(Dbl click to add to Sort Fields)").at(kLeft, 129, 150, 10));
  const int sx = kLeft + 246;
  t.add(ctl::prompt("Sort Fields").at(sx, 70, 80, 10));
  t.add(list("?SortKeysList", ListColumns::SortKeys, {sx, 80, 150, 48}));
  t.add(ctl::string("(Dbl click to delete Sort Field)").at(sx, 129, 150, 10));
  t.add(button("?PushSortFieldUpButton", "Up", sx + 156, 80, 30).tip(minorTip));
  t.add(button("?PushSortFieldDownButton", "Down", sx + 156, 96, 30).tip(minorTip));
  t.add(ctl::prompt("Total Levels").at(kLeft, 140, 80, 10));
  // The list gives up 50 of the width for the button column: it ends at 472 and the buttons run
  // from 478 to 522.
  t.add(list("?TotalLevelsList", ListColumns::TotalLevels, {kLeft, 150, kRight - kLeft - 50, 70}));
  const int bx = kRight - 44;
  t.add(button("?AddTotalLevelButton", "Add", bx, 150, 44));
  t.add(button("?DeleteTotalLevelButton", "Delete", bx, 166, 44));
  t.add(button("?PushTotalLevelUpButton", "Up", bx, 182, 44).tip(minorTip));
  t.add(button("?PushTotalLevelDownButton", "Down", bx, 198, 44).tip(minorTip));
  return t;
}

// Fields go from the left list to the right one, and the buttons sit under the right list because
// they act on its entries. The left list offers the selected report fields with the same columns
// as the one on the sort tab.
ControlDesc summaryTab() {
  ControlDesc t = ctl::tab("Summary Display").named("?Tab8");
  heading(t, "Optional Summary Display Of The Report Data");
  text(t, kLeft, kTop + 14,
       {"After the generated program displays the data for the report, it may offer a Summary button",
        "that shows summary and overall totals. Leave this section blank to omit it."});
  t.add(ctl::prompt("Fields Selected For Report").at(kLeft, 60, 120, 10));
  t.add(list("?FieldsAvailableForSummaryList", ListColumns::FileAndField, {kLeft, 70, 200, 120}));
  t.add(ctl::string("(Double click to add to list at right)").at(kLeft, 192, 160, 10));
  const int rx = kLeft + 208;
  t.add(ctl::prompt("Fields Selected For Summary").at(rx, 60, 120, 10));
  t.add(list("?FieldsSelectedForSummaryList", ListColumns::Summary, {rx, 70, kRight - rx, 120}));
  t.add(ctl::string("(Double click to delete)").at(rx, 192, 120, 10));
  const int by = 204;
  t.add(button("?PushSummaryFieldUpButton", "Up", rx, by, 30));
  t.add(button("?PushSummaryFieldDownButton", "Down", rx + 34, by, 30));
  t.add(button("?SummaryTakeTotalsButton", "Take Totals On This Field", rx + 68, by, 100));
  t.add(button("?SummarizeOnThisFieldButton", "Summarize On This Field", rx + 172, by, 100));
  return t;
}

ControlDesc indexTab(VekMasterRec& rm) {
  ControlDesc t = ctl::tab("Index,Limits,Filters").named("?Tab5");
  // Two columns of groups with a gap of 8: the left one runs from 12 to 264, the right one from
  // 272 to 524.
  constexpr int gw = 252, lx = kLeft, rx = kLeft + gw + 8;
  t.add(ctl::group("File Index").at(lx, kTop, gw, 60));
  text(t, lx + 8, kTop + 12, {"Select the file index to be used to read the records."}, gw - 16);
  // Only the bound field is given here, not the choices to drop down; the same holds for the range
  // limit list.
  t.add(ctl::dropList("?RM:IndexName", rm.IndexName).at(lx + 8, kTop + 36, 200, 12));
  t.add(ctl::group("Range Limits").at(rx, kTop, gw, 60));
  text(t, rx + 8, kTop + 12,
       {"A component of the chosen key: the operator is asked for its", "start and end values. Blank for no range limit."},
       gw - 16);
  t.add(ctl::dropList("?RM:RangeLimitFieldName", rm.RangeLimitFieldName).at(rx + 8, kTop + 36, 200, 12));
  // The lower groups start at 90 and take their height from the sheet: 226 - 90 - 4 = 132, so they
  // end at 222. A change of kSheetH resizes them and the lists inside.
  const int gy = kTop + 66, gh = kSheetH - gy - 4;  // ends above the sheet's edge
  t.add(ctl::group("Record Filtering").at(lx, gy, gw, gh));
  int y = text(t, lx + 8, gy + 12,
               {"The operator may set start and end values for these fields.",
                "A field of an other file needs that file linked while the",
                "main file is read."},
               gw - 16);
  // The text leaves y at 132, so the list starts at 136 with height 222 - 132 - 12 = 78 and stops
  // 8 above the group's edge. Another line of text shortens the list by 10 and moves the buttons
  // down with it.
  t.add(list("?FilterList", ListColumns::Filters, {lx + 8, y + 4, gw - 64, gy + gh - y - 12}));
  t.add(button("?AddFilterButton", "Add", lx + gw - 52, y + 4, 44));
  t.add(button("?DeleteFilterButton", "Delete", lx + gw - 52, y + 20, 44));
  t.add(ctl::group("Runtime Sorts").at(rx, gy, gw, gh));
  y = text(t, rx + 8, gy + 12,
           {"Each entry gives a button in the generated program's data",
            "display that sorts the displayed data.", "Practical limit is 4 buttons."},
           gw - 16);
  t.add(list("?RuntimeSortsList", ListColumns::RuntimeSorts, {rx + 8, y + 4, gw - 64, gy + gh - y - 12}));
  t.add(button("?AddRuntimeSortButton", "Add", rx + gw - 52, y + 4, 44));
  t.add(button("?DeleteRuntimeSortButton", "Delete", rx + gw - 52, y + 20, 44));
  return t;
}

ControlDesc physicalTab(VekMasterRec& rm) {
  ControlDesc t = ctl::tab("Physical").named("?PhysicalSpecsTab");
  heading(t, "Define The Physical Characteristics Of The Report");
  // The radios are children of the option, yet their positions are in the same coordinates as the
  // tab's other controls: y 60 lies within the option's 46 to 76. The values "1" and "2" belong to
  // the bound header field, so changing them changes what an existing spec means.
  t.add(ctl::option("?RM:ReportOrientation", "Report Orientation", rm.ReportOrientation)
            .add(ctl::radio("Portrait", "1").at(kLeft + 10, kTop + 36, 60, 10))
            .add(ctl::radio("Landscape", "2").at(kLeft + 80, kTop + 36, 60, 10))
            .at(kLeft, kTop + 22, 150, 30));
  int y = kTop + 66;
  auto size = [&](const char* prompt, const char* name, rt::Decimal<3, 2>& v) {
    // The wider prompt of 170 puts all four entries at x 186. The lambda captures y by reference,
    // so the rows follow the order of the calls: 90, 106, 122 and 138.
    field(t, prompt, y, entry(name, "@n6.2", v, 36), 170);
    y += 16;
  };
  size("Report (not paper) width, in inches:", "?RM:ReportWidth", rm.ReportWidth);
  size("Report (not paper) length, in inches:", "?RM:ReportLength", rm.ReportLength);
  size("Paper (not report) width, in inches:", "?RM:PaperWidth", rm.PaperWidth);
  size("Paper (not report) length, in inches:", "?RM:PaperLength", rm.PaperLength);
  return t;
}

ControlDesc miscTab(VekMasterRec& rm) {
  ControlDesc t = ctl::tab("Misc").named("?MiscTab");
  heading(t, "Miscellaneous Report Options And Specifications");
  t.add(ctl::check("?RM:GenForUlm", "Generate for ULM", rm.GenForUlm).at(kLeft, kTop + 20, 120, 12));
  t.add(ctl::check("?RM:SuppressExportOption", "Suppress the Export File option", rm.SuppressExportOption)
            .at(kLeft + 130, kTop + 20, 150, 12));
  int y = kTop + 42;
  auto font = [&](const char* prompt, const char* name, rt::String<60>& f, const char* lookup) {
    // With a prompt width of 110 the entry runs from 126 to 426, and the lookup button starts at
    // 430 on the same row. A change of either width has to be carried into the button's x.
    field(t, prompt, y, entry(name, "@s60", f, 300), 110);
    t.add(ctl::button(lookup, "...").tip("Choose the font").at(kLeft + 114 + 304, y, 14, 12));
    y += 16;
  };
  font("Report heading font:", "?RM:HdgFont", rm.HdgFont, "?LookupHdgFont");
  font("Report title font:", "?RM:HdgTitleFont", rm.HdgTitleFont, "?LookupHdgTitleFont");
  font("Detail line font:", "?RM:DtlFont", rm.DtlFont, "?LookupDtlFont");
  font("Total line font:", "?RM:TtlFont", rm.TtlFont, "?LookupTtlFont");
  font("Default font:", "?RM:DefaultFont", rm.DefaultFont, "?LookupDefaultFont");
  // After five font rows y is 146; the extra 6 sets this entry apart from them.
  field(t, "Maximum length of a print field:", y + 6, entry("?RM:MaxFieldLength", "@n3", rm.MaxFieldLength, 24), 150);
  return t;
}

// The Select Fields tab shows the gap the layout rules computed.
void addFiller(ControlDesc& tab, SpecModel& m) {
  tab.add(ctl::prompt("Filler between fields:").at(kRight - 130, 200, 80, 10));
  // A string control rather than an entry, so the user sees the value but cannot type over it.
  tab.add(ctl::string("?FillerBetweenFlds", "@n8.2", m.FillerBetweenFlds).at(kRight - 48, 200, 48, 10));
}

void addButtonRow(WindowDesc& d, int y) {
  struct B {
    const char* name;
    const char* caption;
    int w;
  };
  constexpr B row[] = {
      {"?ClearButton", "Clear", 30},
      {"?LoadReportSpecButton", "Load Report Spec", 64},
      {"?SaveReportSpecButton", "Save Report Spec", 64},
      {"?GenerateCodeButton", "Generate Code", 56},
      {"?SetupButton", "Setup", 30},
      {"?HelpButton", "Help", 30},
      {"?EditHdgsButton", "Edit Hdgs", 44},
      {"?ViewGeneratedCodeButton", "View Generated Code", 78},
      {"?RunGeneratedCodeButton", "Run Generated Code", 78},
      {"?CancelButton", "Close", 32},
  };
  constexpr int kGap = 2;
  int total = 0;
  // Each button counts with a gap after it, one gap more than the row shows, which is why kGap is
  // added back below. The widths come to 506 and the gaps to 20, so x starts at (536 - 526 + 2) /
  // 2 = 6 and the row ends at 530. Only 12 units are free, so a further button needs a wider
  // window or narrower buttons.
  for (const B& b : row) total += b.w + kGap;
  int x = (kW - total + kGap) / 2;
  for (const B& b : row) {
    ControlDesc c = button(b.name, b.caption, x, y, b.w);
    // Special treatment is picked by control name, so a name changed in the table must be changed
    // in these tests too. sameName is used because == on two const char* would compare addresses.
    if (sameName(b.name, "?HelpButton")) c.standard(StdAction::Help);
    if (sameName(b.name, "?CancelButton")) c.cancelButton().tip("Close without saving");
    // Hidden buttons keep their place, since x advances for them as well. Showing them later
    // therefore moves no other button, and until then a gap stays before Close.
    if (sameName(b.name, "?ViewGeneratedCodeButton") || sameName(b.name, "?RunGeneratedCodeButton")) c.hide();
    d.add(std::move(c));
    x += b.w + kGap;
  }
}

}  // namespace

// The bindings are made from members of m, so keep m alive for as long as the description or a
// window opened from it is in use.
WindowDesc editorWindow(SpecModel& m) {
  VekMasterRec& rm = m.hdr();
  WindowDesc d(kEditorTitle, WindowKind::MdiChild);
  d.help("ReportSpecEditor").alert(key::F1);
  ControlDesc fields = selectFieldsTab();
  // Must come before the std::move below, after which `fields` no longer holds the tab.
  addFiller(fields, m);
  d.add(ctl::sheet(kEditorSheet)
            .at(4, 4, kW - 8, kSheetH)
            .add(mainFileTab(rm))
            .add(otherFilesTab())
            .add(std::move(fields))
            .add(sortAndTotalsTab())
            .add(summaryTab())
            .add(indexTab(rm))
            .add(physicalTab(rm))
            .add(miscTab(rm)));
  // The sheet ends at 4 + 226 = 230, the buttons run from 236 to 250 and the window is 256 high,
  // which leaves a margin of 6 above and below them.
  addButtonRow(d, kSheetH + 10);
  d.size(kW, kSheetH + 30);
  return d;
}

}  // namespace mvek
