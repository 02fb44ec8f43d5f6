/*
 * Builds gapless record layouts at run time and sorts the fixed-size entries stored under them.
 * The constructor prepares one blank entry from the layout, which clear() later copies, and sort()
 * rearranges whole entries in a single flat byte array.
 */
#include "runtime/data/entry_queue.h"

#include <cstdint>
#include <stdexcept>

namespace rt {

Layout packedLayout(std::string label, std::string prefix, std::vector<FieldDesc> fields) {
  Layout l;
  l.label = std::move(label);
  l.prefix = std::move(prefix);
  for (FieldDesc& f : fields) {
    if (f.size == 0) throw std::invalid_argument("field " + f.name + " of " + l.label + " has no size");
    // fieldIndex ignores case and sees only the fields already pushed, so "A" followed by "a" is
    // refused.
    if (l.fieldIndex(f.name) >= 0) throw std::invalid_argument("field " + f.name + " of " + l.label + " given twice");
    f.offset = l.size;
    l.size += f.size;
    l.fields.push_back(std::move(f));
  }
  return l;
}

EntryQueue::EntryQueue(Layout layout) : layout_(std::move(layout)), blank_(layout_.size, '\0') {
  for (const FieldDesc& f : layout_.fields) {
    // A packed zero needs its sign nibble, so it is encoded; the integer types are already zero as
    // zero bytes.
    if (f.type == FieldType::String) std::fill_n(blank_.begin() + f.offset, f.size, ' ');
    else if (f.type == FieldType::Decimal) setFieldNumber(f, blank_.data(), Dec(0));
  }
  buf_ = blank_;
}

void EntryQueue::sort(const std::function<void(const char* entry, std::string& key)>& keyOf) {
  // Positions change below, so put() returns false until the next get() or add().
  ptr_ = 0;
  const size_t count = records(), n = layout_.size;
  if (count < 2) return;
  const char* base = data_.data();
  std::vector<std::string> keys(count);
  for (size_t i = 0; i < count; ++i) keyOf(base + i * n, keys[i]);
  // Entries are sorted as positions, then moved once: an entry whose size
  // is known only at run time cannot be a std::sort element.
  std::vector<uint32_t> idx(count);
  for (uint32_t i = 0; i < idx.size(); ++i) idx[i] = i;
  std::stable_sort(idx.begin(), idx.end(), [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
  std::vector<char> sorted(data_.size());
  for (size_t i = 0; i < count; ++i) std::copy_n(base + size_t(idx[i]) * n, n, sorted.data() + i * n);
  data_.swap(sorted);
}

}  // namespace rt
