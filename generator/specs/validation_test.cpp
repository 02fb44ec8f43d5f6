/*
 * Tests validateSpec by comparing the complete list of messages in ErrorsQ, so an extra, missing
 * or misplaced message fails as well. The first test starts each case from a spec that passes and
 * changes a detail or two. The second clears such a spec to the setup defaults, and the third lets
 * many checks fail at once and then repairs the same model. Each model gets a local header record,
 * so no state passes between cases.
 */
#include "generator/specs/validation.h"

#include "generator/specs/operations.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace mvek {
namespace {

using Messages = std::vector<std::string>;

Messages messages(const SpecModel& m) {
  Messages out;
  for (const auto& e : m.ErrorsQ) out.push_back(e.Desc.str());
  return out;
}

// A spec the generator can work with: every check passes.
void complete(SpecModel& m) {
  // Sets what the checks look at in the header and adds one selected field. The report of 8.00 by
  // 10.50 fits on the paper of 8.50 by 11.00. Total levels and summary fields are left as they
  // are, so a caller that has added some must free them.
  auto& rm = m.hdr();
  rm.ReportId = "CUSTLIST";
  rm.MainFile = "Customers";
  rm.MainFilePrefix = "CUS";
  rm.IndexName = "KeyCustNo";
  rm.ReportWidth = rt::Dec::parse("8.00");
  rm.ReportLength = rt::Dec::parse("10.50");
  rm.PaperWidth = rt::Dec::parse("8.50");
  rm.PaperLength = rt::Dec::parse("11.00");
  rm.ReportOrientation = 1;
  rm.SourceFid1 = "REPORT1.MVN";
  rm.SourceFid2 = "REPORT2.MVN";
  for (auto* f : {&rm.DtlFont, &rm.HdgFont, &rm.TtlFont, &rm.DefaultFont})
    *f = "FONT('Arial',10,,FONT:regular,CHARSET:ANSI)";
  // The buffer is blanked first so that nothing from an earlier entry is added again. TakeTotals
  // therefore stays blank, which the total level cases rely on.
  m.SelectedFieldsQ.buf = SFQEntry{};
  m.SelectedFieldsQ.buf.FieldName = "Balance";
  m.SelectedFieldsQ.add();
}

// One total level is enough to require a totaled field among the selected ones.
void level(SpecModel& m) {
  m.TotalLevelsQ.buf = TLQEntry{};
  m.TotalLevelsQ.buf.Description = "Final";
  m.TotalLevelsQ.add();
}

// Only the flag matters to the summary check, so the entry has no field name.
void summaryField(SpecModel& m, const char* flag) {
  m.SummaryFieldsQ.buf = SFQEntry{};
  m.SummaryFieldsQ.buf.TakeTotals = flag;
  m.SummaryFieldsQ.add();
}

struct Case {
  const char* what;
  std::function<void(SpecModel&)> change;  // applied to a complete spec
  // In the order of the check table, since the lists are compared element by element.
  Messages expected;
};

TEST(SpecValidation, EachCheckFailsAloneWithItsMessage) {
  // A short name for the parser. The cases that use it capture it by reference, which is fine
  // because they run before the test returns.
  auto& dec = rt::Dec::parse;
  const Case cases[] = {
      {"complete spec", [](SpecModel&) {}, {}},
      {"blank ID", [](SpecModel& m) { m.hdr().ReportId = ""; }, {"No report ID specified"}},
      {"blank main file", [](SpecModel& m) { m.hdr().MainFile = ""; }, {"No main file specified"}},
      {"no fields", [](SpecModel& m) { m.SelectedFieldsQ.free(); }, {"No fields selected for the report"}},
      {"report length 0", [](SpecModel& m) { m.hdr().ReportLength = 0; }, {"Physical report dimensions missing"}},
      // Zero is not greater than the paper width: check 6 passes.
      {"report width 0", [](SpecModel& m) { m.hdr().ReportWidth = 0; }, {"Physical report dimensions missing"}},
      {"paper width 0, report width 0",
       [](SpecModel& m) {
         // With both widths at 0 neither is greater, so the two "missing" messages come without
         // "Report width > paper width".
         m.hdr().PaperWidth = 0;
         m.hdr().ReportWidth = 0;
       },
       {"Physical report dimensions missing", "Physical paper dimensions missing"}},
      {"paper length 0 under a longer report", [](SpecModel& m) { m.hdr().PaperLength = 0; },
       {"Physical paper dimensions missing", "Report length > paper length"}},
      {"report as wide as the paper", [&](SpecModel& m) { m.hdr().ReportWidth = dec("8.50"); }, {}},
      {"report 0.01 wider than the paper", [&](SpecModel& m) { m.hdr().ReportWidth = dec("8.51"); },
       {"Report width > paper width"}},
      {"report longer than the paper", [&](SpecModel& m) { m.hdr().ReportLength = dec("11.01"); },
       {"Report length > paper length"}},
      {"three fonts blank, one message",
       [](SpecModel& m) {
         // The four fonts share one check, so three blank ones still give a single message.
         m.hdr().DtlFont = "";
         m.hdr().TtlFont = "";
         m.hdr().DefaultFont = "";
       },
       {"One or more fonts missing"}},
      {"heading font blank", [](SpecModel& m) { m.hdr().HdgFont = ""; }, {"One or more fonts missing"}},
      {"title font blank is allowed", [](SpecModel& m) { m.hdr().HdgTitleFont = ""; }, {}},
      {"blank prefix", [](SpecModel& m) { m.hdr().MainFilePrefix = ""; }, {"Main file prefix missing"}},
      {"orientation 0", [](SpecModel& m) { m.hdr().ReportOrientation = 0; }, {"Invalid report orientation"}},
      {"orientation 3", [](SpecModel& m) { m.hdr().ReportOrientation = 3; }, {"Invalid report orientation"}},
      {"landscape", [](SpecModel& m) { m.hdr().ReportOrientation = 2; }, {}},
      {"second source file blank", [](SpecModel& m) { m.hdr().SourceFid2 = ""; }, {"Output source file ID missing"}},
      // Both blank: missing, but not "the same".
      {"both source files blank",
       [](SpecModel& m) {
         m.hdr().SourceFid1 = "";
         m.hdr().SourceFid2 = "";
       },
       {"Output source file ID missing"}},
      {"same source files", [](SpecModel& m) { m.hdr().SourceFid2 = "REPORT1.MVN"; },
       {"Output source file IDs cannot be same"}},
      {"source files differing in case only", [](SpecModel& m) { m.hdr().SourceFid2 = "report1.mvn"; }, {}},
      {"blank index", [](SpecModel& m) { m.hdr().IndexName = ""; }, {"No main file index specified"}},
      {"two total levels, nothing totaled",
       [](SpecModel& m) {
         // Two levels show that the message comes once per spec and not once per level.
         level(m);
         level(m);
       },
       {"No fields are totaled"}},
      {"a total level and a totaled field",
       [](SpecModel& m) {
         level(m);
         // Changes the entry complete() added, which is number 1.
         m.SelectedFieldsQ.at(1).TakeTotals = "Y";
       },
       {}},
      {"summary fields flagged Y only",
       [](SpecModel& m) {
         // Y marks a totaled field, not a key: without an S somewhere the check fails, whatever
         // the other flags are.
         summaryField(m, "Y");
         summaryField(m, "");
       },
       {"Summary flds, but no key"}},
      {"one summary field flagged S",
       [](SpecModel& m) {
         summaryField(m, "Y");
         summaryField(m, "S");
       },
       {}},
  };
  for (const Case& c : cases) {
    // Model and header are built anew for each case, so a change made by one cannot reach the
    // next.
    SpecModel m;
    VekMasterRec header;
    m.header = &header;
    complete(m);
    c.change(m);
    // The returned count and the list are checked separately, as callers may look at the count
    // alone.
    EXPECT_EQ(validateSpec(m), c.expected.size()) << c.what;
    EXPECT_EQ(messages(m), c.expected) << c.what;
  }
}

TEST(SpecValidation, ClearedSpecWithDefaultsFailsOnWhatOnlyTheUserCanGive) {
  // Holds fonts, orientation and sizes that pass their checks. The expected list therefore has no
  // message about them, only about what a cleared spec still lacks.
  VekSetupRec setup;
  setup.DefaultFont = "FONT('Arial',10,,FONT:regular,CHARSET:ANSI)";
  setup.DefaultFontSize = 10;
  setup.DefaultReportOrientation = 1;
  setup.DefaultPaperWidth = rt::Dec::parse("8.50");
  setup.DefaultPaperLength = 11;
  setup.DefaultReportWidth = 8;
  setup.DefaultReportLength = rt::Dec::parse("10.50");
  SpecModel m;
  VekMasterRec header;
  m.header = &header;
  // The spec is filled before it is cleared, so the messages prove that clearSpec really blanked
  // the ID, file, prefix, index and fields.
  complete(m);
  clearSpec(m, setup);
  validateSpec(m);
  EXPECT_EQ(messages(m), (Messages{"No report ID specified", "No main file specified",
                                   "No fields selected for the report", "Main file prefix missing",
                                   "No main file index specified"}));
}

TEST(SpecValidation, FailuresAccumulateInCheckOrderAndARerunStartsAfresh) {
  SpecModel m;
  VekMasterRec header;
  m.header = &header;
  // Apart from this level and the summary field below, the model starts out blank, so most checks
  // fail.
  level(m);
  summaryField(m, "Y");
  header.ReportWidth = 9;  // wider and longer than the zero paper
  header.ReportLength = 12;
  // Equal but not blank, which fails the "cannot be same" check and passes the "missing" one.
  header.SourceFid1 = "SAME";
  header.SourceFid2 = "SAME";
  validateSpec(m);
  // Report sizes are set, so check 4 passes; 11 and 12 exclude each other.
  EXPECT_EQ(messages(m), (Messages{"No report ID specified", "No main file specified",
                                   "No fields selected for the report", "Physical paper dimensions missing",
                                   "Report width > paper width", "Report length > paper length",
                                   "One or more fonts missing", "Main file prefix missing",
                                   "Invalid report orientation", "Output source file IDs cannot be same",
                                   "No main file index specified", "No fields are totaled",
                                   "Summary flds, but no key"}));
  // Repairs the same model instead of building a new one, so messages left over from the first run
  // would show.
  complete(m);
  // complete() does not touch these two queues. Left in place, they would still fail the last two
  // checks, as its field is not totaled and the summary field is flagged Y.
  m.TotalLevelsQ.free();
  m.SummaryFieldsQ.free();
  EXPECT_EQ(validateSpec(m), 0u);
  EXPECT_EQ(m.ErrorsQ.records(), 0u);
}

}  // namespace
}  // namespace mvek
