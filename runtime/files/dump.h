// Printing a native file as CSV from the layout stored in the file itself,
// so no program declaration is needed.
//
// Output: the CSV form of runtime/data/csv.h (a header line of the fields
// as PREFIX:Name; text quoted, quotes doubled, trailing blanks cut; numbers
// plain; dates day numbers, times clock values), one line per record in the
// order of the file's first key (record order when it has none), lines
// ended by LF.
#pragma once

#include <iosfwd>
#include <string>

namespace rt {

class File;

// False (with the program-wide last error set) when the file cannot be read.
bool dumpCsv(const std::string& path, std::ostream& out);

// The same for a declared file of any driver, from its declared layout. A
// closed file is opened read-only for the dump and closed again; an open one
// stays open (its reading position moves). Failures are left in the file.
bool dumpCsv(File& f, std::ostream& out);

}  // namespace rt
