#include "generator/ddf/writer.h"

#include "generator/ddf/dictionary_fixture.h"
#include "generator/store/ddf_records.h"
#include "runtime/files/file.h"
#include "runtime/files/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mvek {
namespace {

using fixture::FieldSpec;
using fixture::FileSpec;
using fixture::KeySpec;
using fixture::rawByte;
using fixture::rawRecords;
using fixture::rawShort;
using fixture::rawText;

std::string pad(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

struct Outcome {
  std::vector<std::string> messages;
  DdfTotals totals;
  DdfOutcome outcome;
};

// Writes the DDFs for every BTRIEVE file (the list as the window fills it)
// or for a hand-made list.
Outcome writeAll(std::string_view location, SelectionList* given = nullptr) {
  Outcome r;
  DdfHooks hooks{[&r](const std::string& t) { r.messages.push_back(t); }, {}};
  SelectionList list;
  if (given) {
    list = *given;
  } else {
    int64_t n = 0;
    EXPECT_TRUE(fillSelection(list, n, hooks));
  }
  r.outcome = writeDdfFiles(list, location, r.totals, hooks);
  return r;
}

// One FIELD.DDF record as read back from the bytes at Part offsets.
struct XeRow {
  int recordNo, file;
  std::string name;
  int type, offset, length, places, flags;
  friend bool operator==(const XeRow&, const XeRow&) = default;
  friend std::ostream& operator<<(std::ostream& o, const XeRow& r) {
    return o << "{" << r.recordNo << "," << r.file << ",'" << r.name << "'," << r.type << "," << r.offset << ","
              << r.length << "," << r.places << "," << r.flags << "}";
  }
};
std::vector<XeRow> fieldDdfRows() {
  std::vector<XeRow> out;
  for (const auto& rec : rawRecords(kFieldDdfName, 32))
    out.push_back({rawShort(rec, 0), rawShort(rec, 2), std::string(rt::trimRight(rawText(rec, 4, 20))),
                   rawByte(rec, 24), rawShort(rec, 25), rawShort(rec, 27), rawByte(rec, 29), rawShort(rec, 30)});
  return out;
}

struct XiRow {
  int file, field, number, part, flags;
  friend bool operator==(const XiRow&, const XiRow&) = default;
  friend std::ostream& operator<<(std::ostream& o, const XiRow& r) {
    return o << "{" << r.file << "," << r.field << "," << r.number << "," << r.part << "," << r.flags << "}";
  }
};

class DdfWriter : public ::testing::Test {
 protected:
  fixture::InTempDir dir_;
};

TEST_F(DdfWriter, FieldIdentifiersRunAcrossFilesWithGroupsAndIndexNames) {
  fixture::writeDictionary({
      {"Customers", "CUS", "BTRIEVE",
       {{"Name", "STRING", 10}, {"Address", "GROUP", 0}, {"Id", "LONG", 4}, {"Amount", "PDECIMAL", 4, 2},
        {"Balance", "DECIMAL", 5, 2}},
       {{"KeyId", false, {"Id"}}, {"KeyName", true, {"Name", "Id"}}}},
      {"Notes", "NOT", "DOS", {{"Text", "STRING", 80}}, {}},
      {"Orders", "ORD", "Btrieve", {{"No", "SHORT", 2}, {"When", "DATE", 4}}, {{"KeyNo", false, {"No"}}}},
  });
  Outcome r = writeAll("C:\\DATA");
  EXPECT_EQ(r.outcome.run, DdfRun::Finished);

  const std::vector<XeRow> want = {
      {1, 1, "Name", 0, 0, 10, 0, 0},
      // 2 is the GROUP's, used up without a record
      {3, 1, "Id", 1, 10, 4, 0, 0},
      {4, 1, "Amount", 5, 14, 4, 2, 0},
      {5, 1, "Balance", 0, 18, 5, 2, 0},
      {6, 1, "KeyId", 255, 1, 0, 0, 0},
      {7, 1, "KeyName", 255, 2, 0, 0, 0},
      {8, 3, "No", 1, 0, 2, 0, 0},
      {9, 3, "When", 3, 2, 4, 0, 0},
      {10, 3, "KeyNo", 255, 1, 0, 0, 0},
  };
  EXPECT_EQ(fieldDdfRows(), want);

  const std::vector<std::string> messages = {
      "File=" + pad("Customers", 40) + "|Field=" + pad("Balance", 40) + "|Invalid data type (33)",
      kDdfFinished,
  };
  EXPECT_EQ(r.messages, messages);
  EXPECT_EQ(r.totals.Files.asInt(), 2);
  EXPECT_EQ(r.totals.Fields.asInt(), 9);
  EXPECT_EQ(r.totals.Indexes.asInt(), 4);
}

TEST_F(DdfWriter, EveryTypeGetsItsCodeAndUnknownOnesAMessage) {
  struct Case {
    const char* type;
    int code;
    bool reported;
  };
  const std::vector<Case> cases = {
      {"STRING", 0, false},  {"BYTE", 0, false},    {"SHORT", 1, false},   {"LONG", 1, false},
      {"DATE", 3, false},    {"TIME", 4, false},    {"PDECIMAL", 5, false}, {"PSTRING", 10, false},
      {"CSTRING", 11, false}, {"MEMO", 12, false},  {"DECIMAL", 0, true},  {"USHORT", 0, true},
      {"REAL", 0, true},     {"string", 0, true},   // compared with its case
  };
  FileSpec f{"Types", "TYP", "BTRIEVE", {}, {}};
  for (size_t i = 0; i < cases.size(); ++i) f.fields.push_back({"F" + std::to_string(i), cases[i].type, 2});
  fixture::writeDictionary({f});
  Outcome r = writeAll("C:\\DATA");

  auto rows = fieldDdfRows();
  ASSERT_EQ(rows.size(), cases.size());
  std::vector<std::string> reported;
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].type);
    EXPECT_EQ(rows[i].type, cases[i].code);
    if (cases[i].reported) reported.push_back(rows[i].name);
  }
  ASSERT_EQ(r.messages.size(), reported.size() + 1);
  for (size_t i = 0; i < reported.size(); ++i)
    EXPECT_EQ(r.messages[i], "File=" + pad("Types", 40) + "|Field=" + pad(reported[i], 40) + "|Invalid data type (33)");
  EXPECT_EQ(r.messages.back(), kDdfFinished);
}

TEST_F(DdfWriter, FileRecordsAtTheirOffsets) {
  fixture::writeDictionary({
      {"Customers", "CUS", "BTRIEVE", {{"Name", "STRING", 10}}, {}},
      {"ALabelOfMoreThanTwentyCharacters", "LNG", "BTRIEVE", {{"Name", "STRING", 10}}, {}},
  });
  writeAll("c:\\data");
  auto recs = rawRecords(kFileDdfName, 97);
  ASSERT_EQ(recs.size(), 2u);
  // In file-name order: the long label sorts first.
  EXPECT_EQ(rawShort(recs[0], 0), 2);
  EXPECT_EQ(rawText(recs[0], 2, 20), "ALabelOfMoreThanTwen");
  EXPECT_EQ(rawText(recs[0], 22, 64), pad("C:\\DATA\\ALABELOF.DAT", 64));
  EXPECT_EQ(rawShort(recs[1], 0), 1);
  EXPECT_EQ(rawText(recs[1], 2, 20), pad("Customers", 20));
  EXPECT_EQ(rawText(recs[1], 22, 64), pad("C:\\DATA\\CUSTOMER.DAT", 64));
  EXPECT_EQ(rawByte(recs[1], 86), 0);
  EXPECT_EQ(rawText(recs[1], 87, 10), pad("", 10));
}

TEST_F(DdfWriter, IndexSegmentsCarryTheirOwnKeysDuplicatesFlag) {
  // Key 1 of the first file is unique, key 1 of the second allows
  // duplicates: each file's segments take the flag of their own key.
  fixture::writeDictionary({
      {"Alpha", "ALP", "BTRIEVE", {{"A", "STRING", 4}, {"B", "LONG", 4}}, {{"KeyAB", false, {"A", "B"}}}},
      {"Beta", "BET", "BTRIEVE", {{"C", "STRING", 4}}, {{"KeyC", true, {"C"}}, {"KeyC2", false, {"C"}}}},
  });
  writeAll("C:\\DATA");
  std::vector<XiRow> got;
  for (const auto& rec : rawRecords(kIndexDdfName, 10))
    got.push_back({rawShort(rec, 0), rawShort(rec, 2), rawShort(rec, 4), rawShort(rec, 6), rawShort(rec, 8)});
  const std::vector<XiRow> want = {{1, 1, 1, 1, 0}, {1, 1, 1, 2, 0}, {2, 1, 1, 1, 1}, {2, 2, 2, 1, 0}};
  EXPECT_EQ(got, want);
}

TEST_F(DdfWriter, NamesAlikeInTwentyCharactersFailWithTheLimitMessage) {
  fixture::writeDictionary({{"Customers", "CUS", "BTRIEVE",
                             {{"CustomerMailingAddress1", "STRING", 30},
                              {"CustomerMailingAddress2", "STRING", 30},
                              {"Zip", "STRING", 5}},
                             {}}});
  Outcome r = writeAll("C:\\DATA");
  ASSERT_EQ(r.messages.size(), 2u);
  EXPECT_EQ(r.messages[0], "While adding a record to the Fields file...|File no=1|Field=" +
                               pad("CustomerMailingAddress2", 40) + "|" + rt::errorTextOf(rt::err::DuplicateKey) +
                               "|This is most often caused by the fact|DDF files limit dataname to 20 bytes.|"
                               "Cut down the size of the data name.");
  EXPECT_EQ(r.messages[1], kDdfFinished);
  // The run goes on: the field after it is written with its own identifier.
  auto rows = fieldDdfRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].name, "Zip");
  EXPECT_EQ(rows[1].recordNo, 3);
}

TEST_F(DdfWriter, NothingSelectedStillWritesThreeEmptyFiles) {
  fixture::writeDictionary({{"Customers", "CUS", "BTRIEVE", {{"Name", "STRING", 10}}, {{"K", false, {"Name"}}}}});
  writeAll("C:\\DATA");  // leaves three files with records
  for (const char* name : {kFileDdfName, kFieldDdfName, kIndexDdfName}) ASSERT_GT(std::filesystem::file_size(name), 0u);

  struct Case {
    const char* what;
    std::vector<FileSpec> dictionary;
    bool deselectAll;
  };
  const std::vector<Case> cases = {
      {"no BTRIEVE files", {{"Notes", "NOT", "DOS", {{"Text", "STRING", 10}}, {}}}, false},
      {"every entry N", {{"Customers", "CUS", "BTRIEVE", {{"Name", "STRING", 10}}, {{"K", false, {"Name"}}}}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fixture::writeDictionary(c.dictionary);
    SelectionList list;
    int64_t n = 0;
    ASSERT_TRUE(fillSelection(list, n, {}));
    if (c.deselectAll)
      for (auto& e : list) e.Selected = "N";
    Outcome r = writeAll("C:\\DATA", &list);
    EXPECT_EQ(r.outcome.run, DdfRun::Finished);
    EXPECT_EQ(r.messages, std::vector<std::string>{kDdfFinished});
    for (auto [name, size] : {std::pair{kFileDdfName, sizeof(FileDdfRec)}, {kFieldDdfName, sizeof(FieldDdfRec)},
                              {kIndexDdfName, sizeof(IndexDdfRec)}}) {
      ASSERT_TRUE(std::filesystem::exists(name)) << name;
      EXPECT_TRUE(rawRecords(name, size).empty()) << name;
    }
  }
}

// The three DDF files as bytes, and every other file in the directory
// besides the metafiles (a temporary file left behind would show there).
struct DiskState {
  std::map<std::string, std::string> ddf;
  std::vector<std::string> others;
  friend bool operator==(const DiskState&, const DiskState&) = default;
};
DiskState diskState() {
  DiskState d;
  for (const auto& e : std::filesystem::directory_iterator(".")) {
    std::string name = e.path().filename().string();
    if (name.ends_with(".qzl")) continue;
    if (name == kFileDdfName || name == kFieldDdfName || name == kIndexDdfName) {
      std::ifstream in(name, std::ios::binary);
      d.ddf[name] = std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    } else {
      d.others.push_back(name);
    }
  }
  return d;
}

const std::vector<FileSpec> kBefore = {
    {"Customers", "CUS", "BTRIEVE", {{"Name", "STRING", 10}, {"Id", "LONG", 4}}, {{"KeyId", false, {"Id"}}}}};
const std::vector<FileSpec> kAfter = {
    {"Orders", "ORD", "BTRIEVE", {{"No", "SHORT", 2}, {"When", "DATE", 4}, {"Total", "PDECIMAL", 5, 2}},
     {{"KeyNo", false, {"No"}}, {"KeyWhen", true, {"When", "No"}}}}};

// A run that ends half-way keeps the previous set.
TEST_F(DdfWriter, AFileMissingFromTheMetafileEndsTheRunAndKeepsThePreviousSet) {
  fixture::writeDictionary(kBefore);
  ASSERT_TRUE(writeAll("C:\\DATA").outcome.clean());
  const DiskState before = diskState();
  ASSERT_EQ(before.ddf.size(), 3u);

  SelectionList list;
  list.buf.Selected = "Y";
  for (const char* name : {"Customers", "Ghost"}) {
    list.buf.FileName = name;
    list.add();
  }
  Outcome r = writeAll("C:\\DATA", &list);
  EXPECT_EQ(r.outcome.run, DdfRun::Ended);
  EXPECT_FALSE(r.outcome.replaced);
  const std::string notFound = rt::errorTextOf(rt::err::RecordNotFound);
  // Skipped in the FILE.DDF step, fatal in the FIELD.DDF step: no closing
  // message.
  const std::vector<std::string> want = {"While getting File Metafile record...|" + notFound,
                                         "While getting the Files Metafile...|" + notFound};
  EXPECT_EQ(r.messages, want);
  EXPECT_EQ(diskState(), before);
}

// A DDF file held open elsewhere (a browse of it) cannot be replaced: the
// run says so in the step's open message, still ends with its closing
// message, and leaves all three files as they were; once the file is free
// the next run replaces the set.
TEST_F(DdfWriter, AFileHeldOpenElsewhereKeepsThePreviousSet) {
  fixture::writeDictionary(kBefore);
  ASSERT_TRUE(writeAll("C:\\DATA").outcome.clean());
  const DiskState before = diskState();
  fixture::writeDictionary(kAfter);

  struct Case {
    const char* target;
    const rt::Layout& layout;
    const char* message;
  };
  const Case cases[] = {
      {kFileDdfName, fileDdfLayout(), "While opening FILE.DDF ...|"},
      {kFieldDdfName, fieldDdfLayout(), "While opening FIELD.DDF ...|"},
      {kIndexDdfName, indexDdfLayout(), "While opening INDEX.DDF ...|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    std::vector<char> buffer(c.layout.size);
    rt::File browse(c.layout, buffer.data(), rt::Driver::Btrieve, c.target);
    ASSERT_TRUE(browse.open(rt::ReadWriteDenyNone));
    Outcome r = writeAll("C:\\DATA");
    EXPECT_EQ(r.outcome.run, DdfRun::Finished);
    EXPECT_FALSE(r.outcome.replaced);
    EXPECT_FALSE(r.outcome.clean());
    EXPECT_EQ(r.messages, (std::vector<std::string>{c.message + std::string(rt::errorTextOf(rt::err::AccessDenied)),
                                                    kDdfFinished}));
    EXPECT_EQ(diskState(), before);
  }

  Outcome r = writeAll("C:\\DATA");
  EXPECT_TRUE(r.outcome.clean());
  EXPECT_EQ(diskState().others, std::vector<std::string>{});
  EXPECT_EQ(fieldDdfRows().at(0).name, "No");
  EXPECT_EQ(rawRecords(kIndexDdfName, 10).size(), 3u);
}

// A process killed while it writes, in any of the three steps, leaves the
// previous three files byte for byte.
TEST_F(DdfWriter, AProcessKilledWhileWritingLeavesThePreviousSet) {
  fixture::writeDictionary(kBefore);
  ASSERT_TRUE(writeAll("C:\\DATA").outcome.clean());
  DiskState before = diskState();
  fixture::writeDictionary(kAfter);

  struct Case {
    const char* when;
    std::function<bool(const DdfTotals&)> killNow;
  };
  const Case cases[] = {
      {"in FILE.DDF", [](const DdfTotals& t) { return t.Files.asInt() == 1; }},
      {"in FIELD.DDF", [](const DdfTotals& t) { return t.Fields.asInt() == 2; }},
      {"in INDEX.DDF", [](const DdfTotals& t) { return t.Indexes.asInt() == 2; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      SelectionList list;
      int64_t n = 0;
      fillSelection(list, n, {});
      DdfTotals totals;
      writeDdfFiles(list, "C:\\DATA", totals, {{}, [&] {
                                                   if (c.killNow(totals)) ::raise(SIGKILL);
                                                 }});
      ::_exit(0);  // not killed: the test sees an exit instead of the signal
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer was not killed";
    DiskState after = diskState();
    EXPECT_EQ(after.ddf, before.ddf);
    // What the dead process had written lies under its temporary names.
    for (const auto& name : after.others) EXPECT_NE(name.find(".DDF.~"), std::string::npos) << name;
    for (const auto& name : after.others) std::filesystem::remove(name);
  }
}

TEST_F(DdfWriter, LabelsBeyondThirtyCharactersGetOnlyIndexNames) {
  const std::string label = "ACustomerFileWithAVeryLongLabelIndeed";  // 37 characters
  fixture::writeDictionary({{label, "LNG", "BTRIEVE", {{"Name", "STRING", 10}}, {{"KeyName", false, {"Name"}}}}});
  writeAll("C:\\DATA");
  EXPECT_EQ(fieldDdfRows(), (std::vector<XeRow>{{1, 1, "KeyName", 255, 1, 0, 0, 0}}));
}

TEST_F(DdfWriter, NumbersBeyondSixteenBitsKeepTheirLowBits) {
  // A 40000-byte field puts the next one at offset 40000, more than a
  // SHORT holds: the run finishes and the offset keeps its low 16 bits.
  fixture::writeDictionary({{"Big", "BIG", "BTRIEVE", {{"Blob", "STRING", 40000}, {"After", "LONG", 4}}, {}}});
  Outcome r = writeAll("C:\\DATA");
  EXPECT_EQ(r.outcome.run, DdfRun::Finished);
  auto rows = fieldDdfRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].length, int16_t(40000));
  EXPECT_EQ(uint16_t(rows[1].offset), 40000);
}

TEST(DdfLocation, AcceptedTextAndDataFileNames) {
  struct Case {
    const char* typed;
    const char* stored;
  };
  const std::vector<Case> cases = {
      {"C:\\DATA\\", "C:\\DATA"},
      {"C:\\DATA", "C:\\DATA"},
      {"C:\\MY DATA\\", "C:\\MY DATA\\"},  // not shortened when it holds a blank
      {"C:\\A\\ B", "C:\\A  B"},           // the text up to the first blank ends in '\'
      {"\\", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    rt::String<64> loc(c.typed);
    acceptLocation(loc);
    EXPECT_EQ(loc.str(), c.stored) << c.typed;
  }
  EXPECT_EQ(dataFileLocation("C:\\DATA", "Customers"), "C:\\DATA\\CUSTOMER.DAT");
  EXPECT_EQ(dataFileLocation("d:\\x  ", "ab  cdefgh"), "D:\\X\\AB  CDEF.DAT");
  const std::string deep(70, 'p');
  EXPECT_EQ(dataFileLocation(deep, "Customers"), std::string(64, 'P'));
}

// The disk fills up while FIELD.DDF is written: every add that does not fit
// is refused as quickly as the first one (the run ends in seconds, not
// minutes), and the previous set stays whole, with nothing left behind.
TEST_F(DdfWriter, AFullDiskEndsTheRunQuicklyAndKeepsThePreviousSet) {
  rt::testing::SmallDisk disk;
  if (!disk.mount(24 << 20)) GTEST_SKIP() << disk.why();
  struct Cwd {
    std::filesystem::path old = std::filesystem::current_path();
    ~Cwd() { std::filesystem::current_path(old); }
  } cwd;
  std::filesystem::current_path(disk.path(""));
  fixture::writeDictionary(kBefore);
  ASSERT_TRUE(writeAll("C:\\DATA").outcome.clean());
  const DiskState before = diskState();
  std::vector<FileSpec> wide;
  for (int f = 1; f <= 40; ++f) {
    wide.push_back({"Wide" + std::to_string(f), "W" + std::to_string(f), "BTRIEVE", {}, {{"KeyF1", false, {"F1"}}}});
    for (int i = 1; i <= 200; ++i) wide.back().fields.push_back({"F" + std::to_string(i), "STRING", 1});
  }
  fixture::writeDictionary(wide);
  disk.fill(640 << 10);  // about half of the new FIELD.DDF fits

  auto start = std::chrono::steady_clock::now();
  Outcome r = writeAll("C:\\DATA");
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_FALSE(r.outcome.replaced);
  EXPECT_GT(r.outcome.failures, 1000);
  EXPECT_GT(r.totals.Fields.asInt(), 1000);
  EXPECT_LT(seconds, 30.0) << r.outcome.failures << " refused adds";
  // Adds fail for the full disk; INDEX.DDF cannot even be created (its
  // first page does not fit), so its adds find it not open.
  const std::string full = rt::errorTextOf(rt::err::DiskFull), notOpen = rt::errorTextOf(rt::err::FileNotOpen);
  EXPECT_TRUE(std::all_of(r.messages.begin(), r.messages.end() - 1, [&](const std::string& m) {
    return m.ends_with(full) || m == "While adding a record to the Index file...|" + notOpen;
  })) << r.messages.front();
  EXPECT_TRUE(std::count(r.messages.begin(), r.messages.end(), "While opening INDEX.DDF ...|" + full) == 1);
  disk.unfill();
  DiskState after = diskState();
  std::erase(after.others, ".filler");
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace mvek
