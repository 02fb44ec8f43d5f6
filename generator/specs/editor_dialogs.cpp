/*
 * Describes and runs the spec editor's dialog windows over the shared SpecModel. The description
 * functions tie controls to model fields by reference, so typing changes the model at once and a
 * cancel has to undo it or rely on a scratch field. An accept loop then drives the window until a
 * named button or the close box ends it. Results travel through the model: a queue's buffer, a
 * bound string or the header. EditTotalLevel chains SelectAField and takeBreakField, which needs
 * the pick already in SelectedFieldsQ.buf. EditHeadings instead sends its data through a
 * one-record file and the global RH.
 */
#include "generator/specs/editor_dialogs.h"

#include "generator/specs/browses.h"
#include "generator/specs/editor_lists.h"
#include "generator/specs/persistence.h"
#include "generator/store/metafiles.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/request.h"

#include <algorithm>
#include <string>

namespace mvek {

using namespace rt::ui;

namespace {

ControlDesc okButton(const char* name, int x, int y) { return ctl::button(name, "OK").defaultButton().at(x, y, 48, 14); }

// ------------------------------------------------------ Select a field --

WindowDesc selectFieldWindow() {
  WindowDesc d(kSelectFieldTitle, WindowKind::Dialog);
  ControlDesc list = ctl::list("?SelectFieldList").at(6, 6, 420, 150);
  addColumns(list, ListColumns::SelectPick);
  d.add(std::move(list));
  d.add(ctl::button("?CloseSelectedFieldsWindow", "Select").defaultButton().at(190, 162, 52, 14));
  d.size(432, 182);
  return d;
}

// ---------------------------------------------------- total level window --

WindowDesc totalLevelWindow(TLQEntry& t) {
  // The entries below are bound to t itself, so t has to outlive the window built from this
  // description.
  WindowDesc d(kTotalLevelTitle, WindowKind::Dialog);
  constexpr int px = 8, pw = 128, ex = 140;
  // The top of the current row, moved on before a row is added. The rows land at 8, 24, 40, 56, 72
  // and 88, the buttons at 112, and the window is 134 high.
  int y = 8;
  // Reads y by reference, so it labels whichever row y has reached. The text starts 2 units lower
  // and is 2 shorter than an entry, which lines up their bottom edges.
  auto prompt = [&](const char* text) { d.add(ctl::prompt(text).at(px, y + 2, pw, 10)); };
  prompt("Description:");
  d.add(ctl::entry("?TLQ:Description", "@s20", t.Description).tip("For example Customer, Date or Final").at(ex, y, 90, 12));
  auto field = [&](const char* text, const char* no, rt::Decimal<3>& value, const char* button, const char* desc,
                   rt::String<30>& name, const char* tip) {
    y += 16;
    prompt(text);
    // Read-only, because number, name and file must come from the same record; the button beside
    // it is the way to change them.
    d.add(ctl::entry(no, "@n5", value).readOnly().tip(tip).at(ex, y, 28, 12));
    d.add(ctl::button(button, "...").tip("Pick one of the selected fields").at(ex + 32, y, 14, 12));
    d.add(ctl::string(desc, "@s30", name).at(ex + 50, y + 2, 124, 10));
  };
  field("Field 1:", "?TLQ:ChgInFieldNo", t.ChgInFieldNo, "?LookupField1Button", "?TLQ:ChgInFieldNoDesc",
        t.ChgInFieldNoDesc, "A change in this field ends a group of the level");
  field("Field 2:", "?TLQ:ChgInFieldNo2", t.ChgInFieldNo2, "?LookupField2Button", "?TLQ:ChgInFieldNo2Desc",
        t.ChgInFieldNo2Desc, "Optional: a change in either field causes the break");
  y += 16;
  prompt("Caption:");
  d.add(ctl::entry("?TLQ:Caption", "@s30", t.Caption).tip("Printed on the total line; optional").at(ex, y, 124, 12));
  y += 16;
  prompt("Caption print pos (inches from left):");
  d.add(ctl::entry("?TLQ:CaptionPrtPos", "@n8.2", t.CaptionPrtPos).at(ex, y, 40, 12));
  y += 16;
  prompt("Page break?");
  d.add(ctl::entry("?TLQ:PageBreak", "@s1", t.PageBreak).tip("Y or N").at(ex, y, 14, 12));
  y += 24;
  d.add(okButton("?OkTotalLevelWindow", 220, y));
  d.add(ctl::button("?CancelTotalLevelWindow", "Cancel").cancelButton().at(274, y, 48, 14));
  d.size(330, y + 22);
  return d;
}

// ------------------------------------------------- other-file key picks --

// The two picks differ only in their names and what they ask for.
struct Pick {
  const char* title;
  const char* asks;
  const char* list;
  const char* ok;
};
constexpr Pick kKeyPick = {kOtherFileKeyTitle, "Select the key (index) that links this file with the main file.",
                           "?OtherFileIndex", "?OkOtherFileIndexesWindow"};
constexpr Pick kComponentPick = {kKeyComponentTitle,
                                 "Select the field of the key that links this file with the main file.",
                                 "?OtherFileIndexField", "?OkOtherFileIndexFieldsWindow"};

// Fills a drop list with the names in q and binds the chosen name to value. There is no Cancel and
// no result: however the loop ends, value holds what was picked, and the caller applies it.
template <class Q>
void runPick(const Pick& p, rt::String<80>& value, const Q& q) {
  WindowDesc d(p.title, WindowKind::Dialog);
  d.add(ctl::string(p.asks).at(8, 8, 250, 10));
  d.add(ctl::string("A link made of several fields may need some hand coding.").at(8, 18, 250, 10));
  d.add(ctl::dropList(p.list, value).at(8, 34, 250, 12));
  d.add(okButton(p.ok, 108, 58));
  d.size(266, 80);
  Window w(std::move(d));
  w.open();
  w.setRows(p.list, itemsFrom(q, [](const auto& e) { return e.Name.view(); }));
  w.display();
  while (auto e = w.accept())
    if (e.accepted(p.ok)) break;
}

// ------------------------------------------------------------ errors --

WindowDesc errorsWindow() {
  WindowDesc d(kErrorsTitle, WindowKind::Dialog);
  d.add(ctl::string("These errors must be corrected before proceeding").at(8, 8, 200, 10));
  ControlDesc list = ctl::list("?ErrorList").at(8, 22, 200, 100);
  addColumns(list, ListColumns::Errors);
  d.add(std::move(list));
  d.add(ctl::button("?CloseErrorWindow", "Cancel").defaultButton().cancelButton().at(84, 128, 48, 14));
  d.size(216, 148);
  return d;
}

// ------------------------------------------------------- save window --

WindowDesc saveWindow(rt::String<20>& id) {
  WindowDesc d(kSaveTitle, WindowKind::Dialog);
  d.add(ctl::string("You may save the report specification under its current ID").at(8, 8, 230, 10));
  d.add(ctl::string("or under a new one.").at(8, 18, 230, 10));
  d.add(ctl::prompt("Report Spec ID:").at(8, 36, 60, 10));
  d.add(ctl::entry("?HoldReportId", "@s20", id).at(72, 34, 90, 12));
  d.add(okButton("?SaveSpecButton", 130, 58));
  d.add(ctl::button("?DoNoSaveSpecButton", "Cancel").cancelButton().at(184, 58, 48, 14));
  d.size(240, 80);
  return d;
}

// ------------------------------------------------------ headings edit --

bool failed(bool ok, const char* context, const rt::File& f) {
  // The result is inverted so that a caller can write "if (failed(...)) return;". The operation
  // runs while the arguments are evaluated, so errorText() here is about that operation.
  if (!ok) message(std::string(context) + f.errorText());
  return !ok;
}

}  // namespace

bool SelectAField(SpecModel& m) {
  Window w(selectFieldWindow());
  w.open();
  // The final true highlights row 1 when nothing is highlighted yet, so pressing Select straight
  // away has a row to read.
  showQueue(w, "?SelectFieldList", m.SelectedFieldsQ, sfqLayout(), ListColumns::SelectPick, true);
  bool picked = false;
  while (auto e = w.accept()) {
    if (e.accepted("?CloseSelectedFieldsWindow") || e.doubleClicked("?SelectFieldList")) {
      // Rows follow the queue's order and both count from 1, so the row number serves as the queue
      // position. This get is what fills the buffer callers read.
      picked = m.SelectedFieldsQ.get(w.choice("?SelectFieldList"));
      break;
    }
  }
  return picked;
}

void takeBreakField(const SFQEntry& pick, const MetaFiles& meta, rt::String<30>& desc, rt::Decimal<3>& no,
                    rt::String<30>& file) {
  // The key parts are set after the clear, which would otherwise wipe them; the get then finds the
  // record by file name and field number.
  meta.fields.clear();
  FLD.FileName = pick.FileName.view();
  FLD.No = pick.FieldNo;
  if (meta.fields.get("ByDbFileAndFieldNo")) {
    desc = FLD.Name.view();
    no = FLD.No;
    file = FLD.FileName;
    return;
  }
  message(std::string("While getting the Field record...|") + meta.fields.errorText());
  desc = pick.FieldName.view();
  no = pick.FieldNo;
  file = pick.FileName.view();
}

bool EditTotalLevel(SpecModel& m, const MetaFiles& meta) {
  TLQEntry& t = m.TotalLevelsQ.buf;
  // Copied before the window opens, since its entries write straight into the queue's buffer.
  const TLQEntry opened = t;
  Window w(totalLevelWindow(t));
  w.open();
  bool ok = false;
  auto lookup = [&](bool second) {
    // The check comes first, so the pick window is not opened on an empty list. A refused or
    // abandoned pick leaves the break field as it was.
    if (!canPickSelectedField(m) || !SelectAField(m)) return;
    if (second) takeBreakField(m.SelectedFieldsQ.buf, meta, t.ChgInFieldNo2Desc, t.ChgInFieldNo2, t.ChgInFile2);
    else takeBreakField(m.SelectedFieldsQ.buf, meta, t.ChgInFieldNoDesc, t.ChgInFieldNo, t.ChgInFile);
    // The lookup changed t behind the controls, so they have to be drawn again.
    w.display();
  };
  while (auto e = w.accept()) {
    if (e.accepted("?LookupField1Button")) lookup(false);
    else if (e.accepted("?LookupField2Button")) lookup(true);
    else if (e.accepted("?TLQ:PageBreak")) {
      // Reduces any answer to Y or N: "y" becomes Y, while "x" or a blank becomes N.
      t.PageBreak = (t.PageBreak == "Y" || t.PageBreak == "y") ? "Y" : "N";
      w.display("?TLQ:PageBreak");
    } else if (e.accepted("?OkTotalLevelWindow")) {
      ok = true;
      break;
    } else if (e.accepted("?CancelTotalLevelWindow")) {
      break;
    }
  }
  // Covers Cancel and the close box alike, as both leave ok false.
  if (!ok) t = opened;
  return ok;
}

void PickOtherFileKey(SpecModel& m) { runPick(kKeyPick, m.OtherFileIndex, m.OtherFileIndexesQ); }

void PickKeyComponent(SpecModel& m) { runPick(kComponentPick, m.OtherFileIndexField, m.OtherFileIndexFieldsQ); }

void ShowSpecErrors(SpecModel& m) {
  Window w(errorsWindow());
  w.open();
  w.setRows("?ErrorList", itemsFrom(m.ErrorsQ, [](const ERREntry& e) { return e.Desc.view(); }));
  while (auto e = w.accept())
    if (e.accepted("?CloseErrorWindow")) break;
}

bool SaveSpecWindow(SpecModel& m) {
  // The entry edits this copy, so leaving without OK does not touch the header's ID.
  m.HoldReportId = m.hdr().ReportId.view();
  Window w(saveWindow(m.HoldReportId));
  w.open();
  bool saved = false;
  while (auto e = w.accept()) {
    if (e.accepted("?DoNoSaveSpecButton")) break;
    if (!e.accepted("?SaveSpecButton")) continue;
    if (m.HoldReportId.blank()) {
      message(kSupplyAnId);
      w.focus("?HoldReportId");
      continue;
    }
    // Set before saveSpec, so that the spec is stored under the new ID. "CUSTOMERS-BY-STATE12" is
    // cut to "CUSTOMERS-BY".
    m.hdr().ReportId = m.HoldReportId.view().substr(0, rt::String<12>::size());
    saved = saveSpec(m);
    break;
  }
  return saved;
}

void EditHeadings(SpecModel& m) {
  if (m.SelectedFieldsQ.records() == 0) {
    message(kNoFieldsForHeadings);
    return;
  }
  // The file's record buffer is the global RH, so what is put in RH is what add() stores, and
  // next() brings the edited record back into it. An early return below leaves the headings in the
  // queue untouched.
  rt::File f(vekHdgsLayout(), &RH, rt::Driver::Native, kVekHdgsName);
  if (f.isOpen() && failed(f.close(), "While closing the VEK Headings file...|", f)) return;
  if (failed(f.create(), "While creating the VEK Headings file...|", f)) return;
  // Sharing is left open because the in-place edit works on the same file while f still has it
  // open.
  if (failed(f.open(rt::ReadWriteDenyNone), "While opening the VEK Heading file...|", f)) return;
  // With 17 selected fields this is 15; with 3 it is 3, and the clear below leaves the other
  // columns blank.
  const size_t columns = std::min<size_t>(m.SelectedFieldsQ.records(), kHeadingColumns);
  f.clear();
  for (size_t i = 1; i <= columns; ++i) RH.col(int(i)) = m.SelectedFieldsQ.at(i).Hdg;
  if (failed(f.add(), "While adding an VEK Headings record...|", f)) return;

  // The request is handed over in a global, so it must be set before the call.
  rt::globalRequest = rt::Request::Change;
  EipVekHdgs();

  // The record as the in-place edit wrote it.
  if (f.setRecordOrder() && f.next())
    for (size_t i = 1; i <= columns; ++i) m.SelectedFieldsQ.at(i).Hdg = RH.col(int(i));
  failed(f.close(), "While closing the3 VEK Headings file...|", f);
}

}  // namespace mvek
