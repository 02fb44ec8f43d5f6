// Record layouts of the three data definition files FILE.DDF, FIELD.DDF and
// INDEX.DDF. Their byte layouts are fixed by the tools that read them:
// SHORT is 16 bits low byte first, BYTE 8 bits unsigned, offsets from 0.
#pragma once

#include "runtime/data/fields.h"
#include "runtime/data/layout.h"

namespace mvek {

struct FileDdfRec {
  rt::Short FileNo;          // 0
  rt::String<20> Name;       // 2
  rt::String<64> Location;   // 22
  rt::Byte Flags;            // 86
  rt::String<10> Reserved;   // 87
};
static_assert(sizeof(FileDdfRec) == 97);

struct FieldDdfRec {
  rt::Short RecordNo;        // 0
  rt::Short File;            // 2
  rt::String<20> FieldName;  // 4
  rt::Byte DataType;         // 24; 255 marks a record naming an index
  rt::Short Offset;          // 25; the index number for an index-name record
  rt::Short Length;          // 27
  rt::Byte DecimalPlaces;    // 29
  rt::Short Flags;           // 30
};
static_assert(sizeof(FieldDdfRec) == 32);

struct IndexDdfRec {
  rt::Short File;    // 0
  rt::Short Field;   // 2
  rt::Short Number;  // 4
  rt::Short Part;    // 6
  rt::Short Flags;   // 8; bit value 1: duplicates allowed
};
static_assert(sizeof(IndexDdfRec) == 10);

const rt::Layout& fileDdfLayout();
const rt::Layout& fieldDdfLayout();
const rt::Layout& indexDdfLayout();

// Fixed disk names, without a directory: the working directory holds them.
inline constexpr const char* kFileDdfName = "FILE.DDF";
inline constexpr const char* kFieldDdfName = "FIELD.DDF";
inline constexpr const char* kIndexDdfName = "INDEX.DDF";

extern FileDdfRec XF;
extern FieldDdfRec XE;
extern IndexDdfRec XI;

}  // namespace mvek
