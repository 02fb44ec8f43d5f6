// Display pictures: how a value is shown in a field, a report or a message,
// and what an entry field accepts.
//
//   @s20            text, 20 characters
//   @n-12.2         number: width 12, 2 places, '-' allows a sign
//   @n$10.2         currency sign in front of the number
//   @n07            leading 0: zero filled to the width
//   @n10.2B         trailing B: blank when the value is zero
//   @d1 @D4         dates (mm/dd/yy; "October 5, 2026")
//   @t1 @T3         times (hh:mm; "2:05PM")
//   @P(###) ###-####PB   pattern of digits ('#' digit, '<' digit shown blank
//                        while only leading zeros precede it)
//   @K#####|-####KB      key-in pattern
//
// Number pictures group thousands with ',' unless the picture asks for no
// grouping with '_' after the kind letter ("@n_8").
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
  // Reads a picture; the leading '@' is optional. Throws std::invalid_argument
  // for a picture it cannot read.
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
  // Text values: Text clips to the width; Pattern and KeyIn take their
  // characters from the text; numeric pictures format the number the text
  // starts with.
  std::string format(std::string_view text) const;

  // What an entry of this picture accepts. False (out unchanged) when the
  // typed text is not acceptable.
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
  bool upper_ = false;  // @D, @T as opposed to @d, @t
  // Pattern and KeyIn pictures: the pattern between the kind letters
  std::string pattern_;
  bool noPicture_ = true;
};

}  // namespace rt
