/*
 * Finds a record's fields and keys by name, and reads, writes and compares fields through their
 * run-time descriptors. A descriptor gives the type, offset, size and places; the functions add
 * the offset to a raw record pointer and switch on the type. Casting to the field structs works at
 * any offset because those have alignment 1. Number reads and writes pass through Dec whatever the
 * stored form, and text written to a field other than STRING or GROUP is parsed and handed to
 * setFieldNumber.
 */
#include "runtime/data/layout.h"

#include "runtime/core/datetime.h"

#include <cctype>

namespace rt {

namespace {
bool equalNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// "DQ:Name" under the prefix "dq" gives "Name"; under another prefix the name stays whole, colon
// included, and so does not match a field called "Name".
std::string_view stripPrefix(std::string_view name, std::string_view prefix) {
  auto colon = name.find(':');
  if (colon != std::string_view::npos && equalNoCase(name.substr(0, colon), prefix))
    return name.substr(colon + 1);
  return name;
}
}  // namespace

int Layout::fieldIndex(std::string_view name) const {
  name = stripPrefix(name, prefix);
  for (size_t i = 0; i < fields.size(); ++i)
    if (equalNoCase(fields[i].name, name)) return int(i);
  return -1;
}

int Layout::keyIndex(std::string_view name) const {
  name = stripPrefix(name, prefix);
  for (size_t i = 0; i < keys.size(); ++i)
    if (equalNoCase(keys[i].name, name)) return int(i);
  return -1;
}

const FieldDesc& Layout::field(std::string_view name) const {
  int i = fieldIndex(name);
  if (i < 0) throw std::out_of_range("no field " + std::string(name) + " in " + label);
  return fields[size_t(i)];
}

// The label "Customers" with ext ".dat" gives "CUSTOMER.dat": only the label is cut and
// upper-cased.
std::string Layout::diskName(std::string_view ext) const {
  std::string n = label.substr(0, 8);
  for (auto& c : n) c = char(std::toupper(static_cast<unsigned char>(c)));
  return n + std::string(ext);
}

// DATE and TIME count as not numeric here although fieldNumber and setFieldNumber convert them, so
// fieldText prints them in branches of its own.
bool isNumeric(FieldType t) {
  switch (t) {
    case FieldType::Decimal:
    case FieldType::Long:
    case FieldType::Short:
    case FieldType::UShort:
    case FieldType::Byte:
      return true;
    default:
      return false;
  }
}

// DATE gives a day number and TIME a clock value; a STRING is parsed from its full width, blanks
// included, and a GROUP gives a default Dec.
Dec fieldNumber(const Layout&, const FieldDesc& f, const void* rec) {
  auto p = static_cast<const uint8_t*>(rec) + f.offset;
  switch (f.type) {
    case FieldType::Decimal: return bcd::decode(p, f.size, f.places);
    case FieldType::Long: return Dec(reinterpret_cast<const Long*>(p)->get());
    case FieldType::Short: return Dec(reinterpret_cast<const Short*>(p)->get());
    case FieldType::UShort: return Dec(reinterpret_cast<const UShort*>(p)->get());
    case FieldType::Byte: return Dec(int(*p));
    case FieldType::String:
      return Dec::parse(std::string_view(reinterpret_cast<const char*>(p), f.size));
    case FieldType::Date: return Dec(fromDateField(*reinterpret_cast<const Date*>(p)));
    case FieldType::Time: return Dec(fromTimeField(*reinterpret_cast<const Time*>(p)));
    default: return Dec();
  }
}

std::string fieldText(const Layout& l, const FieldDesc& f, const void* rec) {
  auto p = static_cast<const char*>(rec) + f.offset;
  if (f.type == FieldType::String || f.type == FieldType::Group)
    return std::string(trimRight(std::string_view(p, f.size)));
  if (isNumeric(f.type)) return fieldNumber(l, f, rec).str(f.places);
  // DATE and TIME: raw bytes as numbers; pictures format them properly.
  auto u = reinterpret_cast<const uint8_t*>(p);
  if (f.type == FieldType::Date) {
    const Date* d = reinterpret_cast<const Date*>(u);
    return std::to_string(d->year()) + "-" + std::to_string(d->month) + "-" + std::to_string(d->day);
  }
  // The other types have returned by now, so these four bytes are a TIME; a new FieldType would
  // need its own branch above.
  const Time* t = reinterpret_cast<const Time*>(u);
  return std::to_string(t->hours) + ":" + std::to_string(t->minutes) + ":" + std::to_string(t->seconds) +
         "." + std::to_string(t->hundredths);
}

// Each case checks the value before it writes, so a throw leaves the field's bytes as they were. A
// GROUP has no number form and is refused with logic_error.
void setFieldNumber(const FieldDesc& f, void* rec, const Dec& v) {
  auto p = static_cast<uint8_t*>(rec) + f.offset;
  switch (f.type) {
    case FieldType::Decimal:
      if (!bcd::encode(p, f.size, f.places, v)) throw FieldOverflow("value does not fit " + f.name);
      return;
    case FieldType::Long: reinterpret_cast<Long*>(p)->set(v); return;
    case FieldType::Short: reinterpret_cast<Short*>(p)->set(v); return;
    case FieldType::UShort: reinterpret_cast<UShort*>(p)->set(v); return;
    case FieldType::Byte: {
      auto q = v.toInt64();
      reinterpret_cast<Byte*>(p)->set(q);
      return;
    }
    case FieldType::String: {
      // Clipping the digits of a number would store a different number.
      std::string text = v.str(f.places);
      if (text.size() > f.size) throw FieldOverflow("value does not fit " + f.name);
      storeText(reinterpret_cast<char*>(p), f.size, text);
      return;
    }
    case FieldType::Date: {
      auto day = v.toInt64();
      Date d = toDateField(day);
      // Converting back and comparing catches a day number the four-byte form cannot represent.
      // Zero skips the test because it stands for "no date".
      if (day != 0 && fromDateField(d) != day) throw FieldOverflow("not a day number for " + f.name);
      *reinterpret_cast<Date*>(p) = d;
      return;
    }
    case FieldType::Time: {
      auto clock = v.toInt64();
      Time t = toTimeField(clock);
      if (clock != 0 && fromTimeField(t) != clock) throw FieldOverflow("not a clock value for " + f.name);
      *reinterpret_cast<Time*>(p) = t;
      return;
    }
    default:
      throw std::logic_error("field " + f.name + " is not numeric");
  }
}

// Text for any other type goes through Dec::parse, so a DATE takes a day number, the form
// fieldNumber returns, and not a written-out date.
void setFieldText(const FieldDesc& f, void* rec, std::string_view v) {
  if (f.type == FieldType::String || f.type == FieldType::Group) {
    storeText(static_cast<char*>(rec) + f.offset, f.size, v);
    return;
  }
  setFieldNumber(f, rec, Dec::parse(v));
}

namespace {
template <class T>
int cmp(const T& x, const T& y) {
  return x < y ? -1 : (y < x ? 1 : 0);
}
}  // namespace

// Returns -1, 0 or 1 for the same field in two records, ordering by the decoded value; only a
// GROUP is compared as raw bytes.
int compareField(const FieldDesc& f, const void* a, const void* b) {
  auto pa = static_cast<const uint8_t*>(a) + f.offset;
  auto pb = static_cast<const uint8_t*>(b) + f.offset;
  switch (f.type) {
    case FieldType::String:
      return compareText(std::string_view(reinterpret_cast<const char*>(pa), f.size),
                         std::string_view(reinterpret_cast<const char*>(pb), f.size));
    case FieldType::Decimal:
      // Both sides have the same places, so the mantissas order the values.
      if (f.size <= 9) return cmp(bcd::decodeInt(pa, f.size), bcd::decodeInt(pb, f.size));
      // Decoding with 0 places leaves out the scaling: 1.50 and 1.25 compare as 150 and 125.
      return cmp(bcd::decode(pa, f.size, 0), bcd::decode(pb, f.size, 0));
    case FieldType::Long: return cmp(reinterpret_cast<const Long*>(pa)->get(), reinterpret_cast<const Long*>(pb)->get());
    case FieldType::Short: return cmp(reinterpret_cast<const Short*>(pa)->get(), reinterpret_cast<const Short*>(pb)->get());
    case FieldType::UShort:
      return cmp(reinterpret_cast<const UShort*>(pa)->get(), reinterpret_cast<const UShort*>(pb)->get());
    case FieldType::Byte: return cmp(*pa, *pb);
    // A DATE stores its day first, so comparing raw bytes would put 2 January after 1 December of
    // the same year; day numbers avoid that.
    case FieldType::Date:
      return cmp(fromDateField(*reinterpret_cast<const Date*>(pa)), fromDateField(*reinterpret_cast<const Date*>(pb)));
    case FieldType::Time:
      return cmp(fromTimeField(*reinterpret_cast<const Time*>(pa)), fromTimeField(*reinterpret_cast<const Time*>(pb)));
    case FieldType::Group: {
      // Trailing blanks count here, unlike in a STRING, and bytes compare as unsigned values.
      int c = std::memcmp(pa, pb, f.size);
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
  }
  return 0;
}

}  // namespace rt
