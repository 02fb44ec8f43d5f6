// Record layouts of the four report specification files: the spec headers
// (VekMaster), the spec list entries (VekDetail), the generator defaults
// (VekSetup) and the column headings work record (VekHdgs).
//
//   rt::File master(vekMasterLayout(), &RM, rt::Driver::Native, kVekMasterName);
//   RM.ReportId = "CUSTLIST";
//   if (master.open(rt::ReadOnlyDenyNone) && master.get("KeyReportId")) ... RM.MainFile ...
//
// Every struct is made of byte-exact field types, so sizeof is the record
// size on disk; a list entry is copied byte for byte into RD.Data.
#pragma once

#include "runtime/data/fields.h"
#include "runtime/data/layout.h"

namespace mvek {

struct VekMasterRec {
  rt::String<12> ReportId;
  rt::String<20> Application;
  rt::String<30> Description;
  rt::String<40> MainFile;
  rt::String<80> ReportTitle;
  rt::Decimal<3, 2> PaperWidth;
  rt::Decimal<3, 2> PaperLength;
  rt::Decimal<3, 2> ReportWidth;
  rt::Decimal<3, 2> ReportLength;
  rt::String<20> Author;
  rt::Date DateCreated;
  rt::Time TimeCreated;
  rt::Date DateLastModified;
  rt::Time TimeLastModified;
  rt::String<20> MainFilePrefix;
  rt::Decimal<1> ReportOrientation;      // 1 portrait, 2 landscape
  rt::Decimal<1> SuppressExportOption;   // 1 = no export to a file
  rt::String<40> RangeLimitFieldName;
  rt::String<40> IndexName;
  rt::String<80> SourceFid1;
  rt::String<80> SourceFid2;
  rt::String<60> DefaultFont;
  rt::Decimal<3> DefaultFontSize;
  rt::String<60> HdgFont;
  rt::Decimal<3> HdgFontSize;
  rt::String<60> HdgTitleFont;
  rt::Decimal<3> HdgTitleFontSize;
  rt::String<60> DtlFont;
  rt::Decimal<3> DtlFontSize;
  rt::String<60> TtlFont;
  rt::Decimal<3> TtlFontSize;
  rt::Decimal<2> MaxFieldLength;
  rt::Decimal<1> GenForUlm;
  rt::Decimal<2> ReportFormat;
  rt::Decimal<3> LinesOfGeneratedCode;
};
static_assert(sizeof(VekMasterRec) == 815);

inline constexpr size_t kDetailDataSize = 300;

struct VekDetailRec {
  rt::String<12> ReportId;
  rt::Decimal<2> QueueNo;   // which list, 1 to 11
  rt::Decimal<4> RecordNo;  // position in the list, from 1
  rt::String<kDetailDataSize> Data;  // the entry's bytes, then spaces
};
static_assert(sizeof(VekDetailRec) == 318);

struct VekSetupRec {
  rt::Decimal<1> RecordNo;  // always 1
  rt::String<60> DefaultFont;
  rt::Decimal<3> DefaultFontSize;
  rt::String<60> DefaultHdgFont;
  rt::Decimal<3> DefaultHdgFontSize;
  rt::String<60> DefaultHdgTitleFont;
  rt::Decimal<3> DefaultHdgTitleFontSize;
  rt::String<60> DefaultDtlFont;
  rt::Decimal<3> DefaultDtlFontSize;
  rt::String<60> DefaultTtlFont;
  rt::Decimal<3> DefaultTtlFontSize;
  rt::String<20> DefaultAuthor;
  rt::String<20> DefaultApp;
  rt::Decimal<1> DefaultReportOrientation;
  rt::Decimal<3, 2> DefaultPaperWidth;
  rt::Decimal<3, 2> DefaultPaperLength;
  rt::Decimal<3, 2> DefaultReportWidth;
  rt::Decimal<3, 2> DefaultReportLength;
  rt::String<80> DefaultSourceFid1;
  rt::String<80> DefaultSourceFid2;
  rt::Decimal<2> DefaultMaxFieldLength;
  rt::Decimal<1> DefaultGenForUlm;
  rt::Decimal<2> DefaultReportFormat;
};
static_assert(sizeof(VekSetupRec) == 534);

inline constexpr int kHeadingColumns = 15;

struct VekHdgsRec {
  rt::String<30> Col1, Col2, Col3, Col4, Col5, Col6, Col7, Col8, Col9, Col10, Col11, Col12, Col13,
      Col14, Col15;
  // Column n, from 1 to 15: the heading of the n-th selected field.
  rt::String<30>& col(int n) { return reinterpret_cast<rt::String<30>*>(this)[n - 1]; }
  const rt::String<30>& col(int n) const { return reinterpret_cast<const rt::String<30>*>(this)[n - 1]; }
};
static_assert(sizeof(VekHdgsRec) == 450);

// Descriptors. Key order of VekMaster: KeyReportId, KeyDescription,
// KeyMainFile, KeyApplication, KeyDateCreated. VekHdgs has no key.
const rt::Layout& vekMasterLayout();
const rt::Layout& vekDetailLayout();
const rt::Layout& vekSetupLayout();
const rt::Layout& vekHdgsLayout();

// Disk names in the working directory.
inline constexpr const char* kVekMasterName = "VekMaste.qzl";
inline constexpr const char* kVekDetailName = "VekDetai.qzl";
inline constexpr const char* kVekSetupName = "VekSetup.qzl";
inline constexpr const char* kVekHdgsName = "VEKHDGS.qzl";

// The program-wide record buffers.
extern VekMasterRec RM;
extern VekDetailRec RD;
extern VekSetupRec SETUP;
extern VekHdgsRec RH;

}  // namespace mvek
