/*
 * Turns values into fixed-width text and typed text back into values, as directed by a picture
 * such as "@n-9.2". The constructor reads the picture once into a kind, a width and flags; the
 * other methods only read these. Numbers, dates, times and digit patterns that do not fit their
 * picture print as a row of '#', while plain text is cut. The two parse overloads lean on each
 * other: patterns are checked as text and then made a number, numbers and dates the other way
 * round. A failed parse returns false and leaves out as it was.
 */
#include "runtime/core/picture.h"

#include "runtime/core/datetime.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <limits>

namespace rt {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
// std::tolower is undefined for negative char values, hence the cast.
char lower(char c) { return char(std::tolower(static_cast<unsigned char>(c))); }

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Text already wider than the width comes back whole, so callers that must not overflow check the
// length first.
std::string padLeft(std::string s, int width) {
  if (int(s.size()) < width) s.insert(0, size_t(width) - s.size(), ' ');
  return s;
}

std::string padRight(std::string s, int width) {
  if (int(s.size()) < width) s.append(size_t(width) - s.size(), ' ');
  return s;
}

std::string fit(std::string_view s, int width) { return padRight(std::string(s.substr(0, size_t(width))), width); }

std::string hashes(int width) { return std::string(size_t(width), '#'); }
std::string blanks(int width) { return std::string(size_t(width), ' '); }

// Reads a run of digits at s[i]; false when there is none or it is absurdly long.
bool readInt(std::string_view s, size_t& i, int& out) {
  size_t start = i;
  int v = 0;
  while (i < s.size() && isDigit(s[i])) {
    // A fifth digit fails the read, so the largest value is 9999. On failure out is untouched, but
    // i may have moved.
    if (i - start >= 4) return false;
    v = v * 10 + (s[i] - '0');
    ++i;
  }
  if (i == start) return false;
  out = v;
  return true;
}

std::string digitsOf(std::string_view s) {
  std::string d;
  for (char c : s)
    if (isDigit(c)) d.push_back(c);
  return d;
}

std::string group(const std::string& digits) {
  std::string out;
  size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    // A comma goes in wherever a multiple of three digits remains: 1234567 gets one with 6 left
    // and one with 3 left, giving 1,234,567.
    if (i > 0 && (n - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

// Two-digit years fall into the hundred years from 80 before this year to
// 19 after it.
int expandYear(int yy) {
  int y, m, d;
  ymd(today(), y, m, d);
  // ymd gives year 0 when the clock's day is out of range, and the window then needs some year to
  // stand on.
  if (y == 0) y = 2000;
  int lo = y - 80;
  // In 2026 the window starts at 1946: 46 gives 1946, while 45 gives 1945, which is too early and
  // becomes 2045.
  int candidate = (lo / 100) * 100 + yy;
  if (candidate < lo) candidate += 100;
  return candidate;
}

// Accepts any beginning of an English month name from three letters up, in any case: "oct",
// "Sept", "JUNE". Three letters are enough to tell the twelve names apart. Returns 0 when nothing
// matches.
int monthFromName(std::string_view name) {
  if (name.size() < 3) return 0;
  for (int m = 1; m <= 12; ++m) {
    std::string_view full = monthName(m);
    // A longer name cannot be a beginning of this one, and the check keeps full[i] within bounds.
    if (name.size() > full.size()) continue;
    bool same = true;
    for (size_t i = 0; i < name.size() && same; ++i) same = lower(name[i]) == lower(full[i]);
    if (same) return m;
  }
  return 0;
}

}  // namespace

Picture::Picture() = default;

// Each kind must use up the whole spec, and anything left over or out of range throws
// std::invalid_argument. A leading '@' is optional and kind letters may be in either case.
Picture::Picture(std::string_view spec) : spec_(spec) {
  std::string_view s = spec;
  if (!s.empty() && s[0] == '@') s.remove_prefix(1);
  if (s.empty()) return;  // an empty picture is no picture
  noPicture_ = false;
  auto bad = [&]() { return std::invalid_argument("unreadable picture: " + std::string(spec)); };
  const char letter = s[0];
  std::string_view rest = s.substr(1);
  size_t i = 0;
  switch (lower(letter)) {
    case 's':
      kind_ = Kind::Text;
      if (!readInt(rest, i, width_) || i != rest.size() || width_ < 1) throw bad();
      return;
    case 'n': {
      kind_ = Kind::Number;
      // '$' and '-' may come in either order, but each at most once.
      while (i < rest.size() && (rest[i] == '$' || rest[i] == '-')) {
        bool& flag = rest[i] == '$' ? currency_ : signed_;
        if (flag) throw bad();
        flag = true;
        ++i;
      }
      // A zero with another digit behind it asks for zero filling, not a width: "n05.2" is 5 wide,
      // filled with zeros and without commas. A lone "0" is read as the width and refused below.
      if (i + 1 < rest.size() && rest[i] == '0' && isDigit(rest[i + 1])) {
        zeroFill_ = true;
        grouped_ = false;
        ++i;
      }
      if (!readInt(rest, i, width_) || width_ < 1) throw bad();
      if (i < rest.size() && rest[i] == '.') {
        ++i;
        if (!readInt(rest, i, places_)) throw bad();
      }
      if (i < rest.size() && lower(rest[i]) == 'b') {
        blankZero_ = true;
        ++i;
      }
      if (i != rest.size()) throw bad();
      // There must be room for one whole digit and the point besides the places, so two places
      // need a width of at least 4.
      if (places_ > 0 && width_ < places_ + 2) throw bad();
      return;
    }
    case 'd':
      kind_ = Kind::Date;
      if (!readInt(rest, i, style_)) throw bad();
      if (i < rest.size() && lower(rest[i]) == 'b') ++i;  // dates are blank for day 0 anyway
      if (i != rest.size()) throw bad();
      switch (style_) {
        case 1: width_ = 8; break;
        case 2: width_ = 10; break;
        case 4: width_ = 18; break;  // "September 30, 2026"
        default: throw bad();
      }
      return;
    case 't':
      kind_ = Kind::Time;
      if (!readInt(rest, i, style_)) throw bad();
      if (i < rest.size() && lower(rest[i]) == 'b') ++i;
      if (i != rest.size()) throw bad();
      switch (style_) {
        case 1: width_ = 5; break;
        // The widest text of this style is like "12:59PM".
        case 3: width_ = 7; break;
        default: throw bad();
      }
      return;
    case 'p':
    case 'k': {
      kind_ = lower(letter) == 'p' ? Kind::Pattern : Kind::KeyIn;
      // The pattern ends at the kind letter as written, optionally followed by B.
      std::string_view body = rest;
      // The closing letter must match the opening one in case, so "@P##pP" has a small p as part
      // of its pattern.
      if (body.size() >= 2 && lower(body.back()) == 'b' && body[body.size() - 2] == letter) {
        blankZero_ = true;
        body.remove_suffix(2);
      } else if (!body.empty() && body.back() == letter) {
        body.remove_suffix(1);
      } else {
        throw bad();
      }
      pattern_ = std::string(body);
      for (char c : pattern_) {
        // '<' is a digit place that shows a leading zero as a blank. In a key-in pattern it is an
        // ordinary character.
        if (c == '#' || (kind_ == Kind::Pattern && c == '<')) ++slots_;
        // In a key-in pattern '|' only marks where the optional part begins, so it takes up no
        // column.
        if (c != '|') ++width_;
      }
      if (slots_ == 0) throw bad();
      return;
    }
    default:
      throw bad();
  }
}

// ------------------------------------------------------------- format ----

std::string Picture::formatNumber(const Dec& v) const {
  // The value becomes a whole number of its last place: 1234.5 with two places is 123450. Sign and
  // zero are judged after this rounding, so -0.001 prints as 0.00 without a minus.
  Dec::Int q = v.scaledInt(places_);
  if (q == 0 && blankZero_) return blanks(width_);
  bool neg = q < 0;
  if (neg) q = -q;
  // Most amounts fit 64 bits, whose digits come far cheaper than a big
  // number's (reports format millions of them).
  std::string digits;
  if (q <= std::numeric_limits<int64_t>::max()) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, q.convert_to<int64_t>());
    digits.assign(buf, r.ptr);
  } else {
    digits = q.str();
  }
  // Makes sure a whole digit stands before the point: 5 with two places becomes "005" and prints
  // as 0.05.
  if (digits.size() <= size_t(places_)) digits.insert(0, size_t(places_) + 1 - digits.size(), '0');
  std::string whole = digits.substr(0, digits.size() - size_t(places_));
  std::string frac = digits.substr(whole.size());
  std::string lead = std::string(neg ? "-" : "") + (currency_ ? "$" : "");
  std::string tail = places_ > 0 ? "." + frac : "";
  auto build = [&](bool grouped) {
    std::string body = grouped ? group(whole) : whole;
    if (zeroFill_) {
      // The zeros go between the signs and the digits, as in -0012.
      int used = int(lead.size() + body.size() + tail.size());
      if (used < width_) body.insert(0, size_t(width_ - used), '0');
    }
    return lead + body + tail;
  };
  std::string s = build(grouped_);
  // Commas are given up before the number is: 1234567 in 8 columns prints without them, and only a
  // number too wide even then becomes '#'.
  if (int(s.size()) > width_ && grouped_) s = build(false);
  if (int(s.size()) > width_) return hashes(width_);
  return padLeft(std::move(s), width_);
}

// The number's digits already scaled to the places: the same text as
// formatNumber, built in place.
std::string Picture::formatFixed(uint64_t u, bool neg) const {
  if (u == 0 && blankZero_) return blanks(width_);
  char digits[24];
  int n = int(std::to_chars(digits, digits + sizeof digits, u).ptr - digits);
  const int wholeDigits = n > places_ ? n - places_ : 1;  // "0.05": one whole digit
  const int lead = int(neg) + int(currency_);
  const int tail = places_ > 0 ? places_ + 1 : 0;
  int len = lead + wholeDigits + tail;
  // Commas are used only if they fit as well, the same choice formatNumber makes. 12345.67 needs 8
  // columns, or 9 with its comma, so a width of 8 prints it plain.
  const bool grouped = grouped_ && len + (wholeDigits - 1) / 3 <= width_;
  if (grouped) len += (wholeDigits - 1) / 3;
  if (len > width_) return hashes(width_);
  std::string out(size_t(width_), zeroFill_ ? '0' : ' ');
  // Right to left: the places, the point, the whole digits, then the signs.
  char* p = out.data() + width_;
  int k = n;  // digits left to write
  // When the digits run out zeros take their place, so 5 with two places is written from the right
  // as 5, 0, point, 0.
  for (int i = 0; i < places_; ++i) *--p = k > 0 ? digits[--k] : '0';
  if (places_ > 0) *--p = '.';
  for (int i = 0; i < wholeDigits; ++i) {
    if (grouped && i > 0 && i % 3 == 0) *--p = ',';
    *--p = k > 0 ? digits[--k] : '0';
  }
  // Zero filling puts the signs at the very left, before the zeros.
  if (zeroFill_) p = out.data() + lead;
  if (currency_) *--p = '$';
  if (neg) *--p = '-';
  return out;
}

// Formats mantissa / 10^scale. Numbers, dates and times that fit 64 bits are done in integers; the
// rest goes through Dec. Both ways must give the same text, so a change to rounding or layout in
// one belongs in the other too.
std::string Picture::formatScaled(int64_t mantissa, int scale) const {
  // |mantissa| rounded from `scale` places to `places`, halves away from
  // zero; false when that does not fit 64 bits.
  auto rescale = [&](int places, uint64_t& out) {
    if (scale < 0 || scale > 18 || places < 0 || places > 18) return false;
    // Subtracting as unsigned gives the magnitude even of the smallest int64, whose negation would
    // overflow.
    unsigned __int128 u = mantissa < 0 ? uint64_t(0) - uint64_t(mantissa) : uint64_t(mantissa);
    unsigned __int128 p10 = 1;
    for (int i = 0; i < (places > scale ? places - scale : scale - places); ++i) p10 *= 10;
    // Adding half the divisor rounds halves up, and on a magnitude that means away from zero:
    // 1.235 to two places is (1235 + 5) / 10 = 124. The product stays below 2^63 times 10^18, well
    // inside 128 bits.
    u = places >= scale ? u * p10 : (u + p10 / 2) / p10;  // p10 is even here
    if (u > uint64_t(std::numeric_limits<int64_t>::max())) return false;
    out = uint64_t(u);
    return true;
  };
  uint64_t q = 0;
  if (!noPicture_) switch (kind_) {
      case Kind::Number:
        // A negative amount that rounds to zero loses its minus, as in formatNumber.
        if (rescale(places_, q)) return formatFixed(q, mantissa < 0 && q != 0);
        break;
      case Kind::Date:
      case Kind::Time:
        if (rescale(0, q)) {
          int64_t whole = mantissa < 0 ? -int64_t(q) : int64_t(q);
          return kind_ == Kind::Date ? formatDate(whole) : formatTime(whole);
        }
        break;
      default: break;
    }
  // A negative scale multiplies: mantissa 5 with scale -2 is 500.
  if (scale < 0) return format(Dec(Dec::Int(mantissa) * pow10(unsigned(-scale))));
  return format(Dec::scaled(Dec::Int(mantissa), unsigned(scale)));
}

std::string Picture::formatDate(int64_t day) const {
  if (day <= 0) return blanks(width_);
  int y, m, d;
  ymd(day, y, m, d);
  // ymd gives year 0 for days after 31 December 9999, which have no text here.
  if (y == 0) return hashes(width_);
  char buf[40];
  // The numeric styles digit by digit: a report prints a date on every line.
  auto two = [](char* p, int v) {
    p[0] = char('0' + v / 10 % 10);
    p[1] = char('0' + v % 10);
  };
  switch (style_) {
    case 1:
      two(buf, m), buf[2] = '/', two(buf + 3, d), buf[5] = '/', two(buf + 6, y % 100), buf[8] = 0;
      break;
    case 2:
      if (y < 0 || y > 9999) {
        std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", m, d, y);
        break;
      }
      two(buf, m), buf[2] = '/', two(buf + 3, d), buf[5] = '/', two(buf + 6, y / 100), two(buf + 8, y % 100);
      buf[10] = 0;
      break;
    default: std::snprintf(buf, sizeof buf, "%s %d, %d", monthName(m), d, y); break;
  }
  return padLeft(buf, width_);
}

std::string Picture::formatTime(int64_t clock) const {
  if (clock <= 0) return blanks(width_);
  int h, m, s, hs;
  hms(clock, h, m, s, hs);
  // hms gives all zeros for a clock value past the end of the day, and those parts convert back to
  // 1. The mismatch exposes the bad value, while real midnight, which is 1, passes.
  if (clock != clockValue(h, m, s, hs)) return hashes(width_);
  char buf[16];
  if (style_ == 1) {
    std::snprintf(buf, sizeof buf, "%02d:%02d", h, m);
  } else {
    // Hours 0 and 12 both show as 12, and 14:05 shows as 2:05PM.
    int h12 = h % 12 == 0 ? 12 : h % 12;
    std::snprintf(buf, sizeof buf, "%d:%02d%s", h12, m, h < 12 ? "AM" : "PM");
  }
  return padLeft(buf, width_);
}

std::string Picture::formatPattern(const Dec& v) const {
  Dec::Int q = v.scaledInt(0);
  if (q == 0 && blankZero_) return blanks(width_);
  // A pattern has no place for a sign, so negative values cannot be shown.
  if (q < 0) return hashes(width_);
  std::string digits = q.str();
  if (digits.size() > size_t(slots_)) return hashes(width_);
  // Zeros on the left give each digit place its own digit, which the loop relies on when it steps
  // through them.
  digits.insert(0, size_t(slots_) - digits.size(), '0');
  std::string out;
  size_t k = 0;
  bool leading = true;  // only zeros so far
  for (char c : pattern_) {
    if (c == '#' || c == '<') {
      char d = digits[k++];
      // Blanks stop at the first digit printed, even a zero in a '#' place. With "<#/##" the value
      // 105 is padded to 0105 and prints as " 1/05".
      if (c == '<' && leading && d == '0') {
        out.push_back(' ');
      } else {
        out.push_back(d);
        leading = false;
      }
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Fits typed characters to a key-in pattern: digits go to '#' places, other
// pattern characters are taken when typed and inserted when not. The part
// after '|' is taken whole or not at all.
bool Picture::keyIn(std::string_view typed, std::string& out, bool strict) const {
  // Take the pattern "#####|-####". "12345" stays as it is, "123456789" becomes "12345-6789", and
  // "12345-67" is refused when strict but otherwise kept as far as it goes.
  std::string r;
  size_t i = 0;
  bool optional = false;
  size_t optionalStart = 0;
  bool optionalDigits = false;
  for (char c : pattern_) {
    if (c == '|') {
      optional = true;
      optionalStart = r.size();
      continue;
    }
    if (i == typed.size()) {
      if (!optional) return false;
      if (optionalDigits && strict) return false;
      // No digit of the optional part was typed, so its separators are dropped again: "12345-"
      // gives "12345".
      if (!optionalDigits) r.resize(optionalStart);
      out = r;
      return true;
    }
    if (c == '#') {
      if (!isDigit(typed[i])) return false;
      r.push_back(typed[i++]);
      if (optional) optionalDigits = true;
    } else {
      if (typed[i] == c) ++i;
      r.push_back(c);
    }
  }
  // Characters beyond the end of the pattern make the whole entry fail.
  if (i != typed.size()) return false;
  out = r;
  return true;
}

std::string Picture::format(const Dec& v) const {
  if (noPicture_) return v.str();
  switch (kind_) {
    case Kind::Number: return formatNumber(v);
    case Kind::Date: return formatDate(v.toInt64());
    case Kind::Time: return formatTime(v.toInt64());
    case Kind::Pattern: return formatPattern(v);
    case Kind::KeyIn: {
      Dec::Int q = v.scaledInt(0);
      if (q == 0 && blankZero_) return blanks(width_);
      if (q < 0) return hashes(width_);
      std::string digits = q.str();
      // Numbers fill the required digit places from the right.
      size_t required = 0;
      for (char c : pattern_) {
        if (c == '|') break;
        if (c == '#') ++required;
      }
      // With "#####|-####" the value 501 is filled to 00501. The value 123456 would leave the
      // optional part half filled, so the strict keyIn refuses it and '#' is printed.
      if (digits.size() < required) digits.insert(0, required - digits.size(), '0');
      std::string r;
      if (!keyIn(digits, r, true)) return hashes(width_);
      return padRight(r, width_);
    }
    case Kind::Text: break;
  }
  return format(std::string_view(v.str()));
}

std::string Picture::format(std::string_view text) const {
  if (noPicture_) return std::string(text);
  switch (kind_) {
    case Kind::Text: return fit(text, width_);
    case Kind::Pattern: {
      // Separators in the stored text are ignored and the pattern supplies its own. Text without
      // digits counts as zero.
      std::string d = digitsOf(text);
      if (d.size() > size_t(slots_)) return hashes(width_);
      return formatPattern(d.empty() ? Dec() : Dec(digitsToInt(d)));
    }
    case Kind::KeyIn: {
      std::string_view t = trim(text);
      if (t.empty()) return blanks(width_);
      std::string r;
      // Text that does not fit the pattern is shown as it is stored.
      if (!keyIn(t, r, false)) r = std::string(t);
      return fit(r, width_);
    }
    // The text is taken as a number, so for dates and times it must hold a day number or clock
    // value, not a written date.
    default: return format(Dec::parse(text));
  }
}

// -------------------------------------------------------------- parse ----

bool Picture::parseNumber(std::string_view typed, Dec& out) const {
  std::string_view t = trim(typed);
  if (t.empty()) {
    out = Dec();
    return true;
  }
  size_t i = 0;
  bool sign = false, neg = false, dollar = false;
  for (; i < t.size(); ++i) {
    // The sign and '$' may stand in either order before the digits, so "-$5" and "$-5" are both
    // taken.
    if ((t[i] == '-' || t[i] == '+') && !sign) {
      sign = true;
      neg = t[i] == '-';
    } else if (t[i] == '$' && !dollar) {
      dollar = true;
    } else {
      break;
    }
  }
  // Without '-' in the picture a minus is refused, even before a zero.
  if (neg && !signed_) return false;
  std::string digits;
  int scale = 0;
  bool point = false;
  for (; i < t.size(); ++i) {
    char c = t[i];
    if (isDigit(c)) {
      digits.push_back(c);
      if (point) ++scale;
    } else if (c == ',' && !point && !digits.empty()) {
      continue;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (digits.empty()) return false;
  // Extra places are rounded, not refused: "1.005" with two places is 1.01.
  Dec v = Dec::scaled(digitsToInt(digits), unsigned(scale)).rounded(places_);
  if (neg) v = -v;
  // An entry takes only what its picture can show.
  Picture plain = *this;
  // Otherwise zero would print as blanks and its fit would not be tested.
  plain.blankZero_ = false;
  // Only the overflow text begins with '#'; a number that fits begins with a blank, a sign, '$' or
  // a digit.
  if (plain.formatNumber(v)[0] == '#') return false;
  out = v;
  return true;
}

// Reads typed text as a number: the amount itself, a day number, a clock value or the digits of a
// pattern. An empty date or time gives 0, which stands for none. The picture's style does not
// matter here: any date picture takes both the numeric and the named form.
bool Picture::parse(std::string_view typed, Dec& out) const {
  if (noPicture_ || kind_ == Kind::Text) {
    out = Dec::parse(typed);
    return true;
  }
  std::string_view t = trim(typed);
  switch (kind_) {
    case Kind::Number: return parseNumber(typed, out);
    case Kind::Date: {
      if (t.empty()) {
        out = Dec();
        return true;
      }
      int y = 0, m = 0, d = 0;
      size_t i = 0;
      if (isDigit(t[0])) {
        size_t s1 = i;
        // Month first, in one or two digits. The end test must come before t[i] is read as the
        // separator.
        if (!readInt(t, i, m) || i - s1 > 2 || i == t.size()) return false;
        char sep = t[i];
        if (sep != '/' && sep != '-' && sep != '.') return false;
        size_t s2 = ++i;
        // The second separator must equal the first, so "10/4-2026" is refused.
        if (!readInt(t, i, d) || i - s2 > 2 || i == t.size() || t[i] != sep) return false;
        size_t s3 = ++i;
        if (!readInt(t, i, y) || i != t.size()) return false;
        size_t yl = i - s3;
        // One or two digits are a short year and go through expandYear; three are refused.
        if (yl <= 2) y = expandYear(y);
        else if (yl != 4) return false;
      } else {
        while (i < t.size() && std::isalpha(static_cast<unsigned char>(t[i]))) ++i;
        m = monthFromName(t.substr(0, i));
        if (m == 0) return false;
        while (i < t.size() && t[i] == ' ') ++i;
        if (!readInt(t, i, d)) return false;
        // The comma is optional: "Oct 4, 2026" and "oct 4 2026" are the same day. This form needs
        // all four digits of the year.
        if (i < t.size() && t[i] == ',') ++i;
        while (i < t.size() && t[i] == ' ') ++i;
        size_t s3 = i;
        if (!readInt(t, i, y) || i != t.size() || i - s3 != 4) return false;
      }
      int64_t day = dayNumber(y, m, d);
      // Refuses dates that are well formed but do not exist, such as 2/29/2026.
      if (day == 0) return false;
      out = Dec(day);
      return true;
    }
    case Kind::Time: {
      if (t.empty()) {
        out = Dec();
        return true;
      }
      int h = 0, m = 0, s = 0;
      size_t i = 0, st = 0;
      if (!readInt(t, i, h) || i > 2) return false;
      // Minutes and then seconds may follow, each a colon and exactly two digits; parts left out
      // stay 0, so "9" is 9:00.
      for (int* part : {&m, &s}) {
        if (i == t.size() || t[i] != ':') break;
        st = ++i;
        if (!readInt(t, i, *part) || i - st != 2) return false;
      }
      while (i < t.size() && t[i] == ' ') ++i;
      std::string suffix;
      for (; i < t.size(); ++i) suffix.push_back(lower(t[i]));
      if (!suffix.empty()) {
        bool pm = suffix == "p" || suffix == "pm";
        if (!pm && suffix != "a" && suffix != "am") return false;
        if (h < 1 || h > 12) return false;
        // 12am becomes hour 0, 12pm stays 12 and 1pm becomes 13.
        h = h % 12 + (pm ? 12 : 0);
      }
      int64_t clock = clockValue(h, m, s);
      // Hours above 23 and minutes or seconds above 59 end here. Midnight is 1, so it is not
      // mistaken for a failure.
      if (clock == 0) return false;
      out = Dec(clock);
      return true;
    }
    case Kind::Pattern: {
      std::string d;
      if (!parse(typed, d)) return false;
      out = d.empty() ? Dec() : Dec(digitsToInt(d));
      return true;
    }
    case Kind::KeyIn: {
      std::string r;
      if (!parse(typed, r)) return false;
      // Separators drop out of the number: "12345-6789" gives 123456789.
      std::string d = digitsOf(r);
      out = d.empty() ? Dec() : Dec(digitsToInt(d));
      return true;
    }
    case Kind::Text: break;
  }
  return false;
}

bool Picture::parse(std::string_view typed, std::string& out) const {
  if (noPicture_) {
    out = std::string(typed);
    return true;
  }
  std::string_view t = trim(typed);
  switch (kind_) {
    case Kind::Text:
      // Cuts the text as typed, not the trimmed copy, so leading blanks are kept.
      out = std::string(typed.substr(0, size_t(width_)));
      return true;
    case Kind::Pattern: {
      // Digits, typed bare or with the pattern's own characters around them.
      std::string d;
      for (char c : t) {
        if (isDigit(c)) d.push_back(c);
        else if (c != ' ' && pattern_.find(c) == std::string::npos) return false;
      }
      // The result is the bare digits without zeros added in front, so fewer digits than places
      // are accepted.
      if (d.size() > size_t(slots_)) return false;
      out = d;
      return true;
    }
    case Kind::KeyIn: {
      if (t.empty()) {
        out.clear();
        return true;
      }
      std::string r;
      // Strict, so a half-typed optional part is refused on entry, although format still shows one
      // that is already stored.
      if (!keyIn(t, r, true)) return false;
      out = r;
      return true;
    }
    default: {
      Dec v;
      if (!parse(typed, v)) return false;
      // Gives the plain form of the value: "1,234.5" with two places becomes "1234.50", and the
      // date 10/4/2026 becomes its day number, "739893".
      out = v.str(kind_ == Kind::Number ? places_ : 0);
      return true;
    }
  }
}

}  // namespace rt
