#include "generator/codegen/source_writer.h"

#include <algorithm>
#include <charconv>

namespace mvek {

const rt::Layout& sourceLayout() {
  static const rt::Layout l = rt::LayoutBuilder<SourceLine>("SRC", "SRC").field("Data", &SourceLine::Data).build();
  return l;
}

bool SourceWriter::create(const std::string& name, std::string_view createFailed, std::string_view openFailed) {
  file_.setName(name);
  if (!file_.create()) {
    say_(std::string(createFailed) + file_.errorText());
    return false;
  }
  if (!file_.open(rt::ReadWriteDenyNone)) {
    say_(std::string(openFailed) + file_.errorText());
    file_.close();
    return false;
  }
  return true;
}

bool SourceWriter::close() {
  // Lines reach the disk in chunks; a chunk the disk refuses at the close
  // is reported as any refused line is.
  if (file_.close()) return true;
  say_("While adding a source code record...|" + file_.errorText());
  return false;
}

void SourceWriter::write() {
  ++counter_;
  if (!file_.add()) say_("While adding a source code record...|" + file_.errorText());
}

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
  if (text.size() <= kLongestLine) {
    src_.set(text);
    write();
    return;
  }
  for (const std::string& part : continued(text)) {
    src_.set(part);
    write();
  }
}

namespace {
// Where a label's type goes: its column, or two columns after a label that
// reaches it, so that a label is never cut by its type nor runs into it.
size_t typeColumn(std::string_view label, size_t column) {
  return std::max(column, rt::trimRight(label).size() + 2);
}
}  // namespace

void SourceWriter::decl(std::string_view label, std::string_view type, size_t column) {
  src_.set(label);
  src_.place(typeColumn(label, column), type);
  write();
}

void SourceWriter::routine(std::string_view label) { decl(label, "ROUTINE", 30); }

void SourceWriter::writeRight(bool right) {
  if (right && text_.size() > kLongestLine) text_ += ",RIGHT";
  if (!right || text_.size() > kLongestLine) return writeText(text_);
  src_.set(text_);
  append(",RIGHT");
  write();
}

void SourceWriter::blank() {
  src_.set(" ");
  write();
}

bool SourceWriter::append(std::string_view text) {
  if (src_.append(text)) return true;
  say_("Unable to append string: " + std::string(rt::trimRight(text)));
  return false;
}

}  // namespace mvek
