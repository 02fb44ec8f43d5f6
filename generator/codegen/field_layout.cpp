#include "generator/codegen/field_layout.h"

#include "runtime/ui/dialogs.h"

#include <algorithm>
#include <cctype>
#include <limits>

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

// A whole-number queue field keeps what fits it: a position past its five
// digits (a field more than 99 inches out) is stored as the largest one.
template <size_t B>
int64_t storeWhole(rt::Decimal<B>& f, int64_t v) {
  constexpr int64_t top = [] {
    int64_t t = 1;
    for (int i = 0; i < rt::Decimal<B>::digits(); ++i) t *= 10;
    return t - 1;
  }();
  v = std::clamp(v, -top, top);
  rt::bcd::encodeInt(f.b, B, v);
  return v;
}

int64_t whole(const auto& decimalField) { return decimalField.asInt(); }

bool isType(const rt::String<12>& type, std::string_view word) { return type == word; }

bool nameHas(const rt::String<40>& name, std::string_view word) {
  std::string up(name.view());
  for (char& c : up) c = char(std::toupper(static_cast<unsigned char>(c)));
  return up.find(word) != std::string::npos;
}

struct LineOut {
  int64_t lastStart = 0;
  int64_t gap100 = 0;
};

// One attempt at laying out a line of fields with a ratio (ten-thousandths).
template <class Q>
LineOut layOut(Q& q, int64_t ratio, int64_t fontSize, int64_t reportWidth100, int64_t maxLength) {
  const int64_t n = int64_t(q.records());
  const int64_t charWidth = roundDiv(Wide(fontSize) * ratio, 72);  // ten-thousandths of an inch
  int64_t total = 0;
  for (auto& e : q) {
    const int64_t w = printWidth(whole(e.DigitsBefore), whole(e.DigitsAfter), whole(e.NoOfBytes), maxLength);
    total += storeWhole(e.PrtPositionsReqd, w);
  }
  LineOut out;
  if (n > 1)
    out.gap100 = roundDiv(Wide(reportWidth100) * 100 * (n - 1) - Wide(total) * charWidth, Wide(100) * (n - 1));
  int64_t position = 0;
  for (auto& e : q) {
    out.lastStart = storeWhole(e.PrtPos, position);
    const Wide step = (Wide(out.gap100) + Wide(100) * whole(e.PrtPositionsReqd)) * charWidth;
    position = roundDiv(step + Wide(position) * 1000, 1000);
  }
  return out;
}

// Pass 1a: the detail line.
void layOutDetail(SpecModel& m) {
  VekMasterRec& rm = m.hdr();
  if (whole(rm.MaxFieldLength) == 0) rm.MaxFieldLength = 30;
  if (whole(rm.DtlFontSize) == 0) rm.DtlFontSize = 8;
  const int64_t maxLength = whole(rm.MaxFieldLength);
  const int64_t fontSize = whole(rm.DtlFontSize);
  const int64_t width100 = rm.ReportWidth.get().scaledInt(2).convert_to<int64_t>();
  const int64_t available = width100 * 10 - 500;
  const size_t n = m.SelectedFieldsQ.records();

  int64_t ratio = 9000;
  int64_t lastStart = std::numeric_limits<int64_t>::max();
  int64_t gap100 = 0;
  for (;;) {
    if (lastStart < available) break;
    const LineOut line = layOut(m.SelectedFieldsQ, ratio, fontSize, width100, maxLength);
    lastStart = line.lastStart;
    gap100 = line.gap100;
    ratio -= 500;
    if (n < 5 || ratio < 1000) break;
  }
  m.FillerBetweenFlds.trySet(rt::Dec(gap100) / 100);
}

// Pass 1b: the summary line, once, with the ratio 0.7.
void layOutSummary(SpecModel& m) {
  if (m.SummaryFieldsQ.records() == 0) return;
  const VekMasterRec& rm = m.hdr();
  const int64_t width100 = rm.ReportWidth.get().scaledInt(2).convert_to<int64_t>();
  layOut(m.SummaryFieldsQ, 7000, whole(rm.DtlFontSize), width100, whole(rm.MaxFieldLength));
}

template <class Q>
void typeClauses(Q& q, const Say& say) {
  for (auto& e : q) {
    const std::string clause = typeClause(e.Type, whole(e.DigitsBefore), whole(e.DigitsAfter), whole(e.NoOfBytes));
    e.TypeClause = clause;
    if (clause.empty() && !isType(e.Type, "GROUP"))
      say("Unable to set TypeClause|Type = " + std::string(e.Type.raw()) +
          "|NoOfBytes=" + std::to_string(whole(e.NoOfBytes)) +
          "|DigitsBefore = " + std::to_string(whole(e.DigitsBefore)) +
          "|DigitsAfter = " + std::to_string(whole(e.DigitsAfter)));
  }
}

}  // namespace

int64_t printWidth(int64_t digitsBefore, int64_t digitsAfter, int64_t bytes, int64_t maxFieldLength) {
  int64_t w = bytes;
  if (digitsBefore != 0 || digitsAfter != 0) w = roundDiv(Wide(3) * (digitsAfter + digitsBefore + 2) + digitsBefore, 3);
  if (maxFieldLength != 0 && w > maxFieldLength) w = maxFieldLength;
  return w;
}

std::string pictureClause(const SFQEntry& f, int64_t maxFieldLength) {
  const int64_t before = whole(f.DigitsBefore), after = whole(f.DigitsAfter);
  if (before != 0 || after != 0) {
    const int64_t thousands = roundDiv(before, 3);
    if (after != 0) return "@n-" + std::to_string(before + after + thousands) + "." + std::to_string(after);
    return "@n-" + std::to_string(before + thousands);
  }
  const int64_t bytes = whole(f.NoOfBytes);
  std::string p = "@s" + std::to_string(maxFieldLength != 0 && bytes > maxFieldLength ? maxFieldLength : bytes);
  if (isType(f.Type, "LONG")) p = "@n10";
  if (nameHas(f.FieldName, "DATE") || isType(f.Type, "DATE")) p = "@d1";
  if (nameHas(f.FieldName, "TIME") || isType(f.Type, "TIME")) p = "@t1";
  return p;
}

std::string typeClause(rt::String<12>& type, int64_t digitsBefore, int64_t digitsAfter, int64_t bytes) {
  if (isType(type, "PDECIMAL")) type = "DECIMAL";
  if (isType(type, "GROUP")) return {};
  const std::string word(type.view());
  if (word == "STRING" || word == "CSTRING") return word + "(" + std::to_string(bytes) + ")";
  if (word == "DECIMAL") {
    if (digitsAfter == 0) return "DECIMAL(" + std::to_string(digitsBefore) + ")";
    return "DECIMAL(" + std::to_string(digitsBefore) + "," + std::to_string(digitsAfter) + ")";
  }
  return word;  // LONG, SHORT, DATE, TIME and every other type word as it is
}

void runFieldLayout(SpecModel& m, const Say& say) {
  layOutDetail(m);
  layOutSummary(m);
  const int64_t maxLength = whole(m.hdr().MaxFieldLength);
  for (auto& f : m.SelectedFieldsQ) f.PictureClause = pictureClause(f, maxLength);
  typeClauses(m.SelectedFieldsQ, say);
  typeClauses(m.AvailableFieldsQ, say);
  typeClauses(m.SummaryFieldsQ, say);
}

void installFieldLayoutRules() {
  setFieldLayoutRules([](SpecModel& m) { runFieldLayout(m, [](const std::string& text) { rt::ui::message(text); }); });
}

}  // namespace mvek
