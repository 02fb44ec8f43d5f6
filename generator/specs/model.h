// The report spec being edited: the header (the program-wide VekMaster
// buffer unless a caller names another) and the eleven stored lists, plus
// the editor's transient lists and work values. The editor window, the
// persistence code and the code generator all work on one SpecModel:
//
//   SpecModel m;                        // header is RM
//   chooseMainFile(m, "Customers");     // operations.h
//   m.AvailableFieldsQ.get(1); selectField(m);
//   for (auto& f : m.SelectedFieldsQ) ... f.PrtPos ...
//
// Where the field layout rules belong (widths, print positions, pictures,
// type clauses) the model calls runFieldLayoutRules(m); the code generator
// installs the rules with setFieldLayoutRules at program start.
#pragma once

#include "generator/specs/lists.h"
#include "generator/specs/spec_files.h"
#include "runtime/data/queue.h"

#include <functional>

namespace mvek {

struct SpecModel {
  VekMasterRec* header = &RM;
  VekMasterRec& hdr() const { return *header; }

  // Stored lists, in RD:QueueNo order.
  rt::Queue<AFQEntry> AvailableFieldsQ;     // 1
  rt::Queue<SFQEntry> SelectedFieldsQ;      // 2
  rt::Queue<SKQEntry> SortKeysQ;            // 3
  rt::Queue<TLQEntry> TotalLevelsQ;         // 4
  rt::Queue<IXQEntry> IndexesQ;             // 5
  rt::Queue<OFQEntry> OtherFilesQ;          // 6
  rt::Queue<RLQEntry> RangeLimitFieldsQ;    // 7
  rt::Queue<SDFQEntry> SummaryFieldsQ;      // 8
  rt::Queue<SSFQEntry> SummarySortFieldsQ;  // 9
  rt::Queue<FQEntry> FiltersQ;              // 10
  rt::Queue<RSQEntry> RuntimeSortsQ;        // 11

  // Transient lists.
  rt::Queue<OFIQEntry> OtherFileIndexesQ;
  rt::Queue<OFIFQEntry> OtherFileIndexFieldsQ;
  rt::Queue<ERREntry> ErrorsQ;
  rt::Queue<SCQEntry> SourceCodeQ;

  // Work values.
  rt::String<80> OtherFileIndex;       // the other-file key pick
  rt::String<80> OtherFileIndexField;  // the linking-field pick
  rt::String<20> HoldReportId;         // the ID typed in the save window
  rt::Decimal<4, 2> FillerBetweenFlds; // gap between printed fields (layout rules)
  bool showViewGeneratedCode = false;  // set by a load
};

// The font dialog's last choice, shared by the editor and the defaults
// window for the whole program run.
struct FontWork {
  rt::String<31> Typeface;
  int Size = 0;
  int Colour = 0;
  int Style = 0;
};
extern FontWork fontWork;

// Generations run in this program run (the editor generates only once).
extern int GenerateCount;

// ------------------------------------------------------------- list access
// Generic access to stored list n (1 to 11) by its entry bytes, for the
// persistence and text forms; entry sizes come from storedLists().
size_t listCount(const SpecModel& m, int queueNo);
const void* listEntry(const SpecModel& m, int queueNo, size_t pos);  // pos from 1
void listFree(SpecModel& m, int queueNo);
void listAppend(SpecModel& m, int queueNo, const void* entryBytes);
// Appends an entry of blanks and zeros; the bytes of entry pos to fill in.
void listAppendBlank(SpecModel& m, int queueNo);
void* listEntryBytes(SpecModel& m, int queueNo, size_t pos);

// --------------------------------------------------------- layout seam
// Fills PrtPos, PictureClause, PrtPositionsReqd and TypeClause of every
// selected and summary field, TypeClause of every available field, and
// FillerBetweenFlds; may set header defaults the rules own.
using FieldLayoutRules = std::function<void(SpecModel&)>;
void setFieldLayoutRules(FieldLayoutRules rules);
// Runs the installed rules; does nothing while none is installed.
void runFieldLayoutRules(SpecModel& m);

}  // namespace mvek
