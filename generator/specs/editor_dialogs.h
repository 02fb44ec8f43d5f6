// The small windows the spec editor opens, each modal to it on the editor's
// thread: the Select a field pick, the total level window, the picks of an
// other file's key and key component, and the errors window.
//
//   if (canPickSelectedField(m) && SelectAField(m)) addFilter(m);   // pick in SelectedFieldsQ.buf
//   beginAddTotalLevel(m);
//   finishAddTotalLevel(m, EditTotalLevel(m, meta.files()));
//   if (prepareOtherFileKeyPick(m, mf, pos)) { PickOtherFileKey(m); setOtherFileKey(m, pos); }
//   if (validateSpec(m) > 0) ShowSpecErrors(m);
#pragma once

#include "generator/specs/operations.h"

namespace mvek {

inline constexpr const char* kSelectFieldTitle = "SELECT A FIELD";
inline constexpr const char* kTotalLevelTitle = "Total Level Maintenance";
inline constexpr const char* kOtherFileKeyTitle = "SELECT INDEX FOR OTHER FILE";
inline constexpr const char* kKeyComponentTitle = "SELECT INDEX FIELD";
inline constexpr const char* kErrorsTitle = "ERRORS";
inline constexpr const char* kSaveTitle = "SAVE REPORT SPECIFICATION";
inline constexpr const char* kNoFieldsForHeadings = "No fields have been|selected for the report.";
inline constexpr const char* kSupplyAnId = "You must supply an|ID for this report.";

// "SELECT A FIELD" over SelectedFieldsQ, the first entry highlighted.
// Select or a double-click reads the highlighted entry into the list's
// buffer and returns true; closing the window picks nothing. Call it only
// when SelectedFieldsQ has entries (canPickSelectedField).
bool SelectAField(SpecModel& m);

// "Total Level Maintenance" on TotalLevelsQ.buf. The break fields are set
// only through their lookups, from the DbFields record of the picked
// field. True for OK; Cancel (or the close box) puts back the buffer the
// window opened with.
bool EditTotalLevel(SpecModel& m, const MetaFiles& meta);

// The picks of Set other-file key and Set other-file linking field, into
// OtherFileIndex and OtherFileIndexField. OK is the way out; the close box
// leaves the same way, with what is picked.
void PickOtherFileKey(SpecModel& m);
void PickKeyComponent(SpecModel& m);

// "ERRORS": ErrorsQ until Cancel is pressed.
void ShowSpecErrors(SpecModel& m);

// "SAVE REPORT SPECIFICATION": the ID to save under (HoldReportId, preset
// with the header's); OK takes its first 12 characters as RM:ReportId and
// saves. True when the spec was saved.
bool SaveSpecWindow(SpecModel& m);

// Edit Hdgs: the headings of the first 15 selected fields into the
// VekHdgs record, edited in place (EipVekHdgs), then read back into
// SFQ:Hdg. Later fields keep theirs.
void EditHeadings(SpecModel& m);

// A break field's lookup in the total level window: the picked selected
// field's DbFields record gives its name (30 characters), number and file.
// When the record cannot be read (after its message) the pick's own values
// are taken.
void takeBreakField(const SFQEntry& pick, const MetaFiles& meta, rt::String<30>& desc, rt::Decimal<3>& no,
                    rt::String<30>& file);

}  // namespace mvek
