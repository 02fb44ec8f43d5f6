// The printed file definition: one line per field of DbFields, file after
// file, under the title "FILE DEFINITION" and the column headings, with
// "Page <<<#" at the foot of every page.
//
// The bands read the program-wide DbFields buffer (FLD) when they print, so
// the procedure reads a record into FLD and prints the detail band:
//
//   rt::report::Report r(fileDefinitionLayout());
//   ... for each record read into FLD: r.print(kFileDefinitionDetail);
//   r.close();
#pragma once

#include "runtime/report/layout.h"

namespace mvek {

inline constexpr const char* kFileDefinitionDetail = "Detail";

// Landscape letter; Arial for the report, MS Sans Serif for the bands.
const rt::report::Layout& fileDefinitionLayout();

}  // namespace mvek
