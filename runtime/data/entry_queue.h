// Queues whose entry layout is known only at run time (a report's display
// queue, built from its description): entries are `layout.size` bytes
// each, read and written through the layout's fields.
//
//   rt::EntryQueue q(rt::packedLayout("DisplayQ", "DQ",
//                                     {{"Name", rt::FieldType::String, 0, 20},
//                                      {"Total", rt::FieldType::Decimal, 0, 7, 2}}));
//   q.clear();
//   rt::setFieldText(q.layout().field("Name"), q.buf(), "Smith");
//   q.add();
//   q.sort([&](const char* e, std::string& key) { rt::encodeKey(q.layout(), byName, e, key); });
//   for (size_t i = 1; i <= q.records(); ++i) ... q.at(i) ...
#pragma once

#include "runtime/data/layout.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace rt {

// A layout made at run time: the fields one after the other in the order
// given, with no gaps (the offsets given are replaced). Throws
// std::invalid_argument for a field of no size or a name given twice.
Layout packedLayout(std::string label, std::string prefix, std::vector<FieldDesc> fields);

class EntryQueue {
 public:
  explicit EntryQueue(Layout layout);

  const Layout& layout() const { return layout_; }
  char* buf() { return buf_.data(); }
  const char* buf() const { return buf_.data(); }
  // Clears the buffer: text blank, numbers zero.
  void clear() { buf_ = blank_; }

  // Appends a copy of the buffer.
  void add() {
    data_.insert(data_.end(), buf_.begin(), buf_.end());
    ptr_ = records();
  }
  // Copies entry pos (from 1) into the buffer; false when out of range.
  bool get(size_t pos) {
    if (pos == 0 || pos > records()) return false;
    std::copy_n(at(pos), layout_.size, buf_.data());
    ptr_ = pos;
    return true;
  }
  // Replaces the entry last read or added; false when there is none.
  bool put() {
    if (ptr_ == 0 || ptr_ > records()) return false;
    std::copy(buf_.begin(), buf_.end(), data_.begin() + std::ptrdiff_t((ptr_ - 1) * layout_.size));
    return true;
  }
  size_t records() const { return layout_.size ? data_.size() / layout_.size : 0; }
  void free() {
    data_.clear();
    data_.shrink_to_fit();
    ptr_ = 0;
  }
  const char* at(size_t pos) const { return data_.data() + (pos - 1) * layout_.size; }

  // Stable sort on keys: keyOf writes an entry's key into its second
  // argument, and the entries go into the byte order of their keys
  // (shorter first on a tie). Keys are made once per entry, so an
  // order-preserving encoding (runtime/files/keycodec.h) sorts a million
  // entries in a fraction of the time comparing their fields would take.
  void sort(const std::function<void(const char* entry, std::string& key)>& keyOf);

 private:
  Layout layout_;
  std::string blank_, buf_;
  std::vector<char> data_;
  size_t ptr_ = 0;
};

}  // namespace rt
