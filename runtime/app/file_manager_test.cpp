// File and relation managers on the demonstration files.
#include "demo_files_test.h"

#include "runtime/files/errors.h"

#include <sqlite3.h>

namespace {

using demo::ITM;
using demo::NOT;
using demo::OWN;
using demo::REG;
using rt::Level;
namespace ui = rt::ui;

// Work that may show a message goes through run(), which comes back once that work has ended or a
// message is waiting. The test then answers the message and calls user.settle() before it reads
// any result the work sets.
struct FileManagerTest : demo::AppTest {
  void openAll() {
    // ASSERT_EQ leaves only this helper when an open fails; the calling test goes on.
    for (auto* f : {&files.regions, &files.owners, &files.items, &files.notes}) ASSERT_EQ(f->open(), Level::Benign);
  }
  // The item numbers of one owner, in key order.
  std::vector<int> itemNumbers(int owner) {
    // Walks the whole file in key order and filters by owner. Each next() reads into the shared
    // ITM buffer, so a caller must set ITM's fields again before using them as a key.
    std::vector<int> out;
    rt::File& f = files.items.file();
    f.set("ITM:KeyOwnerItem");
    while (f.next())
      if (ITM.OwnerNo == owner) out.push_back(int(ITM.ItemNo));
    return out;
  }
  // Answers the message now waiting, returning "title / text".
  std::string answered(ui::Button b) {
    // m refers to the waiting message itself, so its text is copied out before the answer lets the
    // window go on.
    const auto& m = user.message();
    std::string s = m.caption + " / " + m.text;
    user.answer(b);
    return s;
  }
};

// Two opens bring the count to 2: the first close leaves the file open and the second closes it.
TEST_F(FileManagerTest, OpenIsCountedAndCreatesAMissingFile) {
  EXPECT_FALSE(std::filesystem::exists("OWNER.qzl"));
  ASSERT_EQ(files.owners.open(), Level::Benign);
  ASSERT_EQ(files.owners.open(), Level::Benign);
  EXPECT_TRUE(std::filesystem::exists("OWNER.qzl"));
  files.owners.close();
  EXPECT_TRUE(files.owners.file().isOpen());
  files.owners.close();
  EXPECT_FALSE(files.owners.file().isOpen());

  // Shut-down closes whatever is still open.
  openAll();
  // Items now stands at a count of 2, so one counted close would not be enough; shut-down has to
  // close it whatever the count.
  files.items.open();
  rt::shutDownFiles();
  for (auto* f : {&files.regions, &files.owners, &files.items, &files.notes}) EXPECT_FALSE(f->file().isOpen());
}

TEST_F(FileManagerTest, ItemsAreNumberedWithinTheirOwner) {
  openAll();
  files.region("FL");
  // Adds one item and returns its number. The owner is set before prime() because numbering looks
  // for the highest number within that owner. The name joins owner and number ("i7.2" for item 2
  // of owner 7) to stay unique under ITM:KeyName, and a quantity of 5 passes the range check.
  auto add = [&](int owner) {
    ITM = {};
    ITM.OwnerNo = owner;
    EXPECT_EQ(files.items.prime(), Level::Benign);
    int no = int(ITM.ItemNo);
    ITM.Qty = 5;
    ITM.Name = "i" + std::to_string(owner) + "." + std::to_string(no);
    EXPECT_EQ(files.items.insert(), Level::Benign);
    return no;
  };
  EXPECT_EQ(add(7), 1);
  EXPECT_EQ(add(7), 2);
  EXPECT_EQ(add(9), 1);  // another owner starts again
  EXPECT_EQ(add(7), 3);
  EXPECT_EQ(add(8), 1);  // an owner between two others
  EXPECT_EQ(itemNumbers(7), (std::vector<int>{1, 2, 3}));

  // The last number, freed, is given out again; a primed record that is
  // cancelled frees its number too.
  ITM.OwnerNo = 7;
  ITM.ItemNo = 3;
  // remove() deletes the held record, so item 3 must be fetched first. With it gone, owner 7's
  // highest number is 2 and the next prime() gives 3 again.
  ASSERT_EQ(files.items.fetch("ITM:KeyOwnerItem"), Level::Benign);
  ASSERT_EQ(files.items.remove(), Level::Benign);
  ITM.OwnerNo = 7;
  ASSERT_EQ(files.items.prime(), Level::Benign);
  EXPECT_EQ(int(ITM.ItemNo), 3);
  EXPECT_EQ(itemNumbers(7), (std::vector<int>{1, 2, 3}));  // reserved at once
  // The walk just above read other records through ITM, so the reserved record has to be found by
  // its remembered position and not by what the buffer holds.
  ASSERT_EQ(files.items.cancelPrimed(), Level::Benign);
  EXPECT_EQ(itemNumbers(7), (std::vector<int>{1, 2}));

  // Over a whole file, with the file's defaults set before numbering.
  OWN.Name = "kept?";
  ASSERT_EQ(files.owners.prime(), Level::Benign);
  EXPECT_EQ(int(OWN.No), 1);
  EXPECT_EQ(OWN.Region.str(), "FL");
  EXPECT_TRUE(OWN.Name.blank());
}

TEST_F(FileManagerTest, NumberingThatKeepsFailingAsksToTryAgain) {
  // The mode is applied when the file is opened, so it is set before open().
  files.items.openMode(rt::ReadOnlyDenyNone);  // every add fails
  Level result = Level::Benign;
  run([&] {
    files.items.open();
    ITM.OwnerNo = 1;
    result = files.items.prime();
  });
  const std::string expected =
      "Auto Increment Error / Attempts to automatically number this record have failed.  Error: " +
      std::string(rt::errorTextOf(rt::err::AccessDenied)) + ". Try Again?";
  EXPECT_EQ(answered(ui::Yes), expected);  // three more tries
  // Yes starts another round, which fails alike and shows the same message again; No ends it, and
  // prime() returns Cancel.
  EXPECT_EQ(answered(ui::No), expected);
  user.settle();
  EXPECT_EQ(result, Level::Cancel);
}

// Each case tries one insert without priming. A refused one must show its message, return Notify
// and leave the record count as it was. The upper case is 99999.50, just past the limit of 99999.
TEST_F(FileManagerTest, InsertChecksFieldsAndRefusesDuplicates) {
  openAll();
  files.region("FL");
  files.item(1, 1, "bolt");
  struct Case {
    const char* what;
    rt::Dec qty;
    const char* name;
    const char* message;  // "" when accepted
  } cases[] = {
      {"quantity below the range", 0, "nut", "Range Error / The value of Quantity must be in range 1 .. 99999."},
      {"quantity above the range", rt::Dec::scaled(9999950, 2), "nut", "Range Error / The value of Quantity must be in range 1 .. 99999."},
      {"duplicate unique key", 3, "bolt", "Duplicate Key Error / Adding this record creates a duplicate entry for the key: ITM:KeyName"},
      {"lowest quantity", 1, "nut", ""},
      {"highest quantity", 99999, "washer", ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    int64_t before = files.count(files.items);
    Level l = Level::Fatal, quiet = Level::Fatal;
    run([&] {
      ITM = {};
      ITM.OwnerNo = 2;
      // Keeps the item number free within owner 2: the count is 1 until "nut" is accepted, giving
      // 11, and then 2, giving 12 for "washer".
      ITM.ItemNo = short(files.count(files.items) + 10);
      ITM.Qty = c.qty;
      ITM.Name = c.name;
      quiet = files.items.validateField(4, true);
      l = files.items.insert();
    });
    if (*c.message) {
      EXPECT_EQ(answered(ui::Ok), c.message);
      user.settle();
      EXPECT_EQ(l, Level::Notify);
      EXPECT_EQ(files.count(files.items), before);
    } else {
      EXPECT_EQ(l, Level::Benign);
      EXPECT_EQ(files.count(files.items), before + 1);
    }
    // The duplicate "bolt" passes here with quantity 3, though its insert is refused: a field
    // check looks at the value alone, not at unique keys.
    EXPECT_EQ(quiet, c.qty >= 1 && c.qty <= 99999 ? Level::Benign : Level::Notify);  // quiet: no message shown
  }
}

// The check has to look for the region in the Regions file, whose buffer REG may be in use by
// another window. REG is filled with values that match no record, so any trace of the lookup would
// show.
TEST_F(FileManagerTest, LookupCheckLeavesTheOtherBufferAlone) {
  openAll();
  files.region("FL");
  REG.Code = "ZZ";
  REG.Name = "shown elsewhere";
  OWN.Region = "FL";
  EXPECT_EQ(files.owners.validateField(3, true), Level::Benign);
  OWN.Region = "GA";
  EXPECT_EQ(files.owners.validateField(3, true), Level::Notify);
  EXPECT_EQ(REG.Code.str(), "ZZ");
  EXPECT_EQ(REG.Name.str(), "shown elsewhere");

  int failed = 0;
  Level l = Level::Benign;
  run([&] { l = files.owners.validateRecord(false, &failed); });
  EXPECT_EQ(answered(ui::Ok), "Field contents error / The value of Owner's Region must be found in the Regions file.");
  user.settle();
  EXPECT_EQ(l, Level::Notify);
  EXPECT_EQ(failed, 3);
}

// A lookup that cannot read the other file says why, never that the value
// is missing from it.
TEST_F(FileManagerTest, ALookupThatCannotReadTheOtherFileSaysWhy) {
  openAll();
  files.region("FL");
  OWN.Region = "FL";
  const std::string regions = files.regions.file().name();
  {
    // A damaged record, as another program may leave one.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(regions.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE records SET data = x'00'", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  Level l = Level::Benign;
  run([&] { l = files.owners.validateField(3, false); });
  EXPECT_EQ(answered(ui::Ok),
            "File Read Error / An error (Invalid Data File) was experienced when reading the Regions file.");
  user.settle();
  EXPECT_EQ(l, Level::Notify);
  EXPECT_EQ(files.owners.lastRefusal()->msg, rt::Msg::ReadError);

  // A file another program keeps to itself: its open says so, and nothing more.
  files.regions.close();
  rt::File holder(demo::regionLayout(), &REG, rt::Driver::Native, regions);
  ASSERT_TRUE(holder.open(0x12)) << holder.errorDetail();  // read-write, denying all
  run([&] { l = files.owners.validateField(3, false); });
  EXPECT_EQ(answered(ui::Ok), "File Access Error / File (Regions) could not be opened.  Error: Access Denied.");
  user.settle();
  EXPECT_TRUE(ui.dialogs().empty()) << "a second message";
  EXPECT_EQ(l, Level::Notify);
  EXPECT_EQ(files.owners.lastRefusal()->msg, rt::Msg::FileAccess);
}

TEST_F(FileManagerTest, FetchPlainClearsTryKeepsTheBuffer) {
  openAll();
  files.owner(5, "Five");
  OWN.No = 5;
  EXPECT_EQ(files.owners.fetch("OWN:KeyNo"), Level::Benign);
  EXPECT_EQ(OWN.Name.str(), "Five");
  EXPECT_EQ(files.owners.held().position, files.owners.file().position());

  OWN.No = 6;
  OWN.Name = "typed";
  // The same missing key 6 is tried both ways: tryFetch() keeps the typed name and number, while
  // fetch() clears the whole buffer, key field included.
  EXPECT_EQ(files.owners.tryFetch("OWN:KeyNo"), Level::Notify);
  EXPECT_EQ(OWN.Name.str(), "typed");
  EXPECT_EQ(int(OWN.No), 6);
  EXPECT_EQ(files.owners.fetch("OWN:KeyNo"), Level::Notify);
  EXPECT_TRUE(OWN.Name.blank());
  EXPECT_EQ(int(OWN.No), 0);
}

// Two windows (threads) hold the same record; the second to write finds it
// changed and gets it read again. Another program's change counts alike.
TEST_F(FileManagerTest, UpdateRefusedWhenTheRecordChangedSinceItWasRead) {
  openAll();
  files.region("FL");
  files.owner(1, "First");
  for (bool otherProgram : {false, true}) {
    SCOPED_TRACE(otherProgram ? "another program" : "another thread");
    // A keeps its own copy because B's fetch through the same manager replaces held(). It is
    // declared outside the lambda, which is still waiting when run() returns.
    rt::HeldRecord mine;
    Level result = Level::Fatal;
    run([&] {
      OWN.No = 1;
      files.owners.fetch("OWN:KeyNo");
      mine = files.owners.held();
      // The message parks A between its read and its write, so that B's change falls in between.
      ui::message("A reads and waits");
      OWN.Name = "A's name";
      result = files.owners.update(mine);
    });
    if (otherProgram) {
      // A second File with its own record buffer stands in for the other program; its write
      // bypasses the manager and leaves OWN untouched.
      demo::OwnerRec other{};
      rt::File station(demo::ownerLayout(), &other);
      ASSERT_TRUE(station.open(rt::ReadWriteDenyNone));
      other.No = 1;
      ASSERT_TRUE(station.get("OWN:KeyNo"));
      other.Name = "B's name";
      ASSERT_TRUE(station.put());
    } else {
      run([&] {
        OWN.No = 1;
        files.owners.fetch("OWN:KeyNo");
        OWN.Name = "B's name";
        EXPECT_EQ(files.owners.update(), Level::Benign);
      });
    }
    user.answer(ui::Ok, "A reads");
    EXPECT_EQ(answered(ui::Ok), "Record Was Not Updated / This record was changed by another station.");
    user.settle();
    EXPECT_EQ(result, Level::Notify);
    EXPECT_EQ(OWN.Name.str(), "B's name");  // read again
    EXPECT_EQ(mine.bytes, files.owners.saveBuffer());

    // Now that A holds the new state, its next write goes through.
    run([&] {
      // Also puts the first name back for the second pass; otherwise B would write the name
      // already there and change nothing.
      OWN.Name = "First";
      result = files.owners.update(mine);
    });
    EXPECT_EQ(result, Level::Benign);
  }
}

// Owner 1 has items 1 to 3, owner 2 has none, and one item belongs to owner 3, so a cascade that
// reaches too far or stops short shows in the item lists.
struct RelationTest : FileManagerTest {
  void SetUp() override {
    openAll();
    files.region("FL");
    files.owner(1, "With items");
    for (int i = 1; i <= 3; ++i) files.item(1, i);
    files.owner(2, "Alone");
    files.item(3, 1);  // another owner's item stays whatever happens
  }
  // Starts the delete; `result` is set once it has ended.
  Level result = Level::Fatal;
  // The lambda may still be waiting on a message when this returns, so it takes `no` by value and
  // stores its outcome in a member. Resetting to Fatal keeps an earlier outcome from passing for
  // the new one.
  void removeOwner(int no) {
    result = Level::Fatal;
    run([this, no] {
      OWN.No = no;
      ASSERT_EQ(files.owners.fetch("OWN:KeyNo"), Level::Benign);
      result = files.ownersRel.remove();
    });
  }
};

TEST_F(RelationTest, CascadeDeletesTheChildrenWithTheRecord) {
  removeOwner(1);
  EXPECT_EQ(result, Level::Benign);
  EXPECT_EQ(files.count(files.owners), 1);
  EXPECT_EQ(itemNumbers(1), std::vector<int>{});
  EXPECT_EQ(itemNumbers(3), std::vector<int>{1});
  removeOwner(2);
  EXPECT_EQ(result, Level::Benign);
  EXPECT_EQ(files.count(files.owners), 0);
}

TEST_F(RelationTest, RestrictRefusesAndRollsBackTheCascadeSoFar) {
  // Deleting an item with a note is refused outright.
  files.note(1, 3);
  // Item 3 of owner 1 now has a note, while items 1 and 2 have none.
  Level l = Level::Fatal;
  run([&] {
    ITM.OwnerNo = 1;
    ITM.ItemNo = 3;
    ASSERT_EQ(files.items.fetch("ITM:KeyOwnerItem"), Level::Benign);
    l = files.itemsRel.remove();
  });
  EXPECT_EQ(answered(ui::Ok),
            "Referential Integrity Delete Error / This record is referenced from the file Notes. This record cannot be "
            "deleted while these references exist.");
  user.settle();
  EXPECT_EQ(l, Level::Notify);

  // The owner's cascade deletes items 1 and 2 before item 3 refuses: all of
  // it is rolled back.
  removeOwner(1);
  // Compares only the title, which is 34 characters long.
  EXPECT_EQ(answered(ui::Ok).substr(0, 34), "Referential Integrity Delete Error");
  user.settle();
  EXPECT_EQ(result, Level::Notify);
  EXPECT_EQ(files.count(files.owners), 2);
  EXPECT_EQ(itemNumbers(1), (std::vector<int>{1, 2, 3}));
}

TEST_F(RelationTest, AFailingStepRollsEverythingBack) {
  // The items file refuses writes: the cascade's first delete fails.
  files.items.closeAll();
  // SetUp left the file open for writing, which it needed to add the items. The new mode takes
  // effect only on a fresh open, hence the close first.
  files.items.openMode(rt::ReadOnlyDenyNone);
  ASSERT_EQ(files.items.open(), Level::Benign);
  removeOwner(1);
  // The message names Items, where the delete failed, and not the Owners file the delete began
  // with.
  EXPECT_EQ(answered(ui::Ok), "Record was not deleted / An error (" +
                                 std::string(rt::errorTextOf(rt::err::AccessDenied)) +
                                 ") was experienced when deleting a record from the Items file.");
  user.settle();
  EXPECT_EQ(result, Level::Notify);
  EXPECT_EQ(files.count(files.owners), 2);
  EXPECT_EQ(itemNumbers(1), (std::vector<int>{1, 2, 3}));
}

}  // namespace
