/*
 * Turns fixed-layout records into comma-separated text and back. Writing walks the layout's fields
 * in order and appends one column for each. Reading goes the other way in three steps: feed() runs
 * pieces through a state machine that lasts between calls, finish() closes the last column, and
 * store() puts the columns into a record by position. The reader only gathers text, so a bad
 * number first shows up in store().
 */
#include "runtime/data/csv.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace rt::csv {

namespace {

// What a number column keeps: no field holds a number this long, so a
// column kept at one character more fails to store as the whole one would.
constexpr size_t kNumberText = 128;

bool isText(FieldType t) { return t == FieldType::String || t == FieldType::Group; }

void appendQuoted(std::string& out, std::string_view s) {
  out += '"';
  // Each pass copies up to and including a quote, then adds a second one: say "hi" goes out as say
  // ""hi"" between the outer quotes.
  for (size_t q; (q = s.find('"')) != std::string_view::npos; s.remove_prefix(q + 1)) {
    out.append(s.data(), q + 1);
    out += '"';
  }
  out.append(s);
  out += '"';
}

}  // namespace

std::string header(const Layout& l) {
  std::string out;
  for (size_t i = 0; i < l.fields.size(); ++i) {
    if (i) out += ',';
    out += l.qualified(l.fields[i]);
  }
  return out;
}

void appendRecord(std::string& out, const Layout& l, const void* rec) {
  for (size_t i = 0; i < l.fields.size(); ++i) {
    const FieldDesc& f = l.fields[i];
    if (i) out += ',';
    if (isText(f.type)) {
      appendQuoted(out, trimRight(std::string_view(static_cast<const char*>(rec) + f.offset, f.size)));
    } else {
      // DATE and TIME read as their day number and clock value here.
      out += fieldNumber(l, f, rec).str(f.places);
    }
  }
}

std::string record(const Layout& l, const void* rec) {
  std::string out;
  appendRecord(out, l, rec);
  return out;
}

Reader::Reader(const Layout& l) : layout_(&l) {}

void Reader::feed(std::string_view piece) {
  // The reset waits until here because finish() returns a reference to columns_. That result lasts
  // until the next feed(), even one with an empty piece.
  if (done_) {
    columns_.clear();
    column_ = 0;
    state_ = State::Start;
    done_ = false;
  }
  const char* p = piece.data();
  const size_t n = piece.size();
  size_t i = 0;
  while (i < n) {
    char c = p[i];
    switch (state_) {
      case State::Start:
        ++i;
        if (c == '"') state_ = State::Quoted;
        else if (c == ',') endColumn();
        else state_ = State::Bare, keep(&c, 1);
        break;
      case State::Quoted: {
        // The run goes to the next quote or the piece's end, so commas and line ends inside it are
        // copied as text. Whether that quote closes the column depends on the next character,
        // which may come in a later piece.
        const void* q = std::memchr(p + i, '"', n - i);
        size_t run = q ? size_t(static_cast<const char*>(q) - (p + i)) : n - i;
        keep(p + i, run);
        i += run;
        if (q) ++i, state_ = State::QuoteSeen;
        break;
      }
      case State::QuoteSeen:  // a doubled quote, or the column's end
        ++i;
        if (c == '"') state_ = State::Quoted, keep(&c, 1);
        else if (c == ',') endColumn();
        else state_ = State::Stray;
        break;
      case State::Bare:
      case State::Stray: {  // text after a closing quote is dropped
        const void* q = std::memchr(p + i, ',', n - i);
        size_t run = q ? size_t(static_cast<const char*>(q) - (p + i)) : n - i;
        if (state_ == State::Bare) keep(p + i, run);
        i += run;
        if (q) ++i, endColumn();
        break;
      }
    }
  }
}

const std::vector<std::string>& Reader::finish() {
  if (done_) feed({});  // a second finish(): an empty record
  // No comma follows the last column, so it is closed here: "a," gives two columns, an empty
  // record one.
  endColumn();
  size_t n = column_;
  if (layout_) n = std::min(n, layout_->fields.size());
  // A column that keep() was never called for has no entry yet; those at the end are added here as
  // empty text.
  columns_.resize(n);
  done_ = true;
  return columns_;
}

void Reader::keep(const char* p, size_t n) {
  size_t limit = std::string::npos;
  if (layout_) {
    if (column_ >= layout_->fields.size()) return;
    const FieldDesc& f = layout_->fields[column_];
    limit = isText(f.type) ? f.size : kNumberText + 1;
  }
  if (columns_.size() <= column_) columns_.resize(column_ + 1);
  std::string& v = columns_[column_];
  // A 12-byte text field that already holds 10 characters takes 2 from a piece of 5, and nothing
  // from later pieces.
  v.append(p, std::min(n, limit - std::min(limit, v.size())));
}

void Reader::endColumn() {
  ++column_;
  state_ = State::Start;
}

std::vector<std::string> split(std::string_view record) {
  Reader r;
  r.feed(record);
  return r.finish();
}

std::string store(const Layout& l, void* rec, const std::vector<std::string>& columns) {
  const size_t n = std::min(columns.size(), l.fields.size());
  for (size_t i = 0; i < n; ++i) {
    const FieldDesc& f = l.fields[i];
    try {
      // When a column is refused, the fields before it have already been changed. A caller that
      // needs all or nothing should store into a copy.
      setFieldText(f, rec, columns[i]);
    } catch (const std::exception& e) {
      return l.qualified(f) + ": " + e.what();
    }
  }
  return {};
}

}  // namespace rt::csv
