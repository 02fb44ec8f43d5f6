/*
 * Finds a field type by its name and decides whether a stored layout matches the declared one. The
 * comparison stops at the first difference, which it describes in why; differing names of fields
 * or keys do not count as one.
 */
#include "runtime/files/stored_layout.h"

namespace rt {

// Relies on the enumerators running without gaps from 0 to Group; out is left alone when no name
// matches.
bool fieldTypeNamed(const std::string& name, FieldType& out) {
  for (int t = 0; t <= int(FieldType::Group); ++t)
    if (name == fieldTypeName(FieldType(t))) {
      out = FieldType(t);
      return true;
    }
  return false;
}

bool sameLayout(const Layout& a, const Layout& b, std::string& why) {
  if (a.size != b.size) {
    why = "record size " + std::to_string(a.size) + " stored, " + std::to_string(b.size) + " declared";
    return false;
  }
  if (a.fields.size() != b.fields.size()) {
    why = std::to_string(a.fields.size()) + " fields stored, " + std::to_string(b.fields.size()) + " declared";
    return false;
  }
  for (size_t i = 0; i < a.fields.size(); ++i) {
    const auto &x = a.fields[i], &y = b.fields[i];
    if (x.type != y.type || x.offset != y.offset || x.size != y.size || x.places != y.places) {
      why = "field " + std::to_string(i + 1) + " (" + y.name + ") differs";
      return false;
    }
  }
  if (a.keys.size() != b.keys.size()) {
    why = std::to_string(a.keys.size()) + " keys stored, " + std::to_string(b.keys.size()) + " declared";
    return false;
  }
  for (size_t i = 0; i < a.keys.size(); ++i) {
    const auto &x = a.keys[i], &y = b.keys[i];
    // Differing component counts make same false at once, which keeps the loop below from indexing
    // past the shorter list.
    bool same = x.flags == y.flags && x.components.size() == y.components.size();
    for (size_t c = 0; same && c < x.components.size(); ++c)
      same = x.components[c].field == y.components[c].field &&
             x.components[c].descending == y.components[c].descending;
    if (!same) {
      why = "key " + std::to_string(i + 1) + " (" + y.name + ") differs";
      return false;
    }
  }
  return true;
}

}  // namespace rt
