/*
 * Pins the record descriptors to byte tables written out by hand. One test compares the list
 * entries field by field, the next sends marked bytes through the model's numbered list calls, and
 * the third checks the spec files' fields, keys and gapless records. The last writes a headings
 * record to disk and reads it back. That one works through the global RH buffer, so the values it
 * puts there outlive the test.
 */
#include "generator/specs/lists.h"
#include "generator/specs/model.h"
#include "generator/specs/spec_files.h"
#include "generator/store/in_temp_dir.h"
#include "runtime/files/file.h"

#include <gtest/gtest.h>

#include <cstring>

namespace mvek {
namespace {

using rt::FieldType;
const FieldType S = FieldType::String, D = FieldType::Decimal, DT = FieldType::Date,
                TM = FieldType::Time;

struct FieldRow {
  const char* name;
  FieldType type;
  uint32_t offset, size;
  // Rows that leave this out expect no decimal places, strings included.
  int places = 0;
};
struct LayoutRow {
  const rt::Layout& (*layout)();
  const char* prefix;
  uint32_t size;
  std::vector<FieldRow> fields;  // every field, in entry order
};

// Offsets as the list tables give them, so a field reordered in a struct or
// a wrong decimal size shows up here and not in a stored spec.
TEST(SpecLayouts, ListEntriesMatchTheirTables) {
  // SFQ and SDFQ must stay alike byte for byte, so both rows take this one table. Each offset is
  // the sum of the sizes before it: TakeTotals sits at 105 because NoOfBytes starts at 102 and
  // takes 3.
  auto selected = [] {
    return std::vector<FieldRow>{{"FileNo", D, 0, 3}, {"FileName", S, 3, 40}, {"FieldNo", D, 43, 3},
                                 {"FieldName", S, 46, 40}, {"Type", S, 86, 12}, {"DigitsBefore", D, 98, 2},
                                 {"DigitsAfter", D, 100, 2}, {"NoOfBytes", D, 102, 3},
                                 {"TakeTotals", S, 105, 1}, {"PrtPos", D, 106, 3},
                                 {"PictureClause", S, 109, 20}, {"PrtPositionsReqd", D, 129, 3},
                                 {"FilePrefix", S, 132, 20}, {"TypeClause", S, 152, 20}, {"Hdg", S, 172, 30}};
  };
  const std::vector<LayoutRow> rows = {
      {afqLayout, "AFQ", 145,
       {{"FileNo", D, 0, 3}, {"FileName", S, 3, 40}, {"FieldNo", D, 43, 3}, {"FieldName", S, 46, 40},
        {"Type", S, 86, 12}, {"DigitsBefore", D, 98, 2}, {"DigitsAfter", D, 100, 2},
        {"NoOfBytes", D, 102, 3}, {"FilePrefix", S, 105, 20}, {"TypeClause", S, 125, 20}}},
      {sfqLayout, "SFQ", 202, selected()},
      {sdfqLayout, "SDFQ", 202, selected()},
      {skqLayout, "SKQ", 45, {{"FieldNo", D, 0, 3}, {"FieldName", S, 3, 40}, {"SortLevel", D, 43, 2}}},
      {tlqLayout, "TLQ", 183,
       {{"TotalLevel", D, 0, 2}, {"Description", S, 2, 20}, {"ChgInFile", S, 22, 30},
        {"ChgInFieldNo", D, 52, 3}, {"ChgInFieldNoDesc", S, 55, 30}, {"ChgInFile2", S, 85, 30},
        {"ChgInFieldNo2", D, 115, 3}, {"ChgInFieldNo2Desc", S, 118, 30}, {"Caption", S, 148, 30},
        {"CaptionPrtPos", D, 178, 4, 2}, {"PageBreak", S, 182, 1}}},
      {ixqLayout, "IXQ", 82, {{"Name", S, 0, 80}, {"No", D, 80, 2}}},
      {ofqLayout, "OFQ", 186,
       {{"FileName", S, 0, 40}, {"KeyName", S, 40, 40}, {"LinkingFieldName", S, 80, 40},
        {"LinkWhenReadingMainFile", S, 120, 1}, {"MainFileLinkingFieldName", S, 121, 40},
        {"KeyNo", D, 161, 2}, {"LinkingFieldNo", D, 163, 3}, {"FilePrefix", S, 166, 20}}},
      {rlqLayout, "RLQ", 160, {{"FieldName", S, 0, 80}, {"FileName", S, 80, 80}}},
      {ssfqLayout, "SSFQ", 40, {{"FieldName", S, 0, 40}}},
      {fqLayout, "FQ", 175, {{"FilePrefix", S, 0, 15}, {"FileName", S, 15, 80}, {"FieldName", S, 95, 80}}},
      {rsqLayout, "RSQ", 80, {{"FileName", S, 0, 40}, {"FieldName", S, 40, 40}}},
  };
  for (const auto& r : rows) {
    const auto& l = r.layout();
    SCOPED_TRACE(r.prefix);
    EXPECT_EQ(l.prefix, r.prefix);
    EXPECT_EQ(l.size, r.size);
    // Stops on a different count, because the loop below indexes by the expected number and would
    // run past the end of a shorter layout.
    ASSERT_EQ(l.fields.size(), r.fields.size());
    for (size_t i = 0; i < r.fields.size(); ++i) {
      const auto& f = l.fields[i];
      EXPECT_EQ(f.name, r.fields[i].name);
      EXPECT_EQ(f.type, r.fields[i].type) << f.name;
      EXPECT_EQ(f.offset, r.fields[i].offset) << f.name;
      EXPECT_EQ(f.size, r.fields[i].size) << f.name;
      EXPECT_EQ(f.places, r.fields[i].places) << f.name;
    }
  }
}

TEST(SpecLayouts, StoredListsAreNumberedInQueueOrder) {
  // Both arrays follow the queue numbers: entry n - 1 belongs to list n.
  const char* prefixes[] = {"AFQ", "SFQ", "SKQ", "TLQ", "IXQ", "OFQ", "RLQ", "SDFQ", "SSFQ", "FQ", "RSQ"};
  const size_t sizes[] = {145, 202, 45, 183, 82, 186, 160, 202, 40, 175, 80};
  SpecModel m;
  for (int n = 1; n <= kStoredLists; ++n) {
    const auto& s = storedLists()[n - 1];
    EXPECT_EQ(s.queueNo, n);
    EXPECT_EQ(s.layout().prefix, prefixes[n - 1]);
    EXPECT_EQ(findStoredList(prefixes[n - 1]), &s);
    // The generic access must reach the queue of the same number.
    std::vector<uint8_t> bytes(sizes[n - 1], uint8_t('a' + n));
    // Every list gets its own letter, 'b' for list 1 up to 'l' for list 11. The vector must be as
    // long as the entry, since listAppend copies a whole entry from it.
    listAppend(m, n, bytes.data());
    ASSERT_EQ(listCount(m, n), 1u);
    EXPECT_EQ(std::memcmp(listEntry(m, n, 1), bytes.data(), bytes.size()), 0);
  }
  // Reading by member name ties the number to the queue. The generic calls share one switch, so
  // swapping cases 2 and 8, whose entries are the same type, would still pass the loop above; the
  // 'c' expected here would not be found.
  EXPECT_EQ(m.SelectedFieldsQ.records(), 1u);
  EXPECT_EQ(m.SelectedFieldsQ.at(1).FileName.raw()[0], 'a' + 2);
  EXPECT_EQ(m.RuntimeSortsQ.at(1).FileName.raw()[0], 'a' + 11);
  EXPECT_EQ(findStoredList("sdfq")->queueNo, 8);
  // As long as "FQ", so it has to be turned down on its letters and not on its length.
  EXPECT_EQ(findStoredList("XQ"), nullptr);
}

TEST(SpecLayouts, SpecFilesHaveTheirFieldsKeysAndSizes) {
  struct Row {
    const rt::Layout& (*layout)();
    const char* label;
    const char* prefix;
    uint32_t size;
    size_t fields;
    std::vector<std::string> keys;
  };
  const Row rows[] = {
      {vekMasterLayout, "VekMaster", "RM", 815, 35,
       {"KeyReportId", "KeyDescription", "KeyMainFile", "KeyApplication", "KeyDateCreated"}},
      {vekDetailLayout, "VekDetail", "RD", 318, 4, {"KeyReportId"}},
      {vekSetupLayout, "VekSetup", "SETUP", 534, 23, {"ByRecordNo"}},
      {vekHdgsLayout, "VekHdgs", "RH", 450, 15, {}},
  };
  for (const auto& r : rows) {
    const auto& l = r.layout();
    SCOPED_TRACE(r.label);
    EXPECT_EQ(l.label, r.label);
    EXPECT_EQ(l.prefix, r.prefix);
    EXPECT_EQ(l.size, r.size);
    EXPECT_EQ(l.fields.size(), r.fields);
    ASSERT_EQ(l.keys.size(), r.keys.size());
    for (size_t i = 0; i < r.keys.size(); ++i) EXPECT_EQ(l.keys[i].name, r.keys[i]);
    // Fields tile the record: each starts where the one before ends.
    uint32_t at = 0;
    for (const auto& f : l.fields) {
      EXPECT_EQ(f.offset, at) << f.name;
      at += f.size;
    }
    // The sum must reach the full record size, so bytes after the last field that no field covers
    // fail too.
    EXPECT_EQ(at, r.size);
  }
  // Spot checks against the header table's types.
  const auto& m = vekMasterLayout();
  // Only name, type, offset, size and places are given, and the fields are looked up by name, so
  // their position in the list does not matter here.
  const FieldRow master[] = {{"PaperWidth", D, 182, 3, 2}, {"DateCreated", DT, 214, 4},
                             {"TimeLastModified", TM, 226, 4}, {"MaxFieldLength", D, 807, 2},
                             {"LinesOfGeneratedCode", D, 812, 3}};
  for (const auto& f : master) {
    const auto& d = m.field(f.name);
    EXPECT_EQ(d.type, f.type) << f.name;
    EXPECT_EQ(d.offset, f.offset) << f.name;
    EXPECT_EQ(d.size, f.size) << f.name;
    EXPECT_EQ(d.places, f.places) << f.name;
  }
  const auto& detailKey = vekDetailLayout().keys[0];
  ASSERT_EQ(detailKey.components.size(), 3u);
  EXPECT_TRUE(detailKey.unique());
  // Key 1 is KeyDescription, which has to let several reports carry the same description.
  EXPECT_FALSE(vekMasterLayout().keys[1].unique());
}

TEST(SpecLayouts, HeadingsRecordWithoutKeyStoresAndReadsBack) {
  // Declared before the file object and therefore destroyed after it.
  fixture::InTempDir dir;
  rt::File hdgs(vekHdgsLayout(), &RH, rt::Driver::Native, kVekHdgsName);
  ASSERT_TRUE(hdgs.create()) << hdgs.errorText();
  ASSERT_TRUE(hdgs.open(rt::ReadWriteDenyNone)) << hdgs.errorText();
  // RH is global and may hold values from earlier use; Col2 is blank in the stored record only
  // because of this clear.
  hdgs.clear();
  RH.col(1) = "Name";
  RH.col(15) = "Last";
  ASSERT_TRUE(hdgs.add()) << hdgs.errorText();
  // Without this second clear the checks on Col1 and Col15 would pass on what was assigned above,
  // even if next() filled in nothing.
  hdgs.clear();
  // This layout has no key to read by, so the record is fetched in record order.
  ASSERT_TRUE(hdgs.setRecordOrder());
  ASSERT_TRUE(hdgs.next()) << hdgs.errorText();
  EXPECT_EQ(RH.Col1, "Name");
  EXPECT_EQ(RH.Col15, "Last");
  EXPECT_TRUE(RH.Col2.blank());
  EXPECT_TRUE(std::filesystem::exists(kVekHdgsName));
}

}  // namespace
}  // namespace mvek
