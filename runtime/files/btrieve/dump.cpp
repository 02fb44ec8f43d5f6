/*
 * Lists a Btrieve file from what the file says of itself, as raw record strings or as text. Given
 * a path, both ways first load it into a Table under locks held only inside loadFile; from there
 * they work on the Table alone. A list of record pointers is then built in record or key order,
 * and the records are fetched through it. Failures come back as a Status before anything is
 * printed, except a failing output stream, which is noticed at the end.
 */
#include "runtime/files/btrieve/dump.h"

#include "runtime/files/btrieve/lock.h"
#include "runtime/files/btrieve/table.h"
#include "runtime/files/errors.h"
#include "runtime/files/file.h"
#include "runtime/files/sharing.h"

#include <cstdio>
#include <ostream>

namespace rt::btrieve {

namespace {

// Reads the file as another reader would: under the sharing rules (read,
// others allowed everything) and the shared change lock.
Status loadFile(const std::string& path, Table& t) {
  share::Lock lock;
  std::string detail;
  if (int c = share::acquire(path, ReadOnlyDenyNone, lock, detail)) return Status::fail(c, detail);
  // Declared after lock and so destroyed before it, while the descriptor it was given still
  // belongs to lock.
  ChangeLock changes(lock.fd(), F_RDLCK);
  return t.load(lock.fd());
}

// The record pointers in the order asked for.
Status order(const Table& t, int key, std::vector<uint32_t>& out) {
  out.clear();
  if (key <= 0) {
    // Zero both starts and ends the walk: offset 0 belongs to the control record, so no record has
    // it as its pointer.
    for (uint32_t rp = t.nextLive(0); rp; rp = t.nextLive(rp)) out.push_back(rp);
    return {};
  }
  if (size_t(key) > t.keys()) return Status::fail(err::InvalidRecordDeclaration, "the file has " + std::to_string(t.keys()) + " keys");
  const size_t k = size_t(key - 1);
  // A key with duplicates has one entry per distinct value, so its chain is followed to kNone:
  // records 518 and 574 sharing a value give one entry, then 518, 574. A unique key's entry names
  // its only record.
  t.forEachEntry(k, [&](Loc e) {
    if (!t.key(k).duplicates()) return out.push_back(t.entryFirst(k, e));
    for (uint32_t rp = t.entryFirst(k, e); rp != kNone; rp = t.dupNext(k, rp)) out.push_back(rp);
  });
  return {};
}

std::string flagNames(uint16_t f) {
  static const std::pair<uint16_t, const char*> names[] = {
      {Duplicates, "duplicates"}, {Modifiable, "modifiable"},   {OldBinary, "binary"},
      {NullAll, "null"},          {Segmented, "segmented"},      {AltCollate, "collating sequence"},
      {Descending, "descending"}, {Supplemental, "supplemental"}, {ExtendedType, "extended type"},
      {NullAny, "null in any segment"}};
  std::string out;
  // Names come in table order, so 0x0103 gives "duplicates, modifiable, extended type". A bit
  // without a row is dropped here and shows only in the hex value printed beside the names.
  for (auto [bit, name] : names)
    if (f & bit) out += (out.empty() ? "" : ", ") + std::string(name);
  return out.empty() ? "none" : out;
}

std::string hex(unsigned v, int width) {
  char b[16];
  std::snprintf(b, sizeof b, "%0*X", width, v);
  return b;
}

// Continuation lines are indented by the pointer's width, and missing bytes of a short last line
// are padded, so the text column stays aligned.
void record(std::ostream& out, uint32_t rp, const uint8_t* p, size_t n) {
  const std::string at = std::to_string(rp);
  for (size_t line = 0; line < n; line += 16) {
    out << (line ? std::string(at.size(), ' ') : at);
    std::string text;
    for (size_t i = line; i < line + 16; ++i) {
      if (i < n) {
        out << ' ' << hex(p[i], 2);
        text += (p[i] >= 0x20 && p[i] < 0x7F) ? char(p[i]) : '.';
      } else {
        out << "   ";
      }
    }
    out << "  " << text << "\n";
  }
}

}  // namespace

Status readRecords(const std::string& path, std::vector<std::string>& out, int key) {
  out.clear();
  Table t;
  Status s = loadFile(path, t);
  if (!s.ok()) return s;
  std::vector<uint32_t> rps;
  if (s = order(t, key, rps); !s.ok()) return s;
  // Copies recordLength bytes, leaving out the duplicate pointers that follow in the slot; the
  // strings outlive the Table.
  for (uint32_t rp : rps) out.emplace_back(reinterpret_cast<const char*>(t.record(rp)), t.header().recordLength);
  return {};
}

Status dump(const std::string& path, std::ostream& out, int key) {
  Table t;
  Status s = loadFile(path, t);
  return s.ok() ? dump(t, path, out, key) : s;
}

Status dump(const Table& t, const std::string& path, std::ostream& out, int key) {
  std::vector<uint32_t> rps;
  if (Status s = order(t, key, rps); !s.ok()) return s;
  const Header& h = t.header();
  // The version word may be stored negated: 0xFC00 reads as -1024, becomes 0x0400 and prints as
  // 4.00.
  int version = int16_t(h.version);
  if (version < 0) version = -version;
  out << path << ": Btrieve file of the pre-6.x format, version " << (version >> 8) << "." << hex(version & 0xFF, 2)
      << "\n";
  out << "page size " << h.pageSize << ", pages " << h.pages << ", record length " << h.recordLength
      << ", physical record length " << h.physicalLength << ", records " << h.records << "\n";
  if (!t.readOnlyReason().empty()) out << "note: " << t.readOnlyReason() << "\n";
  for (size_t k = 0; k < t.keys(); ++k) {
    // Hides the parameter key inside this loop; the line naming the order, after it, uses the
    // parameter again.
    const Key& key = t.key(k);
    out << "key " << k + 1 << ": " << key.segments.size() << (key.segments.size() == 1 ? " segment" : " segments")
        << ", length " << key.keyLength << ", " << key.entries << (key.entries == 1 ? " value, " : " values, ")
        << (key.duplicates() ? "duplicates" : "unique") << "\n";
    for (size_t i = 0; i < key.segments.size(); ++i) {
      const Segment& g = key.segments[i];
      out << "  segment " << i + 1 << ": position " << g.position + 1 << ", length " << g.length << ", "
          << typeName(g.flags, g.type) << ", flags 0x" << hex(g.flags, 4) << " (" << flagNames(g.flags) << ")";
      if (g.flags & (NullAll | NullAny)) out << ", null value 0x" << hex(g.null, 2);
      out << "\n";
    }
  }
  out << (key > 0 ? "records in the order of key " + std::to_string(key) : std::string("records in record order"))
      << ": " << rps.size() << "\n";
  for (uint32_t rp : rps) record(out, rp, t.record(rp), h.recordLength);
  // Stream errors stick, so one check here covers every write above.
  if (!out) return Status::fail(err::FileSystemError, "writing the listing failed");
  return {};
}

}  // namespace rt::btrieve
