// The native keyed driver's extras beyond the File interface: reading the
// layout a file describes itself with, and test hooks.
#pragma once

#include "runtime/files/file.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rt::native {

// The layout stored in the native file at path. False with the
// program-wide last error set (2, 3, 36 ...) when it cannot be read.
bool storedLayout(const std::string& path, Layout& out);

// Moves the file at path (or the link of that name) out of the way, with its
// journal, to path.TAG (path.TAG-2 ... when taken), so that a new file can
// take the name while nothing of the old is lost. Refused while anyone has
// it open. keptAs receives the new name.
bool setAside(const std::string& path, const std::string& tag, std::string& keptAs);

// Limits the open file to `pages` pages of 4 KiB, so that tests can make
// the disk "full" on demand. 0 lifts the limit.
bool setPageLimitForTest(File& f, int64_t pages);

// Appends the text of every statement the open file's connection starts to
// `seen` (nullptr: no more), for tests of what a read costs.
bool traceStatementsForTest(File& f, std::vector<std::string>* seen);

}  // namespace rt::native
