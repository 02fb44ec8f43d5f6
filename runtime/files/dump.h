// Printing a native file as CSV from the layout stored in the file itself,
// so no program declaration is needed.
//
// Output: a header line of the fields as PREFIX:Name, then one line per
// record in the order of the file's first key (record order when it has
// none). Text is quoted with embedded quotes doubled and trailing blanks cut;
// numbers are plain decimals; dates are day numbers, times clock values.
#pragma once

#include <iosfwd>
#include <string>

namespace rt {

struct Layout;

// The lines of the dump, for records of any layout held elsewhere (a
// queue's entries): the header of PREFIX:Name fields, and one record.
void csvHeader(const Layout& l, std::ostream& out);
void csvRecord(const Layout& l, const void* rec, std::ostream& out);

class File;

// False (with the program-wide last error set) when the file cannot be read.
bool dumpCsv(const std::string& path, std::ostream& out);

// The same for a declared file of any driver, from its declared layout. A
// closed file is opened read-only for the dump and closed again; an open one
// stays open (its reading position moves). Failures are left in the file.
bool dumpCsv(File& f, std::ostream& out);

// The same output for a declared file of any driver, read with its declared
// layout (the file is opened read-only and closed again).
class File;
bool dumpCsv(File& file, std::ostream& out);

}  // namespace rt
