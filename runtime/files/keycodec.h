// Order-preserving key encodings: a key value becomes a byte string whose
// byte-wise order (memcmp, shorter first on a tie) is the key's order. The
// native driver stores it in an indexed BLOB column, the BTRIEVE stand-in in
// its in-memory index.
//
// The order of each component is the generic field order of layout.h
// (compareField): text ignoring trailing blanks, numbers by value, dates and
// times in time order, groups byte by byte; a no-case key compares letters
// as capitals; a descending component reverses its order. Every component
// encoding is prefix-free, so components simply follow each other.
#pragma once

#include "runtime/data/layout.h"

#include <string>

namespace rt {

// Appends the key's value in `rec` to out (out is cleared first).
void encodeKey(const Layout& l, const KeyDesc& k, const void* rec, std::string& out);

// True when every component of the key is blank: text all blanks, numbers
// zero, no date, no time. An optional key leaves such records out.
bool keyBlank(const Layout& l, const KeyDesc& k, const void* rec);

// An encoding greater than every value of the key.
std::string keyAboveAll(const Layout& l, const KeyDesc& k);

}  // namespace rt
