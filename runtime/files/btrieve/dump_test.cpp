/*
 * Checks the listing character by character against a small file made through the driver, then the
 * refusals. Each test starts from a new two-record FIELD.DDF in a scratch directory, written by a
 * File that is gone before the test body runs, so dump works from the disk alone.
 */
#include "runtime/files/btrieve/dump.h"

#include "runtime/files/btrieve/test_support.h"

#include <fstream>
#include <sstream>

namespace rt::btrieve {
namespace {

using testing::def;
using testing::FieldDef;
using testing::fieldDefLayout;

class BtrieveDump : public rt::testing::ScratchDir {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    name_ = path("FIELD.DDF");
    FieldDef b;
    File f(fieldDefLayout(), &b, Driver::Btrieve, name_);
    ASSERT_TRUE(f.create() && f.open(ReadWriteDenyNone));
    // RecordNo 2 goes in first, so record order (Name, Amount) differs from the order of keys 1
    // and 3 (Amount, Name); otherwise a listing that ignored its key would pass.
    for (const FieldDef& d : {def(2, 1, "Name", 0), def(1, 1, "Amount", 20)}) {
      b = d;
      ASSERT_TRUE(f.add());
    }
  }
  std::string listing(int key) {
    std::ostringstream out;
    Status s = dump(name_, out, key);
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
    EXPECT_TRUE(s.ok()) << s.detail;
    return out.str();
  }
  testing::UseEngine engine_;
  std::string name_;
};

// The listing of a FIELD.DDF of two records: what the file says of itself,
// then the records as hex and text (the first at page 1, after its header).
TEST_F(BtrieveDump, ListsTheFileTheKeysAndEveryRecord) {
  // The same for every order asked for. The physical length is the 32 record bytes plus two 4-byte
  // pointers for each of the three keys with duplicates: 32 + 3 * 8 = 56. Key 2 counts one value
  // because both records have 1 there.
  const std::string header =
      name_ + ": Btrieve file of the pre-6.x format, version 4.00\n" +
      "page size 512, pages 7, record length 32, physical record length 56, records 2\n"
      "key 1: 1 segment, length 2, 2 values, unique\n"
      "  segment 1: position 1, length 2, integer, flags 0x0102 (modifiable, extended type)\n"
      "key 2: 1 segment, length 2, 1 value, duplicates\n"
      "  segment 1: position 3, length 2, integer, flags 0x0103 (duplicates, modifiable, extended type)\n"
      "key 3: 1 segment, length 20, 2 values, duplicates\n"
      "  segment 1: position 5, length 20, string, flags 0x0103 (duplicates, modifiable, extended type)\n"
      "key 4: 2 segments, length 22, 2 values, unique\n"
      "  segment 1: position 3, length 2, integer, flags 0x0112 (modifiable, segmented, extended type)\n"
      "  segment 2: position 5, length 20, string, flags 0x0102 (modifiable, extended type)\n"
      "key 5: 3 segments, length 5, 2 values, duplicates\n"
      "  segment 1: position 3, length 2, integer, flags 0x0113 (duplicates, modifiable, segmented, extended type)\n"
      "  segment 2: position 26, length 2, integer, flags 0x0113 (duplicates, modifiable, segmented, extended type)\n"
      "  segment 3: position 30, length 1, unsigned binary, flags 0x0103 (duplicates, modifiable, extended type)\n";
  // The first slot follows the 6-byte header of page 1: 512 + 6 = 518. The next lies one physical
  // length on, at 574. The second line of each starts at record offset 16, so Amount's 20 shows as
  // 14 at offset 25, which the listing calls position 26.
  const std::string name =
      "518 02 00 01 00 4E 61 6D 65 20 20 20 20 20 20 20 20  ....Name        \n"
      "    20 20 20 20 20 20 20 20 00 00 00 04 00 00 00 00          ........\n";
  const std::string amount =
      "574 01 00 01 00 41 6D 6F 75 6E 74 20 20 20 20 20 20  ....Amount      \n"
      "    20 20 20 20 20 20 20 20 00 14 00 04 00 00 00 00          ........\n";
  EXPECT_EQ(listing(0), header + "records in record order: 2\n" + name + amount);
  EXPECT_EQ(listing(1), header + "records in the order of key 1: 2\n" + amount + name);
  EXPECT_EQ(listing(3), header + "records in the order of key 3: 2\n" + amount + name);
}

TEST_F(BtrieveDump, RefusesWhatItCannotRead) {
  // One stream serves all three calls, so the last check proves that none of them printed, not
  // even the one on the good file with a key number too high.
  std::ostringstream out;
  EXPECT_EQ(dump(path("NONE.DAT"), out).code, err::FileNotFound);
  EXPECT_EQ(dump(name_, out, 6).code, err::InvalidRecordDeclaration) << "the file has five keys";
  std::ofstream(path("FLAT.DDF"), std::ios::binary) << std::string(20 * 32, 'x');  // records one after the other
  Status s = dump(path("FLAT.DDF"), out);
  EXPECT_EQ(s.code, err::InvalidDataFile);
  EXPECT_NE(s.detail.find("not a file of this format"), std::string::npos) << s.detail;
  EXPECT_EQ(out.str(), "") << "nothing printed of a file it cannot read";
}

}  // namespace
}  // namespace rt::btrieve
