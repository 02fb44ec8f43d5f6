// Running the program generated from a report spec: its two source files
// (RM:SourceFid1 and RM:SourceFid2, as the generation named them) read and
// run against the loaded dictionary's data.
//
//   mvek::run::SourceSet src;
//   std::string why;
//   if (!mvek::run::readSpecSources(m.hdr(), src, why)) rt::ui::message(why);
//   mvek::RunGeneratedCode(m.hdr());   // the editor's button: a thread of its own
#pragma once

#include <string>

#include "generator/run/syntax.h"
#include "generator/specs/spec_files.h"

namespace mvek {

namespace run {
// False with the message of the file that could not be read
// ("While opening the first source code file (REPORT1.MVN)...|" and the
// error text).
bool readSpecSources(const VekMasterRec& rm, SourceSet& out, std::string& message);
}  // namespace run

// The editor's Run Generated Code: starts the spec's program on a runtime
// thread of its own (its windows are its own) and returns at once. Faults
// in the sources or while running are shown as "FILE:line:col: ..." in a
// message box captioned "Run Generated Code".
void RunGeneratedCode(const VekMasterRec& rm);
inline constexpr const char* kRunCaption = "Run Generated Code";

}  // namespace mvek
