// Sample layouts for tests: report layouts of the two programs written
// against this library, with the record buffers their bands read.
#pragma once

#include "runtime/data/fields.h"
#include "runtime/report/layout.h"

namespace rt::report::samples {

// The printed file definition: one line per dictionary field, file after
// file, with a page number footer.
struct FieldRecord {
  String<30> FileName;
  Decimal<3> No;
  String<20> Prefix;
  String<40> Name;
  String<60> NameWithPrefix;
  String<20> Type;
  Decimal<2> DigitsBeforeDecimal;
  Decimal<2> DigitsAfterDecimal;
  Decimal<3> NoOfBytes;
  Decimal<3> StartingByte;
  Decimal<3> EndingByte;
};

struct FileDefinition {
  FieldRecord FLD;
  Layout layout;
  FileDefinition();
  Band& detail() { return layout.band("Detail"); }
};

// A generated listing with total levels, printed in landscape: header with
// title, date, page number, two rules and column headings; a detail band;
// one total band per level.
struct OrdersEntry {
  Long OrderDate;  // day number
  String<4> CustNumber;
  String<25> LastName;
  Decimal<5, 2> QuantityOrdered;
  Decimal<7, 2> TotalCost;
};

struct OrdersListing {
  static constexpr int W = 10000;
  static constexpr int L = 7500;
  OrdersEntry DQ;
  Long RptDate;
  Decimal<9> TL1Records, TL2Records;
  Decimal<9, 2> TL1TotalCost, TL2TotalCost;
  Layout layout;
  OrdersListing();
};

}  // namespace rt::report::samples
