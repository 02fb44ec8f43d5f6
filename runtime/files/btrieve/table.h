// A pre-6.x Btrieve file held in memory: its bytes, what each page is, which
// record slots are in use, and the operations that change it the way the
// format keeps records (data pages of fixed slots, the deleted-record chain,
// free pages, one B-tree per key with duplicates chained through the
// records). Changes are made in memory and written back with flush().
//
//   btrieve::Table t;
//   btrieve::Status s = t.load(fd);            // reads and checks the file
//   uint32_t rp;
//   if (t.clash(rec) < 0) s = t.add(rec, rp);   // rp: the record's pointer
//   s = t.flush(fd);
//   for (uint32_t r = t.nextLive(0); r; r = t.nextLive(r)) use(t.record(r));
//   btrieve::Loc e = t.find(0, keyValue);     // key 0's entry for a value
//
// Everything taken from the file is checked when it is loaded (scan()), so
// the operations rely on a sound structure; the changes keep it sound.
#pragma once

#include "runtime/files/btrieve/format.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

namespace rt::btrieve {

// An entry of a key's B-tree: page and index in the page. Valid until the
// next change.
struct Loc {
  uint32_t page = kNone;
  uint16_t index = 0;
  bool found() const { return page != kNone; }
};

// A page's entries and children taken out for a split or a rebalance.
struct Node {
  std::vector<uint32_t> child;   // entries + 1
  std::vector<uint8_t> payload;  // entries * (entry length - 4)
  size_t n = 0;
};

class Table {
 public:
  enum PageKind : uint8_t { Unused, Control, Collation, Data, Index, Free, Other };
  enum SlotState : uint8_t { NoSlot, Live, Deleted };

  // Reads the whole file and checks it; err::InvalidDataFile when it is not
  // a sound file of this format.
  Status load(int fd);
  Status loadBytes(std::vector<uint8_t> bytes);

  // The structure checks, from the bytes alone: every page is one thing,
  // every index reaches every record once per key in key order, duplicate
  // chains agree both ways and end where their entry says, the deleted chain
  // and the free pages are sound, the header's counts equal what the pages
  // hold. Strict adds what a file of this engine always keeps: no page left
  // out, index pages at least half full, unused bytes zero. The checks also
  // compare what they find with the table's own view of the pages.
  Status check(bool strict) const;

  const Header& header() const { return h_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  uint32_t pageSize() const { return h_.pageSize; }
  PageKind kind(uint32_t page) const { return PageKind(d_.kind[page]); }
  const uint8_t* acs() const { return hasAcs_ ? acs_.data() : nullptr; }
  // Why the file may be read but not changed; empty when it may be changed.
  const std::string& readOnlyReason() const { return readOnly_; }

  // ------------------------------------------------------------ records
  bool live(uint32_t rp) const;
  const uint8_t* record(uint32_t rp) const { return bytes_.data() + rp; }
  // Physical order: the first record after rp (0: the first), the last one
  // before rp (0: the last); 0 when there is none.
  uint32_t nextLive(uint32_t rp) const;
  uint32_t prevLive(uint32_t rp) const;

  // ------------------------------------------------------------ keys
  size_t keys() const { return h_.keys.size(); }
  const Key& key(size_t k) const { return h_.keys[k]; }
  // The key value of a record, as index entries hold it.
  std::string keyOf(size_t k, const uint8_t* record) const;
  int compare(size_t k, const uint8_t* a, const uint8_t* b) const {
    const Key& key = h_.keys[k];
    return key.bytewise ? compareMemory(a, b, key.keyLength) : compareKeys(key, a, b, acs());
  }
  Loc find(size_t k, const uint8_t* value) const;
  Loc first(size_t k) const;
  Loc last(size_t k) const;
  // The first entry above value (orEqual: at or above), the last one below.
  Loc after(size_t k, const uint8_t* value, bool orEqual) const;
  Loc before(size_t k, const uint8_t* value, bool orEqual) const;
  const uint8_t* entryKey(size_t k, Loc e) const;
  // The first and last record of an entry (the same for a unique key).
  uint32_t entryFirst(size_t k, Loc e) const;
  uint32_t entryLast(size_t k, Loc e) const;
  // The entry after (before) an entry in key order; not found at the end
  // of its leaf, where only a search from the root finds it.
  Loc nextEntry(size_t k, Loc e) const;
  Loc previousEntry(size_t k, Loc e) const;
  // Changes with every change of the table (and differs between tables).
  uint64_t version() const { return version_; }
  // Every entry of a key in key order, by the tree alone (no key order
  // needed, so also for key types this engine cannot compare).
  template <class F>
  void forEachEntry(size_t k, F f) const {
    if (h_.keys[k].root != kNone) walk(k, h_.keys[k].root, f);
  }
  // Duplicate chain neighbours of a record (kNone at the ends).
  uint32_t dupNext(size_t k, uint32_t rp) const;
  uint32_t dupPrev(size_t k, uint32_t rp) const;

  // ------------------------------------------------------------ changes
  // Where flush() writes: the file through a descriptor, or a mapping of it.
  class Sink {
   public:
    virtual ~Sink() = default;
    // Makes the file `to` bytes long (from `from`); 0 or an errno.
    virtual int grow(uint64_t from, uint64_t to) = 0;
    // 0 or an errno.
    virtual int write(uint64_t at, const uint8_t* p, size_t n) = 0;
    // Makes sure the disk has room for the file to grow from `from` to `to`
    // bytes, leaving its length as it is: 0, an errno, or EOPNOTSUPP where
    // the file system cannot set room aside.
    virtual int room(uint64_t from, uint64_t to) {
      (void)from, (void)to;
      return EOPNOTSUPP;
    }
  };
  // A Sink writing through a descriptor.
  class FileSink final : public Sink {
   public:
    explicit FileSink(int fd) : fd_(fd) {}
    int grow(uint64_t from, uint64_t to) override;
    int write(uint64_t at, const uint8_t* p, size_t n) override;
    int room(uint64_t from, uint64_t to) override;

   private:
    int fd_;
  };
  // The first unique key on which another record than `self` has the
  // record's value; -1 when none.
  int clash(const uint8_t* record, uint32_t self = 0) const;
  // The first key that `record` would change although the file does not
  // allow it (a key without the modifiable flag); -1 when none.
  int unmodifiable(uint32_t rp, const uint8_t* record) const;
  // The new pages adding the record (or changing one to it) can take: a
  // data page unless a slot is free, and in each tree one for each full
  // page its entry would split, a new root when they all are. When the free
  // pages hold the worst case for any record, that worst case.
  uint32_t pagesFor(const uint8_t* record, bool newRecord) const;
  // Makes sure the free list holds n pages, growing the file (written at
  // once through `out`) when it does not. On failure, a full disk say,
  // neither the table nor the file changed. `inMemory`: the disk's room is
  // set aside (Sink::room) and the new pages are written with the next
  // flush, like the changes; where the file system cannot set room aside,
  // err::NotSupported and nothing changed.
  Status reserve(uint32_t n, Sink& out, bool inMemory = false);
  // Adds a record (recordLength bytes); the caller checked clash().
  Status add(const uint8_t* record, uint32_t& rp);
  // Rewrites a live record; the caller checked clash() and unmodifiable().
  Status update(uint32_t rp, const uint8_t* record);
  Status remove(uint32_t rp);
  // Writes what changed since the last flush: the file grows first, then
  // the changed pages, the control record last. When the file cannot grow
  // (a full disk) nothing of it was changed; after any failure the table
  // must be loaded again.
  Status flush(Sink& out);
  Status flush(int fd);
  bool dirty() const { return !dirtyPages_.empty() || pagesOnDisk_ != h_.pages; }
  // Pages on the free list: reserve(n) writes nothing while n is no more.
  uint32_t freePages() const { return freeCount_; }
  // The file's length as the last load or flush left it.
  uint64_t bytesOnDisk() const { return uint64_t(pagesOnDisk_) * h_.pageSize; }

 private:
  struct Derived {
    std::vector<uint8_t> kind;   // PageKind per page
    std::vector<uint8_t> slots;  // SlotState per page * slotsPerPage + slot
  };
  Status scan(bool strict, Derived& d) const;
  struct TreeWalk;
  Status scanTree(TreeWalk& w, uint32_t page, int depth) const;
  Status scanEntries(size_t k, bool strict, const Derived& d, const std::vector<uint16_t>& owner,
                     std::vector<uint8_t>& seen) const;
  bool slotIn(const Derived& d, uint32_t rp, size_t& index) const;
  bool slotOf(uint32_t rp, size_t& index) const { return slotIn(d_, rp, index); }
  uint32_t pointerOf(size_t index) const;

  uint8_t* page(uint32_t p) { return bytes_.data() + size_t(p) * h_.pageSize; }
  const uint8_t* page(uint32_t p) const { return bytes_.data() + size_t(p) * h_.pageSize; }
  void touch(size_t offset, size_t length);
  uint32_t allocatePage(PageKind kind);
  void freePage(uint32_t p);
  Status roomFor(uint32_t newPages) const;
  // Room in the format for adding (changing) the record.
  Status roomFor(const uint8_t* record, bool newRecord) const;
  // The pages a change can take at most: a split from every leaf to a new
  // root, and a data page.
  uint32_t worstCase(bool newRecord) const;

  // Record slots.
  uint8_t* pair(size_t k, uint32_t rp) { return bytes_.data() + rp + h_.keys[k].dupOffset; }
  const uint8_t* pair(size_t k, uint32_t rp) const { return bytes_.data() + rp + h_.keys[k].dupOffset; }
  void setPair(size_t k, uint32_t rp, uint32_t prev, uint32_t next);
  void linkKey(size_t k, uint32_t rp, const uint8_t* value);
  void unlinkKey(size_t k, uint32_t rp, const uint8_t* value);

  template <class F>
  void walk(size_t k, uint32_t p, F& f) const {
    const bool isLeaf = leaf(p);
    for (size_t i = 0; i <= count(p); ++i) {
      if (!isLeaf) walk(k, child(k, p, i), f);
      if (i < count(p)) f(Loc{p, uint16_t(i)});
    }
  }

  // B-tree pages (btree.cpp).
  struct Step {
    uint32_t page;
    uint16_t index;
  };
  uint16_t count(uint32_t p) const { return get16(page(p) + kIndexCount); }
  bool leaf(uint32_t p) const { return getWs32(page(p) + kIndexRightmost) == kNone; }
  uint32_t child(size_t k, uint32_t p, size_t i) const;
  const uint8_t* entry(size_t k, uint32_t p, size_t i) const {
    return page(p) + kIndexHeader + i * h_.keys[k].entryLength;
  }
  uint8_t* entry(size_t k, uint32_t p, size_t i) {
    return page(p) + kIndexHeader + i * h_.keys[k].entryLength;
  }
  size_t search(size_t k, uint32_t p, const uint8_t* value, bool& equal) const;
  // Inserts an entry (key, record, last) unless the key's value has one
  // already: then that entry, and nothing changed.
  Loc treeInsert(size_t k, const uint8_t* payload);
  void treeErase(size_t k, const uint8_t* value);
  void rebalance(size_t k, std::vector<Step>& path, size_t level);
  void setEntryFirst(size_t k, Loc e, uint32_t rp);
  void setEntryLast(size_t k, Loc e, uint32_t rp);

  // The last search of a key's tree, kept until that tree changes: the
  // checks before an add or a put (clash, pagesFor) and the change itself
  // then walk each tree once. Changes of one tree leave the others' pages
  // as they are, so each key's search stays good through the changes of
  // the keys before it. While only the entries of the leaf it ended in
  // change (an entry added to a leaf with room), the next search tries
  // that leaf first: values added in or near key order are found there.
  struct Probe {
    bool valid = false;     // path and equal are the search's for value
    bool shaped = false;    // path leads to a leaf through pages as they are
    bool equal = false;     // the search ended at the value's entry
    uint8_t height = 0;     // of the tree; 0: not known
    std::vector<Step> path; // root to where it ended: page and index in it
    std::array<uint8_t, 256> value{};
  };
  const Probe& probe(size_t k, const uint8_t* value) const;
  bool inLastLeaf(size_t k, Probe& pr, const uint8_t* value) const;
  // The tree of key k changed; `shape`: more than the entries of a leaf.
  void treeChanged(size_t k, bool shape) {
    if (k >= probes_.size()) return;
    probes_[k].valid = false;
    if (shape) probes_[k].shaped = false, probes_[k].height = 0, worst_ = 0;
  }
  uint32_t height(size_t k) const;

  Header h_;
  std::vector<uint8_t> bytes_;
  Derived d_;
  uint32_t spp_ = 0;  // slots per data page
  std::array<uint8_t, 256> acs_{};
  bool hasAcs_ = false;
  std::string readOnly_;
  uint32_t pagesOnDisk_ = 0;
  uint32_t freeCount_ = 0;  // pages on the free list
  std::vector<uint32_t> dirtyPages_;
  std::vector<uint16_t> dirtyLo_, dirtyHi_;  // per page; hi 0: clean
  // Per page: the usage count of the change that last touched it, which the
  // page carries when it is written (also when several changes are written
  // together).
  std::vector<uint16_t> stamp_;
  mutable std::vector<Probe> probes_;  // per key
  std::vector<Step> path_;                   // scratch of the tree changes
  Node split_[3];                            // scratch of a split: all, low half, high half
  mutable uint32_t worst_ = 0;               // worstCase(false); 0: not known
  uint64_t version_ = 0;
  void changed();
};

}  // namespace rt::btrieve
