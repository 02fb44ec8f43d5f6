// A server table of the driver and its description. Each schema holds, for
// every data file, a table
//   "NAME"(pos int8 identity primary key, version int8, data bytea, k1 bytea, ...)
// with the record bytes, a position that never changes while the record
// lives, a row version raised by every rewrite, and per key a column with
// the key's order-preserving encoding (keycodec.h), indexed together with
// the position (UNIQUE on the key alone for a unique key; an optional key
// stores NULL for a blank value and its index leaves NULLs out). The
// tables layout_files, layout_fields, layout_keys and layout_key_parts
// describe every file's layout, so any SQL tool can read the data.
#pragma once

#include "runtime/files/server/store.h"

#include <string_view>

namespace rt::server {

// The description's own tables: no data file may take these names.
bool reservedName(std::string_view name);

// Replaces the table by an empty one of layout `l`, with its description,
// in one transaction (the caller's, if one is going on). A table of the
// same name that is not one of ours is left alone (err::InvalidDataFile).
Status createTable(Connection& c, Table& t, const Layout& l);

// Reads the table's description: err::FileNotFound when there is no such
// file, err::InvalidDataFile for a table that is not ours or damaged.
Status describeTable(Connection& c, Table& t, Layout& out);

}  // namespace rt::server
