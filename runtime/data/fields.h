// Byte-exact field types of records and queue entries.
//
// Every type here has alignment 1 and exactly the size it stores, so a record
// struct made of them has sizeof equal to its documented record size and can
// be copied byte for byte (into a file, a queue entry or a text field).
#pragma once

#include "runtime/core/decimal.h"

#include <algorithm>
#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rt {

enum class FieldType : uint8_t {
  String,   // fixed-length text, blank padded
  Decimal,  // signed packed BCD: 2b-1 digits and a sign nibble
  Long,     // signed 32-bit, low byte first
  Short,    // signed 16-bit, low byte first
  UShort,   // unsigned 16-bit, low byte first
  Byte,     // unsigned 8-bit
  Date,     // day, month, year (2 bytes, low byte first)
  Time,     // hundredths, seconds, minutes, hours
  Group,    // a run of bytes addressed as a whole (not used for numbers)
};

const char* fieldTypeName(FieldType t);

// Thrown when a value is stored into a field that cannot hold it. The field
// is left unchanged: a wrong number is never stored.
struct FieldOverflow : std::overflow_error {
  using std::overflow_error::overflow_error;
};

// ---------------------------------------------------------------- text ----

// Text comparison as the system does it: trailing blanks ignored, case kept.
// Inline: every fixed-length field's text goes through it.
inline std::string_view trimRight(std::string_view s) {
  // Fields are mostly blank at their end (a 150-character source line, a
  // 40-character name): look at sixteen, then eight bytes at a time, and in
  // the first of them that are not all blank find the last non-blank one
  // from the bits that differ from blanks, without a byte-by-byte loop.
  size_t n = s.size();
#if defined(__SSE2__)
  for (const __m128i blanks = _mm_set1_epi8(' '); n >= 16; n -= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + n - 16));
    if (const unsigned other = ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, blanks))) & 0xFFFFu)
      return s.substr(0, n - 16 + size_t(31 - std::countl_zero(other)) + 1);  // the highest bit is the last byte
  }
#endif
  constexpr uint64_t kBlanks = 0x2020202020202020ull;
  for (uint64_t eight; n >= 8; n -= 8) {
    std::memcpy(&eight, s.data() + n - 8, 8);
    if (const uint64_t x = eight ^ kBlanks) {
      if constexpr (std::endian::native == std::endian::little)
        return s.substr(0, n - 8 + size_t(63 - std::countl_zero(x)) / 8 + 1);  // the highest byte is the last
      else
        break;
    }
  }
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}
int compareText(std::string_view a, std::string_view b);
int compareTextNoCase(std::string_view a, std::string_view b);
bool isBlank(std::string_view s);
// Stores s into a field of n bytes: first n characters kept, blank padded.
void storeText(char* dst, size_t n, std::string_view s);

template <size_t N>
struct String {
  char b[N];

  String() { std::memset(b, ' ', N); }
  String(std::string_view s) { assign(s); }  // NOLINT: text converts freely
  String& operator=(std::string_view s) { assign(s); return *this; }
  template <size_t M>
  String& operator=(const String<M>& o) { assign(o.view()); return *this; }

  // Blanks over the whole field (a fixed size: no call), the text over them.
  void assign(std::string_view s) {
    std::memset(b, ' ', N);
    if (const size_t k = std::min(N, s.size())) std::memcpy(b, s.data(), k);  // an empty view may carry a null pointer
  }
  void clear() { std::memset(b, ' ', N); }
  // The whole field, blanks included.
  std::string_view raw() const { return std::string_view(b, N); }
  // The text without trailing blanks.
  std::string_view view() const { return trimRight(raw()); }
  std::string str() const { return std::string(view()); }
  bool blank() const { return isBlank(raw()); }
  static constexpr size_t size() { return N; }

  friend bool operator==(const String& a, std::string_view s) { return compareText(a.raw(), s) == 0; }
  template <size_t M>
  friend bool operator==(const String& a, const String<M>& c) { return compareText(a.raw(), c.raw()) == 0; }
  template <size_t M>
  friend bool operator<(const String& a, const String<M>& c) { return compareText(a.raw(), c.raw()) < 0; }
};

// -------------------------------------------------------------- numbers ----

// Packed BCD codec: `bytes` bytes hold 2*bytes-1 digits, most significant
// first, then a sign nibble (0xC positive, 0xD negative). All digits are of
// the value scaled by 10^places.
namespace bcd {
// Returns false (dst untouched) when the rounded value needs more digits.
bool encode(uint8_t* dst, size_t bytes, int places, const Dec& v);
Dec decode(const uint8_t* src, size_t bytes, int places);
// Fast paths for whole values that fit 18 digits. Inline, a byte at a time
// through tables: every count, size and position of a record is one of
// these, and a layout pass reads hundreds of them.
namespace detail {
inline constexpr uint8_t kPlus = 0xC, kMinus = 0xD;
struct Tables {
  uint8_t value[256];  // a byte's two digits as a number (a nibble above 9 reads as 0)
  uint8_t byte[100];   // the byte of a number of two digits
};
inline constexpr Tables kTables = [] {
  Tables t{};
  for (int b = 0; b < 256; ++b) {
    const int hi = b >> 4, lo = b & 0x0F;
    t.value[b] = uint8_t((hi > 9 ? 0 : hi) * 10 + (lo > 9 ? 0 : lo));
  }
  for (int v = 0; v < 100; ++v) t.byte[v] = uint8_t((v / 10) << 4 | (v % 10));
  return t;
}();
// 10^n for n = 0 to 19, the most a uint64_t holds.
inline constexpr uint64_t kPowers[20] = {1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull,
                                         10000000ull, 100000000ull, 1000000000ull, 10000000000ull,
                                         100000000000ull, 1000000000000ull, 10000000000000ull,
                                         100000000000000ull, 1000000000000000ull, 10000000000000000ull,
                                         100000000000000000ull, 1000000000000000000ull,
                                         10000000000000000000ull};
}  // namespace detail

// Returns false (dst untouched) when the value needs more than 2*bytes-1
// digits, or bytes is not 1 to 16.
inline bool encodeInt(uint8_t* dst, size_t bytes, int64_t v) {
  if (bytes == 0 || bytes > 16) return false;
  const bool neg = v < 0;
  uint64_t m = neg ? uint64_t(0) - uint64_t(v) : uint64_t(v);
  const size_t digits = 2 * bytes - 1;  // 20 digits and more hold any uint64_t
  if (digits < 20 && m >= detail::kPowers[digits]) return false;
  dst[bytes - 1] = uint8_t((m % 10) << 4 | ((neg && m != 0) ? detail::kMinus : detail::kPlus));
  m /= 10;
  for (size_t i = bytes - 1; i-- > 0;) {
    dst[i] = detail::kTables.byte[m % 100];
    m /= 100;
  }
  return true;
}

// Nibbles above 9 read as 0; the sign nibbles 0xD and 0xB are negative.
inline int64_t decodeInt(const uint8_t* src, size_t bytes) {
  int64_t v = 0;
  for (size_t i = 0; i + 1 < bytes; ++i) v = v * 100 + detail::kTables.value[src[i]];
  const unsigned last = src[bytes - 1];
  v = v * 10 + (last >> 4 > 9 ? 0 : last >> 4);
  const unsigned sign = last & 0x0F;
  return (sign == detail::kMinus || sign == 0xB) ? -v : v;
}
}  // namespace bcd

template <size_t Bytes, int Places = 0>
struct Decimal {
  static_assert(Bytes >= 1 && Bytes <= 16, "DECIMAL holds 1 to 16 bytes");
  uint8_t b[Bytes];

  Decimal() { bcd::encodeInt(b, Bytes, 0); }
  Decimal(const Dec& v) { bcd::encodeInt(b, Bytes, 0); set(v); }  // NOLINT
  Decimal& operator=(const Dec& v) { set(v); return *this; }
  Decimal& operator=(int v) { set(Dec(v)); return *this; }

  // Rounds to Places, halves away from zero. Throws FieldOverflow and keeps
  // the old value when the result needs more than 2*Bytes-1 digits.
  void set(const Dec& v) {
    if (!trySet(v)) throw FieldOverflow("value does not fit DECIMAL field");
  }
  bool trySet(const Dec& v) { return bcd::encode(b, Bytes, Places, v); }
  Dec get() const { return bcd::decode(b, Bytes, Places); }
  operator Dec() const { return get(); }  // NOLINT
  // Whole-number fields are read often (counts, positions): no big numbers.
  int64_t asInt() const {
    if constexpr (Places == 0 && Bytes <= 9) return bcd::decodeInt(b, Bytes);
    else return get().toInt64();
  }
  static constexpr size_t size() { return Bytes; }
  static constexpr int places() { return Places; }
  static constexpr int digits() { return int(2 * Bytes - 1); }
};

namespace le {
inline void put(uint8_t* p, uint64_t v, size_t n) {
  for (size_t i = 0; i < n; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline uint64_t get(const uint8_t* p, size_t n) {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v |= uint64_t(p[i]) << (8 * i);
  return v;
}
}  // namespace le

// Little-endian integer of N bytes; Signed selects two's complement.
template <size_t N, bool Signed>
struct LeInt {
  using Value = std::conditional_t<Signed, int64_t, uint64_t>;
  uint8_t b[N] = {};
  static constexpr Value lo() { return Signed ? -(Value(1) << (8 * N - 1)) : 0; }
  static constexpr Value hi() { return Signed ? (Value(1) << (8 * N - 1)) - 1 : (Value(1) << (8 * N)) - 1; }

  LeInt() = default;
  LeInt(Value v) { set(v); }  // NOLINT
  LeInt& operator=(Value v) { set(v); return *this; }
  void set(Value v) {
    if (v < lo() || v > hi()) throw FieldOverflow("value does not fit integer field");
    le::put(b, uint64_t(v), N);
  }
  // Stores a decimal: rounded to a whole number first.
  void set(const Dec& d) {
    auto q = d.scaledInt(0);
    if (q < Dec::Int(lo()) || q > Dec::Int(hi())) throw FieldOverflow("value does not fit integer field");
    set(q.template convert_to<Value>());
  }
  Value get() const {
    uint64_t v = le::get(b, N);
    if constexpr (Signed) {
      if (v & (uint64_t(1) << (8 * N - 1))) v |= ~uint64_t(0) << (8 * N);
      return int64_t(v);
    } else {
      return v;
    }
  }
  operator Value() const { return get(); }  // NOLINT
  static constexpr size_t size() { return N; }
};

using Long = LeInt<4, true>;
using Short = LeInt<2, true>;
using UShort = LeInt<2, false>;

struct Byte {
  uint8_t v = 0;
  Byte() = default;
  Byte(int x) { set(x); }  // NOLINT
  Byte& operator=(int x) { set(x); return *this; }
  void set(int64_t x) {
    if (x < 0 || x > 255) throw FieldOverflow("value does not fit BYTE field");
    v = uint8_t(x);
  }
  operator int() const { return v; }  // NOLINT
  static constexpr size_t size() { return 1; }
};

// ---------------------------------------------------------- dates, times ----

// 4-byte DATE: day, month, year low byte, year high byte. All zero is "no
// date" and converts to day number 0.
struct Date {
  uint8_t day = 0, month = 0, yearLo = 0, yearHi = 0;
  int year() const { return yearLo | (yearHi << 8); }
  void setYmd(int y, int m, int d) {
    day = uint8_t(d);
    month = uint8_t(m);
    yearLo = uint8_t(y & 0xFF);
    yearHi = uint8_t((y >> 8) & 0xFF);
  }
  static constexpr size_t size() { return 4; }
};

// 4-byte TIME: hundredths, seconds, minutes, hours.
struct Time {
  uint8_t hundredths = 0, seconds = 0, minutes = 0, hours = 0;
  static constexpr size_t size() { return 4; }
};

// Day numbers and clock values (runtime/core/datetime.h) in these formats.
// A DATE of all zero bytes is day 0, and so is a DATE that names no real
// day. A TIME of all zero bytes is clock 0 ("no time"), since a fresh record
// holds zero bytes and must not show a time; the one instant 00:00:00.00
// therefore cannot be stored apart from "no time". A TIME whose parts are
// out of range reads as clock 0 too.
Date toDateField(int64_t day);
int64_t fromDateField(const Date& d);
Time toTimeField(int64_t clock);
int64_t fromTimeField(const Time& t);

static_assert(sizeof(String<7>) == 7 && alignof(String<7>) == 1);
static_assert(sizeof(Decimal<3>) == 3 && alignof(Decimal<3>) == 1);
static_assert(sizeof(Long) == 4 && alignof(Long) == 1);
static_assert(sizeof(Short) == 2 && sizeof(Byte) == 1);
static_assert(sizeof(Date) == 4 && sizeof(Time) == 4);

// Type traits used by layout descriptors.
template <class T>
struct FieldTraits;
template <size_t N>
struct FieldTraits<String<N>> {
  static constexpr FieldType type = FieldType::String;
  static constexpr int places = 0;
};
template <size_t B, int P>
struct FieldTraits<Decimal<B, P>> {
  static constexpr FieldType type = FieldType::Decimal;
  static constexpr int places = P;
};
template <>
struct FieldTraits<Long> {
  static constexpr FieldType type = FieldType::Long;
  static constexpr int places = 0;
};
template <>
struct FieldTraits<Short> {
  static constexpr FieldType type = FieldType::Short;
  static constexpr int places = 0;
};
template <>
struct FieldTraits<UShort> {
  static constexpr FieldType type = FieldType::UShort;
  static constexpr int places = 0;
};
template <>
struct FieldTraits<Byte> {
  static constexpr FieldType type = FieldType::Byte;
  static constexpr int places = 0;
};
template <>
struct FieldTraits<Date> {
  static constexpr FieldType type = FieldType::Date;
  static constexpr int places = 0;
};
template <>
struct FieldTraits<Time> {
  static constexpr FieldType type = FieldType::Time;
  static constexpr int places = 0;
};

}  // namespace rt
