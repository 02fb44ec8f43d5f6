// The two read-only checks of the dictionary against what DDF files can
// hold: fields of BTRIEVE files whose type has no Btrieve equivalent, and
// field names that collide once cut to the 20 characters of XE:FieldName.
//
// The procedures (procedures.h) show the lists in windows; `mvek check`
// prints them as CSV. Both open DbFields and DbFiles shared for reading and
// close them before the list is shown; nothing is changed.
#pragma once

#include "runtime/data/fields.h"
#include "runtime/data/layout.h"
#include "runtime/data/queue.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace mvek {

struct CheckHooks {
  // A plain message box: the text only, an OK button, "|" a new line.
  std::function<void(const std::string& text)> message;
  // Both files are open and the scan starts (the progress window opens).
  std::function<void()> scanning;
  // After every counter change.
  std::function<void()> progress;
};

// ----------------------------------------------------- invalid data types

struct InvalidTypeEntry {
  rt::Decimal<2> FileNo;      // DBF:FileNo
  rt::String<30> FileName;    // FLD:FileName
  rt::Decimal<2> FieldNo;     // FLD:No
  rt::String<30> FieldName;   // first 30 characters of FLD:Name
  rt::String<20> DataType;    // FLD:Type
};
const rt::Layout& invalidTypeLayout();  // prefix Q
using InvalidTypeList = rt::Queue<InvalidTypeEntry>;

struct TypeScanTotals {
  int64_t filesScanned = 0;
  int64_t btrieveFiles = 0;
  int64_t fieldsScanned = 0;
};

inline constexpr const char* kNoInvalidTypes = "No fields with invalid|Btrieve data types found.";

// DATE, TIME, STRING, PDECIMAL, SHORT, LONG and GROUP, compared whole with
// their case. Everything else is listed, BYTE, CSTRING, PSTRING and MEMO
// included, although the writer gives those a code.
bool isAcceptedBtrieveType(std::string_view type);

// Empties the list and fills it with the fields of BTRIEVE files whose type
// is not accepted, in file-name and field order.
void findInvalidTypes(InvalidTypeList& list, TypeScanTotals& totals, const CheckHooks& hooks);

// -------------------------------------------------- duplicate field names

struct DuplicateNameEntry {
  rt::Decimal<3> FileNo;       // DBF:FileNo of the field's file
  rt::String<30> FileName;     // FLD:FileName
  rt::Decimal<3> FieldNo;      // FLD:No
  rt::String<40> FieldName;    // FLD:Name
  rt::String<20> FieldName20;  // first 20 characters of FLD:Name
};
const rt::Layout& duplicateNameLayout();  // prefix Q
using DuplicateNameList = rt::Queue<DuplicateNameEntry>;

inline constexpr const char* kNoDuplicateNames =
    "DDFs require that all field names|be unique within the first 20|characters.||"
    "There are no duplicate field|names in this dictionary.";

// Empties the list and fills it with every field whose first 20 name
// characters equal those of the field before it in FLD:ByNameWithPrefix
// order with the same prefix: of a run of such names all but the first.
// Letter case counts; names of different prefixes never collide.
void findDuplicateNames(DuplicateNameList& list, const CheckHooks& hooks);

}  // namespace mvek
