// What the fuzz target does with one input, shared by the libFuzzer target
// (btrieve_fuzz.cpp) and the test that runs it on mutated files in CI.
//
//   btrieve::fuzzOne(data, size);   // aborts on a fault it finds
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rt::btrieve {

// Takes the bytes as a file: the loader either refuses them as an invalid
// data file or accepts them. An accepted file is listed whole, read in record
// order and in every key's order; when the engine may change it, a record is
// added, changed and deleted, each step written out and the file checked
// again. Anything else (a crash, a check failing after the engine's own
// change) is a fault: the function aborts.
void fuzzOne(const uint8_t* data, size_t size);

// Sound files to start from: keys of every kind, duplicates, deleted
// records, a tree of several levels, a collating sequence, a file as
// other engines write it.
std::vector<std::vector<uint8_t>> fuzzSeeds();

}  // namespace rt::btrieve
