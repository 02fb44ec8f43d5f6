// Entry layouts of the eleven stored lists of a report spec and of the
// editor's transient lists. The stored layouts are also the bytes kept at
// the start of RD.Data, so each struct's size is fixed.
#pragma once

#include "runtime/data/fields.h"
#include "runtime/data/layout.h"

#include <cstddef>

namespace mvek {

// 1: every field of the main file and of the other files.
struct AFQEntry {
  rt::Decimal<3> FileNo;
  rt::String<40> FileName;
  rt::Decimal<3> FieldNo;
  rt::String<40> FieldName;  // without prefix
  rt::String<12> Type;       // first 12 characters of the dictionary type
  rt::Decimal<2> DigitsBefore;
  rt::Decimal<2> DigitsAfter;
  rt::Decimal<3> NoOfBytes;
  rt::String<20> FilePrefix;
  rt::String<20> TypeClause;  // filled by the field layout rules
};
static_assert(sizeof(AFQEntry) == 145);

// 2 and 8: the printed fields and the summary fields share one layout.
struct SFQEntry {
  rt::Decimal<3> FileNo;
  rt::String<40> FileName;
  rt::Decimal<3> FieldNo;
  rt::String<40> FieldName;
  rt::String<12> Type;
  rt::Decimal<2> DigitsBefore;
  rt::Decimal<2> DigitsAfter;
  rt::Decimal<3> NoOfBytes;
  rt::String<1> TakeTotals;  // "Y" totals; in the summary also "S" summarize on
  rt::Decimal<3> PrtPos;     // thousandths of an inch from the band's left edge
  rt::String<20> PictureClause;
  rt::Decimal<3> PrtPositionsReqd;  // print width in characters
  rt::String<20> FilePrefix;
  rt::String<20> TypeClause;
  rt::String<30> Hdg;
};
static_assert(sizeof(SFQEntry) == 202);
using SDFQEntry = SFQEntry;

// 3: sort fields; identified by field number and name, no file.
struct SKQEntry {
  rt::Decimal<3> FieldNo;
  rt::String<40> FieldName;
  rt::Decimal<2> SortLevel;
};
static_assert(sizeof(SKQEntry) == 45);

// 4: total levels, 1 the most minor.
struct TLQEntry {
  rt::Decimal<2> TotalLevel;
  rt::String<20> Description;
  rt::String<30> ChgInFile;
  rt::Decimal<3> ChgInFieldNo;  // 0 = no break field
  rt::String<30> ChgInFieldNoDesc;
  rt::String<30> ChgInFile2;
  rt::Decimal<3> ChgInFieldNo2;
  rt::String<30> ChgInFieldNo2Desc;
  rt::String<30> Caption;
  rt::Decimal<4, 2> CaptionPrtPos;  // inches from the left
  rt::String<1> PageBreak;          // "Y", "N" or blank
};
static_assert(sizeof(TLQEntry) == 183);

// 5: the main file's keys.
struct IXQEntry {
  rt::String<80> Name;
  rt::Decimal<2> No;
};
static_assert(sizeof(IXQEntry) == 82);

// 6: the other files read with the main file.
struct OFQEntry {
  rt::String<40> FileName;
  rt::String<40> KeyName;
  rt::String<40> LinkingFieldName;  // without prefix
  rt::String<1> LinkWhenReadingMainFile;  // "Y" or "N"
  rt::String<40> MainFileLinkingFieldName;
  rt::Decimal<2> KeyNo;
  rt::Decimal<3> LinkingFieldNo;
  rt::String<20> FilePrefix;
};
static_assert(sizeof(OFQEntry) == 186);

// 7: the components of the chosen main-file key.
struct RLQEntry {
  rt::String<80> FieldName;  // without prefix
  rt::String<80> FileName;
};
static_assert(sizeof(RLQEntry) == 160);

// 9: the summary's summarize-on field names.
struct SSFQEntry {
  rt::String<40> FieldName;
};
static_assert(sizeof(SSFQEntry) == 40);

// 10: fields whose start and end values the generated program asks for.
struct FQEntry {
  rt::String<15> FilePrefix;
  rt::String<80> FileName;
  rt::String<80> FieldName;
};
static_assert(sizeof(FQEntry) == 175);

// 11: fields offered as sort buttons by the generated program.
struct RSQEntry {
  rt::String<40> FileName;
  rt::String<40> FieldName;
};
static_assert(sizeof(RSQEntry) == 80);

// Transient lists, never stored.
struct OFIQEntry {  // keys of one other file
  rt::String<80> Name;
  rt::Decimal<2> No;
};
struct OFIFQEntry {  // components of that key
  rt::String<80> Name;
  rt::Decimal<2> No;
  rt::String<40> FileName;
};
struct ERREntry {  // validation errors
  rt::String<40> Desc;
};
struct SCQEntry {  // lines of the generated-source viewer
  rt::String<150> SourceCode;
};

// Descriptors, prefixes as the list names them ("SFQ", "SDFQ" ...).
const rt::Layout& afqLayout();
const rt::Layout& sfqLayout();
const rt::Layout& skqLayout();
const rt::Layout& tlqLayout();
const rt::Layout& ixqLayout();
const rt::Layout& ofqLayout();
const rt::Layout& rlqLayout();
const rt::Layout& sdfqLayout();
const rt::Layout& ssfqLayout();
const rt::Layout& fqLayout();
const rt::Layout& rsqLayout();

inline constexpr int kStoredLists = 11;

// One stored list as RD:QueueNo numbers it (1 to 11).
struct StoredList {
  int queueNo;
  const char* name;  // "SelectedFieldsQ"
  const rt::Layout& (*layout)();
};
// The eleven in RD:QueueNo order.
const StoredList* storedLists();
// By prefix ("SFQ", case-insensitive); nullptr when unknown.
const StoredList* findStoredList(std::string_view prefix);

}  // namespace mvek
