/*
 * Defines the shared record buffers and, for each record type, the layout that tells rt::File its
 * field names, members and keys. A File is made from a layout and the address of its buffer, and
 * then moves records between disk and that buffer, so all code using one buffer shares one current
 * record. Each layout is built on the first call of its function and lives until the program ends,
 * so callers can keep the reference. Keys name their fields by the strings given to field, and
 * code that reads by key uses the key's string.
 */
#include "generator/specs/spec_files.h"

namespace mvek {

// Keys compare letters with their case, as the metafiles' keys do: a report
// ID is the developer's own name and is matched exactly.

VekMasterRec RM;
VekDetailRec RD;
// Both the file record and the target of the defaults window's entries; reading the setup file
// replaces any edits not yet stored.
VekSetupRec SETUP;
VekHdgsRec RH;

const rt::Layout& vekMasterLayout() {
  using R = VekMasterRec;
  // The fields are listed in the order of the struct's members; keep the two in step when adding
  // one. Only KeyReportId is unique, so two reports may share a description, main file or creation
  // time. KeyApplication adds ReportId, which sorts the reports of one application by ID.
  static const rt::Layout l = rt::LayoutBuilder<R>("VekMaster", "RM")
      .field("ReportId", &R::ReportId)
      .field("Application", &R::Application)
      .field("Description", &R::Description)
      .field("MainFile", &R::MainFile)
      .field("ReportTitle", &R::ReportTitle)
      .field("PaperWidth", &R::PaperWidth)
      .field("PaperLength", &R::PaperLength)
      .field("ReportWidth", &R::ReportWidth)
      .field("ReportLength", &R::ReportLength)
      .field("Author", &R::Author)
      .field("DateCreated", &R::DateCreated)
      .field("TimeCreated", &R::TimeCreated)
      .field("DateLastModified", &R::DateLastModified)
      .field("TimeLastModified", &R::TimeLastModified)
      .field("MainFilePrefix", &R::MainFilePrefix)
      .field("ReportOrientation", &R::ReportOrientation)
      .field("SuppressExportOption", &R::SuppressExportOption)
      .field("RangeLimitFieldName", &R::RangeLimitFieldName)
      .field("IndexName", &R::IndexName)
      .field("SourceFid1", &R::SourceFid1)
      .field("SourceFid2", &R::SourceFid2)
      .field("DefaultFont", &R::DefaultFont)
      .field("DefaultFontSize", &R::DefaultFontSize)
      .field("HdgFont", &R::HdgFont)
      .field("HdgFontSize", &R::HdgFontSize)
      .field("HdgTitleFont", &R::HdgTitleFont)
      .field("HdgTitleFontSize", &R::HdgTitleFontSize)
      .field("DtlFont", &R::DtlFont)
      .field("DtlFontSize", &R::DtlFontSize)
      .field("TtlFont", &R::TtlFont)
      .field("TtlFontSize", &R::TtlFontSize)
      .field("MaxFieldLength", &R::MaxFieldLength)
      .field("GenForUlm", &R::GenForUlm)
      .field("ReportFormat", &R::ReportFormat)
      .field("LinesOfGeneratedCode", &R::LinesOfGeneratedCode)
      .key("KeyReportId", {"ReportId"}, rt::KeyUnique)
      .key("KeyDescription", {"Description"}, rt::KeyDup)
      .key("KeyMainFile", {"MainFile"}, rt::KeyDup)
      .key("KeyApplication", {"Application", "ReportId"}, rt::KeyDup)
      .key("KeyDateCreated", {"DateCreated", "TimeCreated"}, rt::KeyDup)
      .build();
  return l;
}

const rt::Layout& vekDetailLayout() {
  using R = VekDetailRec;
  // The key's three parts keep a report's entries together, list by list and in position order:
  // entry 9 of list 1 comes before entry 1 of list 2. As the key is unique, a position in a list
  // can be held once only.
  static const rt::Layout l = rt::LayoutBuilder<R>("VekDetail", "RD")
      .field("ReportId", &R::ReportId)
      .field("QueueNo", &R::QueueNo)
      .field("RecordNo", &R::RecordNo)
      .field("Data", &R::Data)
      .key("KeyReportId", {"ReportId", "QueueNo", "RecordNo"}, rt::KeyUnique)
      .build();
  return l;
}

const rt::Layout& vekSetupLayout() {
  using R = VekSetupRec;
  // The unique key stops a second record 1 from being added, which is why the setup window must
  // choose between put and add. DefaultSourceFid1 and DefaultSourceFid2 have no entry in that
  // window, so a put writes them back as they were read.
  static const rt::Layout l = rt::LayoutBuilder<R>("VekSetup", "SETUP")
      .field("RecordNo", &R::RecordNo)
      .field("DefaultFont", &R::DefaultFont)
      .field("DefaultFontSize", &R::DefaultFontSize)
      .field("DefaultHdgFont", &R::DefaultHdgFont)
      .field("DefaultHdgFontSize", &R::DefaultHdgFontSize)
      .field("DefaultHdgTitleFont", &R::DefaultHdgTitleFont)
      .field("DefaultHdgTitleFontSize", &R::DefaultHdgTitleFontSize)
      .field("DefaultDtlFont", &R::DefaultDtlFont)
      .field("DefaultDtlFontSize", &R::DefaultDtlFontSize)
      .field("DefaultTtlFont", &R::DefaultTtlFont)
      .field("DefaultTtlFontSize", &R::DefaultTtlFontSize)
      .field("DefaultAuthor", &R::DefaultAuthor)
      .field("DefaultApp", &R::DefaultApp)
      .field("DefaultReportOrientation", &R::DefaultReportOrientation)
      .field("DefaultPaperWidth", &R::DefaultPaperWidth)
      .field("DefaultPaperLength", &R::DefaultPaperLength)
      .field("DefaultReportWidth", &R::DefaultReportWidth)
      .field("DefaultReportLength", &R::DefaultReportLength)
      .field("DefaultSourceFid1", &R::DefaultSourceFid1)
      .field("DefaultSourceFid2", &R::DefaultSourceFid2)
      .field("DefaultMaxFieldLength", &R::DefaultMaxFieldLength)
      .field("DefaultGenForUlm", &R::DefaultGenForUlm)
      .field("DefaultReportFormat", &R::DefaultReportFormat)
      .key("ByRecordNo", {"RecordNo"}, rt::KeyUnique)
      .build();
  return l;
}

const rt::Layout& vekHdgsLayout() {
  using R = VekHdgsRec;
  // The columns must stay in number order and of one type, since VekHdgsRec::col reaches them by
  // position: col(3) is the string 60 bytes into the record. Without a key, there is no lookup by
  // value here.
  static const rt::Layout l = rt::LayoutBuilder<R>("VekHdgs", "RH")
      .field("Col1", &R::Col1)
      .field("Col2", &R::Col2)
      .field("Col3", &R::Col3)
      .field("Col4", &R::Col4)
      .field("Col5", &R::Col5)
      .field("Col6", &R::Col6)
      .field("Col7", &R::Col7)
      .field("Col8", &R::Col8)
      .field("Col9", &R::Col9)
      .field("Col10", &R::Col10)
      .field("Col11", &R::Col11)
      .field("Col12", &R::Col12)
      .field("Col13", &R::Col13)
      .field("Col14", &R::Col14)
      .field("Col15", &R::Col15)
      .build();
  return l;
}

}  // namespace mvek
