// The code section of the generated procedure (the second file): its main
// body and its routines, in this order:
//
//   1  main body: the start window's loop with the range checks        always
//   2  Processing: gathering, then the preview list's loop              always
//   3  PrintReport with its level-break chain                           always
//   4  PrintSummaryReport, AccumulateForSummaryReport                   summary fields
//   5  SaveKeyData                                                      total levels
//   6  PrintTotalLevel1..n                                              total levels
//   7  BuildDisplayQ, SortForReport, one Get...Data per deferred file   always
//   8  FillSummaryQ, UpdateSummaryQ, DisplaySummaryQ                    summary fields
//   9  AccumulateTotalLevel1..n                                         total levels
//  10  ExportData, OutputTheExportFile                                  export offered
//  11  ExportSummaryData, OutputTheExportSummaryFile                    export and summary
//  12  CheckForOperatorCancellation                                     always
//  13  OpenFiles, CloseFiles                                            always
//
// Piece 2 leaves SortKeysQ sorted by level and piece 8 rebuilds
// SummarySortFieldsQ; both are saved with the spec. A routine's label is in
// column 1 with ROUTINE at column 30; every routine, and the main body, ends
// with a blank line.
#pragma once

#include "generator/codegen/emit.h"

namespace mvek {

void writeRoutines(Emit& e);

// The pieces, in the files that hold them.
void writeMainBody(Emit& e);        // 1
void writeProcessing(Emit& e);      // 2
void writePrinting(Emit& e);        // 3 to 6
void writeGathering(Emit& e);       // 7
void writeSummary(Emit& e);         // 8
void writeLevelTotals(Emit& e);     // 9
void writeExports(Emit& e);         // 10, 11
void writeFileRoutines(Emit& e);    // 12, 13

}  // namespace mvek
