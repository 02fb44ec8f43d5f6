/*
 * Runs the spec operations against a small dictionary written to a temporary directory, with a
 * scripted user answering the message boxes. Each test starts from a blank header and drives the
 * model as the editor would: choose a main file, add others, select fields, then check the lists
 * by position. Customers supplies four fields and two keys, Orders three fields, and the expected
 * counts build on these numbers. Picks are made by reading an entry into a list's buffer before
 * the call that uses it.
 */
#include "generator/specs/operations.h"

#include "generator/specs/test_support.h"

#include <gtest/gtest.h>

namespace mvek {
namespace {

using rt::ui::headless::HeadlessBackend;
using rt::ui::headless::ScriptedUser;

// Members are destroyed in reverse order, so the metafiles close before the temporary directory is
// removed, and the user goes before the backend it refers to.
class SpecOperations : public ::testing::Test {
 protected:
  void SetUp() override {
    // The dictionary has to exist before open(), which reads it without write access.
    spectest::writeSmallDictionary();
    ASSERT_TRUE(meta.open());
    // The model's header points at the global RM, which would otherwise carry one test's values
    // into the next.
    RM = VekMasterRec{};
  }
  void TearDown() override {
    // The rules are installed program-wide and may capture a test's local variables, so they must
    // go before the next test runs.
    setFieldLayoutRules(nullptr);
    meta.close();
    user.finish();
  }
  std::vector<std::string> run(const std::function<void()>& f) { return spectest::runAnswering(user, f); }
  // Stands for the user entering a main file. It expects the file to be known, so tests for
  // unknown names call chooseMainFile themselves.
  void main(const char* file) {
    m.hdr().MainFile = file;
    EXPECT_TRUE(chooseMainFile(m, mf()));
  }
  void addOther(const char* file) {
    // addOtherFile takes its file from DBF, so the record is looked up first, as a pick from the
    // file list would do.
    meta.files().files.clear();
    DBF.FileName = file;
    ASSERT_TRUE(meta.files().files.get("ByFileName"));
    addOtherFile(m, mf());
  }
  MetaFiles mf() { return meta.files(); }
  // Lists the available fields as "File:Field" in list order, so one comparison checks both
  // content and order.
  std::vector<std::string> availableFiles() const {
    std::vector<std::string> out;
    for (const auto& a : m.AvailableFieldsQ) out.push_back(a.FileName.str() + ":" + a.FieldName.str());
    return out;
  }

  fixture::InTempDir dir;
  HeadlessBackend ui;
  ScriptedUser user{ui};
  MetafileSet meta;
  SpecModel m;
};

// Range limits come from the first key alone: Customers has two keys, but one limit field appears,
// with its prefix removed.
TEST_F(SpecOperations, ChooseMainFileFillsKeysLimitsAndFields) {
  main("Customers");
  EXPECT_EQ(m.hdr().MainFilePrefix, "CUS");
  ASSERT_EQ(m.IndexesQ.records(), 2u);
  EXPECT_EQ(m.IndexesQ.at(1).Name, "KeyCustNo");
  EXPECT_EQ(m.IndexesQ.at(2).No.asInt(), 2);
  ASSERT_EQ(m.RangeLimitFieldsQ.records(), 1u);  // components of the first key
  EXPECT_EQ(m.RangeLimitFieldsQ.at(1).FieldName, "CustNo");
  EXPECT_EQ(m.RangeLimitFieldsQ.at(1).FileName, "Customers");
  ASSERT_EQ(m.AvailableFieldsQ.records(), 4u);
  // The fourth field checks that file values from DBF and field values from FLD end up in the same
  // entry.
  const auto& bal = m.AvailableFieldsQ.at(4);
  EXPECT_EQ(bal.FileNo.asInt(), 1);
  EXPECT_EQ(bal.FieldNo.asInt(), 4);
  EXPECT_EQ(bal.FieldName, "Balance");
  EXPECT_EQ(bal.Type, "DECIMAL");
  EXPECT_EQ(bal.DigitsAfter.asInt(), 2);
  EXPECT_EQ(bal.NoOfBytes.asInt(), 5);
  EXPECT_EQ(bal.FilePrefix, "CUS");
}

TEST_F(SpecOperations, NewMainFileDropsOtherFieldsButKeepsTheRest) {
  main("Customers");
  addOther("Orders");
  ASSERT_EQ(m.OtherFilesQ.records(), 1u);
  EXPECT_EQ(m.OtherFilesQ.at(1).LinkWhenReadingMainFile, "N");
  EXPECT_EQ(m.OtherFilesQ.at(1).FilePrefix, "ORD");
  // Four Customers fields and then three from Orders, so position 5 is the first Orders field.
  EXPECT_EQ(m.AvailableFieldsQ.records(), 7u);
  EXPECT_EQ(m.AvailableFieldsQ.at(5).FileNo.asInt(), 2);  // the other file's own number
  selectField(m, 5);
  m.hdr().IndexName = "KeyName";
  m.hdr().RangeLimitFieldName = "Name";

  // Replaces the available fields, the Orders ones added earlier included. The other file, the
  // selected field and the header's index and limit names must survive, even though they were
  // chosen under Customers.
  main("Orders");
  EXPECT_EQ(availableFiles(), (std::vector<std::string>{"Orders:OrderNo", "Orders:CustNo", "Orders:Total"}));
  EXPECT_EQ(m.OtherFilesQ.records(), 1u);
  EXPECT_EQ(m.SelectedFieldsQ.records(), 1u);
  EXPECT_EQ(m.hdr().IndexName, "KeyName");
  EXPECT_EQ(m.hdr().RangeLimitFieldName, "Name");
  EXPECT_EQ(m.hdr().MainFilePrefix, "ORD");
  EXPECT_EQ(m.IndexesQ.at(2).Name, "KeyCustOrder");
}

// The first main call fills the key lists, so that the failed choice has something to leave in
// place.
TEST_F(SpecOperations, UnknownMainFileReportsAndKeepsTheKeyLists) {
  main("Customers");
  m.hdr().MainFile = "Nowhere";
  bool found = true;
  auto texts = run([&] { found = chooseMainFile(m, mf()); });
  EXPECT_FALSE(found);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].rfind("While getting the file...|", 0), 0u) << texts[0];
  // Longer than the lead text, so an error text follows it; its wording is not fixed here.
  EXPECT_GT(texts[0].size(), std::string("While getting the file...|").size());
  EXPECT_TRUE(m.hdr().MainFilePrefix.blank());
  EXPECT_TRUE(DBF.FileName.blank());
  EXPECT_EQ(m.IndexesQ.records(), 2u);  // steps 2 and 3 skipped
  EXPECT_EQ(m.AvailableFieldsQ.records(), 0u);
}

TEST_F(SpecOperations, DeletingAFileAddedTwiceDropsAllItsFields) {
  main("Customers");
  addOther("Orders");
  addOther("Orders");
  // 4 + 3 + 3 = 10. Deleting one Orders entry removes all six of its fields, although the second
  // Orders entry remains in OtherFilesQ.
  EXPECT_EQ(m.AvailableFieldsQ.records(), 10u);
  deleteOtherFile(m, 1);
  EXPECT_EQ(m.OtherFilesQ.records(), 1u);
  EXPECT_EQ(availableFiles(),
            (std::vector<std::string>{"Customers:CustNo", "Customers:Name", "Customers:State", "Customers:Balance"}));
  deleteOtherFile(m, 0);  // nothing highlighted
  EXPECT_EQ(m.OtherFilesQ.records(), 1u);
}

// The file itself is found, so the call succeeds, but the name stored with the fields is cut at 30
// characters and does not equal the full one.
TEST_F(SpecOperations, FileNameBeyondThirtyCharactersGivesNoFields) {
  m.hdr().MainFile = spectest::kLongName;
  EXPECT_TRUE(chooseMainFile(m, mf()));
  EXPECT_EQ(m.IndexesQ.records(), 1u);  // keys keep 40 characters
  EXPECT_EQ(m.AvailableFieldsQ.records(), 0u);
  main("Customers");
  addOther(spectest::kLongName);
  EXPECT_EQ(m.OtherFilesQ.records(), 1u);
  // Still the four Customers fields: the long-named file gets its entry but adds none.
  EXPECT_EQ(m.AvailableFieldsQ.records(), 4u);
}

TEST_F(SpecOperations, SelectingRunsTheLayoutRulesAndAllowsTwins) {
  int runs = 0;
  setFieldLayoutRules([&](SpecModel& sm) {
    ++runs;
    for (size_t i = 1; i <= sm.SelectedFieldsQ.records(); ++i) sm.SelectedFieldsQ.at(i).PrtPos = int(i * 1000);
  });
  main("Customers");
  // Field 2 is selected twice on purpose; both copies must stay, and each of the three selections
  // counts one run.
  selectField(m, 2);
  selectField(m, 2);
  selectField(m, 4);
  EXPECT_EQ(runs, 3);
  ASSERT_EQ(m.SelectedFieldsQ.records(), 3u);
  const auto& a = m.SelectedFieldsQ.at(1);
  const auto& b = m.SelectedFieldsQ.at(2);
  EXPECT_EQ(a.FileName, b.FileName);
  EXPECT_EQ(a.FieldNo.asInt(), b.FieldNo.asInt());
  EXPECT_EQ(a.Hdg, "Name");
  EXPECT_TRUE(a.TakeTotals.blank());
  EXPECT_EQ(a.FilePrefix, "CUS");

  EXPECT_EQ(moveSelectedField(m, 1, true), 1u);  // first up: nothing
  EXPECT_EQ(moveSelectedField(m, 3, false), 3u);  // last down: nothing
  EXPECT_EQ(runs, 3);
  // Balance was third, at 3000. Moving it up swaps it with the second Name and brings the fourth
  // run, which puts it at 2000.
  EXPECT_EQ(moveSelectedField(m, 3, true), 2u);
  EXPECT_EQ(runs, 4);
  EXPECT_EQ(m.SelectedFieldsQ.at(2).FieldName, "Balance");
  EXPECT_EQ(m.SelectedFieldsQ.at(2).PrtPos.asInt(), 2000);  // laid out again at its new place

  toggleTotals(m, 2);
  EXPECT_EQ(m.SelectedFieldsQ.at(2).TakeTotals, "Y");
  toggleTotals(m, 2);
  EXPECT_TRUE(m.SelectedFieldsQ.at(2).TakeTotals.blank());
  // The order is now Name, Balance, Name, so deleting the first brings Balance to the front.
  deleteSelectedField(m, 1);
  EXPECT_EQ(m.SelectedFieldsQ.at(1).FieldName, "Balance");
}

TEST_F(SpecOperations, SortFieldsAreRenumberedByPosition) {
  main("Customers");
  for (size_t i = 1; i <= 3; ++i) selectField(m, i);
  for (size_t i = 1; i <= 3; ++i) addSortField(m, i);
  deleteSortField(m, 2);
  // Joins name and level, so "State2" means State at sort level 2.
  auto levels = [&] {
    std::vector<std::string> out;
    for (const auto& s : m.SortKeysQ) out.push_back(s.FieldName.str() + std::to_string(s.SortLevel.asInt()));
    return out;
  };
  // Deleting Name closes the gap, and State drops from level 3 to 2.
  EXPECT_EQ(levels(), (std::vector<std::string>{"CustNo1", "State2"}));
  // Position 2 refers to the selected fields, where Name still stands, so it comes back as the
  // last sort field.
  addSortField(m, 2);
  EXPECT_EQ(levels(), (std::vector<std::string>{"CustNo1", "State2", "Name3"}));
  EXPECT_EQ(moveSortField(m, 3, true), 2u);
  EXPECT_EQ(levels(), (std::vector<std::string>{"CustNo1", "Name2", "State3"}));
  EXPECT_EQ(m.SortKeysQ.at(2).FieldNo.asInt(), 2);
}

TEST_F(SpecOperations, TotalLevelsAddEditCancelDeleteMove) {
  auto describe = [&] {
    std::vector<std::string> out;
    for (const auto& t : m.TotalLevelsQ) out.push_back(std::to_string(t.TotalLevel.asInt()) + t.Description.str());
    return out;
  };
  // Plays the total level window: clear the buffer, fill it in, leave with OK or Cancel.
  auto add = [&](const char* desc, int field, bool ok = true) {
    beginAddTotalLevel(m);
    m.TotalLevelsQ.buf.Description = desc;
    m.TotalLevelsQ.buf.ChgInFieldNo = field;
    finishAddTotalLevel(m, ok);
  };
  m.TotalLevelsQ.buf.Description = "left over";
  beginAddTotalLevel(m);
  EXPECT_TRUE(m.TotalLevelsQ.buf.Description.blank());  // the window starts on a clear entry
  // OK on an empty entry adds nothing.
  finishAddTotalLevel(m, true);
  EXPECT_EQ(m.TotalLevelsQ.records(), 0u);  // blank description, no break field
  add("Customer", 1);
  add("", 2);  // a break field alone is enough
  add("Date", 0, false);  // cancelled
  add("Final", 0);
  // "Date" was cancelled, so "Final" takes level 3. The middle level has a break field and no
  // description, hence the bare "2".
  EXPECT_EQ(describe(), (std::vector<std::string>{"1Customer", "2", "3Final"}));

  ASSERT_TRUE(beginEditTotalLevel(m, 2));
  m.TotalLevelsQ.buf.Description = "Changed";
  m.TotalLevelsQ.buf.ChgInFieldNo = 9;
  // Leaving with Cancel must keep the "Changed" text and field 9 in the buffer and out of the
  // list.
  finishEditTotalLevel(m, 2, false);
  EXPECT_EQ(describe(), (std::vector<std::string>{"1Customer", "2", "3Final"}));
  EXPECT_EQ(m.TotalLevelsQ.at(2).ChgInFieldNo.asInt(), 2);
  ASSERT_TRUE(beginEditTotalLevel(m, 2));
  m.TotalLevelsQ.buf.Description = "Date";
  finishEditTotalLevel(m, 2, true);
  EXPECT_EQ(describe(), (std::vector<std::string>{"1Customer", "2Date", "3Final"}));

  // Final had level 3 before the move. It would slip back behind Date if the list were sorted
  // before being renumbered.
  EXPECT_EQ(moveTotalLevel(m, 3, true), 2u);
  EXPECT_EQ(describe(), (std::vector<std::string>{"1Customer", "2Final", "3Date"}));
  deleteTotalLevel(m, 1);
  EXPECT_EQ(describe(), (std::vector<std::string>{"1Final", "2Date"}));
  // Two levels remain, so position 7 is missing and the edit must not start.
  auto texts = run([&] { EXPECT_FALSE(beginEditTotalLevel(m, 7)); });
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].rfind("While getting the Total Levels Q entry...|", 0), 0u);
}

TEST_F(SpecOperations, SummaryTogglesShareOneFlag) {
  main("Customers");
  selectField(m, 4);
  // Set on the selected field first, to show that the summary copy drops the totals flag and print
  // position but keeps the field.
  m.SelectedFieldsQ.at(1).TakeTotals = "Y";
  m.SelectedFieldsQ.at(1).PrtPos = 1234;
  addSummaryField(m, 1);
  ASSERT_EQ(m.SummaryFieldsQ.records(), 1u);
  EXPECT_TRUE(m.SummaryFieldsQ.at(1).TakeTotals.blank());
  EXPECT_EQ(m.SummaryFieldsQ.at(1).PrtPos.asInt(), 0);
  EXPECT_EQ(m.SummaryFieldsQ.at(1).FieldName, "Balance");
  struct Step {
    void (*toggle)(SpecModel&, size_t);
    const char* after;
  };
  // Each step starts from the flag the one before left. The first goes from blank to "Y", the
  // second replaces "Y" with "S", and repeating the same toggle clears it.
  const Step steps[] = {{toggleSummaryTotals, "Y"}, {toggleSummarizeOn, "S"}, {toggleSummarizeOn, ""},
                        {toggleSummarizeOn, "S"},   {toggleSummaryTotals, "Y"}, {toggleSummaryTotals, ""}};
  for (const auto& s : steps) {
    s.toggle(m, 1);
    EXPECT_EQ(m.SummaryFieldsQ.at(1).TakeTotals.str(), s.after);
  }
  addSummaryField(m, 1);
  // The second of two entries has no neighbour below, so it keeps its position.
  EXPECT_EQ(moveSummaryField(m, 2, false), 2u);
  deleteSummaryField(m, 1);
  EXPECT_EQ(m.SummaryFieldsQ.records(), 1u);
}

TEST_F(SpecOperations, OtherFileKeyAndLinkingFieldPicks) {
  // Orders' second key, second component stored without its prefix.
  {
    // The fixture's files are open read-only, so this change needs its own read-write file. It
    // uses the same KEYFLD buffer and is limited to this block.
    rt::File kf(dbKeyFieldsLayout(), &KEYFLD);
    ASSERT_TRUE(kf.open(rt::ReadWriteDenyNone));
    kf.clear();
    KEYFLD.FileName = "Orders";
    KEYFLD.KeyNo = 2;
    KEYFLD.FieldNo = 2;
    // Reads the existing record first, so the put changes the field name and nothing else.
    ASSERT_TRUE(kf.get("ByKeyAndFldNo"));
    KEYFLD.FieldName = "OrderNo";
    ASSERT_TRUE(kf.put());
  }
  main("Customers");
  addOther("Orders");
  // Position 0 means nothing highlighted and 2 lies past the single other file; both get the same
  // message.
  auto texts = run([&] {
    EXPECT_FALSE(prepareOtherFileKeyPick(m, mf(), 0));
    EXPECT_FALSE(prepareLinkingFieldPick(m, mf(), 2));
  });
  EXPECT_EQ(texts, (std::vector<std::string>{kSelectFileFirst, kSelectFileFirst}));

  ASSERT_TRUE(prepareLinkingFieldPick(m, mf(), 1));
  EXPECT_EQ(m.OtherFileIndexFieldsQ.records(), 0u);  // no key chosen yet

  // A leftover pick must be blanked by the prepare call, or it could be applied to this file.
  m.OtherFileIndex = "stale";
  ASSERT_TRUE(prepareOtherFileKeyPick(m, mf(), 1));
  EXPECT_TRUE(m.OtherFileIndex.blank());
  ASSERT_EQ(m.OtherFileIndexesQ.records(), 2u);
  m.OtherFileIndex = "KeyCustOrder";
  // The name is matched against the keys just listed: KeyCustOrder is the second, so the entry
  // gets number 2.
  setOtherFileKey(m, 1);
  EXPECT_EQ(m.OtherFilesQ.at(1).KeyName, "KeyCustOrder");
  EXPECT_EQ(m.OtherFilesQ.at(1).KeyNo.asInt(), 2);

  // The same call that found nothing before now lists two components, since the entry has a key
  // number.
  ASSERT_TRUE(prepareLinkingFieldPick(m, mf(), 1));
  ASSERT_EQ(m.OtherFileIndexFieldsQ.records(), 2u);
  EXPECT_EQ(m.OtherFileIndexFieldsQ.at(1).Name, "CustNo");   // prefix and colon removed
  EXPECT_EQ(m.OtherFileIndexFieldsQ.at(2).Name, "OrderNo");  // stored without a colon: whole
  EXPECT_EQ(m.OtherFileIndexFieldsQ.at(2).FileName, "Orders");
  m.OtherFileIndexField = "OrderNo";
  setOtherFileLinkingField(m, 1);
  EXPECT_EQ(m.OtherFilesQ.at(1).LinkingFieldName, "OrderNo");
  EXPECT_EQ(m.OtherFilesQ.at(1).LinkingFieldNo.asInt(), 2);

  // A blank pick names nothing: number 0, not the last one listed.
  ASSERT_TRUE(prepareLinkingFieldPick(m, mf(), 1));
  // No pick is made after the prepare call, so the earlier OrderNo and its number 2 are wiped.
  setOtherFileLinkingField(m, 1);
  EXPECT_TRUE(m.OtherFilesQ.at(1).LinkingFieldName.blank());
  EXPECT_EQ(m.OtherFilesQ.at(1).LinkingFieldNo.asInt(), 0);
  ASSERT_TRUE(prepareOtherFileKeyPick(m, mf(), 1));
  setOtherFileKey(m, 1);
  EXPECT_EQ(m.OtherFilesQ.at(1).KeyNo.asInt(), 0);

  toggleReadWithMain(m, 1);
  EXPECT_EQ(m.OtherFilesQ.at(1).LinkWhenReadingMainFile, "Y");
  toggleReadWithMain(m, 1);
  EXPECT_EQ(m.OtherFilesQ.at(1).LinkWhenReadingMainFile, "N");
}

// Both files have a CustNo field, so the check has to go by file name and not by field name.
TEST_F(SpecOperations, MainFileLinkingFieldMustComeFromTheMainFile) {
  main("Customers");
  addOther("Orders");
  selectField(m, 1);  // CUS:CustNo
  selectField(m, 6);  // ORD:CustNo
  // Loads the Orders field into the buffer as the pick; setMainFileLinkingField reads it from
  // there.
  m.SelectedFieldsQ.get(2);
  auto texts = run([&] { setMainFileLinkingField(m, 1); });
  EXPECT_EQ(texts, std::vector<std::string>{kMustBeMainFile});
  EXPECT_TRUE(m.OtherFilesQ.at(1).MainFileLinkingFieldName.blank());
  m.SelectedFieldsQ.get(1);
  setMainFileLinkingField(m, 1);
  EXPECT_EQ(m.OtherFilesQ.at(1).MainFileLinkingFieldName, "CustNo");
}

// KeyName has two components, Name and CustNo, against one for the first key, so the count shows
// which key was used.
TEST_F(SpecOperations, ChooseIndexRebuildsTheRangeLimitFields) {
  main("Customers");
  m.hdr().RangeLimitFieldName = "CustNo";
  m.hdr().IndexName = "KeyName";
  chooseIndex(m, mf());
  ASSERT_EQ(m.RangeLimitFieldsQ.records(), 2u);
  EXPECT_EQ(m.RangeLimitFieldsQ.at(1).FieldName, "Name");
  EXPECT_EQ(m.RangeLimitFieldsQ.at(2).FieldName, "CustNo");
  EXPECT_EQ(m.hdr().RangeLimitFieldName, "CustNo");  // the user picks it again
  // A name outside IndexesQ resolves to key number 0, which appears in the message and empties the
  // limits.
  m.hdr().IndexName = "NoSuchKey";
  auto texts = run([&] { chooseIndex(m, mf()); });
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].rfind("While getting the Key record for key 0...|", 0), 0u) << texts[0];
  EXPECT_EQ(m.RangeLimitFieldsQ.records(), 0u);
}

TEST_F(SpecOperations, FiltersAndRuntimeSortsFromAPickedField) {
  // Nothing is selected yet, so the check fails with its message; after one selection it passes.
  auto texts = run([&] { EXPECT_FALSE(canPickSelectedField(m)); });
  EXPECT_EQ(texts, std::vector<std::string>{kSelectFieldsFirst});
  main("Customers");
  selectField(m, 3);
  ASSERT_TRUE(canPickSelectedField(m));
  m.SelectedFieldsQ.get(1);
  // Changes the buffer and not the list entry, which shows that addFilter reads the picked field
  // from the buffer.
  m.SelectedFieldsQ.buf.FilePrefix = "ABCDEFGHIJKLMNOPQRST";  // 20 characters; a filter keeps 15
  addFilter(m);
  addRuntimeSort(m);
  ASSERT_EQ(m.FiltersQ.records(), 1u);
  EXPECT_EQ(m.FiltersQ.at(1).FilePrefix, "ABCDEFGHIJKLMNO");
  EXPECT_EQ(m.FiltersQ.at(1).FileName, "Customers");
  EXPECT_EQ(m.FiltersQ.at(1).FieldName, "State");
  ASSERT_EQ(m.RuntimeSortsQ.records(), 1u);
  EXPECT_EQ(m.RuntimeSortsQ.at(1).FieldName, "State");
  deleteFilter(m, 1);
  deleteRuntimeSort(m, 1);
  EXPECT_EQ(m.FiltersQ.records() + m.RuntimeSortsQ.records(), 0u);
}

// Fills both the lists that must be emptied and those that must stay, since an empty list would
// pass either way.
TEST_F(SpecOperations, ClearEmptiesEightListsAndAppliesDefaults) {
  main("Customers");
  addOther("Orders");
  selectField(m, 1);
  addSortField(m, 1);
  addSummaryField(m, 1);
  beginAddTotalLevel(m);
  m.TotalLevelsQ.buf.Description = "Final";
  finishAddTotalLevel(m, true);
  m.SelectedFieldsQ.get(1);
  addFilter(m);
  addRuntimeSort(m);
  m.SummarySortFieldsQ.buf.FieldName = "CustNo";
  m.SummarySortFieldsQ.add();
  m.SourceCodeQ.add();
  m.ErrorsQ.add();
  m.hdr().ReportId = "OLD";
  m.hdr().ReportTitle = "Old title";

  // One source name is left blank and one is set, so the built-in name and the setup's name are
  // each seen once.
  VekSetupRec setup;
  setup.DefaultAuthor = "Pat";
  setup.DefaultSourceFid2 = "OUT2.MVN";
  clearSpec(m, setup);
  EXPECT_TRUE(m.hdr().ReportId.blank());
  EXPECT_TRUE(m.hdr().ReportTitle.blank());
  EXPECT_TRUE(m.hdr().MainFile.blank());
  EXPECT_EQ(m.hdr().Author, "Pat");
  EXPECT_EQ(m.hdr().SourceFid1, "REPORT1.MVN");
  EXPECT_EQ(m.hdr().SourceFid2, "OUT2.MVN");
  for (size_t n : {m.AvailableFieldsQ.records(), m.SelectedFieldsQ.records(), m.OtherFilesQ.records(),
                   m.SummaryFieldsQ.records(), m.SummarySortFieldsQ.records(), m.SourceCodeQ.records(),
                   m.SortKeysQ.records(), m.TotalLevelsQ.records()})
    EXPECT_EQ(n, 0u);
  // The lists clearSpec leaves alone: two keys and one limit from Customers, and one entry in each
  // of the others.
  EXPECT_EQ(m.IndexesQ.records(), 2u);
  EXPECT_EQ(m.RangeLimitFieldsQ.records(), 1u);
  EXPECT_EQ(m.FiltersQ.records(), 1u);
  EXPECT_EQ(m.RuntimeSortsQ.records(), 1u);
  EXPECT_EQ(m.ErrorsQ.records(), 1u);
}

TEST(SpecDefaults, FlowIntoBlankFieldsOnly) {
  VekSetupRec s;
  s.DefaultFont = "FONT('Arial',10,,FONT:regular,CHARSET:ANSI)";
  s.DefaultFontSize = 10;
  s.DefaultHdgFont = "FONT('Serif',14,,FONT:bold,CHARSET:ANSI)";
  s.DefaultHdgFontSize = 14;
  s.DefaultReportOrientation = 2;
  s.DefaultPaperWidth = rt::Dec::parse("8.5");
  s.DefaultGenForUlm = 1;
  s.DefaultReportFormat = 7;
  struct Case {
    int defaultMax, headerMax, expected;
  };
  // A default of 45 is cut to 30, 20 passes through, 0 stays 0 when neither side has a value, and
  // a header value of 25 wins over the default of 20.
  for (const Case c : {Case{45, 0, 30}, Case{20, 0, 20}, Case{0, 0, 0}, Case{20, 25, 25}}) {
    VekMasterRec rm;
    s.DefaultMaxFieldLength = c.defaultMax;
    rm.MaxFieldLength = c.headerMax;
    applyDefaults(rm, s);
    EXPECT_EQ(rm.MaxFieldLength.asInt(), c.expected) << c.defaultMax << " " << c.headerMax;
  }
  VekMasterRec rm;
  // Font, paper length and source name are filled in before the call. The first two must be kept
  // and the source name replaced, which shows both kinds of default on one header.
  rm.DtlFont = "FONT('Mono',9,,FONT:regular,CHARSET:ANSI)";
  rm.DtlFontSize = 9;
  rm.PaperLength = rt::Dec::parse("11");
  rm.SourceFid1 = "MINE.MVN";
  rm.GenForUlm = 0;
  applyDefaults(rm, s);
  EXPECT_EQ(rm.DtlFont.str(), "FONT('Mono',9,,FONT:regular,CHARSET:ANSI)");  // kept
  EXPECT_EQ(rm.DtlFontSize.asInt(), 9);
  EXPECT_EQ(rm.HdgFont, s.DefaultHdgFont);       // its own default
  EXPECT_EQ(rm.HdgFontSize.asInt(), 14);
  // The setup has no totals font, so the general font and its size 10 step in together.
  EXPECT_EQ(rm.TtlFont, s.DefaultFont);          // falls back on the print font
  EXPECT_EQ(rm.TtlFontSize.asInt(), 10);
  EXPECT_TRUE(rm.HdgTitleFont.blank());          // no fallback
  EXPECT_EQ(rm.SourceFid1, "REPORT1.MVN");       // set whatever the header held
  EXPECT_EQ(rm.ReportOrientation.asInt(), 2);
  EXPECT_EQ(rm.PaperWidth.get().str(2), "8.50");
  EXPECT_EQ(rm.PaperLength.get().str(2), "11.00");
  EXPECT_EQ(rm.GenForUlm.asInt(), 1);
  EXPECT_EQ(rm.ReportFormat.asInt(), 7);
}

}  // namespace
}  // namespace mvek
