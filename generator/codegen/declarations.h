// The data section of the generated procedure (the first file, after the
// banner), piece by piece in this order:
//
//   1  work variables, the range and filter values, the Totals group   always
//   2  PrevSortKeys, the break fields' previous values                 total levels
//   3  TotalLevel1..n groups (sorts TotalLevelsQ by level first)       total levels
//   4  SummaryTotals group                                             summary fields
//   5  DisplayQ, the gathered records                                  always
//   6  SummaryQ                                                        summary fields
//   7  the three export files                                          export offered
//   8  Window, the start window with the range and filter prompts     always
//   9  DisplayDetailWindow, the preview list                           always
//  10  SummaryWindow                                                   summary fields
//  11  ProgressWindow                                                  always
//  12  ExportWindow                                                    export offered
//  13  ExportSummaryWindow                                             export and summary
//  14  ReportData and Report with its total level bands                always
//  15  SummaryReportData and SummaryReport                             summary fields
//
// A label starts in column 1, a top-level type in column 29, a member's
// type in column 31 (two columns after a label that reaches it), a group's
// END in column 29.
#pragma once

#include "generator/codegen/emit.h"

namespace mvek {

void writeDeclarations(Emit& e);

// The pieces, in the files that hold them.
void writeWorkVariables(Emit& e);   // 1
void writeLevelGroups(Emit& e);     // 2, 3
void writeSummaryTotals(Emit& e);   // 4
void writeQueues(Emit& e);          // 5, 6
void writeExportFiles(Emit& e);     // 7
void writeWindows(Emit& e);         // 8 to 13
void writeReports(Emit& e);         // 14, 15

}  // namespace mvek
