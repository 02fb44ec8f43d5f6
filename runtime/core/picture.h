// Display pictures: how a value is shown in a field, a report or a message,
// and what an entry field accepts.
//
//   @s20            text, 20 characters, left-aligned
//   @n-12.2         number: width 12, 2 places, '-' allows negative entries
//   @n$10.2         currency sign in front of the number
//   @n07            leading 0: zero filled to the width, no grouping
//   @n10.2B         trailing B: blank when the value is zero
//   @d1 @d2 @D4     dates: "10/05/26", "10/05/2026", "October 5, 2026"
//   @t1 @T3         times: "14:05", " 2:05PM"
//   @P(###) ###-####PB   digits into a pattern: '#' a digit, '<' a digit
//                        shown blank while only zeros precede it; other
//                        characters are shown as they are; "@pPage <<<#p"
//                        uses the kind letter's case to end the pattern
//   @K#####|-####KB      key-in pattern: '#' a digit to type, other
//                        characters are inserted; after '|' the rest is
//                        optional. Text values keep the inserted characters.
//
// The case of the kind letter does not matter. The width counts every
// character shown: sign, currency sign, grouping commas and the point.
// Numbers group thousands with ','. A number too wide for its picture is
// shown without grouping; when even that does not fit, the field is filled
// with '#' so a clipped, wrong number is never shown. A negative number always
// shows its sign; '-' decides whether an entry accepts negative numbers.
// Every picture formats to exactly width() characters: numbers, dates and
// times right-aligned, text left-aligned.
#pragma once

#include "runtime/core/decimal.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace rt {

class Picture {
 public:
  enum class Kind { Text, Number, Date, Time, Pattern, KeyIn };

  Picture();                                  // no picture: text shown as is
  // Reads a picture; the leading '@' is optional and "" is no picture.
  // Throws std::invalid_argument for a picture it cannot read.
  explicit Picture(std::string_view spec);

  Kind kind() const { return kind_; }
  // Number, Date and Time pictures show a number.
  bool numeric() const { return kind_ == Kind::Number || kind_ == Kind::Date || kind_ == Kind::Time; }
  // Display width in characters (0 for "no picture").
  int width() const { return width_; }
  const std::string& spec() const { return spec_; }

  // Numbers; day numbers for Date; clock values for Time; the digits of the
  // whole value for Pattern and KeyIn; the number's text for Text.
  std::string format(const Dec& v) const;
  // The number mantissa / 10^scale, shown exactly as format(Dec) shows it.
  // Number, Date and Time pictures format it in 64-bit integers, without
  // building a Dec (lists and reports show thousands of field values).
  std::string formatScaled(int64_t mantissa, int scale) const;
  // Text values: Text clips to the width; Pattern and KeyIn take their
  // characters from the text; numeric pictures format the number the text
  // starts with.
  std::string format(std::string_view text) const;

  // What an entry of this picture accepts. False (out unchanged) when the
  // typed text is not acceptable. A blank entry is 0 (no date, no time).
  //  Number: optional '$', '-' only when the picture has it, digits with
  //    ',' grouping and one '.'; rounded to the places; must fit the width.
  //  Date: m/d/yy or m/d/yyyy ('/', '-' or '.'), or "October 5, 2026";
  //    two-digit years fall within 80 years before to 19 after today.
  //  Time: h[:mm[:ss]] with an optional AM/PM (A, P, any case).
  //  Pattern: digits, bare or with the pattern's own characters; text out
  //    is the digits. KeyIn: text out keeps the pattern's characters.
  bool parse(std::string_view typed, Dec& out) const;
  bool parse(std::string_view typed, std::string& out) const;

 private:
  std::string spec_;
  Kind kind_ = Kind::Text;
  int width_ = 0;
  // Number pictures
  int places_ = 0;
  bool signed_ = false;
  bool currency_ = false;
  bool zeroFill_ = false;
  bool blankZero_ = false;
  bool grouped_ = true;
  // Date and Time pictures: the style number
  int style_ = 0;
  // Pattern and KeyIn pictures: the pattern between the kind letters
  std::string pattern_;
  int slots_ = 0;  // digit places of a Pattern
  bool noPicture_ = true;

  std::string formatNumber(const Dec& v) const;
  std::string formatFixed(uint64_t magnitude, bool negative) const;
  std::string formatDate(int64_t day) const;
  std::string formatTime(int64_t clock) const;
  std::string formatPattern(const Dec& v) const;
  bool keyIn(std::string_view typed, std::string& out, bool strict) const;
  bool parseNumber(std::string_view typed, Dec& out) const;
};

}  // namespace rt
