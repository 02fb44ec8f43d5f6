// The layout description a native file carries: the records table with a
// column per key, and the layout_* tables that describe fields and keys, so
// that the file can be read without the program that wrote it.
//
//   Status st = describeNew(db, layout);        // a new, empty database
//   Layout stored;
//   st = loadLayout(db, "main", stored);        // InvalidDataFile when not ours
#pragma once

#include "runtime/data/layout.h"
#include "runtime/files/native/status.h"

#include <sqlite3.h>

#include <string>

namespace rt::native {

// Writes the schema and the layout description into a new, empty database,
// in one transaction.
Status describeNew(sqlite3* db, const Layout& l);

// Reads the layout tables of schema `s` (err::InvalidDataFile for a database
// that has none, a damaged description or an unknown format).
Status loadLayout(sqlite3* db, const std::string& s, Layout& out);

// What the regular file at path is: one of our data files, a database of
// some other program (it has tables, none of them ours), or anything else
// (not a database, damaged, empty). Reads the file as it lies on disk:
// takes no lock and plays back no journal.
enum class Kind { Ours, OtherDatabase, Other };
Kind kindOf(const std::string& path);

}  // namespace rt::native
