// ReportSpecEditor: the window "MORVANE VEK" in which a user builds a report
// spec on eight tabs, saves, loads, checks and generates it. The frame's
// "Report Generator" button starts it on a thread of its own:
//
//   {"ReportSpecEditor", ReportSpecEditor},   // generator/shell/procedure_table.cpp
//
// Start-up: the four metafiles (no window when one cannot be opened), the
// missing spec files, the generator defaults into the header; then the
// window until Close, which discards the spec in memory without asking.
//
// Generate Code runs the checks and then the generation driver, at most
// once per program run (GenerateCount): a later press says so and offers
// the save window.
#pragma once

#include "generator/specs/editor_window.h"

namespace mvek {

inline constexpr const char* kTwoGenerates =
    "Sorry.  You cannot do two generates in a row.|This is a Morvane bug (the \"access denied\" thing).|"
    "Exit the entire application, and restart,|after you have saved your work.";

void ReportSpecEditor();
// The same on a model the caller holds (tests look into its lists).
void editReportSpec(SpecModel& m);

}  // namespace mvek
