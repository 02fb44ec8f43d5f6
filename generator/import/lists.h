// The working lists of one dictionary import and its progress counters.
// All numbers are whole-number decimals of the stated byte sizes.
#pragma once

#include "runtime/data/fields.h"
#include "runtime/data/queue.h"

#include <stdexcept>
#include <string>

namespace mvek {

struct FileQEntry {
  rt::String<40> Name;
  rt::String<20> Driver;
  rt::String<20> Prefix;
  rt::Decimal<3> Length;
  rt::Decimal<2> NoOfKeys;
  rt::Decimal<2> KeysWithDups;
  rt::Decimal<2> No;
};

struct KeyQEntry {
  rt::String<40> FileName;
  rt::String<40> Name;
  rt::Decimal<2> No;
  rt::Decimal<3> Length;
  rt::Decimal<1> WithDups;
};

struct KeyFldQEntry {
  rt::String<40> FileName;
  rt::String<40> KeyName;
  rt::Decimal<2> KeyNo;
  rt::Decimal<2> FieldNo;
  rt::String<40> FieldName;
  rt::Decimal<3> Length;
  rt::Decimal<3> StartingByte;
  rt::Decimal<3> EndingByte;
};

struct FldQEntry {
  rt::String<40> FileName;
  rt::Decimal<2> No;
  rt::String<20> Prefix;
  rt::String<40> Name;
  rt::String<60> NameWithPrefix;
  rt::String<20> Type;
  rt::Decimal<2> DigitsBeforeDecimal;
  rt::Decimal<2> DigitsAfterDecimal;
  rt::Decimal<3> NoOfBytes;
  rt::String<20> ScreenPrompt;
  rt::String<20> ReportHeading;
  rt::Decimal<3> StartingByte;
  rt::Decimal<3> EndingByte;
};

// The list of exports shown in the path window.
struct DQEntry {
  rt::String<80> PathAndFileID;
};

struct ImportLists {
  rt::Queue<FileQEntry> FILEQ;
  rt::Queue<KeyQEntry> KEYQ;
  rt::Queue<KeyFldQEntry> KEYFLDQ;
  rt::Queue<FldQEntry> FLDQ;
};

// TOTAL: what the progress window shows, found and written.
struct ImportTotals {
  rt::Decimal<4> Read;
  rt::Decimal<3> Files;
  rt::Decimal<3> Files2;
  rt::Decimal<3> Keys;
  rt::Decimal<3> Keys2;
  rt::Decimal<3> KeyFields;
  rt::Decimal<3> KeyFields2;
  rt::Decimal<4> Fields;
  rt::Decimal<4> Fields2;
};

// A number the export or the completed lists need that its field cannot
// hold (a 1000th file in a 3-digit ordinal, a size of six digits...). The
// import stops rather than store a wrong number; `what` says which value.
struct ImportOverflow : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Stores a whole number into a DECIMAL field without going through exact
// rationals (the import stores hundreds of thousands of them). Throws
// ImportOverflow naming `field` when it does not fit.
template <size_t B>
void storeWhole(rt::Decimal<B>& d, int64_t v, const char* field) {
  if (!rt::bcd::encodeInt(d.b, B, v))
    throw ImportOverflow(std::to_string(v) + " does not fit " + field + " (" +
                         std::to_string(2 * B - 1) + " digits)");
}

template <size_t B>
void addOne(rt::Decimal<B>& d, const char* field) {
  storeWhole(d, d.asInt() + 1, field);
}

}  // namespace mvek
