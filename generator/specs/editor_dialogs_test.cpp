/*
 * Drives the dialogs of the spec editor through a headless backend and a scripted user. The
 * fixture writes a small dictionary, chooses Customers as main file and adds Orders as the other
 * file. A test then starts a dialog function on a runtime thread, presses and types in its window,
 * and checks the model afterwards. The flag done tells that the function returned, and it has to
 * be reset before a second run whose end is to be proved.
 */
#include "generator/specs/editor_dialogs.h"

#include "generator/specs/test_support.h"
#include "generator/specs/validation.h"

#include <gtest/gtest.h>

namespace mvek {
namespace {

using rt::ui::headless::HeadlessBackend;
using rt::ui::headless::ScriptedUser;

class EditorDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // The dictionary must exist before meta can open it, and the main file must be chosen before
    // another is added.
    spectest::writeSmallDictionary();
    ASSERT_TRUE(meta.open());
    // RM is a global that outlives a test, so it is emptied to keep one test's header out of the
    // next.
    RM = VekMasterRec{};
    m.hdr().MainFile = "Customers";
    ASSERT_TRUE(chooseMainFile(m, meta.files()));
    meta.files().files.clear();
    DBF.FileName = "Orders";
    // Reads the Orders record into DBF, the current record that addOtherFile then works from.
    ASSERT_TRUE(meta.files().files.get("ByFileName"));
    addOtherFile(m, meta.files());
  }
  void TearDown() override {
    meta.close();
    user.finish();
  }
  // Runs f on a runtime thread; the test scripts the windows it opens.
  void start(std::function<void()> f) {
    // f is copied into the closure, but what f itself captured by reference must live until its
    // window has closed.
    rt::ui::start([this, f] {
      f();
      done = true;
    });
    user.settle();
  }

  // Members are destroyed in reverse order, so the directory outlasts the metafiles opened in it,
  // and ui outlasts the user that refers to it.
  fixture::InTempDir dir;
  HeadlessBackend ui;
  ScriptedUser user{ui};
  MetafileSet meta;
  SpecModel m;
  bool done = false;
};

TEST_F(EditorDialogs, SelectAFieldStartsOnTheFirstAndTakesTheHighlightedOne) {
  for (size_t i : {2, 5, 7}) selectField(m, i);  // Name, Orders:OrderNo, Orders:Total
  bool picked = false;
  start([&] { picked = SelectAField(m); });
  auto w = user.waitForWindow(kSelectFieldTitle);
  ASSERT_EQ(w.rows("?SelectFieldList").size(), 3u);
  // Highlighted without any choice by the user. Values and chooseRow count rows from 1, while
  // rows() is a vector from 0, so rows[1] below is the second entry.
  EXPECT_EQ(w.value("?SelectFieldList"), 1);
  EXPECT_EQ(w.rows("?SelectFieldList")[1].cells[1], "Orders");
  EXPECT_EQ(w.rows("?SelectFieldList")[1].cells[3], "OrderNo");
  w.chooseRow("?SelectFieldList", 3);
  w.press("?CloseSelectedFieldsWindow");
  EXPECT_TRUE(done && picked);
  EXPECT_EQ(m.SelectedFieldsQ.buf.FieldName, "Total");

  start([&] { picked = SelectAField(m); });
  user.waitForWindow(kSelectFieldTitle).doubleClick("?SelectFieldList", 2);
  EXPECT_TRUE(picked);
  EXPECT_EQ(m.SelectedFieldsQ.buf.FieldName, "OrderNo");

  start([&] { picked = SelectAField(m); });
  user.waitForWindow(kSelectFieldTitle).close();
  EXPECT_TRUE(done);
  EXPECT_FALSE(picked);
}

// Goes through a full add with two lookups and OK, then an edit that is cancelled. The first half
// shows that number, name and file come from the dictionary, the second that the buffer is
// restored.
TEST_F(EditorDialogs, TotalLevelLookupsTakeTheDictionaryRecordAndCancelPutsBack) {
  selectField(m, 3);  // Customers:State
  selectField(m, 6);  // Orders:CustNo
  beginAddTotalLevel(m);
  bool ok = false;
  start([&] { ok = EditTotalLevel(m, meta.files()); });
  auto w = user.waitForWindow(kTotalLevelTitle);
  w.type("?TLQ:Description", "State");
  w.press("?LookupField1Button");
  user.waitForWindow(kSelectFieldTitle).press("?CloseSelectedFieldsWindow");
  EXPECT_EQ(w.text("?TLQ:ChgInFieldNoDesc"), "State");
  w.press("?LookupField2Button");
  auto pick = user.waitForWindow(kSelectFieldTitle);
  pick.chooseRow("?SelectFieldList", 2);
  pick.press("?CloseSelectedFieldsWindow");
  w.type("?TLQ:Caption", "State totals");
  w.type("?TLQ:CaptionPrtPos", "1.25");
  w.type("?TLQ:PageBreak", "y");
  EXPECT_EQ(w.text("?TLQ:PageBreak"), "Y");
  w.press("?OkTotalLevelWindow");
  ASSERT_TRUE(done && ok);
  finishAddTotalLevel(m, ok);
  ASSERT_EQ(m.TotalLevelsQ.records(), 1u);
  const TLQEntry& t = m.TotalLevelsQ.at(1);
  EXPECT_EQ(t.ChgInFile, "Customers");
  EXPECT_EQ(t.ChgInFieldNo.asInt(), 3);
  EXPECT_EQ(t.ChgInFile2, "Orders");
  // The number is the field's place in its own file: CustNo was available entry 6, but it is field
  // 2 of Orders, which follows the four Customers fields.
  EXPECT_EQ(t.ChgInFieldNo2.asInt(), 2);
  EXPECT_EQ(t.ChgInFieldNo2Desc, "CustNo");
  EXPECT_EQ(t.CaptionPrtPos.get(), rt::Dec::parse("1.25"));
  EXPECT_EQ(t.PageBreak, "Y");

  // Editing it: a changed description, a second field, any page-break
  // answer but Y, then Cancel: the entry stays as it was.
  ASSERT_TRUE(beginEditTotalLevel(m, 1));
  // Still true from the first window, so without this reset the check after Cancel would prove
  // nothing.
  done = false;
  start([&] { ok = EditTotalLevel(m, meta.files()); });
  auto again = user.waitForWindow(kTotalLevelTitle);
  EXPECT_EQ(again.text("?TLQ:Description"), "State");
  again.type("?TLQ:Description", "Changed");
  // Normalised to N in the buffer at once, so the Y found at the end shows that Cancel put the old
  // value back.
  again.type("?TLQ:PageBreak", "x");
  EXPECT_EQ(again.text("?TLQ:PageBreak"), "N");
  again.press("?CancelTotalLevelWindow");
  ASSERT_TRUE(done);
  EXPECT_FALSE(ok);
  finishEditTotalLevel(m, 1, ok);
  EXPECT_EQ(m.TotalLevelsQ.at(1).Description, "State");
  EXPECT_EQ(m.TotalLevelsQ.at(1).PageBreak, "Y");
}

TEST_F(EditorDialogs, BreakFieldMissingFromTheDictionaryKeepsThePick) {
  selectField(m, 2);
  SFQEntry pick = m.SelectedFieldsQ.at(1);
  // No Customers field has this number, which makes the keyed read fail and the fallback take
  // over.
  pick.FieldNo = 99;
  rt::String<30> desc, file;
  rt::Decimal<3> no;
  // The failed read raises a message that waits for an answer, so the call runs under a helper
  // that answers it and collects the texts.
  auto texts = spectest::runAnswering(user, [&] { takeBreakField(pick, meta.files(), desc, no, file); });
  ASSERT_EQ(texts.size(), 1u);
  // rfind with position 0 tests for a prefix; the error text that follows is left unchecked.
  EXPECT_EQ(texts[0].rfind("While getting the Field record...|", 0), 0u);
  EXPECT_EQ(desc, "Name");
  EXPECT_EQ(no.asInt(), 99);
  EXPECT_EQ(file, "Customers");
}

TEST_F(EditorDialogs, LookupWithoutSelectedFieldsSaysSoAndOpensNoPick) {
  beginAddTotalLevel(m);
  start([&] { EditTotalLevel(m, meta.files()); });
  auto w = user.waitForWindow(kTotalLevelTitle);
  w.press("?LookupField1Button");
  EXPECT_EQ(user.message().text, kSelectFieldsFirst);
  user.answer(rt::ui::Ok);
  EXPECT_FALSE(user.isOpen(kSelectFieldTitle));
  w.press("?OkTotalLevelWindow");
  EXPECT_TRUE(done);
  // The refused lookup must leave the break field empty, even though the window was then closed
  // with OK.
  EXPECT_EQ(m.TotalLevelsQ.buf.ChgInFieldNo.asInt(), 0);
  EXPECT_TRUE(m.TotalLevelsQ.buf.ChgInFieldNoDesc.blank());
}

TEST_F(EditorDialogs, OtherFileKeyAndComponentPicks) {
  ASSERT_TRUE(prepareOtherFileKeyPick(m, meta.files(), 1));
  start([&] { PickOtherFileKey(m); });
  auto keys = user.waitForWindow(kOtherFileKeyTitle);
  // Zero means that no row is chosen.
  EXPECT_EQ(keys.value("?OtherFileIndex"), 0);  // starts blank
  ASSERT_EQ(keys.rows("?OtherFileIndex").size(), 2u);
  // Row 2 is KeyCustOrder; setOtherFileKey turns the picked name into the key name and key number
  // 2.
  keys.chooseRow("?OtherFileIndex", 2);
  keys.press("?OkOtherFileIndexesWindow");
  ASSERT_TRUE(done);
  setOtherFileKey(m, 1);
  EXPECT_EQ(m.OtherFilesQ.at(1).KeyName, "KeyCustOrder");
  EXPECT_EQ(m.OtherFilesQ.at(1).KeyNo.asInt(), 2);

  ASSERT_TRUE(prepareLinkingFieldPick(m, meta.files(), 1));
  done = false;
  start([&] { PickKeyComponent(m); });
  auto fields = user.waitForWindow(kKeyComponentTitle);
  ASSERT_EQ(fields.rows("?OtherFileIndexField").size(), 2u);
  EXPECT_EQ(fields.rows("?OtherFileIndexField")[0].cells[0], "CustNo");
  fields.chooseRow("?OtherFileIndexField", 1);
  fields.close();  // the close box leaves as OK does
  ASSERT_TRUE(done);
  setOtherFileLinkingField(m, 1);
  EXPECT_EQ(m.OtherFilesQ.at(1).LinkingFieldName, "CustNo");
  EXPECT_EQ(m.OtherFilesQ.at(1).LinkingFieldNo.asInt(), 1);  // the key's first component
}

TEST_F(EditorDialogs, ErrorsWindowListsTheChecksUntilCancel) {
  // A blank ID gives a known first error to look for in the list.
  m.hdr().ReportId = "";
  validateSpec(m);
  start([&] { ShowSpecErrors(m); });
  auto w = user.waitForWindow(kErrorsTitle);
  ASSERT_EQ(w.rows("?ErrorList").size(), m.ErrorsQ.records());
  EXPECT_EQ(w.rows("?ErrorList")[0].cells[0], "No report ID specified");
  EXPECT_EQ(w.text(1), "These errors must be corrected before proceeding");
  w.press("?CloseErrorWindow");
  EXPECT_TRUE(done);
}

}  // namespace
}  // namespace mvek
