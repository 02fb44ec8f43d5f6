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

void SourceWriter::allocate() {
  // A chunk and the room past it for the line that completes it (and its
  // CR LF), taken at the first line.
  static_assert(kRoom >= kLineColumns + 6);
  lines_ = std::make_unique_for_overwrite<char[]>(kChunk + kRoom + 2);
}

void SourceWriter::finish(char* end) {
  ++counter_;
  char* const begin = lines_.get() + used_;
  while (end > begin && end[-1] == ' ') --end;
  std::memcpy(end, "\r\n", 2);
  used_ = size_t(end + 2 - lines_.get());
  if (used_ >= kChunk) flush();
}

void SourceWriter::finishRight(Cursor& c, bool right) {
  // Appended as to the line buffer: after the last non-blank character,
  // refused when the line would reach column 150.
  if (right) {
    while (c.at > c.begin && c.at[-1] == ' ') --c.at;
    if (SourceLine::appendFits(size_t(c.at - c.begin), ",RIGHT")) {
      std::memcpy(c.at, ",RIGHT", 6);
      c.at += 6;
    } else {
      say_("Unable to append string: ,RIGHT");
    }
  }
  finish(c.at);
}

namespace {
// "00" to "99": a number's digits two at a time.
constexpr struct Pairs {
  char d[200];
  constexpr Pairs() : d() {
    for (int i = 0; i < 100; ++i) d[2 * i] = char('0' + i / 10), d[2 * i + 1] = char('0' + i % 10);
  }
} kPairs;
}  // namespace

void SourceWriter::Cursor::put(int64_t number) {
  // Most numbers of the source are small and whole: positions, sizes,
  // counters.
  if (number >= 0 && number < 100000) {
    auto n = uint32_t(number);
    const size_t digits = n < 10 ? 1 : n < 100 ? 2 : n < 1000 ? 3 : n < 10000 ? 4 : 5;
    char* p = at + digits;
    while (n >= 100) {
      p -= 2;
      std::memcpy(p, kPairs.d + 2 * (n % 100), 2);
      n /= 100;
    }
    if (n >= 10) std::memcpy(p - 2, kPairs.d + 2 * n, 2);
    else p[-1] = char('0' + n);
    at += digits;
    return;
  }
  at = std::to_chars(at, at + 20, number).ptr;  // 20 characters hold any
}

void SourceWriter::Cursor::put(Quoted q) {
  std::string_view s = q.text;
  if (s.empty()) return;
  for (;;) {
    const void* quote = std::memchr(s.data(), '\'', s.size());
    const size_t n = quote ? size_t(static_cast<const char*>(quote) - s.data()) + 1 : s.size();
    std::memcpy(at, s.data(), n);
    at += n;
    if (!quote) return;
    *at++ = '\'';
    s.remove_prefix(n);
    if (s.empty()) return;
  }
}

namespace {
// Whether none of eight bytes is a quote or a tilde (a byte equal to one of
// them leaves a zero byte after the exclusive or, which the borrow finds).
bool plainEight(uint64_t x) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  const uint64_t q = x ^ (kOnes * '\''), t = x ^ (kOnes * '~');
  return (((q - kOnes) & ~q) | ((t - kOnes) & ~t)) & kHighs ? false : true;
}
}  // namespace

void SourceWriter::Cursor::put(Heading h) {
  // Most headings have neither: eight bytes are copied as they are once
  // they are seen to hold none.
  const char* p = h.text.data();
  const char* const end = p + h.text.size();
  for (uint64_t eight; end - p >= 8; p += 8) {
    std::memcpy(&eight, p, 8);
    if (!plainEight(eight)) break;
    std::memcpy(at, &eight, 8);
    at += 8;
  }
  for (; p != end; ++p) {
    *at++ = *p;
    if (*p == '\'' || *p == '~') *at++ = *p;
  }
}

void SourceWriter::put(std::string_view text) {
  ++counter_;
  if (!lines_) allocate();
  const std::string_view t = rt::trimRight(text.substr(0, kLineColumns));
  char* at = lines_.get() + used_;
  copyText(at, t);  // a blank line's text may have no data: nothing is read then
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

void SourceWriter::decl(std::string_view label, std::string_view type, size_t column) {
  // As the line buffer would hold it: the label, then the type placed at
  // its column (blanks between), the whole cut at 150.
  // The type goes at its column, or two columns after a label that reaches
  // it, so that a label is never cut by its type nor runs into it.
  const std::string_view l = rt::trimRight(label);
  const size_t at = std::max(column, l.size() + 2) - 1;
  // At most a line's 150 characters: the room past a chunk holds them.
  Cursor c = start();
  if (at < kLineColumns) {
    // Blanks over a whole line's room at once (a fixed size: no call), the
    // label over them, the type at its column.
    std::memset(c.at, ' ', kLineColumns);
    copyText(c.at, l);  // shorter than `at`
    c.at += at;
    const std::string_view t = type.substr(0, kLineColumns - at);
    copyText(c.at, t);
    c.at += t.size();
  } else {
    c.put(label.substr(0, kLineColumns));
  }
  finish(c.at);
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
