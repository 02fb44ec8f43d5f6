// Shared by the editor's tests: the sample dictionary in the metafiles, read
// without the import's windows, and a report spec on it built through the
// model's operations.
#pragma once

#include "generator/import/completion.h"
#include "generator/import/metafile_writer.h"
#include "generator/import/reader.h"
#include "generator/specs/operations.h"
#include "generator/store/metafiles.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace mvek::editortest {

// MVEK_SOURCE_DIR wins when it is set. Otherwise three steps up from
// generator/specs/editor_fixture.h lead to the root. A relative __FILE__ would be resolved from
// the working directory, so such a build needs the variable when tests run elsewhere.
inline std::filesystem::path sourceDir() {
  const char* env = std::getenv("MVEK_SOURCE_DIR");
  return env ? std::filesystem::path(env)
             : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
}

// samples/invoice.txd into the metafiles of the working directory.
inline void importSampleDictionary() {
  // A file that cannot be opened gives no lines and is caught by the empty check below.
  std::ifstream in(sourceDir() / "samples" / "invoice.txd");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) {
    // getline splits at the line feed only, so the carriage return of a CRLF file is still on the
    // line.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  if (lines.empty()) throw std::runtime_error("samples/invoice.txd not found");
  ImportLists lists;
  ImportTotals totals;
  VectorLineSource src(std::move(lines));
  // The steps run in this order and stop at the first failure, since each works on what the one
  // before left in lists. A message from the writer is thrown as an exception, so it fails the
  // test instead of waiting for an answer.
  if (!readTxd(src, lists, totals).ok || !completeLists(lists).ok ||
      !writeMetafiles(lists, totals, {[](const std::string& t) { throw std::runtime_error(t); }, {}}))
    throw std::runtime_error("the sample dictionary did not import");
}

// The available field of file:field; throws when it is not offered.
inline size_t availableField(const SpecModel& m, std::string_view file, std::string_view field) {
  // Positions count from 1, and the result can go straight to selectField.
  for (size_t i = 1; i <= m.AvailableFieldsQ.records(); ++i)
    if (m.AvailableFieldsQ.at(i).FileName == file && m.AvailableFieldsQ.at(i).FieldName == field) return i;
  throw std::runtime_error("no available field " + std::string(file) + ":" + std::string(field));
}

// Order lines with their customer's name, by customer: every tab has
// something on it. The metafiles are open in `meta`.
inline void orderLinesSpec(SpecModel& m, const MetaFiles& meta) {
  auto& rm = m.hdr();
  rm.ReportId = "ORDLINES";
  rm.Application = "Invoice";
  rm.ReportTitle = "Order Lines With Their Customer, By Customer And Order";
  rm.Description = "Order lines by customer";
  rm.MainFile = "Detail";
  chooseMainFile(m, meta);
  // Other-file records are read through the DBF buffer: clear, set the name, get, and only then
  // addOtherFile.
  meta.files.clear();
  DBF.FileName = "Customers";
  if (!meta.files.get("ByFileName")) throw std::runtime_error("Customers");
  addOtherFile(m, meta);
  // Each prepare call loads the list of choices, the assignment stands in for the user's pick, and
  // the set call stores it for other file 1.
  prepareOtherFileKeyPick(m, meta, 1);
  m.OtherFileIndex = "KeyCustNumber";
  setOtherFileKey(m, 1);
  prepareLinkingFieldPick(m, meta, 1);
  m.OtherFileIndexField = "CustNumber";
  setOtherFileLinkingField(m, 1);
  toggleReadWithMain(m, 1);
  rm.ReportOrientation = 2;
  rm.ReportWidth = 10;
  rm.ReportLength = rt::Dec::parse("7.5");
  rm.PaperWidth = 11;
  rm.PaperLength = rt::Dec::parse("8.5");
  rm.HdgFont = "FONT('Arial',10,,FONT:bold,CHARSET:ANSI)";
  rm.HdgTitleFont = "FONT('Arial',14,,FONT:bold,CHARSET:ANSI)";
  rm.DtlFont = rm.DefaultFont = "FONT('Arial',8,,FONT:regular,CHARSET:ANSI)";
  rm.TtlFont = "FONT('Arial',8,,FONT:bold,CHARSET:ANSI)";
  rm.HdgFontSize = 10;
  rm.HdgTitleFontSize = 14;
  rm.DtlFontSize = rm.DefaultFontSize = rm.TtlFontSize = 8;
  rm.MaxFieldLength = 25;
  // The order matters, because the calls below use positions: 1 CustNumber, 2 LastName, 3
  // OrderNumber, 4 ProductNumber, 5 QuantityOrdered, 6 TotalCost.
  for (auto [file, field] : {std::pair{"Detail", "CustNumber"}, {"Customers", "LastName"}, {"Detail", "OrderNumber"},
                             {"Detail", "ProductNumber"}, {"Detail", "QuantityOrdered"}, {"Detail", "TotalCost"}})
    selectField(m, availableField(m, file, field));
  toggleTotals(m, 5);
  toggleTotals(m, 6);
  // Puts CustNumber in the list's buffer, as a pick in the window would; the next call reads it
  // from there.
  m.SelectedFieldsQ.get(1);
  setMainFileLinkingField(m, 1);
  addSortField(m, 1);
  addSortField(m, 3);
  beginAddTotalLevel(m);
  // Refers to the queue's buffer, so it serves for the second level too, after beginAddTotalLevel
  // has prepared the buffer again.
  auto& t = m.TotalLevelsQ.buf;
  t.Description = "Customer";
  t.ChgInFile = "Detail";
  t.ChgInFieldNo = 1;
  t.ChgInFieldNoDesc = "CustNumber";
  t.Caption = "Customer total";
  t.CaptionPrtPos = rt::Dec::parse("0.5");
  t.PageBreak = "N";
  finishAddTotalLevel(m, true);
  beginAddTotalLevel(m);
  t.Description = "Final";
  t.Caption = "Report total";
  finishAddTotalLevel(m, true);
  addSummaryField(m, 1);
  addSummaryField(m, 6);
  // From here the positions are those in the summary list: 1 is CustNumber and 2 is TotalCost.
  toggleSummarizeOn(m, 1);
  toggleSummaryTotals(m, 2);
  rm.IndexName = "KeyDetails";
  chooseIndex(m, meta);
  rm.RangeLimitFieldName = "CustNumber";
  // Filters and runtime sorts also take the field from the buffer: ProductNumber for the filter,
  // then LastName for the sort.
  m.SelectedFieldsQ.get(4);
  addFilter(m);
  m.SelectedFieldsQ.get(2);
  addRuntimeSort(m);
}

}  // namespace mvek::editortest
