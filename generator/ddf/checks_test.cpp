/*
 * Runs the two dictionary checks against small dictionaries written for each test and compares the
 * complete result lists, in order, with expected rows. List entries are turned into tuples so that
 * one comparison covers every field, and the messages and scan starts reported through the hooks
 * are collected beside them. The last test writes no dictionary and covers the path on which the
 * metafiles cannot be opened.
 */
#include "generator/ddf/checks.h"

#include "generator/ddf/dictionary_fixture.h"
#include "runtime/files/errors.h"

#include <gtest/gtest.h>

#include <tuple>

namespace mvek {
namespace {

// One list entry as (file no, file name, field no, field name, type or 20 characters).
using Row = std::tuple<int64_t, std::string, int64_t, std::string, std::string>;

// Records what a check reports. The hooks capture this object by pointer, so it must outlive them
// and stay where it is. The progress hook is left empty, which the checks allow for by testing
// each hook before calling it.
struct Collected {
  std::vector<std::string> messages;
  int scanning = 0;
  CheckHooks hooks() {
    return {[this](const std::string& t) { messages.push_back(t); }, [this] { ++scanning; }, {}};
  }
};

class DictionaryChecks : public ::testing::Test {
 protected:
  fixture::InTempDir dir_;
};

// Covers accepted and listed types side by side, a driver name in mixed case, and a file of
// another driver whose DECIMAL field must stay out of the list.
TEST_F(DictionaryChecks, InvalidTypesOfBtrieveFilesOnly) {
  fixture::writeDictionary({
      {"Customers", "CUS", "BTRIEVE",
       {{"Name", "STRING", 10}, {"Flag", "BYTE", 1}, {"Address", "GROUP", 0}, {"Street", "CSTRING", 20},
        {"Balance", "DECIMAL", 5, 2}, {"Amount", "PDECIMAL", 4, 2}, {"When", "DATE", 4}, {"At", "TIME", 4},
        {"Count", "SHORT", 2}, {"Id", "LONG", 4}, {"Title", "PSTRING", 10}, {"Notes", "MEMO", 100},
        {"AFieldNameLongerThanThirtyCharacters", "REAL", 8}},
       {}},
      {"Ledger", "LED", "DOS", {{"Total", "DECIMAL", 7, 2}}, {}},
      {"Orders", "ORD", "Btrieve", {{"No", "SHORT", 2}, {"Rate", "ULONG", 4}}, {}},
  });
  InvalidTypeList list;
  TypeScanTotals totals;
  Collected c;
  findInvalidTypes(list, totals, c.hooks());

  std::vector<Row> got;
  for (const auto& e : list)
    got.push_back({e.FileNo.asInt(), e.FileName.str(), e.FieldNo.asInt(), e.FieldName.str(), e.DataType.str()});
  // Ledger is skipped but still takes number 2, so Orders appears as file 3. The long field name
  // arrives cut to its first 30 characters.
  const std::vector<Row> want = {
      {1, "Customers", 2, "Flag", "BYTE"},
      {1, "Customers", 4, "Street", "CSTRING"},
      {1, "Customers", 5, "Balance", "DECIMAL"},
      {1, "Customers", 11, "Title", "PSTRING"},
      {1, "Customers", 12, "Notes", "MEMO"},
      {1, "Customers", 13, "AFieldNameLongerThanThirtyChar", "REAL"},
      {3, "Orders", 2, "Rate", "ULONG"},
  };
  EXPECT_EQ(got, want);
  EXPECT_EQ(totals.filesScanned, 3);
  EXPECT_EQ(totals.btrieveFiles, 2);
  // 13 fields of Customers and 2 of Orders; accepted fields count too, while Ledger's field is not
  // read.
  EXPECT_EQ(totals.fieldsScanned, 15);
  EXPECT_TRUE(c.messages.empty());
}

// The driver is tested after the file is counted and before its fields are read, hence two files
// and no fields.
TEST_F(DictionaryChecks, NoBtrieveFilesScansEveryFileAndFindsNothing) {
  fixture::writeDictionary({{"Ledger", "LED", "DOS", {{"Total", "DECIMAL", 7, 2}}, {}},
                            {"Notes", "NOT", "QUARTZEL", {{"Text", "MEMO", 100}}, {}}});
  InvalidTypeList list;
  TypeScanTotals totals;
  Collected c;
  findInvalidTypes(list, totals, c.hooks());
  EXPECT_EQ(list.records(), 0u);
  EXPECT_EQ(totals.filesScanned, 2);
  EXPECT_EQ(totals.btrieveFiles, 0);
  EXPECT_EQ(totals.fieldsScanned, 0);
}

// The scan compares each name with the one before it in prefix and name order, so the cases depend
// on which names become neighbours, not on their order here.
TEST_F(DictionaryChecks, DuplicatesWithinTwentyCharactersOfOnePrefix) {
  fixture::writeDictionary({
      {"Customers", "CUS", "BTRIEVE",
       {{"CustomerAddressLine1", "STRING", 30},      // differ in the 20th character
        {"CustomerAddressLine2", "STRING", 30},
        {"CustomerMailingAddress1", "STRING", 30},   // agree in 20: the second is listed
        {"CustomerMailingAddress2", "STRING", 30},
        {"customerMailingAddress3", "STRING", 30},   // another case: not a duplicate
        {"OrderReferenceNumberA", "STRING", 4},      // a run of three: two entries
        {"OrderReferenceNumberB", "STRING", 4},
        {"OrderReferenceNumberC", "STRING", 4}},
       {}},
      // The same name under another prefix collides with nothing.
      {"Suppliers", "SUP", "DOS", {{"CustomerAddressLine1", "STRING", 30}, {"OrderReferenceNumberA", "STRING", 4}}, {}},
      // Labels longer than FLD:FileName's 30 characters, alike in those 30:
      // each field still gets its own file's number, told by the prefix.
      {"SupplierInvoiceLinesOfTheLedgerA", "SIA", "DOS", {}, {}},
      {"SupplierInvoiceLinesOfTheLedgerB", "SIB", "DOS",
       {{"LedgerPostingReference1", "STRING", 4}, {"LedgerPostingReference2", "STRING", 4}}, {}},
  });
  DuplicateNameList list;
  Collected c;
  findDuplicateNames(list, c.hooks());

  std::vector<Row> got;
  for (const auto& e : list)
    got.push_back({e.FileNo.asInt(), e.FileName.str(), e.FieldNo.asInt(), e.FieldName.str(), e.FieldName20.str()});
  // Of the run A, B, C the last two are listed, because each equals its predecessor in 20
  // characters. The last row has file number 4: both long labels share the stored 30 characters,
  // and without the prefix SIB the lookup would settle for the first match, file 3.
  const std::vector<Row> want = {
      {1, "Customers", 4, "CustomerMailingAddress2", "CustomerMailingAddre"},
      {1, "Customers", 7, "OrderReferenceNumberB", "OrderReferenceNumber"},
      {1, "Customers", 8, "OrderReferenceNumberC", "OrderReferenceNumber"},
      {4, "SupplierInvoiceLinesOfTheLedge", 2, "LedgerPostingReference2", "LedgerPostingReferen"},
  };
  EXPECT_EQ(got, want);
  EXPECT_TRUE(c.messages.empty());
}

// The fields metafile is opened first and its failure ends the check, so exactly one message
// comes, the one about that file. The scanning hook must not have run, or a progress window would
// open for a scan that does not take place.
TEST_F(DictionaryChecks, MissingMetafilesGiveTheOpenMessageAndAnEmptyList) {
  // No dictionary was ever imported here.
  const std::string text = "While opening the Fields Metafile...|" + std::string(rt::errorTextOf(rt::err::FileNotFound));
  {
    InvalidTypeList list;
    TypeScanTotals totals;
    Collected c;
    findInvalidTypes(list, totals, c.hooks());
    EXPECT_EQ(c.messages, std::vector<std::string>{text});
    EXPECT_EQ(c.scanning, 0);
    EXPECT_EQ(list.records(), 0u);
  }
  {
    DuplicateNameList list;
    Collected c;
    findDuplicateNames(list, c.hooks());
    EXPECT_EQ(c.messages, std::vector<std::string>{text});
    EXPECT_EQ(list.records(), 0u);
  }
}

}  // namespace
}  // namespace mvek
