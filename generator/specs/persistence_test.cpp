/*
 * Runs saves and loads against real spec files in a temporary directory and compares the records
 * on disk and the model's lists byte for byte. The fixture writes a small dictionary, blanks the
 * shared header and fixes the clock, while a scripted user answers the message boxes. The save and
 * load helpers fail a test when a message appears that the test did not ask to see. The later
 * tests break saves on purpose, first with injected write faults and then by killing a saving
 * process, and check that the stored spec is still whole.
 */
#include "generator/specs/persistence.h"

#include "generator/specs/test_support.h"
#include "runtime/core/datetime.h"
#include "runtime/data/fields.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

namespace mvek {
namespace {

using rt::ui::Button;
using rt::ui::headless::HeadlessBackend;
using rt::ui::headless::ScriptedUser;
namespace fs = std::filesystem;

using spectest::stored;
using spectest::Stored;

std::string bytes(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }
// Every stored list of the model as bytes, list by list.
std::vector<std::string> listBytes(const SpecModel& m) {
  // One string per list, so index n - 1 is list n even when that list is empty and its string has
  // no bytes.
  std::vector<std::string> out;
  for (int n = 1; n <= kStoredLists; ++n) {
    std::string all;
    for (size_t i = 1; i <= listCount(m, n); ++i) all += bytes(listEntry(m, n, i), storedLists()[n - 1].layout().size);
    out.push_back(all);
  }
  return out;
}
// The header without its four stamps.
std::string unstamped(VekMasterRec h) {
  // The header comes in by value, so zeroing the stamps here leaves the model's own header alone.
  h.DateCreated = rt::Date{};
  h.TimeCreated = rt::Time{};
  h.DateLastModified = rt::Date{};
  h.TimeLastModified = rt::Time{};
  return bytes(&h, sizeof h);
}

class SpecPersistence : public ::testing::Test {
 protected:
  void SetUp() override {
    // The dictionary has to be on disk before the metafiles are opened.
    spectest::writeSmallDictionary();
    ASSERT_TRUE(meta.open());
    // RM is program-wide and is the header of `m`, so values left by an earlier test have to be
    // wiped.
    RM = VekMasterRec{};
    createMissingSpecFiles();
    setClock(2026, 3, 14, 9, 30);
  }
  void TearDown() override {
    // Write faults and the test clock are global state; left set, they would carry over into the
    // next test.
    rt::clearWriteFaults();
    rt::setTestClock(nullptr);
    meta.close();
    user.finish();
  }
  void setClock(int y, int mo, int d, int h, int mi) {
    auto day = rt::dayNumber(y, mo, d);
    auto clock = rt::clockValue(h, mi, 0);
    // The lambda captures the values, so the time stands still until the next setClock and stamps
    // can be compared exactly.
    rt::setTestClock([=] { return std::make_pair(day, clock); });
  }
  std::vector<std::string> run(const std::function<void()>& f, std::vector<Button> answers = {},
                               std::vector<rt::ui::MessageRequest>* shown = nullptr) {
    return spectest::runAnswering(user, f, std::move(answers), shown);
  }
  // Without `texts` the save must run without a single message, which includes the replace
  // question. Tests that expect messages pass `texts` and check them.
  bool save(std::vector<std::string>* texts = nullptr, std::vector<Button> answers = {}) {
    bool ok = false;
    auto t = run([&] { ok = saveSpec(m); }, std::move(answers));
    if (texts) *texts = t;
    else EXPECT_TRUE(t.empty()) << t.front();
    return ok;
  }
  bool load(std::vector<std::string>* texts = nullptr) {
    bool ok = false;
    auto t = run([&] { ok = loadSpec(m, &mf); });
    if (texts) *texts = t;
    else EXPECT_TRUE(t.empty()) << t.front();
    return ok;
  }
  void fill(const char* id) { spectest::fillSpec(m, mf, id); }

  // Member order matters: the temporary directory comes first, `user` needs `ui`, and `mf` holds
  // references to the files `meta` owns.
  fixture::InTempDir dir;
  HeadlessBackend ui;
  ScriptedUser user{ui};
  MetafileSet meta;
  MetaFiles mf = meta.files();
  SpecModel m;
};

TEST_F(SpecPersistence, SaveThenLoadGivesBackHeaderAndLists) {
  fill("CUSTBAL");
  // Taken before the save, so the later comparison is with what the editor held and not with what
  // was written.
  const auto lists = listBytes(m);
  const auto header = unstamped(m.hdr());
  ASSERT_TRUE(save());

  const Stored s = stored();
  ASSERT_EQ(s.masters.size(), 1u);
  size_t expected = 0;
  for (int n = 1; n <= kStoredLists; ++n) expected += listCount(m, n);
  ASSERT_EQ(s.details.size(), expected);
  // The sort list: records 1 to 12 in list 3, the entry's bytes then spaces.
  std::vector<int> sortNumbers;
  for (const auto& raw : s.details) {
    VekDetailRec d;
    std::memcpy(&d, raw.data(), sizeof d);
    if (d.QueueNo.asInt() != 3) continue;
    sortNumbers.push_back(int(d.RecordNo.asInt()));
    // A sort entry takes 45 bytes of the 300 in Data; the other 255 must be spaces.
    EXPECT_EQ(bytes(d.Data.b, 45), bytes(&m.SortKeysQ.at(size_t(d.RecordNo.asInt())), 45));
    EXPECT_EQ(bytes(d.Data.b + 45, 255), std::string(255, ' '));
  }
  EXPECT_EQ(sortNumbers, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));

  VekSetupRec setup;
  // Clearing keeps the indexes, limits and runtime sorts, so equal lists after the load also show
  // that a load empties a list before filling it; otherwise those entries would appear twice.
  clearSpec(m, setup);
  m.FiltersQ.free();
  m.hdr().ReportId = "CUSTBAL";
  ASSERT_TRUE(load());
  EXPECT_EQ(unstamped(m.hdr()), header);
  EXPECT_EQ(listBytes(m), lists);
  EXPECT_TRUE(m.showViewGeneratedCode);
  EXPECT_EQ(m.SelectedFieldsQ.at(4).PrtPos.asInt(), 4321);
  EXPECT_EQ(m.TotalLevelsQ.at(1).CaptionPrtPos.get().str(2), "-1.25");
}

TEST_F(SpecPersistence, StampsFirstSaveAndEverySave) {
  fill("STAMPS");
  ASSERT_TRUE(save());
  const auto created = rt::fromDateField(m.hdr().DateCreated);
  EXPECT_EQ(created, rt::dayNumber(2026, 3, 14));
  EXPECT_EQ(rt::fromTimeField(m.hdr().TimeCreated), rt::clockValue(9, 30, 0));
  // The clock moves on between the saves, so a created stamp that was wrongly renewed would show.
  setClock(2026, 4, 2, 17, 5);
  std::vector<std::string> texts;
  ASSERT_TRUE(save(&texts, {rt::ui::Yes}));  // same ID: replace
  EXPECT_EQ(rt::fromDateField(m.hdr().DateCreated), created);
  EXPECT_EQ(rt::fromDateField(m.hdr().DateLastModified), rt::dayNumber(2026, 4, 2));
  EXPECT_EQ(rt::fromTimeField(m.hdr().TimeLastModified), rt::clockValue(17, 5, 0));
  const Stored s = stored();
  ASSERT_EQ(s.masters.size(), 1u);
  // The stored header equals the one in memory byte for byte, so the stamps set during the save
  // reached both.
  EXPECT_EQ(s.masters[0], bytes(&m.hdr(), sizeof(VekMasterRec)));
}

TEST_F(SpecPersistence, BlankIdAndReplaceAnsweredNoWriteNothing) {
  std::vector<std::string> texts;
  // SetUp left the ID blank, which is refused before any file is opened.
  EXPECT_FALSE(save(&texts));
  EXPECT_EQ(texts, std::vector<std::string>{kNoReportId});
  EXPECT_TRUE(stored().masters.empty());

  fill("TWICE");
  ASSERT_TRUE(save());
  const Stored before = stored();
  // Both the header and a list are changed, so a write to either file after the answer No would
  // make the stored records differ.
  m.hdr().ReportTitle = "changed";
  selectField(m, 1);
  std::vector<rt::ui::MessageRequest> shown;
  run([&] { EXPECT_FALSE(saveSpec(m)); }, {rt::ui::No}, &shown);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, kSpecExistsText);
  EXPECT_EQ(shown[0].caption, kSpecExistsTitle);
  EXPECT_EQ(shown[0].icon, rt::ui::Icon::Exclamation);
  EXPECT_EQ(shown[0].buttons, unsigned(rt::ui::Yes | rt::ui::No));
  EXPECT_EQ(shown[0].defaultButton, rt::ui::No);
  EXPECT_EQ(ui.dialogs().size(), 0u);
  EXPECT_EQ(stored(), before);
  EXPECT_EQ(m.hdr().ReportTitle, "changed");  // the header keeps what was typed
}

TEST_F(SpecPersistence, ReplacingWithANewSpecDropsTheOldDetails) {
  fill("SAMEID");
  ASSERT_TRUE(save());
  VekSetupRec setup;
  // This also zeroes the created date, so the next save counts as the first one for this header
  // although the ID is already on file.
  clearSpec(m, setup);
  m.hdr().ReportId = "SAMEID";
  m.hdr().ReportTitle = "Fresh";
  setClock(2026, 5, 1, 8, 0);
  std::vector<std::string> texts;
  ASSERT_TRUE(save(&texts, {rt::ui::Yes}));
  EXPECT_EQ(texts, std::vector<std::string>{kSpecExistsText});
  const Stored s = stored();
  ASSERT_EQ(s.masters.size(), 1u);
  // Lists of a cleared spec that survive Clear (keys, limits, filters,
  // runtime sorts) are what remains.
  size_t expected = m.IndexesQ.records() + m.RangeLimitFieldsQ.records() + m.FiltersQ.records() +
                    m.RuntimeSortsQ.records();
  EXPECT_EQ(s.details.size(), expected);
  VekMasterRec h;
  std::memcpy(&h, s.masters[0].data(), sizeof h);
  EXPECT_EQ(h.ReportTitle, "Fresh");
  EXPECT_EQ(rt::fromDateField(h.DateCreated), rt::dayNumber(2026, 5, 1));  // a new created stamp
}

TEST_F(SpecPersistence, EmptySpecHasNoDetailRecords) {
  // Nothing but the ID is set: a spec without list entries is a master record alone.
  m.hdr().ReportId = "EMPTY";
  ASSERT_TRUE(save());
  const Stored s = stored();
  EXPECT_EQ(s.masters.size(), 1u);
  EXPECT_TRUE(s.details.empty());
}

TEST_F(SpecPersistence, LoadClosesGapsAndStopsAtTheNextList) {
  fill("GAPS");
  ASSERT_TRUE(save());
  {
    rt::File detail(vekDetailLayout(), &RD, rt::Driver::Native, kVekDetailName);
    ASSERT_TRUE(detail.open(rt::ReadWriteDenyNone));
    // RuntimeSortsQ (11) stored as records 1, 2 and 5; a record of another
    // spec right after must not join it.
    for (int no : {2, 5}) {
      detail.clear();
      RD.ReportId = "GAPS";
      RD.QueueNo = 11;
      RD.RecordNo = no;
      // The file name fills the first 40 bytes of the entry, 9 letters and 31 spaces here, so the
      // field name starts right after them as F2 or F5.
      RD.Data = "Customers" + std::string(31, ' ') + "F" + std::to_string(no);
      ASSERT_TRUE(detail.add());
    }
    detail.clear();
    // GAPT sorts directly after GAPS and uses the same list number, so the comparison of IDs is
    // all that can end the reading of list 11 here.
    RD.ReportId = "GAPT";
    RD.QueueNo = 11;
    RD.RecordNo = 1;
    ASSERT_TRUE(detail.add());
  }
  m.RuntimeSortsQ.free();
  ASSERT_TRUE(load());
  // Record 1 comes from fill, and 2 and 5 were added above; they become positions 1 to 3.
  ASSERT_EQ(m.RuntimeSortsQ.records(), 3u);
  EXPECT_EQ(m.RuntimeSortsQ.at(1).FieldName, "State");
  EXPECT_EQ(m.RuntimeSortsQ.at(2).FieldName, "F2");
  EXPECT_EQ(m.RuntimeSortsQ.at(3).FieldName, "F5");
}

TEST_F(SpecPersistence, LoadFailures) {
  fill("LOADME");
  // Both are blanked before the save, so the stored record lacks them and a load has to supply
  // them.
  m.hdr().Description.clear();
  m.hdr().MainFilePrefix.clear();
  ASSERT_TRUE(save());
  const auto lists = listBytes(m);

  // A spec that is not on file: the message, the lists untouched.
  m.hdr().ReportId = "NOTHERE";
  std::vector<std::string> texts;
  EXPECT_FALSE(load(&texts));
  ASSERT_EQ(texts.size(), 1u);
  // rfind with position 0 tests for a prefix, as the error text after the bar is not fixed here.
  EXPECT_EQ(texts[0].rfind("While getting the Report Spec Master record...|", 0), 0u) << texts[0];
  EXPECT_EQ(listBytes(m), lists);

  // A main file gone from the metafiles: the message, and every list loads.
  meta.close();
  {
    rt::File f(dbFilesLayout(), &DBF);
    ASSERT_TRUE(f.open(rt::ReadWriteDenyNone));
    DBF.FileName = "Customers";
    ASSERT_TRUE(f.get("ByFileName"));
    ASSERT_TRUE(f.del());
  }
  ASSERT_TRUE(meta.open());
  // Emptied so that the equal lists below can have come from nowhere but the file.
  for (int n = 1; n <= kStoredLists; ++n) listFree(m, n);
  m.hdr().ReportId = "LOADME";
  EXPECT_TRUE(load(&texts));
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].rfind("While getting the Metafile record...|", 0), 0u) << texts[0];
  EXPECT_EQ(listBytes(m), lists);
  EXPECT_EQ(m.hdr().Description, "Customer balances by state");  // from the title
  EXPECT_TRUE(m.hdr().MainFilePrefix.blank());

  // With the main file known again, a blank prefix is taken from it.
  meta.close();
  spectest::writeSmallDictionary();
  ASSERT_TRUE(meta.open());
  EXPECT_TRUE(load());
  // The stored prefix is still blank, since the load before this one found no main file to take it
  // from and nothing was saved.
  EXPECT_EQ(m.hdr().MainFilePrefix, "CUS");
}

TEST_F(SpecPersistence, MissingFilesAreCreatedOnRequest) {
  fs::remove(kVekMasterName);
  fs::remove(kVekDetailName);
  // Load: asks, creates on Yes, loads nothing either way.
  m.hdr().ReportId = "ANY";
  std::vector<std::string> texts;
  bool loaded = true;
  std::vector<rt::ui::MessageRequest> shown;
  // Answering No gives this one box and no second message about the failed open, unlike a save.
  run([&] { loaded = loadSpec(m, &mf); }, {rt::ui::No}, &shown);
  EXPECT_FALSE(loaded);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, kFilesNotFoundText);
  EXPECT_EQ(shown[0].caption, kFilesNotFoundTitle);
  EXPECT_EQ(shown[0].icon, rt::ui::Icon::Exclamation);
  EXPECT_EQ(shown[0].buttons, unsigned(rt::ui::Yes | rt::ui::No));
  EXPECT_EQ(shown[0].defaultButton, rt::ui::No);
  EXPECT_FALSE(fs::exists(kVekMasterName));
  texts = run([&] { loaded = loadSpec(m, &mf); }, {rt::ui::Yes});
  EXPECT_FALSE(loaded);
  EXPECT_TRUE(fs::exists(kVekMasterName));
  EXPECT_TRUE(fs::exists(kVekDetailName));

  // Save: No leaves the open failing; Yes creates and saves.
  fs::remove(kVekMasterName);
  fs::remove(kVekDetailName);
  EXPECT_FALSE(save(&texts, {rt::ui::No}));
  // After No a save tries the open once more, so the question is followed by the open error.
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], kFilesNotFoundText);
  EXPECT_EQ(texts[1].rfind("While opening the VEK Master file...|", 0), 0u) << texts[1];
  EXPECT_TRUE(save(&texts, {rt::ui::Yes}));
  // The new master file is empty, so no replace question follows the create question.
  EXPECT_EQ(texts, std::vector<std::string>{kFilesNotFoundText});
  EXPECT_EQ(stored().masters.size(), 1u);

  // A missing detail file is made without asking; the detail records of a
  // lost master file are not thrown away with it.
  fs::remove(kVekDetailName);
  fill("ANY");
  EXPECT_TRUE(save(&texts, {rt::ui::Yes}));
  // The master file still holds ANY, so the one question is about replacing; the missing detail
  // file was made without a message.
  EXPECT_EQ(texts, std::vector<std::string>{kSpecExistsText});
  const size_t details = stored().details.size();
  EXPECT_GT(details, 0u);
  fs::remove(kVekMasterName);
  m.hdr().ReportId = "OTHER";
  EXPECT_TRUE(save(&texts, {rt::ui::Yes}));
  // Making the new master file left the detail records of ANY in place, and OTHER adds the same
  // number under its own ID.
  EXPECT_EQ(stored().details.size(), 2 * details);
}

TEST_F(SpecPersistence, CreateMissingFilesGivesTheSetupRecord) {
  for (const char* n : {kVekMasterName, kVekDetailName, kVekSetupName}) fs::remove(n);
  createMissingSpecFiles();
  for (const char* n : {kVekMasterName, kVekDetailName, kVekSetupName}) EXPECT_TRUE(fs::exists(n)) << n;
  // Creating the missing files covers three names; this fourth one is left out.
  EXPECT_FALSE(fs::exists(kVekHdgsName));
  VekSetupRec s;
  // Reads into a buffer of its own, so the check sees what is on disk and not what
  // createMissingSpecFiles left in SETUP.
  rt::File setup(vekSetupLayout(), &s, rt::Driver::Native, kVekSetupName);
  ASSERT_TRUE(setup.open(rt::ReadOnlyDenyNone));
  EXPECT_EQ(setup.records(), 1);
  ASSERT_TRUE(setup.setRecordOrder() && setup.next());
  // Apart from its number, the record must equal a freshly constructed one.
  VekSetupRec expected;
  expected.RecordNo = 1;
  EXPECT_EQ(bytes(&s, sizeof s), bytes(&expected, sizeof expected));
  setup.close();
  // Existing files are left alone.
  fill("KEEP");
  ASSERT_TRUE(save());
  createMissingSpecFiles();
  // A master file created again would be empty, so the one record shows that it was left alone.
  EXPECT_EQ(stored().masters.size(), 1u);
}

// A save failing at any write leaves the stored spec as it was, shows the
// message of the step that failed and takes back the header's stamps.
TEST_F(SpecPersistence, FailedSaveLeavesTheStoredSpecAsItWas) {
  fill("MENDED");
  ASSERT_TRUE(save());
  const size_t oldDetails = stored().details.size();
  selectField(m, 2);  // one entry more than stored
  // okWrites is the number of writes to the file that still succeed before the fault strikes.
  struct Case {
    const char* what;
    const char* file;
    int okWrites;
    const char* message;
  };
  // With D old details, the new save deletes D records and then adds D + 1. If D is 20, writes 0
  // to 19 are the deletes and 20 to 40 the adds, so a fault after 2 * D = 40 good writes hits the
  // last add.
  const Case cases[] = {
      {"replacing the header", kVekMasterName, 0, "While attempting to replace the existing report spec...|"},
      {"deleting the first old detail", kVekDetailName, 0, "While attempting to replace the existing report spec...|"},
      {"deleting the last old detail", kVekDetailName, int(oldDetails) - 1,
       "While attempting to replace the existing report spec...|"},
      {"adding the first detail", kVekDetailName, int(oldDetails), "While adding a Report Spec Detail record...|"},
      {"adding the tenth detail", kVekDetailName, int(oldDetails) + 9, "While adding a Report Spec Detail record...|"},
      {"adding the last detail", kVekDetailName, int(2 * oldDetails), "While adding a Report Spec Detail record...|"},
  };
  const Stored before = stored();
  const VekMasterRec header = m.hdr();
  // A later time than that of the stored save, so a stamp that was not taken back would show in
  // the header comparison.
  setClock(2027, 1, 1, 12, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rt::injectWriteFault(c.file, c.okWrites);
    std::vector<std::string> texts;
    EXPECT_FALSE(save(&texts, {rt::ui::Yes}));
    rt::clearWriteFaults();
    // The replace question comes first, then exactly one message from the step that failed.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], kSpecExistsText);
    EXPECT_EQ(texts[1], std::string(c.message) + rt::errorTextOf(rt::err::DiskFull));
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(bytes(&m.hdr(), sizeof header), bytes(&header, sizeof header));
  }
  // A new spec whose header cannot be added: nothing of it is stored.
  m.hdr().ReportId = "NEWONE";
  rt::injectWriteFault(kVekMasterName, 0);
  std::vector<std::string> texts;
  // No question is asked, as the ID is new. The add fails and the get finds no record to replace,
  // so the message is the one for adding.
  EXPECT_FALSE(save(&texts));
  rt::clearWriteFaults();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].rfind("While attempting to add the Report Spec...|", 0), 0u) << texts[0];
  EXPECT_EQ(stored(), before);
  // And the next save goes through.
  EXPECT_TRUE(save());
  EXPECT_EQ(stored().masters.size(), 2u);
}

// A saving process killed at any moment leaves the old spec or the new one.
TEST_F(SpecPersistence, KilledWhileSavingLeavesOldOrNewSpec) {
  fill("KILLED");
  // 300 more sort entries, cycling through selected fields 1 to 4, make a save long enough for a
  // kill to land inside it.
  for (int i = 0; i < 300; ++i) addSortField(m, size_t(i % 4 + 1));
  ASSERT_TRUE(save());
  const Stored oldSpec = stored();
  // Closed before the fork, so the child does not inherit open metafiles.
  meta.close();
  int sawOld = 0, sawNew = 0;
  Stored newSpec;
  for (int round = 0; round < 8; ++round) {
    // The child reports through the pipe: "r" once its changes are made, then one "s" after each
    // finished save.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(ready[0]);
      // The new spec: another title and one sort field fewer, saved over
      // and over, each save answering the replace question Yes.
      HeadlessBackend child;
      std::ostringstream sink;
      child.answerOnConsole({[](const rt::ui::MessageRequest&) { return rt::ui::Yes; }, nullptr}, sink);
      // After the fork the child works on its own copy of the model. The parent's stays as it was,
      // so the child of each round starts from the same spec.
      m.hdr().ReportTitle = "Replaced";
      m.SortKeysQ.del(m.SortKeysQ.records());
      (void)!::write(ready[1], "r", 1);
      for (;;) {
        // _exit ends the child without running the test framework's cleanup a second time. The
        // parent notices, since the child then did not die by a signal.
        if (!saveSpec(m)) ::_exit(3);
        (void)!::write(ready[1], "s", 1);  // one whole save done
      }
    }
    ::close(ready[1]);
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    // Every other round lets one save finish first, so both outcomes are
    // seen whatever the machine's speed; the kill then lands at a moment
    // of the next save that moves from round to round.
    if (round % 2 == 1) {
      ASSERT_EQ(::read(ready[0], &c, 1), 1);
    }
    // The wait grows from 3 ms in round 0 to 80 ms in round 7.
    std::this_thread::sleep_for(std::chrono::milliseconds(3 + 11 * round));
    ::kill(pid, SIGKILL);
    ::close(ready[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child that ended before the kill had a failing save, and the round would prove nothing.
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself: " << WEXITSTATUS(status);
    const Stored now = stored();
    ASSERT_EQ(now.masters.size(), 1u);
    VekMasterRec h;
    std::memcpy(&h, now.masters[0].data(), sizeof h);
    // The title tells which spec is on disk. The files are not reset between rounds, so once a new
    // spec has been stored, later rounds find a replaced one whether or not their own save
    // finished.
    if (h.ReportTitle == "Replaced") {
      ++sawNew;
      // The child removed one sort entry, so a complete new spec has exactly one detail record
      // fewer; any other count would mean a mixture of two saves.
      EXPECT_EQ(now.details.size(), oldSpec.details.size() - 1) << "round " << round;
      if (newSpec.masters.empty()) newSpec = now;
      else EXPECT_EQ(now.details, newSpec.details) << "round " << round;
    } else {
      ++sawOld;
      EXPECT_EQ(now, oldSpec) << "round " << round;
    }
  }
  // sawOld gets no such check, because a new spec stored in an early round rules out the old one
  // from then on.
  EXPECT_GT(sawNew, 0) << "no save finished before a kill";
}

}  // namespace
}  // namespace mvek
