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
    if (l.fieldIndex(f.name) >= 0) throw std::invalid_argument("field " + f.name + " of " + l.label + " given twice");
    f.offset = l.size;
    l.size += f.size;
    l.fields.push_back(std::move(f));
  }
  return l;
}

EntryQueue::EntryQueue(Layout layout) : layout_(std::move(layout)), blank_(layout_.size, '\0') {
  for (const FieldDesc& f : layout_.fields) {
    if (f.type == FieldType::String) std::fill_n(blank_.begin() + f.offset, f.size, ' ');
    else if (f.type == FieldType::Decimal) setFieldNumber(f, blank_.data(), Dec(0));
  }
  buf_ = blank_;
}

void EntryQueue::sort(const std::vector<std::string>& fields) {
  ptr_ = 0;
  struct Part {
    const FieldDesc* field;
    bool descending;
  };
  std::vector<Part> parts;
  for (std::string_view name : fields) {
    bool descending = !name.empty() && name[0] == '-';
    if (!name.empty() && (name[0] == '-' || name[0] == '+')) name.remove_prefix(1);
    int i = layout_.fieldIndex(name);
    if (i < 0) throw std::invalid_argument("no field " + std::string(name) + " in " + layout_.label);
    parts.push_back({&layout_.fields[size_t(i)], descending});
  }
  if (parts.empty() || records() < 2) return;
  // Entries are sorted as positions, then moved once: an entry whose size
  // is known only at run time cannot be a std::sort element.
  const size_t n = layout_.size;
  const char* base = data_.data();
  std::vector<uint32_t> idx(records());
  for (uint32_t i = 0; i < idx.size(); ++i) idx[i] = i;
  std::stable_sort(idx.begin(), idx.end(), [&](uint32_t a, uint32_t b) {
    for (const Part& p : parts) {
      int c = compareField(*p.field, base + a * n, base + b * n);
      if (c != 0) return p.descending ? c > 0 : c < 0;
    }
    return false;
  });
  std::vector<char> sorted(data_.size());
  for (size_t i = 0; i < idx.size(); ++i) std::copy_n(base + size_t(idx[i]) * n, n, sorted.data() + i * n);
  data_.swap(sorted);
}

}  // namespace rt
