/*
 * Checks a spec by running a fixed table of tests over its header and queues. Each table entry
 * pairs a function that returns true on failure with the message to report. validateSpec walks the
 * table once and collects the messages in ErrorsQ, so the table's order is the order the user
 * sees.
 */
#include "generator/specs/validation.h"

#include <algorithm>

namespace mvek {

namespace {

struct Check {
  // A plain function pointer, so the lambdas in the table cannot capture anything and must take
  // all they need from the model.
  bool (*fails)(const SpecModel&);
  const char* message;  // fits ERR:Desc (40 characters)
};

const VekMasterRec& h(const SpecModel& m) { return m.hdr(); }
bool zero(const rt::Dec& v) { return v.isZero(); }

// True for an empty queue as well, so a spec with total levels but no selected fields also gets
// "No fields are totaled".
template <class Q>
bool noneFlagged(const Q& q, std::string_view flag) {
  return std::none_of(q.begin(), q.end(), [&](const auto& e) { return e.TakeTotals == flag; });
}

// Several entries can fail for one cause: a paper length of 0 under a report of 10.50 is both
// missing and too short.
constexpr Check kChecks[] = {
    {[](const SpecModel& m) { return h(m).ReportId.blank(); }, "No report ID specified"},
    {[](const SpecModel& m) { return h(m).MainFile.blank(); }, "No main file specified"},
    {[](const SpecModel& m) { return m.SelectedFieldsQ.records() == 0; }, "No fields selected for the report"},
    {[](const SpecModel& m) { return zero(h(m).ReportWidth) || zero(h(m).ReportLength); },
     "Physical report dimensions missing"},
    {[](const SpecModel& m) { return zero(h(m).PaperWidth) || zero(h(m).PaperLength); },
     "Physical paper dimensions missing"},
    {[](const SpecModel& m) { return h(m).ReportWidth.get() > h(m).PaperWidth.get(); }, "Report width > paper width"},
    {[](const SpecModel& m) { return h(m).ReportLength.get() > h(m).PaperLength.get(); },
     "Report length > paper length"},
    {[](const SpecModel& m) {
       const auto& r = h(m);
       return r.DtlFont.blank() || r.HdgFont.blank() || r.TtlFont.blank() || r.DefaultFont.blank();
     },
     "One or more fonts missing"},
    {[](const SpecModel& m) { return h(m).MainFilePrefix.blank(); }, "Main file prefix missing"},
    {[](const SpecModel& m) {
       const auto o = h(m).ReportOrientation.asInt();
       return o < 1 || o > 2;
     },
     "Invalid report orientation"},
    {[](const SpecModel& m) { return h(m).SourceFid1.blank() || h(m).SourceFid2.blank(); },
     "Output source file ID missing"},
    {[](const SpecModel& m) { return !h(m).SourceFid1.blank() && h(m).SourceFid1 == h(m).SourceFid2; },
     "Output source file IDs cannot be same"},
    {[](const SpecModel& m) { return h(m).IndexName.blank(); }, "No main file index specified"},
    {[](const SpecModel& m) { return m.TotalLevelsQ.records() > 0 && noneFlagged(m.SelectedFieldsQ, "Y"); },
     "No fields are totaled"},
    {[](const SpecModel& m) { return m.SummaryFieldsQ.records() > 0 && noneFlagged(m.SummaryFieldsQ, "S"); },
     "Summary flds, but no key"},
};

}  // namespace

size_t validateSpec(SpecModel& m) {
  // Messages of an earlier run are dropped first, so the count returned belongs to this run alone.
  m.ErrorsQ.free();
  for (const Check& c : kChecks) {
    if (!c.fails(m)) continue;
    m.ErrorsQ.buf.Desc = c.message;
    m.ErrorsQ.add();
  }
  return m.ErrorsQ.records();
}

}  // namespace mvek
