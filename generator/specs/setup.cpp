/*
 * Runs the dialog that edits the generator's defaults record and passes that record on to a report
 * header. The file, the window's entries and applyDefaults all work on the one shared buffer
 * SETUP, so typing changes the defaults in memory before anything is stored. readDefaults tries a
 * plain read first; if that fails it says so, closes the file and calls EditSetupDefaults, which
 * opens the file again for writing and creates it if need be. Either way the header then gets
 * whatever SETUP holds.
 */
#include "generator/specs/setup.h"

#include "generator/specs/font_lookup.h"
#include "generator/specs/operations.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

#include <string>

namespace mvek {

using namespace rt::ui;

namespace {

rt::File setupFile() { return rt::File(vekSetupLayout(), &SETUP, rt::Driver::Native, kVekSetupName); }

void showError(const std::string& context, const rt::File& f, std::string_view after = {}) {
  message(context + f.errorText() + std::string(after));
}

bool getRecordOne(rt::File& f) {
  // The lookup takes its key from the buffer, so RecordNo must be set before the get.
  SETUP.RecordNo = 1;
  return f.get("ByRecordNo");
}

// ------------------------------------------------------------- window --

// One line of the window: a prompt and its entry, with a font lookup when
// `lookup` names one.
struct Row {
  const char* prompt;
  const char* control;
  const char* picture;
  // Tied to a field of SETUP, so an edit lands there at once; that is why Cancel needs a saved
  // copy.
  Binding value;
  const char* lookup = nullptr;
  const char* dialogTitle = nullptr;
  // Set by fontRow only. The event loop follows these two pointers just for rows from fontRows,
  // where neither is null.
  rt::String<60>* font = nullptr;
  rt::Decimal<3>* size = nullptr;
};

Row fontRow(const char* prompt, const char* control, rt::String<60>& font, rt::Decimal<3>& size,
            const char* lookup, const char* title) {
  return Row{prompt, control, "@s60", font, lookup, title, &font, &size};
}

// The rows point into the global SETUP, so they stay valid when the vector is copied or returned.
// The same list lays out the window and later matches button presses to fields.
std::vector<Row> fontRows() {
  return {
      fontRow("Print font:", "?SETUP:DefaultFont", SETUP.DefaultFont, SETUP.DefaultFontSize,
              "?LookupDefaultFontButton", "Choose the default print font"),
      fontRow("Report title font:", "?SETUP:DefaultHdgTitleFont", SETUP.DefaultHdgTitleFont,
              SETUP.DefaultHdgTitleFontSize, "?LookupDefaultHdgTitleFontButton", "Choose the default report title font"),
      fontRow("Report heading font:", "?SETUP:DefaultHdgFont", SETUP.DefaultHdgFont, SETUP.DefaultHdgFontSize,
              "?LookupDefaultHdgFontButton", "Choose the default heading font"),
      fontRow("Detail band font:", "?SETUP:DefaultDtlFont", SETUP.DefaultDtlFont, SETUP.DefaultDtlFontSize,
              "?LookupDefaultDtlFontButton", "Choose the default detail band font"),
      fontRow("Total band font:", "?SETUP:DefaultTtlFont", SETUP.DefaultTtlFont, SETUP.DefaultTtlFontSize,
              "?LookupDefaultTtlBandFontButton", "Choose the default total band font"),
  };
}

// A font row fills the width like this: the entry runs from 164 to 404, its button from 408 to
// 422, and 14 units remain up to 436.
constexpr int kPromptX = 10, kPromptW = 150, kEntryX = 164, kEntryW = 240, kWidth = 436;

void addRow(WindowDesc& d, const Row& r, int y, int entryW = kEntryW) {
  d.add(ctl::prompt(r.prompt).at(kPromptX, y + 2, kPromptW, 10));
  d.add(ctl::entry(r.control, r.picture, r.value).at(kEntryX, y, entryW, 12));
  if (r.lookup) d.add(ctl::button(r.lookup, "...").tip(r.dialogTitle).at(kEntryX + entryW + 4, y, 14, 12));
}

// Two sizes on one line: "Report width:" and "Report length:".
void addPair(WindowDesc& d, const Row& a, const Row& b, int y) {
  d.add(ctl::prompt(a.prompt).at(kPromptX, y + 2, kPromptW, 10));
  d.add(ctl::entry(a.control, a.picture, a.value).at(kEntryX, y, 40, 12));
  d.add(ctl::prompt(b.prompt).at(kEntryX + 56, y + 2, 60, 10));
  d.add(ctl::entry(b.control, b.picture, b.value).at(kEntryX + 120, y, 40, 12));
}

// y is the top of the next line. The five font rows take 36 to 100, Author lands on 116,
// Application on 132, the orientation box on 152, and the buttons on 276, which gives a height of
// 298.
WindowDesc defaultsWindow(const std::vector<Row>& fonts) {
  WindowDesc d(kDefaultsTitle, WindowKind::Dialog);
  d.add(ctl::string("These values serve as defaults while you specify a report.").at(kPromptX, 8, 400, 10));
  d.add(ctl::string("For any value left blank the system supplies its own default.").at(kPromptX, 18, 400, 10));
  int y = 36;
  for (const Row& r : fonts) {
    addRow(d, r, y);
    y += 16;
  }
  addRow(d, {"Author:", "?SETUP:DefaultAuthor", "@s20", SETUP.DefaultAuthor}, y, 100);
  // The assignment in the argument moves y down and passes the new value, so no separate step may
  // be added for this line.
  addRow(d, {"Application:", "?SETUP:DefaultApp", "@s20", SETUP.DefaultApp}, y += 16, 100);
  y += 20;
  d.add(ctl::option("?SETUP:DefaultReportOrientation", "Report Orientation", SETUP.DefaultReportOrientation)
            .add(ctl::radio("Portrait", "1").at(kEntryX + 8, y + 12, 60, 10))
            .add(ctl::radio("Landscape", "2").at(kEntryX + 80, y + 12, 60, 10))
            .at(kEntryX, y, 160, 28));
  y += 36;
  addPair(d, {"Report width:", "?SETUP:DefaultReportWidth", "@n6.2", SETUP.DefaultReportWidth},
          {"Report length:", "?SETUP:DefaultReportLength", "@n6.2", SETUP.DefaultReportLength}, y);
  addPair(d, {"Paper width:", "?SETUP:DefaultPaperWidth", "@n6.2", SETUP.DefaultPaperWidth},
          {"Paper length:", "?SETUP:DefaultPaperLength", "@n6.2", SETUP.DefaultPaperLength}, y += 16);
  addRow(d, {"Maximum length of a print field in bytes:", "?SETUP:DefaultMaxFieldLength", "@n3",
             SETUP.DefaultMaxFieldLength},
         y += 16, 24);
  y += 16;
  d.add(ctl::check("?SETUP:DefaultGenForUlm", "Generate ULM compliant code", SETUP.DefaultGenForUlm)
            .at(kEntryX, y, 160, 12));
  addRow(d, {"Report format:", "?SETUP:DefaultReportFormat", "@n3", SETUP.DefaultReportFormat}, y += 16, 24);
  // The last control is the entry only because this row has no lookup; with one, the tip would go
  // to the button.
  d.controls.back().tip("Not used.");
  y += 24;
  d.add(ctl::button("?SetupOkButton", "OK").defaultButton().at(kWidth - 112, y, 48, 14));
  d.add(ctl::button("?CancelSetupButton", "Cancel").cancelButton().at(kWidth - 58, y, 48, 14));
  d.size(kWidth, y + 22);
  return d;
}

// The setup file open read-write with record 1 current; created with a
// blank record 1 when it cannot be opened. False when it cannot be had.
bool openForEdit(rt::File& f, bool& haveRecord) {
  haveRecord = false;
  if (!f.open(rt::ReadWriteDenyNone)) {
    f.close();
    if (!f.create()) {
      showError("While attempting to create the VEK Setup file...|", f);
      return false;
    }
    if (!f.open(rt::ReadWriteDenyNone)) {
      showError("While attempting to open the just created VEK Setup file...|", f);
      return false;
    }
    f.clear();
    // Must follow the clear, which would blank the key. The result of the add is left to the get
    // below: if no record was written, that get fails and OK adds it.
    SETUP.RecordNo = 1;
    f.add();
  }
  if (!getRecordOne(f)) {
    showError("While getting the VEK Setup record...|", f);
    SETUP.RecordNo = 1;
    return true;  // OK adds record 1
  }
  haveRecord = true;
  return true;
}

bool store(rt::File& f, bool haveRecord) {
  // put rewrites the record that getRecordOne made current, so nothing else may be read through f
  // in between. add is for a file where record 1 was not found.
  if (haveRecord ? f.put() : f.add()) return true;
  showError("While putting back the VEK Setup record...|", f);
  return false;
}

}  // namespace

void EditSetupDefaults() {
  rt::File f = setupFile();
  bool haveRecord = false;
  // A file that cannot be had would lose whatever is typed: no window.
  if (!openForEdit(f, haveRecord)) {
    f.close();
    return;
  }
  // Taken after the file was read, so Cancel returns to the stored values, or to a blank record if
  // the file was just created.
  const VekSetupRec opened = SETUP;
  const auto fonts = fontRows();
  Window w(defaultsWindow(fonts));
  w.open();
  bool ok = false;
  while (auto e = w.accept()) {
    if (e.accepted("?SetupOkButton")) {
      // Set before storing and whatever store returns: if the write fails, the typed values still
      // stay in SETUP for this session.
      ok = true;
      store(f, haveRecord);
      break;
    }
    if (e.accepted("?CancelSetupButton")) break;
    for (const Row& r : fonts) {
      if (!e.accepted(r.lookup)) continue;
      // Writes through the row's pointers into SETUP behind the window's back, so the window has
      // to be redrawn to show the new font.
      lookupFont(r.dialogTitle, *r.font, *r.size);
      w.display();
    }
  }
  w.close();
  // Also reached when the accept loop ends without either button, which therefore counts as
  // Cancel.
  if (!ok) SETUP = opened;
  f.close();
}

void readDefaults(VekMasterRec& header) {
  rt::File f = setupFile();
  // read ends up true only if both the open and the get succeed; the second condition assigns it
  // again.
  bool read = f.open(rt::ReadOnlyDenyNone);
  if (!read) {
    showError("While opening the VEK Setup file...|", f, kToSetup);
  } else if (!(read = getRecordOne(f))) {
    showError("While getting the VEK Setup record...|", f, kToSetup);
  }
  // Closed before the window routine, which opens the same file through its own File and may have
  // to create it anew.
  f.close();
  if (!read) EditSetupDefaults();
  applyDefaults(header, SETUP);
}

}  // namespace mvek
