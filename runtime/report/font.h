// Fonts and colours of printed reports, read from FONT attribute texts:
//
//   FONT('Arial',10,,FONT:bold)
//   FONT('Times New Roman',8,COLOR:Black,FONT:regular,CHARSET:ANSI)
//   FONT('Arial',12,,FONT:italic+FONT:underline,CHARSET:ANSI)
//
// The parts are typeface, size in points, colour, style and character set;
// any part may be left empty and then keeps the base font's value. The
// character set is accepted and ignored.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rt::report {

// 0xRRGGBB
using Color = uint32_t;
inline constexpr Color kBlack = 0x000000;
inline constexpr Color kWhite = 0xFFFFFF;

// COLOR:Black, COLOR:Navy, ... (case-insensitive); false when unknown.
bool colorByName(std::string_view name, Color& out);

struct Font {
  std::string typeface = "Arial";
  int size = 10;         // points
  Color color = kBlack;
  int weight = 400;      // 100 thin, 400 regular, 700 bold
  bool italic = false;
  bool underline = false;
  bool strikeout = false;

  bool bold() const { return weight >= 600; }

  // Reads a FONT attribute text. Parts left empty keep the value of `base`.
  // A text cut short by its field's length (no closing parenthesis) is read
  // up to its last complete part. Throws std::invalid_argument for a text
  // that is not a FONT attribute.
  static Font parse(std::string_view text, const Font& base);
  static Font parse(std::string_view text) { return parse(text, Font{}); }

  friend bool operator==(const Font&, const Font&) = default;
};

// The family that draws a typeface the programs name. The proprietary
// faces the programs and their reports ask for are mapped onto free ones
// of the same metrics (so text keeps the width it was laid out for), the
// Liberation families that scripts/install-deps.sh installs; any other name
// is drawn as itself. Letter case is ignored. Both the report renderer and
// the desktop's window fonts use this one table.
std::string_view installedTypeface(std::string_view typeface);

// The page model's width model: every character is 0.6 em wide and a line is
// 1.2 em high, so layouts and tests are deterministic whatever fonts the
// machine has. Thousandths of an inch.
int charWidth(const Font& f);
int lineHeight(const Font& f);
// Characters of UTF-8 text (code points).
int textLength(std::string_view utf8);

}  // namespace rt::report
