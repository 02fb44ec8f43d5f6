// The report program's printed reports: layouts from the description, the
// level-break chain, and the summary report.
#include "runtime/app/report_program_impl.h"

#include "runtime/app/error_manager.h"
#include "runtime/core/datetime.h"
#include "runtime/report/report.h"

#include <stdexcept>

namespace rt {

namespace {

// Turns a report description into layouts and prints the gathered entries and the summary through
// them. buildLayouts() asks source() for each field's value and gets back a function that reads
// the queue buffer, level or total anew whenever the item prints; printing therefore consists of
// loading an entry, updating the sums and printing a named band. print() closes total levels as
// their members change, while printSummary() prints the summary entries as they stand and then one
// band of totals.
constexpr const char* kDetail = "Detail";
constexpr const char* kSummaryTotals = "SummaryTotals";

// buildLayouts() defines a band under this name and printLevel() prints it, counting from one in
// both: level 2 is TotalLevel2.
std::string levelBand(size_t n) { return "TotalLevel" + std::to_string(n); }

bool startsWithNoCase(std::string_view s, std::string_view head) {
  return s.size() >= head.size() && compareTextNoCase(s.substr(0, head.size()), head) == 0;
}

// The prefix is also a mark: buildLayouts() passes on an error that starts with it and adds it to
// the others.
[[noreturn]] void refuse(const std::string& what) { throw std::invalid_argument("report description: " + what); }

}  // namespace

// Splits a name at its colon, so TL2:Amount becomes group TL2 and member Amount, and picks the
// value by group. The functions returned hold pointers to the queues, levels and sums, so those
// vectors must not be resized once the layouts are built.
report::Source ReportProgram::Impl::source(const std::string& use, std::string& picture) {
  size_t colon = use.find(':');
  std::string_view group = std::string_view(use).substr(0, colon == std::string::npos ? 0 : colon);
  std::string_view name = colon == std::string::npos ? std::string_view(use) : std::string_view(use).substr(colon + 1);
  auto fieldOf = [&](const EntryQueue& q) -> const FieldDesc& {
    int i = q.layout().fieldIndex(name);
    if (i < 0) refuse("no value " + use);
    return q.layout().fields[size_t(i)];
  };
  auto entryValue = [&](EntryQueue& q) -> report::Source {
    const FieldDesc& f = fieldOf(q);
    const Layout& l = q.layout();
    EntryQueue* qp = &q;
    if (f.type == FieldType::String && !picture.empty() && Picture(picture).kind() == Picture::Kind::Number) {
      // A number held as text prints through its number picture; text
      // that is no number (the '#'s of one too long for it) as it is.
      Picture number(picture);
      // The function returns text already formatted, so the item itself gets a plain text picture
      // of the same width.
      picture = "@s" + std::to_string(number.width());
      return [qp, &f, number] {
        std::string_view t = trimRight({qp->buf() + f.offset, f.size});
        // The plain digits these members hold, read without a fraction.
        int64_t v = 0;
        size_t i = t.empty() || t[0] != '-' ? 0 : 1;
        // Eighteen digits stay below the 64-bit limit, so v cannot overflow; longer numbers go to
        // parseStrict. For -42, i is 1, two digits are read and v is 42, negated on return. A lone
        // minus sign has no digit and is not taken here.
        bool digits = i < t.size() && t.size() - i <= 18;
        for (size_t k = i; digits && k < t.size(); ++k) {
          digits = t[k] >= '0' && t[k] <= '9';
          v = v * 10 + (t[k] - '0');
        }
        if (t.empty()) return number.format(Dec());
        if (digits) return number.format(Dec(i ? -v : v));
        Dec d;
        if (Dec::parseStrict(t, d)) return number.format(d);
        return std::string(t);
      };
    }
    if (f.type == FieldType::String) return [qp, &f, &l] { return fieldText(l, f, qp->buf()); };
    return [qp, &f, &l] { return fieldNumber(l, f, qp->buf()); };
  };
  auto sumOf = [&](const std::vector<const FieldDesc*>& fields, std::vector<RpSum>& sums) -> report::Source {
    for (size_t i = 0; i < fields.size(); ++i)
      if (compareTextNoCase(fields[i]->name, name) == 0 && fields[i]->name.size() == name.size()) {
        const RpSum* v = &sums[i];
        return [v] { return v->value(); };
      }
    refuse("no total " + use);
  };
  if (compareTextNoCase(group, "DQ") == 0 && group.size() == 2) return entryValue(dq);
  if (compareTextNoCase(group, "SQ") == 0 && group.size() == 2) {
    if (!sq) refuse(use + " without a summary");
    return entryValue(*sq);
  }
  if (compareTextNoCase(group, "ST") == 0 && group.size() == 2) {
    if (!sq) refuse(use + " without a summary");
    return sumOf(sqSums, summaryTotals);
  }
  if (compareTextNoCase(use, "RPT:Date") == 0) return [this] { return Dec(today); };
  if (startsWithNoCase(group, "TL")) {
    size_t n = 0;
    for (char c : group.substr(2)) {
      if (c < '0' || c > '9') refuse("no value " + use);
      n = n * 10 + size_t(c - '0');
    }
    // Levels are named from one, so TL1 is levels[0]. A TL with no digits leaves n at zero and is
    // refused too.
    if (n == 0 || n > levels.size()) refuse("no total level in " + use);
    RpLevelState* lv = &levels[n - 1];
    if (compareTextNoCase(name, "Records") == 0 && name.size() == 7) return [lv] { return Dec(lv->records); };
    for (size_t i = 0; i < totaled.size(); ++i)
      if (compareTextNoCase(totaled[i]->name, name) == 0 && totaled[i]->name.size() == name.size())
        return [lv, i] { return lv->sums[i].value(); };
    refuse("no totaled member in " + use);
  }
  refuse("no value " + use);
}

namespace {

void fillBand(report::Band& b, const RpBand& rb, ReportProgram::Impl& p) {
  if (rb.at) b.at(*rb.at);
  if (rb.height) b.setHeight(rb.height);
  if (!rb.font.empty()) b.font(rb.font);
  for (const RpItem& it : rb.items) {
    report::Item* out = nullptr;
    switch (it.kind) {
      case RpItem::Kind::Text: out = &b.text(it.text, it.at); break;
      case RpItem::Kind::Field: {
        // A copy, because source() may replace the picture; it has to be called before the field
        // is made with the result.
        std::string picture = it.picture;
        report::Source value = p.source(it.use, picture);
        out = &b.field(picture, std::move(value), it.at);
        break;
      }
      case RpItem::Kind::PageNo: out = &b.pageNo(it.picture, it.at); break;
      // A line yields no item to align or give a font, so the rest of the loop body is skipped.
      case RpItem::Kind::Line: b.line(it.at); continue;
    }
    out->align = it.align;
    if (!it.font.empty()) out->font(it.font);
  }
}

void fillLayout(report::Layout& l, const RpReport& r) {
  l.paper = r.paper;
  l.orientation = r.orientation;
  l.area = r.area;
  if (!r.font.empty()) l.setFont(r.font);
}

}  // namespace

void ReportProgram::Impl::buildLayouts() {
  try {
    fillLayout(layout, d.report);
    fillBand(layout.header, d.report.header, *this);
    fillBand(layout.footer, d.report.footer, *this);
    fillBand(layout.form, d.report.form, *this);
    fillBand(layout.detail(kDetail), d.report.detail, *this);
    for (size_t n = 1; n <= d.levels.size(); ++n) fillBand(layout.detail(levelBand(n)), d.levels[n - 1].band, *this);
    if (d.summary && d.summary->report) {
      const RpReport& s = *d.summary->report;
      fillLayout(summaryLayout, s);
      fillBand(summaryLayout.header, s.header, *this);
      fillBand(summaryLayout.footer, s.footer, *this);
      fillBand(summaryLayout.form, s.form, *this);
      fillBand(summaryLayout.detail(kDetail), s.detail, *this);
      fillBand(summaryLayout.detail(kSummaryTotals), d.summary->totalsBand, *this);
    }
  } catch (const std::invalid_argument& e) {
    std::string what = e.what();
    if (what.rfind("report description: ", 0) == 0) throw;
    refuse(what);  // a picture or font the runtime cannot read
  }
}

// Printing a level prints every lower level first; a level's band only
// when it counted records. Each printed level starts again from zero.
void ReportProgram::Impl::printLevel(report::Report& r, size_t n) {
  if (n > 1) printLevel(r, n - 1);
  RpLevelState& lv = levels[n - 1];
  // The band reads the level's sums as it prints, so they are cleared only afterwards.
  if (lv.records) r.print(levelBand(n));
  lv.records = 0;
  for (RpSum& s : lv.sums) s.clear();
}

void ReportProgram::Impl::accumulate() {
  // Each entry goes into every level directly, and not from a lower level into the next. Clearing
  // the sale level after a break therefore takes nothing from the buyer or final totals.
  for (RpLevelState& lv : levels) {
    for (size_t k = 0; k < totaled.size(); ++k) lv.sums[k].add(dq.layout(), *totaled[k], dq.buf());
    ++lv.records;
  }
}

std::optional<report::Document> ReportProgram::print(std::function<void(report::Page&&)> sink) {
  Impl& p = *p_;
  p.today = today();
  p.sortForReport();
  std::optional<report::Report> r;
  try {
    r.emplace(p.layout);
  } catch (const std::exception& e) {
    errorManager().plain("While opening the Report...|", e.what());
    return std::nullopt;
  }
  if (sink) r->onPage(std::move(sink));
  for (RpLevelState& lv : p.levels) {
    lv.records = 0;
    for (RpSum& s : lv.sums) s.clear();
  }
  // Before the first entry the previous values are empty: whatever the
  // first entry holds, no level has counted anything to print.
  EntryQueue& dq = p.dq;
  dq.clear();
  p.prev.assign(dq.buf(), dq.layout().size);
  const size_t levels = p.levels.size();
  for (size_t i = 1; i <= dq.records(); ++i) {
    dq.get(i);
    // Looks from the outermost level inward and stops at the first change, as printLevel() closes
    // the lower levels itself. If day and sale both change, the day level is found first and the
    // sale is not closed twice. With no levels the loop does not run.
    for (size_t n = levels; n >= 1; --n) {
      const RpLevelState& lv = p.levels[n - 1];
      if (lv.change.empty()) continue;
      bool changed = false;
      for (const FieldDesc* f : lv.change) changed = changed || compareField(*f, p.prev.data(), dq.buf()) != 0;
      if (changed) {
        // The buffer already holds the new entry here, so a DQ item in a level's band would show
        // the entry that caused the break, while the TL items still show the finished group.
        p.printLevel(*r, n);
        break;
      }
    }
    r->print(kDetail);
    p.prev.assign(dq.buf(), dq.layout().size);
    // Counted after the break test, so an entry that opens a group belongs to the new totals and
    // not to those just printed.
    p.accumulate();
  }
  // Closes the levels still open, including the one without change members. With no entries no
  // level has records, and no total band is printed.
  if (levels) p.printLevel(*r, levels);
  r->close();
  return r->takeDocument();
}

// Prints the entries that fillSummary() left in the queue and does not build them itself. Gives no
// document when the description has no summary report or when the report cannot be opened, the
// latter with a message.
std::optional<report::Document> ReportProgram::printSummary() {
  Impl& p = *p_;
  if (!p.sq || !p.d.summary->report) return std::nullopt;
  p.today = today();
  std::optional<report::Report> r;
  try {
    r.emplace(p.summaryLayout);
  } catch (const std::exception& e) {
    errorManager().plain("While opening the Summary Report...|", e.what());
    return std::nullopt;
  }
  for (RpSum& t : p.summaryTotals) t.clear();
  EntryQueue& sq = *p.sq;
  for (size_t i = 1; i <= sq.records(); ++i) {
    sq.get(i);
    r->print(kDetail);
    for (size_t k = 0; k < p.sqSums.size(); ++k) p.summaryTotals[k].add(sq.layout(), *p.sqSums[k], sq.buf());
  }
  // Printed without a test for records, so an empty summary still shows its totals band, with sums
  // of zero.
  r->print(kSummaryTotals);
  r->close();
  return r->takeDocument();
}

}  // namespace rt
