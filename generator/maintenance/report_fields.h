// ReportFields: the file definition report. The progress window
// "Progress..." opens, DbFields is read in FLD:ByDbFileAndFieldNo order
// (progress by the file name's place in that order) and every record prints
// one detail line; then the pages go to the print preview, from which the
// user prints or closes. Cancel in the progress window stops the reading,
// and nothing is previewed.
#pragma once

#include "runtime/report/page.h"

#include <cstdint>

namespace mvek {

enum class ReportEnd {
  Completed,  // every record was read; the pages are whole
  Cancelled,  // the user pressed Cancel in the progress window
  Failed,     // the file could not be opened or read; a message said why
};

struct ReportOutcome {
  ReportEnd end = ReportEnd::Failed;
  rt::report::Document pages;  // what was printed until the end
  int64_t records = 0;         // detail lines printed
};

// The procedure as the frame starts it.
void ReportFields();

// The same run without the preview: the command line writes the pages to a
// PDF file instead.
ReportOutcome printFileDefinition();

}  // namespace mvek
