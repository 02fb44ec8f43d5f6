/*
 * Reads pages of rows from a keyed file in a chosen order, keeping only records that pass the
 * limits and filters. Each read saves the shared record buffer, positions the file from the given
 * row, steps record by record through the range check and accepts(), and restores the buffer. When
 * the limits cover the leading key components, positioning goes straight to the range and the loop
 * stops at its far side. Probes are made-up rows used to seek by value, and place() and probeAt()
 * convert between rows and fractions of the distance between two end rows. Every change of order,
 * limits or filters moves shape_.
 */
#include "runtime/app/view.h"

#include "runtime/files/errors.h"
#include "runtime/files/keycodec.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace rt {

namespace {
// Position of a probe row: it stands before every record of its key value.
constexpr int64_t kProbe = INT64_MIN;

// Texts as numbers for estimating a place between two of them: after the
// leading characters both ends share, each character is a digit of a
// number whose base spans the characters the ends use (widened to whole
// classes: all digits, all capitals, all small letters), one value below
// them standing for "no more characters". A small base counts more
// characters, within what a double holds exactly.
struct TextScale {
  size_t common = 0;  // shared leading characters
  int lo = 0;         // the smallest character counted
  int radix = 256;
  size_t chars = 6;

  // Works out the base from both end texts. For "Adams" and "Baker" nothing is shared and the
  // characters run from 'A' to 's', widened to 'A' to 'z': lo is 65, radix 122 - 65 + 2 = 59, and
  // 8 characters count. For "100" and "900" radix is 11 and 14 characters count.
  TextScale(std::string_view a, std::string_view b) {
    while (common < a.size() && common < b.size() && a[common] == b[common]) ++common;
    int low = 255, high = 0;
    for (std::string_view s : {a, b})
      for (size_t i = common; i < s.size(); ++i) {
        int c = static_cast<unsigned char>(s[i]);
        low = std::min(low, c), high = std::max(high, c);
      }
    if (low > high) low = high = ' ';
    for (auto [from, to] : {std::pair{'0', '9'}, std::pair{'A', 'Z'}, std::pair{'a', 'z'}}) {
      if (high >= from && low <= to) low = std::min(low, int(from)), high = std::max(high, int(to));
    }
    lo = low;
    radix = high - low + 2;
    // Digits worth 50 bits in all stay within the 53 bits of a double's mantissa.
    chars = size_t(50 / std::log2(double(radix)));
  }
  double of(std::string_view s) const {
    double v = 0, scale = 1;
    for (size_t i = common; i < common + chars; ++i) {
      scale /= radix;
      // Digit 0 is kept for the end of the text, so "12" sorts before "120". Characters outside
      // the scale are clamped to its ends, never to 0. With digits only (radix 11), "12" gives
      // 2/11 + 3/121, about 0.207.
      int d = i < s.size() ? std::clamp(static_cast<unsigned char>(s[i]) - lo + 1, 1, radix - 1) : 0;
      v += d * scale;
    }
    return v;
  }
  // The text for a value of(): the shared characters, then the digits.
  std::string text(std::string_view shared, double v) const {
    std::string out(shared.substr(0, common));
    for (size_t i = 0; i < chars; ++i) {
      v *= radix;
      int d = std::clamp(int(v), 0, radix - 1);
      v -= d;
      // Digit 0 means no more characters, so the text ends here; the others undo the + 1 that of()
      // added.
      if (d == 0) break;
      out += char(lo + d - 1);
    }
    return out;
  }
};

std::string upper(std::string s) {
  // The cast matters: toupper() is undefined for negative values, which a plain char above 127 may
  // have.
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

void FileView::setOrder(std::string_view key) {
  if (key.empty()) return setOrder(-1);
  int k = fm_.layout().keyIndex(key);
  if (k < 0) throw std::invalid_argument("no key " + std::string(key) + " in " + fm_.layout().label);
  setOrder(k);
}

void FileView::setOrder(int key) {
  key_ = key < 0 ? -1 : key;
  ++shape_;
}

// shape_ moves only through this view's own setters, so it cannot show a change in another file's
// buffer or in what a test looks at. It starts at 1, which keeps a real stamp apart from 0.
uint64_t FileView::orderStamp() const {
  for (auto& [name, f] : filters_)
    if (f.test || !f.others.empty()) return 0;
  return shape_;
}

const KeyDesc* FileView::key() const { return key_ < 0 ? nullptr : &fm_.layout().keys[size_t(key_)]; }

// --------------------------------------------------------------- limits

FileView::Limit& FileView::addLimit(std::string_view field) {
  int f = fm_.layout().fieldIndex(field);
  if (f < 0) throw std::invalid_argument("no field " + std::string(field) + " in " + fm_.layout().label);
  // Each bound is a record-sized image with only its field filled in, so compareField() and plain
  // byte copies work on it at the field's usual offset. The returned reference holds only until
  // the next limit is added.
  limits_.push_back({f, std::string(fm_.layout().size, '\0'), std::string(fm_.layout().size, '\0')});
  ++shape_;
  return limits_.back();
}

void FileView::limit(std::string_view field, const Dec& lo, const Dec& hi) {
  Limit& l = addLimit(field);
  const FieldDesc& f = fm_.layout().fields[size_t(l.field)];
  setFieldNumber(f, l.lo.data(), lo);
  setFieldNumber(f, l.hi.data(), hi);
}

void FileView::limit(std::string_view field, std::string_view lo, std::string_view hi) {
  Limit& l = addLimit(field);
  const FieldDesc& f = fm_.layout().fields[size_t(l.field)];
  setFieldText(f, l.lo.data(), lo);
  setFieldText(f, l.hi.data(), hi);
}

// The value is copied now; when the other record changes, the limit stays as it was until it is
// cleared and set again. Calling this twice without clearLimits() adds a second limit on the
// field.
void FileView::limitEquals(std::string_view field, const FileManager& other, std::string_view otherField) {
  Limit& l = addLimit(field);
  const FieldDesc& f = fm_.layout().fields[size_t(l.field)];
  const FieldDesc& of = other.layout().field(otherField);
  copyField(other.layout(), of, other.buffer(), f, l.lo.data());
  l.hi = l.lo;
}

void FileView::applyEqualLimits(void* rec) const {
  for (auto& l : limits_) {
    const FieldDesc& f = fm_.layout().fields[size_t(l.field)];
    if (compareField(f, l.lo.data(), l.hi.data()) == 0)
      std::copy_n(l.lo.data() + f.offset, f.size, static_cast<char*>(rec) + f.offset);
  }
}

// Counts the leading key components that carry a limit, but gives 0 unless that accounts for all
// limits. With key components A, B, C, limits on A and B give 2; limits on A and C give 0, as only
// A leads. With 0 the whole order is read and accepts() does the sorting out.
size_t FileView::leadingLimits() const {
  const KeyDesc* k = key();
  if (!k || limits_.empty()) return 0;
  size_t n = 0;
  for (; n < k->components.size(); ++n) {
    int f = k->components[n].field;
    if (std::none_of(limits_.begin(), limits_.end(), [&](auto& l) { return l.field == f; })) break;
  }
  return n >= limits_.size() ? n : 0;
}

int FileView::rangeSide() const {
  const KeyDesc* k = key();
  size_t lead = leadingLimits();
  const Layout& lay = fm_.layout();
  auto compareTo = [&](bool high) {
    for (size_t j = 0; j < lead; ++j) {
      int f = k->components[j].field;
      auto& l = *std::find_if(limits_.begin(), limits_.end(), [&](auto& x) { return x.field == f; });
      int c = compareField(lay.fields[size_t(f)], fm_.buffer(), (high ? l.hi : l.lo).data());
      if (k->components[j].descending) c = -c;
      if (c) return c;
    }
    return 0;
  };
  if (compareTo(false) < 0) return -1;
  if (compareTo(true) > 0) return 1;
  return 0;
}

bool FileView::withinAllLimits() const {
  const Layout& lay = fm_.layout();
  for (auto& l : limits_) {
    const FieldDesc& f = lay.fields[size_t(l.field)];
    if (compareField(f, fm_.buffer(), l.lo.data()) < 0 || compareField(f, fm_.buffer(), l.hi.data()) > 0) return false;
  }
  return true;
}

// -------------------------------------------------------------- filters

void FileView::setFilter(const std::string& name, std::string_view expression,
                         std::vector<const FileManager*> others) {
  // This file's layout comes first and the others follow in the order given; accepts() must line
  // up the record pointers in the same order. Compiling comes before any change, so a text that
  // throws leaves the old filter in place.
  std::vector<const Layout*> layouts{&fm_.layout()};
  for (auto* o : others) layouts.push_back(&o->layout());
  Expression e = Expression::compile(expression, layouts);
  ++shape_;
  if (e.empty()) {
    filters_.erase(name);
    return;
  }
  filters_[name] = Filter{std::move(e), std::move(others), {}};
}

void FileView::setFilter(const std::string& name, std::function<bool()> test) {
  ++shape_;
  if (!test) {
    filters_.erase(name);
    return;
  }
  filters_[name] = Filter{{}, {}, std::move(test)};
}

std::string FileView::filterText(const std::string& name) const {
  auto it = filters_.find(name);
  return it == filters_.end() ? std::string() : it->second.expr.text();
}

// Judges whatever is in the record buffer, so the caller must have read or restored the record
// first. Filters run in name order and the first refusal ends the test.
bool FileView::accepts() const {
  if (!withinAllLimits()) return false;
  for (auto& [name, f] : filters_) {
    if (f.test) {
      if (!f.test()) return false;
      continue;
    }
    std::vector<const void*> recs{fm_.buffer()};
    for (auto* o : f.others) recs.push_back(o->buffer());
    if (!f.expr.test(std::span<const void* const>(recs.data(), recs.size()))) return false;
  }
  return true;
}

// --------------------------------------------------------------- probes

const FieldDesc* FileView::locatorField() const {
  const KeyDesc* k = key();
  if (!k) return nullptr;
  size_t lead = leadingLimits();
  return lead < k->components.size() ? &fm_.layout().fields[size_t(k->components[lead].field)] : nullptr;
}

Row FileView::probe(std::string_view text) const {
  // A blank record can only be had by clearing the shared buffer, so its contents are saved first
  // and put back at once.
  std::string saved = fm_.saveBuffer();
  fm_.file().clear();
  std::string rec = fm_.saveBuffer();
  fm_.restoreBuffer(saved);
  const KeyDesc* k = key();
  if (!k) return {rec, kProbe};
  const Layout& lay = fm_.layout();
  size_t lead = leadingLimits();
  for (size_t j = 0; j < lead; ++j) {
    const FieldDesc& f = lay.fields[size_t(k->components[j].field)];
    auto& l = *std::find_if(limits_.begin(), limits_.end(), [&](auto& x) { return x.field == k->components[j].field; });
    std::copy_n(l.lo.data() + f.offset, f.size, rec.data() + f.offset);
  }
  for (size_t j = lead; j < k->components.size(); ++j) {
    const FieldDesc& f = lay.fields[size_t(k->components[j].field)];
    bool desc = k->components[j].descending;
    if (j == lead) {
      try {
        setFieldText(f, rec.data(), text);
        continue;
      } catch (const FieldOverflow&) {
        // Typed beyond what the field holds: past every value there is.
        desc ? setFieldLowest(f, rec.data()) : setFieldHighest(f, rec.data());
        continue;
      }
    }
    // Lowest here means first in key order, which for a descending component is its highest value.
    desc ? setFieldHighest(f, rec.data()) : setFieldLowest(f, rec.data());
  }
  return {rec, kProbe};
}

Row FileView::probeOf(const void* rec) const {
  return {std::string(static_cast<const char*>(rec), fm_.layout().size), kProbe};
}

// ------------------------------------------------------------ estimates

std::optional<double> FileView::place(const Row& row, const Row& first, const Row& last) const {
  // Gives the row's fraction of the way from first to last: with ends 100 and 300, a row of 150
  // gives 0.25. Numeric rows outside the ends give values below 0 or above 1. Equal ends have no
  // distance to divide by and give nothing.
  const KeyDesc* k = key();
  if (!k) {
    if (last.position == first.position) return std::nullopt;
    return double(row.position - first.position) / double(last.position - first.position);
  }
  const FieldDesc* f = locatorField();
  if (!f) return std::nullopt;
  const Layout& l = fm_.layout();
  double a, b, x;
  if (f->type == FieldType::String || f->type == FieldType::Group) {
    auto text = [&](const Row& r) {
      std::string t = fieldText(l, *f, r.record.data());
      return k->noCase() ? upper(std::move(t)) : t;
    };
    std::string ta = text(first), tb = text(last), tx = text(row);
    TextScale scale(ta, tb);
    a = scale.of(ta), b = scale.of(tb);
    // A row outside the ends' shared characters lies before or after both.
    int side = tx.compare(0, scale.common, ta, 0, scale.common);
    x = side == 0 ? scale.of(tx) : side < 0 ? std::min(a, b) : std::max(a, b);
  } else {
    a = fieldNumber(l, *f, first.record.data()).toDouble();
    b = fieldNumber(l, *f, last.record.data()).toDouble();
    x = fieldNumber(l, *f, row.record.data()).toDouble();
  }
  if (a == b) return std::nullopt;
  return (x - a) / (b - a);
}

std::optional<Row> FileView::probeAt(double fraction, const Row& first, const Row& last) const {
  const FieldDesc* f = locatorField();
  if (!f) return std::nullopt;
  const Layout& l = fm_.layout();
  fraction = std::clamp(fraction, 0.0, 1.0);
  std::string text;
  if (f->type == FieldType::String || f->type == FieldType::Group) {
    const bool noCase = key()->noCase();
    std::string ta = fieldText(l, *f, first.record.data()), tb = fieldText(l, *f, last.record.data());
    // Case is folded before the scale is built, so the shared characters and the digits agree with
    // a key that ignores case.
    if (noCase) ta = upper(std::move(ta)), tb = upper(std::move(tb));
    TextScale scale(ta, tb);
    double a = scale.of(ta), b = scale.of(tb);
    text = scale.text(ta, a + (b - a) * fraction);
    text.resize(std::min(text.size(), size_t(f->size)));
  } else {
    Dec a = fieldNumber(l, *f, first.record.data()), b = fieldNumber(l, *f, last.record.data());
    // The fraction becomes whole millionths so that the rest is decimal arithmetic: with ends 100
    // and 300 and fraction 0.25, 200 * 250000 / 1000000 + 100 = 150, written with the field's own
    // decimal places.
    constexpr long long kSteps = 1'000'000;
    text = (a + (b - a) * Dec(std::llround(fraction * kSteps)) / Dec(kSteps)).str(f->places);
  }
  return probe(text);
}

// -------------------------------------------------------------- reading

std::string FileView::keyOf(const void* rec) const {
  // Stays empty in record order, where there is no key to compare.
  std::string out;
  if (const KeyDesc* k = key()) encodeKey(fm_.layout(), *k, rec, out);
  return out;
}

// Sets the file so that the next step in the given direction yields the first candidate. onRow
// tells read() that the row itself was found again and is in the buffer; otherwise the position
// rests on values only and equal keys still need sorting out.
bool FileView::position(const Row* from, bool forward, bool& onRow) {
  File& f = fm_.file();
  const KeyDesc* k = key();
  onRow = false;
  if (!from) {
    size_t lead = leadingLimits();
    if (lead) {
      // Straight to the range's first (or last) record.
      f.clear();
      std::string rec = fm_.saveBuffer();
      const Layout& lay = fm_.layout();
      for (size_t j = 0; j < k->components.size(); ++j) {
        const FieldDesc& fd = lay.fields[size_t(k->components[j].field)];
        if (j < lead) {
          auto& l = *std::find_if(limits_.begin(), limits_.end(),
                                  [&](auto& x) { return x.field == k->components[j].field; });
          std::copy_n((forward ? l.lo : l.hi).data() + fd.offset, fd.size, rec.data() + fd.offset);
        } else {
          // Components after the limited ones take the extreme that lies outside the range in
          // reading direction: forward over an ascending component starts at its lowest value,
          // over a descending one at its highest; backward swaps the two.
          bool low = forward != k->components[j].descending;
          low ? setFieldLowest(fd, rec.data()) : setFieldHighest(fd, rec.data());
        }
      }
      fm_.restoreBuffer(rec);
      return f.setAt(key_);
    }
    return k ? f.set(key_) : f.setRecordOrder();
  }
  if (from->position != kProbe) {
    if (!(k ? f.set(key_) : f.setRecordOrder())) return false;
    // Finding the position is not enough: if the record's key has changed since the row was read,
    // continuing from its new place would skip or repeat rows, so both keys must match.
    if (f.reget(from->position) && (!k || keyOf(fm_.buffer()) == keyOf(from->record.data()))) {
      onRow = true;
      return true;
    }
    // The row is gone, or its key changed: go by the values it had.
  }
  if (!k) return from->position == kProbe ? f.setRecordOrder() : f.setRecordOrder(from->position);
  fm_.restoreBuffer(from->record);
  return f.setAt(key_);
}

void FileView::read(const Row* from, bool forward, bool inclusive, size_t n, std::vector<Row>& out) {
  error_ = 0;
  if (n == 0) return;
  File& f = fm_.file();
  std::string saved = fm_.saveBuffer();
  bool onRow = false;
  if (!position(from, forward, onRow)) {
    error_ = f.errorCode();
    fm_.restoreBuffer(saved);
    return;
  }
  bool pending = onRow && inclusive;  // the row itself is in the buffer
  // A page is one read when no filter or limit passes records over.
  f.willRead(pending ? n - 1 : n);
  const bool byKey = key() != nullptr;
  const bool seeks = leadingLimits() > 0;
  // Positioned by value rather than on the row itself: skip what stands on
  // the wrong side of it among equal keys (or positions).
  const bool skipTies = from && !onRow;
  const std::string fromKey = from ? keyOf(from->record.data()) : std::string();
  size_t got = 0;
  bool first = true;
  for (;;) {
    bool ok;
    if (pending) {
      ok = true;
      pending = false;
    } else {
      ok = forward ? f.next() : f.previous();
    }
    if (!ok) {
      // Running out of records is the normal end and leaves error_ at 0; any other code is kept
      // for errorCode(). Rows already gathered stay in out.
      if (f.errorCode() != err::RecordNotAvailable) error_ = f.errorCode();
      break;
    }
    int64_t pos = f.position();
    if (skipTies && first) {
      // In record order there are no key values to differ, so the position alone decides.
      bool tie = byKey ? keyOf(fm_.buffer()) == fromKey : true;
      if (tie) {
        bool skip;
        // A probe has no real position among equal keys: inclusive takes them all, exclusive
        // passes over them all.
        if (from->position == kProbe) skip = !inclusive;
        else if (forward) skip = inclusive ? pos < from->position : pos <= from->position;
        else skip = inclusive ? pos > from->position : pos >= from->position;
        // first stays true here, so the following record is checked as a tie too; the first one
        // not skipped ends the checking.
        if (skip) continue;
      }
      first = false;
    }
    if (seeks && byKey) {
      int side = rangeSide();
      // Past the far side nothing more can match, so the read stops. A record still on the near
      // side is only passed over.
      if (forward ? side > 0 : side < 0) break;
      if (side != 0) continue;
    }
    if (!accepts()) continue;
    out.push_back(Row{fm_.saveBuffer(), pos});
    if (++got == n) break;
  }
  // Reached after a failed step as well, so the caller's record is back in the buffer whatever
  // happened.
  fm_.restoreBuffer(saved);
}

void FileView::readForward(const Row* from, bool inclusive, size_t n, std::vector<Row>& out) {
  read(from, true, inclusive, n, out);
}

void FileView::readBackward(const Row* from, bool inclusive, size_t n, std::vector<Row>& out) {
  read(from, false, inclusive, n, out);
}

bool FileView::forEach(const std::function<bool(int64_t)>& fn) {
  // A batch at a time, each read positioned from the last row: the work
  // may read, change or delete records of this file meanwhile.
  std::vector<Row> batch;
  std::optional<Row> last;
  for (;;) {
    batch.clear();
    read(last ? &*last : nullptr, true, false, 64, batch);
    // The rows read before the failure are dropped, so fn does not see a partial batch.
    if (error_) return false;
    if (batch.empty()) return true;
    for (auto& r : batch) {
      fm_.restoreBuffer(r.record);
      if (!fn(r.position)) return true;
    }
    // Keeping the row's values as well as its position lets the next read resume even if fn
    // deleted that record: position() then goes by the old key.
    last = std::move(batch.back());
  }
}

}  // namespace rt
