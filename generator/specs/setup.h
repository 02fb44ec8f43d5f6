// The generator defaults: record 1 of VekSetup, read when the editor starts
// and edited in the "REPORT SPECIFICATION DEFAULTS" window.
//
//   readDefaults(RM);        // editor start: SETUP read, then applied to RM
//   EditSetupDefaults();     // the Setup button: SETUP edited and stored
//   clearSpec(m, SETUP);     // Clear applies the defaults in memory again
//
// A setup file that cannot be opened or read takes the user to the
// defaults window, which creates the file when it cannot open it; whatever
// the window ends with, the defaults in memory are applied.
#pragma once

#include "generator/specs/spec_files.h"

namespace mvek {

inline constexpr const char* kDefaultsTitle = "REPORT SPECIFICATION DEFAULTS";
inline constexpr const char* kToSetup = "|(Taking you to the setup routine)";

// Reads record 1 into SETUP, then applies it to the header (operations.h,
// applyDefaults).
void readDefaults(VekMasterRec& header);

// The defaults window on SETUP. OK stores the record; Cancel writes
// nothing and puts back the values the window opened with.
void EditSetupDefaults();

}  // namespace mvek
