// Completing the import lists: what the export does not state directly
// (key component lengths, key lengths, record lengths, key counts, byte
// positions), computed from what the reader found.
#pragma once

#include "generator/import/lists.h"

#include <string>

namespace mvek {

struct CompletionOutcome {
  bool ok = true;
  std::string problem;  // the value that did not fit, when !ok
};

// The six steps, in order. They sort the lists in place as they go, so the
// lists end up in the order the metafiles are written: KEYFLDQ by key name,
// KEYQ by file name, FLDQ by file name and field number, FILEQ as read.
// When a sum or position does not fit its list field, completion stops with
// ok = false.
CompletionOutcome completeLists(ImportLists& lists);

// The single steps, for callers and tests that need one of them.
void completeComponentLengths(ImportLists& lists);     // 1
void completeKeyLengths(ImportLists& lists);           // 2
void completeRecordLengths(ImportLists& lists);        // 3
void completeKeyCounts(ImportLists& lists);            // 4
void completeBytePositions(ImportLists& lists);        // 5
void completeComponentPositions(ImportLists& lists);   // 6

}  // namespace mvek
