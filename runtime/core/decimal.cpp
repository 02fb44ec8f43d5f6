#include "runtime/core/decimal.h"

#include <cctype>
#include <limits>
#include <numeric>
#include <mutex>
#include <vector>

namespace rt {

using Int = Dec::Int;
using Rational = Dec::Rational;

const Int& pow10(unsigned n) {
  static std::vector<Int> table = [] {
    std::vector<Int> t(64);
    t[0] = 1;
    for (size_t i = 1; i < t.size(); ++i) t[i] = t[i - 1] * 10;
    return t;
  }();
  if (n < table.size()) return table[n];
  thread_local Int big;
  big = table.back();
  for (unsigned i = table.size() - 1; i < n; ++i) big *= 10;
  return big;
}

Int digitsToInt(std::string_view digits) {
  size_t i = 0;
  while (i < digits.size() && digits[i] == '0') ++i;
  if (i == digits.size()) return Int(0);
  return Int(std::string(digits.substr(i)));
}

Dec Dec::scaled(const Int& mantissa, unsigned scale) {
  if (scale == 0) return Dec(mantissa);
  // A whole number of hundredths (and most other amounts) fits 64 bits:
  // dividing out the common factor there leaves the fraction in lowest
  // terms, so building it costs no big-number division.
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  if (scale <= 18 && mantissa <= kMax && mantissa >= -kMax) {
    int64_t n = mantissa.convert_to<int64_t>(), d = 1;
    for (unsigned i = 0; i < scale; ++i) d *= 10;
    int64_t g = std::gcd(n, d);
    if (g == d) return Dec(n / g);
    return Dec(Rational(Int(n / g), Int(d / g)));
  }
  return Dec(Rational(mantissa, pow10(scale)));
}

namespace {

// Reads [sign] digits [. digits] from s at i; returns false when no digit.
bool scanNumber(std::string_view s, size_t& i, Dec& out) {
  bool neg = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
    neg = s[i] == '-';
    ++i;
  }
  Int mant = 0;
  unsigned scale = 0;
  bool any = false, point = false;
  // Most numbers fit a machine word: accumulate there and spill to Int.
  uint64_t acc = 0;
  unsigned accDigits = 0;
  auto flush = [&] {
    if (accDigits) {
      mant = mant * pow10(accDigits) + acc;
      acc = 0;
      accDigits = 0;
    }
  };
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      any = true;
      acc = acc * 10 + unsigned(c - '0');
      if (++accDigits == 18) flush();
      if (point) ++scale;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  flush();
  if (!any) return false;
  if (neg) mant = -mant;
  out = Dec::scaled(mant, scale);
  return true;
}

}  // namespace

Dec Dec::parse(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  Dec d;
  if (!scanNumber(text, i, d)) return Dec();
  return d;
}

bool Dec::parseStrict(std::string_view text, Dec& out) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  Dec d;
  if (!scanNumber(text, i, d)) return false;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i != text.size()) return false;
  out = d;
  return true;
}

Dec operator/(const Dec& a, const Dec& b) {
  if (b.v_ == 0) return Dec();
  return Dec(Rational(a.v_ / b.v_));
}

Int Dec::scaledInt(int places) const {
  // round(|v| * 10^p) with halves away from zero: floor((2*n*10^p + d) / 2d)
  Int num = boost::multiprecision::numerator(v_);
  Int den = boost::multiprecision::denominator(v_);
  // Most values are amounts and counts of a few digits: their rounding in
  // 128-bit integers costs a fraction of the big-number path (reports
  // format millions of them). n < 2^63 and 10^p <= 10^18 < 2^60 keep
  // 2*n*10^p + d below 2^125.
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  if (places >= 0 && places <= 18 && num <= kMax && num >= -kMax && den <= kMax) {
    __int128 n = num.convert_to<int64_t>(), d = den.convert_to<int64_t>();
    bool neg = n < 0;
    if (neg) n = -n;
    __int128 p10 = 1;
    for (int i = 0; i < places; ++i) p10 *= 10;
    __int128 q = (2 * n * p10 + d) / (2 * d);
    if (q <= kMax) return Int(neg ? -int64_t(q) : int64_t(q));
  }
  bool neg = num < 0;
  if (neg) num = -num;
  if (places >= 0) {
    num *= pow10(unsigned(places));
  } else {
    den *= pow10(unsigned(-places));
  }
  Int q = (2 * num + den) / (2 * den);
  if (places < 0) q *= pow10(unsigned(-places));
  return neg ? Int(-q) : q;
}

Dec Dec::rounded(int places) const {
  if (places <= 0) return Dec(scaledInt(places));
  return scaled(scaledInt(places), unsigned(places));
}

int64_t Dec::toInt64() const {
  Int q = scaledInt(0);
  if (q > std::numeric_limits<int64_t>::max()) return std::numeric_limits<int64_t>::max();
  if (q < std::numeric_limits<int64_t>::min()) return std::numeric_limits<int64_t>::min();
  return q.convert_to<int64_t>();
}

double Dec::toDouble() const { return v_.convert_to<double>(); }

bool Dec::isWhole() const { return boost::multiprecision::denominator(v_) == 1; }

std::string Dec::str(int places) const {
  if (places < 0) places = 0;
  Int q = scaledInt(places);
  bool neg = q < 0;
  if (neg) q = -q;
  std::string digits = q.str();
  if (places > 0) {
    if (digits.size() <= size_t(places)) digits.insert(0, size_t(places) + 1 - digits.size(), '0');
    digits.insert(digits.size() - size_t(places), 1, '.');
  }
  if (neg) digits.insert(0, 1, '-');
  return digits;
}

std::string Dec::str() const {
  Int den = boost::multiprecision::denominator(v_);
  int places = 0;
  // A finite expansion exists when den is 2^a 5^b; find the smallest places.
  while (places < 30 && (pow10(unsigned(places)) % den) != 0) ++places;
  std::string s = str(places);
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

int Dec::integerDigits(int places) const {
  Int q = scaledInt(places);
  if (q < 0) q = -q;
  if (places > 0) q /= pow10(unsigned(places));
  if (q == 0) return 0;
  return int(q.str().size());
}

}  // namespace rt
