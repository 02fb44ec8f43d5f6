/*
 * Checks the viewer against source files that SetUp generates from a small customer spec. Two
 * tests call fillSourceView directly and look at SourceCodeQ, with both files present and with one
 * missing. The last one runs the whole window on a headless backend, with a scripted user pressing
 * the buttons and a previewer callback catching the printed document.
 */
#include "generator/codegen/source_viewer.h"

#include "generator/codegen/driver.h"
#include "generator/codegen/field_layout.h"
#include "generator/codegen/test_specs.h"
#include "runtime/report/preview.h"
#include "runtime/ui/headless/headless.h"
#include "runtime/ui/thread.h"

#include <gtest/gtest.h>

#include <fstream>

namespace mvek {
namespace {

using codegentest::SpecBuilder;
using rt::ui::headless::ScriptedUser;

const std::string kStars = "!" + std::string(104, '*');

class SourceViewer : public ::testing::Test {
 protected:
  void SetUp() override {
    // The dictionary has to exist before SpecBuilder, whose constructor opens the metafiles and
    // throws when it cannot.
    codegentest::writeDictionary();
    b = std::make_unique<SpecBuilder>();
    b->main("Customers").index("KeyCustNumber").select("Customers", "CustNumber").select("Customers", "LastName");
    b->m.hdr().ReportId = "CUSTLIST";
    b->m.hdr().Description = "Customers by number";
    lines = writeSourceFiles(b->m, "REPORT1.MVN", "REPORT2.MVN", say());
    ASSERT_GT(lines, 0);
  }
  void TearDown() override {
    // A previewer set by a test captures that test's local vector, so it must not stay installed
    // after the test.
    rt::report::setPreviewer(nullptr);
    user.finish();
  }
  Say say() {
    return [this](const std::string& t) { said.push_back(t); };
  }
  std::vector<std::string> fileLines(const char* name) {
    std::ifstream in(name, std::ios::binary);
    std::vector<std::string> out;
    // A blank line is read as the CR alone and becomes empty.
    for (std::string l; std::getline(in, l);) out.push_back(l.substr(0, l.size() - 1));  // the CR
    return out;
  }
  std::vector<std::string> view() const {
    std::vector<std::string> out;
    for (const auto& e : b->m.SourceCodeQ) out.push_back(e.SourceCode.str());
    return out;
  }

  // Members are destroyed from the last to the first: b closes its metafiles while dir still
  // exists, and ui outlives the user that works on it.
  fixture::InTempDir dir;
  rt::ui::headless::HeadlessBackend ui;
  ScriptedUser user{ui};
  std::unique_ptr<SpecBuilder> b;
  std::vector<std::string> said;
  int64_t lines = 0;
};

TEST_F(SourceViewer, TheListHoldsBothFilesBetweenSeparators) {
  ASSERT_TRUE(fillSourceView(b->m, say()));
  // The title's 17 characters fill indexes 39 to 55, so the asterisks resume at 56; CODE fills 45
  // to 48.
  std::vector<std::string> expected{kStars.substr(0, 39) + "DATA DECLARATIONS" + kStars.substr(56)};
  for (const auto& l : fileLines("REPORT1.MVN")) expected.push_back(l);
  expected.push_back(kStars.substr(0, 45) + "CODE" + kStars.substr(49));
  for (const auto& l : fileLines("REPORT2.MVN")) expected.push_back(l);
  expected.push_back(kStars);
  EXPECT_EQ(view(), expected);
  EXPECT_EQ(int64_t(view().size()), lines + 3);
  EXPECT_EQ(view()[0].size(), 105u);
  EXPECT_TRUE(said.empty());
}

TEST_F(SourceViewer, AMissingFirstFileOpensNoViewAndAMissingSecondAddsNoLines) {
  std::filesystem::remove("REPORT2.MVN");
  ASSERT_TRUE(fillSourceView(b->m, say()));
  EXPECT_EQ(view().back(), kStars);
  // With no second file, the CODE separator comes directly before the closing one.
  EXPECT_EQ(view()[view().size() - 2].substr(45, 4), "CODE");

  std::filesystem::remove("REPORT1.MVN");
  EXPECT_FALSE(fillSourceView(b->m, say()));
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].rfind("While opening the first source code file (REPORT1.MVN)...|", 0), 0u) << said[0];
}

TEST_F(SourceViewer, TheWindowShowsTheListAndPrintsItAsAListing) {
  std::vector<rt::report::Document> printed;
  rt::report::setPreviewer([&](const rt::report::Document& d) { printed.push_back(d); });
  // The viewer stays in its accept loop until Close, so it is started apart from the test body,
  // which plays the user.
  rt::ui::start([this] { ViewGeneratedSource(b->m); });
  auto w = user.waitForWindow("GENERATED REPORT SOURCE CODE");
  const auto& rows = w.rows("?SourceCodeList");
  ASSERT_EQ(int64_t(rows.size()), lines + 3);
  // Row 0 is the separator, so the file's first line is row 1.
  EXPECT_EQ(rows[1].cells.at(0), fileLines("REPORT1.MVN")[0]);
  const auto* list = w.info().desc.find("?SourceCodeList");
  ASSERT_TRUE(list && list->textFont);
  EXPECT_EQ(list->textFont->typeface, "Courier New");

  w.press("?PrintSourceButton");
  ASSERT_EQ(printed.size(), 1u);
  const rt::report::Document& d = printed[0];
  ASSERT_GE(d.pages.size(), 2u);
  size_t details = 0;
  for (const auto& page : d.pages) {
    for (const char* t : {"Report ID:", "CUSTLIST", "Customers by number", "Page:"})
      EXPECT_NE(page.findText(t), nullptr) << t << " on page " << page.number;
    EXPECT_NE(page.findText(std::to_string(page.number)), nullptr);
    for (const auto* item : page.texts("Detail")) {
      // Queue positions start at 1, hence the increment before the access; the count runs on
      // across pages.
      const std::string whole = b->m.SourceCodeQ.at(++details).SourceCode.str();
      EXPECT_EQ(item->text, std::string(rt::trimRight(whole.substr(0, std::min<size_t>(90, whole.size())))));
    }
  }
  EXPECT_EQ(details, b->m.SourceCodeQ.records());  // every entry, 90 characters of it
  w.press("?CloseViewSourceCodeWindow");
  user.waitForClose("GENERATED REPORT SOURCE CODE");
}

}  // namespace
}  // namespace mvek
