/*
 * Runs the window that edits one report spec, as an event loop driven by tables. Each event is
 * looked up in kActions and then in kFontButtons; the row it matches changes the SpecModel, in
 * some cases after a pick window, and refresh then shows the model again. The lists on screen are
 * copies of the model's queues, so an action works on the queue by position and leaves the
 * redrawing to the loop. The metafiles have to be open before the window runs and stay so until it
 * ends. GenerateCount lives outside the model, so a new editor window does not reset it.
 */
#include "generator/specs/editor.h"

#include "generator/codegen/driver.h"
#include "generator/codegen/source_viewer.h"
#include "generator/run/spec_run.h"
#include "generator/maintenance/browses.h"
#include "generator/specs/editor_dialogs.h"
#include "generator/specs/editor_lists.h"
#include "generator/specs/font_lookup.h"
#include "generator/specs/persistence.h"
#include "generator/specs/setup.h"
#include "generator/specs/validation.h"
#include "generator/store/metafiles.h"
#include "runtime/app/error_manager.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/help.h"
#include "runtime/ui/window.h"

namespace mvek {

using namespace rt::ui;

namespace {

// What an action gets to work with. It holds references only, so the model, the metafiles and the
// window must all outlive it.
struct Editor {
  SpecModel& m;
  MetafileSet& meta;
  Window& w;
  MetaFiles mf() { return meta.files(); }
  // The position of the highlighted entry, with 0 for none, as editLevel tests. perform passes it
  // on unchecked, so an operation put in kActions has to cope with 0 itself.
  size_t at(const char* list) const { return w.choice(list); }
  VekMasterRec& rm() { return m.hdr(); }
};

// ----------------------------------------------------------- display --

template <class Q>
void dropRows(Window& w, const char* control, const Q& q, bool blankFirst) {
  std::vector<ListRow> rows;
  if (blankFirst) rows.push_back(ListRow{{""}});
  for (const auto& e : q) rows.push_back(ListRow{{std::string(e.FieldName.view())}});
  w.setRows(control, std::move(rows));
}

// Every list shown again from its queue, every bound value redisplayed.
void refresh(Editor& ed) {
  SpecModel& m = ed.m;
  Window& w = ed.w;
  showQueue(w, "?OtherFilesList", m.OtherFilesQ, ofqLayout(), ListColumns::OtherFiles);
  showQueue(w, "?AvailableFieldsList", m.AvailableFieldsQ, afqLayout(), ListColumns::Available);
  showQueue(w, "?SelectedFieldsList", m.SelectedFieldsQ, sfqLayout(), ListColumns::Selected);
  // The same queue fills three lists: this one, the one above and the fields available for the
  // summary. A position in one of them therefore means the same selected field in the others.
  showQueue(w, "?SelectedFieldsList2", m.SelectedFieldsQ, sfqLayout(), ListColumns::FileAndField);
  showQueue(w, "?SortKeysList", m.SortKeysQ, skqLayout(), ListColumns::SortKeys);
  showQueue(w, "?TotalLevelsList", m.TotalLevelsQ, tlqLayout(), ListColumns::TotalLevels);
  showQueue(w, "?FieldsAvailableForSummaryList", m.SelectedFieldsQ, sfqLayout(), ListColumns::FileAndField);
  showQueue(w, "?FieldsSelectedForSummaryList", m.SummaryFieldsQ, sdfqLayout(), ListColumns::Summary);
  showQueue(w, "?FilterList", m.FiltersQ, fqLayout(), ListColumns::Filters);
  showQueue(w, "?RuntimeSortsList", m.RuntimeSortsQ, rsqLayout(), ListColumns::RuntimeSorts);
  w.setRows("?RM:IndexName", itemsFrom(m.IndexesQ, [](const IXQEntry& e) { return e.Name.view(); }));
  // Blank is a choice: no range limit.
  dropRows(w, "?RM:RangeLimitFieldName", m.RangeLimitFieldsQ, true);
  // One flag governs both buttons, so they appear and disappear together.
  w.show("?ViewGeneratedCodeButton", m.showViewGeneratedCode);
  w.show("?RunGeneratedCodeButton", m.showViewGeneratedCode);
  w.display();
}

// --------------------------------------------------------- main file --

// DbFiles is closed while the file browse runs and opened again after it.
bool browseForFile(Editor& ed) {
  // A reference, so closing and reopening here acts on the file the other actions use.
  rt::File& files = ed.mf().files;
  files.close();
  const bool chosen = selectDbFile() == rt::Response::Completed;
  // Opened only if the browse left it closed. A failure is reported, and the user's choice is
  // still returned.
  if (!files.isOpen() && !files.open(rt::ReadOnlyDenyNone))
    message(std::string("While reopening the Files file...|") + files.errorText());
  return chosen;
}

void chooseMain(Editor& ed) {
  // A blank name is caught first, so chooseMainFile is never called with one. Either way of
  // failing puts the user back in the entry.
  if (ed.rm().MainFile.blank() || !chooseMainFile(ed.m, ed.mf())) ed.w.focus("?RM:MainFile");
}

void selectMainFile(Editor& ed) {
  // A browse left without a choice changes nothing.
  if (!browseForFile(ed)) return;
  // The browse leaves its choice in the shared DBF record. From here on it is handled exactly as a
  // name typed into the entry.
  ed.rm().MainFile = DBF.FileName;
  chooseMain(ed);
}

// Only a blank description is filled. Typing the title "Orders" sets both; changing the title to
// "Sales" later leaves the description at "Orders", and a description the user wrote is kept too.
void titleTyped(Editor& ed) {
  if (ed.rm().Description.blank()) ed.rm().Description = ed.rm().ReportTitle.view();
}

// -------------------------------------------------------- other files --

void addOther(Editor& ed) {
  if (!browseForFile(ed)) return;
  rt::File& files = ed.mf().files;
  // A copy, because clear() empties the record that holds the name. The key is then set again on a
  // clean record and the File record read through the reopened file.
  const auto name = DBF.FileName;
  files.clear();
  DBF.FileName = name;
  if (!files.get("ByFileName")) {
    message(std::string("While getting the File record...|") + files.errorText());
    return;
  }
  // Reached only with the File record freshly read into DBF.
  addOtherFile(ed.m, ed.mf());
}

void setOtherKey(Editor& ed) {
  // Read once, before the pick window, so that preparing and setting work on the same entry. When
  // the preparation refuses, no pick window opens and nothing is set.
  const size_t pos = ed.at("?OtherFilesList");
  if (!prepareOtherFileKeyPick(ed.m, ed.mf(), pos)) return;
  PickOtherFileKey(ed.m);
  setOtherFileKey(ed.m, pos);
}

void setOtherLinkingField(Editor& ed) {
  const size_t pos = ed.at("?OtherFilesList");
  // The same three steps as for the key: the preparation comes first and can end the action, then
  // the pick, then the result goes to the entry at pos.
  if (!prepareLinkingFieldPick(ed.m, ed.mf(), pos)) return;
  PickKeyComponent(ed.m);
  setOtherFileLinkingField(ed.m, pos);
}

// The pick of a selected field for an operation that takes it from the
// list's buffer.
bool pickSelected(Editor& ed) { return canPickSelectedField(ed.m) && SelectAField(ed.m); }

void setMainLinkingField(Editor& ed) {
  const size_t pos = ed.at("?OtherFilesList");
  // The order matters: without a highlighted file the pick window is not opened, and without a
  // pick the link is not touched.
  if (otherFileHighlighted(ed.m, pos) && pickSelected(ed)) setMainFileLinkingField(ed.m, pos);
}

void toggleLink(Editor& ed) {
  const size_t pos = ed.at("?OtherFilesList");
  if (otherFileHighlighted(ed.m, pos)) toggleReadWithMain(ed.m, pos);
}

// ------------------------------------------------------ total levels --

void addLevel(Editor& ed) {
  beginAddTotalLevel(ed.m);
  // The window runs while the arguments are evaluated, so it comes after beginAddTotalLevel and
  // before the finish, which gets its result and is called whatever that is.
  finishAddTotalLevel(ed.m, EditTotalLevel(ed.m, ed.mf()));
}

void editLevel(Editor& ed) {
  const size_t pos = ed.at("?TotalLevelsList");
  // The position is tested first, so beginEditTotalLevel is not called without a highlighted
  // level. When it refuses, there is nothing to finish.
  if (pos == 0 || !beginEditTotalLevel(ed.m, pos)) return;
  finishEditTotalLevel(ed.m, pos, EditTotalLevel(ed.m, ed.mf()));
}

// ---------------------------------------------------------- generate --

void generate(Editor& ed) {
  SpecModel& m = ed.m;
  if (GenerateCount > 0) {
    message(kTwoGenerates);
    // The save is offered only if there is something to lose: a spec without selected fields gets
    // the message alone.
    if (m.SelectedFieldsQ.records() > 0) SaveSpecWindow(m);
    return;
  }
  // A spec with errors stops here, before the count goes up, so the user can correct it and press
  // Generate again in the same run.
  if (validateSpec(m) > 0) {
    ShowSpecErrors(m);
    return;
  }
  // Counted before the driver runs: a declined overwrite still uses up
  // the run's generation.
  ++GenerateCount;
  generateReportSource(m);
  m.showViewGeneratedCode = true;
  // The loop refreshes only once the action has returned, which is after the save window. Without
  // this call the view and run buttons would stay hidden behind that window.
  refresh(ed);
  SaveSpecWindow(m);
}

void load(Editor& ed) {
  // A named copy, since loadReportSpec takes a pointer and mf() returns a temporary whose address
  // cannot be taken.
  MetaFiles mf = ed.mf();
  loadReportSpec(ed.m, &mf);
}

// ------------------------------------------------------------ table --

// What a control does: pressed (or an entry, drop list accepted), or, for
// a list, double-clicked or Enter on its highlighted entry.
enum class On { Accepted, Picked };

// One row of the table. Exactly one of run, onEntry and mover is set; the last two need list as
// well. The helpers below fill the fields by position, so reordering the fields means changing the
// helpers too.
struct Action {
  const char* control;
  On on = On::Accepted;
  void (*run)(Editor&) = nullptr;                          // the whole action, or
  const char* list = nullptr;                              // the entry highlighted there
  void (*onEntry)(SpecModel&, size_t) = nullptr;           // given to an operation,
  size_t (*mover)(SpecModel&, size_t, bool) = nullptr;     // or moved up or down
  bool up = false;
};

Action press(const char* control, void (*run)(Editor&)) { return {control, On::Accepted, run}; }
// For a button that acts on a list: control is what is pressed, list is where the position comes
// from.
Action entryOf(const char* control, const char* list, void (*op)(SpecModel&, size_t)) {
  return {control, On::Accepted, nullptr, list, op};
}
// Here the list is both the control that raises the event and the source of the position.
Action picked(const char* list, void (*op)(SpecModel&, size_t)) { return {list, On::Picked, nullptr, list, op}; }
Action mover(const char* control, const char* list, size_t (*op)(SpecModel&, size_t, bool), bool up) {
  return {control, On::Accepted, nullptr, list, nullptr, op, up};
}

constexpr const char* kOthers = "?OtherFilesList";
constexpr const char* kSelected = "?SelectedFieldsList";
constexpr const char* kSorts = "?SortKeysList";
constexpr const char* kLevels = "?TotalLevelsList";
constexpr const char* kSummary = "?FieldsSelectedForSummaryList";

// A new control needs only a row here. The first matching row wins, so a second row for the same
// control and the same kind of event would never run. Lambdas in the table cannot capture, as the
// rows hold plain function pointers; what they need comes through Editor.
const Action kActions[] = {
    press("?SelectFileButton", selectMainFile),
    press("?RM:MainFile", chooseMain),
    press("?RM:ReportTitle", titleTyped),
    press("?AddOtherFileButton", addOther),
    entryOf("?DeleteOtherFileButton", kOthers, deleteOtherFile),
    press("?SetOtherFileIndexButton", setOtherKey),
    press("?SetOtherFileLinkingFieldButton", setOtherLinkingField),
    press("?ToggleWhenToLinkButton", toggleLink),
    press("?SetMainFileLinkingFieldButton", setMainLinkingField),
    picked("?AvailableFieldsList", selectField),
    entryOf("?DeleteFieldButton", kSelected, deleteSelectedField),
    mover("?MoveFieldUpButton", kSelected, moveSelectedField, true),
    mover("?MoveFieldDownButton", kSelected, moveSelectedField, false),
    entryOf("?TakeTotalsButton", kSelected, toggleTotals),
    picked("?SelectedFieldsList2", addSortField),
    picked(kSorts, deleteSortField),
    mover("?PushSortFieldUpButton", kSorts, moveSortField, true),
    mover("?PushSortFieldDownButton", kSorts, moveSortField, false),
    press("?AddTotalLevelButton", addLevel),
    {kLevels, On::Picked, editLevel},
    entryOf("?DeleteTotalLevelButton", kLevels, deleteTotalLevel),
    mover("?PushTotalLevelUpButton", kLevels, moveTotalLevel, true),
    mover("?PushTotalLevelDownButton", kLevels, moveTotalLevel, false),
    picked("?FieldsAvailableForSummaryList", addSummaryField),
    picked(kSummary, deleteSummaryField),
    mover("?PushSummaryFieldUpButton", kSummary, moveSummaryField, true),
    mover("?PushSummaryFieldDownButton", kSummary, moveSummaryField, false),
    entryOf("?SummaryTakeTotalsButton", kSummary, toggleSummaryTotals),
    entryOf("?SummarizeOnThisFieldButton", kSummary, toggleSummarizeOn),
    press("?RM:IndexName", [](Editor& ed) { chooseIndex(ed.m, ed.mf()); }),
    press("?AddFilterButton", [](Editor& ed) { if (pickSelected(ed)) addFilter(ed.m); }),
    entryOf("?DeleteFilterButton", "?FilterList", deleteFilter),
    press("?AddRuntimeSortButton", [](Editor& ed) { if (pickSelected(ed)) addRuntimeSort(ed.m); }),
    entryOf("?DeleteRuntimeSortButton", "?RuntimeSortsList", deleteRuntimeSort),
    press("?ClearButton", [](Editor& ed) { clearSpec(ed.m, SETUP); }),
    press("?LoadReportSpecButton", load),
    press("?SaveReportSpecButton", [](Editor& ed) { SaveSpecWindow(ed.m); }),
    press("?GenerateCodeButton", generate),
    press("?SetupButton", [](Editor&) { EditSetupDefaults(); }),
    press("?EditHdgsButton", [](Editor& ed) { EditHeadings(ed.m); }),
    press("?ViewGeneratedCodeButton", [](Editor& ed) { ViewGeneratedSource(ed.m); }),
    press("?RunGeneratedCodeButton", [](Editor& ed) { RunGeneratedCode(ed.m.hdr()); }),
};

// The Misc tab's font buttons: dialog title and the header's font and size.
struct FontButton {
  const char* control;
  const char* title;
  // Pointers to members name a field without naming a record, so the table can be constant and
  // still serve whichever header is being edited.
  rt::String<60> VekMasterRec::*font;
  rt::Decimal<3> VekMasterRec::*size;
};
constexpr FontButton kFontButtons[] = {
    {"?LookupHdgTitleFont", "Choose the report title font", &VekMasterRec::HdgTitleFont, &VekMasterRec::HdgTitleFontSize},
    {"?LookupHdgFont", "Choose the heading font", &VekMasterRec::HdgFont, &VekMasterRec::HdgFontSize},
    {"?LookupDtlFont", "Choose the detail band font", &VekMasterRec::DtlFont, &VekMasterRec::DtlFontSize},
    {"?LookupTtlFont", "Choose the total band font", &VekMasterRec::TtlFont, &VekMasterRec::TtlFontSize},
    {"?LookupDefaultFont", "Choose the default font", &VekMasterRec::DefaultFont, &VekMasterRec::DefaultFontSize},
};

bool matches(const Action& a, const Event& e) {
  if (a.on == On::Accepted) return e.accepted(a.control);
  // The key is compared as well as the control, because an alert key event by itself does not say
  // which key it was: F1 arrives as one too.
  return e.doubleClicked(a.control) || (e.is(EventKind::AlertKey, a.control) && e.key == key::Enter);
}

// run takes precedence and reads its own positions. Otherwise the position comes from the row's
// list, and a row without onEntry must have a mover, which is called without a test.
void perform(Editor& ed, const Action& a) {
  if (a.run) return a.run(ed);
  const size_t pos = ed.at(a.list);
  if (a.onEntry) return a.onEntry(ed.m, pos);
  ed.w.select(a.list, a.mover(ed.m, pos, a.up));  // the highlight follows the entry
}

// True when the event was one of the editor's actions.
bool act(Editor& ed, const Event& e) {
  for (const Action& a : kActions)
    if (matches(a, e)) {
      perform(ed, a);
      return true;
    }
  for (const FontButton& f : kFontButtons)
    if (e.accepted(f.control)) {
      // The member pointers are applied to the current header, so the dialog gets that spec's own
      // font and size.
      lookupFont(f.title, ed.rm().*f.font, ed.rm().*f.size);
      return true;
    }
  return false;
}

void runWindow(SpecModel& m, MetafileSet& meta) {
  Window w(editorWindow(m));
  w.open();
  // Declared after the window it refers to, and so gone before it.
  Editor ed{m, meta, w};
  refresh(ed);
  w.focus("?RM:ReportId");
  // The loop ends with the Close button or when accept() has no more events, as when the window is
  // closed by other means.
  while (auto e = w.accept()) {
    if (e.accepted("?CancelButton")) break;
    // "(F1 for help)", from anywhere in the window.
    if (e.is(EventKind::AlertKey, 0) && e.key == key::F1) showHelp(StdAction::Help, "ReportSpecEditor");
    // Everything is shown again after any action, since one action can change several lists:
    // deleting a selected field shows in three of them.
    if (act(ed, e)) refresh(ed);
  }
}

}  // namespace

// The metafiles come first: if they cannot be opened, no spec file is created and no window
// appears. The defaults are read into the header even when the caller's model already holds a
// spec. The call returns once the window has closed, with the edited spec still in m.
void editReportSpec(SpecModel& m) {
  rt::ProcedureScope scope("ReportSpecEditor");
  MetafileSet meta;
  if (!meta.open()) return;
  createMissingSpecFiles();
  readDefaults(m.hdr());
  runWindow(m, meta);
  meta.close();
}

// The model belongs to this call, so each start has an empty spec and two editors do not share
// one.
void ReportSpecEditor() {
  SpecModel m;
  editReportSpec(m);
}

}  // namespace mvek
