/*
 * Builds sortable key strings from the raw fields of a record buffer. encodeKey walks the key's
 * components, putField picks the encoding for each field type, and the bytes of a descending
 * component are inverted once they are complete. keyBlank tests the same components directly in
 * the record, without encoding them. keyAboveAll sizes its bound with maxEncodedSize, so a longer
 * encoding in putField needs a matching change there.
 */
#include "runtime/files/keycodec.h"

#include "runtime/data/fields.h"

#include <cctype>

namespace rt {

namespace {

// Most significant byte first, so that byte order is unsigned numeric order; bits above the given
// width are dropped.
void putBigEndian(std::string& out, uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(char(uint8_t(v >> (8 * i))));
}

// Text without its trailing blanks; a zero byte is escaped as 00 01 and the
// end marked by 00 00, so "AB" sorts before "AB" followed by anything.
void putText(std::string& out, const char* p, size_t n, bool noCase) {
  while (n > 0 && p[n - 1] == ' ') --n;
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(p[i]);
    // With the escape, "A" gives 41 00 00 and "A" plus a zero byte gives 41 00 01 00 00: the third
    // byte puts the shorter text first.
    if (c == 0) {
      out.push_back('\0');
      out.push_back('\1');
      continue;
    }
    out.push_back(char(noCase ? std::toupper(c) : c));
  }
  out.push_back('\0');
  out.push_back('\0');
}

// Packed decimal: a sign byte (0 negative, 1 otherwise), then the digits
// two to a byte; a negative value's digits are complemented to 9 so that a
// larger magnitude sorts lower. Minus zero is zero.
void putDecimal(std::string& out, const uint8_t* p, size_t bytes) {
  // The last half-byte holds the sign, so 3 bytes carry 5 digits. The digit buffer is enough for
  // fields of up to 16 bytes.
  size_t nd = 2 * bytes - 1;
  uint8_t digits[32];
  bool any = false;
  for (size_t i = 0; i < nd; ++i) {
    uint8_t nib = (i % 2 == 0) ? (p[i / 2] >> 4) : (p[i / 2] & 0x0F);
    digits[i] = nib > 9 ? 0 : nib;
    any = any || digits[i] != 0;
  }
  uint8_t sign = p[bytes - 1] & 0x0F;
  bool neg = any && (sign == 0xD || sign == 0xB);
  out.push_back(neg ? '\0' : '\1');
  // For 3 bytes, -1.25 (digits 00125) becomes 00 99 87 40 and -12.50 (01250) becomes 00 98 74 90,
  // which sorts lower. The digit count is odd, so the last low half is padding and stays 0 for
  // either sign.
  for (size_t i = 0; i < nd; i += 2) {
    uint8_t hi = neg ? uint8_t(9 - digits[i]) : digits[i];
    uint8_t lo = 0;
    if (i + 1 < nd) lo = neg ? uint8_t(9 - digits[i + 1]) : digits[i + 1];
    out.push_back(char((hi << 4) | lo));
  }
}

void putField(std::string& out, const FieldDesc& f, const uint8_t* rec, bool noCase) {
  const uint8_t* p = rec + f.offset;
  switch (f.type) {
    case FieldType::String:
      putText(out, reinterpret_cast<const char*>(p), f.size, noCase);
      return;
    case FieldType::Decimal: putDecimal(out, p, f.size); return;
    case FieldType::Long:
      // The offset moves the signed range onto the unsigned one: the lowest value becomes 0, -1
      // becomes 7FFFFFFF and 0 becomes 80000000.
      putBigEndian(out, uint64_t(reinterpret_cast<const Long*>(p)->get() + (int64_t(1) << 31)), 4);
      return;
    case FieldType::Short:
      putBigEndian(out, uint64_t(reinterpret_cast<const Short*>(p)->get() + (1 << 15)), 2);
      return;
    case FieldType::UShort: putBigEndian(out, reinterpret_cast<const UShort*>(p)->get(), 2); return;
    case FieldType::Byte: out.push_back(char(*p)); return;
    case FieldType::Date:
      putBigEndian(out, uint64_t(fromDateField(*reinterpret_cast<const Date*>(p))), 4);
      return;
    case FieldType::Time:
      putBigEndian(out, uint64_t(fromTimeField(*reinterpret_cast<const Time*>(p))), 4);
      return;
    case FieldType::Group: out.append(reinterpret_cast<const char*>(p), f.size); return;
  }
}

size_t maxEncodedSize(const FieldDesc& f) {
  switch (f.type) {
    // Worst case: every byte is zero and takes two, plus the end mark.
    case FieldType::String: return 2 * f.size + 2;
    case FieldType::Decimal: return f.size + 1;
    case FieldType::Date:
    case FieldType::Time: return 4;
    default: return f.size;
  }
}

}  // namespace

void encodeKey(const Layout& l, const KeyDesc& k, const void* rec, std::string& out) {
  out.clear();
  auto r = static_cast<const uint8_t*>(rec);
  for (const auto& c : k.components) {
    size_t start = out.size();
    putField(out, l.fields[size_t(c.field)], r, k.noCase());
    // The end mark is inverted too: "A" becomes BE FF FF and "AB" BE BD FF FF, so the longer text
    // now comes first.
    if (c.descending)
      for (size_t i = start; i < out.size(); ++i) out[i] = char(~uint8_t(out[i]));
  }
}

bool keyBlank(const Layout& l, const KeyDesc& k, const void* rec) {
  auto r = static_cast<const uint8_t*>(rec);
  for (const auto& c : k.components) {
    const FieldDesc& f = l.fields[size_t(c.field)];
    const uint8_t* p = r + f.offset;
    switch (f.type) {
      case FieldType::String:
        if (!isBlank(std::string_view(reinterpret_cast<const char*>(p), f.size))) return false;
        break;
      case FieldType::Group: {
        // A group counts as blank when it is all blanks or all zero bytes; a mixture of the two
        // does not.
        bool blanks = true, zeros = true;
        for (size_t i = 0; i < f.size; ++i) {
          blanks = blanks && p[i] == ' ';
          zeros = zeros && p[i] == 0;
        }
        if (!blanks && !zeros) return false;
        break;
      }
      default:
        if (!fieldNumber(l, f, r).isZero()) return false;
    }
  }
  return true;
}

std::string keyAboveAll(const Layout& l, const KeyDesc& k) {
  // The extra byte is needed because a descending component can itself be all FF: a descending
  // Byte of 0 encodes as FF, and only the longer FF FF sorts above it.
  size_t n = 1;
  for (const auto& c : k.components) n += maxEncodedSize(l.fields[size_t(c.field)]);
  return std::string(n, char(0xFF));
}

}  // namespace rt
