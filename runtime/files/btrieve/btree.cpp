// The B-tree of one key. Every distinct key value has one entry, in a leaf
// or an interior page: [left child][key][record][last duplicate], the page's
// right-most child in its header. A page holds at most maxEntries entries;
// every page but the root at least minEntries.
#include "runtime/files/btrieve/table.h"

#include <cstring>

namespace rt::btrieve {


uint32_t Table::child(size_t k, uint32_t p, size_t i) const {
  return i < count(p) ? getWs32(entry(k, p, i)) : getWs32(page(p) + kIndexRightmost);
}

// The first entry of page p whose key is >= value; `equal` when it is equal.
size_t Table::search(size_t k, uint32_t p, const uint8_t* value, bool& equal) const {
  size_t lo = 0, hi = count(p);
  equal = false;
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    int c = compare(k, entry(k, p, mid) + 4, value);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
      if (c == 0) {
        equal = true;
        return mid;
      }
    }
  }
  return lo;
}

const Table::Probe& Table::probe(size_t k, const uint8_t* value) const {
  if (probes_.size() != h_.keys.size()) probes_.resize(h_.keys.size());
  Probe& pr = probes_[k];
  const Key& key = h_.keys[k];
  if (pr.valid && std::memcmp(pr.value.data(), value, key.keyLength) == 0) return pr;
  std::memcpy(pr.value.data(), value, key.keyLength);
  pr.valid = true;
  pr.equal = false;
  if (pr.shaped && inLastLeaf(k, pr, value)) return pr;
  pr.path.clear();
  for (uint32_t p = key.root; p != kNone;) {
    size_t i = search(k, p, value, pr.equal);
    pr.path.push_back({p, uint16_t(i)});
    if (pr.equal || leaf(p)) break;
    p = child(k, p, i);
  }
  pr.shaped = !pr.path.empty() && leaf(pr.path.back().page);
  return pr;
}

// The search in the leaf the last one ended in, when the value lies
// between the entries around that leaf in its parents; false when it does
// not (or is one of them).
bool Table::inLastLeaf(size_t k, Probe& pr, const uint8_t* value) const {
  Step& at = pr.path.back();
  const uint32_t p = at.page;
  const uint16_t n = count(p);
  if (n == 0) return false;
  // The nearest parent entry above the leaf (above: false) or below it.
  auto bound = [&](bool above) -> const uint8_t* {
    for (size_t d = pr.path.size() - 1; d-- > 0;) {
      const Step& s = pr.path[d];
      if (above ? s.index < count(s.page) : s.index > 0) return entry(k, s.page, above ? s.index : s.index - 1u) + 4;
    }
    return nullptr;
  };
  const int last = compare(k, value, entry(k, p, n - 1u) + 4);
  if (last > 0) {
    const uint8_t* above = bound(true);
    if (above && compare(k, value, above) >= 0) return false;
    at.index = n;
    return true;
  }
  if (last == 0) {
    at.index = uint16_t(n - 1u);
    pr.equal = true;
    return true;
  }
  const int first = compare(k, value, entry(k, p, 0) + 4);
  if (first < 0) {
    const uint8_t* below = bound(false);
    if (below && compare(k, value, below) <= 0) return false;
    at.index = 0;
    return true;
  }
  bool eq = false;
  at.index = uint16_t(search(k, p, value, eq));
  pr.equal = eq;
  return true;
}

uint32_t Table::height(size_t k) const {
  if (probes_.size() != h_.keys.size()) probes_.resize(h_.keys.size());
  Probe& pr = probes_[k];
  if (pr.height == 0) {
    uint32_t n = 1;
    for (uint32_t p = h_.keys[k].root; p != kNone && !leaf(p); p = child(k, p, 0)) ++n;
    pr.height = uint8_t(n);
  }
  return pr.height;
}

Loc Table::find(size_t k, const uint8_t* value) const {
  const Probe& pr = probe(k, value);
  return pr.equal ? Loc{pr.path.back().page, pr.path.back().index} : Loc{};
}

Loc Table::first(size_t k) const {
  uint32_t p = h_.keys[k].root;
  if (p == kNone) return {};
  while (!leaf(p)) p = child(k, p, 0);
  return count(p) ? Loc{p, 0} : Loc{};
}

Loc Table::last(size_t k) const {
  uint32_t p = h_.keys[k].root;
  if (p == kNone) return {};
  while (!leaf(p)) p = child(k, p, count(p));
  return count(p) ? Loc{p, uint16_t(count(p) - 1)} : Loc{};
}

Loc Table::after(size_t k, const uint8_t* value, bool orEqual) const {
  Loc best;
  for (uint32_t p = h_.keys[k].root; p != kNone;) {
    bool eq;
    size_t i = search(k, p, value, eq);
    if (eq) {
      if (orEqual) return {p, uint16_t(i)};
      ++i;  // keys are distinct: the next entry of this page is above
    }
    if (i < count(p)) best = {p, uint16_t(i)};
    if (leaf(p)) break;
    p = child(k, p, i);
  }
  return best;
}

Loc Table::before(size_t k, const uint8_t* value, bool orEqual) const {
  Loc best;
  for (uint32_t p = h_.keys[k].root; p != kNone;) {
    bool eq;
    size_t i = search(k, p, value, eq);
    if (eq && orEqual) return {p, uint16_t(i)};
    if (i > 0) best = {p, uint16_t(i - 1)};
    if (leaf(p)) break;
    p = child(k, p, i);
  }
  return best;
}

Loc Table::nextEntry(size_t k, Loc e) const {
  if (!leaf(e.page)) {
    uint32_t p = child(k, e.page, e.index + 1u);
    while (!leaf(p)) p = child(k, p, 0);
    return {p, 0};
  }
  return e.index + 1u < count(e.page) ? Loc{e.page, uint16_t(e.index + 1)} : Loc{};
}

Loc Table::previousEntry(size_t k, Loc e) const {
  if (!leaf(e.page)) {
    uint32_t p = child(k, e.page, e.index);
    while (!leaf(p)) p = child(k, p, count(p));
    return {p, uint16_t(count(p) - 1)};
  }
  return e.index > 0 ? Loc{e.page, uint16_t(e.index - 1)} : Loc{};
}

const uint8_t* Table::entryKey(size_t k, Loc e) const { return entry(k, e.page, e.index) + 4; }

uint32_t Table::entryFirst(size_t k, Loc e) const {
  return getWs32(entry(k, e.page, e.index) + 4 + h_.keys[k].keyLength);
}

uint32_t Table::entryLast(size_t k, Loc e) const {
  const Key& key = h_.keys[k];
  return getWs32(entry(k, e.page, e.index) + 4 + key.keyLength + (key.duplicates() ? 4 : 0));
}

void Table::setEntryFirst(size_t k, Loc e, uint32_t rp) {
  const Key& key = h_.keys[k];
  putWs32(entry(k, e.page, e.index) + 4 + key.keyLength, rp);
  touch(size_t(e.page) * h_.pageSize + kIndexHeader + e.index * key.entryLength + 4 + key.keyLength, 4);
}

void Table::setEntryLast(size_t k, Loc e, uint32_t rp) {
  const Key& key = h_.keys[k];
  putWs32(entry(k, e.page, e.index) + 8 + key.keyLength, rp);
  touch(size_t(e.page) * h_.pageSize + kIndexHeader + e.index * key.entryLength + 8 + key.keyLength, 4);
}

namespace {

void readNode(const uint8_t* pg, uint16_t entryLength, Node& n) {
  const size_t pl = entryLength - 4u;
  n.n = get16(pg + kIndexCount);
  n.child.resize(n.n + 1);
  n.payload.resize(n.n * pl);
  for (size_t i = 0; i < n.n; ++i) {
    const uint8_t* e = pg + kIndexHeader + i * entryLength;
    n.child[i] = getWs32(e);
    std::memcpy(n.payload.data() + i * pl, e + 4, pl);
  }
  n.child[n.n] = getWs32(pg + kIndexRightmost);
}

// Writes the node into its page; the bytes after the last entry are zero.
void writeNode(uint8_t* pg, uint16_t pageSize, uint16_t entryLength, const Node& n) {
  const size_t pl = entryLength - 4u;
  put16(pg + kIndexCount, uint16_t(n.n));
  putWs32(pg + kIndexRightmost, n.child[n.n]);
  for (size_t i = 0; i < n.n; ++i) {
    uint8_t* e = pg + kIndexHeader + i * entryLength;
    putWs32(e, n.child[i]);
    std::memcpy(e + 4, n.payload.data() + i * pl, pl);
  }
  const size_t end = kIndexHeader + n.n * entryLength;
  std::memset(pg + end, 0, pageSize - end);
}

}  // namespace

Loc Table::treeInsert(size_t k, const uint8_t* payloadIn) {
  Key& key = h_.keys[k];
  const uint16_t E = key.entryLength;
  const size_t pl = E - 4u;
  const size_t P = h_.pageSize;
  uint8_t up[256 + 8];
  std::memcpy(up, payloadIn, pl);
  if (key.root == kNone) {
    treeChanged(k, true);
    ++key.entries;
    const uint32_t r = allocatePage(Index);
    uint8_t* e = entry(k, r, 0);
    putWs32(e, kNone);
    std::memcpy(e + 4, up, pl);
    put16(page(r) + kIndexCount, 1);
    key.root = r;
    return {};
  }
  const Probe& pr = probe(k, up);
  if (pr.equal) return {pr.path.back().page, pr.path.back().index};
  path_ = pr.path;
  treeChanged(k, false);
  ++key.entries;
  uint32_t right = kNone;
  for (size_t level = path_.size(); level-- > 0;) {
    const uint32_t p = path_[level].page;
    const size_t i = path_[level].index, n = count(p);
    if (n < key.maxEntries) {
      // Room in the page: the entries from i move up by one. The new entry
      // takes the child that was at i (the left half of a split below);
      // the right half follows it.
      const uint32_t left = child(k, p, i);
      uint8_t* at = entry(k, p, i);
      std::memmove(at + E, at, (n - i) * E);
      putWs32(at, left);
      std::memcpy(at + 4, up, pl);
      if (i < n) putWs32(at + E, right);
      else putWs32(page(p) + kIndexRightmost, right);
      put16(page(p) + kIndexCount, uint16_t(n + 1));
      touch(p * P + kIndexCount, kIndexHeader - kIndexCount + (n + 1) * E);
      return {};
    }
    // Full: the n + 1 entries split around the middle one, which goes up.
    treeChanged(k, true);
    Node &all = split_[0], &lo = split_[1], &hi = split_[2];
    readNode(page(p), E, all);
    all.payload.insert(all.payload.begin() + ptrdiff_t(i * pl), up, up + pl);
    all.child.insert(all.child.begin() + ptrdiff_t(i + 1), right);
    ++all.n;
    const size_t m = all.n / 2;
    lo.n = m;
    lo.child.assign(all.child.begin(), all.child.begin() + ptrdiff_t(m + 1));
    lo.payload.assign(all.payload.begin(), all.payload.begin() + ptrdiff_t(m * pl));
    hi.n = all.n - m - 1;
    hi.child.assign(all.child.begin() + ptrdiff_t(m + 1), all.child.end());
    hi.payload.assign(all.payload.begin() + ptrdiff_t((m + 1) * pl), all.payload.end());
    std::memcpy(up, all.payload.data() + m * pl, pl);
    writeNode(page(p), h_.pageSize, E, lo);
    touch(p * P, P);
    right = allocatePage(Index);
    writeNode(page(right), h_.pageSize, E, hi);
    if (level == 0) {
      const uint32_t r = allocatePage(Index);
      Node& root = split_[0];
      root.n = 1;
      root.child.assign({p, right});
      root.payload.assign(up, up + pl);
      writeNode(page(r), h_.pageSize, E, root);
      key.root = r;
    }
  }
  return {};
}

void Table::treeErase(size_t k, const uint8_t* valueIn) {
  Key& key = h_.keys[k];
  const uint16_t E = key.entryLength;
  const size_t pl = E - 4u;
  const size_t P = h_.pageSize;
  uint8_t value[256];
  std::memcpy(value, valueIn, key.keyLength);
  treeChanged(k, true);
  path_.clear();
  bool found = false;
  for (uint32_t p = key.root; p != kNone;) {
    size_t i = search(k, p, value, found);
    path_.push_back({p, uint16_t(i)});
    if (found || leaf(p)) break;
    p = child(k, p, i);
  }
  if (!found) return;
  --key.entries;
  uint32_t p = path_.back().page;
  size_t i = path_.back().index;
  if (!leaf(p)) {
    // An interior entry takes the place of its predecessor, the last entry
    // of the left subtree's right-most leaf, which is then removed there.
    uint32_t q = child(k, p, i);
    while (!leaf(q)) {
      path_.push_back({q, count(q)});
      q = child(k, q, count(q));
    }
    path_.push_back({q, uint16_t(count(q) - 1)});
    std::memcpy(entry(k, p, i) + 4, entry(k, q, count(q) - 1) + 4, pl);
    touch(p * P + kIndexHeader + i * E + 4, pl);
    p = q;
    i = count(q) - 1;
  }
  const size_t n = count(p);
  uint8_t* at = entry(k, p, i);
  std::memmove(at, at + E, (n - i - 1) * E);
  std::memset(entry(k, p, n - 1), 0, E);
  put16(page(p) + kIndexCount, uint16_t(n - 1));
  touch(p * P + kIndexCount, kIndexHeader - kIndexCount + n * E);
  rebalance(k, path_, path_.size() - 1);
}

// Brings the page at path[level] back to at least minEntries by taking an
// entry from a sibling through the parent, or by merging it with a sibling
// and the entry between them; a merge may leave the parent short in turn.
void Table::rebalance(size_t k, std::vector<Step>& path, size_t level) {
  Key& key = h_.keys[k];
  const uint16_t E = key.entryLength;
  const size_t pl = E - 4u;
  const size_t P = h_.pageSize;
  for (;; --level) {
    const uint32_t p = path[level].page;
    if (level == 0) {
      if (count(p) == 0) {
        key.root = leaf(p) ? kNone : child(k, p, 0);
        freePage(p);
      }
      return;
    }
    if (count(p) >= key.minEntries) return;
    const uint32_t parent = path[level - 1].page;
    const size_t ci = path[level - 1].index, pn = count(parent);
    const uint32_t left = ci > 0 ? child(k, parent, ci - 1) : kNone;
    const uint32_t right = ci < pn ? child(k, parent, ci + 1) : kNone;
    Node node, sib;
    readNode(page(p), E, node);
    auto separator = [&](size_t s) { return entry(k, parent, s) + 4; };
    auto touchSeparator = [&](size_t s) { touch(parent * P + kIndexHeader + s * E + 4, pl); };
    if (left != kNone && count(left) > key.minEntries) {
      readNode(page(left), E, sib);
      // The separator comes down in front; the left sibling's last entry
      // goes up in its place.
      node.payload.insert(node.payload.begin(), separator(ci - 1), separator(ci - 1) + pl);
      node.child.insert(node.child.begin(), sib.child[sib.n]);
      ++node.n;
      std::memcpy(separator(ci - 1), sib.payload.data() + (sib.n - 1) * pl, pl);
      touchSeparator(ci - 1);
      --sib.n;
      sib.payload.resize(sib.n * pl);
      sib.child.resize(sib.n + 1);
      writeNode(page(left), h_.pageSize, E, sib);
      writeNode(page(p), h_.pageSize, E, node);
      touch(left * P, P);
      touch(p * P, P);
      return;
    }
    if (right != kNone && count(right) > key.minEntries) {
      readNode(page(right), E, sib);
      // The separator comes down at the end; the right sibling's first
      // entry goes up in its place.
      node.payload.insert(node.payload.end(), separator(ci), separator(ci) + pl);
      node.child.insert(node.child.end(), sib.child[0]);
      ++node.n;
      std::memcpy(separator(ci), sib.payload.data(), pl);
      touchSeparator(ci);
      sib.payload.erase(sib.payload.begin(), sib.payload.begin() + ptrdiff_t(pl));
      sib.child.erase(sib.child.begin());
      --sib.n;
      writeNode(page(right), h_.pageSize, E, sib);
      writeNode(page(p), h_.pageSize, E, node);
      touch(right * P, P);
      touch(p * P, P);
      return;
    }
    // Merge: left page + separator + right page into the left page.
    const bool withLeft = left != kNone;
    const uint32_t a = withLeft ? left : p, b = withLeft ? p : right;
    const size_t s = withLeft ? ci - 1 : ci;
    Node na, nb;
    readNode(page(a), E, na);
    readNode(page(b), E, nb);
    na.payload.insert(na.payload.end(), separator(s), separator(s) + pl);
    na.payload.insert(na.payload.end(), nb.payload.begin(), nb.payload.end());
    na.child.insert(na.child.end(), nb.child.begin(), nb.child.end());
    na.n += 1 + nb.n;
    writeNode(page(a), h_.pageSize, E, na);
    touch(a * P, P);
    freePage(b);
    // In the parent the separator goes; the pointer after it (to b) now
    // points to the merged page.
    if (s + 1 < pn) putWs32(entry(k, parent, s + 1), a);
    else putWs32(page(parent) + kIndexRightmost, a);
    uint8_t* at = entry(k, parent, s);
    std::memmove(at, at + E, (pn - s - 1) * E);
    std::memset(entry(k, parent, pn - 1), 0, E);
    put16(page(parent) + kIndexCount, uint16_t(pn - 1));
    touch(parent * P + kIndexCount, kIndexHeader - kIndexCount + pn * E);
  }
}

}  // namespace rt::btrieve
