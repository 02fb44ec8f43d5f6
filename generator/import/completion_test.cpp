#include "generator/import/completion.h"
#include "generator/import/reader.h"
#include "generator/import/test_txd.h"

#include <gtest/gtest.h>

namespace mvek {
namespace {

using testtxd::append;
using testtxd::field;
using testtxd::Lines;

ImportLists readAndComplete(const Lines& lines) {
  ImportLists lists;
  ImportTotals totals;
  VectorLineSource src(lines);
  EXPECT_TRUE(readTxd(src, lists, totals).ok);
  EXPECT_TRUE(completeLists(lists).ok);
  return lists;
}

const FldQEntry* fieldNamed(ImportLists& l, std::string_view withPrefix) {
  for (const auto& f : l.FLDQ)
    if (f.NameWithPrefix == withPrefix) return &f;
  return nullptr;
}

const FileQEntry* fileNamed(ImportLists& l, std::string_view name) {
  for (const auto& f : l.FILEQ)
    if (f.Name == name) return &f;
  return nullptr;
}

TEST(ImportCompletion, BytePositionsAndRecordLength) {
  struct Case {
    std::vector<std::string> declarations;
    std::vector<std::pair<int, int>> positions;  // starting and ending byte per field
    int recordLength;
  };
  const Case cases[] = {
      {{"A STRING(10)", "B LONG", "C DECIMAL(7,2)"}, {{1, 10}, {11, 14}, {15, 19}}, 19},
      // An unsized field takes no room: it ends one below where it starts.
      {{"A LONG", "Notes MEMO(100)", "B SHORT"}, {{1, 4}, {5, 4}, {5, 6}}, 6},
      {{"Group GROUP,PRE(G)", "A BYTE", "Real REAL"}, {{1, 0}, {1, 1}, {2, 1}}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.declarations[1]);
    Lines lines = {"Data FILE,DRIVER('BTRIEVE'),PRE(DT)"};
    for (const auto& d : c.declarations) append(lines, field(d));
    ImportLists l = readAndComplete(lines);
    ASSERT_EQ(l.FLDQ.records(), c.positions.size());
    for (size_t i = 0; i < c.positions.size(); ++i) {
      EXPECT_EQ(l.FLDQ.at(i + 1).StartingByte.asInt(), c.positions[i].first) << i;
      EXPECT_EQ(l.FLDQ.at(i + 1).EndingByte.asInt(), c.positions[i].second) << i;
    }
    EXPECT_EQ(l.FILEQ.at(1).Length.asInt(), c.recordLength);
  }
}

// Two files with fields and keys, in an order that sorting changes: byte
// positions restart with each file, keys are counted per file.
Lines twoFiles() {
  Lines lines = {"Zeta FILE,DRIVER('BTRIEVE'),PRE(ZE)",
                 "ZeByA KEY(ZE:A),DUP",
                 "ZeByAB KEY(ZE:A,ZE:B),DUP",
                 "ZeByB KEY(ZE:B)"};
  append(lines, field("A STRING(3)"));
  append(lines, field("B LONG"));
  append(lines, {"Alpha FILE,DRIVER('QUARTZEL'),PRE(AL)", "AlById KEY(AL:Id)"});
  append(lines, field("Id SHORT"));
  append(lines, field("Name STRING(30)"));
  append(lines, {"Empty FILE,DRIVER('BTRIEVE'),PRE(EM)"});
  return lines;
}

TEST(ImportCompletion, KeyCountsLengthsAndListOrder) {
  ImportLists l = readAndComplete(twoFiles());

  struct FileWant {
    const char* name;
    int keys, withDups, length;
  };
  for (const auto& w : {FileWant{"Zeta", 3, 2, 7}, FileWant{"Alpha", 1, 0, 32}, FileWant{"Empty", 0, 0, 0}}) {
    SCOPED_TRACE(w.name);
    const auto* f = fileNamed(l, w.name);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->NoOfKeys.asInt(), w.keys);
    EXPECT_EQ(f->KeysWithDups.asInt(), w.withDups);
    EXPECT_EQ(f->Length.asInt(), w.length);
  }
  EXPECT_EQ(l.FILEQ.at(1).Name.view(), "Zeta");  // files stay in export order

  // Fields sorted by file name, then number; positions restart per file.
  std::vector<std::tuple<std::string, int, int>> fields;
  for (const auto& f : l.FLDQ)
    fields.emplace_back(f.NameWithPrefix.str(), f.StartingByte.asInt(), f.EndingByte.asInt());
  EXPECT_EQ(fields, (std::vector<std::tuple<std::string, int, int>>{
                        {"AL:Id", 1, 2}, {"AL:Name", 3, 32}, {"ZE:A", 1, 3}, {"ZE:B", 4, 7}}));

  // Keys by file name (stable), components by key name (stable).
  std::vector<std::string> keys, comps;
  for (const auto& k : l.KEYQ) keys.push_back(k.Name.str() + "=" + std::to_string(k.Length.asInt()));
  EXPECT_EQ(keys, (std::vector<std::string>{"AlById=2", "ZeByA=3", "ZeByAB=7", "ZeByB=4"}));
  for (const auto& c : l.KEYFLDQ)
    comps.push_back(c.FieldName.str() + ":" + std::to_string(c.Length.asInt()) + "@" +
                    std::to_string(c.StartingByte.asInt()) + "-" + std::to_string(c.EndingByte.asInt()));
  EXPECT_EQ(comps, (std::vector<std::string>{"AL:Id:2@1-2", "ZE:A:3@1-3", "ZE:A:3@1-3", "ZE:B:4@4-7",
                                             "ZE:B:4@4-7"}));
}

TEST(ImportCompletion, UnmatchedComponentsCountZero) {
  Lines lines = {"Data FILE,DRIVER('BTRIEVE'),PRE(DT)",
                 "ByDesc KEY(-DT:Date,DT:No)",  // descending: the '-' is kept, so no match
                 "ByCase KEY(dt:no)",           // letter case differs
                 "Nothing KEY(DT:Gone)"};
  append(lines, field("No LONG"));
  append(lines, field("Date LONG"));
  ImportLists l = readAndComplete(lines);
  std::map<std::string, int> length;
  for (const auto& k : l.KEYQ) length[k.Name.str()] = int(k.Length.asInt());
  EXPECT_EQ(length["ByDesc"], 4);
  EXPECT_EQ(length["ByCase"], 0);
  EXPECT_EQ(length["Nothing"], 0);
  for (const auto& c : l.KEYFLDQ) {
    SCOPED_TRACE(c.FieldName.str());
    bool matched = c.FieldName == "DT:No";
    EXPECT_EQ(c.Length.asInt(), matched ? 4 : 0);
    EXPECT_EQ(c.StartingByte.asInt(), matched ? 1 : 0);
    EXPECT_EQ(c.EndingByte.asInt(), matched ? 4 : 0);
  }
}

TEST(ImportCompletion, SharedKeyLabelSumsIntoTheFirstKey) {
  Lines lines = {"One FILE,DRIVER('BTRIEVE'),PRE(ON)", "ByCode KEY(ON:Code)"};
  append(lines, field("Code STRING(5)"));
  append(lines, {"Two FILE,DRIVER('BTRIEVE'),PRE(TW)", "ByCode KEY(TW:Code,TW:Seq)"});
  append(lines, field("Code STRING(8)"));
  append(lines, field("Seq SHORT"));
  ImportLists l = readAndComplete(lines);
  ASSERT_EQ(l.KEYQ.records(), 2u);
  for (const auto& k : l.KEYQ) {
    SCOPED_TRACE(k.FileName.str());
    EXPECT_EQ(k.Length.asInt(), k.FileName == "One" ? 5 + 8 + 2 : 0);
  }
  // The components themselves keep their own field's length.
  std::vector<int> comps;
  for (const auto& c : l.KEYFLDQ) comps.push_back(int(c.Length.asInt()));
  EXPECT_EQ(comps, (std::vector<int>{5, 8, 2}));
}

TEST(ImportCompletion, FieldsOfTwoFilesWithOneLabelShareTheCount) {
  // Files are told apart by label too: the second "Dup" file's fields are
  // counted into the first one's record length and placed among its fields
  // by their numbers.
  Lines lines = {"Dup FILE,DRIVER('BTRIEVE'),PRE(D1)"};
  append(lines, field("A LONG"));
  append(lines, field("C BYTE"));
  append(lines, {"Dup FILE,DRIVER('BTRIEVE'),PRE(D2)"});
  append(lines, field("B SHORT"));
  ImportLists l = readAndComplete(lines);
  EXPECT_EQ(l.FILEQ.at(1).Length.asInt(), 7);
  EXPECT_EQ(l.FILEQ.at(2).Length.asInt(), 0);
  // A and B are both field 1 of "Dup", B second as read; C is field 2.
  std::vector<std::pair<std::string, int>> starts;
  for (const auto& f : l.FLDQ) starts.emplace_back(f.NameWithPrefix.str(), int(f.StartingByte.asInt()));
  EXPECT_EQ(starts, (std::vector<std::pair<std::string, int>>{{"D1:A", 1}, {"D2:B", 5}, {"D1:C", 7}}));
}

TEST(ImportCompletion, FieldsBeforeAnyFileCountFromZero) {
  // Their file name is blank, as is the working file name at the start, so
  // no change of file resets the next starting byte.
  Lines lines = field("Stray LONG");
  append(lines, {"Real FILE,DRIVER('BTRIEVE'),PRE(RE)"});
  append(lines, field("A LONG"));
  ImportLists l = readAndComplete(lines);
  ASSERT_NE(fieldNamed(l, ":Stray"), nullptr);
  EXPECT_EQ(fieldNamed(l, ":Stray")->StartingByte.asInt(), 0);
  EXPECT_EQ(fieldNamed(l, "RE:A")->StartingByte.asInt(), 1);
}

TEST(ImportCompletion, EmptyListsStayEmpty) {
  ImportLists l;
  EXPECT_TRUE(completeLists(l).ok);
  EXPECT_EQ(l.FILEQ.records() + l.KEYQ.records() + l.KEYFLDQ.records() + l.FLDQ.records(), 0u);
}

TEST(ImportCompletion, SumsTooBigForTheirFieldFail) {
  Lines lines = {"Wide FILE,DRIVER('BTRIEVE'),PRE(WI)"};
  for (int i = 0; i < 11; ++i) append(lines, field("F" + std::to_string(i) + " STRING(9999)"));
  ImportLists l;
  ImportTotals t;
  VectorLineSource src(lines);
  ASSERT_TRUE(readTxd(src, l, t).ok);
  auto out = completeLists(l);
  EXPECT_FALSE(out.ok);
  EXPECT_NE(out.problem.find("FILEQ:Length"), std::string::npos) << out.problem;
}

}  // namespace
}  // namespace mvek
