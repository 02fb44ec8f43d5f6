// The structure checks of a file: run on every load (a file that fails them
// is refused) and, strict, by the tests after every change.
#include "runtime/files/btrieve/table.h"

#include "runtime/files/errors.h"

#include <cstring>

namespace rt::btrieve {

namespace {

Status bad(std::string detail) { return Status::fail(err::InvalidDataFile, std::move(detail)); }
std::string num(uint64_t v) { return std::to_string(v); }

// A length of 0 counts as zero, which is what a completely full page gives when its tail is
// tested.
bool zero(const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i]) return false;
  return true;
}

}  // namespace

// State carried through the recursion over one key's tree. `previous` and `leafDepth` outlive
// single pages, so order and depth are compared across the whole tree; -1 means that no leaf has
// been reached yet.
struct Table::TreeWalk {
  size_t k;
  bool strict;
  Derived& d;
  std::vector<uint16_t>& owner;
  int leafDepth = -1;
  const uint8_t* previous = nullptr;
  uint32_t entries = 0;
};

// Walks the subtree at p in key order, marking its pages in `kind` and `owner` on the way. The
// first fault found ends the walk, leaving those marks partly filled.
Status Table::scanTree(TreeWalk& w, uint32_t p, int depth) const {
  const Key& key = h_.keys[w.k];
  const std::string which = "key " + num(w.k + 1) + ": ";
  // A tree over at most 2^24 pages of at least two entries is never deeper.
  if (depth > 32) return bad(which + "index deeper than any file of this size can hold");
  // Page 0 is the control record, so it cannot be an index page. The range is tested before
  // page(p) is read.
  if (p == 0 || p >= h_.pages) return bad(which + "index page " + num(p) + " beyond the file");
  // The marks double as a visited set: a page reached twice, by a loop or from two parents or
  // keys, is already Index here, so the recursion ends.
  if (w.d.kind[p] != Unused) return bad(which + "index page " + num(p) + " is also used as something else");
  const uint8_t* pg = page(p);
  if (getWs32(pg) != p) return bad(which + "index page " + num(p) + " carries page number " + num(getWs32(pg)));
  if (get16(pg + 4) & kDataPageBit) return bad(which + "index page " + num(p) + " is marked as a data page");
  w.d.kind[p] = Index;
  w.owner[p] = uint16_t(w.k);
  const size_t n = count(p);
  const bool isLeaf = leaf(p);
  if (n > key.maxEntries) return bad(which + "index page " + num(p) + " holds more entries than the key allows");
  // Only a root that is itself a leaf may be empty; the strict scan refuses even that one
  // afterwards.
  if (n == 0 && !(depth == 0 && isLeaf)) return bad(which + "empty index page " + num(p));
  if (w.strict) {
    // The root is exempt, since a small tree may have fewer entries than half a page.
    if (depth > 0 && n < key.minEntries) return bad(which + "index page " + num(p) + " less than half full");
    const size_t end = kIndexHeader + n * key.entryLength;
    if (!zero(pg + end, h_.pageSize - end)) return bad(which + "index page " + num(p) + " has bytes after its entries");
  }
  for (size_t i = 0; i < n; ++i)
    if ((getWs32(entry(w.k, p, i)) == kNone) != isLeaf)
      return bad(which + "index page " + num(p) + " mixes leaf and interior entries");
  if (isLeaf) {
    if (w.leafDepth < 0) w.leafDepth = depth;
    if (w.leafDepth != depth) return bad(which + "index leaves at different depths");
  }
  const bool ordered = comparable(key);
  // n entries separate n + 1 children. With n = 2 the order is child 0, entry 0, child 1, entry 1,
  // child 2; the extra round at i == n only descends.
  for (size_t i = 0; i <= n; ++i) {
    if (!isLeaf)
      if (Status s = scanTree(w, child(w.k, p, i), depth + 1); !s.ok()) return s;
    if (i == n) break;
    const uint8_t* value = entry(w.k, p, i) + 4;
    // Equal values are refused too: a value has one entry, and records sharing it hang on that
    // entry's duplicate chain.
    if (ordered && w.previous && compare(w.k, w.previous, value) >= 0)
      return bad(which + "index entries out of order in page " + num(p));
    w.previous = value;
    ++w.entries;
  }
  return {};
}

// Checks key k in both directions: from the index entries to the records, then from the live
// records back to the index. It needs `kind`, `owner` and `slots` already filled by scan(), and
// `seen` cleared.
Status Table::scanEntries(size_t k, bool strict, const Derived& d, const std::vector<uint16_t>& owner,
                          std::vector<uint8_t>& seen) const {
  const Key& key = h_.keys[k];
  const std::string which = "key " + num(k + 1) + ": ";
  const bool ordered = comparable(key);
  std::string stored;
  auto matches = [&](uint32_t rp, const uint8_t* value) {
    stored = keyOf(k, record(rp));
    const auto* v = reinterpret_cast<const uint8_t*>(stored.data());
    // A key whose order cannot be compared is still held to the same bytes.
    return ordered ? compare(k, v, value) == 0 : std::memcmp(v, value, key.keyLength) == 0;
  };
  // Takes one record reached from the index.
  auto reach = [&](uint32_t rp, const uint8_t* value) -> Status {
    size_t i;
    // The pointer must name a live slot before record(rp) is read from it.
    if (!slotIn(d, rp, i) || d.slots[i] != Live) return bad(which + "index points to " + num(rp) + ", no record");
    // This also stops a duplicate chain that loops, since its second visit to a record fails.
    if (seen[i]) return bad(which + "record " + num(rp) + " reached twice");
    seen[i] = 1;
    if (isNull(key, record(rp))) return bad(which + "record " + num(rp) + " has a null value but is indexed");
    if (!matches(rp, value)) return bad(which + "record " + num(rp) + " does not hold its entry's value");
    return {};
  };
  for (uint32_t p = 1; p < h_.pages; ++p) {
    // `owner` is 0 for pages outside any tree, which is also the first key's number, so `kind` has
    // to be tested as well.
    if (d.kind[p] != Index || owner[p] != k) continue;
    for (size_t i = 0; i < count(p); ++i) {
      const Loc e{p, uint16_t(i)};
      const uint8_t* value = entryKey(k, e);
      if (!key.duplicates()) {
        if (Status s = reach(entryFirst(k, e), value); !s.ok()) return s;
        continue;
      }
      uint32_t prev = kNone;
      // reach() accepts rp before its chain pointers are followed. In a chain A, B, A must point
      // back to kNone and B to A, and the entry's last pointer must be B.
      for (uint32_t rp = entryFirst(k, e); rp != kNone; rp = dupNext(k, rp)) {
        if (Status s = reach(rp, value); !s.ok()) return s;
        if (dupPrev(k, rp) != prev) return bad(which + "duplicate chain broken backwards at " + num(rp));
        prev = rp;
      }
      if (prev == kNone) return bad(which + "index entry without records");
      if (prev != entryLast(k, e)) return bad(which + "duplicate chain does not end where its entry says");
    }
  }
  // Live records the index did not lead to are allowed only when their key value is null.
  for (size_t i = 0; i < d.slots.size(); ++i) {
    if (d.slots[i] != Live || seen[i]) continue;
    const uint32_t rp = pointerOf(i);
    if (!isNull(key, record(rp))) return bad(which + "record " + num(rp) + " is missing from the index");
    if (strict && key.duplicates() && (dupPrev(k, rp) != kNone || dupNext(k, rp) != kNone))
      return bad(which + "record " + num(rp) + " outside the index has duplicate pointers");
  }
  return {};
}

// Rebuilds `d` from the pages, each pass claiming only pages still Unused. Free pages and trees
// come first, so that what remains can be judged as data; the record slots follow, and the key
// entries last because they rely on the slots.
Status Table::scan(bool strict, Derived& d) const {
  const uint32_t P = h_.pageSize, pages = h_.pages;
  const uint16_t phys = h_.physicalLength;
  d.kind.assign(pages, Unused);
  d.kind[0] = Control;
  if (hasAcs_) d.kind[1] = Collation;

  for (uint32_t p = h_.freePages; p != kNone; p = getWs32(page(p) + kFreeNext)) {
    if (p == 0 || p >= pages) return bad("free page list points beyond the file");
    if (d.kind[p] != Unused) return bad("free page list loops or takes page " + num(p) + " in use");
    d.kind[p] = Free;
    if (strict && getWs32(page(p)) != p) return bad("free page " + num(p) + " carries another number");
  }

  std::vector<uint16_t> owner(pages, 0);
  for (size_t k = 0; k < h_.keys.size(); ++k) {
    const Key& key = h_.keys[k];
    if (key.root == kNone) {
      if (key.entries) return bad("key " + num(k + 1) + ": entries counted but no index");
      continue;
    }
    TreeWalk w{k, strict, d, owner};
    if (Status s = scanTree(w, key.root, 0); !s.ok()) return s;
    if (strict && w.entries == 0) return bad("key " + num(k + 1) + ": an empty index page kept as root");
    // This counts distinct key values, not records: three records sharing one value add 1.
    if (w.entries != key.entries)
      return bad("key " + num(k + 1) + ": " + num(key.entries) + " entries counted, " + num(w.entries) + " found");
  }

  bool anyData = false;
  for (uint32_t p = 1; p < pages; ++p) {
    if (d.kind[p] != Unused) continue;
    if (get16(page(p) + 4) & kDataPageBit) {
      if (getWs32(page(p)) != p) return bad("data page " + num(p) + " carries page number " + num(getWs32(page(p))));
      d.kind[p] = Data;
      anyData = true;
    } else if (strict) {
      return bad("page " + num(p) + " belongs to nothing");
    } else {
      d.kind[p] = Other;  // of a feature this engine does not use; left alone
    }
  }

  // Slots are numbered by page, spp_ to each, including pages without records: with spp_ = 10,
  // page 3 starts at slot 30.
  d.slots.assign(size_t(pages) * spp_, NoSlot);
  const uint32_t last = h_.lastDataPage;
  const bool lastIsData = last < pages && d.kind[last] == Data;
  if (anyData && !lastIsData) return bad("the last data page " + num(last) + " is not a data page");
  if (!anyData && last != 0 && last != kNone) return bad("a last data page but no data pages");
  uint32_t usedLast = 0;
  if (lastIsData) {
    // Only the last data page may be partly filled. With 1000 bytes after the page header, 800 of
    // them unallocated and 100 per record, 200 are used, which makes two slots.
    const uint32_t used = P - kDataHeader - h_.unallocated;
    if (used % phys) return bad("free space of the last data page is not a number of records");
    usedLast = used / phys;
  }
  for (uint32_t p = 1; p < pages; ++p) {
    if (d.kind[p] != Data) continue;
    const uint32_t n = p == last ? usedLast : spp_;
    // Slots start as Live; the deleted-record chain below takes out those that are not.
    std::fill_n(d.slots.begin() + ptrdiff_t(size_t(p) * spp_), n, uint8_t(Live));
    const size_t end = kDataHeader + size_t(n) * phys;
    if (strict && !zero(page(p) + end, P - end)) return bad("data page " + num(p) + " has bytes beyond its records");
  }

  uint32_t deleted = 0;
  // The first four bytes of a deleted slot hold the next pointer. A slot already marked Deleted
  // means the chain has come round again.
  for (uint32_t rp = h_.deleted; rp != kNone; rp = getWs32(bytes_.data() + rp)) {
    size_t i;
    if (!slotIn(d, rp, i)) return bad("deleted-record chain points to " + num(rp) + ", no record slot");
    if (d.slots[i] != Live) return bad("deleted-record chain loops at " + num(rp));
    d.slots[i] = Deleted;
    ++deleted;
    if (strict && !zero(bytes_.data() + rp + 4, phys - 4u)) return bad("deleted record " + num(rp) + " not cleared");
  }
  uint64_t live = 0;
  for (uint8_t s : d.slots) live += s == Live;
  if (live != h_.records)
    return bad("record count " + num(h_.records) + " but " + num(live) + " records in the data pages");

  std::vector<uint8_t> seen(d.slots.size());
  for (size_t k = 0; k < h_.keys.size(); ++k) {
    std::fill(seen.begin(), seen.end(), 0);
    if (Status s = scanEntries(k, strict, d, owner, seen); !s.ok()) return s;
  }
  return {};
}

// Compares the page and slot maps this table holds in memory with those built by loading a copy of
// its bytes afresh.
Status Table::check(bool strict) const {
  // From the bytes alone, as a reader of the file would see them.
  std::vector<uint8_t> copy = bytes_;
  Header onDisk = h_;
  // The header held in memory goes into the copy, so the reload works from its current counts and
  // chain heads.
  storeHeader(onDisk, copy.data());
  Table t;
  if (Status s = t.loadBytes(std::move(copy)); !s.ok()) return s;
  Derived d;
  // Loading applies the lenient checks; the strict ones need a second scan, whose maps are
  // dropped.
  if (strict)
    if (Status s = t.scan(true, d); !s.ok()) return s;
  if (t.d_.kind != d_.kind) return bad("the table's view of the pages differs from the file");
  if (t.d_.slots != d_.slots) return bad("the table's view of the record slots differs from the file");
  return {};
}

}  // namespace rt::btrieve
