// ReportFields run by the scripted user over small dictionaries: what the
// pages hold, how Cancel ends the reading, and the command line's PDF.
#include "generator/maintenance/report_fields.h"

#include "generator/ddf/dictionary_fixture.h"
#include "generator/maintenance/commands.h"
#include "runtime/report/preview.h"
#include "runtime/ui/headless/headless.h"
#include "runtime/ui/thread.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>

namespace mvek {
namespace {

using rt::report::Document;
using rt::report::Page;
using rt::ui::headless::HeadlessBackend;
using rt::ui::headless::ScriptedUser;

// A string of blanks comes out empty: the first erase takes everything, and in the second npos + 1
// wraps round to 0, which is valid on an empty string.
std::string trimmed(std::string s) {
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// The detail lines of a page, ten cells each, blanks trimmed.
std::vector<std::vector<std::string>> lines(const Page& p) {
  std::vector<std::vector<std::string>> out;
  auto cells = p.texts("Detail");
  // Ten is the number of columns in the report's layout, and the cells come in the order of those
  // columns. A column added there changes this count and the indexes the tests use.
  for (size_t i = 0; i + 10 <= cells.size(); i += 10) {
    std::vector<std::string> line;
    for (size_t c = i; c < i + 10; ++c) line.push_back(trimmed(cells[c]->text));
    out.push_back(line);
  }
  return out;
}

// Makes a file of `fields` strings of 10 bytes each, named Field1, Field2 and so on. Field n
// starts at byte (n - 1) * 10 + 1, so Field2 takes bytes 11 to 20.
fixture::FileSpec numbered(std::string name, std::string prefix, int fields) {
  fixture::FileSpec f{std::move(name), std::move(prefix), "BTRIEVE", {}, {}};
  for (int i = 1; i <= fields; ++i) f.fields.push_back({"Field" + std::to_string(i), "STRING", 10});
  return f;
}

// Keeps the document that would have gone to the preview, so that a test can wait for it and read
// its pages. An empty previewed_ means that nothing was previewed.
class ReportFieldsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::report::setPreviewer([this](const Document& d) { previewed_ = d; });
  }
  void TearDown() override {
    // The scripted user finishes while the previewer is still in place. The previewer holds this
    // fixture's address, so it must be removed before the fixture goes.
    user_.finish();
    rt::report::setPreviewer(nullptr);
  }

  fixture::InTempDir dir_;
  HeadlessBackend ui_;
  // Declared after ui_, which it is built on, and so destroyed before it.
  ScriptedUser user_{ui_};
  std::optional<Document> previewed_;
};

TEST_F(ReportFieldsTest, PrintsEveryFieldInFileAndNumberOrderThenPreviews) {
  const std::string longName(45, 'L');
  fixture::FileSpec orders{"Orders", "ORD", "BTRIEVE",
                           {{"Number", "LONG", 4}, {"Total", "DECIMAL", 6, 2}, {"Lines", "GROUP", 0}, {longName, "STRING", 3}},
                           {}};
  // Written first, listed second: the report goes by file name.
  fixture::writeDictionary({orders, numbered("Customers", "CUS", 45)});

  rt::ui::start(ReportFields, 25000);
  user_.waitUntil([this] { return previewed_.has_value(); }, "the preview");
  EXPECT_FALSE(user_.isOpen("Progress..."));

  const Document& d = *previewed_;
  ASSERT_EQ(d.pages.size(), 2u);  // 39 lines fit a page
  std::vector<std::vector<std::string>> all;
  for (const Page& p : d.pages) {
    SCOPED_TRACE("page " + std::to_string(p.number));
    EXPECT_NE(p.findText("FILE DEFINITION"), nullptr);
    auto footer = p.texts("Footer");
    ASSERT_EQ(footer.size(), 1u);
    // The page number is padded with blanks to the width of its picture, hence one or more spaces
    // before it.
    EXPECT_TRUE(std::regex_match(footer[0]->text, std::regex("Page +" + std::to_string(p.number)))) << footer[0]->text;
    for (auto& l : lines(p)) all.push_back(l);
  }
  ASSERT_EQ(all.size(), 49u);
  using Line = std::vector<std::string>;
  EXPECT_EQ(all[0], (Line{"Customers", "1", "Field1", "CUS:Field1", "STRING", "0", "0", "10", "1", "10"}));
  EXPECT_EQ(all[44][1], "45");
  // Customers fills the indexes 0 to 44, so Orders starts at 45.
  EXPECT_EQ(all[45], (Line{"Orders", "1", "Number", "ORD:Number", "LONG", "0", "0", "4", "1", "4"}));
  // A field of size 0 ends one byte below its start.
  EXPECT_EQ(all[47], (Line{"Orders", "3", "Lines", "ORD:Lines", "GROUP", "0", "0", "0", "11", "10"}));
  // The prefixed name is 49 characters: the report shows its first 40.
  EXPECT_EQ(all[48][2], std::string(40, 'L'));
  // "ORD:" uses 4 of the 40 characters, which leaves room for 36 of the name.
  EXPECT_EQ(all[48][3], "ORD:" + std::string(36, 'L'));
}

// A report without records is still a completed one: it goes to the preview with its headings and
// no detail line.
TEST_F(ReportFieldsTest, EmptyDictionaryGivesOnePageWithoutDetail) {
  fixture::writeDictionary({});
  rt::ui::start(ReportFields, 25000);
  user_.waitUntil([this] { return previewed_.has_value(); }, "the preview");
  ASSERT_EQ(previewed_->pages.size(), 1u);
  EXPECT_TRUE(previewed_->pages[0].texts("Detail").empty());
  EXPECT_NE(previewed_->pages[0].findText("FILE DEFINITION"), nullptr);
}

TEST_F(ReportFieldsTest, CancelStopsTheReadingAndPreviewsNothing) {
  std::vector<fixture::FileSpec> files;
  // Ten files of 30 fields give 300 records, enough for the reading to be still going on when
  // Cancel is pressed.
  for (char c = 'A'; c <= 'J'; ++c) files.push_back(numbered(std::string(1, c) + "File", std::string(1, c), 30));
  fixture::writeDictionary(files);

  std::optional<ReportOutcome> outcome;
  // Calls printFileDefinition directly, because ReportFields keeps the outcome to itself. The
  // lambda writes to a local of this test, so the test must wait for the outcome before it
  // returns.
  rt::ui::start([&] { outcome = printFileDefinition(); }, 25000);
  // The window is busy reading: once its thermometer has moved, Cancel.
  user_.waitUntil(
      [&] { return user_.isOpen("Progress...") && user_.window("Progress...").value("?PROGRESS:THERMOMETER") > 0; },
      "the thermometer to move");
  auto progress = user_.window("Progress...");
  EXPECT_EQ(progress.text("?PROGRESS:USERSTRING"), "");
  EXPECT_NE(progress.text("?PROGRESS:PCTTEXT"), "");
  progress.press("?PROGRESS:CANCEL");
  user_.waitUntil([&] { return outcome.has_value(); }, "the end of the run");
  EXPECT_EQ(outcome->end, ReportEnd::Cancelled);
  // More than none and fewer than all 300: the run stopped partway, and the lines printed until
  // then are counted.
  EXPECT_GT(outcome->records, 0);
  EXPECT_LT(outcome->records, 300);
  EXPECT_FALSE(user_.isOpen("Progress..."));
  EXPECT_FALSE(previewed_.has_value());
}

// The command line runs outside the scripted user, on its own backend.
TEST(ReportFieldsCommand, WritesThePagesAsPdf) {
  fixture::InTempDir dir;
  fixture::writeDictionary({numbered("Customers", "CUS", 60)});
  std::vector<Command> table = {{"report file-definition", "--pdf OUT.pdf", "", reportFileDefinitionCommand}};
  std::ostringstream out, err;
  ASSERT_EQ(runCommandLine(table, {"report", "file-definition", "--pdf", "fields.pdf"}, out, err), 0) << err.str();
  // The 60 fields fall as 39 and 21 lines, and the message gives the path as typed.
  EXPECT_EQ(out.str(), "60 fields on 2 pages written to fields.pdf\n");
  std::ifstream in("fields.pdf", std::ios::binary);
  std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  // The last class keeps out "/Type /Pages", the node that holds the page tree, so that only the
  // pages themselves are counted.
  std::regex page("/Type\\s*/Page[^s]");
  EXPECT_EQ(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()), 2);
  // Every heading can be found in the PDF as typed (no ligature hides the
  // "fi" of "Prefix").
  std::string text;
  // Needs pdftotext on the path. Without it the shell's error is thrown away, the text stays empty
  // and the heading checks below fail.
  if (FILE* p = ::popen("pdftotext -layout fields.pdf - 2>/dev/null", "r")) {
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
    ::pclose(p);
  }
  for (const char* heading : {"FILE DEFINITION", "File", "Field", "Name", "Name With Prefix", "Type", "Digits", "Before",
                              "After", "Bytes", "Starting", "Ending"})
    EXPECT_NE(text.find(heading), std::string::npos) << heading << " in\n" << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("Page +2"))) << text;

  std::ostringstream out2, err2;
  // Without --pdf the command throws before it reads the dictionary, and the caller sees a usage
  // error with the command's syntax.
  EXPECT_EQ(runCommandLine(table, {"report", "file-definition"}, out2, err2), kUsageError);
  EXPECT_NE(err2.str().find("usage: mvek report file-definition --pdf OUT.pdf"), std::string::npos) << err2.str();
}

}  // namespace
}  // namespace mvek
