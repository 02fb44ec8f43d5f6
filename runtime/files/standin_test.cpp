#include "runtime/files/test_support.h"

#include "runtime/files/driver.h"

#include <chrono>
#include <fstream>

namespace rt {
namespace {

using testing::readAll;

// A field-definition record as the DDF files hold it: 32 bytes.
#pragma pack(push, 1)
struct FieldDef {
  Short RecordNo;
  Short File;
  String<20> FieldName;
  Byte DataType;
  Short Offset;
  Short Length;
  Byte DecimalPlaces;
  Short Flags;
};
#pragma pack(pop)
static_assert(sizeof(FieldDef) == 32);

const Layout& fieldDefLayout() {
  // Static, since an open File keeps consulting its layout. Unique keys are checked in this order,
  // so failedKey reports the first that clashes.
  static const Layout l = LayoutBuilder<FieldDef>("FieldDDF", "XE")
                              .field("RecordNo", &FieldDef::RecordNo)
                              .field("File", &FieldDef::File)
                              .field("FieldName", &FieldDef::FieldName)
                              .field("DataType", &FieldDef::DataType)
                              .field("Offset", &FieldDef::Offset)
                              .field("Length", &FieldDef::Length)
                              .field("DecimalPlaces", &FieldDef::DecimalPlaces)
                              .field("Flags", &FieldDef::Flags)
                              .key("KeyRecordNo", {"RecordNo"}, KeyUnique)
                              .key("KeyFile", {"File"})
                              .key("KeyFileAndField", {"File", "FieldName"}, KeyUnique)
                              .key("KeyFileOffsetDec", {"File", "Offset", "DecimalPlaces"})
                              .build();
  return l;
}

FieldDef def(int no, int file, const char* name, int offset) {
  FieldDef d;
  d.RecordNo = no;
  d.File = file;
  d.FieldName = name;
  d.Offset = offset;
  d.Length = 4;
  return d;
}

// The BTRIEVE driver has a real file engine now; these tests are the
// stand-in's, which stays to compare with.
struct UseStandin {
  UseStandin() { setEngine(Driver::Btrieve, &btrieveStandinEngine()); }
  ~UseStandin() { setEngine(Driver::Btrieve, nullptr); }
};

class StandinTest : public testing::ScratchDir {
 protected:
  // Declared ahead of f_, so the engine is installed before the File exists and removed only after
  // the File has been destroyed.
  UseStandin standin_;
  void SetUp() override {
    ScratchDir::SetUp();
    f_.setName(path("FIELD.DDF"));
    ASSERT_TRUE(f_.create());
    ASSERT_TRUE(f_.open(ReadWriteDenyNone));
  }
  // Walks the key from its start; records with equal key values come in position order.
  testing::Names names(std::string_view key) {
    f_.set(key);
    std::vector<std::string> out;
    while (f_.next()) out.push_back(buf_.FieldName.str());
    return out;
  }
  FieldDef buf_;
  File f_{fieldDefLayout(), &buf_, Driver::Btrieve};
};

TEST_F(StandinTest, RecordsAreTheFileByteForByte) {
  FieldDef a = def(1, 1, "Name", 0), b = def(2, 1, "Amount", 20);
  for (auto* d : {&a, &b}) {
    buf_ = *d;
    ASSERT_TRUE(f_.add());
  }
  std::string want(reinterpret_cast<const char*>(&a), 32);
  want.append(reinterpret_cast<const char*>(&b), 32);
  EXPECT_EQ(readAll(path("FIELD.DDF")), want);
  buf_.RecordNo = 1;
  ASSERT_TRUE(f_.get("KeyRecordNo"));
  buf_.Length = 9;
  ASSERT_TRUE(f_.put());
  EXPECT_EQ(readAll(path("FIELD.DDF"))[27], 9);  // XE:Length at offset 27
  f_.close();
  ASSERT_TRUE(f_.create());  // replaces the file
  EXPECT_EQ(readAll(path("FIELD.DDF")), "");
}

TEST_F(StandinTest, UniqueKeysAreEnforcedAndKeysOrdered) {
  int no = 0;
  for (auto [file, name, offset] : {std::tuple{2, "Zeta", 0}, {1, "Beta", 4}, {1, "Alpha", 4}, {2, "Alpha", 8}}) {
    buf_ = def(++no, file, name, offset);
    ASSERT_TRUE(f_.add()) << f_.errorDetail();
  }
  // Same file and name: refused with 40. Same file, offset, places: fine.
  buf_ = def(9, 1, "Beta", 99);
  // The clash is found before anything is written, so a refused add leaves neither bytes nor index
  // entries, and records() below counts 4 + 1 = 5.
  EXPECT_FALSE(f_.add());
  EXPECT_EQ(f_.errorCode(), err::DuplicateKey);
  EXPECT_EQ(f_.failedKey(), fieldDefLayout().keyIndex("KeyFileAndField"));
  buf_ = def(10, 1, "Gamma", 4);
  EXPECT_TRUE(f_.add());
  buf_ = def(10, 3, "Other", 0);
  EXPECT_FALSE(f_.add());
  EXPECT_EQ(f_.failedKey(), fieldDefLayout().keyIndex("KeyRecordNo"));
  EXPECT_EQ(f_.records(), 5);

  EXPECT_EQ(names("KeyFileAndField"), (testing::Names{"Alpha", "Beta", "Gamma", "Alpha", "Zeta"}));
  // Beta, Alpha and Gamma tie on file 1, offset 4, so their positions 2, 3 and 5 decide; Zeta at
  // offset 0 then precedes Alpha at 8.
  EXPECT_EQ(names("KeyFileOffsetDec"), (testing::Names{"Beta", "Alpha", "Gamma", "Zeta", "Alpha"}));
  buf_.File = 2;
  buf_.FieldName = "";
  // No record has this value, so the place lies between Gamma of file 1 and Alpha of file 2. After
  // next has read Alpha, previous steps back across the file boundary.
  f_.setAt("KeyFileAndField");
  ASSERT_TRUE(f_.next());
  EXPECT_EQ(buf_.FieldName.str(), "Alpha");
  EXPECT_EQ(buf_.File.get(), 2);
  ASSERT_TRUE(f_.previous());
  EXPECT_EQ(buf_.FieldName.str(), "Gamma");
}

TEST_F(StandinTest, DeleteWhileReadingForwardVisitsEveryRecordOnce) {
  for (int i = 1; i <= 6; ++i) {
    buf_ = def(i, 1, ("F" + std::to_string(i)).c_str(), i);
    ASSERT_TRUE(f_.add());
  }
  f_.setRecordOrder();
  std::vector<std::string> seen;
  while (f_.next()) {
    seen.push_back(buf_.FieldName.str());
    if (buf_.RecordNo.get() % 2 == 0) {
      // Deleting F2 at position 2 moves F3 down to 2, so the engine also lowers the reading place
      // to 1 and next returns position 2. Without that, F3 would be skipped.
      ASSERT_TRUE(f_.del());
    }
  }
  EXPECT_EQ(seen, (testing::Names{"F1", "F2", "F3", "F4", "F5", "F6"}));
  EXPECT_EQ(names("KeyRecordNo"), (testing::Names{"F1", "F3", "F5"}));
  EXPECT_EQ(readAll(path("FIELD.DDF")).size(), 3u * 32);
}

TEST_F(StandinTest, ChangesByAnotherWriterAreReadAgainAndBadSizesRefused) {
  buf_ = def(1, 1, "Mine", 0);
  ASSERT_TRUE(f_.add());
  FieldDef other = def(2, 1, "Theirs", 4);
  {
    std::ofstream out(path("FIELD.DDF"), std::ios::binary | std::ios::app);
    out.write(reinterpret_cast<const char*>(&other), 32);
  }
  // The append went past the File, but the size grew from 32 to 64 bytes, so the engine sees a
  // changed stamp and reloads before counting.
  EXPECT_EQ(f_.records(), 2);
  EXPECT_EQ(names("KeyFileAndField"), (testing::Names{"Mine", "Theirs"}));
  f_.close();
  // The temporary stream closes at the end of this statement, leaving 67 bytes, which is no
  // multiple of 32.
  std::ofstream(path("FIELD.DDF"), std::ios::binary | std::ios::app) << "xyz";
  EXPECT_FALSE(f_.open());
  EXPECT_EQ(f_.errorCode(), err::InvalidDataFile);
  EXPECT_EQ(readAll(path("FIELD.DDF")).size(), 2u * 32 + 3);
}

// An open that denies writing to others looks for their changes only once,
// yet a reader of the file in this process sees each of its changes, and
// once it is closed the reader sees another writer's again.
TEST_F(StandinTest, AWriterDenyingWritesSharesItsChangesWithReaders) {
  f_.close();
  ASSERT_TRUE(f_.open(ReadWriteDenyWrite));
  FieldDef seen;
  File reader(fieldDefLayout(), &seen, Driver::Btrieve, path("FIELD.DDF"));
  ASSERT_TRUE(reader.open(ReadOnlyDenyNone));
  auto readerNames = [&] {
    testing::Names out;
    reader.set("KeyFileAndField");
    while (reader.next()) out.push_back(seen.FieldName.str());
    return out;
  };
  buf_ = def(2, 1, "B", 0);
  ASSERT_TRUE(f_.add());
  EXPECT_EQ(readerNames(), (testing::Names{"B"}));
  buf_ = def(1, 1, "A", 0);
  ASSERT_TRUE(f_.add());
  EXPECT_EQ(readerNames(), (testing::Names{"A", "B"}));
  buf_.FieldName = "C";
  ASSERT_TRUE(f_.put());
  EXPECT_EQ(readerNames(), (testing::Names{"B", "C"}));
  f_.close();
  FieldDef other = def(3, 1, "D", 4);
  std::ofstream(path("FIELD.DDF"), std::ios::binary | std::ios::app).write(reinterpret_cast<const char*>(&other), 32);
  EXPECT_EQ(readerNames(), (testing::Names{"B", "C", "D"}));
}

// A full disk fails the add that does not fit and leaves the file and the
// engine's own copy as they were: later adds fail just as fast (the file is
// not read again each time), and once there is room they go on.
TEST(StandinDiskFull, AFailedAddLeavesTheFileAndItsCopyConsistent) {
  UseStandin standin;
  testing::SmallDisk disk;
  if (!disk.mount(4 << 20)) GTEST_SKIP() << disk.why();
  testing::Item buf;  // 30 bytes: some records straddle a page, part of one fits
  File f(testing::itemLayout(), &buf, Driver::Btrieve, disk.path("ITEMS"));
  ASSERT_TRUE(f.create() && f.open(ReadWriteDenyNone));
  // Makes 1,500,000 bytes, enough for a reread and reindex on each refused add to show in the time
  // limit below.
  const int kept = 50000;
  for (int i = 1; i <= kept; ++i) {
    buf = testing::item("R" + std::to_string(i), i);
    ASSERT_TRUE(f.add());
  }
  disk.fill();
  int refused = 0;
  auto start = std::chrono::steady_clock::now();
  for (int i = 1; i <= 500; ++i) {
    buf = testing::item("X", kept + i);
    if (f.add()) continue;  // what still fitted in the file's last page
    EXPECT_EQ(f.errorCode(), err::DiskFull);
    ++refused;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // With 4096-byte pages, 50000 records end 864 bytes into a page; the other 3232 bytes hold 107
  // more, so about 393 of the 500 adds are refused.
  EXPECT_GT(refused, 300);
  EXPECT_LT(seconds, 5.0) << "each refused add read the whole file again";
  int64_t n = f.records();
  // A partly written record that was not cut off again would make the size differ from a whole
  // number of records.
  EXPECT_EQ(int64_t(std::filesystem::file_size(disk.path("ITEMS"))), n * 30);

  disk.unfill();
  buf = testing::item("After", 1000000);
  ASSERT_TRUE(f.add()) << f.errorDetail();
  f.close();
  // The close dropped the last user of the in-memory table, so this open loads the records from
  // disk.
  ASSERT_TRUE(f.open(ReadOnlyDenyNone));
  EXPECT_EQ(f.records(), n + 1);
  buf.No = 1000000;
  EXPECT_TRUE(f.get("ByNo"));
  EXPECT_EQ(buf.Name.str(), "After");
}

}  // namespace
}  // namespace rt
