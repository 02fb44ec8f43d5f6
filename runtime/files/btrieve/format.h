// The pre-6.x Btrieve file format: byte layout of the file control record
// (page 0), of data and index pages, and key value order. Everything a reader
// takes from a file goes through parseHeader(), which checks every count,
// length and offset against the page size and the file size.
//
//   btrieve::FileSpec spec;
//   spec.recordLength = 32;
//   spec.keys.push_back({{{0, 2, btrieve::Type::Integer}}, /*duplicates*/ false});
//   std::vector<uint8_t> page0 = btrieve::newFile(spec);   // FCR (and ACS page)
//   btrieve::Header h;
//   btrieve::Status s = btrieve::parseHeader(page0.data(), page0.size(), h);
//
// Conventions of the format: integers are little-endian; a "ws32" is a
// 32-bit value stored as two little-endian 16-bit words, high word first;
// 0xFFFFFFFF is "none"; a record pointer is the absolute byte offset of a
// record slot in the file.
#pragma once

#include "runtime/files/errors.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace rt::btrieve {

// A failure: one of the runtime's error codes and a detail text (errors.h).
using Status = rt::Status;

inline constexpr uint32_t kNone = 0xFFFFFFFF;

inline uint16_t get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline void put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline uint32_t getWs32(const uint8_t* p) { return (uint32_t(get16(p)) << 16) | get16(p + 2); }
inline void putWs32(uint8_t* p, uint32_t v) {
  put16(p, uint16_t(v >> 16));
  put16(p + 2, uint16_t(v));
}

// Offsets in the file control record.
namespace fcr {
inline constexpr size_t Usage = 0x04, Version = 0x06, PageSize = 0x08, AccelFlags = 0x0A, FreePages = 0x0C,
                        Deleted = 0x10, Keys = 0x14, RecordLength = 0x16, PhysicalLength = 0x18, Records = 0x1A,
                        LastDataPage = 0x1E, Inconsistent = 0x22, Marker24 = 0x24, Pages = 0x26,
                        Unallocated = 0x2A, VariableMarker = 0x38, FileFlags = 0x106, LogKey = 0x10C,
                        Segments = 0x110, SegmentSize = 30;
// The bytes an engine rewrites on every change (usage count, heads, counts):
// comparing them tells whether another process changed the file.
inline constexpr size_t ChangeBytes = 0x30;
}  // namespace fcr

// Offsets in one key segment entry of the FCR. Root, entry count and the
// index geometry are kept in the key's first segment.
namespace seg {
inline constexpr size_t Root = 0x00, Entries = 0x04, Flags = 0x08, KeyLength = 0x0A, EntryLength = 0x0C,
                        MaxEntries = 0x0E, MinEntries = 0x10, DupOffset = 0x12, Position = 0x14, Length = 0x16,
                        Type = 0x1C, Null = 0x1D;
}

// Page headers: page number (ws32) at 0, usage count at 4; a data page has
// bit 0x8000 of the usage count set. Index pages: entry count at 6, the
// right-most child at 8, entries from 12.
inline constexpr size_t kDataHeader = 6, kIndexHeader = 12, kIndexCount = 6, kIndexRightmost = 8,
                        kFreeNext = 8;
inline constexpr uint16_t kDataPageBit = 0x8000;

enum KeyFlag : uint16_t {
  Duplicates = 0x001,
  Modifiable = 0x002,
  OldBinary = 0x004,
  NullAll = 0x008,      // left out of the index when every segment is null
  Segmented = 0x010,    // another segment of the same key follows
  AltCollate = 0x020,   // compared through the file's collating sequence
  Descending = 0x040,
  Supplemental = 0x080,
  ExtendedType = 0x100,
  NullAny = 0x200,      // left out when any segment is null
};

enum class Type : uint8_t {
  String = 0, Integer = 1, Float = 2, Date = 3, Time = 4, Decimal = 5, Money = 6, Logical = 7, Numeric = 8,
  BFloat = 9, LString = 10, ZString = 11, Note = 12, Unsigned = 13, UnsignedBinary = 14, AutoIncrement = 15,
};
const char* typeName(uint16_t flags, uint8_t type);

// ------------------------------------------------------------ what a file is
struct Segment {
  uint16_t position = 0;  // 0-based offset in the record
  uint16_t length = 0;
  uint16_t flags = 0;
  uint8_t type = 0;       // extended type (flags & ExtendedType)
  uint8_t null = 0;       // null value byte
};

struct Key {
  std::vector<Segment> segments;
  uint32_t root = kNone;
  uint32_t entries = 0;
  uint16_t keyLength = 0, entryLength = 0, maxEntries = 0, minEntries = 0;
  uint16_t dupOffset = 0;  // of the record's [previous, next] pair; duplicate keys only
  bool bytewise = false;   // ascending strings without a collating sequence: memcmp order
  uint16_t flags() const { return segments.front().flags; }
  bool duplicates() const { return flags() & Duplicates; }
};

struct Header {
  uint16_t usage = 0, version = 0, pageSize = 0, recordLength = 0, physicalLength = 0, unallocated = 0;
  uint32_t freePages = kNone, deleted = kNone, records = 0, lastDataPage = 0, pages = 0;
  uint16_t fileFlags = 0;
  bool variable = false, compressed = false, logKey = false, inconsistent = false;
  std::vector<Key> keys;
  uint32_t slotsPerPage() const { return (pageSize - kDataHeader) / physicalLength; }
  size_t segmentCount() const;
};

// Reads and checks the FCR: page size, lengths, key table, index geometry
// and the page count against the file's size. `bytes` is what the file
// holds from offset 0 (at least the first page when the file has one).
// A file of another format or a damaged FCR fails with err::InvalidDataFile.
Status parseHeader(const uint8_t* bytes, size_t size, uint64_t fileSize, Header& out);

// Writes the header's changing fields (usage, heads, counts, key roots and
// entry counts) into an FCR page.
void storeHeader(const Header& h, uint8_t* page0);

// ------------------------------------------------------------ creating
struct SegmentSpec {
  uint16_t position = 0;  // 0-based
  uint16_t length = 0;
  Type type = Type::String;
  bool descending = false;
  bool noCase = false;    // through the upper-case collating sequence (string types)
  uint8_t null = 0;       // null value, for keys that leave null values out
};

struct KeySpec {
  std::vector<SegmentSpec> segments;
  bool duplicates = false;
  bool modifiable = true;
  bool leaveOutNull = false;  // records whose segments all hold their null value are not indexed
};

struct FileSpec {
  uint16_t pageSize = 0;  // 0: chosen by choosePageSize()
  uint16_t recordLength = 0;
  std::vector<KeySpec> keys;
};

// Checks a spec: lengths, positions inside the record, the key types this
// engine can order, a page size the format allows.
Status checkSpec(const FileSpec& spec);
// The smallest page size (512 to 4096 in steps of 512) that holds the key
// table, a record and at least eight index entries of every key, enlarged
// where a larger page wastes less of each data page.
uint16_t choosePageSize(const FileSpec& spec);
// The pages of a new, empty file: the FCR, and the collating sequence page
// when a key compares without case. checkSpec() must have passed.
std::vector<uint8_t> newFile(const FileSpec& spec);

// The upper-case collating sequence a no-case key is compared through.
inline constexpr const char* kUpperName = "UPPER   ";
// Page 1 when any key uses a collating sequence: page header, 0xAC, an
// 8-byte name and the 256-byte table.
inline constexpr size_t kAcsMarker = 6, kAcsName = 7, kAcsTable = 15, kAcsSize = kAcsTable + 256;

// ------------------------------------------------------------ key order
// The type a segment is ordered by: an old-style segment (no extended
// type) is a string, or unsigned binary with the binary flag.
Type orderType(const Segment& s);
// True when the key's segment types can be ordered by compareKeys().
bool comparable(const Key& k);
// Order of two key values (the segments one after the other, as index
// entries hold them): <0, 0, >0. `acs` is the 256-byte collating table.
int compareKeys(const Key& k, const uint8_t* a, const uint8_t* b, const uint8_t* acs);
// memcmp's order as -1, 0 or 1, eight bytes at a time: the keys' values
// are short, and most of them share a long start.
inline int compareMemory(const uint8_t* a, const uint8_t* b, size_t n) {
  for (; n >= 8; a += 8, b += 8, n -= 8) {
    uint64_t x, y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    if (x != y) {
      if constexpr (std::endian::native == std::endian::little) x = __builtin_bswap64(x), y = __builtin_bswap64(y);
      return x < y ? -1 : 1;
    }
  }
  for (; n > 0; ++a, ++b, --n)
    if (*a != *b) return *a < *b ? -1 : 1;
  return 0;
}
// The key value of a record: its segments, one after the other.
void extractKey(const Key& k, const uint8_t* record, uint8_t* out);
// True when the record is left out of this key's index (null value).
bool isNull(const Key& k, const uint8_t* record);

}  // namespace rt::btrieve
