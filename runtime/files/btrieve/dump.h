// Reading any pre-6.x Btrieve file without a declared layout: its records
// in record or key order, and the listing btrdump prints.
//
//   std::vector<std::string> recs;
//   btrieve::Status s = btrieve::readRecords("FIELD.DDF", recs);   // record order
//   s = btrieve::dump("FIELD.DDF", std::cout, 2);                  // key 2's order
#pragma once

#include "runtime/files/btrieve/format.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace rt::btrieve {

// The records (their fixed part) in record order; with key > 0 in the order
// of that key (1-based), records the key leaves out not among them.
Status readRecords(const std::string& path, std::vector<std::string>& out, int key = 0);

// The listing: the file's page size, record and physical lengths, record
// count, keys with their segments (position from 1, length, type, flags),
// then every record as hex and text, in record order or (key > 0) in the
// order of that key.
Status dump(const std::string& path, std::ostream& out, int key = 0);
// The same of a file in memory, under the name given.
class Table;
Status dump(const Table& t, const std::string& name, std::ostream& out, int key = 0);

}  // namespace rt::btrieve
