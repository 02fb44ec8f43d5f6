#include "generator/codegen/field_layout.h"

#include "runtime/ui/dialogs.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace mvek {

namespace {

// The passes compute in whole numbers scaled to the places each value is
// stored with (the ratio and the character width in ten-thousandths, the
// gap and the report width in hundredths). Every formula keeps its exact
// value until the one division that rounds it, so the results are those of
// exact decimal arithmetic rounded on store, without its cost: a spec of
// 300 fields is laid out up to 17 times per generation.
using Wide = __int128;

// n / d rounded to a whole number, halves away from zero; d > 0.
int64_t roundDiv(Wide n, Wide d) {
  Wide q = n / d, r = n % d;
  if (2 * (r < 0 ? -r : r) >= d) q += n < 0 ? -1 : 1;
  return int64_t(q);
}

// A position keeps what its five digits hold: one past them (a field more
// than 99 inches out) is stored as the largest.
constexpr int64_t kLargestPosition = 99999;

template <size_t B>
int64_t storeWhole(rt::Decimal<B>& f, int64_t v) {
  static_assert(B == 3, "positions and widths are DECIMAL(5,0)");
  v = std::clamp(v, -kLargestPosition, kLargestPosition);
  rt::bcd::encodeInt(f.b, B, v);
  return v;
}

int64_t whole(const auto& decimalField) { return decimalField.asInt(); }

// A value of two places as its digits: the hundredths.
template <size_t B>
int64_t hundredths(const rt::Decimal<B, 2>& f) {
  return rt::bcd::decodeInt(f.b, B);
}
// Stores hundredths; a value the field cannot hold leaves it as it was, as
// a decimal store would.
template <size_t B>
void storeHundredths(rt::Decimal<B, 2>& f, int64_t v) {
  rt::bcd::encodeInt(f.b, B, v);
}

// Whether the name holds TIME, and DATE, in any mix of case, found in one
// pass. A letter and its small form differ in the bit 0x20 alone; no other
// byte matches a capital letter with that bit cleared.
struct TimeOrDate {
  bool time = false, date = false;
};
TimeOrDate timeOrDate(const rt::String<40>& name) {
  const std::string_view n = name.view();
  TimeOrDate found;
  auto at = [&](size_t i, std::string_view word) {
    if (i + word.size() > n.size()) return false;
    for (size_t k = 1; k < word.size(); ++k)
      if ((static_cast<unsigned char>(n[i + k]) & 0xDF) != word[k]) return false;
    return true;
  };
  for (size_t i = 0; i < n.size(); ++i) {
    const unsigned c = static_cast<unsigned char>(n[i]) & 0xDF;
    if (c == 'T' && !found.time) found.time = at(i, "TIME");
    else if (c == 'D' && !found.date) found.date = at(i, "DATE");
  }
  return found;
}

// The digits and size of a field, which every pass reads and none changes:
// decoded once per queue.
struct Digits {
  int64_t before, after, bytes;
};
template <class Q>
std::vector<Digits> digitsOf(const Q& q) {
  std::vector<Digits> out;
  out.reserve(q.records());
  for (const auto& e : q) out.push_back({whole(e.DigitsBefore), whole(e.DigitsAfter), whole(e.NoOfBytes)});
  return out;
}

// The widths of a line and what every attempt at it needs of them.
struct LineWidths {
  std::vector<int64_t> w;
  int64_t total = 0, widest = 0;
  // The widths of all fields but the last, each with how many fields have
  // it (empty when there are too many different ones for it to pay).
  std::vector<std::pair<int64_t, int64_t>> counts;
};
constexpr size_t kMostCounted = 32;

// The widths of a line's fields, stored in their entries. They do not
// depend on the ratio, so every attempt of pass 1a uses the same ones.
template <class Q>
LineWidths widths(Q& q, const std::vector<Digits>& d, int64_t maxLength) {
  LineWidths out;
  out.w.reserve(q.records());
  size_t i = 0;
  for (auto& e : q) {
    const Digits& x = d[i++];
    const int64_t w = storeWhole(e.PrtPositionsReqd, printWidth(x.before, x.after, x.bytes, maxLength));
    out.w.push_back(w);
    out.total += w;
    out.widest = std::max(out.widest, w < 0 ? -w : w);
  }
  for (size_t k = 0; k + 1 < out.w.size(); ++k) {
    auto it = std::find_if(out.counts.begin(), out.counts.end(), [&](const auto& c) { return c.first == out.w[k]; });
    if (it != out.counts.end()) {
      ++it->second;
    } else if (out.counts.size() == kMostCounted) {
      out.counts.clear();
      break;
    } else {
      out.counts.emplace_back(out.w[k], 1);
    }
  }
  return out;
}

struct LineOut {
  std::vector<int64_t> starts;  // as the positions store them
  int64_t gap100 = 0;
};

// The character width and the gap of an attempt at a line with a ratio
// (ten-thousandths), and whether all its steps fit 64-bit numbers: a
// position grows by at most (|gap| + 100 * widest) * width / 1000 + 1 per
// field, so the sums stay below (fields + 1) * (that step + 1000).
struct Attempt {
  int64_t charWidth = 0, gap100 = 0;
  bool narrow = false;
  Attempt(const LineWidths& l, int64_t ratio, int64_t fontSize, int64_t reportWidth100) {
    const int64_t n = int64_t(l.w.size());
    charWidth = roundDiv(Wide(fontSize) * ratio, 72);  // ten-thousandths of an inch
    if (n > 1)
      gap100 = roundDiv(Wide(reportWidth100) * 100 * (n - 1) - Wide(l.total) * charWidth, Wide(100) * (n - 1));
    const Wide step = (Wide(gap100 < 0 ? -gap100 : gap100) + Wide(100) * l.widest) * (charWidth < 0 ? -charWidth : charWidth);
    narrow = (Wide(n) + 1) * (step + 1000) < (Wide(1) << 62);
  }
  // The position after a field of width x starting at `position`.
  int64_t next(int64_t position, int64_t x) const {
    if (narrow) {
      const int64_t sum = position * 1000 + (gap100 + 100 * x) * charWidth;
      return (sum + (sum < 0 ? -500 : 500)) / 1000;  // halves away from zero
    }
    return roundDiv((Wide(gap100) + Wide(100) * x) * charWidth + Wide(position) * 1000, 1000);
  }
};

// Where the last field of an attempt starts, as its position stores it.
// A step whose thousandths are not a half moves the position by its own
// rounded value wherever the position stands, so fields of one width move
// it alike and are added up together; a step of a half rounds the way the
// sum so far points, and then every field is stepped through.
int64_t lastStart(const LineWidths& l, const Attempt& a) {
  if (a.narrow && (!l.counts.empty() || l.w.size() <= 1)) {
    int64_t position = 0;
    bool halves = false;
    for (const auto& [x, count] : l.counts) {
      const int64_t step = (a.gap100 + 100 * x) * a.charWidth;
      if (step % 1000 == 500 || step % 1000 == -500) {
        halves = true;
        break;
      }
      position += count * ((step + (step < 0 ? -500 : 500)) / 1000);
    }
    if (!halves) return std::clamp(position, -kLargestPosition, kLargestPosition);
  }
  int64_t position = 0;
  for (size_t i = 0; i + 1 < l.w.size(); ++i) position = a.next(position, l.w[i]);
  return std::clamp(position, -kLargestPosition, kLargestPosition);
}

LineOut layOut(const LineWidths& l, const Attempt& a) {
  LineOut out;
  out.gap100 = a.gap100;
  out.starts.reserve(l.w.size());
  int64_t position = 0;
  for (int64_t x : l.w) {
    out.starts.push_back(std::clamp(position, -kLargestPosition, kLargestPosition));
    position = a.next(position, x);
  }
  return out;
}

template <class Q>
void storeStarts(Q& q, const LineOut& line) {
  size_t i = 0;
  for (auto& e : q) storeWhole(e.PrtPos, line.starts[i++]);
}

// Pass 1a: the detail line; `charWidth` receives the kept attempt's.
std::vector<int64_t> layOutDetail(SpecModel& m, const std::vector<Digits>& d, int64_t& charWidth) {
  VekMasterRec& rm = m.hdr();
  if (whole(rm.MaxFieldLength) == 0) rm.MaxFieldLength = 30;
  if (whole(rm.DtlFontSize) == 0) rm.DtlFontSize = 8;
  const int64_t fontSize = whole(rm.DtlFontSize);
  const int64_t width100 = hundredths(rm.ReportWidth);
  const int64_t available = width100 * 10 - 500;
  const auto w = widths(m.SelectedFieldsQ, d, whole(rm.MaxFieldLength));

  // The attempts only look where the last field starts; the positions of
  // the one kept are worked out once.
  int64_t ratio = 9000, kept = 0;
  int64_t last = std::numeric_limits<int64_t>::max();
  for (;;) {
    if (last < available) break;
    last = lastStart(w, Attempt(w, ratio, fontSize, width100));
    kept = ratio;
    ratio -= 500;
    if (w.w.size() < 5 || ratio < 1000) break;
  }
  const Attempt attempt(w, kept, fontSize, width100);
  charWidth = attempt.charWidth;
  LineOut line = layOut(w, attempt);
  storeStarts(m.SelectedFieldsQ, line);
  storeHundredths(m.FillerBetweenFlds, line.gap100);
  return std::move(line.starts);
}

// Pass 1b: the summary line, once, with the ratio 0.7.
std::vector<int64_t> layOutSummary(SpecModel& m, const std::vector<Digits>& d, int64_t& charWidth) {
  if (m.SummaryFieldsQ.records() == 0) return {};
  const VekMasterRec& rm = m.hdr();
  const int64_t width100 = hundredths(rm.ReportWidth);
  const auto w = widths(m.SummaryFieldsQ, d, whole(rm.MaxFieldLength));
  const Attempt attempt(w, 7000, whole(rm.DtlFontSize), width100);
  charWidth = attempt.charWidth;
  LineOut line = layOut(w, attempt);
  storeStarts(m.SummaryFieldsQ, line);
  return std::move(line.starts);
}

std::vector<FieldNumbers> numbersOf(const std::vector<Digits>& d, const std::vector<int64_t>& starts) {
  std::vector<FieldNumbers> out(d.size());
  for (size_t i = 0; i < d.size(); ++i) out[i] = {d[i].before, d[i].after, i < starts.size() ? starts[i] : 0};
  return out;
}

// A type clause made in place: the word, then its size or digits.
constexpr size_t kClauseRoom = 64;
size_t clauseInto(char* out, std::string_view word, int64_t before, int64_t after, int64_t bytes) {
  char* p = out;
  char* const end = out + kClauseRoom;
  std::memcpy(p, word.data(), std::min(word.size(), size_t(16)));
  p += std::min(word.size(), size_t(16));
  auto number = [&](int64_t v) { p = std::to_chars(p, end, v).ptr; };
  if (word == "STRING" || word == "CSTRING") {
    *p++ = '(';
    number(bytes);
    *p++ = ')';
  } else if (word == "DECIMAL") {
    *p++ = '(';
    number(before);
    if (after != 0) {
      *p++ = ',';
      number(after);
    }
    *p++ = ')';
  }
  return size_t(p - out);  // LONG, SHORT, DATE, TIME and every other type word as it is
}

// The type word of a field, a PDECIMAL one changed to DECIMAL.
std::string_view typeWord(rt::String<12>& type) {
  std::string_view word = type.view();
  if (word == "PDECIMAL") {
    type = "DECIMAL";
    word = type.view();
  }
  return word;
}

// Sets the field's type clause from its digits and size, which `digits`
// gives for its type word.
template <class E, class DigitsOf>
void setTypeClause(E& e, DigitsOf&& digits, const Say& say) {
  const std::string_view word = typeWord(e.Type);
  char clause[kClauseRoom];
  size_t n = 0;
  if (word != "GROUP") {
    const Digits x = digits(word);
    n = clauseInto(clause, word, x.before, x.after, x.bytes);
  }
  e.TypeClause.assign(std::string_view(clause, n));
  if (n == 0 && word != "GROUP")
    say("Unable to set TypeClause|Type = " + std::string(e.Type.raw()) + "|NoOfBytes=" + std::to_string(whole(e.NoOfBytes)) +
        "|DigitsBefore = " + std::to_string(whole(e.DigitsBefore)) + "|DigitsAfter = " +
        std::to_string(whole(e.DigitsAfter)));
}

template <class Q>
void typeClauses(Q& q, const std::vector<Digits>& d, const Say& say) {
  size_t i = 0;
  for (auto& e : q) {
    const Digits& x = d[i++];
    setTypeClause(e, [&](std::string_view) { return x; }, say);
  }
}

// The available fields' digits are read for nothing else: only those the
// clause of a type needs are decoded.
template <class Q>
void typeClausesDecoding(Q& q, const Say& say) {
  for (auto& e : q)
    setTypeClause(
        e,
        [&](std::string_view word) {
          Digits x{0, 0, 0};
          if (word == "STRING" || word == "CSTRING") x.bytes = whole(e.NoOfBytes);
          if (word == "DECIMAL") x.before = whole(e.DigitsBefore), x.after = whole(e.DigitsAfter);
          return x;
        },
        say);
}

// A picture clause made in place.
constexpr size_t kPictureRoom = 48;
size_t pictureInto(char* out, const SFQEntry& f, const Digits& d, int64_t maxFieldLength) {
  char* p = out;
  char* const end = out + kPictureRoom;
  auto text = [&](std::string_view t) {
    std::memcpy(p, t.data(), t.size());
    p += t.size();
  };
  auto number = [&](int64_t v) { p = std::to_chars(p, end, v).ptr; };
  if (d.before != 0 || d.after != 0) {
    text("@n-");
    number(d.before + d.after + roundDiv(d.before, 3));
    if (d.after != 0) {
      text(".");
      number(d.after);
    }
    return size_t(p - out);
  }
  const std::string_view type = f.Type.view();
  const TimeOrDate name = timeOrDate(f.FieldName);
  if (name.time || type == "TIME") text("@t1");
  else if (name.date || type == "DATE") text("@d1");
  else if (type == "LONG") text("@n10");
  else {
    text("@s");
    number(maxFieldLength != 0 && d.bytes > maxFieldLength ? maxFieldLength : d.bytes);
  }
  return size_t(p - out);
}

std::string picture(const SFQEntry& f, const Digits& d, int64_t maxFieldLength) {
  char p[kPictureRoom];
  return std::string(p, pictureInto(p, f, d, maxFieldLength));
}

}  // namespace

int64_t printWidth(int64_t digitsBefore, int64_t digitsAfter, int64_t bytes, int64_t maxFieldLength) {
  int64_t w = bytes;
  if (digitsBefore != 0 || digitsAfter != 0) {
    // Digits fit a few places; the wide numbers are for any other input.
    constexpr int64_t kSmall = int64_t(1) << 40;
    if (std::abs(digitsBefore) < kSmall && std::abs(digitsAfter) < kSmall) {
      const int64_t n = 3 * (digitsAfter + digitsBefore + 2) + digitsBefore;
      w = (n + (n < 0 ? -1 : 1)) / 3;  // thirds: halves never occur, the nearest whole number
    } else {
      w = roundDiv(Wide(3) * (digitsAfter + digitsBefore + 2) + digitsBefore, 3);
    }
  }
  if (maxFieldLength != 0 && w > maxFieldLength) w = maxFieldLength;
  return w;
}

std::string pictureClause(const SFQEntry& f, int64_t maxFieldLength) {
  return picture(f, {whole(f.DigitsBefore), whole(f.DigitsAfter), whole(f.NoOfBytes)}, maxFieldLength);
}

std::string typeClause(rt::String<12>& type, int64_t digitsBefore, int64_t digitsAfter, int64_t bytes) {
  const std::string_view word = typeWord(type);
  if (word == "GROUP") return {};
  char clause[kClauseRoom];
  return std::string(clause, clauseInto(clause, word, digitsBefore, digitsAfter, bytes));
}

LaidOut runFieldLayout(SpecModel& m, const Say& say) {
  const std::vector<Digits> selected = digitsOf(m.SelectedFieldsQ), summary = digitsOf(m.SummaryFieldsQ);
  int64_t detailCharWidth = 0, summaryCharWidth = 0;
  const std::vector<int64_t> selectedStarts = layOutDetail(m, selected, detailCharWidth),
                             summaryStarts = layOutSummary(m, summary, summaryCharWidth);
  const int64_t maxLength = whole(m.hdr().MaxFieldLength);
  size_t i = 0;
  char p[kPictureRoom];
  for (auto& f : m.SelectedFieldsQ) f.PictureClause.assign(std::string_view(p, pictureInto(p, f, selected[i++], maxLength)));
  typeClauses(m.SelectedFieldsQ, selected, say);
  typeClausesDecoding(m.AvailableFieldsQ, say);
  typeClauses(m.SummaryFieldsQ, summary, say);
  return {numbersOf(selected, selectedStarts), numbersOf(summary, summaryStarts), detailCharWidth, summaryCharWidth};
}

void installFieldLayoutRules() {
  setFieldLayoutRules([](SpecModel& m) { runFieldLayout(m, [](const std::string& text) { rt::ui::message(text); }); });
}

}  // namespace mvek
