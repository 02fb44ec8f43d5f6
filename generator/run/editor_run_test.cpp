// The editor's Run Generated Code: the spec's two files run in windows of
// their own, on a thread of their own, while the editor stays in use.
#include <gtest/gtest.h>

#include "generator/run/run_fixture_test.h"
#include "generator/run/spec_run.h"
#include "generator/specs/editor.h"
#include "generator/specs/editor_window.h"

namespace mvek::run::test {
namespace {

class EditorRun : public ::testing::Test {
 protected:
  void SetUp() override {
    writeSampleData();
    RM = VekMasterRec{};
    rt::report::setPreviewer([this](const rt::report::Document& d) { printed.push_back(d); });
    const fs::path golden = sourceDir() / "generator/codegen/testdata/plain";
    for (const char* f : {"REPORT1.MVN", "REPORT2.MVN"}) fs::copy_file(golden / f, f);
  }
  void TearDown() override {
    user.finish();
    rt::report::setPreviewer(nullptr);
  }
  fixture::InTempDir dir;
  rt::ui::headless::HeadlessBackend ui;
  rt::ui::headless::ScriptedUser user{ui};
  std::vector<rt::report::Document> printed;
};

TEST_F(EditorRun, RunsTheSpecsProgramBesideTheEditor) {
  SpecModel m;
  m.showViewGeneratedCode = true;  // as after a generation or a load
  rt::ui::start([&] { editReportSpec(m); }, 25000);
  auto editor = user.waitForWindow(kEditorTitle);
  ASSERT_TRUE(editor.visible("?RunGeneratedCodeButton"));
  editor.press("?RunGeneratedCodeButton");
  auto start = user.waitForWindow("TEST REPORT");
  // The program's windows are its own thread's: the editor takes input.
  EXPECT_EQ(ui.blockedBy(editor.id()), "");
  editor.selectTab(kEditorSheet, 3);
  start.press("?OkButton");
  auto preview = user.waitForWindow("PREVIEW REPORT DATA");
  ASSERT_EQ(preview.rows("?DetailList").size(), 3u);
  EXPECT_EQ(preview.rows("?DetailList")[0].cells,
            (std::vector<std::string>{"         1", "Smith", "John", "FL", "     100.50"}));
  preview.press("?PrintButton");
  preview.press("?CancelReportButton");
  user.waitForClose("PREVIEW REPORT DATA");
  user.waitForClose("TEST REPORT");
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(bodyLines(printed[0]).size(), 3u);

  // A hand-edited file: its fault, located, under the button's caption.
  std::ofstream("REPORT2.MVN", std::ios::binary) << "  OPEN(Window)\r\n  FROBNICATE\r\n";
  editor.press("?RunGeneratedCodeButton");
  user.waitUntil([this] { return !ui.dialogs().empty(); }, "the fault's message");
  EXPECT_EQ(user.message().caption, kRunCaption);
  EXPECT_EQ(user.message().text, "REPORT2.MVN:2:3: unknown statement FROBNICATE");
  user.answer(rt::ui::Ok);
  editor.press("?CancelButton");
  user.waitForClose(kEditorTitle);
}

}  // namespace
}  // namespace mvek::run::test
