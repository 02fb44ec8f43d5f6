// The generated-source viewer: both output files in one list, in a
// fixed-pitch font, with Print (a listing report) and Close.
//
//   if (fillSourceView(model, say)) ... model.SourceCodeQ ...   // the list only
//   ViewGeneratedSource(model);                                  // the window
//
// The list holds a separator with "DATA DECLARATIONS" over it at column 40,
// every line of the first file, a separator with "CODE" at column 46, every
// line of the second file and a plain separator ("!" and 104 asterisks).
#pragma once

#include "generator/codegen/source_writer.h"
#include "generator/specs/model.h"
#include "runtime/report/layout.h"

namespace mvek {

// Fills SourceCodeQ. False, after "While opening the first source code
// file (NAME)...|" and the error, when the first file cannot be read; a
// second file that cannot be read adds no lines.
bool fillSourceView(SpecModel& m, const Say& say);

// The window "GENERATED REPORT SOURCE CODE" over SourceCodeQ; the editor's
// View Generated Code button runs it on the editor's thread.
void ViewGeneratedSource(SpecModel& m);

// The listing of SourceCodeQ: one detail line (@s90) per entry under a page
// header of "Report ID:", the ID, the description, "Page:" and the page.
// `line` is the entry the detail band prints.
rt::report::Layout sourceListingLayout(const VekMasterRec& rm, const SCQEntry& line);
inline constexpr const char* kListingDetail = "Detail";

}  // namespace mvek
