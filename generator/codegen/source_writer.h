// The generator's output file: generated lines written through the ASCII
// driver, CR LF ended and without trailing blanks, with the line counter
// that the generation stores in the spec.
//
//   SourceWriter out(lines, say);           // `lines` counts for both files
//   if (!out.create("REPORT1.MVN", kCreateFirst, kOpenFirst)) return;
//   out.line("X                           LONG");
//   out.decl("TotalLevel1", "GROUP,PRE(TL1)", 29);
//   out.blank();
//   out.close();
//
// The writer makes each line itself (CR LF ended, without trailing blanks)
// and hands the file chunks of whole lines (rt::File::addLines), so a line
// costs its bytes, not a record's trip through the driver. A statement is
// built in place, after the lines of the chunk so far; only one that needs
// continuing (or more room than is kept past a chunk) is built again as a
// string. Every line written
// counts, also one the disk refused; a chunk the disk refuses is reported
// once, with "While adding a source code record...|" and the error text, and
// writing goes on.
#pragma once

#include "generator/codegen/source_line.h"
#include "runtime/data/layout.h"
#include "runtime/files/file.h"

#include <cstdint>
#include <charconv>
#include <concepts>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace mvek {

// The layout of a generated-source file: label "SRC", the one field Data.
const rt::Layout& sourceLayout();

// A message box of the generation (a plain box with an OK button).
using Say = std::function<void(const std::string&)>;

// Parts of a generated line besides plain text and numbers: text that goes
// inside a quoted literal (its quotes doubled), and text inside a list
// column's heading of a FORMAT literal (quotes and "~" doubled).
struct Quoted {
  std::string_view text;
};
struct Heading {
  std::string_view text;
};

// Appends one part of a line: text, a number in plain decimal, or Quoted
// or Heading text.
inline void appendPart(std::string& line, std::string_view text) { line.append(text); }
void appendPart(std::string& line, Quoted q);
void appendPart(std::string& line, Heading h);
inline void appendPart(std::string& line, int64_t number) {
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, number);
  line.append(digits, size_t(r.ptr - digits));  // (a pointer pair would build a temporary)
}
template <std::integral N>
  requires(!std::same_as<N, int64_t> && !std::same_as<N, char>)
void appendPart(std::string& line, N number) {
  appendPart(line, int64_t(number));
}

// Copies a piece of a line (at most a line's length) in moves of eight and
// sixteen bytes, the last one overlapping the one before: the compiler
// otherwise copies a text of bounded length with a string instruction that
// costs more than the copy. Reads and writes only the piece's own bytes.
inline void copyText(char* to, std::string_view s) {
  const char* from = s.data();
  const size_t n = s.size();
  if (n < 8) {
    if (n >= 4) {
      std::memcpy(to, from, 4);
      std::memcpy(to + n - 4, from + n - 4, 4);
    } else {
      for (size_t i = 0; i < n; ++i) to[i] = from[i];
    }
  } else if (n <= 16) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else {
    for (size_t i = 0; i + 16 < n; i += 16) std::memcpy(to + i, from + i, 16);
    std::memcpy(to + n - 16, from + n - 16, 16);
  }
}

class SourceWriter {
 public:
  SourceWriter(int64_t& counter, Say say) : counter_(counter), say_(std::move(say)) {}
  SourceWriter(const SourceWriter&) = delete;
  SourceWriter& operator=(const SourceWriter&) = delete;

  // Creates the file (replacing one of that name) and opens it read-write,
  // shared. On failure shows the matching context sentence followed by the
  // error text, closes what it opened and returns false.
  bool create(const std::string& name, std::string_view createFailed, std::string_view openFailed);
  // Writes the lines not yet handed to the file and closes it; true when
  // all reached it and it closed (or was not open). A failure, which loses
  // the lines not yet on disk, is reported like a refused line.
  bool close();
  ~SourceWriter() { close(); }
  bool isOpen() const { return file_.isOpen(); }
  const rt::File& file() const { return file_; }

  // The line buffer, for building a line by placing and appending.
  SourceLine& buffer() { return src_; }
  // Writes the line buffer.
  void write();
  // Writes one finished line: at most 150 characters kept, trailing blanks
  // cut.
  void put(std::string_view text);
  // One statement made of its parts: a single line, or continued lines when
  // it is longer than 149 characters (source_line.h).
  //   out.line("    GET(", queue, ",X)");
  template <class... Parts>
  void line(const Parts&... parts) {
    Cursor c = start();
    c.addAll(parts...);
    if (!c.full && size_t(c.at - c.begin) <= kLongestLine) return finish(c.at);
    statement(parts...);
    writeText(text_);
  }
  // A label in column 1 and its type at `column`, or two columns after the
  // label when the label reaches that column.
  void decl(std::string_view label, std::string_view type, size_t column);
  // A routine's first line: its label, "ROUTINE" at column 30 (or two after
  // a label that reaches it).
  void routine(std::string_view label);
  // A line with the parts from `column` on.
  template <class... Parts>
  void at(size_t column, const Parts&... parts) {
    const size_t indent = column > 1 ? column - 1 : 0;
    Cursor c = start();
    c.blanks(indent);
    c.addAll(parts...);
    if (!c.full && size_t(c.at - c.begin) <= kLongestLine) return finish(c.at);
    text_.assign(indent, ' ');
    (appendPart(text_, parts), ...);
    writeText(text_);
  }
  // A line with ",RIGHT" appended when `right` (refused as any append).
  template <class... Parts>
  void lineRight(bool right, const Parts&... parts) {
    Cursor c = start();
    c.addAll(parts...);
    if (!c.full && size_t(c.at - c.begin) <= kLongestLine) return finishRight(c, right);
    statement(parts...);
    writeRight(right);
  }
  void blank();
  // Appends to the line buffer; a refusal shows "Unable to append string: "
  // and the clipped text, and keeps the buffer as it was.
  bool append(std::string_view text);

  void say(const std::string& text) const { say_(text); }

 private:
  // Where a statement is built in place: from `begin` (the end of the
  // lines so far) to at most `end`. `full` once a part did not fit; what
  // was built is then dropped.
  struct Cursor {
    char* begin;
    char* at;
    char* end;
    bool full = false;

    bool room(size_t n) {
      if (size_t(end - at) >= n) return true;
      full = true;
      return false;
    }
    // A part, when there is room for the most it can take.
    template <class Part>
    void add(const Part& part) {
      if (room(most(part))) put(part);
    }

    // The most room a part takes.
    static size_t most(std::string_view s) { return s.size(); }
    static size_t most(int64_t) { return 20; }
    template <std::integral N>
      requires(!std::same_as<N, int64_t> && !std::same_as<N, char>)
    static size_t most(N) {
      return 20;
    }
    static size_t most(Quoted q) { return 2 * q.text.size(); }
    static size_t most(Heading h) { return 2 * h.text.size(); }
    // The parts one after the other, the room for all of them looked at
    // once (each one then writes without looking).
    template <class... Parts>
    void addAll(const Parts&... parts) {
      if (room((most(parts) + ... + size_t(0)))) (put(parts), ...);
    }
    void put(std::string_view s) {
      if (!s.empty()) std::memcpy(at, s.data(), s.size());
      at += s.size();
    }
    void put(int64_t number);
    template <std::integral N>
      requires(!std::same_as<N, int64_t> && !std::same_as<N, char>)
    void put(N number) {
      put(int64_t(number));
    }
    void put(Quoted q);
    void put(Heading h);
    void blanks(size_t n) {
      if (!room(n)) return;
      std::memset(at, ' ', n);
      at += n;
    }
  };
  Cursor start() {
    if (!lines_) [[unlikely]]
      allocate();
    char* b = lines_.get() + used_;
    return {b, b, lines_.get() + kChunk + kRoom};
  }
  // Ends the line built in place at `end`: trailing blanks cut, CR LF.
  void finish(char* end);
  void finishRight(Cursor& c, bool right);
  void allocate();

  template <class... Parts>
  void statement(const Parts&... parts) {
    text_.clear();
    (appendPart(text_, parts), ...);
  }
  void writeText(std::string_view text);
  void writeRight(bool right);
  bool flush();

  // Lines are handed to the file in chunks of this size: the ASCII driver
  // writes a chunk this large straight to the disk. Past a chunk there is
  // room for a statement being built.
  static constexpr size_t kChunk = 256 * 1024;
  static constexpr size_t kRoom = 4096;

  std::string text_;   // a statement built again to be continued, kept to reuse its room
  std::unique_ptr<char[]> lines_;  // finished lines not yet handed to the file
  size_t used_ = 0;                 // bytes of them
  SourceLine src_;
  rt::File file_{sourceLayout(), &src_, rt::Driver::Ascii};
  int64_t& counter_;
  Say say_;
};

}  // namespace mvek
