// `mvek generate` and `mvek show-source` through the program's command line,
// on a spec saved in the spec files of a small dictionary.
#include "generator/codegen/commands.h"

#include "generator/codegen/golden_files.h"
#include "generator/codegen/test_specs.h"
#include "generator/shell/command_table.h"
#include "generator/specs/persistence.h"
#include "runtime/ui/headless/headless.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace mvek {
namespace {

namespace fs = std::filesystem;
using codegentest::lineCount;
using codegentest::readAll;

struct Ran {
  int rc;
  std::string out, err;
};

// Runs the real command table in this process, with both streams captured, so a test sees the exit
// code and the text just as the command line would give them.
Ran mvekRun(std::vector<std::string> argv) {
  std::ostringstream out, err;
  int rc = runCommandLine(commandTable(), argv, out, err);
  return {rc, out.str(), err.str()};
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Each test starts from a newly saved CUSTLIST spec and an empty "out" directory. The dir member
// is constructed before SetUp runs, so the dictionary, the spec files and the relative output
// names all come after it.
class GeneratorCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    codegentest::writeDictionary();
    createMissingSpecFiles();
    {
      // The inner braces end this backend before a test calls mvekRun, because the commands run on
      // a headless backend themselves.
      rt::ui::headless::HeadlessBackend ui;  // a message on the way fails the set-up
      codegentest::SpecBuilder b;
      b.main("Customers").index("KeyCustNumber");
      for (const char* f : {"CustNumber", "LastName", "Balance"}) b.select("Customers", f);
      b.m.hdr().ReportId = "CUSTLIST";
      b.m.hdr().SourceFid1 = "out/CUST1.MVN";
      b.m.hdr().SourceFid2 = "out/CUST2.MVN";
      ASSERT_TRUE(saveSpec(b.m));
    }
    fs::create_directory("out");
  }
  // The stored spec's line count, read back through the spec files.
  int64_t storedLines() {
    // Loads into a new model, so the count can only come from what generate saved, not from a
    // model still in memory.
    rt::ui::headless::HeadlessBackend ui;
    SpecModel m;
    m.hdr().ReportId = "CUSTLIST";
    EXPECT_TRUE(loadSpec(m, nullptr));
    return m.hdr().LinesOfGeneratedCode.asInt();
  }

  fixture::InTempDir dir;
};

TEST_F(GeneratorCommands, GenerateWritesTheSpecsFilesAndStoresTheLineCount) {
  Ran r = mvekRun({"generate", "CUSTLIST"});
  ASSERT_EQ(r.rc, 0) << r.out << r.err;
  const int64_t lines = lineCount("out/CUST1.MVN") + lineCount("out/CUST2.MVN");
  EXPECT_GT(lines, 100);
  // The reported total covers both files together, and it is expected twice: after the clipboard
  // message and again ahead of the closing one.
  EXPECT_TRUE(has(r.out, "Wrote first file to clipboard.\n" + std::to_string(lines) + " lines generated.\n"));
  EXPECT_TRUE(has(r.out, std::to_string(lines) + " lines generated.\nOutput written to disk and\nto the Clipboard (2 files).\n"));
  EXPECT_EQ(storedLines(), lines);
  // These 40 characters stop just before the spec's description, which the show-source test
  // checks.
  EXPECT_EQ(readAll("out/CUST1.MVN").substr(0, 40), "!       Report From the Customers file: ");

  // The files are there now: No to "File Exists" unless told to overwrite.
  fs::remove("out/CUST2.MVN");
  // CUST1.MVN still exists, so the question is asked about it. CUST2.MVN was removed, so its
  // absence afterwards shows that No ended the run before the second file was written.
  Ran again = mvekRun({"generate", "CUSTLIST"});
  EXPECT_EQ(again.rc, 1);
  EXPECT_TRUE(has(again.out, "The output file you specified (out/CUST1.MVN)\nalready exists.  OK to overwrite?\n> No\n"))
      << again.out;
  EXPECT_FALSE(fs::exists("out/CUST2.MVN"));

  Ran overwrite = mvekRun({"generate", "CUSTLIST", "--overwrite"});
  EXPECT_EQ(overwrite.rc, 0) << overwrite.out;
  EXPECT_TRUE(has(overwrite.out, "> Yes\n"));
  EXPECT_TRUE(fs::exists("out/CUST2.MVN"));
}

TEST_F(GeneratorCommands, ShowSourcePrintsTheViewersList) {
  ASSERT_EQ(mvekRun({"generate", "CUSTLIST"}).rc, 0);
  Ran r = mvekRun({"show-source", "CUSTLIST"});
  ASSERT_EQ(r.rc, 0) << r.out << r.err;
  std::istringstream in(r.out);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // The 3 extra lines are separators around the files' own text: one opens the list, so the first
  // file starts at lines[1], and one of 105 characters closes it.
  ASSERT_EQ(int64_t(lines.size()), lineCount("out/CUST1.MVN") + lineCount("out/CUST2.MVN") + 3);
  EXPECT_EQ(lines.front().substr(39, 17), "DATA DECLARATIONS");
  EXPECT_EQ(lines[1], "!       Report From the Customers file: Test report");
  EXPECT_EQ(lines.back(), "!" + std::string(104, '*'));
}

TEST_F(GeneratorCommands, RefusalsAndFailedChecks) {
  struct Case {
    std::vector<std::string> argv;
    int rc;
    const char* printed;  // in out (messages) or err (usage)
  };
  // The first two cases fail while the arguments are read, which gives kUsageError. The last two
  // get past that and return 1: one spec does not exist, and the other loads but has no generated
  // file yet, since this test has not run generate successfully.
  const std::vector<Case> cases = {
      {{"generate"}, kUsageError, "the spec's ID is required"},
      {{"generate", "CUSTLIST", "--force"}, kUsageError, "unknown option --force"},
      {{"generate", "NOSUCHSPEC"}, 1, "While getting the Report Spec Master record..."},
      {{"show-source", "CUSTLIST"}, 1, "While opening the first source code file (out/CUST1.MVN)..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argv.back());
    Ran r = mvekRun(c.argv);
    EXPECT_EQ(r.rc, c.rc);
    EXPECT_TRUE(has(r.out + r.err, c.printed)) << r.out << r.err;
  }

  // A spec the checks refuse: each failing check on its line, nothing written.
  {
    rt::ui::headless::HeadlessBackend ui;
    SpecModel m;
    m.hdr().ReportId = "CUSTLIST";
    ASSERT_TRUE(loadSpec(m, nullptr));
    // The empty index name and the equal file IDs each account for one line of the output expected
    // below.
    m.hdr().IndexName = "";
    m.hdr().SourceFid2 = m.hdr().SourceFid1;
    m.hdr().SuppressExportOption = 0;
    std::ostringstream shown;
    // CUSTLIST is already stored, so this save may ask before replacing it, unlike the first save
    // in SetUp; Yes lets it through.
    ui.answerOnConsole({[](const rt::ui::MessageRequest&) { return rt::ui::Yes; }, {}}, shown);
    ASSERT_TRUE(saveSpec(m));  // over the stored one
  }
  Ran r = mvekRun({"generate", "CUSTLIST"});
  EXPECT_EQ(r.rc, 1);
  // Compared whole rather than searched, so an additional failing check or a stray message would
  // fail the test too.
  EXPECT_EQ(r.out, "Output source file IDs cannot be same\nNo main file index specified\n");
  EXPECT_FALSE(fs::exists("out/CUST1.MVN"));
}

}  // namespace
}  // namespace mvek
