// Record layout descriptors: what generic code (drivers, browses, dumps,
// messages) knows of a record. A layout is declared once next to its struct:
//
//   struct DbFilesRec { rt::String<40> FileName; rt::Decimal<2> FileNo; ... };
//   const rt::Layout& dbFilesLayout() {
//     static const rt::Layout l = rt::LayoutBuilder<DbFilesRec>("DbFiles", "DBF")
//         .field("FileName", &DbFilesRec::FileName)
//         .field("FileNo", &DbFilesRec::FileNo)
//         .key("ByFileName", {"FileName"}, rt::KeyUnique)
//         .build();
//     return l;
//   }
#pragma once

#include "runtime/data/fields.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

struct FieldDesc {
  std::string name;  // label without prefix: "FileName"
  FieldType type;
  uint32_t offset;   // from 0
  uint32_t size;     // bytes
  int places = 0;    // DECIMAL places
};

enum KeyFlags : unsigned {
  KeyDup = 0,           // duplicates allowed
  KeyUnique = 1,        // no two records with the same value
  KeyNoCase = 2,        // letters compared without regard to case
  KeyOptional = 4,      // records whose key fields are all blank are left out
  KeyPrimary = 8,
};

struct KeyComponent {
  int field;               // index into Layout::fields
  bool descending = false;
};

struct KeyDesc {
  std::string name;        // label without prefix: "ByFileName"
  std::vector<KeyComponent> components;
  unsigned flags = KeyDup;
  bool unique() const { return flags & KeyUnique; }
  bool noCase() const { return flags & KeyNoCase; }
  bool optional() const { return flags & KeyOptional; }
};

struct Layout {
  std::string label;   // "DbFiles"
  std::string prefix;  // "DBF"
  uint32_t size = 0;   // record bytes
  std::vector<FieldDesc> fields;
  std::vector<KeyDesc> keys;

  // Index of a field by its label, with or without the prefix
  // ("FileName" or "DBF:FileName", case-insensitive); -1 when unknown.
  int fieldIndex(std::string_view name) const;
  int keyIndex(std::string_view name) const;
  const FieldDesc& field(std::string_view name) const;  // throws when unknown
  // "DBF:FileName"
  std::string qualified(const FieldDesc& f) const { return prefix + ":" + f.name; }
  // The disk name of the Conventions: first eight characters of the label
  // in upper case, plus the extension.
  std::string diskName(std::string_view ext = ".qzl") const;
};

// Reading and writing a field of a record buffer generically. A DATE field
// reads as its day number and a TIME field as its clock value.
Dec fieldNumber(const Layout& l, const FieldDesc& f, const void* rec);
std::string fieldText(const Layout& l, const FieldDesc& f, const void* rec);  // trailing blanks cut
// Stores a number (rounded to the field's places; into a STRING field as its
// plain text, into DATE and TIME fields as a day number and clock value).
// Throws FieldOverflow when it does not fit; the record is unchanged then.
void setFieldNumber(const FieldDesc& f, void* rec, const Dec& v);
// Stores text: into a STRING field as text, into a numeric field as the
// number the text starts with.
void setFieldText(const FieldDesc& f, void* rec, std::string_view v);
bool isNumeric(FieldType t);
// The generic order of one field in two records: text ignoring trailing
// blanks (case kept), numbers by value, dates and times in time order,
// groups byte by byte. Returns <0, 0 or >0.
int compareField(const FieldDesc& f, const void* a, const void* b);

template <class Rec>
class LayoutBuilder {
 public:
  LayoutBuilder(std::string label, std::string prefix) {
    l_.label = std::move(label);
    l_.prefix = std::move(prefix);
    l_.size = sizeof(Rec);
  }
  template <class T>
  LayoutBuilder& field(std::string name, T Rec::*member) {
    static const Rec probe{};
    auto off = uint32_t(reinterpret_cast<const char*>(&(probe.*member)) -
                        reinterpret_cast<const char*>(&probe));
    l_.fields.push_back({std::move(name), FieldTraits<T>::type, off, uint32_t(sizeof(T)),
                         FieldTraits<T>::places});
    return *this;
  }
  // A run of bytes declared as a group (e.g. a reserved area).
  LayoutBuilder& group(std::string name, uint32_t offset, uint32_t size) {
    l_.fields.push_back({std::move(name), FieldType::Group, offset, size, 0});
    return *this;
  }
  // Components by field label; a leading '-' means descending.
  LayoutBuilder& key(std::string name, std::initializer_list<std::string_view> comps,
                     unsigned flags = KeyDup) {
    KeyDesc k;
    k.name = std::move(name);
    k.flags = flags;
    for (auto c : comps) {
      bool desc = !c.empty() && c[0] == '-';
      if (desc) c.remove_prefix(1);
      int i = l_.fieldIndex(c);
      if (i < 0) throw std::logic_error("key component not a field: " + std::string(c));
      k.components.push_back({i, desc});
    }
    l_.keys.push_back(std::move(k));
    return *this;
  }
  Layout build() const { return l_; }

 private:
  Layout l_;
};

}  // namespace rt
