/*
 * Checks the font text built from a font dialog's choice, then the reading and editing of the
 * setup record from start to finish. The window tests run the real routines against a headless
 * backend, with a scripted user answering messages, typing and pressing buttons. Results are
 * checked in three places: the file on disk, the global SETUP and the report header. Since SETUP
 * is also the file's record buffer, the helpers take care to clear or restore it, so that a value
 * found there has a known source.
 */
#include "generator/specs/setup.h"

#include "generator/specs/font_lookup.h"
#include "generator/specs/test_support.h"
#include "generator/store/in_temp_dir.h"
#include "runtime/ui/window.h"

#include <gtest/gtest.h>

#include <fstream>

namespace mvek {
namespace {

using rt::ui::Font;
using rt::ui::headless::HeadlessBackend;
using rt::ui::headless::ScriptedUser;

Font font(std::string face, int size, int weight = 400, bool italic = false, bool underline = false,
          bool strikeout = false) {
  Font f;
  f.typeface = std::move(face);
  f.size = size;
  f.weight = weight;
  f.italic = italic;
  f.underline = underline;
  f.strikeout = strikeout;
  return f;
}

// Each choice is checked both ways: back to the same dialog font, and on to the text a font field
// stores.
TEST(FontLookup, TextFromTheDialogsChoice) {
  const std::string face31(31, 'W');
  struct Case {
    Font chosen;
    const char* text;
  };
  const Case cases[] = {
      {font("Arial", 10, 700), "FONT('Arial',10,,FONT:bold,CHARSET:ANSI)"},
      {font("Arial", 12, 400, true), "FONT('Arial',12,,FONT:italic,CHARSET:ANSI)"},
      {font("Times New Roman", 9), "FONT('Times New Roman',9,,FONT:regular,CHARSET:ANSI)"},
      {font("Arial", 8, 100), "FONT('Arial',8,,FONT:thin,CHARSET:ANSI)"},
      {font("Courier New", 11, 400, false, true), "FONT('Courier New',11,,FONT:underline,CHARSET:ANSI)"},
      {font("Arial", 14, 400, false, false, true), "FONT('Arial',14,,FONT:strikeout,CHARSET:ANSI)"},
      // Combinations and other weights name no single style.
      {font("Arial", 12, 700, true), "FONT('Arial',12,,FONT:regular,CHARSET:ANSI)"},
      {font("Arial", 12, 600), "FONT('Arial',12,,FONT:regular,CHARSET:ANSI)"},
      // A 31-character face: 71 characters, stored cut at 60.
      {font(face31, 10, 400, false, false, true), "FONT('WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW',10,,FONT:strikeout,CH"},
  };
  for (const Case& c : cases) {
    const FontWork w = workFrom(c.chosen);
    // The work record keeps more than the text does: bold italic Arial 12 reads FONT:regular in
    // the text, yet comes back here as weight 700 and italic.
    EXPECT_EQ(dialogFont(w), c.chosen) << c.text;  // the next dialog opens on this choice
    // Goes through a 60-character string, like the font fields of the records, so the expected
    // text shows the cut.
    rt::String<60> stored(fontText(w));
    EXPECT_EQ(stored.str(), c.text);
  }
  // Measured before the cut: 6 characters up to the opening quote, 31 of face, 1 quote, 3 for the
  // size, 2 commas, 14 of style, 13 of charset and the closing bracket make 71.
  EXPECT_EQ(fontText(workFrom(font(face31, 10, 400, false, false, true))).size(), 71u);
}

class SetupDefaults : public ::testing::Test {
 protected:
  void SetUp() override {
    // SETUP and fontWork are globals and outlive a test, so each test starts by blanking them.
    SETUP = VekSetupRec{};
    fontWork = FontWork{};
  }
  void TearDown() override { user.finish(); }

  // Same layout, buffer and name as the code under test uses, so both sides see one file; any read
  // through it overwrites SETUP.
  static rt::File file() { return rt::File(vekSetupLayout(), &SETUP, rt::Driver::Native, kVekSetupName); }
  // The setup file with one record 1 holding `rec`.
  static void store(VekSetupRec rec) {
    rt::File f = file();
    ASSERT_TRUE(f.create() && f.open(rt::ReadWriteDenyNone));
    rec.RecordNo = 1;
    // add writes from the buffer, so the record has to be copied there first.
    SETUP = rec;
    ASSERT_TRUE(f.add());
    f.close();
    // Blanked again so that values seen later in SETUP must have come from the file.
    SETUP = VekSetupRec{};
  }
  // Every record of the setup file.
  static std::vector<VekSetupRec> stored() {
    // The loop below reads every record into SETUP, so the current values are set aside and put
    // back, and a test may call this at any point.
    const VekSetupRec keep = SETUP;
    std::vector<VekSetupRec> out;
    rt::File f = file();
    // Positions at the start of the key, after which next walks the records in order. A file that
    // cannot be opened gives an empty list.
    if (f.open(rt::ReadOnlyDenyNone) && f.set("ByRecordNo"))
      while (f.next()) out.push_back(SETUP);
    f.close();
    SETUP = keep;
    return out;
  }
  void startReading() {
    rt::ui::start([this] {
      readDefaults(header);
      // Reached only once readDefaults has returned, so a test can tell a finished start from one
      // still waiting for the user.
      done = true;
    });
    user.settle();
  }

  // Declared first and so destroyed last, after the user and the backend; user must follow ui, to
  // which it holds a reference.
  fixture::InTempDir dir;
  HeadlessBackend ui;
  ScriptedUser user{ui};
  VekMasterRec header;
  bool done = false;
};

TEST_F(SetupDefaults, StoredRecordIsReadAndAppliedWithoutAWord) {
  VekSetupRec rec;
  rec.DefaultAuthor = "Ann Lee";
  rec.DefaultMaxFieldLength = 45;
  rec.DefaultReportOrientation = 2;
  rec.DefaultFont = "FONT('Arial',9,,FONT:regular,CHARSET:ANSI)";
  rec.DefaultFontSize = 9;
  store(rec);
  header.Author = "Bo";
  startReading();
  EXPECT_TRUE(done);
  EXPECT_TRUE(ui.dialogs().empty());
  EXPECT_EQ(SETUP.DefaultAuthor, "Ann Lee");
  EXPECT_EQ(header.Author, "Bo");  // not blank: kept
  // 45 was stored, but the header gets 30: applyDefaults does not copy this value as it stands.
  EXPECT_EQ(header.MaxFieldLength.asInt(), 30);
  EXPECT_EQ(header.ReportOrientation.asInt(), 2);
  EXPECT_EQ(header.DtlFont, "FONT('Arial',9,,FONT:regular,CHARSET:ANSI)");  // the print font's fallback
  // The stored record names no source file, so this name is supplied by applyDefaults.
  EXPECT_EQ(header.SourceFid1, "REPORT1.MVN");
}

TEST_F(SetupDefaults, DamagedFileTakesTheUserToTheWindowWhichRecreatesIt) {
  { std::ofstream(kVekSetupName) << "not a keyed file at all"; }
  startReading();
  const auto& m = user.message();
  // rfind with position 0 finds a match only at the very start, so this is a test for the prefix.
  EXPECT_EQ(m.text.rfind("While opening the VEK Setup file...|", 0), 0u) << m.text;
  EXPECT_TRUE(m.text.ends_with(kToSetup)) << m.text;
  // Longer than the two fixed parts together, which shows that an error text stands between them.
  EXPECT_GT(m.text.size(), std::string("While opening the VEK Setup file...|").size() + std::string(kToSetup).size());
  user.answer(rt::ui::Ok);
  auto w = user.waitForWindow(kDefaultsTitle);
  w.type("?SETUP:DefaultAuthor", "Cy Dunn");
  w.type("?SETUP:DefaultReportWidth", "7.5");
  w.chooseRadio("?SETUP:DefaultReportOrientation", 1);
  w.press("?SetupOkButton");
  user.waitForClose(kDefaultsTitle);
  EXPECT_TRUE(done);
  ASSERT_EQ(stored().size(), 1u);
  EXPECT_EQ(stored()[0].RecordNo.asInt(), 1);
  EXPECT_EQ(stored()[0].DefaultAuthor, "Cy Dunn");
  // Typed as 7.5 and stored with two decimals.
  EXPECT_EQ(stored()[0].DefaultReportWidth.get(), rt::Dec::parse("7.50"));
  EXPECT_EQ(header.Author, "Cy Dunn");  // applied after the window
  EXPECT_EQ(header.ReportOrientation.asInt(), 1);
}

TEST_F(SetupDefaults, FileWithoutRecordOneGetsItAtOk) {
  {
    // The file opens but holds no record, so the get fails, not the open. The block ends this File
    // before readDefaults opens its own.
    rt::File f = file();
    ASSERT_TRUE(f.create());
  }
  startReading();
  EXPECT_EQ(user.message().text.rfind("While getting the VEK Setup record...|", 0), 0u);
  EXPECT_TRUE(user.message().text.ends_with(kToSetup));
  user.answer(rt::ui::Ok);
  // The window reads it again and says so, then lets the user fill it.
  EXPECT_EQ(user.message().text.rfind("While getting the VEK Setup record...|", 0), 0u);
  user.answer(rt::ui::Ok);
  auto w = user.waitForWindow(kDefaultsTitle);
  w.type("?SETUP:DefaultApp", "Sales");
  w.press("?SetupOkButton");
  EXPECT_TRUE(done);
  // With no record found, OK adds one, and its key was set to 1 beforehand.
  ASSERT_EQ(stored().size(), 1u);
  EXPECT_EQ(stored()[0].DefaultApp, "Sales");
  EXPECT_TRUE(header.Application.blank());  // the application does not flow into a spec
}

TEST_F(SetupDefaults, CancelWritesNothingAndKeepsTheOpenedValues) {
  VekSetupRec rec;
  rec.DefaultAuthor = "Ann Lee";
  store(rec);
  // Started directly, without readDefaults, so no header is involved.
  rt::ui::start(EditSetupDefaults);
  auto w = user.waitForWindow(kDefaultsTitle);
  EXPECT_EQ(w.text("?SETUP:DefaultAuthor"), "Ann Lee");
  w.type("?SETUP:DefaultAuthor", "Somebody Else");
  w.check("?SETUP:DefaultGenForUlm", true);
  w.press("?CancelSetupButton");
  user.waitForClose(kDefaultsTitle);
  ASSERT_EQ(stored().size(), 1u);
  EXPECT_EQ(stored()[0].DefaultAuthor, "Ann Lee");
  EXPECT_EQ(stored()[0].DefaultGenForUlm.asInt(), 0);
  // The typed name had already reached SETUP; closing by Cancel put the opened record back.
  EXPECT_EQ(SETUP.DefaultAuthor, "Ann Lee");
}

TEST_F(SetupDefaults, LookupsFillFontAndSizeAndPresetTheNextDialog) {
  // A blank record 1 lets the window open without any message.
  store({});
  rt::ui::start(EditSetupDefaults);
  auto w = user.waitForWindow(kDefaultsTitle);
  w.press("?LookupDefaultDtlFontButton");
  EXPECT_EQ(user.fontDialog().title, "Choose the default detail band font");
  user.chooseFont(font("Arial", 12, 400, true));
  EXPECT_EQ(w.text("?SETUP:DefaultDtlFont"), "FONT('Arial',12,,FONT:italic,CHARSET:ANSI)");
  w.press("?LookupDefaultTtlBandFontButton");
  EXPECT_EQ(user.fontDialog().title, "Choose the default total band font");
  // The total band font is still blank, so the preset comes from the choice made for the detail
  // band, not from the field itself.
  EXPECT_EQ(user.fontDialog().font, font("Arial", 12, 400, true));  // the last choice
  user.cancelFontDialog();
  EXPECT_TRUE(SETUP.DefaultTtlFont.blank());  // a cancelled dialog stores nothing
  w.press("?SetupOkButton");
  user.waitForClose(kDefaultsTitle);
  ASSERT_EQ(stored().size(), 1u);
  EXPECT_EQ(stored()[0].DefaultDtlFont, "FONT('Arial',12,,FONT:italic,CHARSET:ANSI)");
  EXPECT_EQ(stored()[0].DefaultDtlFontSize.asInt(), 12);
  EXPECT_EQ(stored()[0].DefaultTtlFontSize.asInt(), 0);
}

}  // namespace
}  // namespace mvek
