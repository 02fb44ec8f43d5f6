// One generated source line (SRC:Data) and the continuation of lines that
// would not fit it.
//
//   SourceLine l;
//   l.place(1, "Errors");
//   l.place(29, "DECIMAL(2)");       // "Errors" and 22 spaces, then the type
//   if (!l.append(",RIGHT")) ...     // refused: the line would reach column 150
//
//   for (auto& part : continued("Window WINDOW('" + title + "'),AT(...)...")) write(part);
//
// Columns count from 1 in a buffer of 150. Placing a text at column n keeps
// what stands before n (spaces where nothing was placed) and replaces the
// rest of the line, so a longer text placed earlier is overwritten from n
// on; whatever passes column 150 is lost. Appending starts right after the
// last non-blank character and is refused when the line's non-blank length
// plus the text's clipped length is 150 or more: an appended line holds at
// most 149 characters. A line is written without its trailing blanks.
#pragma once

#include "runtime/data/fields.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mvek {

inline constexpr size_t kLineColumns = 150;
// The longest line the generator writes: what an append may reach.
inline constexpr size_t kLongestLine = kLineColumns - 1;

struct SourceLine {
  rt::String<kLineColumns> Data;

  SourceLine() = default;
  explicit SourceLine(std::string_view text) { set(text); }

  void clear();
  // The whole line is `text` (cut at 150).
  void set(std::string_view text);
  void place(size_t column, std::string_view text);
  // False, line unchanged, when refused (see above).
  bool append(std::string_view text);
  // Whether text may be appended to a line of this non-blank length.
  static bool appendFits(size_t length, std::string_view text) {
    return length + rt::trimRight(text).size() < kLineColumns;
  }
  // The text without trailing blanks.
  std::string_view text() const;
  size_t length() const { return text().size(); }
};
static_assert(sizeof(SourceLine) == kLineColumns);

// The physical lines of one generated statement. A text of up to 149
// characters is its own single line. A longer one is continued with the
// language's continuation mark "|": at a comma or a blank outside any
// literal ("...,|"), or inside a literal, which is then closed, joined and
// reopened on the next line ("...text' &|", then "'rest..."). Breaks are
// looked for in the right half of the room first, at the shallowest
// parenthesis depth, as far right as they fit. Continuation lines are
// indented six columns deeper than the statement.
std::vector<std::string> continued(std::string_view text);

}  // namespace mvek
