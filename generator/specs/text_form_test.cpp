// The spec jobs of the command line and the text form they read and write.
#include "generator/specs/commands.h"
#include "generator/specs/persistence.h"
#include "generator/specs/text_form.h"

#include "generator/shell/builtin_commands.h"
#include "generator/specs/test_support.h"
#include "runtime/data/fields.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace mvek {
namespace {

namespace fs = std::filesystem;

// Runs the spec jobs through the command line in a temporary directory and judges them by return
// code, printed text and the raw records left in the spec files. storeRichSpec saves a filled
// spec, run dispatches an argument list through the fixture's table, and storedRecords takes the
// snapshot compared before and after. JSON travels as files, handled in binary so that the text
// checked is the text on disk. An export must import to the same bytes, and a refused import must
// leave the records as they were.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
void writeFile(const fs::path& p, std::string_view text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// Headers, then detail records.
std::vector<std::string> storedRecords() {
  // stored() adds nothing for a file it cannot open, so a missing file and an empty one look alike
  // in the snapshot.
  auto s = spectest::stored();
  s.masters.insert(s.masters.end(), s.details.begin(), s.details.end());
  return s.masters;
}

class SpecCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    spectest::writeSmallDictionary();
    createMissingSpecFiles();
    RM = VekMasterRec{};
  }
  struct Run {
    int rc;
    std::string out, err;
  };
  Run run(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    // The directory is put back after the command, so that a relative name such as rich.json still
    // means the same file in the next step even if the command moved elsewhere.
    const fs::path here = fs::current_path();
    int rc = runCommandLine(table, args, out, err);
    fs::current_path(here);
    return {rc, out.str(), err.str()};
  }
  // A failed ASSERT here leaves this helper and not the calling test, which then goes on without
  // the stored spec.
  void storeRichSpec(const char* id) {
    MetafileSet meta;
    ASSERT_TRUE(meta.open());
    SpecModel m;
    // fillSpec sets just part of the header; blanking it first keeps values of a spec stored
    // earlier, such as RICH before OTHER, from carrying over.
    m.hdr() = VekMasterRec{};
    spectest::fillSpec(m, meta.files(), id);
    ASSERT_TRUE(saveSpec(m));
  }

  fixture::InTempDir dir;
  std::vector<Command> table = {
      {"dump", "LABEL", "dump", dumpCommand},
      {"spec list", "", "list", specListCommand},
      {"spec export", "ID FILE.json", "export", specExportCommand},
      {"spec import", "FILE.json [--replace]", "import", specImportCommand},
  };
};

TEST_F(SpecCommands, ExportThenImportGivesBackTheSameRecords) {
  storeRichSpec("RICH");
  storeRichSpec("OTHER");
  const auto before = storedRecords();
  auto r = run({"spec", "export", "RICH", "rich.json"});
  ASSERT_EQ(r.rc, 0) << r.err;
  const std::string json = readFile("rich.json");
  EXPECT_NE(json.find("\"RM:ReportId\": \"RICH\""), std::string::npos);
  EXPECT_NE(json.find("\"RM:PaperWidth\": 8.50"), std::string::npos);
  EXPECT_NE(json.find("\"RM:Description\": \"Balances \\\"by\\\" state\""), std::string::npos);
  // The date is stamped by the save, not set by fillSpec, so the check stops at the century.
  EXPECT_NE(json.find("\"RM:DateCreated\": \"20"), std::string::npos);
  EXPECT_NE(json.find("\"RM:DateLastModified\""), std::string::npos);
  EXPECT_NE(json.find("\"SFQ:PrtPos\": 4321"), std::string::npos);
  EXPECT_NE(json.find("\"TLQ:CaptionPrtPos\": -1.25"), std::string::npos);
  EXPECT_NE(json.find("\"AFQ\": ["), std::string::npos);

  // Replacing the stored spec with its own export changes no byte.
  r = run({"spec", "import", "rich.json", "--replace"});
  ASSERT_EQ(r.rc, 0) << r.err << r.out;
  EXPECT_EQ(storedRecords(), before);

  // Into empty spec files: RICH's records and nothing else.
  for (const char* f : {kVekMasterName, kVekDetailName, kVekSetupName}) fs::remove(f);
  r = run({"spec", "import", "rich.json"});
  ASSERT_EQ(r.rc, 0) << r.err << r.out;
  EXPECT_EQ(r.out, "RICH stored\n");
  std::vector<std::string> rich;
  // ReportId is the first field of both layouts, padded to 12 characters: RICH and eight blanks.
  // One prefix test thus picks headers and details, and a longer ID starting with RICH would not
  // match.
  for (const auto& rec : before)
    if (rec.compare(0, 12, "RICH        ") == 0) rich.push_back(rec);
  // Guards against a filter that matches next to nothing: four selected and twelve sort fields
  // alone give sixteen detail records.
  EXPECT_GT(rich.size(), 10u);
  EXPECT_EQ(storedRecords(), rich);
}

TEST_F(SpecCommands, ImportAsksBeforeReplacing) {
  storeRichSpec("RICH");
  ASSERT_EQ(run({"spec", "export", "RICH", "rich.json"}).rc, 0);
  std::string json = readFile("rich.json");
  const std::string title = "Customer balances by state";
  // Should the title be absent, find gives npos and replace throws std::out_of_range, so the test
  // cannot go on with an unedited file.
  json.replace(json.find(title), title.size(), "Changed title");
  writeFile("rich.json", json);
  const auto before = storedRecords();
  auto r = run({"spec", "import", "rich.json"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.out.find("There is already a report\nspec on file with that ID.\nOK to replace?\n> No"), std::string::npos)
      << r.out;
  EXPECT_EQ(storedRecords(), before);
  r = run({"spec", "import", "rich.json", "--replace"});
  ASSERT_EQ(r.rc, 0) << r.out << r.err;
  r = run({"spec", "list"});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, "RICH\tSales\tCustomers\tBalances \"by\" state\t412\n");
  SpecModel m;
  VekMasterRec h;
  // The spec is read into a header of its own, found by the ID set below, so the title checked
  // comes from the file and not from RM.
  m.header = &h;
  h.ReportId = "RICH";
  std::string error;
  ASSERT_TRUE(readStoredSpec(m, error)) << error;
  EXPECT_EQ(h.ReportTitle, "Changed title");
}

TEST_F(SpecCommands, BadFilesAreRefusedNamingTheKey) {
  storeRichSpec("RICH");
  const auto before = storedRecords();
  ASSERT_EQ(run({"spec", "export", "RICH", "good.json"}).rc, 0);
  const std::string good = readFile("good.json");
  struct Case {
    const char* what;
    std::string text;
    const char* message;
  };
  // List entries count from 1 in the messages. LinesOfGeneratedCode is three packed bytes, five
  // digits and a sign, so the six digits of 123456 do not fit; 8.505 has three places for a field
  // of two and is refused, not rounded.
  const Case cases[] = {
      {"unknown list", R"({"VekMaster": {"RM:ReportId": "NEW"}, "XYZQ": []})", "XYZQ: unknown key"},
      {"unknown field", R"({"VekMaster": {"RM:ReportId": "NEW", "RM:Colour": 1}})", "VekMaster RM:Colour: unknown key"},
      {"field of another list", R"({"VekMaster": {"RM:ReportId": "NEW"}, "SFQ": [{"AFQ:FileNo": 1}]})",
       "SFQ[1] AFQ:FileNo: unknown key"},
      {"text too long", R"({"VekMaster": {"RM:ReportId": "THIRTEENCHARS"}})",
       "VekMaster RM:ReportId: text longer than the field's 12 characters"},
      {"too many digits", R"({"VekMaster": {"RM:ReportId": "NEW", "RM:LinesOfGeneratedCode": 123456}})",
       "VekMaster RM:LinesOfGeneratedCode: 123456 has too many digits for the field"},
      {"too many places", R"({"VekMaster": {"RM:ReportId": "NEW", "RM:PaperWidth": 8.505}})",
       "VekMaster RM:PaperWidth: 8.505 has more than the field's 2 decimal places"},
      {"number for text", R"({"VekMaster": {"RM:ReportId": 12}})",
       "VekMaster RM:ReportId: expected text, found a number"},
      {"text that is no number", R"({"VekMaster": {"RM:ReportId": "NEW"}, "SKQ": [{"SKQ:SortLevel": "two"}]})",
       "SKQ[1] SKQ:SortLevel: not a number: two"},
      {"object for a list", R"({"VekMaster": {"RM:ReportId": "NEW"}, "RSQ": {}})", "RSQ: expected a list, found an object"},
      {"no such date", R"({"VekMaster": {"RM:ReportId": "NEW", "RM:DateCreated": "2026-02-30"}})",
       "VekMaster RM:DateCreated: not a date of the form YYYY-MM-DD: 2026-02-30"},
      {"key twice", R"({"VekMaster": {"RM:ReportId": "NEW", "RM:ReportId": "NEW2"}})", "RM:ReportId: given twice"},
      {"not JSON at all", "report spec\n", "not valid JSON: "},
      {"truncated", good.substr(0, good.size() / 2), "not valid JSON: "},
      {"not an object", "[1, 2]", "expected an object, found a list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile("bad.json", c.text);
    // --replace rules out the question about an existing spec as the reason for return code 1.
    auto r = run({"spec", "import", "bad.json", "--replace"});
    EXPECT_EQ(r.rc, 1);
    // rfind at position 0 tests for a prefix, which leaves the rest of the message open, such as
    // the details after "not valid JSON: ".
    EXPECT_EQ(r.err.rfind(std::string("mvek spec import: bad.json: ") + c.message, 0), 0u) << r.err;
    EXPECT_EQ(storedRecords(), before);
  }
  // Numbers as decimal strings, missing fields and lists: taken.
  writeFile("ok.json", R"({"VekMaster": {"RM:ReportId": "NEW", "RM:PaperWidth": "8.50"}, "RSQ": [{"RSQ:FieldName": "Name"}]})");
  auto r = run({"spec", "import", "ok.json"});
  ASSERT_EQ(r.rc, 0) << r.err << r.out;
  SpecModel m;
  VekMasterRec h;
  m.header = &h;
  h.ReportId = "NEW";
  std::string error;
  ASSERT_TRUE(readStoredSpec(m, error)) << error;
  EXPECT_EQ(h.PaperWidth.get().str(2), "8.50");
  EXPECT_TRUE(h.MainFile.blank());
  ASSERT_EQ(m.RuntimeSortsQ.records(), 1u);
  EXPECT_TRUE(m.RuntimeSortsQ.at(1).FileName.blank());
  EXPECT_EQ(m.SelectedFieldsQ.records(), 0u);
  EXPECT_NE(rt::fromDateField(h.DateCreated), 0);  // a new spec is stamped
}

TEST_F(SpecCommands, ExportOfAMissingSpecAndDumps) {
  auto r = run({"spec", "export", "NOPE", "x.json"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.err.find("NOPE"), std::string::npos) << r.err;
  // A failed export must not leave a file behind.
  EXPECT_FALSE(fs::exists("x.json"));
  storeRichSpec("RICH");
  for (const char* label : {"VekMaster", "VekDetail", "VekSetup"}) {
    SCOPED_TRACE(label);
    r = run({"dump", label});
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_FALSE(r.out.empty());
  }
  r = run({"dump", "VekMaster"});
  EXPECT_NE(r.out.find("RICH"), std::string::npos);
}

}  // namespace
}  // namespace mvek
