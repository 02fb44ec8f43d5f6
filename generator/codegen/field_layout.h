// The field layout rules: how wide each field of a report prints, where it
// starts, which picture shows it and which type the generated program
// declares for it.
//
//   installFieldLayoutRules();          // once at start: the editor and load run them
//   runFieldLayout(model, say);         // the generation runs them itself
//   model.SelectedFieldsQ.at(1).PrtPos  // thousandths of an inch from the band's left
//
// The passes run in this order:
//   1a  widths and print positions of the selected fields (the detail line),
//       and the gap between them (FillerBetweenFlds); a maximum field length
//       of 0 becomes 30 and a detail font size of 0 becomes 8 in the header;
//   1b  widths and positions of the summary fields (one attempt, ratio 0.7);
//   2   pictures of the selected fields;
//   3   type clauses of the selected, then the available, then the summary
//       fields; a PDECIMAL field becomes DECIMAL here, after the passes that
//       read the digits.
//
// Arithmetic is exact; a value is rounded only where it is stored (the
// character width to 4 places, the gap to 2, widths and positions to whole
// numbers), halves away from zero. Pass 1a lays the line out with the ratio
// 0.9 and, with five or more fields, again with 0.85, 0.80 ... while the
// last field starts at or past the report width less half an inch, down to
// 0.10 at the latest.
#pragma once

#include "generator/codegen/source_writer.h"
#include "generator/specs/model.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mvek {

// The numbers of a selected or summary field that the passes read or set:
// its digits and its print position (as stored).
struct FieldNumbers {
  int64_t before = 0, after = 0, position = 0;
  // Numeric for the report bands.
  bool hasDigits() const { return before != 0 || after != 0; }
};
// Those of every selected and summary field, in queue order, for the pieces
// of the generation that follows, which would decode them again; and the
// character width each line was laid out with (ten-thousandths of an inch,
// as pass 1a kept it and pass 1b used it; 0 for a line without fields).
struct LaidOut {
  std::vector<FieldNumbers> selected, summary;
  int64_t detailCharWidth = 0, summaryCharWidth = 0;
};

// Runs the three passes over the model. The only message is the one of a
// field without a type: "Unable to set TypeClause|Type = ...".
LaidOut runFieldLayout(SpecModel& m, const Say& say);

// Plugs runFieldLayout into the working model (setFieldLayoutRules), with
// its message shown as a plain message box.
void installFieldLayoutRules();

// The pieces, for the passes and their tests.
// Width in characters: digits after + digits before + a third of the digits
// before + 2, or the byte count for a field without digits; at most the
// maximum field length when that is not 0.
int64_t printWidth(int64_t digitsBefore, int64_t digitsAfter, int64_t bytes, int64_t maxFieldLength);
// "@n-11.2", "@n-7", "@s30", "@n10", "@d1", "@t1".
std::string pictureClause(const SFQEntry& f, int64_t maxFieldLength);
// "STRING(25)", "DECIMAL(7,2)", "LONG", "" for GROUP and for a blank type.
// Changes a PDECIMAL type to DECIMAL.
std::string typeClause(rt::String<12>& type, int64_t digitsBefore, int64_t digitsAfter, int64_t bytes);

}  // namespace mvek
