/*
 * Runs the format layer on files built in memory: specOf() or a hand-written FileSpec gives the
 * spec, newFile() turns it into pages, and parseHeader() reads them back into the Header whose
 * keys drive extractKey(), compareKeys() and isNull(). The written bytes are compared with fixed
 * offsets and the parser is given damaged copies. Key order and null values are held against the
 * runtime's own encodeKey() and keyBlank() over one shared corpus of records. Page size choice and
 * the refusal of unusable specs are checked from lengths alone.
 */
#include "runtime/files/btrieve/format.h"

#include "runtime/core/datetime.h"
#include "runtime/data/fields.h"
#include "runtime/files/btrieve/spec.h"
#include "runtime/files/btrieve/test_support.h"
#include "runtime/files/errors.h"
#include "runtime/files/keycodec.h"

#include <gtest/gtest.h>

#include <functional>

namespace rt::btrieve {
namespace {

using testing::fieldDefLayout;

// Returns fresh bytes on each call, so a test may damage its copy freely. The checks are EXPECT
// because gtest's ASSERT macros return without a value and do not compile in a function that
// returns one.
std::vector<uint8_t> fieldDefFile() {
  FileSpec spec;
  EXPECT_TRUE(specOf(fieldDefLayout(), spec).ok());
  EXPECT_TRUE(checkSpec(spec).ok());
  return newFile(spec);
}

// The new file's control record, field by field, at the offsets the
// published descriptions of the format give.
TEST(BtrieveFormat, ControlRecordHoldsTheDescribedFields) {
  std::vector<uint8_t> f = fieldDefFile();
  // ASSERT, because the offsets read below reach 0x1FE and would run past a shorter buffer. The
  // five keys have 1 + 1 + 1 + 2 + 3 = 8 segments, and 0x110 + 8 * 30 = 512.
  ASSERT_EQ(f.size(), 512u);  // one page: the key table ends exactly at 512
  enum Width { W1, W2, WS32 };
  struct Field {
    size_t offset;
    Width width;
    uint32_t value;
    const char* what;
  };
  // Segment entries are 30 (0x1E) bytes apart, so key 2 starts at 0x12E, key 3 at 0x14C, key 4 at
  // 0x16A and key 5 at 0x1A6; the later segments of keys 4 and 5 take the entries that follow. Key
  // 1 has entries of 10 bytes, giving 496 / 10 = 49 per page and a minimum of 24. The pointer
  // pairs of keys 2, 3 and 5 lie at 32, 40 and 48, eight bytes each, which ends the slot at 56.
  const Field fields[] = {
      {0x00, WS32, 0, "page number 0"},
      {0x06, W2, 0x0400, "version 4: extended key types"},
      {0x08, W2, 512, "page size"},
      {0x0C, WS32, kNone, "no free pages"},
      {0x10, WS32, kNone, "no deleted records"},
      {0x14, W2, 5, "keys"},
      {0x16, W2, 32, "record length"},
      {0x18, W2, 32 + 3 * 8, "physical length: a pointer pair per duplicate key"},
      {0x1A, WS32, 0, "records"},
      {0x26, WS32, 1, "pages"},
      {0x38, W1, 0, "fixed-length records"},
      // Key 1, XE:RecordNo: integer, unique.
      {0x110 + 0x00, WS32, kNone, "key 1 root: no index yet"},
      {0x110 + 0x08, W2, ExtendedType | Modifiable, "key 1 flags"},
      {0x110 + 0x0A, W2, 2, "key 1 length"},
      {0x110 + 0x0C, W2, 4 + 2 + 4, "key 1 entry length"},
      {0x110 + 0x0E, W2, (512 - 16) / 10, "key 1 entries per page"},
      {0x110 + 0x10, W2, (512 - 16) / 10 / 2, "key 1 minimum entries"},
      {0x110 + 0x14, W2, 0, "key 1 position"},
      {0x110 + 0x16, W2, 2, "key 1 segment length"},
      {0x110 + 0x1C, W1, uint32_t(Type::Integer), "key 1 type"},
      // Key 2, XE:File with duplicates: its pointer pair after the record.
      {0x12E + 0x08, W2, ExtendedType | Modifiable | Duplicates, "key 2 flags"},
      {0x12E + 0x0C, W2, 4 + 2 + 4 + 4, "key 2 entry length"},
      {0x12E + 0x12, W2, 32, "key 2 pointer pair"},
      // Key 3, XE:FieldName: text of 20 at 4.
      {0x14C + 0x12, W2, 40, "key 3 pointer pair"},
      {0x14C + 0x14, W2, 4, "key 3 position"},
      {0x14C + 0x16, W2, 20, "key 3 segment length"},
      {0x14C + 0x1C, W1, uint32_t(Type::String), "key 3 type"},
      // Key 4, XE:File + XE:FieldName: two segments, the first marked.
      {0x16A + 0x08, W2, ExtendedType | Modifiable | Segmented, "key 4 first segment flags"},
      {0x16A + 0x0A, W2, 22, "key 4 length"},
      {0x188 + 0x08, W2, ExtendedType | Modifiable, "key 4 last segment flags"},
      {0x188 + 0x14, W2, 4, "key 4 second segment position"},
      // Key 5: XE:File, XE:Offset, XE:DecimalPlaces (a BYTE: unsigned binary).
      {0x1A6 + 0x12, W2, 48, "key 5 pointer pair"},
      {0x1C4 + 0x14, W2, 25, "key 5 second segment position"},
      {0x1E2 + 0x08, W2, ExtendedType | Modifiable | Duplicates, "key 5 last segment flags"},
      {0x1E2 + 0x1C, W1, uint32_t(Type::UnsignedBinary), "key 5 last segment type"},
  };
  for (const auto& x : fields) {
    uint32_t got = x.width == W1 ? f[x.offset] : x.width == W2 ? get16(&f[x.offset]) : getWs32(&f[x.offset]);
    EXPECT_EQ(got, x.value) << x.what << " at 0x" << std::hex << x.offset;
  }
  // ws32: the high word first.
  putWs32(&f[0x1A], 0x00012345);
  // Compared as raw bytes, because getWs32() and putWs32() could share a wrong word order and
  // still agree with each other. The high word 0x0001 is stored as 01 00, then the low word 0x2345
  // as 45 23.
  EXPECT_EQ(std::vector<uint8_t>(f.begin() + 0x1A, f.begin() + 0x1E), (std::vector<uint8_t>{0x01, 0x00, 0x45, 0x23}));
}

TEST(BtrieveFormat, NoCaseKeysGetTheUpperCaseSequenceOnPageOne) {
  FileSpec spec;
  spec.recordLength = 10;
  // The last flag inside the segment is noCase, which brings in the collating sequence; the one
  // outside it is the key's duplicates.
  spec.keys.push_back({{{0, 10, Type::String, false, true}}, true});
  ASSERT_TRUE(checkSpec(spec).ok());
  std::vector<uint8_t> f = newFile(spec);
  // Two pages of 512: the control record, then the collating sequence page that the reads from
  // f[512] on depend on.
  ASSERT_EQ(f.size(), 1024u);
  const uint8_t* acs = &f[512];
  EXPECT_EQ(getWs32(acs), 1u);
  EXPECT_EQ(acs[6], 0xAC);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(acs + 7), 8), "UPPER   ");
  // The table is indexed by the character's code. '{' directly follows 'z' in ASCII, so it shows
  // that the mapping stops at the end of the letters.
  EXPECT_EQ(acs[15 + 'a'], 'A');
  EXPECT_EQ(acs[15 + 'Z'], 'Z');
  EXPECT_EQ(acs[15 + '{'], '{');
  EXPECT_TRUE(get16(&f[0x110 + 8]) & AltCollate);
}

// Each damage to a sound control record is refused as an invalid data file.
TEST(BtrieveFormat, DamagedControlRecordsAreRefused) {
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* detail;
  };
  // Each entry breaks one rule of the 512-byte file. Key 3 has 20 bytes at offset 4: moved to 20
  // it would end at 40 in a 32-byte record. Its entries take 4 + 20 + 4 + 4 = 32 bytes, so 16 of
  // them need the whole page and leave no room for the page header; 15 fit, and a minimum of 9 is
  // more than half of that. A pointer pair at 52 would end at 60 in a 56-byte slot, and one at 36
  // runs into key 2's pair at 32 to 39.
  const Case cases[] = {
      {"a later format", [](auto& f) { f[0] = 'F', f[1] = 'C'; }, "later format"},
      {"not zero at the start", [](auto& f) { f[2] = 1; }, "not a file of this format"},
      {"version 2", [](auto& f) { put16(&f[0x06], 0x0200); }, "version"},
      {"page size 700", [](auto& f) { put16(&f[0x08], 700); }, "page size"},
      {"page count", [](auto& f) { putWs32(&f[0x26], 3); }, "page count"},
      {"record length 0", [](auto& f) { put16(&f[0x16], 0); }, "record length"},
      {"physical length", [](auto& f) { put16(&f[0x18], 64); }, "should be 56"},
      {"physical length beyond a page", [](auto& f) { put16(&f[0x18], 600); }, "physical record length"},
      {"key count", [](auto& f) { put16(&f[0x14], 200); }, "key count"},
      {"segment past the record", [](auto& f) { put16(&f[0x14C + 0x14], 20); }, "outside the record"},
      {"key length", [](auto& f) { put16(&f[0x14C + 0x0A], 21); }, "key length"},
      {"entry length", [](auto& f) { put16(&f[0x14C + 0x0C], 40); }, "entry length"},
      {"entries per page", [](auto& f) { put16(&f[0x14C + 0x0E], 16); }, "do not fit"},
      {"minimum entries", [](auto& f) { put16(&f[0x14C + 0x10], 9); }, "minimum"},
      {"root beyond the file", [](auto& f) { putWs32(&f[0x110], 7); }, "root page"},
      {"pointer pair beyond the slot", [](auto& f) { put16(&f[0x14C + 0x12], 52); }, "duplicate pointers"},
      {"pointer pairs overlapping", [](auto& f) { put16(&f[0x14C + 0x12], 36); }, "overlap"},
      {"last segment marked segmented", [](auto& f) { put16(&f[0x1E2 + 0x08], 0x113 | Segmented); }, "key table"},

  };
  for (const auto& c : cases) {
    std::vector<uint8_t> f = fieldDefFile();
    c.damage(f);
    Header h;
    Status s = parseHeader(f.data(), f.size(), f.size(), h);
    EXPECT_EQ(s.code, err::InvalidDataFile) << c.what;
    // Every case fails with the same code, so the detail text is what shows that the intended
    // check refused the file and not an earlier one.
    EXPECT_NE(s.detail.find(c.detail), std::string::npos) << c.what << ": " << s.detail;
  }
  std::vector<uint8_t> f = fieldDefFile();
  Header h;
  // The third argument is the file's size, apart from the bytes at hand: 513 is not a whole number
  // of 512-byte pages.
  EXPECT_EQ(parseHeader(f.data(), f.size(), f.size() + 1, h).code, err::InvalidDataFile) << "a partial page";
  EXPECT_EQ(parseHeader(f.data(), 0x100, 0x100, h).code, err::InvalidDataFile) << "shorter than a page";
  // The undamaged file must pass, or the refusals above would prove nothing about the damage.
  EXPECT_TRUE(parseHeader(f.data(), f.size(), f.size(), h).ok());

  // Found by the fuzz target: a compressed file (whose slots this engine does
  // not know) with a record longer than its slot.
  FileSpec one;
  one.recordLength = 16;
  one.keys.push_back({{{0, 4, Type::Integer}}, false});
  std::vector<uint8_t> c = newFile(one);
  put16(&c[0x106], 0x08);
  // The physical length keeps the value written for 16-byte records, so a record of 600 bytes fits
  // neither the slot nor the 512-byte page.
  put16(&c[0x16], 600);
  Status s = parseHeader(c.data(), c.size(), c.size(), h);
  EXPECT_EQ(s.code, err::InvalidDataFile);
  EXPECT_NE(s.detail.find("does not fit the physical record"), std::string::npos) << s.detail;
}

// ------------------------------------------------------------ key order

#pragma pack(push, 1)
struct Rec {
  // A Rec's bytes are used directly as the record image by extractKey() and isNull(), so the
  // struct is packed to leave no gaps between fields.
  String<6> Text;
  Decimal<3, 2> Amount;
  Decimal<10, 0> Big;
  Long L;
  Short S;
  UShort U;
  Byte B;
  Date D;
  Time T;
};
#pragma pack(pop)

// Built once and shared. Tests copy it before setting keys, which keeps one test's key out of the
// next.
const Layout& recLayout() {
  static const Layout l = LayoutBuilder<Rec>("Recs", "R")
                              .field("Text", &Rec::Text)
                              .field("Amount", &Rec::Amount)
                              .field("Big", &Rec::Big)
                              .field("L", &Rec::L)
                              .field("S", &Rec::S)
                              .field("U", &Rec::U)
                              .field("B", &Rec::B)
                              .field("D", &Rec::D)
                              .field("T", &Rec::T)
                              .build();
  return l;
}

// Awkward values of every type: trailing blanks, letter case, minus zero,
// negative decimals, integer limits, no date, dates across years. Text
// below the blank is left out: the format orders text as its blank-padded
// bytes, so "A" followed by a control character sorts before "A".
std::vector<Rec> corpus() {
  std::vector<Rec> v;
  const char* texts[] = {"", "A", "A ", "AB", "a", "B", "Ab", "ab", "~"};
  const char* amounts[] = {"-12.5", "-1.25", "0", "0.01", "12.5", "999.99", "-999.99"};
  const char* bigs[] = {"-9999999999999999999", "-1", "0", "7", "9999999999999999999", "10"};
  // 1 and 256 are 01 00 and 00 01 in their low bytes, so comparing the little-endian bytes from
  // the front would put them the wrong way round. The negative values do the same for a comparison
  // that ignores the sign.
  int64_t longs[] = {INT32_MIN, -1, 0, 1, 256, INT32_MAX};
  // The years 2000 and 2256 are 0x07D0 and 0x08D0: they differ in the high byte alone. The last
  // day of 1999 has a larger day and month than the first of 2000, so the year has to be compared
  // first.
  int days[][3] = {{0, 0, 0}, {1999, 12, 31}, {2000, 1, 1}, {2000, 2, 1}, {2256, 1, 1}};
  // The lists have different lengths and are taken modulo, so most columns repeat out of step and
  // records that tie in one field tend to differ in another.
  for (size_t i = 0; i < 9; ++i) {
    Rec r;
    r.Text = texts[i];
    r.Amount = Dec::parse(amounts[i % 7]);
    r.Big = Dec::parse(bigs[i % 6]);
    r.L = longs[i % 6];
    // Gives -30000, -10000, 10000 and 30000, inside a signed 16-bit field; zero does not occur.
    r.S = int64_t(i % 4) * 20000 - 30000;
    // Runs from 0 to 64000 and passes 32767 at i = 5 (40000), so a signed comparison would order
    // it wrongly. The byte below passes 127 at the same step, with 150.
    r.U = uint64_t(i * 8000);
    r.B = int(i * 30);
    auto* d = days[i % 5];
    r.D = toDateField(dayNumber(d[0], d[1], d[2]));
    r.T = toTimeField(clockValue(int(i * 5 % 24), int(7 * i % 60), int(i % 3)));
    v.push_back(r);
  }
  // v[2] is the record whose Amount is 0. Packed decimal keeps the sign in the last half-byte,
  // where D means negative, so this copy has the same value in different bytes.
  Rec mz = v[2];
  mz.Amount.b[2] = 0x0D;  // minus zero
  v.push_back(mz);
  return v;
}

// The runtime's own key order (the native driver's encoding) is the oracle:
// for every type alone, ascending, descending and without case, the file's
// key order agrees with it.
TEST(BtrieveFormat, KeyOrderIsTheRuntimeOrderForEveryType) {
  const Layout& l = recLayout();
  auto recs = corpus();
  // Nine fields, two flag settings and two directions give 36 keys, each checked on all 100
  // ordered pairs of the ten records. Both orders of a pair and each record against itself are
  // included, so symmetry and equality are covered too.
  for (size_t fi = 0; fi < l.fields.size(); ++fi)
    for (unsigned flags : {unsigned(KeyDup), unsigned(KeyNoCase)})
      for (bool desc : {false, true}) {
        Layout one = l;
        KeyDesc k;
        k.name = "K";
        k.flags = flags;
        // Only the first component takes the direction under test; the second is always ascending,
        // so a descending key also checks that direction is applied per segment.
        k.components = {{int(fi), desc}, {3, false}};  // a second segment decides ties
        one.keys = {k};
        FileSpec spec;
        ASSERT_TRUE(specOf(one, spec).ok());
        std::vector<uint8_t> f = newFile(spec);
        Header h;
        ASSERT_TRUE(parseHeader(f.data(), f.size(), f.size(), h).ok());
        // The collating table exists only when the file has a second page, which a key without a
        // no-case string does not produce; the comparison then gets a null table.
        const uint8_t* acs = f.size() > h.pageSize ? &f[h.pageSize + kAcsTable] : nullptr;
        const Key& key = h.keys[0];
        ASSERT_TRUE(comparable(key));
        for (const auto& a : recs)
          for (const auto& b : recs) {
            std::string ea, eb;
            encodeKey(one, k, &a, ea);
            encodeKey(one, k, &b, eb);
            int want = ea.compare(eb);
            // extractKey() is given no buffer size, so these arrays must be at least as long as
            // both segments together.
            uint8_t ka[64], kb[64];
            extractKey(key, reinterpret_cast<const uint8_t*>(&a), ka);
            extractKey(key, reinterpret_cast<const uint8_t*>(&b), kb);
            int got = compareKeys(key, ka, kb, acs);
            // Reduced to -1, 0 or 1 first, since both comparisons promise a sign and not a
            // particular magnitude.
            EXPECT_EQ((got > 0) - (got < 0), (want > 0) - (want < 0))
                << l.fields[fi].name << (desc ? " descending" : "") << (flags ? " no case" : "");
          }
      }
}

TEST(BtrieveFormat, BlankValuesOfOptionalKeysAreNullValues) {
  const Layout& l = recLayout();
  // Amount and Big are missing here because they are decimals, which the end of the test handles
  // separately.
  for (const char* field : {"Text", "L", "S", "U", "B", "D", "T"}) {
    Layout one = l;
    KeyDesc k{"K", {{l.fieldIndex(field), false}}, KeyOptional};
    one.keys = {k};
    FileSpec spec;
    ASSERT_TRUE(specOf(one, spec).ok()) << field;
    std::vector<uint8_t> f = newFile(spec);
    Header h;
    ASSERT_TRUE(parseHeader(f.data(), f.size(), f.size(), h).ok());
    Rec blank;  // numbers zero, no date, no time
    blank.Text = "";
    for (const auto& r : corpus())
      EXPECT_EQ(isNull(h.keys[0], reinterpret_cast<const uint8_t*>(&r)), keyBlank(one, k, &r)) << field;
    // Needed besides the corpus, which has no zero in S: without this record that field would be
    // checked on values that are not null only.
    EXPECT_TRUE(isNull(h.keys[0], reinterpret_cast<const uint8_t*>(&blank))) << field;
  }
  // A decimal's zero carries its sign: no null value marks it.
  Layout one = l;
  one.keys = {KeyDesc{"K", {{l.fieldIndex("Amount"), false}}, KeyOptional}};
  FileSpec spec;
  EXPECT_EQ(specOf(one, spec).code, err::InvalidRecordDeclaration);
}

TEST(BtrieveFormat, PageSizeHoldsKeyTableRecordAndEntries) {
  struct Case {
    const char* what;
    uint16_t recordLength;
    std::vector<std::pair<uint16_t, bool>> keys;  // key length, duplicates
    uint16_t pageSize;
  };
  // The second case has slots of 200 + 2 * 8 = 216 bytes; seven take 1512 of the 1530 bytes after
  // the page header. In the third an entry is 4 + 255 + 4 + 4 = 267 bytes, and eight of them plus
  // 16 make 2152, which passes 2048 and so needs 2560. In the last, 4000 + 6 bytes pass 3584.
  const Case cases[] = {
      {"small record, one key", 10, {{2, false}}, 512},
      {"200 bytes and two duplicate keys: 1536 leaves 18 of 1530 bytes unused", 200, {{30, true}, {4, false}, {15, true}}, 1536},
      {"a 255-byte duplicate key: eight entries need 2152 bytes", 300, {{255, true}}, 2560},
      {"a record of 4000 bytes", 4000, {{4, false}}, 4096},
  };
  for (const auto& c : cases) {
    FileSpec spec;
    spec.recordLength = c.recordLength;
    // All keys start at offset 0 and overlap, which a spec may do; their lengths and pointer pairs
    // are what matters here.
    for (auto [len, dup] : c.keys) spec.keys.push_back({{{0, len, Type::String}}, dup});
    ASSERT_TRUE(checkSpec(spec).ok()) << c.what;
    EXPECT_EQ(choosePageSize(spec), c.pageSize) << c.what;
  }
  FileSpec tooLong;
  // One byte too many: the largest page, 4096 bytes, leaves 4090 after its 6-byte header. The key
  // is unique, so no pointer pair adds to the slot.
  tooLong.recordLength = 4091;
  tooLong.keys.push_back({{{0, 4, Type::String}}, false});
  EXPECT_EQ(checkSpec(tooLong).code, err::InvalidRecordDeclaration);
  FileSpec noKeys;
  noKeys.recordLength = 10;
  EXPECT_EQ(checkSpec(noKeys).code, err::InvalidRecordDeclaration);
}

}  // namespace
}  // namespace rt::btrieve
