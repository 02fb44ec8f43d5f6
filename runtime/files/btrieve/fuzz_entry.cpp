#include "runtime/files/btrieve/fuzz_entry.h"

#include "runtime/files/btrieve/dump.h"
#include "runtime/files/btrieve/table.h"
#include "runtime/files/errors.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace rt::btrieve {

namespace {

void fault(const char* what, const Status& s) {
  std::fprintf(stderr, "btrieve fuzz: %s: %d %s\n", what, s.code, s.detail.c_str());
  std::abort();
}

// Writes into memory, as the file would be.
class MemorySink final : public Table::Sink {
 public:
  explicit MemorySink(std::vector<uint8_t>& b) : b_(b) {}
  int grow(uint64_t, uint64_t to) override {
    b_.resize(to);
    return 0;
  }
  int write(uint64_t at, const uint8_t* p, size_t n) override {
    if (at + n > b_.size()) std::abort();
    std::memcpy(b_.data() + at, p, n);
    return 0;
  }
  int room(uint64_t, uint64_t) override { return 0; }

 private:
  std::vector<uint8_t>& b_;
};

// The file as written so far must load and pass the checks.
void written(const std::vector<uint8_t>& disk, const char* step) {
  Table again;
  Status s = again.loadBytes(disk);
  if (!s.ok()) fault(step, s);
}

void change(Table& t, std::vector<uint8_t>& disk) {
  MemorySink sink(disk);
  const uint16_t len = t.header().recordLength;
  std::vector<uint8_t> rec(len, 0);
  uint32_t first = t.nextLive(0);
  if (first) std::memcpy(rec.data(), t.record(first), len);
  // A new value in every key's bytes, so that no unique key clashes.
  for (size_t i = 0; i < len; ++i) rec[i] = uint8_t(rec[i] + 0x35 + i);
  if (t.clash(rec.data()) >= 0) return;
  uint32_t rp = 0;
  // The new pages as held changes take them: in memory until the flush.
  Status s = t.reserve(t.pagesFor(rec.data(), true), sink, true);
  if (s.ok()) s = t.add(rec.data(), rp);
  if (s.code == err::DiskFull) return;  // the file is as large as the format allows
  if (s.ok()) s = t.flush(sink);
  if (!s.ok()) fault("add", s);
  written(disk, "after an add");
  for (size_t i = 0; i < len; i += 3) rec[i] = uint8_t(rec[i] ^ 0x5A);
  if (t.clash(rec.data(), rp) < 0 && t.unmodifiable(rp, rec.data()) < 0) {
    s = t.reserve(t.pagesFor(rec.data(), false), sink);
    if (s.ok()) s = t.update(rp, rec.data());
    if (s.ok()) s = t.flush(sink);
    if (!s.ok()) fault("update", s);
    written(disk, "after an update");
  }
  for (uint32_t r : {rp, t.nextLive(0)}) {
    if (!r || !t.live(r)) continue;
    s = t.remove(r);
    if (s.ok()) s = t.flush(sink);
    if (!s.ok()) fault("delete", s);
    written(disk, "after a delete");
  }
}

}  // namespace

void fuzzOne(const uint8_t* data, size_t size) {
  std::vector<uint8_t> disk(data, data + size);
  Table t;
  Status s = t.loadBytes(disk);
  if (!s.ok()) {
    if (s.code != err::InvalidDataFile) fault("refused with another code", s);
    return;
  }
  std::ostringstream listing;
  for (int key = 0; key <= int(t.keys()); ++key)
    if (Status d = dump(t, "input", listing, key); !d.ok()) fault("listing", d);
  // The engine's own key order agrees with the tree.
  for (size_t k = 0; k < t.keys(); ++k) {
    if (!comparable(t.key(k))) continue;
    Loc e = t.first(k);
    t.forEachEntry(k, [&](Loc w) {
      if (!e.found() || e.page != w.page || e.index != w.index) std::abort();
      Loc n = t.nextEntry(k, e);
      e = n.found() ? n : t.after(k, t.entryKey(k, e), false);
    });
    if (e.found()) std::abort();
  }
  if (t.readOnlyReason().empty()) change(t, disk);
}

namespace {

// A record builder for the seeds: key fields at fixed places.
std::vector<uint8_t> seedFile(const FileSpec& spec, int records, int deleteEvery, uint32_t salt) {
  std::vector<uint8_t> disk = newFile(spec);
  Table t;
  if (!t.loadBytes(disk).ok()) std::abort();
  MemorySink sink(disk);
  std::vector<uint32_t> rps;
  std::vector<uint8_t> rec(spec.recordLength);
  for (int i = 0; i < records; ++i) {
    for (size_t b = 0; b < rec.size(); ++b) rec[b] = uint8_t('A' + (i * 7 + b * salt) % 26);
    std::memcpy(rec.data(), &i, sizeof i);  // a unique first key
    rec[4] = uint8_t(i % 5);                // few values: duplicates
    if (rec.size() >= 20 && i % 3 == 0) std::memset(rec.data() + 16, ' ', 4);  // a null value
    uint32_t rp;
    if (t.clash(rec.data()) >= 0 || !t.add(rec.data(), rp).ok()) continue;
    rps.push_back(rp);
  }
  for (size_t i = 0; deleteEvery && i < rps.size(); i += size_t(deleteEvery)) t.remove(rps[i]);
  if (!t.flush(sink).ok()) std::abort();
  return disk;
}

}  // namespace

std::vector<std::vector<uint8_t>> fuzzSeeds() {
  std::vector<std::vector<uint8_t>> out;
  FileSpec a;  // two keys: unique integer, duplicate string
  a.recordLength = 16;
  a.pageSize = 512;
  a.keys.push_back({{{0, 4, Type::Integer}}, false});
  a.keys.push_back({{{4, 6, Type::String}}, true});
  out.push_back(seedFile(a, 12, 4, 3));
  out.push_back(seedFile(a, 400, 3, 5));  // several levels, free pages from merges
  FileSpec b;  // segmented, descending, no case, null values, a decimal
  b.recordLength = 24;
  b.pageSize = 1024;
  b.keys.push_back({{{0, 4, Type::Integer}}, false});
  b.keys.push_back({{{4, 1, Type::UnsignedBinary, true}, {8, 8, Type::String, false, true}}, true});
  KeySpec n{{{16, 4, Type::String, false, false, ' '}}, false, true, true};
  b.keys.push_back(n);
  b.keys.push_back({{{20, 3, Type::Decimal, true}}, true});
  out.push_back(seedFile(b, 150, 5, 7));
  FileSpec c;  // large pages, the other types, a key that may not change
  c.recordLength = 64;
  c.pageSize = 4096;
  c.keys.push_back({{{0, 4, Type::Float}}, false});
  c.keys.push_back({{{4, 10, Type::ZString, true}}, true});
  c.keys.push_back({{{14, 8, Type::LString}, {22, 4, Type::Date, true}}, true});
  c.keys.push_back({{{26, 4, Type::Time}}, true, false});
  c.keys.push_back({{{30, 8, Type::Integer, false, false, 0}}, true, true, true});
  std::vector<uint8_t> other = seedFile(c, 120, 6, 11);
  put16(&other[fcr::Version], 0xFC00);  // as other engines write it
  out.push_back(std::move(other));
  return out;
}

}  // namespace rt::btrieve
