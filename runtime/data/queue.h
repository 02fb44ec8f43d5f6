// Queues: in-memory lists of fixed-layout entries with one entry buffer.
//
// A program fills `buf` and adds it, or reads an entry into `buf` by its
// position (1-based), changes it and puts it back. Entries are packed
// structs of field types, so they copy byte for byte.
#pragma once

#include "runtime/data/layout.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <vector>

namespace rt {

namespace detail {
// A sort order over entries of a layout: "+FLDQ:Name", "-FLDQ:No", "Name".
struct QueueOrder {
  struct Part {
    const FieldDesc* field;
    bool descending;
  };
  std::vector<Part> parts;
  // Throws std::invalid_argument for a name that is not a field.
  QueueOrder(const Layout& l, std::initializer_list<std::string_view> fields);
  // Generic comparison of two entries over the parts: <0, 0, >0.
  int compare(const void* a, const void* b) const;
};
}  // namespace detail

template <class E>
class Queue {
  static_assert(std::is_trivially_copyable_v<E> && alignof(E) == 1,
                "queue entries are packed structs of field types");

 public:
  E buf{};

  // Appends a copy of buf.
  void add() {
    items_.push_back(buf);
    ptr_ = items_.size();
  }
  // Inserts a copy of buf at pos; a position past the end (or 0) appends.
  void add(size_t pos) {
    if (pos == 0 || pos > items_.size()) return add();
    items_.insert(items_.begin() + std::ptrdiff_t(pos - 1), buf);
    ptr_ = pos;
  }
  // Copies entry pos into buf. False, buf unchanged, when out of range.
  bool get(size_t pos) {
    if (pos == 0 || pos > items_.size()) return false;
    buf = items_[pos - 1];
    ptr_ = pos;
    return true;
  }
  // Replaces the entry last read or added with buf; false when there is none.
  bool put() {
    if (ptr_ == 0 || ptr_ > items_.size()) return false;
    items_[ptr_ - 1] = buf;
    return true;
  }
  // Deletes the entry last read or added; false when there is none.
  bool del() { return del(ptr_); }
  bool del(size_t pos) {
    if (pos == 0 || pos > items_.size()) return false;
    items_.erase(items_.begin() + std::ptrdiff_t(pos - 1));
    // The pointer no longer names an entry once its entry is gone; entries
    // after the removed one move down by one.
    if (ptr_ == pos) ptr_ = 0;
    else if (ptr_ > pos) --ptr_;
    return true;
  }
  size_t records() const { return items_.size(); }
  size_t pointer() const { return ptr_; }
  void free() {
    items_.clear();
    ptr_ = 0;
  }

  const E& at(size_t pos) const { return items_.at(pos - 1); }
  E& at(size_t pos) { return items_.at(pos - 1); }
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

  // Reorders the entries in place: the entry at from[p] (0-based) moves to
  // place p. Throws std::invalid_argument, changing nothing, unless `from`
  // names each place once. Like a sort, it leaves the pointer naming no
  // entry.
  void reorder(const std::vector<uint32_t>& from) {
    std::vector<bool> moved(from.size());
    bool whole = from.size() == items_.size();
    for (size_t i = 0; whole && i < from.size(); ++i) {
      whole = from[i] < from.size() && !moved[from[i]];
      if (whole) moved[from[i]] = true;
    }
    if (!whole) throw std::invalid_argument("reorder needs each place once");
    moved.assign(from.size(), false);
    for (size_t p = 0; p < from.size(); ++p) {
      if (moved[p]) continue;
      // Follows the cycle through p: each place takes its entry, the last
      // one the entry first lifted out.
      E held = items_[p];
      size_t at = p;
      for (size_t next = from[at]; next != p; at = next, next = from[at]) {
        items_[at] = items_[next];
        moved[at] = true;
      }
      items_[at] = held;
      moved[at] = true;
    }
    ptr_ = 0;
  }
  // Stable sort with a caller's order.
  template <class Less>
  void sort(Less less) {
    std::stable_sort(items_.begin(), items_.end(), less);
    ptr_ = 0;
  }
  // Stable sort on fields of the entry layout, each ascending unless
  // written with a leading '-'.
  void sort(const Layout& l, std::initializer_list<std::string_view> fields) {
    if (l.size != sizeof(E)) throw std::invalid_argument("layout does not describe this queue's entries");
    detail::QueueOrder order(l, fields);
    sort([&order](const E& a, const E& b) { return order.compare(&a, &b) < 0; });
  }

 private:
  std::vector<E> items_;
  size_t ptr_ = 0;
};

}  // namespace rt
