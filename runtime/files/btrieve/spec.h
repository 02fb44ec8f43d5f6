// A declared record layout as a file of the pre-6.x Btrieve format: each
// key of the layout is a key of the file, each key component a segment.
//
//   btrieve::FileSpec spec;
//   btrieve::Status s = btrieve::specOf(fieldDdfLayout(), spec);
//   s = btrieve::matchLayout(table, fieldDdfLayout());  // err 47 when the keys differ
//
// Field types become key types whose order is the runtime's field order:
// text and groups strings (byte order of blank-padded text), SHORT and LONG
// integers, BYTE and USHORT unsigned binary, DECIMAL decimal, DATE date,
// TIME time. A no-case key compares its text through the upper-case
// collating sequence; a key that leaves blank values out marks them with a
// null value (blank for text, zero for numbers, dates and times).
#pragma once

#include "runtime/data/layout.h"
#include "runtime/files/btrieve/format.h"

namespace rt::btrieve {

class Table;

// err::InvalidRecordDeclaration when the format cannot hold the layout.
Status specOf(const Layout& l, FileSpec& out);

// err::InvalidRecordDeclaration when the file's record length or keys are
// not what the layout declares (a file of another program, or another
// version of the layout).
Status matchLayout(const Table& t, const Layout& l);

}  // namespace rt::btrieve
