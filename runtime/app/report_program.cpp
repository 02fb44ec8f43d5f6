// The report program's description resolved against the program's files,
// and the gathering of its entries.
#include "runtime/app/report_program_impl.h"

#include "runtime/app/error_manager.h"
#include "runtime/core/datetime.h"
#include "runtime/files/keycodec.h"
#include "runtime/ui/thread.h"

#include <cstring>
#include <stdexcept>

namespace rt {

namespace {

// Throws std::invalid_argument. The [[noreturn]] mark is what lets fileIndex, fileField and
// entryLayout end on a call to it without returning a value.
[[noreturn]] void refuse(const std::string& what) { throw std::invalid_argument("report description: " + what); }

// The sizes must agree as well, so a name that merely compares equal while being longer or shorter
// does not match.
bool sameNoCase(std::string_view a, std::string_view b) { return compareTextNoCase(a, b) == 0 && a.size() == b.size(); }

// Splits at the first colon: "CUS:CustNumber" gives {"CUS", "CustNumber"}, and a name without a
// colon gets an empty prefix. Both parts are views into `q`, so the text behind it must outlive
// them.
std::pair<std::string_view, std::string_view> splitName(std::string_view q) {
  size_t c = q.find(':');
  if (c == std::string_view::npos) return {{}, q};
  return {q.substr(0, c), q.substr(c + 1)};
}

bool isText(const FieldDesc& f) { return f.type == FieldType::String || f.type == FieldType::Group; }

// The whole number a text field holds as plain digits ("12", "-3"); false
// for any other text.
bool plainInteger(std::string_view t, int64_t& v) {
  // Only the right end is trimmed: "12  " reads as 12, while a blank in front fails the digit test
  // below.
  t = trimRight(t);
  size_t i = !t.empty() && t[0] == '-' ? 1 : 0;
  // Refuses an empty text and a lone "-". At most 18 digits are taken because the largest such
  // number, 10^18 - 1, still fits int64_t, so the loop below cannot overflow.
  if (i >= t.size() || t.size() - i > 18) return false;
  v = 0;
  for (size_t k = i; k < t.size(); ++k) {
    if (t[k] < '0' || t[k] > '9') return false;
    v = v * 10 + (t[k] - '0');
  }
  if (i) v = -v;
  return true;
}

// Whether two fields hold the same value; alike fields by their bytes, as
// most linking values are, a number held as text against a LONG by its
// digits, the others by value.
bool same(const Layout* la, const FieldDesc& a, const char* ra, const Layout* lb, const FieldDesc& b,
          const char* rb) {
  // Fields alike in type, size and places are settled here without converting them. Decimals are
  // held back from the byte comparison and go on to sameValue.
  if (a.type == b.type && a.size == b.size && a.places == b.places && a.type != FieldType::Decimal) {
    if (isText(a)) return compareText({ra + a.offset, a.size}, {rb + b.offset, b.size}) == 0;
    return std::memcmp(ra + a.offset, rb + b.offset, a.size) == 0;
  }
  // Either side may be the text, so `textA` picks both the field and the record it belongs to.
  // Text that is not plain digits, such as "1.5" or all blanks, falls through to sameValue instead
  // of counting as different.
  if ((a.type == FieldType::Long && b.type == FieldType::String) ||
      (a.type == FieldType::String && b.type == FieldType::Long)) {
    bool textA = a.type == FieldType::String;
    const FieldDesc& t = textA ? a : b;
    const FieldDesc& n = textA ? b : a;
    int64_t v;
    if (plainInteger({(textA ? ra : rb) + t.offset, t.size}, v))
      return v == reinterpret_cast<const Long*>((textA ? rb : ra) + n.offset)->get();
  }
  return sameValue(*la, a, ra, *lb, b, rb);
}

}  // namespace

Dec rpNumber(std::string_view text) { return Dec::parse(trimRight(text)); }

// A leading '-' sorts a member descending; '+' or no sign sorts it ascending. {"-Amount", "Name"}
// puts the largest amounts first and equal amounts by name. An empty list leaves the entries in
// the order they have.
void rpSort(EntryQueue& q, const std::vector<std::string>& members) {
  if (members.empty()) return;
  const Layout& l = q.layout();
  KeyDesc key;
  for (std::string_view m : members) {
    bool descending = !m.empty() && m[0] == '-';
    if (!m.empty() && (m[0] == '-' || m[0] == '+')) m.remove_prefix(1);
    int i = l.fieldIndex(m);
    if (i < 0) throw std::invalid_argument("no member " + std::string(m) + " in " + l.label);
    key.components.push_back({i, descending});
  }
  // Each entry's members encoded once, in the order keys keep on disk.
  q.sort([&](const char* e, std::string& k) { encodeKey(l, key, e, k); });
}

// Adds one record's field. The sum is kept in two parts: `units`, a fast integer counting the last
// decimal place, and `more`, an exact number for what the integer cannot take. The field must have
// the sum's own `places`, since its digits are added to `units` unscaled.
void RpSum::add(const Layout& l, const FieldDesc& f, const char* rec) {
  const auto* p = reinterpret_cast<const uint8_t*>(rec + f.offset);
  int64_t v;
  // Nine packed bytes hold at most 17 digits beside the sign, so the decoded value fits int64_t.
  if (f.type == FieldType::Decimal && f.size <= 9) v = bcd::decodeInt(p, f.size);  // the digits of units
  else if (f.type == FieldType::Long) v = reinterpret_cast<const Long*>(p)->get();
  else {
    // Wider decimals and other field types are added exactly and leave `units` as it was.
    more += fieldNumber(l, f, rec);
    return;
  }
  int64_t sum;
  // When the integer would overflow, the old `units` move into `more` and counting starts again
  // from `v`, so nothing is lost. The wrapped result left in `sum` must be overwritten for that.
  if (__builtin_add_overflow(units, v, &sum)) {
    more += Dec::scaled(Dec::Int(units), unsigned(places));
    sum = v;
  }
  units = sum;
}

// Joins both parts: with places 2, units 1050 and nothing in `more`, the value is 10.50.
Dec RpSum::value() const { return more + Dec::scaled(Dec::Int(units), unsigned(places)); }

// ------------------------------------------------------------ descriptions

RpMember RpMember::text(std::string name, uint32_t chars, std::string from) {
  return {std::move(name), FieldType::String, chars, 0, std::move(from)};
}
RpMember RpMember::decimal(std::string name, int digits, int places, std::string from) {
  // Two digits go in a byte, and half a byte is needed for the sign: 7 digits take 7 / 2 + 1 = 4
  // bytes, 8 digits take 5.
  return {std::move(name), FieldType::Decimal, uint32_t(digits / 2 + 1), places, std::move(from)};
}
RpMember RpMember::longInt(std::string name, std::string from) {
  return {std::move(name), FieldType::Long, 4, 0, std::move(from)};
}

// Sets no change test; the Impl constructor then uses the key pairs for that test too.
RpLink RpLink::by(std::string file, std::string key, Pairs keyFrom) {
  RpLink l;
  l.file = std::move(file);
  l.key = std::move(key);
  l.keyFrom = std::move(keyFrom);
  return l;
}

RpItem RpItem::label(std::string text, int x, int y, std::string font) {
  RpItem i;
  i.kind = Kind::Text;
  i.text = std::move(text);
  i.at = {x, y, 0, 0};
  i.font = std::move(font);
  return i;
}
RpItem RpItem::field(std::string picture, std::string use, int x, int y, report::Align align) {
  RpItem i;
  i.kind = Kind::Field;
  i.picture = std::move(picture);
  i.use = std::move(use);
  i.at = {x, y, 0, 0};
  i.align = align;
  return i;
}
RpItem RpItem::pageNo(std::string picture, int x, int y, report::Align align) {
  RpItem i;
  i.kind = Kind::PageNo;
  i.picture = std::move(picture);
  i.at = {x, y, 0, 0};
  i.align = align;
  return i;
}
RpItem RpItem::line(report::Rect at) {
  RpItem i;
  i.kind = Kind::Line;
  i.at = at;
  return i;
}

// --------------------------------------------------------------- resolving

namespace {

// Called from the Impl constructor's initializer list, because the entry queue needs its layout
// before any file is resolved. A layout that packedLayout rejects is reported as a fault of the
// description.
Layout entryLayout(const ReportProgramDesc& d) {
  std::vector<FieldDesc> fields;
  for (const RpMember& m : d.members) fields.push_back({m.name, m.type, 0, m.size, m.places});
  try {
    return packedLayout("DisplayQ", "DQ", std::move(fields));
  } catch (const std::invalid_argument& e) {
    refuse(e.what());
  }
}

}  // namespace

// Gives a file's place in `files`, ignoring case. With `add`, a file not yet listed is looked up
// among the registered files and appended, so two links to one file share one entry and indexes
// already handed out stay valid. Without `add`, an unlisted file is refused.
int ReportProgram::Impl::fileIndex(std::string_view label, bool add) {
  for (size_t i = 0; i < files.size(); ++i)
    if (sameNoCase(files[i].label, label)) return int(i);
  if (!add) refuse("no file " + std::string(label) + " among the report's files");
  for (FileManager* fm : registeredFiles()) {
    if (!sameNoCase(fm->layout().label, label)) continue;
    RpFileUse u;
    u.manager = fm;
    u.label = fm->layout().label;
    // The report gets a File of its own, with its own open state and position, built on the
    // registered manager's record buffer, driver and name.
    u.handle = std::make_unique<File>(fm->layout(), fm->buffer(), fm->file().driver(), fm->file().name());
    files.push_back(std::move(u));
    return int(files.size() - 1);
  }
  refuse("no registered file " + std::string(label));
}

// Resolves a qualified name to a place and a field: file -1 stands for a member of the entry, 0
// and up for an index into `files`. The DQ prefix is tested first, so it means the entry even if a
// file uses the same prefix.
RpValueRef ReportProgram::Impl::fileField(std::string_view qualified) {
  auto [prefix, name] = splitName(qualified);
  if (sameNoCase(prefix, "DQ")) return {-1, &member(name)};
  for (size_t i = 0; i < files.size(); ++i) {
    const Layout& l = files[i].layout();
    if (!sameNoCase(l.prefix, prefix)) continue;
    int f = l.fieldIndex(name);
    if (f < 0) break;
    return {int(i), &l.fields[size_t(f)]};
  }
  refuse("no field " + std::string(qualified) + " in the report's files");
}

// Accepts "Name" and "DQ:Name" alike; another prefix is refused even when the bare name exists.
const FieldDesc& ReportProgram::Impl::member(std::string_view name) const {
  auto [prefix, bare] = splitName(name);
  if (!prefix.empty() && !sameNoCase(prefix, "DQ")) refuse("no member " + std::string(name));
  int i = dq.layout().fieldIndex(bare);
  if (i < 0) refuse("no member " + std::string(name));
  return dq.layout().fields[size_t(i)];
}

ReportProgram::Impl::Impl(const ReportProgramDesc& desc) : d(desc), dq(entryLayout(desc)) {
  // The main file must be added first: the limits and gatherRecords take it to be files[0].
  fileIndex(d.mainFile, true);
  mainKey = files[0].layout().keyIndex(d.key);
  if (mainKey < 0) refuse("no key " + d.key + " in " + d.mainFile);
  // All linked files are listed before any pair is resolved, because fileField searches only
  // listed files and a link may name a field of a file that a later link brings in.
  for (const RpLink& l : d.links) fileIndex(l.file, true);

  for (const RpLink& l : d.links) {
    RpLinkPlan p;
    p.file = fileIndex(l.file, false);
    p.deferred = l.deferred;
    const Layout& lay = files[size_t(p.file)].layout();
    p.key = lay.keyIndex(l.key);
    if (p.key < 0) refuse("no key " + l.key + " in " + l.file);
    auto pairs = [&](const std::vector<std::pair<std::string, std::string>>& from) {
      std::vector<RpLinkPlan::Pair> out;
      for (const auto& [target, value] : from) {
        RpValueRef t = fileField(target);
        if (t.file != p.file) refuse(target + " is not a field of " + l.file);
        RpValueRef v = fileField(value);
        // A link read while gathering runs before the entry is filled, so it has no members to
        // read by. A deferred link runs over the finished entries, when the file buffers no longer
        // match the entry at hand, so it may use members only.
        if ((v.file < 0) != l.deferred)
          refuse(value + (l.deferred ? ": a deferred link reads by members" : ": a link read while gathering "
                                                                                "reads by file fields"));
        out.push_back({t.field, v});
      }
      return out;
    };
    p.keyFrom = pairs(l.keyFrom);
    p.changeTest = l.changeTest.empty() ? p.keyFrom : pairs(l.changeTest);
    if (p.keyFrom.empty()) refuse("the link to " + l.file + " sets no key field");
    if (p.deferred)
      for (const auto& c : p.changeTest) p.sortOn.push_back(c.from.field->name);
    links.push_back(std::move(p));
  }

  for (const RpMember& m : d.members) {
    const FieldDesc& e = member(m.name);
    RpValueRef from = fileField(m.from);
    if (from.file < 0) refuse("member " + m.name + " is filled from a file field, not " + m.from);
    bool deferred = false;
    // A member taken from a deferred file is filled when that link is read; the others are filled
    // by gatherRecords. Each member thus gets its value in the pass where its file's buffer holds
    // the right record.
    for (RpLinkPlan& p : links)
      if (p.deferred && p.file == from.file) {
        p.fills.emplace_back(&e, from.field);
        deferred = true;
      }
    if (!deferred) gatherFills.emplace_back(&e, from);
    if (m.totaled) totaled.push_back(&e);
  }

  auto limit = [&](const RpLimit& l) {
    RpLimitPlan p;
    RpValueRef f = fileField(l.field);
    // Limits are tested against the main file's record alone, so a field of a linked file cannot
    // serve as one.
    if (f.file != 0) refuse("the limit " + l.field + " is not a field of " + d.mainFile);
    p.field = f.field;
    try {
      p.picture = Picture(l.picture);
    } catch (const std::invalid_argument& e) {
      refuse("limit " + l.field + ": " + e.what());
    }
    return p;
  };
  if (d.range) {
    range = limit(*d.range);
    v.range = {d.range->startInitial, d.range->endInitial};
  }
  // `filters` and `v.filters` run in step: gatherRecords pairs them by index.
  for (const RpLimit& l : d.filters) {
    filters.push_back(limit(l));
    v.filters.push_back({l.startInitial, l.endInitial});
  }

  for (const RpLevel& l : d.levels) {
    RpLevelState s;
    for (const std::string& c : l.change) s.change.push_back(&member(c));
    // Each level keeps one sum per totaled member, in the order of `totaled`, with the member's
    // places as RpSum::add requires.
    for (const FieldDesc* t : totaled) s.sums.push_back({t->places, 0, {}});
    levels.push_back(std::move(s));
  }
  prev = std::string(dq.buf(), dq.layout().size);
  // The result is dropped; the call is there to refuse an unknown name now instead of when the
  // sort runs. The sign is cut off first, as member() knows bare names only.
  for (const std::string& o : d.reportOrder) member(o[0] == '-' || o[0] == '+' ? o.substr(1) : o);
  for (const RpSortButton& b : d.preview.sortButtons)
    for (const std::string& o : b.order) member(o[0] == '-' || o[0] == '+' ? o.substr(1) : o);
  for (const RpColumn& c : d.preview.columns)
    if (!c.member.empty()) member(c.member);

  if (d.summary) {
    std::vector<FieldDesc> fields;
    for (const std::string& m : d.summary->members) {
      const FieldDesc& e = member(m);
      uint32_t size = e.size;
      // A sum holds four more digits than the member, as level totals do.
      for (const std::string& s : d.summary->sums)
        if (e.type == FieldType::Decimal && &member(s) == &e) size += 2;
      fields.push_back({e.name, e.type, 0, size, e.places});
    }
    fields.push_back({"Records", FieldType::Decimal, 0, 5, 0});  // DECIMAL(8)
    try {
      sq = std::make_unique<EntryQueue>(packedLayout("SummaryQ", "SQ", std::move(fields)));
    } catch (const std::invalid_argument& e) {
      refuse(e.what());
    }
    const Layout& sl = sq->layout();
    for (const std::string& m : d.summary->members) sqFrom.emplace_back(&sl.field(member(m).name), &member(m));
    // A group or sum name must be a member of the entry and also one of the summary's members, as
    // the summary's fields carry the same names.
    auto summaryField = [&](const std::string& m) -> const FieldDesc* {
      int i = sl.fieldIndex(member(m).name);
      if (i < 0) refuse(m + " is not a member of the summary");
      return &sl.fields[size_t(i)];
    };
    for (const std::string& g : d.summary->group) sqGroup.push_back(summaryField(g));
    for (const std::string& s : d.summary->sums) sqSums.push_back(summaryField(s));
    if (sqGroup.empty()) refuse("a summary groups on at least one member");
    sqRecords = &sl.field("Records");
    // `totals` and `summaryTotals` both follow the order of `sqSums`.
    totals.resize(sqSums.size());
    for (const FieldDesc* f : sqSums) summaryTotals.push_back({f->places, 0, {}});
    for (const RpColumn& c : d.summary->columns)
      if (!c.member.empty() && sl.fieldIndex(c.member) < 0) refuse("no summary member " + c.member);
  }
  buildLayouts();
}

// --------------------------------------------------------------- gathering

bool ReportProgram::Impl::openFiles() {
  int errors = 0;
  for (RpFileUse& f : files) {
    if (f.handle->isOpen()) continue;
    if (!f.handle->open(ReadOnlyDenyNone)) {
      errorManager().plain("While opening the " + f.label + " file...|", f.handle->errorText());
      ++errors;
    }
  }
  return errors == 0;
}

void ReportProgram::Impl::message(const std::string& context, const std::string& errorText) {
  // A snapshot held while the user reads would keep writers elsewhere waiting.
  snapshot.reset();
  errorManager().plain(context, errorText);
}

// Both ends belong to the range: with "10" to "20", the values 10 and 20 pass. Text fields compare
// as text, all others as exact numbers.
bool ReportProgram::Impl::inLimit(const RpLimitPlan& l, const ReportProgram::Limits& v, const char* rec) const {
  const Layout& lay = files[0].layout();
  // This `v` is the text of one limit and hides the Limits parameter of the same name.
  auto cmp = [&](const std::string& v) {
    if (isText(*l.field)) return compareText(fieldText(lay, *l.field, rec), v);
    Dec a = fieldNumber(lay, *l.field, rec), b = rpNumber(v);
    return a < b ? -1 : (b < a ? 1 : 0);
  };
  // An empty entry sets no limit on its side.
  if (!isBlank(v.starting) && cmp(v.starting) < 0) return false;
  if (!isBlank(v.ending) && cmp(v.ending) > 0) return false;
  return true;
}

namespace {

// Reads the linked record when the linking values differ from the record
// in its buffer. False when the read failed (the entry is kept all the same).
bool readLinked(ReportProgram::Impl& p, const RpLinkPlan& link, const char* entry) {
  RpFileUse& f = p.files[size_t(link.file)];
  char* buf = f.buffer();
  auto valueAt = [&](const RpValueRef& v) -> std::pair<const Layout*, const char*> {
    // `entry` is null for links read while gathering; the constructor lets no member into those
    // links, so it is never used for them.
    if (v.file < 0) return {&p.dq.layout(), entry};
    return {&p.files[size_t(v.file)].layout(), p.files[size_t(v.file)].buffer()};
  };
  bool changed = false;
  // Compares the fields in the linked file's buffer with the values wanted now. If customer 7 is
  // in the buffer and the next order is also customer 7's, no read takes place.
  for (const auto& c : link.changeTest) {
    auto [l, rec] = valueAt(c.from);
    if (!same(&f.layout(), *c.target, buf, l, *c.from.field, rec)) {
      changed = true;
      break;
    }
  }
  if (!changed) return true;
  // Clears the buffer first, so key fields that the link does not set hold nothing left over from
  // the previous record.
  f.handle->clear();
  try {
    for (const auto& k : link.keyFrom) {
      auto [l, rec] = valueAt(k.from);
      copyField(*l, *k.from.field, rec, *k.target, buf);
    }
  } catch (const FieldOverflow& e) {
    // A value too large for the key field cannot match a record, so it is reported as not found,
    // and the caller has an error text to show.
    f.handle->fail(err::RecordNotFound, e.what());
    return false;
  }
  return f.handle->get(link.key);
}

}  // namespace

bool ReportProgram::Impl::gatherRecords() {
  RpFileUse& m = files[0];
  File& f = *m.handle;
  char* rec = m.buffer();
  f.clear();
  bool positioned;
  // With a starting value, only the range field is set in the cleared buffer and reading starts at
  // that place in the key; otherwise it starts at the beginning of the key.
  if (range && !isBlank(v.range.starting)) {
    try {
      if (isText(*range->field)) setFieldText(*range->field, rec, v.range.starting);
      else setFieldNumber(*range->field, rec, rpNumber(v.range.starting));
    } catch (const FieldOverflow&) {
      return true;  // a start beyond every value the field holds: nothing
    }
    positioned = f.setAt(mainKey);
  } else {
    positioned = f.set(mainKey);
  }
  if (!positioned) {
    message("While reading the " + m.label + " file...|", f.errorText());
    return false;
  }
  // The start is left blank since positioning has already dealt with it; only the end is still
  // tested for each record.
  const ReportProgram::Limits upTo{"", v.range.ending};
  for (int sinceCheck = 0;;) {
    // Asks about cancelling on every 51st pass. A cancelled run still returns true with the
    // entries gathered so far; `cancelled` tells it apart from a finished one.
    if (++sinceCheck > 50) {
      sinceCheck = 0;
      if (checkCancel && checkCancel()) {
        cancelled = true;
        break;
      }
    }
    if (!f.next()) {
      // Running out of records is the normal end of the loop; any other error stops the gathering
      // with false.
      if (f.errorCode() == err::RecordNotAvailable) break;
      message("While reading the " + m.label + " file...|", f.errorText());
      return false;
    }
    // The first record beyond the end stops the reading instead of being skipped. That is right
    // only when the records come in order of the range field, so it has to lead the main key.
    if (range && !inLimit(*range, upTo, rec)) break;
    // A sample stops once it holds 31 entries. Records dropped by the filters do not count towards
    // them.
    if (v.sampleOnly && dq.records() > 30) break;
    // Links are read in the order described, so one can take its key from a file that an earlier
    // link has just read. A failed read is reported and the entry is kept.
    for (const RpLinkPlan& l : links) {
      if (l.deferred) continue;
      if (!readLinked(*this, l, nullptr))
        message("While getting the " + files[size_t(l.file)].label + " record...|",
                files[size_t(l.file)].handle->errorText());
    }
    bool skip = false;
    for (size_t i = 0; i < filters.size() && !skip; ++i) skip = !inLimit(filters[i], v.filters[i], rec);
    if (skip) continue;
    // Members that stay unfilled, those of deferred links or those whose value does not fit, must
    // not keep the previous entry's values.
    dq.clear();
    for (const auto& [e, from] : gatherFills) {
      const RpFileUse& src = files[size_t(from.file)];
      storeMember(*e, src.layout(), *from.field, src.buffer());
    }
    dq.add();
    ++recordsRead;
    if (showCount) showCount();
  }
  return true;
}

void ReportProgram::Impl::storeMember(const FieldDesc& e, const Layout& fromLayout, const FieldDesc& from,
                                      const char* src) {
  char* dst = dq.buf();
  const auto* src8 = reinterpret_cast<const uint8_t*>(src + from.offset);
  auto* dst8 = reinterpret_cast<uint8_t*>(dst + e.offset);
  // The usual cases without going through exact fractions: alike fields,
  // a decimal into a wider one of the same places, a LONG into text.
  if (e.type == from.type && e.size == from.size && e.places == from.places) {
    std::memcpy(dst8, src8, e.size);
    return;
  }
  // Equal places mean the digits can be copied as a whole number: 10.50 goes over as 1050. When
  // encodeInt cannot fit them into the member, the general copy below is tried.
  if (e.type == FieldType::Decimal && from.type == FieldType::Decimal && e.places == from.places && from.size <= 9 &&
      bcd::encodeInt(dst8, e.size, bcd::decodeInt(src8, from.size)))
    return;
  if (e.type == FieldType::String && from.type == FieldType::Long) {
    std::string t = std::to_string(reinterpret_cast<const Long*>(src8)->get());
    // 12345 in a member of four characters becomes "####".
    if (t.size() > e.size) t.assign(e.size, '#');
    storeText(dst + e.offset, e.size, t);
    return;
  }
  if (e.type == FieldType::String && !isText(from)) {
    // A number held as text: its plain digits; one too long for the member
    // is shown as '#'s rather than cut into another number.
    std::string t = fieldNumber(fromLayout, from, src).str(from.places);
    if (t.size() > e.size) t.assign(e.size, '#');
    storeText(dst + e.offset, e.size, t);
    return;
  }
  try {
    copyField(fromLayout, from, src, e, dst);
  } catch (const FieldOverflow&) {
    // The member was declared narrower than the value: left clear, as a
    // wrong number is never stored.
  }
}

bool ReportProgram::Impl::readDeferred(const RpLinkPlan& link, bool last) {
  RpFileUse& f = files[size_t(link.file)];
  // When the linking members lead the report order, the last pass sorts
  // into report order at once: the reads come in the same order (the order
  // stable sorts leave is the same), and a sort of every entry is saved.
  bool leads = last && link.sortOn.size() <= d.reportOrder.size();
  // Only a '+' is removed, so a descending member never matches: linking on CustNumber leads the
  // order {"+CustNumber", "Date"} but not {"-CustNumber", "Date"}.
  for (size_t i = 0; leads && i < link.sortOn.size(); ++i) {
    std::string_view o = d.reportOrder[i];
    if (!o.empty() && o[0] == '+') o.remove_prefix(1);
    leads = compareTextNoCase(o, link.sortOn[i]) == 0 && o.size() == link.sortOn[i].size();
  }
  rpSort(dq, leads ? d.reportOrder : link.sortOn);
  // Tells sortForReport whether its own sort can be left out.
  inReportOrder = leads;
  for (size_t i = 1; i <= dq.records(); ++i) {
    // get() brings the entry into the queue's buffer, where readLinked takes its linking values
    // and storeMember writes the new members; put() then stores it back in its place.
    dq.get(i);
    if (!readLinked(*this, link, dq.buf()))
      message("While getting a " + f.label + " record...|", f.handle->errorText());
    for (const auto& [e, from] : link.fills) storeMember(*e, f.layout(), *from, f.buffer());
    dq.put();
    // Lets the user interface have a turn after every 1024 entries during a long pass.
    if (i % 1024 == 0) ui::yieldIfDue();
  }
  return true;
}

void ReportProgram::Impl::sortForReport() {
  // Nothing to do when the last deferred pass, or an earlier call, has already left the entries in
  // report order.
  if (inReportOrder) return;
  rpSort(dq, d.reportOrder);
  inReportOrder = true;
}

}  // namespace rt
