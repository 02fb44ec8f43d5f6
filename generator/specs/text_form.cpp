/*
 * Converts a report spec to JSON text and back, guided by the record layouts, so both directions
 * use the same qualified field names as keys. Writing appends the header and then the stored
 * lists, in number order, to one string. Reading first parses the text into a tree of Value nodes
 * through parser callbacks, then stores the tree into a scratch header and scratch lists. The
 * caller's model is overwritten only after the whole text has been accepted. A failure travels up
 * as false, with a message that gains the record and key on its way.
 */
#include "generator/specs/text_form.h"

#include "runtime/core/datetime.h"
#include "runtime/data/layout.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace mvek {

namespace {

// ------------------------------------------------------------- writing

void writeString(std::string& out, std::string_view s) {
  out += '"';
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += char(c);
        }
    }
  }
  out += '"';
}

// Bytes that are not UTF-8 go out as the characters U+0080 to U+00FF, so
// the file is always valid JSON.
std::string asUtf8(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length of the sequence: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3
    // and 11110xxx is 4. Zero marks a byte that cannot start a character.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    bool ok = len > 0 && i + len <= s.size();
    // Continuation bytes must begin with the bits 10. The length test before this keeps i + k
    // inside s.
    for (size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(s[i + k]) >> 6) == 0x2;
    if (ok) {
      out.append(s.substr(i, len));
      i += len;
    } else {
      // Two-byte form of a single character: 0xE9 becomes 0xC3 0xA9. Only one input byte is
      // consumed, so the scan picks up again at the very next byte.
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
      ++i;
    }
  }
  return out;
}

// Appends one field as a JSON value. rec must be a record of layout l, since the field is found by
// its byte offset alone.
void writeValue(std::string& out, const rt::Layout& l, const rt::FieldDesc& f, const void* rec) {
  auto p = static_cast<const uint8_t*>(rec) + f.offset;
  char buf[32];
  switch (f.type) {
    case rt::FieldType::String:
      writeString(out, asUtf8(rt::trimRight(std::string_view(reinterpret_cast<const char*>(p), f.size))));
      return;
    case rt::FieldType::Date: {
      auto* d = reinterpret_cast<const rt::Date*>(p);
      // An all-zero date means no date. store() turns the empty string back into a default Date.
      if (d->day == 0 && d->month == 0 && d->year() == 0) return writeString(out, "");
      std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d->year(), d->month, d->day);
      return writeString(out, buf);
    }
    case rt::FieldType::Time: {
      auto* t = reinterpret_cast<const rt::Time*>(p);
      // Midnight exactly and an unset time hold the same zeros, so both are written as "".
      if (!t->hours && !t->minutes && !t->seconds && !t->hundredths) return writeString(out, "");
      std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%02d", t->hours, t->minutes, t->seconds, t->hundredths);
      return writeString(out, buf);
    }
    default:
      // The remaining field types are numeric. Fixing the decimal places keeps the text stable
      // between exports: 8.5 in a field with two places is written as 8.50.
      out += rt::fieldNumber(l, f, rec).str(f.places);
  }
}

// `indent` is that of the line holding the opening brace, which the caller has already indented.
// The fields go two blanks deeper and the closing brace returns to `indent`.
void writeRecord(std::string& out, const rt::Layout& l, const void* rec, const char* indent) {
  out += "{";
  for (size_t i = 0; i < l.fields.size(); ++i) {
    // The comma goes before each field but the first, so none is left trailing, which JSON
    // forbids.
    out += i ? ",\n" : "\n";
    out += indent;
    out += "  ";
    writeString(out, l.qualified(l.fields[i]));
    out += ": ";
    writeValue(out, l, l.fields[i], rec);
  }
  out += "\n";
  out += indent;
  out += "}";
}

// -------------------------------------------------------------- reading

// The parsed text, numbers kept as written.
struct Value {
  enum class Kind { Null, Bool, Number, String, Object, Array } kind = Kind::Null;
  std::string text;  // a string, or a number's text
  // A vector keeps the members in the order of the text, so the first bad key in the text is the
  // one reported.
  std::vector<std::pair<std::string, Value>> members;
  std::vector<Value> items;
};

// Supplies the last words of messages such as "expected text, found a number".
const char* kindName(Value::Kind k) {
  switch (k) {
    case Value::Kind::Null: return "null";
    case Value::Kind::Bool: return "true or false";
    case Value::Kind::Number: return "a number";
    case Value::Kind::String: return "text";
    case Value::Kind::Object: return "an object";
    case Value::Kind::Array: return "a list";
  }
  return "";
}

// Receives the parser's events and builds the tree under `root`. A callback that returns false
// stops the parse, and `error` then holds the reason. Events are used instead of the library's own
// tree because they hand over the source text of a decimal number.
class Builder : public nlohmann::json_sax<nlohmann::json> {
 public:
  Value root;
  std::string error;

  bool null() override { return put(Value{}); }
  bool boolean(bool b) override {
    Value v;
    v.kind = Value::Kind::Bool;
    v.text = b ? "true" : "false";
    return put(std::move(v));
  }
  bool number_integer(number_integer_t n) override { return number(std::to_string(n)); }
  bool number_unsigned(number_unsigned_t n) override { return number(std::to_string(n)); }
  // The double is ignored and the digits are kept as written, so 8.505 reaches the decimal parser
  // exactly and not as the nearest binary fraction.
  bool number_float(number_float_t, const string_t& s) override { return number(s); }
  bool string(string_t& s) override {
    Value v;
    v.kind = Value::Kind::String;
    v.text = s;
    return put(std::move(v));
  }
  bool binary(binary_t&) override { return put(Value{}); }
  bool start_object(std::size_t) override {
    Value v;
    v.kind = Value::Kind::Object;
    return open(std::move(v));
  }
  bool key(string_t& k) override {
    // The parser reports keys only inside an open object, so the stack is not empty here. The key
    // waits in key_ until place() uses it. A nested object may overwrite key_, because by then the
    // outer value is already in place.
    Value& o = *stack_.back();
    for (const auto& m : o.members)
      if (m.first == k) {
        error = k + ": given twice";
        return false;
      }
    key_ = k;
    return true;
  }
  bool end_object() override {
    stack_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override {
    Value v;
    v.kind = Value::Kind::Array;
    return open(std::move(v));
  }
  bool end_array() override {
    stack_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& e) override {
    error = std::string("not valid JSON: ") + e.what();
    // "[json.exception.parse_error.101] parse error at line 1, ..." reads
    // better without the library's tag.
    auto tag = error.find("[json.exception");
    if (tag != std::string::npos) {
      auto end = error.find("] ", tag);
      if (end != std::string::npos) error.erase(tag, end + 2 - tag);
    }
    return false;
  }

 private:
  bool number(std::string s) {
    Value v;
    v.kind = Value::Kind::Number;
    v.text = std::move(s);
    return put(std::move(v));
  }
  // Places v in its container; returns where it went.
  Value* place(Value v) {
    // With no container open, this is the outermost value of the text.
    if (stack_.empty()) {
      root = std::move(v);
      return &root;
    }
    Value& c = *stack_.back();
    if (c.kind == Value::Kind::Object) {
      c.members.emplace_back(key_, std::move(v));
      return &c.members.back().second;
    }
    c.items.push_back(std::move(v));
    return &c.items.back();
  }
  bool put(Value v) {
    place(std::move(v));
    return true;
  }
  bool open(Value v) {
    // The address pushed is that of the value inside the tree, not of the parameter v, so later
    // members and items land in the tree itself.
    stack_.push_back(place(std::move(v)));
    return true;
  }
  // Pointers stay valid: a container is only added to while it is the
  // innermost one, and its parent is not touched until it is closed.
  std::vector<Value*> stack_;
  std::string key_;
};

// Reads exactly n digits starting at `at`. Signs and blanks are refused, and so is a range that
// runs past the end of s.
bool readDigits(std::string_view s, size_t at, size_t n, int& out) {
  out = 0;
  if (at + n > s.size()) return false;
  for (size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}

// Stores v into field f of rec; false with `why` when it cannot.
bool store(const rt::FieldDesc& f, void* rec, const Value& v, std::string& why) {
  auto p = static_cast<uint8_t*>(rec) + f.offset;
  switch (f.type) {
    case rt::FieldType::String: {
      // The comma expression sets the message and then returns false; the refusals below use the
      // same form.
      if (v.kind != Value::Kind::String) return why = std::string("expected text, found ") + kindName(v.kind), false;
      // Both sizes are in bytes, so a character that takes two UTF-8 bytes uses up two of the
      // field's places.
      if (v.text.size() > f.size)
        return why = "text longer than the field's " + std::to_string(f.size) + " characters", false;
      rt::storeText(reinterpret_cast<char*>(p), f.size, v.text);
      return true;
    }
    case rt::FieldType::Date: {
      if (v.kind != Value::Kind::String) return why = std::string("expected a date, found ") + kindName(v.kind), false;
      // Empty text skips the parsing, so the default Date is what gets stored.
      rt::Date d;
      if (!v.text.empty()) {
        int y, m, day;
        bool ok = v.text.size() == 10 && v.text[4] == '-' && v.text[7] == '-' && readDigits(v.text, 0, 4, y) &&
                  readDigits(v.text, 5, 2, m) && readDigits(v.text, 8, 2, day) && m >= 1 && m <= 12 && day >= 1;
        // The checks above put no upper limit on the day. Converting to a day number and back
        // settles it: 2026-02-30 does not come back as the same year, month and day, so it is
        // refused.
        int64_t n = ok ? rt::dayNumber(y, m, day) : 0;
        int y2 = 0, m2 = 0, d2 = 0;
        if (ok) rt::ymd(n, y2, m2, d2);
        // !ok has to be tested first, because y, m and day may not have been set when the shape of
        // the text is wrong.
        if (!ok || y2 != y || m2 != m || d2 != day) return why = "not a date of the form YYYY-MM-DD: " + v.text, false;
        d.setYmd(y, m, day);
      }
      std::memcpy(p, &d, sizeof d);
      return true;
    }
    case rt::FieldType::Time: {
      if (v.kind != Value::Kind::String) return why = std::string("expected a time, found ") + kindName(v.kind), false;
      rt::Time t;
      if (!v.text.empty()) {
        int h, m, s, hs;
        // The hundredths need no range check, as two digits cannot exceed 99.
        bool ok = v.text.size() == 11 && v.text[2] == ':' && v.text[5] == ':' && v.text[8] == '.' &&
                  readDigits(v.text, 0, 2, h) && readDigits(v.text, 3, 2, m) && readDigits(v.text, 6, 2, s) &&
                  readDigits(v.text, 9, 2, hs) && h < 24 && m < 60 && s < 60;
        if (!ok) return why = "not a time of the form HH:MM:SS.hh: " + v.text, false;
        t.hours = uint8_t(h);
        t.minutes = uint8_t(m);
        t.seconds = uint8_t(s);
        t.hundredths = uint8_t(hs);
      }
      std::memcpy(p, &t, sizeof t);
      return true;
    }
    default: {
      if (v.kind != Value::Kind::Number && v.kind != Value::Kind::String)
        return why = std::string("expected a number, found ") + kindName(v.kind), false;
      rt::Dec d;
      if (!rt::Dec::parseStrict(v.text, d)) return why = "not a number: " + v.text, false;
      // A value is refused rather than silently rounded. With two places 8.505 changes when
      // rounded and fails, while 8.500 equals 8.50 and passes.
      if (d.rounded(f.places).rational() != d.rational())
        return why = v.text + " has more than the field's " + std::to_string(f.places) + " decimal places", false;
      // Overflow is reported by an exception, which is turned into a message here so that
      // specFromJson can fail in its usual way.
      try {
        rt::setFieldNumber(f, rec, d);
      } catch (const rt::FieldOverflow&) {
        return why = v.text + " has too many digits for the field", false;
      }
      return true;
    }
  }
}

// One record from an object; `where` names it in errors ("SFQ[2]").
bool readRecord(const rt::Layout& l, const Value& v, void* rec, const std::string& where, std::string& error) {
  // Only the fields named in v are written, so the caller must pass a blank record for missing
  // fields to come out blank or zero.
  if (v.kind != Value::Kind::Object)
    return error = where + ": expected an object, found " + kindName(v.kind), false;
  for (const auto& [key, value] : v.members) {
    int i = -1;
    // Keys are compared with the prefix included, so AFQ:FileNo is unknown inside an SFQ entry.
    for (size_t k = 0; k < l.fields.size(); ++k)
      if (l.qualified(l.fields[k]) == key) i = int(k);
    const std::string at = where.empty() ? key : where + " " + key;
    if (i < 0) return error = at + ": unknown key", false;
    std::string why;
    if (!store(l.fields[size_t(i)], rec, value, why)) return error = at + ": " + why, false;
  }
  return true;
}

}  // namespace

std::string specToJson(const SpecModel& m) {
  std::string out = "{\n  \"VekMaster\": ";
  writeRecord(out, vekMasterLayout(), &m.hdr(), "  ");
  for (int n = 1; n <= kStoredLists; ++n) {
    // Lists are numbered from 1 while the table starts at 0. Entries within a list also count from
    // 1.
    const rt::Layout& l = storedLists()[n - 1].layout();
    out += ",\n  ";
    writeString(out, l.prefix);
    out += ": [";
    for (size_t i = 1; i <= listCount(m, n); ++i) {
      out += i > 1 ? ",\n    " : "\n    ";
      writeRecord(out, l, listEntry(m, n, i), "    ");
    }
    // An empty list stays on one line as [].
    out += listCount(m, n) ? "\n  ]" : "]";
  }
  out += "\n}\n";
  return out;
}

bool specFromJson(std::string_view text, SpecModel& m, std::string& error) {
  Builder b;
  if (!nlohmann::json::sax_parse(text.begin(), text.end(), &b)) {
    error = b.error.empty() ? "not valid JSON" : b.error;
    return false;
  }
  const Value& root = b.root;
  if (root.kind != Value::Kind::Object) return error = std::string("expected an object, found ") + kindName(root.kind), false;

  // Everything is read into this header and these lists first. `lists` points at the local header,
  // so it must not be used after this function returns.
  VekMasterRec header;
  SpecModel lists;
  lists.header = &header;
  for (const auto& [key, value] : root.members) {
    if (key == "VekMaster") {
      if (!readRecord(vekMasterLayout(), value, &header, "VekMaster", error)) return false;
      continue;
    }
    // The list's prefix is its key. Entries are added under queueNo but copied to m by table
    // position, so queueNo must equal the position plus one.
    const StoredList* s = nullptr;
    for (int n = 1; n <= kStoredLists; ++n)
      if (storedLists()[n - 1].layout().prefix == key) s = &storedLists()[n - 1];
    if (!s) return error = key + ": unknown key", false;
    if (value.kind != Value::Kind::Array)
      return error = key + ": expected a list, found " + kindName(value.kind), false;
    const rt::Layout& l = s->layout();
    for (size_t i = 0; i < value.items.size(); ++i) {
      // The entry is appended blank and then filled in place. Its address is asked for again for
      // each item, after the append.
      listAppendBlank(lists, s->queueNo);
      const std::string where = key + "[" + std::to_string(i + 1) + "]";
      if (!readRecord(l, value.items[i], listEntryBytes(lists, s->queueNo, i + 1), where, error)) return false;
    }
  }
  // Nothing from here on can refuse the text. The assignment copies the record's contents and
  // leaves m's header pointer alone.
  m.hdr() = header;
  for (int n = 1; n <= kStoredLists; ++n) {
    // Each stored list is emptied even if the text did not mention it, so a missing list ends up
    // empty instead of keeping its old entries.
    listFree(m, n);
    for (size_t i = 1; i <= listCount(lists, n); ++i) listAppend(m, n, listEntry(lists, n, i));
  }
  return true;
}

}  // namespace mvek
