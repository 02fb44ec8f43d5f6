#include "runtime/files/btrieve/test_support.h"

#include "runtime/files/btrieve/dump.h"
#include "runtime/files/btrieve/format.h"

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <sstream>
#include <random>

namespace rt::btrieve {
namespace {

using testing::def;
using testing::FieldDef;
using testing::fieldDefLayout;
using rt::testing::readAll;
using Names = rt::testing::Names;

class BtrieveDriver : public rt::testing::ScratchDir {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    name_ = path("FIELD.DDF");
    f_.setName(name_);
    ASSERT_TRUE(f_.create()) << f_.errorDetail();
    ASSERT_TRUE(f_.open(ReadWriteDenyNone)) << f_.errorDetail();
  }
  void add(const std::vector<FieldDef>& defs) {
    for (const auto& d : defs) {
      buf_ = d;
      ASSERT_TRUE(f_.add()) << f_.errorDetail();
    }
  }
  Names names(std::string_view key, bool backwards = false) {
    f_.set(key);
    Names out;
    while (backwards ? f_.previous() : f_.next()) out.push_back(buf_.FieldName.str());
    EXPECT_EQ(f_.errorCode(), err::RecordNotAvailable) << f_.errorDetail();
    return out;
  }
  Names physical() {
    f_.setRecordOrder();
    Names out;
    while (f_.next()) out.push_back(buf_.FieldName.str());
    return out;
  }
  testing::UseEngine engine_;
  std::string name_;
  FieldDef buf_;
  File f_{fieldDefLayout(), &buf_, Driver::Btrieve};
};

// The bytes on disk are the format's: a data page of fixed slots with the
// duplicate pointer pairs after each record, one index entry per distinct
// value, the control record's counts.
TEST_F(BtrieveDriver, RecordsLieInDataPageSlotsWithTheirIndexEntries) {
  FieldDef a = def(2, 1, "Name", 0), b = def(1, 1, "Amount", 20);
  add({a, b});
  const std::string disk = readAll(name_);
  const auto* d = reinterpret_cast<const uint8_t*>(disk.data());
  constexpr uint32_t P = 512, phys = 56;
  ASSERT_EQ(getWs32(d + 0x26) * P, disk.size());
  EXPECT_EQ(getWs32(d + 0x1A), 2u);
  const uint32_t data = getWs32(d + 0x1E);
  EXPECT_TRUE(get16(d + data * P + 4) & 0x8000);
  const uint32_t ra = data * P + 6, rb = ra + phys;
  EXPECT_EQ(std::string(disk, ra, 32), std::string(reinterpret_cast<const char*>(&a), 32));
  EXPECT_EQ(std::string(disk, rb, 32), std::string(reinterpret_cast<const char*>(&b), 32));
  EXPECT_EQ(get16(d + 0x2A), P - 6 - 2 * phys);
  // XE:File is 1 in both: one entry, the records chained [previous, next].
  EXPECT_EQ(getWs32(d + ra + 32), kNone);
  EXPECT_EQ(getWs32(d + ra + 36), rb);
  EXPECT_EQ(getWs32(d + rb + 32), ra);
  EXPECT_EQ(getWs32(d + rb + 36), kNone);
  const uint8_t* fileKey = d + 0x110 + 30;
  EXPECT_EQ(getWs32(fileKey + 4), 1u) << "one distinct value";
  const uint8_t* root = d + getWs32(fileKey) * P;
  EXPECT_EQ(get16(root + 6), 1);
  EXPECT_EQ(getWs32(root + 8), kNone) << "a leaf";
  EXPECT_EQ(get16(root + 12 + 4), 1) << "the key value";
  EXPECT_EQ(getWs32(root + 12 + 6), ra) << "first record";
  EXPECT_EQ(getWs32(root + 12 + 10), rb) << "last duplicate";
  // XE:RecordNo, unique: two entries in key order, b (1) before a (2).
  const uint8_t* numbers = d + getWs32(d + 0x110) * P;
  EXPECT_EQ(get16(numbers + 6), 2);
  EXPECT_EQ(getWs32(numbers + 12 + 6), rb);
  EXPECT_EQ(getWs32(numbers + 12 + 10 + 6), ra);
  EXPECT_TRUE(testing::checkOnDisk(name_).ok());

  buf_.RecordNo = 2;
  ASSERT_TRUE(f_.get("KeyRecordNo"));
  EXPECT_EQ(f_.position(), ra);
  buf_.Length = 9;
  ASSERT_TRUE(f_.put());
  EXPECT_EQ(readAll(name_)[ra + 27], 9);  // XE:Length at offset 27
  f_.close();
  ASSERT_TRUE(f_.create());  // replaces the file by an empty one
  EXPECT_EQ(readAll(name_).size(), P);
  auto files = std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator());
  EXPECT_EQ(files, 1) << "no temporary file left beside it";
}

TEST_F(BtrieveDriver, UniqueKeysAreEnforcedAndKeysOrdered) {
  int no = 0;
  for (auto [file, name, offset] : {std::tuple{2, "Zeta", 0}, {1, "Beta", 4}, {1, "Alpha", 4}, {2, "Alpha", 8}})
    add({def(++no, file, name, offset)});
  const std::string before = readAll(name_);
  buf_ = def(9, 1, "Beta", 99);
  EXPECT_FALSE(f_.add());
  EXPECT_EQ(f_.errorCode(), err::DuplicateKey);
  EXPECT_EQ(f_.failedKey(), fieldDefLayout().keyIndex("KeyFileAndField"));
  EXPECT_EQ(readAll(name_), before) << "a refused add changes nothing";
  add({def(10, 1, "Gamma", 4)});
  buf_ = def(10, 3, "Other", 0);
  EXPECT_FALSE(f_.add());
  EXPECT_EQ(f_.failedKey(), fieldDefLayout().keyIndex("KeyRecordNo"));
  EXPECT_EQ(f_.records(), 5);

  EXPECT_EQ(names("KeyFileAndField"), (Names{"Alpha", "Beta", "Gamma", "Alpha", "Zeta"}));
  EXPECT_EQ(names("KeyFileAndField", true), (Names{"Zeta", "Alpha", "Gamma", "Beta", "Alpha"}));
  // Duplicates in the order they were added.
  EXPECT_EQ(names("KeyFileOffsetDec"), (Names{"Beta", "Alpha", "Gamma", "Zeta", "Alpha"}));
  EXPECT_EQ(names("KeyFieldName"), (Names{"Alpha", "Alpha", "Beta", "Gamma", "Zeta"}));
  EXPECT_EQ(physical(), (Names{"Zeta", "Beta", "Alpha", "Alpha", "Gamma"}));
  buf_.File = 2;
  buf_.FieldName = "";
  f_.setAt("KeyFileAndField");
  ASSERT_TRUE(f_.next());
  EXPECT_EQ(buf_.FieldName.str(), "Alpha");
  EXPECT_EQ(buf_.File.get(), 2);
  ASSERT_TRUE(f_.previous());
  EXPECT_EQ(buf_.FieldName.str(), "Gamma");
  // get: the first duplicate; a put that would clash is refused.
  buf_.FieldName = "Alpha";
  ASSERT_TRUE(f_.get("KeyFieldName"));
  EXPECT_EQ(buf_.File.get(), 1);
  EXPECT_TRUE(f_.duplicateExists("KeyFieldName"));
  EXPECT_FALSE(f_.duplicateExists("KeyRecordNo"));
  buf_.File = 2;
  EXPECT_FALSE(f_.put());
  EXPECT_EQ(f_.errorCode(), err::DuplicateKey);
  EXPECT_TRUE(testing::checkOnDisk(name_).ok());
}

// Deleting the record just read, in record order and in a key order with
// duplicates: reading goes on with the next record, backwards with the one
// before, and every record is seen once.
TEST_F(BtrieveDriver, DeleteWhileReadingVisitsEveryRecordOnce) {
  for (int i = 1; i <= 6; ++i) add({def(i, i <= 4 ? 1 : 2, ("F" + std::to_string(i)).c_str(), i)});
  for (bool keyOrder : {false, true}) {
    SCOPED_TRACE(keyOrder ? "key order" : "record order");
    if (keyOrder) f_.set("KeyFile");
    else f_.setRecordOrder();
    Names seen;
    while (f_.next()) {
      seen.push_back(buf_.FieldName.str());
      if (buf_.RecordNo.get() % 2 == 0) {
        ASSERT_TRUE(f_.del());
      }
    }
    // Key order: F2 and F4 came back after the first round, so they follow
    // F3 among the duplicates of XE:File 1.
    EXPECT_EQ(seen, keyOrder ? (Names{"F1", "F3", "F2", "F4", "F5", "F6"}) : (Names{"F1", "F2", "F3", "F4", "F5", "F6"}));
    EXPECT_EQ(names("KeyRecordNo"), (Names{"F1", "F3", "F5"}));
    EXPECT_TRUE(testing::checkOnDisk(name_).ok());
    // Put them back: the deleted slots are used again, last deleted first.
    for (int i : {2, 4, 6}) add({def(i, i <= 4 ? 1 : 2, ("F" + std::to_string(i)).c_str(), i)});
    EXPECT_EQ(physical(), keyOrder ? (Names{"F1", "F2", "F3", "F4", "F5", "F6"}) : (Names{"F1", "F6", "F3", "F4", "F5", "F2"}));
  }
  // In a duplicate chain, backwards after a delete: the one before it.
  f_.set("KeyFile");
  ASSERT_TRUE(f_.next() && f_.next());
  std::string at = buf_.FieldName.str();
  ASSERT_TRUE(f_.del());
  ASSERT_TRUE(f_.previous());
  EXPECT_EQ(buf_.FieldName.str(), "F1") << "deleted " << at;
  ASSERT_TRUE(f_.next());
  EXPECT_NE(buf_.FieldName.str(), at);
  EXPECT_TRUE(testing::checkOnDisk(name_).ok());
}

// Changing the key of the record just read: reading goes on from where it
// was, not from its new place.
TEST_F(BtrieveDriver, ChangingTheKeyOfTheRecordReadGoesOnFromItsOldPlace) {
  for (int i = 1; i <= 4; ++i) add({def(i, 1, ("F" + std::to_string(i)).c_str(), i)});
  f_.set("KeyFieldName");
  ASSERT_TRUE(f_.next());
  buf_.FieldName = "Z9";
  ASSERT_TRUE(f_.put());
  Names rest;
  while (f_.next()) rest.push_back(buf_.FieldName.str());
  EXPECT_EQ(rest, (Names{"F2", "F3", "F4", "Z9"}));
  EXPECT_TRUE(testing::checkOnDisk(name_).ok());
}

// Also when this open asked to hold its changes: others may write the file,
// so each change is written at once.
TEST_F(BtrieveDriver, ChangesByAnotherProcessAreReadAgain) {
  ASSERT_TRUE(f_.holdChanges());
  add({def(1, 1, "Mine", 0)});
  EXPECT_EQ(f_.records(), 1);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    FieldDef b;
    File other(fieldDefLayout(), &b, Driver::Btrieve, name_);
    bool ok = other.open(ReadWriteDenyNone) && other.records() == 1;
    for (int i = 2; ok && i <= 40; ++i) {
      b = def(i, 1, ("Theirs" + std::to_string(i)).c_str(), i);
      ok = other.add();
    }
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(f_.records(), 40);
  Names n = names("KeyRecordNo");
  ASSERT_EQ(n.size(), 40u);
  EXPECT_EQ(n.front(), "Mine");
  EXPECT_EQ(n.back(), "Theirs40");
  add({def(41, 2, "MineAgain", 0)});
  EXPECT_TRUE(testing::checkOnDisk(name_).ok());
}

TEST_F(BtrieveDriver, WatchedRecordChangedMeanwhileIsNotOverwritten) {
  add({def(1, 1, "Name", 0)});
  FieldDef b;
  File other(fieldDefLayout(), &b, Driver::Btrieve, name_);
  ASSERT_TRUE(other.open(ReadWriteDenyNone));
  f_.setRecordOrder();
  f_.watch();
  ASSERT_TRUE(f_.next());
  b.RecordNo = 1;
  ASSERT_TRUE(other.get("KeyRecordNo"));
  b.Length = 7;
  ASSERT_TRUE(other.put());
  buf_.Length = 8;
  EXPECT_FALSE(f_.put());
  EXPECT_EQ(f_.errorCode(), err::RecordChanged);
}

// A damaged or foreign file is refused as an invalid data file and left as
// it was; one of a feature this engine does not write is refused with a
// text that says which.
TEST_F(BtrieveDriver, DamagedAndForeignFilesAreRefusedUntouched) {
  for (int i = 1; i <= 120; ++i) add({def(i, i % 7, ("Field" + std::to_string(i)).c_str(), i)});
  for (int i = 1; i <= 120; i += 3) {
    buf_.RecordNo = i;
    ASSERT_TRUE(f_.get("KeyRecordNo"));
    ASSERT_TRUE(f_.del());
  }
  f_.close();
  const std::string good = readAll(name_);
  const auto* g = reinterpret_cast<const uint8_t*>(good.data());
  const uint32_t P = get16(g + 8);
  ASSERT_TRUE(testing::checkOnDisk(name_).ok());
  const uint32_t root = getWs32(g + 0x110), deleted = getWs32(g + 0x10);
  ASSERT_NE(root, kNone);
  ASSERT_NE(getWs32(g + root * P + 8), kNone) << "a tree of more than one level";
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    int code;
    const char* detail;
  };
  auto set16 = [](std::string& f, size_t at, uint16_t v) { put16(reinterpret_cast<uint8_t*>(&f[at]), v); };
  auto set32 = [](std::string& f, size_t at, uint32_t v) { putWs32(reinterpret_cast<uint8_t*>(&f[at]), v); };
  const Case cases[] = {
      {"cut to a page less", [&](std::string& f) { f.resize(f.size() - P); }, err::InvalidDataFile, "page count"},
      {"cut in a page", [&](std::string& f) { f.resize(f.size() - 7); }, err::InvalidDataFile, "whole number"},
      {"empty", [&](std::string& f) { f.clear(); }, err::InvalidDataFile, "shorter"},
      {"records one after the other", [&](std::string& f) { f.assign(64 * 32, 'x'); }, err::InvalidDataFile,
       "not a file of this format"},
      {"record count", [&](std::string& f) { set32(f, 0x1A, 81); }, err::InvalidDataFile, "record count"},
      {"entry count", [&](std::string& f) { set32(f, 0x110 + 4, 81); }, err::InvalidDataFile, "entries counted"},
      {"root into a data page", [&](std::string& f) { set32(f, 0x110, getWs32(g + 0x1E)); }, err::InvalidDataFile,
       "index page"},
      {"two index entries swapped",
       [&](std::string& f) {
         size_t e = root * P + 12, len = 10;
         std::string a = f.substr(e + 4, 2);
         f.replace(e + 4, 2, f.substr(e + len + 4, 2));
         f.replace(e + len + 4, 2, a);
       },
       err::InvalidDataFile, "out of order"},
      {"an index page's number", [&](std::string& f) { set32(f, root * P, 1); }, err::InvalidDataFile, "carries"},
      {"deleted chain into itself", [&](std::string& f) { set32(f, deleted, deleted); }, err::InvalidDataFile,
       "loops"},
      {"deleted chain out of a slot", [&](std::string& f) { set32(f, 0x10, deleted + 1); }, err::InvalidDataFile,
       "no record slot"},
      {"a duplicate pointer", [&](std::string& f) { set32(f, 1 * P + 6 + 56 + 36, 6); }, err::InvalidDataFile,
       "key 2"},
      {"free pages into the control record", [&](std::string& f) { set32(f, 0x0C, 0); }, err::InvalidDataFile,
       "free page"},
      {"marked inconsistent", [&](std::string& f) { set16(f, 0x22, 0xFFFF); }, err::InvalidDataFile, "recovery"},
      {"another layout's record length", [&](std::string& f) { set16(f, 0x16, 31); }, err::InvalidDataFile,
       "physical record length"},
  };
  for (const auto& c : cases) {
    std::string bad = good;
    c.damage(bad);
    std::ofstream(name_, std::ios::binary | std::ios::trunc) << bad;
    EXPECT_FALSE(f_.open(ReadWriteDenyNone)) << c.what;
    EXPECT_EQ(f_.errorCode(), c.code) << c.what << ": " << f_.errorDetail();
    EXPECT_NE(f_.errorDetail().find(c.detail), std::string::npos) << c.what << ": " << f_.errorDetail();
    EXPECT_EQ(readAll(name_), bad) << c.what << ": the file is left as it was";
    f_.close();
  }
}

TEST_F(BtrieveDriver, FeaturesTheEngineDoesNotWriteAreRefusedWithTheirName) {
  add({def(1, 1, "Name", 0)});
  f_.close();
  // The slot grows by the variable part's pointer, so an empty file.
  ASSERT_TRUE(f_.create());
  f_.close();
  std::string empty = readAll(name_);
  empty[0x38] = char(0xFF);
  put16(reinterpret_cast<uint8_t*>(&empty[0x18]), uint16_t(get16(reinterpret_cast<const uint8_t*>(&empty[0x18])) + 4));
  std::ofstream(name_, std::ios::binary | std::ios::trunc) << empty;
  EXPECT_FALSE(f_.open());
  EXPECT_EQ(f_.errorCode(), err::NotSupported);
  EXPECT_NE(f_.errorDetail().find("variable-length records"), std::string::npos) << f_.errorDetail();
  EXPECT_EQ(readAll(name_), empty);
}

// A file with what the files of other engines show: the version word
// negated, an old-style string key that may not change, other usage counts,
// an unknown field set. It is read, listed and changed; its own fields stay.
TEST_F(BtrieveDriver, AFileLaidOutAsOtherEnginesWriteThemIsReadAndChanged) {
  for (int i = 1; i <= 60; ++i) add({def(i, i % 4, ("Field" + std::to_string(100 - i)).c_str(), i)});
  for (int i = 1; i <= 60; i += 7) {
    buf_.RecordNo = i;
    ASSERT_TRUE(f_.get("KeyRecordNo") && f_.del());
  }
  f_.close();
  std::string disk = readAll(name_);
  auto* d = reinterpret_cast<uint8_t*>(disk.data());
  const uint32_t P = get16(d + 8), pages = getWs32(d + 0x26);
  put16(d + 0x06, 0xFC00);
  put16(d + 0x04, 3200);
  put16(d + 0x2E, 0x0123);
  uint8_t* nameKey = d + 0x110 + 2 * 30;  // key 3, XE:FieldName
  put16(nameKey + 8, Duplicates);
  nameKey[0x1C] = 0;
  for (uint32_t p = 1; p < pages; ++p) put16(d + p * P + 4, uint16_t((get16(d + p * P + 4) & 0x8000) | (p * 37 % 0x7000)));
  std::ofstream(name_, std::ios::binary | std::ios::trunc) << disk;

  std::ostringstream listing;
  ASSERT_TRUE(dump(name_, listing).ok());
  EXPECT_NE(listing.str().find("version 4.00\n"), std::string::npos) << listing.str();
  EXPECT_NE(listing.str().find("position 5, length 20, string, flags 0x0001 (duplicates)"), std::string::npos);

  ASSERT_TRUE(f_.open(ReadWriteDenyNone)) << f_.errorDetail();
  EXPECT_EQ(f_.records(), 51);
  Names byName = names("KeyFieldName");
  ASSERT_EQ(byName.size(), 51u);
  EXPECT_TRUE(std::is_sorted(byName.begin(), byName.end()));
  add({def(500, 1, "Added", 0)});
  buf_.RecordNo = 500;
  ASSERT_TRUE(f_.get("KeyRecordNo"));
  buf_.Length = 12;
  EXPECT_TRUE(f_.put()) << "other keys may change";
  buf_.FieldName = "Renamed";
  EXPECT_FALSE(f_.put());
  EXPECT_EQ(f_.errorCode(), err::NotSupported);
  EXPECT_NE(f_.errorDetail().find("key 3"), std::string::npos) << f_.errorDetail();
  f_.close();
  disk = readAll(name_);
  d = reinterpret_cast<uint8_t*>(disk.data());
  EXPECT_EQ(get16(d + 0x06), 0xFC00);
  EXPECT_EQ(get16(d + 0x2E), 0x0123);
  EXPECT_EQ(get16(d + 0x110 + 60 + 8), Duplicates);
  ASSERT_TRUE(f_.open(ReadOnlyDenyNone)) << f_.errorDetail();
  EXPECT_EQ(names("KeyFieldName").size(), 52u);
}

TEST_F(BtrieveDriver, AFileOfOtherKeysIsNotTheDeclaredLayout) {
  add({def(1, 1, "Name", 0)});
  f_.close();
  Layout other = fieldDefLayout();
  std::swap(other.keys[1], other.keys[2]);
  FieldDef b;
  File g(other, &b, Driver::Btrieve, name_);
  EXPECT_FALSE(g.open());
  EXPECT_EQ(g.errorCode(), err::InvalidRecordDeclaration);
  EXPECT_NE(g.errorDetail().find("key 2"), std::string::npos) << g.errorDetail();
  // Refused while open; replaced when closed.
  ASSERT_TRUE(f_.open(ReadOnlyDenyNone));
  EXPECT_FALSE(g.create());
  EXPECT_EQ(g.errorCode(), err::AccessDenied);
  f_.close();
  EXPECT_TRUE(g.create());
  EXPECT_TRUE(g.open());
}

// A process killed while it changes the file leaves either a sound file or
// one marked inconsistent, which is refused as needing recovery: never one
// that reads as sound but is not. Also when it holds its changes and writes
// them every few thousand.
TEST_F(BtrieveDriver, AProcessKilledWhileWritingLeavesNoFileThatReadsAsSound) {
  f_.close();
  std::mt19937 rng(99);
  int refused = 0, sound = 0;
  for (int round = 0; round < 24; ++round) {
    const bool held = round % 2;
    SCOPED_TRACE(held ? "held changes" : "changes written at once");
    ASSERT_TRUE(f_.create());
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      FieldDef b;
      File w(fieldDefLayout(), &b, Driver::Btrieve, name_);
      if (!w.open(ReadWriteDenyWrite) || (held && !w.holdChanges())) ::_exit(1);
      for (int i = 1; i < 30000; ++i) {
        b = def(i, i % 9, ("F" + std::to_string(i)).c_str(), i);
        if (!w.add()) ::_exit(2);
        if (i % 3 == 0 && w.get("KeyFile") && !w.del()) ::_exit(3);
        if (held && i % 2000 == 0 && !w.flush()) ::_exit(4);
      }
      ::pause();
    }
    ::usleep(useconds_t(2000 + rng() % 30000));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << WEXITSTATUS(status);
    if (!f_.open(ReadWriteDenyNone)) {
      ASSERT_EQ(f_.errorCode(), err::InvalidDataFile) << f_.errorDetail();
      EXPECT_NE(f_.errorDetail().find("recovery"), std::string::npos) << f_.errorDetail();
      ++refused;
      continue;
    }
    ++sound;
    const int64_t n = f_.records();
    for (size_t k = 0; k < fieldDefLayout().keys.size(); ++k) {
      ASSERT_TRUE(f_.set(int(k)));
      int64_t seen = 0;
      while (f_.next()) ++seen;
      EXPECT_EQ(seen, n) << "key " << k + 1;
    }
    f_.close();
  }
  EXPECT_EQ(refused + sound, 24);
}

// A full disk refuses the add that needs a new page before anything of the
// file changed: the refusals are quick (nothing is read again), the file
// stays sound, and once there is room the adds go on. Held changes too: the
// room for them was set aside on the disk, so they are all written at the
// end.
TEST(BtrieveDiskFull, AnAddThatFindsNoRoomChangesNothing) {
  testing::UseEngine engine;
  for (bool held : {false, true}) {
    SCOPED_TRACE(held ? "held changes" : "changes written at once");
    rt::testing::SmallDisk disk;
    if (!disk.mount(4 << 20)) GTEST_SKIP() << disk.why();
    rt::testing::Item buf;
    File f(rt::testing::itemLayout(), &buf, Driver::Btrieve, disk.path("ITEMS.DAT"));
    ASSERT_TRUE(f.create() && f.open(held ? ReadWriteDenyWrite : ReadWriteDenyNone));
    if (held) {
      ASSERT_TRUE(f.holdChanges());
    }
    const int kept = 20000;
    for (int i = 1; i <= kept; ++i) {
      buf = rt::testing::item("R" + std::to_string(i), i);
      ASSERT_TRUE(f.add()) << f.errorDetail();
    }
    disk.fill();
    int refused = 0, added = 0;
    auto start = std::chrono::steady_clock::now();
    for (int i = 1; i <= 4000; ++i) {
      buf = rt::testing::item("X", kept + i);
      if (f.add()) {
        ++added;  // into pages the file had free
        continue;
      }
      EXPECT_EQ(f.errorCode(), err::DiskFull) << f.errorDetail();
      ++refused;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GT(refused, 2000);
    // Reading the file again after each refusal would take minutes here.
    EXPECT_LT(seconds, 20.0) << "each refused add read the whole file again";
    EXPECT_EQ(f.records(), kept + added);
    ASSERT_TRUE(f.flush()) << f.errorDetail();
    Status s = testing::checkOnDisk(disk.path("ITEMS.DAT"));
    EXPECT_TRUE(s.ok()) << s.detail;

    disk.unfill();
    buf = rt::testing::item("After", 1000000);
    ASSERT_TRUE(f.add()) << f.errorDetail();
    ASSERT_TRUE(f.close()) << f.errorDetail();
    ASSERT_TRUE(f.open(ReadOnlyDenyNone));
    EXPECT_EQ(f.records(), kept + added + 1);
    buf.No = 1000000;
    EXPECT_TRUE(f.get("ByNo"));
    EXPECT_EQ(buf.Name.str(), "After");
  }
}

}  // namespace
}  // namespace rt::btrieve
