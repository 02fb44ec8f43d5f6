// A small order-entry dictionary of our own and a builder that makes report
// specs on it through the editor's operations, for the generator's tests
// and benchmark.
//
//   fixture::InTempDir dir;
//   codegentest::writeDictionary();
//   codegentest::SpecBuilder b;                  // opens the metafiles
//   b.main("Customers").select("Customers", "LastName").index("KeyCustNumber");
//   ... b.m ...
#pragma once

#include "generator/ddf/dictionary_fixture.h"
#include "generator/specs/operations.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace mvek::codegentest {

// Thirty characters: as long as a file name the field records keep.
inline constexpr const char* kLongFile = "ProductCatalogueSupplierPrices";
inline constexpr const char* kShipments = "ShipmentTrackingHistoryRecords";

inline void writeDictionary() {
  using fixture::FieldSpec;
  using fixture::FileSpec;
  using fixture::KeySpec;
  fixture::writeDictionary({
      FileSpec{"Customers", "CUS", "QUARTZEL",
               {{"CustNumber", "LONG", 4}, {"LastName", "STRING", 25}, {"FirstName", "STRING", 20},
                {"State", "STRING", 2}, {"Balance", "DECIMAL", 4, 2, 7}, {"SinceDate", "DATE", 4},
                {"CallTime", "TIME", 4}},
               {KeySpec{"KeyCustNumber", false, {"CustNumber"}}, KeySpec{"KeyState", true, {"State", "CustNumber"}},
                KeySpec{"KeySinceDate", true, {"SinceDate"}}, KeySpec{"KeyCallTime", true, {"CallTime"}}}},
      FileSpec{"Orders", "ORD", "QUARTZEL",
               {{"OrderNumber", "LONG", 4}, {"BillTo", "LONG", 4}, {"OrderDate", "LONG", 4}, {"ShipTime", "TIME", 4},
                {"ProductNumber", "LONG", 4}, {"Quantity", "DECIMAL", 3, 0, 5}, {"TotalCost", "DECIMAL", 5, 2, 9},
                {"Notes", "STRING", 80}},
               {KeySpec{"KeyOrderNumber", false, {"OrderNumber"}}, KeySpec{"KeyBillTo", true, {"BillTo", "OrderNumber"}},
                KeySpec{"KeyOrderDate", true, {"OrderDate"}}}},
      FileSpec{kLongFile, "PRD", "QUARTZEL",
               {{"ProductNumber", "LONG", 4}, {"Description", "STRING", 35}, {"Price", "PDECIMAL", 4, 2, 7}},
               {KeySpec{"KeyProductNumber", false, {"ProductNumber"}}}},
      FileSpec{kShipments, "SHT", "QUARTZEL",
               {{"ConsignmentReferenceNumberOfCarrier", "STRING", 20},
                {"TotalDeclaredValueInLocalCurrency", "DECIMAL", 6, 2, 11},
                {"DispatchedToRegionalWarehouseOn", "DATE", 4}},
               {KeySpec{"KeyConsignment", false, {"ConsignmentReferenceNumberOfCarrier"}}}},
  });
}

// Builds a spec the way the editor's tabs do. Throws on a name the
// dictionary does not have, so a fixture cannot go wrong quietly.
class SpecBuilder {
 public:
  SpecBuilder() {
    if (!meta_.open()) throw std::runtime_error("metafiles");
    RM = VekMasterRec{};
    VekMasterRec& rm = m.hdr();
    rm.ReportId = "TEST";
    rm.Description = "Test report";
    rm.ReportTitle = "Test Report";
    rm.PaperWidth = rt::Dec::parse("8.5");
    rm.PaperLength = 11;
    rm.ReportWidth = rt::Dec::parse("7.5");
    rm.ReportLength = 10;
    rm.ReportOrientation = 1;
    rm.DefaultFont = "FONT('Arial',8,,FONT:regular,CHARSET:ANSI)";
    rm.HdgFont = "FONT('Arial',9,,FONT:bold,CHARSET:ANSI)";
    rm.HdgTitleFont = "FONT('Arial',14,,FONT:bold,CHARSET:ANSI)";
    rm.DtlFont = "FONT('Arial',8,,FONT:regular,CHARSET:ANSI)";
    rm.TtlFont = "FONT('Arial',8,,FONT:bold,CHARSET:ANSI)";
    rm.DefaultFontSize = 8;
    rm.DtlFontSize = 8;
    rm.MaxFieldLength = 30;
    rm.SourceFid1 = "REPORT1.MVN";
    rm.SourceFid2 = "REPORT2.MVN";
  }
  ~SpecBuilder() { meta_.close(); }

  SpecBuilder& main(const char* file) {
    m.hdr().MainFile = file;
    if (!chooseMainFile(m, meta_.files())) throw std::runtime_error(std::string("main file ") + file);
    return *this;
  }
  SpecBuilder& other(const char* file) {
    meta_.files().files.clear();
    DBF.FileName = file;
    if (!meta_.files().files.get("ByFileName")) throw std::runtime_error(std::string("other file ") + file);
    addOtherFile(m, meta_.files());
    return *this;
  }
  // The other file at pos: its key, the key's linking component, the main
  // file's field that supplies it, and whether it is read with the main file.
  SpecBuilder& link(size_t pos, const char* key, const char* component, const char* mainField, bool withMain) {
    prepareOtherFileKeyPick(m, meta_.files(), pos);
    m.OtherFileIndex = key;
    setOtherFileKey(m, pos);
    prepareLinkingFieldPick(m, meta_.files(), pos);
    m.OtherFileIndexField = component;
    setOtherFileLinkingField(m, pos);
    pick(m.hdr().MainFile.str(), mainField);
    setMainFileLinkingField(m, pos);
    if (withMain) toggleReadWithMain(m, pos);
    return *this;
  }
  SpecBuilder& select(const std::string& file, const std::string& field, bool totals = false) {
    size_t pos = 0;
    for (size_t i = 1; i <= m.AvailableFieldsQ.records() && !pos; ++i)
      if (m.AvailableFieldsQ.at(i).FileName == file && m.AvailableFieldsQ.at(i).FieldName == field) pos = i;
    if (!pos) throw std::runtime_error("no available field " + file + ":" + field);
    selectField(m, pos);
    if (totals) toggleTotals(m, m.SelectedFieldsQ.records());
    return *this;
  }
  size_t selected(const std::string& file, const std::string& field) const {
    for (size_t i = 1; i <= m.SelectedFieldsQ.records(); ++i)
      if (m.SelectedFieldsQ.at(i).FileName == file && m.SelectedFieldsQ.at(i).FieldName == field) return i;
    throw std::runtime_error("not selected " + file + ":" + field);
  }
  // The selected field as the Select a field window leaves it in the buffer.
  void pick(const std::string& file, const std::string& field) { m.SelectedFieldsQ.get(selected(file, field)); }

  SpecBuilder& sortOn(const std::string& file, const std::string& field) {
    addSortField(m, selected(file, field));
    return *this;
  }
  SpecBuilder& index(const char* key, const char* rangeField = "") {
    m.hdr().IndexName = key;
    chooseIndex(m, meta_.files());
    m.hdr().RangeLimitFieldName = rangeField;
    return *this;
  }
  SpecBuilder& filter(const std::string& file, const std::string& field) {
    pick(file, field);
    addFilter(m);
    return *this;
  }
  SpecBuilder& runtimeSort(const std::string& file, const std::string& field) {
    pick(file, field);
    addRuntimeSort(m);
    return *this;
  }
  // A total level as the total level window fills it: the break fields'
  // names cut to 30 characters, as the field records give them.
  struct Break {
    std::string file, field;
  };
  SpecBuilder& level(const char* description, std::vector<Break> breaks, const char* caption = "",
                     const char* captionAt = "0") {
    beginAddTotalLevel(m);
    TLQEntry& t = m.TotalLevelsQ.buf;
    t.Description = description;
    for (size_t i = 0; i < breaks.size(); ++i) {
      const SFQEntry& f = m.SelectedFieldsQ.at(selected(breaks[i].file, breaks[i].field));
      if (i == 0) {
        t.ChgInFile = f.FileName.view();
        t.ChgInFieldNo = f.FieldNo.get();
        t.ChgInFieldNoDesc = f.FieldName.view();
      } else {
        t.ChgInFile2 = f.FileName.view();
        t.ChgInFieldNo2 = f.FieldNo.get();
        t.ChgInFieldNo2Desc = f.FieldName.view();
      }
    }
    t.Caption = caption;
    t.CaptionPrtPos = rt::Dec::parse(captionAt);
    finishAddTotalLevel(m, true);
    return *this;
  }
  // A summary field from a selected one; mark "Y" totals, "S" groups on it.
  SpecBuilder& summary(const std::string& file, const std::string& field, char mark = ' ') {
    addSummaryField(m, selected(file, field));
    const size_t pos = m.SummaryFieldsQ.records();
    if (mark == 'Y') toggleSummaryTotals(m, pos);
    if (mark == 'S') toggleSummarizeOn(m, pos);
    return *this;
  }
  SpecBuilder& heading(const std::string& file, const std::string& field, const char* text) {
    m.SelectedFieldsQ.at(selected(file, field)).Hdg = text;
    return *this;
  }

  SpecModel m;

 private:
  MetafileSet meta_;
};

}  // namespace mvek::codegentest
