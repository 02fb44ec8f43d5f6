// The checks a spec must pass before its source is generated. Every failing
// check adds its message to ErrorsQ, in the order of the table in
// validation.cpp; a failing check does not stop the later ones.
//
//   if (validateSpec(m) > 0) ShowSpecErrors(m);   // the "ERRORS" window
//   else generateReportSource(m, hooks);
//
// Numbers compare as the decimal values they hold, text as stored (letter
// case counts, trailing blanks do not). Saving a spec does not check it.
#pragma once

#include "generator/specs/model.h"

#include <cstddef>

namespace mvek {

// Empties ErrorsQ, runs every check; the number of entries now in it.
size_t validateSpec(SpecModel& m);

}  // namespace mvek
