/*
 * Runs the whole generation against real files in a temporary directory. The fixture builds a
 * small Customers spec and supplies hooks that record messages, questions and saves, so a test can
 * check what the user would have been told as well as what was written. A headless backend stands
 * in for the clipboard. The cases cover the normal run, a refused overwrite, default and long
 * names, files that cannot be made, and very large output.
 */
#include "generator/codegen/driver.h"

#include "generator/codegen/field_layout.h"
#include "generator/codegen/golden_files.h"
#include "generator/codegen/test_specs.h"
#include "runtime/ui/dialogs.h"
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
using codegentest::SpecBuilder;

// Binary mode keeps the CR LF in the text as given, so a later comparison with readAll sees the
// same bytes on every platform.
void writeFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

class Driver : public ::testing::Test {
 protected:
  void SetUp() override {
    // The dictionary is written to the working directory, which the dir member has already
    // switched to the temporary one, and it must exist before the builder looks up fields.
    codegentest::writeDictionary();
    // The rules are set outside the fixture object and would outlive it, so TearDown clears them
    // for the next test.
    installFieldLayoutRules();
    builder = std::make_unique<SpecBuilder>();
    builder->main("Customers").index("KeyCustNumber");
    for (const char* f : {"CustNumber", "LastName", "Balance"}) builder->select("Customers", f);
    hooks.say = [this](const std::string& t) { said.push_back(t); };
    hooks.overwrite = [this](const std::string& file) {
      asked.push_back(file);
      return overwriteAnswer;
    };
    hooks.save = [this](SpecModel& m) {
      // Keeps the count as it stands at the moment of the save. The header alone, read afterwards,
      // could not show whether it was set before or after.
      savedLines = m.hdr().LinesOfGeneratedCode.asInt();
      ++saves;
      return true;
    };
  }
  void TearDown() override { setFieldLayoutRules(nullptr); }
  SpecModel& m() { return builder->m; }
  GenerateEnd generate() { return generateReportSource(m(), hooks); }

  fixture::InTempDir dir;
  rt::ui::headless::HeadlessBackend ui;  // the clipboard
  std::unique_ptr<SpecBuilder> builder;
  GenerateHooks hooks;
  std::vector<std::string> said, asked;
  bool overwriteAnswer = true;
  int saves = 0;
  int64_t savedLines = -1;
};

TEST_F(Driver, WritesBothFilesCountsTheirLinesFillsTheClipboardAndSaves) {
  ASSERT_EQ(generate(), GenerateEnd::Done);
  // Counting the lines on disk checks the shared counter independently: it must equal the sum of
  // both files, not the last one.
  const int64_t lines = lineCount("REPORT1.MVN") + lineCount("REPORT2.MVN");
  EXPECT_GT(lineCount("REPORT2.MVN"), 50);
  EXPECT_EQ(m().hdr().LinesOfGeneratedCode.asInt(), lines);
  EXPECT_EQ(savedLines, lines);  // stored before the save
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(said, (std::vector<std::string>{
                      "Wrote first file to clipboard.|" + std::to_string(lines) +
                          " lines generated.|(This message is a M55 bug workaround)",
                      std::to_string(lines) + " lines generated.|Output written to disk and|to the Clipboard (2 files).",
                  }));
  EXPECT_TRUE(asked.empty());  // neither file was there
  // The clipboard ends with the declarations: every line clipped, CR LF.
  EXPECT_EQ(rt::ui::clipboard(), readAll("REPORT1.MVN"));
  EXPECT_EQ(rt::ui::clipboard().substr(0, 24), "!       Report From the ");
  // A blank just before a line end would mean that a line was not clipped.
  EXPECT_EQ(rt::ui::clipboard().find(" \r\n"), std::string::npos);
}

TEST_F(Driver, NoToOverwriteChangesNothing) {
  writeFile("REPORT1.MVN", "old first\r\n");
  writeFile("REPORT2.MVN", "old second\r\n");
  // The old count, the old files and the clipboard text are markers: each must survive a No
  // unchanged.
  m().hdr().LinesOfGeneratedCode = 77;
  rt::ui::setClipboard("before");
  overwriteAnswer = false;
  EXPECT_EQ(generate(), GenerateEnd::Declined);
  EXPECT_EQ(asked, std::vector<std::string>{"REPORT1.MVN"});
  EXPECT_EQ(readAll("REPORT1.MVN"), "old first\r\n");
  EXPECT_EQ(readAll("REPORT2.MVN"), "old second\r\n");
  EXPECT_EQ(m().hdr().LinesOfGeneratedCode.asInt(), 77);
  EXPECT_EQ(rt::ui::clipboard(), "before");
  EXPECT_EQ(saves, 0);
  EXPECT_TRUE(said.empty());
}

TEST_F(Driver, TheSecondFileIsReplacedWithoutAQuestion) {
  writeFile("REPORT2.MVN", "old second\r\n");
  EXPECT_EQ(generate(), GenerateEnd::Done);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(readAll("REPORT2.MVN").substr(0, 14), "  OPEN(Window)");
}

TEST_F(Driver, BlankNamesBecomeTheDefaultsAndAreKept) {
  m().hdr().SourceFid1 = "";
  m().hdr().SourceFid2 = "";
  EXPECT_EQ(generate(), GenerateEnd::Done);
  EXPECT_EQ(m().hdr().SourceFid1, "REPORT1.MVN");
  EXPECT_EQ(m().hdr().SourceFid2, "REPORT2.MVN");
  EXPECT_TRUE(fs::exists("REPORT1.MVN") && fs::exists("REPORT2.MVN"));
}

TEST_F(Driver, OutputNamesKeepTheirFirstFortyCharacters) {
  const std::string name(40, 'a');
  // The name is 44 characters long, so the cut at 40 removes exactly the .MVN and leaves the
  // letters alone.
  m().hdr().SourceFid1 = name + ".MVN";
  EXPECT_EQ(generate(), GenerateEnd::Done);
  EXPECT_TRUE(fs::exists(name));
}

TEST_F(Driver, AFileThatCannotBeMadeStopsTheGeneration) {
  struct Case {
    const char* first;
    const char* second;
    GenerateEnd end;
    // The start of the expected message; the system's error text follows it and differs between
    // platforms, so the loop compares just this prefix.
    const char* message;
  } cases[] = {
      {"missing/R1.MVN", "R2.MVN", GenerateEnd::FirstFailed, "While attempting to create the 1st output source file...|"},
      {"R1.MVN", "missing/R2.MVN", GenerateEnd::SecondFailed, "While creating the 2nd Source file...|"},
  };
  // The directory named missing does not exist, so creation fails there. The first case stops
  // before anything is written; the second leaves R1.MVN behind, which the checks after the loop
  // read.
  for (const auto& c : cases) {
    said.clear();
    rt::ui::setClipboard("before");
    m().hdr().SourceFid1 = c.first;
    m().hdr().SourceFid2 = c.second;
    EXPECT_EQ(generate(), c.end) << c.first;
    ASSERT_EQ(said.size(), 1u) << c.first;
    EXPECT_EQ(said[0].substr(0, std::string(c.message).size()), c.message);
    EXPECT_EQ(rt::ui::clipboard(), "before");
    EXPECT_EQ(saves, 0);
  }
  // The first file stays whole when the second cannot be made.
  EXPECT_GT(lineCount("R1.MVN"), 50);
  const std::string first = readAll("R1.MVN");
  // The last 12 characters are the closing END with its line end and one blank line, which shows
  // that the writer was closed with nothing lost.
  EXPECT_EQ(first.substr(first.size() - 12), "     END\r\n\r\n");
}

// The clipboard takes the whole file, however long.
TEST_F(Driver, AFirstFileOfOverAHundredThousandCharactersIsCopiedWhole) {
  setFieldLayoutRules(nullptr);  // laid out once, by the generation
  // Repeating one field 700 times makes the declarations long enough to pass the size asserted
  // below.
  for (int i = 0; i < 700; ++i) builder->select("Customers", "LastName");
  ASSERT_EQ(generate(), GenerateEnd::Done);
  const std::string first = readAll("REPORT1.MVN");
  ASSERT_GT(first.size(), 100000u);
  EXPECT_EQ(rt::ui::clipboard(), first);
}

TEST_F(Driver, TheClipboardCopyOfAMissingFileIsEmptyAfterItsMessage) {
  EXPECT_EQ(sourceFileText("nowhere.MVN", hooks.say), "");
  ASSERT_EQ(said.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(said[0].rfind("While opening the Generated Source File (nowhere.MVN)...|", 0), 0u) << said[0];
}

}  // namespace
}  // namespace mvek
