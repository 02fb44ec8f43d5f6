/*
 * Compares the layouts and the registry with tables written by hand, so that a change to a record
 * struct, a key or the start-up order has to be made twice to pass. The field table is used by the
 * first three tests: for offsets, for counting keys per file and for disk names. The last test
 * looks at raw bytes, because a layout can be right while the number format in the file is wrong.
 */
#include "generator/store/ddf_records.h"
#include "generator/store/metafiles.h"
#include "generator/store/registry.h"

#include <gtest/gtest.h>

#include <cstring>

namespace mvek {
namespace {

using rt::FieldType;

struct FieldRow {
  const char* name;  // PREFIX:Field
  FieldType type;
  uint32_t offset;
  uint32_t size;
};

// The layout is held as a function and not as a reference; the key test compares these pointers to
// find the file a key belongs to.
struct FileRow {
  const rt::Layout& (*layout)();
  const char* label;
  const char* prefix;
  const char* diskName;
  uint32_t size;
  std::vector<FieldRow> fields;  // every field, in record order
};

const FieldType S = FieldType::String, D = FieldType::Decimal, SH = FieldType::Short,
                B = FieldType::Byte;

// Offsets written out from the record tables (sizes summed by hand), so a
// field added, dropped or reordered in a struct shows up here.
const std::vector<FileRow>& fileRows() {
  static const std::vector<FileRow> rows = {
      {dbFilesLayout, "DbFiles", "DBF", "DBFILES.qzl", 90,
       {{"DBF:FileName", S, 0, 40}, {"DBF:FileNo", D, 40, 2}, {"DBF:Driver", S, 42, 20},
        {"DBF:NoOfKeys", D, 62, 2}, {"DBF:NoOfKeysWithDuplicates", D, 64, 2},
        {"DBF:RecordLength", D, 66, 4}, {"DBF:Prefix", S, 70, 20}}},
      {dbKeysLayout, "DbKeys", "KEY", "DBKEYS.qzl", 85,
       {{"KEY:FileName", S, 0, 40}, {"KEY:No", D, 40, 2}, {"KEY:Name", S, 42, 40},
        {"KEY:Unique", D, 82, 1}, {"KEY:Length", D, 83, 2}}},
      {dbKeyFieldsLayout, "DbKeyFields", "KEYFLD", "DBKEYFIE.qzl", 133,
       {{"KEYFLD:FileName", S, 0, 40}, {"KEYFLD:KeyNo", D, 40, 2}, {"KEYFLD:KeyName", S, 42, 40},
        {"KEYFLD:FieldNo", D, 82, 2}, {"KEYFLD:FieldName", S, 84, 40}, {"KEYFLD:Length", D, 124, 3},
        {"KEYFLD:StartingByte", D, 127, 3}, {"KEYFLD:EndingByte", D, 130, 3}}},
      {dbFieldsLayout, "DbFields", "FLD", "DBFIELDS.qzl", 226,
       {{"FLD:FileName", S, 0, 30}, {"FLD:No", D, 30, 3}, {"FLD:Prefix", S, 33, 20},
        {"FLD:Name", S, 53, 40}, {"FLD:NameWithPrefix", S, 93, 60}, {"FLD:Type", S, 153, 20},
        {"FLD:DigitsBeforeDecimal", D, 173, 2}, {"FLD:DigitsAfterDecimal", D, 175, 2},
        {"FLD:NoOfBytes", D, 177, 3}, {"FLD:StartingByte", D, 180, 3}, {"FLD:EndingByte", D, 183, 3},
        {"FLD:ScreenPrompt", S, 186, 20}, {"FLD:ReportHeading", S, 206, 20}}},
      {ddfDictLayout, "DDFDICT", "DCT", "DDFDICT.qzl", 80, {{"DCT:FileIDAndPath", S, 0, 80}}},
      {dbMasterLayout, "DbMaster", "DBM", "DBMASTER.qzl", 38,
       {{"DBM:Name", S, 0, 8}, {"DBM:Desc", S, 8, 30}}},
      {fileDdfLayout, "FileDDF", "XF", "FILE.DDF", 97,
       {{"XF:FileNo", SH, 0, 2}, {"XF:Name", S, 2, 20}, {"XF:Location", S, 22, 64},
        {"XF:Flags", B, 86, 1}, {"XF:Reserved", S, 87, 10}}},
      {fieldDdfLayout, "FieldDDF", "XE", "FIELD.DDF", 32,
       {{"XE:RecordNo", SH, 0, 2}, {"XE:File", SH, 2, 2}, {"XE:FieldName", S, 4, 20},
        {"XE:DataType", B, 24, 1}, {"XE:Offset", SH, 25, 2}, {"XE:Length", SH, 27, 2},
        {"XE:DecimalPlaces", B, 29, 1}, {"XE:Flags", SH, 30, 2}}},
      {indexDdfLayout, "IndexDDF", "XI", "INDEX.DDF", 10,
       {{"XI:File", SH, 0, 2}, {"XI:Field", SH, 2, 2}, {"XI:Number", SH, 4, 2},
        {"XI:Part", SH, 6, 2}, {"XI:Flags", SH, 8, 2}}},
  };
  return rows;
}

TEST(StoreLayouts, EveryFieldAtItsOffset) {
  for (const auto& row : fileRows()) {
    const rt::Layout& l = row.layout();
    SCOPED_TRACE(row.label);
    EXPECT_EQ(l.label, row.label);
    EXPECT_EQ(l.prefix, row.prefix);
    EXPECT_EQ(l.size, row.size);
    // A failed ASSERT stops here, since the loop below indexes both lists with the same i.
    ASSERT_EQ(l.fields.size(), row.fields.size());
    for (size_t i = 0; i < row.fields.size(); ++i) {
      const auto& want = row.fields[i];
      const auto& got = l.fields[i];
      SCOPED_TRACE(want.name);
      EXPECT_EQ(l.qualified(got), want.name);
      EXPECT_EQ(got.type, want.type);
      EXPECT_EQ(got.offset, want.offset);
      EXPECT_EQ(got.size, want.size);
      // No decimal field of these files has digits after the point.
      EXPECT_EQ(got.places, 0);
    }
    // No gaps: the last field ends at the record size.
    EXPECT_EQ(l.fields.back().offset + l.fields.back().size, l.size);
  }
}

// Expected form of one key; the components are field names in key order.
struct KeyRow {
  const rt::Layout& (*layout)();
  const char* name;
  std::vector<const char*> components;
  bool unique;
};

// Goes from the table to the layouts, which finds missing or altered keys, and then compares the
// counts, which finds keys the table does not have.
TEST(StoreLayouts, KeysWithComponentsAndUniqueness) {
  const std::vector<KeyRow> rows = {
      {dbFilesLayout, "ByFileName", {"FileName"}, true},
      {dbFilesLayout, "ByFileNo", {"FileNo"}, false},
      {dbKeysLayout, "ByFileAndKeyNo", {"FileName", "No"}, true},
      {dbKeyFieldsLayout, "ByKeyAndFldNo", {"FileName", "KeyNo", "FieldNo"}, true},
      {dbFieldsLayout, "ByDbFileAndFieldNo", {"FileName", "No"}, true},
      {dbFieldsLayout, "ByName", {"Name"}, false},
      {dbFieldsLayout, "ByNameWithPrefix", {"NameWithPrefix"}, false},
      {ddfDictLayout, "ByDesc", {"FileIDAndPath"}, true},
      {dbMasterLayout, "KeyName", {"Name"}, true},
      {fileDdfLayout, "KeyFileIdNo", {"FileNo"}, true},
      {fileDdfLayout, "KeyName", {"Name"}, true},
      {fieldDdfLayout, "KeyRecordNo", {"RecordNo"}, true},
      {fieldDdfLayout, "KeyFile", {"File"}, false},
      {fieldDdfLayout, "KeyFieldName", {"FieldName"}, false},
      {fieldDdfLayout, "KeyFileAndField", {"File", "FieldName"}, true},
      {fieldDdfLayout, "KeyFileOffsetDec", {"File", "Offset", "DecimalPlaces"}, false},
      {indexDdfLayout, "KeyFile", {"File"}, false},
      {indexDdfLayout, "KeyField", {"Field"}, false},
      {indexDdfLayout, "KeyByFileKeyAndSegment", {"File", "Number", "Part"}, true},
  };
  // One counter for each entry of fileRows, in the same order.
  size_t perLayout[9] = {};
  for (const auto& row : rows) {
    const rt::Layout& l = row.layout();
    SCOPED_TRACE(l.prefix + ":" + row.name);
    int k = l.keyIndex(row.name);
    // A negative index means the key was not found; going on would index the key list with it.
    ASSERT_GE(k, 0);
    const auto& key = l.keys[size_t(k)];
    ASSERT_EQ(key.components.size(), row.components.size());
    for (size_t i = 0; i < row.components.size(); ++i) {
      // A key component stores the position of its field in the layout, so the name is looked up
      // through the field list.
      EXPECT_EQ(l.fields[size_t(key.components[i].field)].name, row.components[i]);
      EXPECT_FALSE(key.components[i].descending);
    }
    EXPECT_EQ(key.unique(), row.unique);
    // Matches the key rule of both layout sources: letters are compared with their case and
    // records with blank key values stay in the key.
    EXPECT_FALSE(key.noCase());
    EXPECT_FALSE(key.optional());
    for (size_t i = 0; i < fileRows().size(); ++i)
      if (fileRows()[i].layout == row.layout) ++perLayout[i];
  }
  // The table above lists every key of every file, none more.
  for (size_t i = 0; i < fileRows().size(); ++i)
    EXPECT_EQ(fileRows()[i].layout().keys.size(), perLayout[i]) << fileRows()[i].label;
}

TEST(StoreRegistry, StartUpOrderBuffersAndDiskNames) {
  const auto& files = declaredFiles();
  const std::vector<std::string> order = {"DbMaster", "DbFiles", "DbFields", "DDFDICT", "DbKeys",
                                          "DbKeyFields", "FileDDF", "IndexDDF", "FieldDDF",
                                          "VekMaster", "VekDetail", "VekHdgs", "VekSetup"};
  ASSERT_EQ(files.size(), order.size());
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(order[i]);
    EXPECT_EQ(files[i].layout->label, order[i]);
    // The Vek files are not in this table, so the loop finds no match for them; their disk names
    // are checked one by one below.
    for (const auto& row : fileRows()) {
      if (row.label == order[i]) {
        EXPECT_EQ(files[i].diskName, row.diskName);
      }
    }
    // Positions 6 to 8 are FileDDF, IndexDDF and FieldDDF.
    EXPECT_EQ(files[i].driver, i >= 6 && i <= 8 ? rt::Driver::Btrieve : rt::Driver::Native);
    EXPECT_EQ(files[i].managed, order[i] != "VekSetup");
    // Compares addresses: the lookup has to return the entry in the table and not a copy of it.
    EXPECT_EQ(findDeclaredFile(order[i]), &files[i]);
  }
  // Two samples, one for each driver, that an entry points to the global buffer of its own file.
  EXPECT_EQ(files[1].record, static_cast<void*>(&DBF));
  EXPECT_EQ(files[8].record, static_cast<void*>(&XE));
  // Lower case finds DbKeyFields, the sixth entry.
  EXPECT_EQ(findDeclaredFile("dbkeyfields"), &files[5]);
  EXPECT_EQ(files[9].diskName, "VekMaste.qzl");
  EXPECT_EQ(files[10].diskName, "VekDetai.qzl");
  EXPECT_EQ(files[11].diskName, "VEKHDGS.qzl");
  EXPECT_EQ(files[12].diskName, "VekSetup.qzl");
  EXPECT_EQ(findDeclaredFile("NoSuchFile"), nullptr);
}

// SHORT is stored low byte first and DECIMAL as packed digits: the bytes
// another tool reads from the file.
TEST(StoreLayouts, StoredBytes) {
  // 0x0102 is stored as 02 01. Offset starts at the odd byte 25, directly after DataType, and -2
  // is 0xFFFE in two's complement, stored as FE FF.
  FieldDdfRec r;
  r.RecordNo = 0x0102;
  r.Offset = -2;
  r.DataType = 255;
  const auto* p = reinterpret_cast<const uint8_t*>(&r);
  EXPECT_EQ(p[0], 0x02);
  EXPECT_EQ(p[1], 0x01);
  EXPECT_EQ(p[24], 255);
  EXPECT_EQ(p[25], 0xFE);
  EXPECT_EQ(p[26], 0xFF);

  DbFilesRec f;
  // FileNo starts at byte 40, after the file name. The digits 1, 2, 3 and the plus sign C fill its
  // two bytes as 12 3C.
  f.FileNo = 123;
  const auto* q = reinterpret_cast<const uint8_t*>(&f);
  EXPECT_EQ(q[40], 0x12);
  EXPECT_EQ(q[41], 0x3C);
}

}  // namespace
}  // namespace mvek
