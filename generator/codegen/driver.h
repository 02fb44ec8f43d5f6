// The generation of a report spec's source: the two files, the clipboard,
// the line count and the save.
//
//   // Generate Code, after the spec's checks found nothing:
//   GenerateEnd end = generateReportSource(model);
//   // View Generated Code:
//   ViewGeneratedSource(model);
//
// generateReportSource, on the open spec (the model and its header):
//   1. names a blank first output file REPORT1.MVN (stored in the header)
//      and asks "File Exists" when the file is there; No ends it, nothing
//      written, nothing saved;
//   2. creates and opens the first file, runs the field layout rules,
//      writes the banner and the declarations, closes it;
//   3. names a blank second file REPORT2.MVN, creates it (replacing one
//      without asking), writes the routines, closes it;
//   4. copies the second file to the clipboard, says how many lines were
//      written, then copies the first file over it;
//   5. stores the line count (lines of both files) and saves the spec;
//   6. says "N lines generated.|Output written to disk and|to the Clipboard
//      (2 files)."
// A failure stops it with its message; after step 2 the first file stays.
// Output names are the first 40 characters of the header's names, relative
// to the working directory.
#pragma once

#include "generator/codegen/source_writer.h"
#include "generator/specs/model.h"

#include <string>

namespace mvek {

enum class GenerateEnd {
  Declined,      // No to "File Exists": nothing changed
  FirstFailed,   // the first file could not be created or opened
  SecondFailed,  // the second could not; the first is written
  NotSaved,      // both written, but saving the spec failed
  Done,          // both written, the clipboard filled, the spec saved
};

// The Generate Code button's generation: messages in message boxes, the
// "File Exists" question with Yes and No (No the default), the save of the
// spec files (which asks before replacing the stored spec).
GenerateEnd generateReportSource(SpecModel& m);

// The messages go to `say`, the "File Exists" question to `overwrite`.
struct GenerateHooks {
  Say say;
  std::function<bool(const std::string& file)> overwrite;
  // The save of the spec at the end; true when saved.
  std::function<bool(SpecModel&)> save;
};
GenerateEnd generateReportSource(SpecModel& m, const GenerateHooks& hooks);
GenerateHooks interactiveHooks();

// Writes the two files only (steps 2 and 3, with the layout rules), for the
// benchmark: the lines written, or -1 when a file could not be made.
int64_t writeSourceFiles(SpecModel& m, const std::string& first, const std::string& second, const Say& say);

// The text of a generated file as the clipboard takes it: every line
// clipped and ended with CR LF. A file that cannot be opened gives "" after
// "While opening the Generated Source File (NAME)...|" and the error.
std::string sourceFileText(const std::string& name, const Say& say);

// The output file names a generation uses: the first 40 characters.
std::string outputName(const rt::String<80>& fid);

}  // namespace mvek
