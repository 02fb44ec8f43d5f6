// The operations of the spec working model: what the editor window calls
// when the user acts on a tab. Each is a plain function over the model (its
// header and lists) and, where it reads the dictionary, the four open
// metafiles. A highlighted entry is passed as its position (0: none).
//
//   MetafileSet meta;                      // DbFiles, DbFields, DbKeys, DbKeyFields
//   if (!meta.open()) return;              // read-only shared
//   SpecModel m;
//   m.hdr().MainFile = "Customers";
//   chooseMainFile(m, meta.files());
//   selectField(m, 1);                     // available field 1 onto the report
//   addSortField(m, 1);                    // selected field 1 as sort level 1
//
// Failures show their message boxes (rt::ui::message) and the operation goes
// on with what it has, as the editor's actions do.
#pragma once

#include "generator/specs/model.h"
#include "runtime/files/file.h"

#include <memory>
#include <string>

namespace mvek {

// The four metafiles the editor reads, opened as the editor opens them.
struct MetaFiles {
  rt::File& files;      // DbFiles
  rt::File& fields;     // DbFields
  rt::File& keys;       // DbKeys
  rt::File& keyFields;  // DbKeyFields
};

// Owns the four metafiles on the program-wide buffers.
class MetafileSet {
 public:
  MetafileSet();
  ~MetafileSet();
  // Opens DbFiles, DbFields, DbKeys, DbKeyFields read-only shared, in that
  // order, each failure shown as "While opening the Files metafile...|" (and
  // so on) with the error text. False when any failed.
  bool open();
  void close();
  MetaFiles files();

 private:
  std::unique_ptr<rt::File> files_, fields_, keys_, keyFields_;
};

// Message texts the operations show.
inline constexpr const char* kSelectFileFirst = "You must select a file.|Click on the desired file|to highlight it.";
inline constexpr const char* kMustBeMainFile = "Error.  Must be the main file.";
inline constexpr const char* kSelectFieldsFirst =
    "You must select at least|some fields first.  Go to|the Select Fields tab.";

// A key component's name without its prefix: everything up to and
// including the first colon removed; the whole name without a colon.
std::string withoutPrefix(std::string_view name);

// ---------------------------------------------------------------- files
// RM:MainFile is set: rebuilds IndexesQ, RangeLimitFieldsQ (first key) and
// AvailableFieldsQ, sets RM:MainFilePrefix. False when the file is not in
// DbFiles (after its message, with DBF cleared): the editor puts the cursor
// back on the main-file entry.
bool chooseMainFile(SpecModel& m, const MetaFiles& meta);
// DBF holds the picked file: a new OtherFilesQ entry and that file's fields
// at the end of AvailableFieldsQ.
void addOtherFile(SpecModel& m, const MetaFiles& meta);
void deleteOtherFile(SpecModel& m, size_t pos);
// Shows kSelectFileFirst and returns false when pos names no other file.
bool otherFileHighlighted(const SpecModel& m, size_t pos);
// Set other-file key: fill OtherFileIndexesQ and blank OtherFileIndex for
// the pick, then apply the pick. A blank or unknown pick gives key number 0.
bool prepareOtherFileKeyPick(SpecModel& m, const MetaFiles& meta, size_t pos);
void setOtherFileKey(SpecModel& m, size_t pos);
// Set other-file linking field: the components of the entry's key into
// OtherFileIndexFieldsQ, OtherFileIndexField blanked; then apply the pick.
bool prepareLinkingFieldPick(SpecModel& m, const MetaFiles& meta, size_t pos);
void setOtherFileLinkingField(SpecModel& m, size_t pos);
// The SelectedFieldsQ buffer holds the picked field.
void setMainFileLinkingField(SpecModel& m, size_t pos);
void toggleReadWithMain(SpecModel& m, size_t pos);

// --------------------------------------------------------------- fields
// Available field pos onto the end of the report; the layout rules run.
void selectField(SpecModel& m, size_t pos);
void deleteSelectedField(SpecModel& m, size_t pos);
// Swaps with the neighbour above (up) or below; returns the position the
// highlight moves to. The layout rules run.
size_t moveSelectedField(SpecModel& m, size_t pos, bool up);
void toggleTotals(SpecModel& m, size_t pos);

// ---------------------------------------------------------- sort fields
void addSortField(SpecModel& m, size_t selectedPos);
void deleteSortField(SpecModel& m, size_t pos);
size_t moveSortField(SpecModel& m, size_t pos, bool up);

// --------------------------------------------------------- total levels
// Add: clear the entry buffer, let the total level window edit it, then
// finishAddTotalLevel with whether it was left with OK. Edit: read the
// entry into the buffer, the window, finishEditTotalLevel.
void beginAddTotalLevel(SpecModel& m);
void finishAddTotalLevel(SpecModel& m, bool ok);
bool beginEditTotalLevel(SpecModel& m, size_t pos);
void finishEditTotalLevel(SpecModel& m, size_t pos, bool ok);
void deleteTotalLevel(SpecModel& m, size_t pos);
size_t moveTotalLevel(SpecModel& m, size_t pos, bool up);
// Every level numbered by its position, the list sorted on TLQ:TotalLevel.
void renumberTotalLevels(SpecModel& m);

// -------------------------------------------------------------- summary
void addSummaryField(SpecModel& m, size_t selectedPos);
void deleteSummaryField(SpecModel& m, size_t pos);
size_t moveSummaryField(SpecModel& m, size_t pos, bool up);
void toggleSummaryTotals(SpecModel& m, size_t pos);
void toggleSummarizeOn(SpecModel& m, size_t pos);

// ----------------------------------------------- index, limits, filters
// RM:IndexName is set: RangeLimitFieldsQ rebuilt from that key.
void chooseIndex(SpecModel& m, const MetaFiles& meta);
// Before a pick from SelectedFieldsQ: shows kSelectFieldsFirst and returns
// false when there is nothing to pick.
bool canPickSelectedField(const SpecModel& m);
// The SelectedFieldsQ buffer holds the picked field.
void addFilter(SpecModel& m);
void deleteFilter(SpecModel& m, size_t pos);
void addRuntimeSort(SpecModel& m);
void deleteRuntimeSort(SpecModel& m, size_t pos);

// ---------------------------------------------------------------- clear
// Header blank, AvailableFieldsQ, SelectedFieldsQ, OtherFilesQ,
// SummaryFieldsQ, SummarySortFieldsQ, SourceCodeQ, SortKeysQ and
// TotalLevelsQ emptied, then the defaults in `setup` applied. IndexesQ,
// RangeLimitFieldsQ, FiltersQ, RuntimeSortsQ and ErrorsQ keep theirs.
void clearSpec(SpecModel& m, const VekSetupRec& setup);
// The generator defaults flowing into a header's blank fields.
void applyDefaults(VekMasterRec& rm, const VekSetupRec& setup);

}  // namespace mvek
