// Shared by the spec tests: a small dictionary in the metafiles and a way to
// run model code on a runtime thread, answering its message boxes.
#pragma once

#include "generator/ddf/dictionary_fixture.h"
#include "generator/specs/model.h"
#include "generator/specs/operations.h"
#include "generator/specs/spec_files.h"
#include "runtime/ui/headless/headless.h"
#include "runtime/ui/thread.h"

#include <functional>
#include <string>
#include <vector>

namespace mvek::spectest {

// Customers with two keys, Orders linked by CustNo, and a file whose name is
// longer than the 30 characters the field records keep.
inline constexpr const char* kLongName = "CustomerAddressHistoryArchiveFile";  // 33
inline void writeSmallDictionary() {
  using fixture::FieldSpec;
  using fixture::FileSpec;
  using fixture::KeySpec;
  fixture::writeDictionary({
      FileSpec{"Customers", "CUS", "QUARTZEL",
               {{"CustNo", "LONG", 4}, {"Name", "STRING", 30}, {"State", "STRING", 2},
                {"Balance", "DECIMAL", 5, 2}},
               {KeySpec{"KeyCustNo", false, {"CustNo"}}, KeySpec{"KeyName", true, {"Name", "CustNo"}}}},
      FileSpec{"Orders", "ORD", "QUARTZEL",
               {{"OrderNo", "LONG", 4}, {"CustNo", "LONG", 4}, {"Total", "DECIMAL", 6, 2}},
               {KeySpec{"KeyOrderNo", false, {"OrderNo"}}, KeySpec{"KeyCustOrder", true, {"CustNo", "OrderNo"}}}},
      FileSpec{kLongName, "CAH", "QUARTZEL", {{"Code", "STRING", 4}}, {KeySpec{"KeyCode", false, {"Code"}}}},
  });
}

// A spec of the small dictionary with entries in every stored list, built
// with the model's operations: packed numbers (a print position, a negative
// caption position) inside the entries, twelve sort fields.
inline void fillSpec(SpecModel& m, const MetaFiles& mf, const char* id) {
  m.hdr().ReportId = id;
  m.hdr().Application = "Sales";
  m.hdr().Description = "Balances \"by\" state";
  m.hdr().ReportTitle = "Customer balances by state";
  m.hdr().MainFile = "Customers";
  m.hdr().PaperWidth = rt::Dec::parse("8.5");
  m.hdr().LinesOfGeneratedCode = 412;
  if (!chooseMainFile(m, mf)) throw std::runtime_error("no Customers in the dictionary");
  mf.files.clear();
  DBF.FileName = "Orders";
  if (!mf.files.get("ByFileName")) throw std::runtime_error("no Orders in the dictionary");
  addOtherFile(m, mf);
  for (size_t i = 1; i <= 4; ++i) selectField(m, i);
  m.SelectedFieldsQ.at(4).TakeTotals = "Y";
  m.SelectedFieldsQ.at(4).PrtPos = 4321;
  for (int i = 0; i < 12; ++i) addSortField(m, size_t(i % 4 + 1));
  beginAddTotalLevel(m);
  m.TotalLevelsQ.buf.Description = "State";
  m.TotalLevelsQ.buf.CaptionPrtPos = rt::Dec::parse("-1.25");
  finishAddTotalLevel(m, true);
  addSummaryField(m, 3);
  toggleSummarizeOn(m, 1);
  m.SummarySortFieldsQ.buf.FieldName = "State";
  m.SummarySortFieldsQ.add();
  m.SelectedFieldsQ.get(3);
  addFilter(m);
  addRuntimeSort(m);
}

// Runs f on a runtime thread; every message box it shows is answered with
// `answers` in turn (OK once they run out). Returns the texts shown.
inline std::vector<std::string> runAnswering(rt::ui::headless::ScriptedUser& user, const std::function<void()>& f,
                                             std::vector<rt::ui::Button> answers = {},
                                             std::vector<rt::ui::MessageRequest>* shown = nullptr) {
  bool done = false;
  rt::ui::start([&] {
    f();
    done = true;
  });
  std::vector<std::string> texts;
  size_t next = 0;
  for (;;) {
    user.settle();
    if (done) break;
    texts.push_back(user.message().text);
    if (shown) shown->push_back(user.message());
    user.answer(next < answers.size() ? answers[next++] : rt::ui::Ok);
  }
  return texts;
}

// Every stored record of both spec files, raw, in key order.
struct Stored {
  std::vector<std::string> masters, details;
  bool operator==(const Stored&) const = default;
};
inline Stored stored() {
  Stored s;
  VekMasterRec m;
  VekDetailRec d;
  rt::File master(vekMasterLayout(), &m, rt::Driver::Native, kVekMasterName);
  rt::File detail(vekDetailLayout(), &d, rt::Driver::Native, kVekDetailName);
  if (master.open(rt::ReadOnlyDenyNone) && master.set("KeyReportId"))
    while (master.next()) s.masters.emplace_back(reinterpret_cast<const char*>(&m), sizeof m);
  if (detail.open(rt::ReadOnlyDenyNone) && detail.set("KeyReportId"))
    while (detail.next()) s.details.emplace_back(reinterpret_cast<const char*>(&d), sizeof d);
  return s;
}

}  // namespace mvek::spectest
