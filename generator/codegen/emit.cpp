#include "generator/codegen/emit.h"

#include "generator/specs/operations.h"
#include "generator/store/metafiles.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cstring>
#include <memory>

namespace mvek {

const SFQEntry* selectedField(const SpecModel& m, std::string_view file, std::string_view field) {
  const SFQEntry* last = nullptr;
  for (const SFQEntry& f : m.SelectedFieldsQ) {
    if (f.FileName == file && f.FieldName == field) return &f;
    last = &f;
  }
  return last;
}

const AFQEntry* rangeLimitField(const SpecModel& m, bool& matched) {
  const std::string_view name = m.hdr().RangeLimitFieldName.view();
  // The queue counts from 1, and its first entry gives the file for the whole key.
  const std::string_view file =
      m.RangeLimitFieldsQ.records() ? m.RangeLimitFieldsQ.at(1).FileName.view() : m.hdr().MainFile.view();
  const AFQEntry* last = nullptr;
  // Set ahead of the loop because a match returns from inside it; reaching the line after the loop
  // means that none was found.
  matched = true;
  for (const AFQEntry& a : m.AvailableFieldsQ) {
    if (a.FieldName == name && a.FileName == file) return &a;
    last = &a;
  }
  matched = false;
  return last;
}

const SFQEntry* breakField(const Emit& e, const rt::String<30>& file, int64_t fieldNo) {
  for (const Field& f : e.selected()) {
    // The level keeps the file name as the field records do, in 30
    // characters; compare the selected field's name cut the same way.
    if (f.fieldNo == fieldNo && rt::compareText(f.entry->FileName.raw().substr(0, 30), file.raw()) == 0)
      return f.entry;
  }
  return nullptr;
}

std::string breakFieldName(const Emit& e, const rt::String<30>& file, int64_t fieldNo, const rt::String<30>& name) {
  const SFQEntry* f = breakField(e, file, fieldNo);
  return f ? f->FieldName.str() : name.str();
}

namespace {
struct KeyFieldsReader {
  DbKeyFieldsRec rec;
  rt::File f{dbKeyFieldsLayout(), &rec};
  int key = f.layout().keyIndex("ByKeyAndFldNo");
  bool tried = false;

  std::vector<std::string> components(std::string_view file, int64_t keyNo) {
    std::vector<std::string> out;
    if (!tried) {
      tried = true;
      f.open(rt::ReadOnlyDenyNone);
    }
    if (!f.isOpen()) return out;
    rec.FileName = file;
    // Whole numbers stored as such (a number a key number field cannot hold
    // names no key).
    if (!rt::bcd::encodeInt(rec.KeyNo.b, sizeof rec.KeyNo.b, keyNo)) return out;
    rt::bcd::encodeInt(rec.FieldNo.b, sizeof rec.FieldNo.b, 0);
    if (f.setAt(key)) {
      // Most keys have a component or two: the first read need fetch no
      // more than that and the record that ends them.
      f.willRead(2);
      while (f.next() && rec.FileName == file && rec.KeyNo.asInt() == keyNo)
        out.push_back(withoutPrefix(rec.FieldName.view()));
    }
    return out;
  }
};
}  // namespace

KeyComponents dictionaryKeyComponents() {
  auto reader = std::make_shared<KeyFieldsReader>();
  return [reader](std::string_view file, int64_t keyNo) { return reader->components(file, keyNo); };
}

bool linkSet(const OFQEntry& f) {
  return !f.KeyName.blank() && !f.LinkingFieldName.blank() && !f.MainFileLinkingFieldName.blank();
}

std::string unlinkedComment(const OFQEntry& f) {
  return "    ! " + f.FileName.str() + " is not read: its key or linking fields are not chosen";
}


std::string widenedType(std::string_view clause, int64_t digitsBefore, int64_t digitsAfter) {
  const size_t open = clause.find('(');
  size_t close = clause.find(',');
  if (close == std::string_view::npos) close = clause.find(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::string(clause);
  char digits[24];
  const char* end = std::to_chars(digits, digits + sizeof digits, digitsBefore + digitsAfter + 3).ptr;
  std::string out;
  out.reserve(open + 1 + size_t(end - digits) + clause.size() - close);
  out.append(clause.substr(0, open + 1)).append(digits, size_t(end - digits)).append(clause.substr(close));
  return out;
}

Fields fieldsOf(const SpecModel& m, const LaidOut* laidOut) {
  auto table = [](const rt::Queue<SFQEntry>& q, const std::vector<FieldNumbers>* numbers) {
    std::vector<Field> out;
    out.reserve(q.records());
    const bool known = numbers && numbers->size() == q.records();
    size_t i = 0;
    for (const SFQEntry& f : q) {
      const FieldNumbers n = known ? (*numbers)[i] : FieldNumbers{f.DigitsBefore.asInt(), f.DigitsAfter.asInt(), f.PrtPos.asInt()};
      out.push_back({&f, n, f.FieldNo.asInt(), f.FieldName.view(), f.FileName.view(), f.FilePrefix.view(), f.Type.view(),
                     f.TypeClause.view(), f.PictureClause.view(), f.Hdg.view()});
      ++i;
    }
    return out;
  };
  return {table(m.SelectedFieldsQ, laidOut ? &laidOut->selected : nullptr),
          table(m.SummaryFieldsQ, laidOut ? &laidOut->summary : nullptr), laidOut ? laidOut->detailCharWidth : 0,
          laidOut ? laidOut->summaryCharWidth : 0};
}

namespace {
// The picture rule of a total's widened digits, for a field of this type
// clause and picture.
std::string widenedPicture(std::string_view clause, std::string_view picture, const FieldNumbers& n) {
  const int64_t before = n.before, after = n.after;
  if (!n.hasDigits() || widenedType(clause, before, after) == clause) return std::string(picture);
  const int64_t wideBefore = before + after + 3;
  const int64_t thousands = (wideBefore + 1) / 3;  // a third, halves away from zero
  std::string p = "@n-";
  appendPart(p, wideBefore + after + thousands);
  if (after != 0) {
    p += '.';
    appendPart(p, after);
  }
  return p;
}
}  // namespace

std::string widenedPicture(const SFQEntry& f) {
  return widenedPicture(f.TypeClause.view(), f.PictureClause.view(), {f.DigitsBefore.asInt(), f.DigitsAfter.asInt(), 0});
}

std::string widenedPicture(const Field& f) { return widenedPicture(f.typeClause, f.picture, f.numbers); }

namespace {
// The characters a number picture shows ("@n-21.2": 21); -1 for another
// kind of picture.
int64_t pictureCharacters(std::string_view p) {
  if (p.size() < 3 || p[0] != '@' || (p[1] != 'n' && p[1] != 'N')) return -1;
  size_t i = p[2] == '-' ? 3 : 2;
  int64_t n = 0;
  bool any = false;
  for (; i < p.size() && p[i] >= '0' && p[i] <= '9' && n < 1000000; ++i, any = true) n = n * 10 + (p[i] - '0');
  return any ? n : -1;
}
}  // namespace

int64_t totalPosition(const Field& f, std::string_view picture, int64_t charWidth) {
  const int64_t wide = pictureCharacters(picture), own = pictureCharacters(f.picture);
  const int64_t at = f.numbers.position;
  if (wide <= own || own < 0 || charWidth <= 0) return at;
  // (wide - own) characters of charWidth ten-thousandths, in thousandths,
  // halves away from zero as positions are stored.
  const int64_t shift = ((wide - own) * charWidth + 5) / 10;
  return std::max<int64_t>(0, at - shift);
}

namespace {

bool upperHas(std::string_view name, std::string_view word) {
  std::string up(name);
  for (char& c : up) c = char(std::toupper(static_cast<unsigned char>(c)));
  return up.find(word) != std::string::npos;
}

// The largest value a DECIMAL of this clause holds: its first number counts
// every digit, its second the places.
std::string largestDecimal(std::string_view clause) {
  // The caller has checked that the clause holds a parenthesis; the number is read from just after
  // it.
  const rt::Dec digits = rt::Dec::parse(clause.substr(clause.find('(') + 1));
  const size_t comma = clause.find(',');
  const rt::Dec places = comma == std::string_view::npos ? rt::Dec(0) : rt::Dec::parse(clause.substr(comma + 1));
  const int64_t n = digits.toInt64(), p = places.toInt64();
  if (n <= 0) return "0";
  // DECIMAL(7,2) leaves 5 whole digits and 2 places, giving 99999.99. DECIMAL(2,2) has no whole
  // digits, so a 0 is put before the point.
  const int64_t whole = n > p ? n - p : 0, frac = p < n ? p : n;
  std::string v = whole ? std::string(size_t(whole), '9') : "0";
  if (frac > 0) v += "." + std::string(size_t(frac), '9');
  return v;
}

}  // namespace

std::string endingDefault(std::string_view fieldName, std::string_view type, std::string_view typeClause) {
  // The quotes are part of the value, since it goes into the source as a literal. A type not
  // listed below keeps this default.
  std::string value = "'ZZZZ'";
  if (type == "BYTE") value = "255";
  else if (type == "SHORT") value = "32767";
  else if (type == "USHORT") value = "65535";
  else if (type == "LONG") value = "2147483647";
  else if (type == "ULONG") value = "4294967295";
  // The largest single-precision value in plain digits, as every number of
  // the generated source is written; no report range needs more.
  else if (type == "SREAL" || type == "REAL") value = "340282346638528859811704183484516925440";
  else if ((type == "DECIMAL" || type == "PDECIMAL") && typeClause.find('(') != std::string_view::npos)
    value = largestDecimal(typeClause);
  else if (type == "DATE") value = "TODAY()";
  else if (type == "TIME") value = "CLOCK()";
  // These tests come last so that the name overrides the type, and TIME overrides DATE: a LONG
  // called OrderDate gives TODAY(), and DateTime gives CLOCK().
  if (upperHas(fieldName, "DATE")) value = "TODAY()";
  if (upperHas(fieldName, "TIME")) value = "CLOCK()";
  return value;
}

}  // namespace mvek
