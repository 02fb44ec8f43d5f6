/*
 * Turns a list of field names into a sort order, then compares two entries part by part until one
 * differs.
 */
#include "runtime/data/queue.h"

#include <string>

namespace rt {
namespace detail {

QueueOrder::QueueOrder(const Layout& l, std::initializer_list<std::string_view> fields) {
  for (auto name : fields) {
    bool descending = false;
    if (!name.empty() && (name[0] == '+' || name[0] == '-')) {
      descending = name[0] == '-';
      name.remove_prefix(1);
    }
    int i = l.fieldIndex(name);
    if (i < 0) throw std::invalid_argument("no field " + std::string(name) + " in " + l.label);
    // Points into the layout's own field list, so the layout must outlive this order unchanged.
    parts.push_back({&l.fields[size_t(i)], descending});
  }
}

int QueueOrder::compare(const void* a, const void* b) const {
  for (const auto& p : parts) {
    int c = compareField(*p.field, a, b);
    if (c != 0) return p.descending ? -c : c;
  }
  return 0;
}

}  // namespace detail
}  // namespace rt
