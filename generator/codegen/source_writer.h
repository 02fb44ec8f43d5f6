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
// Every line written counts, also one the disk refused; a refused line is
// reported with "While adding a source code record...|" and the error text,
// and writing goes on.
#pragma once

#include "generator/codegen/source_line.h"
#include "runtime/data/layout.h"
#include "runtime/files/file.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace mvek {

// The layout of a generated-source file: label "SRC", the one field Data.
const rt::Layout& sourceLayout();

// A message box of the generation (a plain box with an OK button).
using Say = std::function<void(const std::string&)>;

class SourceWriter {
 public:
  SourceWriter(int64_t& counter, Say say) : counter_(counter), say_(std::move(say)) {}
  SourceWriter(const SourceWriter&) = delete;
  SourceWriter& operator=(const SourceWriter&) = delete;

  // Creates the file (replacing one of that name) and opens it read-write,
  // shared. On failure shows the matching context sentence followed by the
  // error text, closes what it opened and returns false.
  bool create(const std::string& name, std::string_view createFailed, std::string_view openFailed);
  // True when the file closed (or was not open); a failure, which loses
  // the lines not yet on disk, is reported like a refused line.
  bool close();
  bool isOpen() const { return file_.isOpen(); }
  const rt::File& file() const { return file_; }

  // The line buffer, for building a line by placing and appending.
  SourceLine& buffer() { return src_; }
  // Writes the line buffer.
  void write();
  // One statement: a single line, or continued lines when it is longer than
  // 149 characters (source_line.h).
  void line(std::string_view text);
  // A label in column 1 and its type at `column`, or two columns after the
  // label when the label reaches that column.
  void decl(std::string_view label, std::string_view type, size_t column);
  // A routine's first line: its label, "ROUTINE" at column 30 (or two after
  // a label that reaches it).
  void routine(std::string_view label);
  // A line with `text` from `column` on.
  void at(size_t column, std::string_view text);
  // A line with ",RIGHT" appended when `right` (refused as any append).
  void lineRight(std::string_view text, bool right);
  void blank();
  // Appends to the line buffer; a refusal shows "Unable to append string: "
  // and the clipped text, and keeps the buffer as it was.
  bool append(std::string_view text);

  void say(const std::string& text) const { say_(text); }

 private:
  SourceLine src_;
  rt::File file_{sourceLayout(), &src_, rt::Driver::Ascii};
  int64_t& counter_;
  Say say_;
};

}  // namespace mvek
