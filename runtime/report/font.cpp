/*
 * Turns FONT attribute texts into Font values, maps typeface names to installed families and gives
 * the fixed text measures. Font::parse strips the FONT( wrapper, splits the rest at commas outside
 * quotes and hands each part by position to applyPart, which changes a copy of the base font. The
 * style part goes on to applyStyle word by word. These helpers return false on failure and parse
 * turns that into an exception, so a caller gets a complete font or none.
 */
#include "runtime/report/font.h"

#include <array>
#include <cctype>
#include <charconv>
#include <stdexcept>
#include <utility>
#include <vector>

namespace rt::report {

namespace {

bool equalNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The casts matter: std::tolower is undefined for negative values, which a plain char above 0x7F
  // can have.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool startsNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && equalNoCase(s.substr(0, prefix.size()), prefix);
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

[[noreturn]] void bad(std::string_view text, const char* why) {
  throw std::invalid_argument("not a FONT attribute (" + std::string(why) + "): " + std::string(text));
}

bool parseInt(std::string_view s, int& out) {
  s = trim(s);
  if (s.empty()) return false;
  // from_chars stops at the first character it cannot use, so the end pointer is checked too:
  // "12pt" is refused although 12 was read. A number too large for int sets ec.
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// One style word or number; false when it is neither.
bool applyStyle(std::string_view word, Font& f) {
  word = trim(word);
  int n = 0;
  if (parseInt(word, n)) {
    // Numeric styles: the weight in the low bits, the effects as flags.
    if (n < 0) return false;
    // 4796 is 4096 + 700: the mask leaves weight 700 and the 4096 bit sets italic. 16384 leaves
    // weight 0, which is read as regular.
    int w = n & 0xFFF;
    f.weight = w == 0 ? 400 : w;
    f.italic = n & 4096;
    f.underline = n & 8192;
    f.strikeout = n & 16384;
    return true;
  }
  if (!startsNoCase(word, "FONT:")) return false;
  std::string_view name = word.substr(5);
  if (equalNoCase(name, "thin")) f.weight = 100;
  else if (equalNoCase(name, "regular")) f.weight = 400;
  else if (equalNoCase(name, "bold")) f.weight = 700;
  else if (equalNoCase(name, "italic")) f.italic = true;
  else if (equalNoCase(name, "underline")) f.underline = true;
  else if (equalNoCase(name, "strikeout")) f.strikeout = true;
  else return false;
  return true;
}

// Applies part `index` (0 typeface .. 4 charset) to f; false when unreadable.
bool applyPart(size_t index, std::string_view part, Font& f) {
  part = trim(part);
  if (part.empty()) return true;
  switch (index) {
    case 0: {
      // The length test keeps a lone quote from counting as both the opening and the closing one.
      if (part.size() < 2 || part.front() != '\'' || part.back() != '\'') return false;
      std::string name;
      std::string_view in = part.substr(1, part.size() - 2);
      for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '\'') {
          // Inside the typeface a quote must be doubled; skipping one of the pair turns 'O''Brien'
          // into O'Brien.
          if (i + 1 >= in.size() || in[i + 1] != '\'') return false;
          ++i;
        }
        name += in[i];
      }
      if (trim(name).empty()) return false;
      f.typeface = std::string(trim(name));
      return true;
    }
    case 1: {
      int size = 0;
      if (!parseInt(part, size) || size <= 0 || size > 1000) return false;
      f.size = size;
      return true;
    }
    case 2:
      return startsNoCase(part, "COLOR:") && colorByName(part.substr(6), f.color);
    case 3: {
      // A style part replaces the whole style: after the reset, FONT:underline over a bold base
      // gives weight 400, underlined. The copy leaves f unchanged when a later word fails.
      Font styled = f;
      styled.weight = 400;
      styled.italic = styled.underline = styled.strikeout = false;
      size_t start = 0;
      while (true) {
        size_t plus = part.find('+', start);
        // For the last word plus is npos, and npos - start still reaches past the end, so substr
        // takes the rest. An empty word, as in "FONT:bold+", is refused.
        if (!applyStyle(part.substr(start, plus - start), styled)) return false;
        if (plus == std::string_view::npos) break;
        start = plus + 1;
      }
      f = styled;
      return true;
    }
    case 4:
      return startsNoCase(part, "CHARSET:");
    default:
      return false;
  }
}

}  // namespace

bool colorByName(std::string_view name, Color& out) {
  static constexpr std::array<std::pair<std::string_view, Color>, 16> kColors{{
      {"Black", 0x000000}, {"Maroon", 0x800000}, {"Green", 0x008000}, {"Olive", 0x808000},
      {"Navy", 0x000080},  {"Purple", 0x800080}, {"Teal", 0x008080},  {"Gray", 0x808080},
      {"Silver", 0xC0C0C0}, {"Red", 0xFF0000},   {"Lime", 0x00FF00},  {"Yellow", 0xFFFF00},
      {"Blue", 0x0000FF},  {"Fuchsia", 0xFF00FF}, {"Aqua", 0x00FFFF}, {"White", 0xFFFFFF},
  }};
  for (const auto& [n, c] : kColors) {
    if (equalNoCase(n, trim(name))) {
      out = c;
      return true;
    }
  }
  return false;
}

Font Font::parse(std::string_view text, const Font& base) {
  std::string_view s = trim(text);
  if (!startsNoCase(s, "FONT")) bad(text, "no FONT");
  s = trim(s.substr(4));
  if (s.empty() || s.front() != '(') bad(text, "no '('");
  s.remove_prefix(1);

  // Split at commas outside quotes, up to the closing parenthesis.
  std::vector<std::string_view> parts;
  bool closed = false, quoted = false;
  size_t start = 0, i = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\'') quoted = !quoted;  // a doubled quote toggles twice
    else if (!quoted && c == ',') {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    } else if (!quoted && c == ')') {
      closed = true;
      break;
    }
  }
  if (closed) {
    // The last part has no comma after it, so it is added here. "FONT()" yields one empty part and
    // so the base font.
    parts.push_back(s.substr(start, i - start));
    if (!trim(s.substr(i + 1)).empty()) bad(text, "text after ')'");
  } else if (start == 0 && quoted) {
    // With start still 0 no comma has ended a part, so there is no complete part to keep.
    bad(text, "unfinished typeface");
  }
  // Without a closing parenthesis the text was cut at its field's length:
  // what followed the last comma is incomplete and is left out.
  if (parts.size() > 5) bad(text, "too many parts");

  Font f = base;
  for (size_t k = 0; k < parts.size(); ++k)
    if (!applyPart(k, parts[k], f)) bad(text, "unreadable part");
  return f;
}

// The result views either the static table or the caller's own characters, so it must not outlive
// the string behind typeface.
std::string_view installedTypeface(std::string_view typeface) {
  // Metric-compatible pairs; MS Sans Serif, a screen face with no free
  // twin, is drawn with the sans serif that matches Arial, its nearest kin.
  static constexpr std::pair<std::string_view, std::string_view> kFree[] = {
      {"Arial", "Liberation Sans"},           {"Helvetica", "Liberation Sans"},
      {"MS Sans Serif", "Liberation Sans"},   {"Microsoft Sans Serif", "Liberation Sans"},
      {"Times New Roman", "Liberation Serif"}, {"Times", "Liberation Serif"},
      {"MS Serif", "Liberation Serif"},       {"Courier New", "Liberation Mono"},
      {"Courier", "Liberation Mono"},
  };
  std::string_view name = trim(typeface);
  for (const auto& [asked, drawn] : kFree)
    if (equalNoCase(name, asked)) return drawn;
  return typeface;
}

// Points become thousandths of an inch: size / 72 * 1000 * 0.6, scaled by ten to stay in integers,
// plus half the divisor to round. Size 10 gives 60360 / 720 = 83.
int charWidth(const Font& f) { return (f.size * 1000 * 6 + 360) / 720; }

int lineHeight(const Font& f) { return (f.size * 1000 * 12 + 360) / 720; }

// Counts the bytes that do not have the continuation form 10xxxxxx, one per code point: the two
// bytes C3 A9 count as 1.
int textLength(std::string_view utf8) {
  int n = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace rt::report
