// What the reader's fuzz target runs on each input, also run by a test on
// mutated generated sources (reader_fuzz_test.cpp).
#pragma once

#include <cstddef>
#include <string>

namespace mvek::run {

// Reads the bytes as a report program's two files, split at the first NUL
// byte (all declarations when there is none). Returns the located message
// of the fault found, or "" when both files read. Throws only what is not a
// located error of the reader: a fault of the reader itself.
std::string readAnyBytes(const char* data, size_t size);

}  // namespace mvek::run
