/*
 * Holds a whole Btrieve file in memory: the bytes of its pages and, beside them, the kind of each
 * page and the state of each record slot. Loading parses the header, scans the pages and replaces
 * the table only when both succeed. Adding, updating and removing records alter the page images
 * and key trees in memory, while touch notes the byte range changed in a page. No changed byte
 * reaches the disk until flush hands those ranges to a Sink, the control record last. A caller
 * checks clash before add or update, since neither calls it, and can call reserve first so that
 * free pages are waiting.
 */
#include "runtime/files/btrieve/table.h"

#include "runtime/files/errors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace rt::btrieve {

namespace {

// A full disk, a used-up quota and a file size limit count as one error, because reserve tries
// again with a smaller growth on DiskFull and gives up on other codes.
int codeOf(int e) {
  return (e == ENOSPC || e == EDQUOT || e == EFBIG) ? err::DiskFull : err::FileSystemError;
}

// Writes n bytes at `at`; 0 or the errno of the failure.
int writeAt(int fd, const uint8_t* p, size_t n, off_t at) {
  while (n > 0) {
    ssize_t w = ::pwrite(fd, p, n, at);
    if (w < 0 && errno == EINTR) continue;
    // A write of zero bytes sets no errno; taking it as a full disk also keeps the loop from
    // spinning without progress.
    if (w <= 0) return w < 0 ? errno : ENOSPC;
    p += w;
    n -= size_t(w);
    at += w;
  }
  return 0;
}

}  // namespace

// ------------------------------------------------------------ loading

Status Table::load(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Status::fail(err::FileSystemError, std::strerror(errno));
  // Record pointers are 32-bit byte offsets: no file of the format is larger.
  if (uint64_t(st.st_size) > 0xFFFFFFFFull) return Status::fail(err::InvalidDataFile, "larger than the format allows");
  // The buffer has the size fstat gave. Bytes appended after that are not read, and an early end
  // of file is refused below.
  std::vector<uint8_t> b(size_t(st.st_size));
  size_t done = 0;
  while (done < b.size()) {
    ssize_t r = ::pread(fd, b.data() + done, b.size() - done, off_t(done));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return Status::fail(err::FileSystemError, std::strerror(errno));
    if (r == 0) return Status::fail(err::InvalidDataFile, "the file shrank while it was read");
    done += size_t(r);
  }
  return loadBytes(std::move(b));
}

Status Table::loadBytes(std::vector<uint8_t> b) {
  Header h;
  Status s = parseHeader(b.data(), b.size(), b.size(), h);
  // The size is tested first so that a short input is not read past its end. Only the text of the
  // error changes; the code from parseHeader stays.
  if (!s.ok() && b.size() >= fcr::Inconsistent + 2 && getWs32(b.data()) == 0 &&
      get16(b.data() + fcr::Inconsistent) == 0xFFFF)
    s.detail = "the file is marked inconsistent and needs recovery (" + s.detail + ")";
  if (!s.ok()) return s;
  bool collates = false;
  for (const auto& k : h.keys)
    for (const auto& g : k.segments) collates = collates || (g.flags & AltCollate);
  std::array<uint8_t, 256> table{};
  // The page count is tested before the marker, so page 1 is looked at only when the header counts
  // one.
  if (collates) {
    const uint8_t* a = b.data() + h.pageSize;
    if (h.pages < 2 || getWs32(a) != 1 || a[kAcsMarker] != 0xAC)
      return Status::fail(err::InvalidDataFile, "a key uses a collating sequence but page 1 holds none");
    std::memcpy(table.data(), a + kAcsTable, 256);
  }
  // Everything is built in a local table and moved over at the end: a refused file leaves the
  // table as it was before the call.
  Table t;
  t.h_ = std::move(h);
  t.bytes_ = std::move(b);
  t.spp_ = t.h_.slotsPerPage();
  t.acs_ = table;
  t.hasAcs_ = collates;
  s = t.scan(false, t.d_);
  if (!s.ok() && t.h_.inconsistent)
    s.detail = "the file is marked inconsistent and needs recovery (" + s.detail + ")";
  if (!s.ok()) return s;
  // flush compares this with the header's page count to see whether the file must grow first.
  t.pagesOnDisk_ = t.h_.pages;
  t.freeCount_ = uint32_t(std::count(t.d_.kind.begin(), t.d_.kind.end(), uint8_t(Free)));
  t.dirtyLo_.assign(t.h_.pages, 0);
  t.dirtyHi_.assign(t.h_.pages, 0);
  t.stamp_.assign(t.h_.pages, 0);
  t.probes_.resize(t.h_.keys.size());
  // These files load and can be read, but carry a reason against changing them. The first reason
  // found is the one kept.
  if (t.h_.inconsistent) t.readOnly_ = "the file is marked inconsistent and needs recovery";
  else if (t.h_.variable) t.readOnly_ = "variable-length records are not supported";
  else if (t.h_.compressed) t.readOnly_ = "compressed records are not supported";
  else if (t.h_.logKey) t.readOnly_ = "files with a system log key are not supported";
  for (size_t k = 0; k < t.h_.keys.size() && t.readOnly_.empty(); ++k)
    if (!comparable(t.h_.keys[k])) t.readOnly_ = "key " + std::to_string(k + 1) + " has a type this engine cannot order";
  *this = std::move(t);
  // Comes after the move, which would otherwise overwrite the new version number with that of the
  // local table.
  changed();
  return {};
}

void Table::changed() {
  // One counter serves all tables, so two tables do not receive the same number here, and
  // reloading a table gives it a new one.
  static uint64_t counter = 0;  // runtime threads share one OS thread
  version_ = ++counter;
}

// ------------------------------------------------------------ records

bool Table::slotIn(const Derived& d, uint32_t rp, size_t& index) const {
  // A pointer is accepted only if it falls exactly on the start of a slot in a data page. The
  // index counts slots over the pages of every kind, spp_ to a page, so page 0 has unused places
  // too.
  const uint32_t p = rp / h_.pageSize, off = rp % h_.pageSize;
  if (p >= h_.pages || d.kind[p] != Data || off < kDataHeader) return false;
  if ((off - kDataHeader) % h_.physicalLength) return false;
  const uint32_t slot = (off - kDataHeader) / h_.physicalLength;
  if (slot >= spp_) return false;
  index = size_t(p) * spp_ + slot;
  return true;
}

uint32_t Table::pointerOf(size_t index) const {
  // The reverse of slotIn. With 10 slots to a page, index 23 is slot 3 of page 2: two pages, the
  // data header and three physical lengths.
  return uint32_t(index / spp_ * h_.pageSize + kDataHeader + index % spp_ * h_.physicalLength);
}

bool Table::live(uint32_t rp) const {
  size_t i;
  // The index is read only once slotOf has set it.
  return slotOf(rp, i) && d_.slots[i] == Live;
}

uint32_t Table::nextLive(uint32_t rp) const {
  // The pointer need not be a live record, so a scan can go on from one just deleted. 0 starts at
  // the beginning of the file, and as a result it means that no record follows, since page 0 holds
  // no records.
  const uint32_t p = rp / h_.pageSize, off = rp % h_.pageSize;
  if (p >= h_.pages) return 0;
  size_t i = size_t(p) * spp_;
  // Goes on with the slot after the one the pointer falls in; a pointer into the page header
  // starts at the page's first slot.
  if (off >= kDataHeader) i += (off - kDataHeader) / h_.physicalLength + 1;
  for (; i < d_.slots.size(); ++i)
    if (d_.slots[i] == Live) return pointerOf(i);
  return 0;
}

uint32_t Table::prevLive(uint32_t rp) const {
  // 0, or a pointer past the last page, starts from the end of the file.
  size_t i = d_.slots.size();
  if (rp) {
    const uint32_t p = rp / h_.pageSize, off = rp % h_.pageSize;
    if (p < h_.pages) {
      i = size_t(p) * spp_;
      // Rounding up counts the slots that start before the pointer. With a physical length of 20,
      // an offset 40 past the header gives 59 / 20 = 2, so slots 0 and 1 are still to search; an
      // offset of 41 gives 3.
      if (off > kDataHeader) i += std::min<size_t>(spp_, (off - kDataHeader + h_.physicalLength - 1) / h_.physicalLength);
    }
  }
  while (i-- > 0)
    if (d_.slots[i] == Live) return pointerOf(i);
  return 0;
}

std::string Table::keyOf(size_t k, const uint8_t* record) const {
  // The string has the key's full length and may contain zero bytes, so it must not be handled as
  // a C string.
  std::string v(h_.keys[k].keyLength, '\0');
  extractKey(h_.keys[k], record, reinterpret_cast<uint8_t*>(v.data()));
  return v;
}

// A record's pair for a duplicate key holds the previous record in the first four bytes and the
// next in the last four; kNone marks either end of the chain.
uint32_t Table::dupNext(size_t k, uint32_t rp) const { return getWs32(pair(k, rp) + 4); }
uint32_t Table::dupPrev(size_t k, uint32_t rp) const { return getWs32(pair(k, rp)); }

// ------------------------------------------------------------ pages

void Table::touch(size_t offset, size_t length) {
  // The range must lie within one page and must not be empty: an upper end of 0 is how a clean
  // page is told from a dirty one.
  const uint32_t p = uint32_t(offset / h_.pageSize);
  const uint16_t lo = uint16_t(offset % h_.pageSize), hi = uint16_t(lo + length);
  // Keeps the usage count of the page's latest change, which flush writes into the page header.
  stamp_[p] = h_.usage;
  if (dirtyHi_[p] == 0) {
    dirtyPages_.push_back(p);
    dirtyLo_[p] = lo;
    dirtyHi_[p] = hi;
  } else {
    // A page has one range, stretched over its changes: bytes 10 to 14 and then 100 to 108 become
    // 10 to 108, and the bytes between are written as well.
    dirtyLo_[p] = std::min(dirtyLo_[p], lo);
    dirtyHi_[p] = std::max(dirtyHi_[p], hi);
  }
}

Status Table::roomFor(uint32_t newPages) const {
  // Page numbers have 24 bits in page headers, record pointers 32.
  const uint64_t pages = uint64_t(h_.pages) + newPages;
  // With 4096-byte pages the pointers set the limit: 1,048,575 pages pass and 1,048,576 do not.
  if (pages >= (uint64_t(1) << 24) || pages * h_.pageSize >= 0xFFFFFFFFull)
    return Status::fail(err::DiskFull, "the file reached the largest size of its format");
  return {};
}

uint32_t Table::allocatePage(PageKind kind) {
  if (h_.freePages == kNone) {
    // The file grows by a sixteenth at a time, the pages not needed yet
    // going to the free list: growing a file costs far more than taking a
    // free page. A small file grows page by page.
    const uint32_t old = h_.pages;
    // 10 pages grow by 1, 320 by 20, and 10,000 by 256, the upper bound. A single page is not
    // checked against the format's limits here, so add and update call roomFor before they change
    // anything.
    uint32_t n = std::clamp<uint32_t>(old / 16, 1, 256);
    while (n > 1 && !roomFor(n).ok()) n /= 2;
    h_.pages += n;
    // Resizing may move the buffer: a pointer into a page taken before this call is no longer
    // valid after it.
    bytes_.resize(size_t(h_.pages) * h_.pageSize);
    d_.kind.resize(h_.pages, Unused);
    d_.slots.resize(size_t(h_.pages) * spp_, NoSlot);
    dirtyLo_.resize(h_.pages, 0);
    dirtyHi_.resize(h_.pages, 0);
    stamp_.resize(h_.pages, 0);
    // Freeing from the highest page down leaves the lowest at the head of the list, so new pages
    // are taken in ascending order.
    for (uint32_t p = old + n; p-- > old;) freePage(p);
  }
  const uint32_t p = h_.freePages;
  h_.freePages = getWs32(page(p) + kFreeNext);
  --freeCount_;
  // Clears the free-list link along with the rest; the next free page has already been read from
  // it.
  std::memset(page(p), 0, h_.pageSize);
  putWs32(page(p), p);
  if (kind == Index) putWs32(page(p) + kIndexRightmost, kNone);
  if (kind == Data) put16(page(p) + 4, uint16_t(kDataPageBit | (h_.usage & 0x7FFF)));
  d_.kind[p] = kind;
  std::fill_n(d_.slots.begin() + ptrdiff_t(size_t(p) * spp_), spp_, NoSlot);
  // The whole page counts as changed, which lets flush join it with whole neighbours into one
  // write.
  touch(size_t(p) * h_.pageSize, h_.pageSize);
  return p;
}

void Table::freePage(uint32_t p) {
  // The page goes to the head of the list and is the next one taken. Its slot states stay as they
  // are until allocatePage resets them.
  std::memset(page(p), 0, h_.pageSize);
  putWs32(page(p), p);
  putWs32(page(p) + kFreeNext, h_.freePages);
  h_.freePages = p;
  ++freeCount_;
  d_.kind[p] = Free;
  touch(size_t(p) * h_.pageSize, h_.pageSize);
}

// ------------------------------------------------------------ changes

void Table::setPair(size_t k, uint32_t rp, uint32_t prev, uint32_t next) {
  putWs32(pair(k, rp), prev);
  putWs32(pair(k, rp) + 4, next);
  touch(rp + h_.keys[k].dupOffset, 8);
}

int Table::clash(const uint8_t* record, uint32_t self) const {
  for (size_t k = 0; k < h_.keys.size(); ++k) {
    const Key& key = h_.keys[k];
    // Records with a null value are not in the key's tree, so they cannot clash.
    if (key.duplicates() || isNull(key, record)) continue;
    uint8_t v[256];
    extractKey(key, record, v);
    Loc e = find(k, v);
    // When a record is being changed, its own entry is no clash; self is its pointer.
    if (e.found() && entryFirst(k, e) != self) return int(k);
  }
  return -1;
}

int Table::unmodifiable(uint32_t rp, const uint8_t* record) const {
  for (size_t k = 0; k < h_.keys.size(); ++k) {
    const Key& key = h_.keys[k];
    if (key.flags() & Modifiable) continue;
    // Becoming null or ceasing to be null counts as a change even where the values cannot be
    // compared.
    bool oldNull = isNull(key, this->record(rp)), newNull = isNull(key, record);
    if (oldNull != newNull) return int(k);
    // The comparison is in key order, so bytes that differ but sort as equal are allowed. The
    // temporary strings live until the whole condition is evaluated, which keeps their pointers
    // valid in compare.
    if (!oldNull && compare(k, reinterpret_cast<const uint8_t*>(keyOf(k, this->record(rp)).data()),
                            reinterpret_cast<const uint8_t*>(keyOf(k, record).data())))
      return int(k);
  }
  return -1;
}

void Table::linkKey(size_t k, uint32_t rp, const uint8_t* value) {
  const Key& key = h_.keys[k];
  // An entry's payload is the key value, then the first record's pointer and, for a duplicate key,
  // the last record's. A value with one record has the same pointer twice.
  uint8_t payload[256 + 8];
  std::memcpy(payload, value, key.keyLength);
  putWs32(payload + key.keyLength, rp);
  if (!key.duplicates()) {
    // The result is not looked at: that the value is new must have been settled by clash
    // beforehand.
    treeInsert(k, payload);
    return;
  }
  putWs32(payload + key.keyLength + 4, rp);
  Loc e = treeInsert(k, payload);
  if (!e.found()) return setPair(k, rp, kNone, kNone);
  // The value has records: this one joins the end of their chain.
  const uint32_t last = entryLast(k, e);
  putWs32(pair(k, last) + 4, rp);
  touch(last + key.dupOffset + 4, 4);
  setPair(k, rp, last, kNone);
  // After a chain of A and B takes C, B points on to C, C points back to B, and the entry names A
  // as first and C as last.
  setEntryLast(k, e, rp);
}

void Table::unlinkKey(size_t k, uint32_t rp, const uint8_t* value) {
  const Key& key = h_.keys[k];
  if (!key.duplicates()) return treeErase(k, value);
  // Both neighbours are read before any pointer changes. The value must be the one the record was
  // linked under, since the entry is found by it.
  const uint32_t prev = dupPrev(k, rp), next = dupNext(k, rp);
  // With no neighbours the record is the value's only one, and the entry goes with it.
  if (prev == kNone && next == kNone) {
    treeErase(k, value);
  } else {
    if (prev != kNone) {
      putWs32(pair(k, prev) + 4, next);
      touch(prev + key.dupOffset + 4, 4);
    } else {
      // The first record of a chain has no predecessor to correct; the tree entry points to its
      // successor instead.
      setEntryFirst(k, find(k, value), next);
    }
    if (next != kNone) {
      putWs32(pair(k, next), prev);
      touch(next + key.dupOffset, 4);
    } else {
      setEntryLast(k, find(k, value), prev);
    }
  }
  setPair(k, rp, kNone, kNone);
}

uint32_t Table::worstCase(bool newRecord) const {
  if (worst_ == 0) {
    // Kept as the sum plus one so that 0 can mean not yet known. Two trees of heights 2 and 3 give
    // 1 + 3 + 4 = 8, and the result is 7, or 8 with a page for a new record.
    worst_ = 1;  // known, and one more than the sum
    for (size_t k = 0; k < h_.keys.size(); ++k) worst_ += height(k) + 1;
  }
  return worst_ - 1 + (newRecord ? 1 : 0);
}

Status Table::roomFor(const uint8_t* rec, bool newRecord) const {
  // Far from the format's limits the worst case fits: no search needed.
  if (roomFor(worstCase(newRecord)).ok()) return {};
  // Near the limit the worst case may refuse a change that would still fit, so the pages are
  // counted for this record.
  return roomFor(pagesFor(rec, newRecord));
}

uint32_t Table::pagesFor(const uint8_t* rec, bool newRecord) const {
  // The free pages mostly suffice for the worst case (a split from every
  // leaf to a new root): then no search is needed to know.
  const uint32_t worst = worstCase(newRecord);
  // This may be more than the record needs. It does no harm, as reserve returns at once when the
  // free pages cover the number.
  if (freeCount_ >= worst) return worst;
  // The same conditions under which add finds a slot without a new data page; the two must stay in
  // step.
  const bool slotFree = h_.deleted != kNone || (h_.lastDataPage < h_.pages && d_.kind[h_.lastDataPage] == Data &&
                                                h_.unallocated >= h_.physicalLength);
  uint32_t pages = newRecord && !slotFree ? 1 : 0;
  for (size_t k = 0; k < h_.keys.size(); ++k) {
    const Key& key = h_.keys[k];
    if (isNull(key, rec)) continue;
    if (key.root == kNone) {
      // An empty tree needs one page for its root.
      ++pages;
      continue;
    }
    uint8_t v[256];
    extractKey(key, rec, v);
    const Probe& pr = probe(k, v);
    // A value already in the tree gains no entry: the record joins its chain, or keeps its own
    // entry in an update.
    if (pr.equal) continue;
    // Full pages at the bottom of the path split; the splits stop at the
    // first page with room.
    uint32_t full = 0;
    // The count starts again at a page with room. A path of full, room, full, full gives 1, 0, 1,
    // 2, hence two new pages; three pages, all full, give three and one more for a new root.
    for (const Step& s : pr.path) full = count(s.page) >= key.maxEntries ? full + 1 : 0;
    pages += full + (full == pr.path.size() ? 1 : 0);
  }
  return pages;
}

Status Table::reserve(uint32_t n, Sink& out, bool inMemory) {
  if (freeCount_ >= n) return {};
  // Kept so that a failed attempt can put back the page count, the free list and the usage count.
  const Header saved = h_;
  const uint32_t old = h_.pages, savedFree = freeCount_;
  // A sixteenth of the file at a time (see allocatePage); when the disk has
  // no room for that, just what is needed.
  const uint32_t need = n - freeCount_;
  Status s;
  // With 320 pages, 1 free and 3 asked for, it tries 20 pages first and then the 2 that are
  // missing.
  for (uint32_t grow : {std::max(need, std::clamp<uint32_t>(old / 16, 1, 256)), need}) {
    s = roomFor(grow);
    if (!s.ok()) continue;
    if (inMemory) {
      // Pages held in memory get their disk space set aside now, so that a full disk shows here
      // and not at the later flush.
      if (int e = out.room(uint64_t(old) * h_.pageSize, uint64_t(old + grow) * h_.pageSize)) {
        // A smaller size would not help on a disk that lacks the operation, so there is no second
        // try.
        if (e == EOPNOTSUPP) return Status::fail(err::NotSupported, "no room can be set aside on this disk");
        s = Status::fail(codeOf(e), std::strerror(e));
        if (s.code != err::DiskFull) break;
        continue;
      }
    }
    ++h_.usage;
    h_.pages += grow;
    bytes_.resize(size_t(h_.pages) * h_.pageSize);
    d_.kind.resize(h_.pages, Unused);
    d_.slots.resize(size_t(h_.pages) * spp_, NoSlot);
    dirtyLo_.resize(h_.pages, 0);
    dirtyHi_.resize(h_.pages, 0);
    stamp_.resize(h_.pages, 0);
    for (uint32_t p = old + grow; p-- > old;) freePage(p);
    s = inMemory ? Status{} : flush(out);
    if (s.ok()) {
      changed();
      return {};
    }
    // Only the file's length changed, and the sink put it back.
    h_ = saved;
    freeCount_ = savedFree;
    bytes_.resize(size_t(old) * h_.pageSize);
    d_.kind.resize(old);
    d_.slots.resize(size_t(old) * spp_);
    dirtyLo_.resize(old);
    dirtyHi_.resize(old);
    stamp_.resize(old);
    // flush had already stored the larger header in page 0 of the image; the image must agree with
    // the restored one.
    storeHeader(h_, page(0));
    if (s.code != err::DiskFull) break;
  }
  return s;
}

Status Table::add(const uint8_t* rec, uint32_t& rp) {
  changed();
  // Checked before the first change, so a refusal leaves records, trees and header untouched and
  // rp unset.
  if (Status s = roomFor(rec, true); !s.ok()) return s;
  ++h_.usage;
  const uint16_t phys = h_.physicalLength;
  // Slots are taken from the deleted chain first, then from the last data page, then from a new
  // page. A deleted slot holds the pointer to the next one in its first four bytes.
  if (h_.deleted != kNone) {
    rp = h_.deleted;
    h_.deleted = getWs32(bytes_.data() + rp);
  } else if (h_.lastDataPage < h_.pages && d_.kind[h_.lastDataPage] == Data && h_.unallocated >= phys) {
    // With 450 bytes after the page header, a physical length of 100 and 250 unallocated, two
    // slots are used: the record goes into slot 2 and 150 bytes remain.
    const uint32_t used = (h_.pageSize - kDataHeader - h_.unallocated) / phys;
    rp = h_.lastDataPage * h_.pageSize + kDataHeader + used * phys;
    h_.unallocated = uint16_t(h_.unallocated - phys);
  } else {
    const uint32_t p = allocatePage(Data);
    h_.lastDataPage = p;
    rp = p * h_.pageSize + kDataHeader;
    h_.unallocated = uint16_t(h_.pageSize - kDataHeader - phys);
  }
  size_t index = 0;
  slotOf(rp, index);
  d_.slots[index] = Live;
  uint8_t* slot = bytes_.data() + rp;
  std::memcpy(slot, rec, h_.recordLength);
  // The rest of the physical record holds the duplicate pairs. What an earlier record left there
  // is cleared before the keys below set their own.
  std::memset(slot + h_.recordLength, 0, phys - h_.recordLength);
  touch(rp, phys);
  for (size_t k = 0; k < h_.keys.size(); ++k) {
    if (isNull(h_.keys[k], rec)) {
      // A record with a null value is in no chain, and its pair says so.
      if (h_.keys[k].duplicates()) setPair(k, rp, kNone, kNone);
      continue;
    }
    uint8_t v[256];
    extractKey(h_.keys[k], rec, v);
    linkKey(k, rp, v);
  }
  ++h_.records;
  return {};
}

Status Table::update(uint32_t rp, const uint8_t* rec) {
  changed();
  if (Status s = roomFor(rec, false); !s.ok()) return s;
  ++h_.usage;
  // A copy is needed because the slot is overwritten between unlinking the old values and linking
  // the new.
  const std::vector<uint8_t> old(record(rp), record(rp) + h_.recordLength);
  std::vector<std::string> oldKeys, newKeys;
  // From here on this vector hides the method of the same name, so the call to it has to stay
  // above.
  std::vector<uint8_t> changed(h_.keys.size(), 0);
  for (size_t k = 0; k < h_.keys.size(); ++k) {
    const Key& key = h_.keys[k];
    oldKeys.push_back(keyOf(k, old.data()));
    newKeys.push_back(keyOf(k, rec));
    const bool oldNull = isNull(key, old.data()), newNull = isNull(key, rec);
    const auto* o = reinterpret_cast<const uint8_t*>(oldKeys[k].data());
    const auto* n = reinterpret_cast<const uint8_t*>(newKeys[k].data());
    changed[k] = oldNull != newNull || (!oldNull && compare(k, o, n) != 0);
    // Old values are unlinked before the record is overwritten, and new ones linked after it. A
    // duplicate whose value changed thus goes to the end of its new chain, while unchanged keys
    // keep their place.
    if (changed[k] && !oldNull) unlinkKey(k, rp, o);
  }
  // Copies the declared length only, which leaves the duplicate pairs behind it intact.
  std::memcpy(bytes_.data() + rp, rec, h_.recordLength);
  touch(rp, h_.recordLength);
  for (size_t k = 0; k < h_.keys.size(); ++k) {
    const Key& key = h_.keys[k];
    const auto* n = reinterpret_cast<const uint8_t*>(newKeys[k].data());
    if (changed[k]) {
      if (!isNull(key, rec)) linkKey(k, rp, n);
    } else if (!key.duplicates() && !isNull(key, rec) && oldKeys[k] != newKeys[k]) {
      // Equal in order but not byte for byte (letters of another case): the
      // entry takes the record's new bytes.
      Loc e = find(k, n);
      // The key bytes begin four bytes into the entry. A duplicate key's entry serves its whole
      // chain and is left alone.
      treeChanged(k, true);
      std::memcpy(entry(k, e.page, e.index) + 4, n, key.keyLength);
      touch(size_t(e.page) * h_.pageSize + kIndexHeader + e.index * key.entryLength + 4, key.keyLength);
    }
  }
  return {};
}

Status Table::remove(uint32_t rp) {
  changed();
  ++h_.usage;
  // The pointer must be that of a live record. Its keys are unlinked while the slot still holds
  // the chain pointers, which the clearing below wipes out.
  const std::vector<uint8_t> old(record(rp), record(rp) + h_.recordLength);
  for (size_t k = 0; k < h_.keys.size(); ++k)
    if (!isNull(h_.keys[k], old.data()))
      unlinkKey(k, rp, reinterpret_cast<const uint8_t*>(keyOf(k, old.data()).data()));
  uint8_t* slot = bytes_.data() + rp;
  std::memset(slot, 0, h_.physicalLength);
  putWs32(slot, h_.deleted);
  // The slot becomes the head of the deleted chain, so the next add takes it first. The data page
  // stays a data page even when its last record is gone.
  h_.deleted = rp;
  touch(rp, h_.physicalLength);
  size_t index = 0;
  slotOf(rp, index);
  d_.slots[index] = Deleted;
  --h_.records;
  return {};
}

int Table::FileSink::grow(uint64_t from, uint64_t to) {
  // posix_fallocate returns its error and does not set errno. A failed call may have lengthened
  // the file in part, hence the cut back to the old length.
  int e = ::posix_fallocate(fd_, off_t(from), off_t(to - from));
  if (e) (void)!::ftruncate(fd_, off_t(from));
  return e;
}

int Table::FileSink::write(uint64_t at, const uint8_t* p, size_t n) { return writeAt(fd_, p, n, off_t(at)); }

int Table::FileSink::room(uint64_t from, uint64_t to) {
  // The space is reserved without changing the file's length, so the file still ends at its last
  // written page. ENOSYS is reported as EOPNOTSUPP, the one code reserve tests for.
  while (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, off_t(from), off_t(to - from)) != 0)
    if (errno != EINTR) return errno == ENOSYS ? EOPNOTSUPP : errno;
  return 0;
}

Status Table::flush(int fd) {
  FileSink sink(fd);
  return flush(sink);
}

Status Table::flush(Sink& out) {
  if (!dirty()) return {};
  const uint32_t P = h_.pageSize;
  for (uint32_t p : dirtyPages_) {
    if (p == 0) continue;
    // The page header has 15 bits for the usage count; the top bit marks a data page.
    uint16_t usage = uint16_t(stamp_[p] & 0x7FFF);
    if (d_.kind[p] == Data) usage |= kDataPageBit;
    if (d_.kind[p] == Data || d_.kind[p] == Index || d_.kind[p] == Free) {
      put16(page(p) + 4, usage);
      // The range is widened to take in the two usage bytes just written at offset 4.
      dirtyLo_[p] = std::min<uint16_t>(dirtyLo_[p], 4);
      dirtyHi_[p] = std::max<uint16_t>(dirtyHi_[p], 6);
    }
  }
  storeHeader(h_, page(0));
  // Puts page 0 in the list with a range from its first byte, which the last write below relies
  // on.
  touch(0, fcr::Segments + h_.segmentCount() * fcr::SegmentSize);

  auto finish = [&] {
    // A zero upper end lets touch list the page again at its next change.
    for (uint32_t p : dirtyPages_) dirtyLo_[p] = dirtyHi_[p] = 0;
    dirtyPages_.clear();
  };
  std::sort(dirtyPages_.begin(), dirtyPages_.end());
  // While the file grows and its pages are written it is marked
  // inconsistent, the format's own flag: a process that dies half-way
  // leaves a file every reader refuses as needing recovery, never one that
  // reads as sound. The control record, written last, clears it.
  static const uint8_t marked[2] = {0xFF, 0xFF}, clear[2] = {0, 0};
  // A change to the control record alone is a single write and needs no mark.
  const bool others = dirtyPages_.size() > 1 || dirtyPages_.front() != 0;
  int failed = others ? out.write(fcr::Inconsistent, marked, 2) : 0;
  if (!failed && h_.pages > pagesOnDisk_) {
    if (int e = out.grow(uint64_t(pagesOnDisk_) * P, uint64_t(h_.pages) * P)) {
      // Nothing else was written: the mark goes again.
      out.write(fcr::Inconsistent, clear, 2);
      finish();
      return Status::fail(codeOf(e), std::strerror(e));
    }
  }
  for (size_t i = 0; i < dirtyPages_.size() && !failed;) {
    const uint32_t p = dirtyPages_[i];
    if (p == 0) {
      ++i;
      continue;
    }
    // Neighbouring pages written whole are joined into one write.
    size_t j = i;
    // With 512-byte pages, page 5 whole and page 6 changed in bytes 0 to 100 make one write of 612
    // bytes from offset 2560. Page 7 starts another, since page 6 is not written to its end.
    while (j + 1 < dirtyPages_.size() && dirtyPages_[j + 1] == dirtyPages_[j] + 1 &&
           dirtyHi_[dirtyPages_[j]] == P && dirtyLo_[dirtyPages_[j + 1]] == 0)
      ++j;
    const size_t from = size_t(p) * P + dirtyLo_[p];
    const size_t to = size_t(dirtyPages_[j]) * P + dirtyHi_[dirtyPages_[j]];
    failed = out.write(from, bytes_.data() + from, to - from);
    i = j + 1;
  }
  // Skipped after a failure, which leaves the mark in the file.
  if (!failed) failed = out.write(dirtyLo_[0], bytes_.data() + dirtyLo_[0], dirtyHi_[0] - dirtyLo_[0]);
  finish();
  if (failed) return Status::fail(codeOf(failed), std::strerror(failed));
  // Moves on only after a complete flush.
  pagesOnDisk_ = h_.pages;
  return {};
}

}  // namespace rt::btrieve
