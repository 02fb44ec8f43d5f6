// The report program's export to comma-separated files and its summary.
#include "runtime/app/report_program_impl.h"

#include "runtime/app/error_manager.h"
#include "runtime/ui/dialogs.h"

#include <filesystem>

namespace rt {

namespace {

// Writes queue entries to a comma-separated file under a heading line, and condenses the gathered
// entries into summary entries with totals. Both exports run through outputExport(), which differs
// only in the queue, file name and heading it is given. fillSummary() has to run before the
// summary is exported or its totals are asked for, and it leaves the gathered entries sorted by
// the summary's group, so a later print sorts them again.
struct HeadingRec {
  String<500> Data;
};

const Layout& headingLayout() {
  static const Layout l =
      LayoutBuilder<HeadingRec>("CsvHdgFile", "CSVH").field("Data", &HeadingRec::Data).build();
  return l;
}

}  // namespace

// The heading goes in as one text line through the ASCII driver; the
// entries follow through the BASIC driver, which quotes text (doubling its
// quotes) and writes numbers plain.
bool ReportProgram::Impl::outputExport(const EntryQueue& q, const std::string& fid, const RpExport& e) {
  if (isBlank(fid)) {
    ui::message("No export file ID specified");
    return false;
  }
  std::string name(trimRight(fid));
  std::error_code ec;
  // With an error code exists() does not throw; if the check itself fails it gives false, no
  // question is asked, and create() below reports what is wrong.
  if (std::filesystem::exists(name, ec)) {
    if (ui::message("OK to overwrite?", "EXPORT FILE EXISTS", ui::Icon::Question, ui::Yes | ui::No, ui::No) ==
        ui::No)
      return false;
  }
  HeadingRec heading;
  File hdg(headingLayout(), &heading, Driver::Ascii, name);
  if (!hdg.create()) {
    errorManager().plain("While attempting to create the Export file...|", hdg.errorText());
    return false;
  }
  if (!hdg.open(ReadWriteDenyNone)) {
    errorManager().plain("While opening the Export file...|", hdg.errorText());
    return false;
  }
  heading.Data = e.heading;
  bool ok = hdg.add() && hdg.close();
  if (!ok) {
    errorManager().plain("While adding an Export record...|", hdg.errorText());
    return false;
  }
  std::string rec(q.layout().size, ' ');
  File out(q.layout(), rec.data(), Driver::Basic, name);
  // Opened and not created, so the heading just written stays as the first line. The heading's
  // handle had to be closed before this. With an empty queue the file holds the heading alone.
  if (!out.open(ReadWriteDenyNone)) {
    errorManager().plain("While opening the Export file...|", out.errorText());
    return false;
  }
  // One failed write stops the export: the disk will not take the rest
  // either, and one message says so.
  for (size_t i = 1; i <= q.records() && ok; ++i) {
    // The driver writes from the address taken from rec above. Each assignment has the same
    // length, so the string keeps its storage and that address stays good.
    rec.assign(q.at(i), q.layout().size);
    ok = out.add();
  }
  ok = ok && out.close();
  if (!ok) errorManager().plain("While adding an Export record...|", out.errorText());
  return ok;
}

bool ReportProgram::exportEntries() {
  if (!p_->d.exportTo) return false;
  return p_->outputExport(p_->dq, p_->v.csvFid, *p_->d.exportTo);
}

bool ReportProgram::exportSummary() {
  if (!p_->sq || !p_->d.summary->exportTo) return false;
  return p_->outputExport(*p_->sq, p_->v.summaryCsvFid, *p_->d.summary->exportTo);
}

// Walks the sorted entries and adds one summary entry at each change of group. Amounts 5 and 7 for
// product 1 and 4 for product 2 give entries of 12 with 2 records and 4 with 1 record, and a total
// of 16.
void ReportProgram::fillSummary() {
  Impl& p = *p_;
  if (!p.sq) return;
  EntryQueue& sq = *p.sq;
  EntryQueue& dq = p.dq;
  const Layout& sl = sq.layout();
  const Layout& dl = dq.layout();
  sq.free();
  sq.clear();
  for (Dec& t : p.totals) t = Dec();
  p.totalRecords = 0;
  std::vector<std::string> group;
  for (const FieldDesc* g : p.sqGroup) group.push_back(g->name);
  rpSort(dq, group);
  p.inReportOrder = false;

  // The group's sums are kept exact and stored when the group ends.
  std::vector<Dec> sums(p.sqSums.size());
  int64_t records = 0;
  auto update = [&] {
    // Before the first entry the cleared buffer may already differ from it and count as a change;
    // with no records counted, nothing is added. An empty queue likewise adds nothing.
    if (records) {
      for (size_t k = 0; k < p.sqSums.size(); ++k) setFieldNumber(*p.sqSums[k], sq.buf(), sums[k]);
      setFieldNumber(*p.sqRecords, sq.buf(), Dec(records));
      sq.add();
    }
    sq.clear();
    for (Dec& s : sums) s = Dec();
    records = 0;
  };
  auto isSum = [&](const FieldDesc* f) {
    for (const FieldDesc* s : p.sqSums)
      if (s == f) return true;
    return false;
  };
  for (size_t i = 1; i <= dq.records(); ++i) {
    dq.get(i);
    bool changed = false;
    for (const auto& [sf, df] : p.sqFrom)
      for (const FieldDesc* g : p.sqGroup)
        if (g == sf && !sameValue(sl, *sf, sq.buf(), dl, *df, dq.buf())) changed = true;
    // The finished group has to be stored before the copy below, which overwrites its values in
    // the summary buffer.
    if (changed) update();
    for (size_t k = 0; k < p.sqFrom.size(); ++k) {
      const auto& [sf, df] = p.sqFrom[k];
      // Sums are written by update(). Other members are copied from each entry in turn, so the
      // group's last one stays.
      if (isSum(sf)) continue;
      copyField(dl, *df, dq.buf(), *sf, sq.buf());
    }
    for (size_t k = 0; k < p.sqSums.size(); ++k) {
      const FieldDesc& df = p.member(p.sqSums[k]->name);
      Dec v = fieldNumber(dl, df, dq.buf());
      sums[k] += v;
      p.totals[k] += v;
    }
    ++records;
    ++p.totalRecords;
  }
  update();
  rpSort(sq, group);
}

const EntryQueue& ReportProgram::summaryEntries() const {
  if (!p_->sq) throw std::logic_error("the report has no summary");
  return *p_->sq;
}

// Finds a summary sum by name without regard to case, but of equal length. A member that is not
// summed throws.
Dec ReportProgram::total(std::string_view member) const {
  for (size_t k = 0; k < p_->sqSums.size(); ++k)
    if (compareTextNoCase(p_->sqSums[k]->name, member) == 0 && p_->sqSums[k]->name.size() == member.size())
      return p_->totals[k];
  throw std::invalid_argument("no summary total " + std::string(member));
}

}  // namespace rt
