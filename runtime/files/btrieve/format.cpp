/*
 * Turns the control page of a Btrieve file into a Header and back, builds the image of a new file,
 * and puts key values in order. parseHeader checks each field before later steps rely on it, and
 * storeHeader writes back the counts and page numbers that change with the data. For a new file
 * checkSpec must accept the FileSpec first, since newFile checks nothing itself; the key layout
 * newFile writes follows the same length rules parseHeader tests. Searching works on values that
 * extractKey joins segment by segment, which compareKeys then orders, provided comparable has
 * accepted the key.
 */
#include "runtime/files/btrieve/format.h"

#include "runtime/files/errors.h"

#include <cstring>

namespace rt::btrieve {

namespace {

Status bad(std::string detail) { return Status::fail(err::InvalidDataFile, std::move(detail)); }

bool isStringType(Type t) { return t == Type::String || t == Type::LString || t == Type::ZString; }

// Gate for compareSegment: a type passes here only if it has a comparison there, and fixed-width
// types only at the widths that comparison can read.
bool segmentComparable(const Segment& s) {
  switch (orderType(s)) {
    case Type::String:
    case Type::LString:
    case Type::ZString:
    case Type::UnsignedBinary:
    case Type::Unsigned:
    case Type::Logical:
    case Type::Decimal:
    case Type::Money: return true;
    case Type::Integer:
    case Type::AutoIncrement: return s.length == 1 || s.length == 2 || s.length == 4 || s.length == 8;
    case Type::Float: return s.length == 4 || s.length == 8;
    case Type::Date:
    case Type::Time: return s.length == 4;
    default: return false;
  }
}

// The common length decides first, then the shorter value sorts lower: "AB" against "ABC" is equal
// for two bytes and gives -1. With a collating table both bytes go through it before they are
// compared, so two different bytes may count as equal.
int compareBytes(const uint8_t* a, size_t na, const uint8_t* b, size_t nb, const uint8_t* acs) {
  size_t n = na < nb ? na : nb;
  if (acs) {
    for (size_t i = 0; i < n; ++i)
      if (acs[a[i]] != acs[b[i]]) return acs[a[i]] < acs[b[i]] ? -1 : 1;
  } else if (int c = compareMemory(a, b, n)) {
    return c;
  }
  return na == nb ? 0 : (na < nb ? -1 : 1);
}

int64_t signedLe(const uint8_t* p, size_t n) {
  uint64_t v = 0;
  for (size_t i = n; i-- > 0;) v = (v << 8) | p[i];
  // Sign extension for narrow integers: the single byte 0xFE becomes 0xFF...FE, which is -2. At
  // eight bytes the sign is already in place, and shifting by 64 would be undefined.
  if (n < 8 && (p[n - 1] & 0x80)) v |= ~uint64_t(0) << (8 * n);
  return int64_t(v);
}

// Starts at the last byte, the most significant one in little-endian order, so the first
// difference found decides.
int unsignedLe(const uint8_t* a, const uint8_t* b, size_t n) {
  for (size_t i = n; i-- > 0;)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

// IEEE numbers, little-endian: the bit patterns mapped to an order that
// unsigned comparison keeps (negative values reversed).
uint64_t floatOrder(const uint8_t* p, size_t n) {
  uint64_t bits = 0;
  for (size_t i = n; i-- > 0;) bits = (bits << 8) | p[i];
  uint64_t top = uint64_t(1) << (8 * n - 1);
  // A positive value gets its top bit set, a negative one has all its bits inverted. In four bytes
  // 1.0 (3F800000) becomes BF800000, -1.0 (BF800000) becomes 407FFFFF and -2.0 (C0000000) becomes
  // 3FFFFFFF, so they sort -2, -1, 1. For eight bytes top << 1 wraps to 0, and subtracting 1 then
  // gives the full mask.
  return (bits & top) ? ~bits & ((top << 1) - 1) : bits | top;
}

// Packed decimal, sign in the last nibble (D or B negative). A digit
// nibble above 9 counts as 0, and minus zero is zero.
int compareDecimal(const uint8_t* a, const uint8_t* b, size_t n) {
  // Digits count from the high nibble of the first byte. In n bytes they are numbered 0 to 2n - 2,
  // and nibble 2n - 1 is the sign, which is why the loops below stop one short.
  auto digit = [](const uint8_t* p, size_t i) {
    uint8_t nib = (i % 2 == 0) ? uint8_t(p[i / 2] >> 4) : uint8_t(p[i / 2] & 0x0F);
    return nib > 9 ? 0 : nib;
  };
  auto negative = [&](const uint8_t* p) {
    uint8_t s = p[n - 1] & 0x0F;
    if (s != 0xD && s != 0xB) return false;
    for (size_t i = 0; i + 1 < 2 * n; ++i)
      if (digit(p, i)) return true;
    return false;
  };
  bool na = negative(a), nb = negative(b);
  if (na != nb) return na ? -1 : 1;
  for (size_t i = 0; i + 1 < 2 * n; ++i) {
    int da = digit(a, i), db = digit(b, i);
    // Among negative numbers the larger magnitude is the smaller value: for -12 against -13 the
    // digits 2 and 3 differ, da < db holds, na is true, and the result is 1.
    if (da != db) return (da < db) == !na ? -1 : 1;
  }
  return 0;
}

// Gives the ascending order of one segment; compareKeys applies Descending. Both values are
// s.length bytes long, and that length must be at least 1, since LString reads its length byte
// unconditionally.
int compareSegment(const Segment& s, const uint8_t* a, const uint8_t* b, const uint8_t* acs) {
  const size_t n = s.length;
  const uint8_t* table = (s.flags & AltCollate) ? acs : nullptr;
  switch (orderType(s)) {
    case Type::String: return compareBytes(a, n, b, n, table);
    case Type::LString: {
      // The length byte is capped at n - 1 so that a wrong one cannot lead past the segment: in a
      // 20-byte segment a length of 200 is read as 19.
      size_t la = a[0] < n ? a[0] : n - 1, lb = b[0] < n ? b[0] : n - 1;
      return compareBytes(a + 1, la, b + 1, lb, table);
    }
    case Type::ZString: {
      // A string that fills its segment without a terminator counts with its full length. Bytes
      // after a terminator take no part in the order.
      size_t la = strnlen(reinterpret_cast<const char*>(a), n), lb = strnlen(reinterpret_cast<const char*>(b), n);
      return compareBytes(a, la, b, lb, table);
    }
    case Type::Integer:
    case Type::AutoIncrement: {
      int64_t x, y;
      if (n == 2) {
        x = int16_t(get16(a)), y = int16_t(get16(b));
      } else if (n == 4) {
        x = int32_t(get16(a) | uint32_t(get16(a + 2)) << 16), y = int32_t(get16(b) | uint32_t(get16(b + 2)) << 16);
      } else {
        x = signedLe(a, n), y = signedLe(b, n);
      }
      return x == y ? 0 : (x < y ? -1 : 1);
    }
    case Type::UnsignedBinary:
    case Type::Unsigned:
    case Type::Logical:
      if (n == 2) {
        const uint16_t x = get16(a), y = get16(b);
        return x == y ? 0 : (x < y ? -1 : 1);
      }
      return unsignedLe(a, b, n);
    case Type::Float: {
      uint64_t x = floatOrder(a, n), y = floatOrder(b, n);
      return x == y ? 0 : (x < y ? -1 : 1);
    }
    case Type::Date: {
      // The year goes into the high half, above the month and the day: 31 December 1999 gives
      // 07CF0C1F, which sorts before 1 January 2000 with 07D00101.
      uint32_t x = (uint32_t(get16(a + 2)) << 16) | (a[1] << 8) | a[0];
      uint32_t y = (uint32_t(get16(b + 2)) << 16) | (b[1] << 8) | b[0];
      return x == y ? 0 : (x < y ? -1 : 1);
    }
    case Type::Time: return unsignedLe(a, b, 4);
    case Type::Decimal:
    case Type::Money: return compareDecimal(a, b, n);
    default: return 0;  // refused by comparable()
  }
}

}  // namespace

// The type byte counts only when ExtendedType is set. An old-style segment is ordered by its
// OldBinary flag alone, whatever its type byte holds.
Type orderType(const Segment& s) {
  if (s.flags & ExtendedType) return Type(s.type);
  return (s.flags & OldBinary) ? Type::UnsignedBinary : Type::String;
}

const char* typeName(uint16_t flags, uint8_t type) {
  if (!(flags & ExtendedType)) return (flags & OldBinary) ? "binary" : "string";
  static const char* const names[] = {"string",  "integer", "float",   "date",    "time",     "decimal",
                                      "money",   "logical", "numeric", "bfloat",  "lstring",  "zstring",
                                      "note",    "unsigned", "unsigned binary", "autoincrement"};
  return type < sizeof names / sizeof names[0] ? names[type] : "unknown";
}

// This is the number of key table slots in use, not of keys: a key of three segments takes three
// slots.
size_t Header::segmentCount() const {
  size_t n = 0;
  for (const auto& k : keys) n += k.segments.size();
  return n;
}

// b holds the first size bytes of a file that is fileSize bytes long. On failure h may be partly
// filled, so it is usable only after an ok status. The order of the checks matters: the page size
// is validated before it serves as a divisor and as the bound of the key table.
Status parseHeader(const uint8_t* b, size_t size, uint64_t fileSize, Header& h) {
  h = Header{};
  if (size < fcr::Segments) return bad("shorter than a file control record");
  if (getWs32(b) != 0) {
    if (b[0] == 'F' && b[1] == 'C') return bad("a file of a later format (6.x or newer)");
    return bad("not a file of this format (page 0 does not start with zero)");
  }
  h.usage = get16(b + fcr::Usage);
  h.version = get16(b + fcr::Version);
  // Some engines store the version negated (0xFC00 for 4.x).
  int v = int16_t(h.version);
  // 0xFC00 read as a signed value is -1024; negated, it gives 1024, whose high byte is 4. Working
  // in int keeps the negation of -32768 from overflowing.
  if (v < 0) v = -v;
  if ((v >> 8) < 3 || (v >> 8) > 5) return bad("unknown format version " + std::to_string(h.version));
  h.pageSize = get16(b + fcr::PageSize);
  if (h.pageSize < 512 || h.pageSize > 4096 || h.pageSize % 512 != 0)
    return bad("page size " + std::to_string(h.pageSize) + " is not one of 512, 1024, ... 4096");
  // From here on the whole first page is known to be in b, so key table reads bounded by
  // maxSegments stay inside the buffer.
  if (size < h.pageSize || fileSize % h.pageSize != 0)
    return bad("file size " + std::to_string(fileSize) + " is not a whole number of pages");
  h.pages = getWs32(b + fcr::Pages);
  // Multiplied in 64 bits, because a damaged page count could wrap a 32-bit product round to the
  // right file size.
  if (h.pages == 0 || uint64_t(h.pages) * h.pageSize != fileSize)
    return bad("page count " + std::to_string(h.pages) + " does not match the file size");
  h.recordLength = get16(b + fcr::RecordLength);
  h.physicalLength = get16(b + fcr::PhysicalLength);
  h.records = getWs32(b + fcr::Records);
  h.lastDataPage = getWs32(b + fcr::LastDataPage);
  h.freePages = getWs32(b + fcr::FreePages);
  h.deleted = getWs32(b + fcr::Deleted);
  // The mark is only recorded here and does not fail the parse; the caller has to act on it.
  h.inconsistent = get16(b + fcr::Inconsistent) == 0xFFFF;
  h.unallocated = get16(b + fcr::Unallocated);
  uint8_t marker = b[fcr::VariableMarker];
  h.fileFlags = get16(b + fcr::FileFlags);
  h.variable = marker == 0xFF || marker == 0xFD || (h.fileFlags & 0x01);
  h.compressed = h.fileFlags & 0x08;
  h.logKey = b[fcr::LogKey] == 1;

  if (h.recordLength == 0) return bad("record length 0");
  // Four bytes is the least a slot can be, because a deleted record's slot holds the position of
  // the next deleted one.
  if (h.physicalLength < 4 || h.physicalLength > h.pageSize - kDataHeader)
    return bad("physical record length " + std::to_string(h.physicalLength) + " does not fit a page");
  if (h.lastDataPage != kNone && h.lastDataPage >= h.pages) return bad("last data page beyond the file");
  if (h.unallocated > h.pageSize - kDataHeader) return bad("free space of the last data page exceeds the page");

  const uint16_t keyCount = get16(b + fcr::Keys);
  // With the table at 0x110 and 30 bytes a slot, a 512-byte page has room for 240 / 30 = 8
  // segments. A key has at least one segment, so the key count has the same limit.
  const size_t maxSegments = (h.pageSize - fcr::Segments) / fcr::SegmentSize;
  if (keyCount > maxSegments) return bad("key count " + std::to_string(keyCount) + " exceeds the key table");
  size_t at = 0;  // segment number
  uint32_t dupBytes = 0;
  std::vector<std::pair<uint16_t, uint16_t>> pairs;  // dup pointer ranges
  for (uint16_t k = 0; k < keyCount; ++k) {
    Key key;
    // Values that belong to the whole key, such as its root and entry count, are taken from the
    // slot of its first segment, so that slot is remembered while at moves on.
    const uint8_t* first = b + fcr::Segments + at * fcr::SegmentSize;
    for (;;) {
      if (at >= maxSegments) return bad("key table runs past the first page");
      const uint8_t* e = b + fcr::Segments + at * fcr::SegmentSize;
      ++at;
      Segment s;
      s.flags = get16(e + seg::Flags);
      s.position = get16(e + seg::Position);
      s.length = get16(e + seg::Length);
      s.type = e[seg::Type];
      s.null = e[seg::Null];
      // The sum is formed in 32 bits; in 16 bits a large position plus a length could wrap to a
      // small number and pass.
      if (s.length == 0 || uint32_t(s.position) + s.length > h.recordLength)
        return bad("key " + std::to_string(k + 1) + ": segment outside the record");
      key.segments.push_back(s);
      // Segmented means that another segment of the same key follows, so the first slot without it
      // ends the key.
      if (!(s.flags & Segmented)) break;
    }
    key.root = getWs32(first + seg::Root);
    key.entries = getWs32(first + seg::Entries);
    key.keyLength = get16(first + seg::KeyLength);
    key.entryLength = get16(first + seg::EntryLength);
    key.maxEntries = get16(first + seg::MaxEntries);
    key.minEntries = get16(first + seg::MinEntries);
    key.dupOffset = get16(first + seg::DupOffset);
    uint32_t total = 0;
    for (const auto& s : key.segments) total += s.length;
    const std::string which = "key " + std::to_string(k + 1) + ": ";
    if (total != key.keyLength || total > 255) return bad(which + "key length does not match its segments");
    // An entry has four bytes before the key value, four for the first record after it, and four
    // more for the last duplicate if the key allows duplicates. A 2-byte key with duplicates thus
    // takes 8 + 2 + 4 = 14 bytes.
    if (key.entryLength != 8 + total + (key.duplicates() ? 4 : 0))
      return bad(which + "index entry length does not match the key");
    if (key.maxEntries < 2 || kIndexHeader + 4 + uint32_t(key.maxEntries) * key.entryLength > h.pageSize)
      return bad(which + "entries per index page do not fit the page");
    if (key.minEntries < 1 || key.minEntries > key.maxEntries / 2) return bad(which + "minimum entries out of range");
    // kNone stands for an index without entries. Page 0 is the control record and so can never be
    // a root.
    if (key.root != kNone && (key.root == 0 || key.root >= h.pages)) return bad(which + "root page beyond the file");
    if (key.duplicates()) {
      if (key.dupOffset < h.recordLength || key.dupOffset + 8u > h.physicalLength)
        return bad(which + "duplicate pointers outside the physical record");
      // Ranges are half open: pointers at 32 to 40 and at 40 to 48 touch but do not overlap.
      // Sharing bytes would let one key's duplicate chain overwrite another's.
      for (auto [from, to] : pairs)
        if (key.dupOffset < to && from < key.dupOffset + 8) return bad(which + "duplicate pointers overlap");
      pairs.emplace_back(key.dupOffset, uint16_t(key.dupOffset + 8));
      dupBytes += 8;
    }
    // True only if every segment is a plain ascending string without a collating table.
    // compareKeys may then compare the joined value in one go with the same result as segment by
    // segment.
    key.bytewise = true;
    for (const auto& g : key.segments)
      key.bytewise = key.bytewise && orderType(g) == Type::String && !(g.flags & (AltCollate | Descending));
    h.keys.push_back(std::move(key));
  }
  // Example: a 32-byte record with three duplicate keys needs 32 + 3 * 8 = 56 bytes.
  uint32_t expected = h.recordLength + dupBytes + (h.logKey ? 8 : 0) + (h.variable ? 4 : 0);
  // How a compressed file lays its slots out is not known; its record must
  // still fit one, since every reader takes the record from its slot.
  if (h.compressed && h.physicalLength < h.recordLength + dupBytes)
    return bad("record length " + std::to_string(h.recordLength) + " does not fit the physical record");
  if (!h.compressed && h.physicalLength != expected)
    return bad("physical record length " + std::to_string(h.physicalLength) + " should be " +
               std::to_string(expected));
  return {};
}

// b must already hold the control page: only the values below are replaced. Version, key
// definitions, the inconsistent mark and fields the Header does not model keep their bytes.
void storeHeader(const Header& h, uint8_t* b) {
  put16(b + fcr::Usage, h.usage);
  putWs32(b + fcr::FreePages, h.freePages);
  putWs32(b + fcr::Deleted, h.deleted);
  putWs32(b + fcr::Records, h.records);
  putWs32(b + fcr::LastDataPage, h.lastDataPage);
  putWs32(b + fcr::Pages, h.pages);
  put16(b + fcr::Unallocated, h.unallocated);
  size_t at = 0;
  for (const auto& k : h.keys) {
    uint8_t* e = b + fcr::Segments + at * fcr::SegmentSize;
    putWs32(e + seg::Root, k.root);
    putWs32(e + seg::Entries, k.entries);
    // The next key's first slot lies after all segments of this one; stepping by one would write a
    // root into the middle of a compound key.
    at += k.segments.size();
  }
}

// ------------------------------------------------------------ creating

namespace {

// Must agree with the entry length parseHeader demands, or a newly created file would be refused
// when opened.
uint16_t entryLength(const KeySpec& k) {
  uint32_t len = 0;
  for (const auto& g : k.segments) len += g.length;
  return uint16_t(8 + len + (k.duplicates ? 4 : 0));
}

uint32_t physicalLength(const FileSpec& s) {
  uint32_t n = s.recordLength;
  for (const auto& k : s.keys) n += k.duplicates ? 8 : 0;
  return n;
}

size_t segmentCount(const FileSpec& s) {
  size_t n = 0;
  for (const auto& k : s.keys) n += k.segments.size();
  return n;
}

// At least eight entries per index page: with fewer a tree of any size
// grows deep, and some engines refuse such a page size.
constexpr uint32_t kMinEntriesPerPage = 8;

// Three things must fit: the key table on page 0, one record slot on a data page, and
// kMinEntriesPerPage entries of each key on an index page.
bool pageHolds(const FileSpec& s, uint32_t p) {
  if (fcr::Segments + segmentCount(s) * fcr::SegmentSize > p) return false;
  if (kDataHeader + physicalLength(s) > p) return false;
  for (const auto& k : s.keys)
    if (kIndexHeader + 4 + kMinEntriesPerPage * entryLength(k) > p) return false;
  return true;
}

}  // namespace

// Returns 0 if no size fits. The physical length must not be 0, as it is the divisor below;
// checkSpec ensures that by refusing short records first.
uint16_t choosePageSize(const FileSpec& s) {
  uint32_t phys = physicalLength(s);
  uint16_t best = 0;
  uint32_t bestWaste = 0;
  for (uint32_t p = 512; p <= 4096; p += 512) {
    if (!pageHolds(s, p)) continue;
    uint32_t waste = (p - kDataHeader) % phys;
    // Up to 5% of a data page unused is fine; beyond that a larger page
    // that wastes less is worth it.
    if (waste * 20 <= p) return uint16_t(p);
    // Compares waste / p with bestWaste / best by cross-multiplying, and a tie keeps the smaller
    // page. With 300-byte slots 512 wastes 206 and 1024 wastes 118, so 1024 takes the lead; 1536
    // wastes 30, within the 5%, and is returned at once.
    if (!best || waste * best < bestWaste * p) best = uint16_t(p), bestWaste = waste;
  }
  return best;
}

// Reports the first problem found. A pageSize of 0 asks for a size to be chosen, so it is refused
// only if choosePageSize finds none.
Status checkSpec(const FileSpec& s) {
  auto refuse = [](std::string d) { return Status::fail(err::InvalidRecordDeclaration, std::move(d)); };
  if (s.recordLength < 4) return refuse("records of this format are at least 4 bytes long");
  if (s.keys.empty()) return refuse("a file of this format needs at least one key");
  for (size_t k = 0; k < s.keys.size(); ++k) {
    const KeySpec& key = s.keys[k];
    const std::string which = "key " + std::to_string(k + 1) + ": ";
    if (key.segments.empty()) return refuse(which + "no segments");
    uint32_t len = 0;
    for (const auto& g : key.segments) {
      if (g.length == 0 || uint32_t(g.position) + g.length > s.recordLength)
        return refuse(which + "segment outside the record");
      if (g.noCase && !isStringType(g.type)) return refuse(which + "only text segments compare without case");
      // Probed with ExtendedType because newFile writes each segment that way; orderType then
      // yields the declared type, and the test is the one used for comparing.
      Segment probe{g.position, g.length, ExtendedType, uint8_t(g.type), 0};
      if (!segmentComparable(probe)) return refuse(which + "segment type cannot be ordered");
      len += g.length;
    }
    if (len > 255) return refuse(which + "longer than 255 bytes");
  }
  uint32_t phys = physicalLength(s);
  if (phys > 4096 - kDataHeader) return refuse("record too long for the largest page");
  if (s.pageSize) {
    if (s.pageSize < 512 || s.pageSize > 4096 || s.pageSize % 512) return refuse("page size not 512, 1024, ... 4096");
    if (!pageHolds(s, s.pageSize)) return refuse("page size too small for the record or the keys");
  } else if (!choosePageSize(s)) {
    return refuse("no page size holds the key table, the record and the index entries");
  }
  return {};
}

// Returns the complete image of an empty file. It starts out zeroed, so the record and entry
// counts need no writing; page numbers that mean "none" must be set to kNone, since 0 is a valid
// page number.
std::vector<uint8_t> newFile(const FileSpec& s) {
  const uint16_t p = s.pageSize ? s.pageSize : choosePageSize(s);
  bool acs = false;
  for (const auto& k : s.keys)
    for (const auto& g : k.segments) acs = acs || g.noCase;
  // If a segment ignores case, page 1 holds the collating table; otherwise the control page is the
  // whole file.
  const uint32_t pages = acs ? 2 : 1;
  std::vector<uint8_t> out(size_t(pages) * p, 0);
  uint8_t* b = out.data();
  put16(b + fcr::Usage, 1);
  // The lowest level whose features the file uses: every key segment has
  // an extended type, which came with 4.x.
  put16(b + fcr::Version, 0x0400);
  put16(b + fcr::PageSize, p);
  putWs32(b + fcr::FreePages, kNone);
  putWs32(b + fcr::Deleted, kNone);
  put16(b + fcr::Keys, uint16_t(s.keys.size()));
  put16(b + fcr::RecordLength, s.recordLength);
  put16(b + fcr::PhysicalLength, uint16_t(physicalLength(s)));
  put16(b + fcr::Marker24, 1);
  putWs32(b + fcr::Pages, pages);
  size_t at = 0;
  // Duplicate pointers are laid out behind the record in key order, 8 bytes each: after a 32-byte
  // record the first three such keys get offsets 32, 40 and 48.
  uint16_t dup = s.recordLength;
  for (const auto& k : s.keys) {
    uint8_t* first = b + fcr::Segments + at * fcr::SegmentSize;
    for (size_t i = 0; i < k.segments.size(); ++i) {
      const SegmentSpec& g = k.segments[i];
      uint8_t* e = b + fcr::Segments + at++ * fcr::SegmentSize;
      uint16_t f = ExtendedType;
      // The key-wide flags are repeated in each segment's slot, while Segmented goes on all but
      // the last, which is how parseHeader finds the end of the key.
      if (k.duplicates) f |= Duplicates;
      if (k.modifiable) f |= Modifiable;
      if (k.leaveOutNull) f |= NullAll;
      if (i + 1 < k.segments.size()) f |= Segmented;
      if (g.noCase) f |= AltCollate;
      if (g.descending) f |= Descending;
      put16(e + seg::Flags, f);
      put16(e + seg::Position, g.position);
      put16(e + seg::Length, g.length);
      e[seg::Type] = uint8_t(g.type);
      e[seg::Null] = g.null;
    }
    uint16_t len = 0;
    for (const auto& g : k.segments) len += g.length;
    uint16_t entry = entryLength(k);
    // For a 512-byte page and 14-byte entries this is (512 - 12) / 14 = 35, with a minimum of 17.
    // parseHeader accepts no minimum above half the maximum.
    uint16_t max = uint16_t((p - kIndexHeader - 4) / entry);
    putWs32(first + seg::Root, kNone);
    put16(first + seg::KeyLength, len);
    put16(first + seg::EntryLength, entry);
    put16(first + seg::MaxEntries, max);
    put16(first + seg::MinEntries, uint16_t(max / 2));
    if (k.duplicates) {
      put16(first + seg::DupOffset, dup);
      dup = uint16_t(dup + 8);
    }
  }
  if (acs) {
    uint8_t* a = b + p;
    putWs32(a, 1);
    a[kAcsMarker] = 0xAC;
    std::memcpy(a + kAcsName, kUpperName, 8);
    // Maps a to z onto A to Z and leaves other bytes as they are, so "abc" and "ABC" compare
    // equal, while letters beyond ASCII keep their case.
    for (int c = 0; c < 256; ++c) a[kAcsTable + c] = uint8_t(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  return out;
}

// ------------------------------------------------------------ key order

bool comparable(const Key& k) {
  // Has to hold before compareKeys is used: parseHeader does not test the types, and
  // compareSegment returns 0 for one it cannot order, which would make different values look like
  // duplicates.
  for (const auto& s : k.segments)
    if (!segmentComparable(s)) return false;
  return true;
}

// a and b are joined key values as extractKey writes them, not records. The first segment that
// differs decides, and Descending reverses just that segment's result.
int compareKeys(const Key& k, const uint8_t* a, const uint8_t* b, const uint8_t* acs) {
  if (k.bytewise) return compareMemory(a, b, k.keyLength);
  for (const auto& s : k.segments) {
    int c = compareSegment(s, a, b, acs);
    if (c) return (s.flags & Descending) ? -c : c;
    a += s.length;
    b += s.length;
  }
  return 0;
}

// Segments are packed without gaps in key order, wherever they lie in the record. out needs room
// for keyLength bytes, at most 255 for a key parseHeader accepted.
void extractKey(const Key& k, const uint8_t* record, uint8_t* out) {
  for (const auto& s : k.segments) {
    std::memcpy(out, record + s.position, s.length);
    out += s.length;
  }
}

// Tells whether the key leaves this record out of its index. A segment is null when each of its
// bytes equals the segment's null byte.
bool isNull(const Key& k, const uint8_t* record) {
  const uint16_t f = k.flags();
  if (!(f & (NullAll | NullAny))) return false;
  auto segmentNull = [&](const Segment& s) {
    for (size_t i = 0; i < s.length; ++i)
      if (record[s.position + i] != s.null) return false;
    return true;
  };
  bool any = false, all = true;
  for (const auto& s : k.segments) {
    bool n = segmentNull(s);
    any = any || n;
    all = all && n;
  }
  // With one null segment out of two, NullAny leaves the record out and NullAll keeps it in. If
  // both flags are set, NullAny wins.
  return (f & NullAny) ? any : all;
}

}  // namespace rt::btrieve
