// Exact decimal values.
//
// Dec is the working value of all numeric arithmetic: an exact rational, so
// +, -, * and / never lose anything in intermediates. A value is rounded only
// when it is stored into a field (see runtime/data/fields.h), to that field's
// places, halves away from zero.
#pragma once

#include <boost/multiprecision/cpp_int.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace rt {

class Dec {
 public:
  using Int = boost::multiprecision::cpp_int;
  using Rational = boost::multiprecision::cpp_rational;

  Dec() = default;
  Dec(int v) : v_(v) {}                       // NOLINT: numbers mix freely
  Dec(long v) : v_(v) {}                      // NOLINT
  Dec(long long v) : v_(v) {}                 // NOLINT
  Dec(unsigned v) : v_(v) {}                  // NOLINT
  Dec(unsigned long v) : v_(v) {}             // NOLINT
  Dec(unsigned long long v) : v_(v) {}        // NOLINT
  explicit Dec(const Rational& r) : v_(r) {}
  explicit Dec(const Int& i) : v_(i) {}

  // mantissa / 10^scale, exactly.
  static Dec scaled(const Int& mantissa, unsigned scale);

  // Text to number the way the runtime converts it: optional blanks, an
  // optional sign, then digits with at most one decimal point. The number
  // ends at the first character that cannot continue it; what follows is
  // ignored ("20)" is 20, "7,2)" is 7, "abc" is 0).
  static Dec parse(std::string_view text);

  // Strict parse for entry fields: the whole text (blanks around it allowed)
  // must be a number. Returns false and leaves out unchanged otherwise.
  static bool parseStrict(std::string_view text, Dec& out);

  const Rational& rational() const { return v_; }

  // Rounded to `places` decimal places, halves away from zero.
  Dec rounded(int places) const;
  // Mantissa of the value rounded to `places`: rounded(places) * 10^places.
  Int scaledInt(int places) const;
  // Whole part after rounding to 0 places (62.5 -> 63). Saturates at the
  // int64 limits; callers that may exceed them use scaledInt.
  int64_t toInt64() const;
  double toDouble() const;
  bool isZero() const { return v_ == 0; }
  bool isNegative() const { return v_ < 0; }
  bool isWhole() const;

  // Plain decimal text rounded to `places`: "-12.50", "0", "63".
  std::string str(int places) const;
  // Shortest exact text when the value has a finite decimal expansion of at
  // most 30 places, else rounded to 30 places; no trailing zeros.
  std::string str() const;

  // Number of digits before the point of the value rounded to `places`.
  int integerDigits(int places) const;

  friend Dec operator+(const Dec& a, const Dec& b) { return Dec(Rational(a.v_ + b.v_)); }
  friend Dec operator-(const Dec& a, const Dec& b) { return Dec(Rational(a.v_ - b.v_)); }
  friend Dec operator*(const Dec& a, const Dec& b) { return Dec(Rational(a.v_ * b.v_)); }
  // Division by zero gives zero, as the runtime's arithmetic has always done;
  // no report programs depend on a trap here.
  friend Dec operator/(const Dec& a, const Dec& b);
  Dec operator-() const { return Dec(Rational(-v_)); }
  Dec& operator+=(const Dec& o) { v_ += o.v_; return *this; }
  Dec& operator-=(const Dec& o) { v_ -= o.v_; return *this; }
  Dec& operator*=(const Dec& o) { v_ *= o.v_; return *this; }
  Dec& operator/=(const Dec& o) { return *this = *this / o; }

  friend bool operator==(const Dec& a, const Dec& b) { return a.v_ == b.v_; }
  friend bool operator<(const Dec& a, const Dec& b) { return a.v_ < b.v_; }
  friend bool operator>(const Dec& a, const Dec& b) { return a.v_ > b.v_; }
  friend bool operator<=(const Dec& a, const Dec& b) { return a.v_ <= b.v_; }
  friend bool operator>=(const Dec& a, const Dec& b) { return a.v_ >= b.v_; }
  friend bool operator!=(const Dec& a, const Dec& b) { return a.v_ != b.v_; }

 private:
  Rational v_;
};

// 10^n as an exact integer.
const Dec::Int& pow10(unsigned n);

// A run of decimal digits as an integer. Leading zeros are plain zeros (the
// big-integer type would read "0123" as octal); "" is 0.
Dec::Int digitsToInt(std::string_view digits);

}  // namespace rt
