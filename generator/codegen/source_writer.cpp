#include "generator/codegen/source_writer.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace mvek {

const rt::Layout& sourceLayout() {
  static const rt::Layout l = rt::LayoutBuilder<SourceLine>("SRC", "SRC").field("Data", &SourceLine::Data).build();
  return l;
}

bool SourceWriter::create(const std::string& name, std::string_view createFailed, std::string_view openFailed) {
  file_.setName(name);
  bool created = false;
  if (file_.createAndOpen(rt::ReadWriteDenyNone, created)) return true;
  say_(std::string(created ? openFailed : createFailed) + file_.errorText());
  return false;
}

namespace {
// Lines are handed to the file in chunks of this size: the ASCII driver
// writes a chunk this large straight to the disk.
constexpr size_t kChunk = 64 * 1024;
}  // namespace

bool SourceWriter::flush() {
  if (used_ == 0) return true;
  const bool ok = file_.addLines(std::string_view(lines_.get(), used_));
  used_ = 0;
  if (!ok) say_("While adding a source code record...|" + file_.errorText());
  return ok;
}

bool SourceWriter::close() {
  // A chunk the disk refuses at the close is reported as any refused
  // line is.
  const bool written = flush();
  if (file_.close()) return written;
  say_("While adding a source code record...|" + file_.errorText());
  return false;
}

void SourceWriter::put(std::string_view text) {
  ++counter_;
  // Room for a chunk and the line that completes it, taken at the first line.
  if (!lines_) lines_ = std::make_unique_for_overwrite<char[]>(kChunk + kLineColumns + 2);
  const std::string_view t = rt::trimRight(text.substr(0, kLineColumns));
  char* at = lines_.get() + used_;
  if (!t.empty()) std::memcpy(at, t.data(), t.size());  // a blank line's text may have no data
  std::memcpy(at + t.size(), "\r\n", 2);
  used_ += t.size() + 2;
  if (used_ >= kChunk) flush();
}

void SourceWriter::write() { put(src_.Data.raw()); }

void appendPart(std::string& line, Quoted q) {
  for (char c : q.text) {
    if (c == '\'') line += '\'';
    line += c;
  }
}

void appendPart(std::string& line, Heading h) {
  for (char c : h.text) {
    if (c == '\'' || c == '~') line += c;
    line += c;
  }
}

void SourceWriter::writeText(std::string_view text) {
  if (text.size() <= kLongestLine) return put(text);
  for (const std::string& part : continued(text)) put(part);
}

namespace {
// Where a label's type goes: its column, or two columns after a label that
// reaches it, so that a label is never cut by its type nor runs into it.
size_t typeColumn(std::string_view label, size_t column) {
  return std::max(column, rt::trimRight(label).size() + 2);
}
}  // namespace

void SourceWriter::decl(std::string_view label, std::string_view type, size_t column) {
  // As the line buffer would hold it: the label, then the type placed at
  // its column (blanks between), the whole cut at 150.
  text_.assign(label.substr(0, kLineColumns));
  const size_t at = typeColumn(label, column) - 1;
  if (at < kLineColumns) {
    text_.resize(at, ' ');
    text_.append(type.substr(0, kLineColumns - at));
  }
  put(text_);
}

void SourceWriter::routine(std::string_view label) { decl(label, "ROUTINE", 30); }

void SourceWriter::writeRight(bool right) {
  if (right && text_.size() > kLongestLine) text_ += ",RIGHT";
  if (!right || text_.size() > kLongestLine) return writeText(text_);
  // Appended as to the line buffer: after the last non-blank character,
  // refused when the line would reach column 150.
  text_.resize(rt::trimRight(text_).size());
  if (SourceLine::appendFits(text_.size(), ",RIGHT")) text_ += ",RIGHT";
  else say_("Unable to append string: ,RIGHT");
  put(text_);
}

void SourceWriter::blank() { put({}); }

bool SourceWriter::append(std::string_view text) {
  if (src_.append(text)) return true;
  say_("Unable to append string: " + std::string(rt::trimRight(text)));
  return false;
}

}  // namespace mvek
