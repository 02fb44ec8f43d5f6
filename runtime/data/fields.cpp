/*
 * Compares and fills blank-padded text, packs decimals into BCD and unpacks them, and converts
 * dates and times between field bytes and plain numbers. Decimals take one of two paths: those
 * that fit 64 bits can use the inline integer codec, the others go through big integers and a
 * digit string. Both paths must agree on the byte format, since a field written by one may be read
 * by the other.
 */
#include "runtime/data/fields.h"

#include "runtime/core/datetime.h"

#include <cctype>

namespace rt {

const char* fieldTypeName(FieldType t) {
  switch (t) {
    case FieldType::String: return "STRING";
    case FieldType::Decimal: return "DECIMAL";
    case FieldType::Long: return "LONG";
    case FieldType::Short: return "SHORT";
    case FieldType::UShort: return "USHORT";
    case FieldType::Byte: return "BYTE";
    case FieldType::Date: return "DATE";
    case FieldType::Time: return "TIME";
    case FieldType::Group: return "GROUP";
  }
  return "?";
}

int compareText(std::string_view a, std::string_view b) {
  a = trimRight(a);
  b = trimRight(b);
  int c = a.compare(b);
  // compare() may return any positive or negative number, so it is brought to -1, 0 or 1 here.
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int compareTextNoCase(std::string_view a, std::string_view b) {
  a = trimRight(a);
  b = trimRight(b);
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // toupper() accepts only unsigned char values and EOF; a char above 127 may be negative, hence
    // the cast.
    int x = std::toupper(static_cast<unsigned char>(a[i]));
    int y = std::toupper(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool isBlank(std::string_view s) {
  for (char c : s)
    if (c != ' ') return false;
  // Empty text counts as blank, a zero byte does not.
  return true;
}

void storeText(char* dst, size_t n, std::string_view s) {
  size_t k = std::min(n, s.size());
  if (k) std::memcpy(dst, s.data(), k);  // an empty view may carry a null pointer
  if (k < n) std::memset(dst + k, ' ', n - k);
}

namespace bcd {

namespace {
using detail::kMinus;
using detail::kPlus;

void writeDigits(uint8_t* dst, size_t bytes, const std::string& digits, bool neg) {
  // nibble i (0-based, most significant first) of 2*bytes nibbles; the last is the sign
  size_t nibbles = 2 * bytes;
  size_t nd = nibbles - 1;
  // The digits must already be known to fit, or this subtraction wraps. A negative "123" in 3
  // bytes has 5 digit places, so 2 leading zeros, and becomes 00 12 3D.
  size_t lead = nd - digits.size();
  for (size_t i = 0; i < nibbles; ++i) {
    uint8_t nib;
    if (i == nibbles - 1) nib = neg ? kMinus : kPlus;
    else if (i < lead) nib = 0;
    else nib = uint8_t(digits[i - lead] - '0');
    // The high nibble overwrites the whole byte and the low one is added to it, so the nibbles
    // must be written in this order.
    if (i % 2 == 0) dst[i / 2] = uint8_t(nib << 4);
    else dst[i / 2] |= nib;
  }
}
}  // namespace

bool encode(uint8_t* dst, size_t bytes, int places, const Dec& v) {
  if (places == 0 && v.isWhole() && bytes <= 9) {
    const auto& r = v.rational();
    auto num = boost::multiprecision::numerator(r);
    // The range is checked first so that the conversion to int64_t cannot overflow. Larger numbers
    // go on to the digit count below, which refuses them, as 9 bytes hold 17 digits.
    if (num >= -999999999999999999LL && num <= 999999999999999999LL)
      return encodeInt(dst, bytes, num.convert_to<int64_t>());
  }
  Dec::Int q = v.scaledInt(places);
  bool neg = q < 0;
  if (neg) q = -q;
  std::string digits = q.str();
  // Digits are counted after rounding: 9.996 with 2 places becomes 1000, four digits, and does not
  // fit 2 bytes, which hold three.
  if (digits.size() > 2 * bytes - 1) return false;
  writeDigits(dst, bytes, digits, neg && q != 0);
  return true;
}

Dec decode(const uint8_t* src, size_t bytes, int places) {
  // 9 bytes are at most 17 digits, which an int64_t holds; 10 bytes may be 19 nines, which it does
  // not.
  if (bytes <= 9) {
    int64_t m = decodeInt(src, bytes);
    return places > 0 ? Dec::scaled(Dec::Int(m), unsigned(places)) : Dec(m);
  }
  size_t nibbles = 2 * bytes;
  std::string digits;
  digits.reserve(nibbles);
  for (size_t i = 0; i + 1 < nibbles; ++i) {
    uint8_t nib = (i % 2 == 0) ? (src[i / 2] >> 4) : (src[i / 2] & 0x0F);
    digits.push_back(char('0' + (nib > 9 ? 0 : nib)));
  }
  Dec::Int m = digitsToInt(digits);
  uint8_t sign = src[bytes - 1] & 0x0F;
  if (sign == kMinus || sign == 0xB) m = -m;
  return places > 0 ? Dec::scaled(m, unsigned(places)) : Dec(m);
}

}  // namespace bcd

// ---------------------------------------------------------- dates, times ----

Date toDateField(int64_t day) {
  Date d;
  int y, m, dd;
  ymd(day, y, m, dd);
  // A year of 0 leaves d at its zero bytes, which stand for no date.
  if (y != 0) d.setYmd(y, m, dd);
  return d;
}

int64_t fromDateField(const Date& d) { return dayNumber(d.year(), d.month, d.day); }

Time toTimeField(int64_t clock) {
  Time t;
  int h, m, s, hs;
  hms(clock, h, m, s, hs);
  t.hours = uint8_t(h);
  t.minutes = uint8_t(m);
  t.seconds = uint8_t(s);
  t.hundredths = uint8_t(hs);
  return t;
}

int64_t fromTimeField(const Time& t) {
  // Tested before clockValue() is called, so that zero bytes read back as 0.
  if (t.hours == 0 && t.minutes == 0 && t.seconds == 0 && t.hundredths == 0) return 0;
  return clockValue(t.hours, t.minutes, t.seconds, t.hundredths);
}

}  // namespace rt
