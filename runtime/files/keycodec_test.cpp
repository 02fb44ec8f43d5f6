/*
 * Checks the key encodings against compareField, which serves as the reference order. corpus()
 * supplies records with awkward values, and the order tests encode every pair of them, each record
 * with itself included, and compare the sign of the byte order with the sign of the field order.
 * The remaining tests cover no-case keys, blank keys and the upper bound. The tests name fields by
 * their index in layout(), so the order of the fields there matters.
 */
#include "runtime/files/keycodec.h"

#include "runtime/core/datetime.h"
#include "runtime/data/fields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace rt {
namespace {

#pragma pack(push, 1)
struct Rec {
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

// The tests rely on these indices: 0 is Text, 1 Amount, 3 L and 7 D. A field inserted before one
// of them shifts the components they build.
const Layout& layout() {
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

int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// std::string compares chars as unsigned bytes and puts the shorter first on a tie, the order the
// encoding is made for. Only the sign of the result has a meaning.
int compareEncoded(const std::string& a, const std::string& b) { return sign(a.compare(b)); }

// Records spanning the awkward values of every type: trailing blanks, a
// control character below the blank, letter case, minus zero, negative
// decimals, integer limits, no date, dates across years.
std::vector<Rec> corpus() {
  std::vector<Rec> v;
  const char* texts[] = {"", "A", "A ", "AB", "A\x01", "a", "B", "Ab"};
  const char* amounts[] = {"-12.5", "-1.25", "0", "0.01", "12.5", "999.99"};
  const char* bigs[] = {"-9999999999999999999", "-1", "0", "7", "9999999999999999999"};
  int64_t longs[] = {INT32_MIN, -1, 0, 1, INT32_MAX};
  int days[][3] = {{0, 0, 0}, {1999, 12, 31}, {2000, 1, 1}, {2000, 2, 1}};
  // The shorter value lists wrap round, so different records share values and ties get tested:
  // records 0 and 5 have the same Big and L, records 0 and 6 the same Amount.
  for (size_t i = 0; i < 8; ++i) {
    Rec r;
    r.Text = texts[i];
    r.Amount = Dec::parse(amounts[i % 6]);
    r.Big = Dec::parse(bigs[i % 5]);
    r.L = longs[i % 5];
    r.S = int64_t(i % 3) * 20000 - 20000;
    // Runs up to 63000, and B up to 210, past the signed limits of 32767 and 127, so an encoding
    // that treated them as signed would fail.
    r.U = uint64_t(i * 9000);
    r.B = int(i * 30);
    auto* d = days[i % 4];
    r.D = toDateField(dayNumber(d[0], d[1], d[2]));
    r.T = toTimeField(clockValue(int(i % 24), int(7 * i % 60), 0));
    v.push_back(r);
  }
  // Minus zero: a negative sign with zero digits equals zero.
  Rec mz = v[2];
  // The low half of the last byte is the sign; the high half stays 0 as the last digit.
  mz.Amount.b[2] = 0x0D;
  v.push_back(mz);
  return v;
}

// For every field alone, and ascending and descending, the encoded order is
// the generic field order.
TEST(KeyCodec, EncodedOrderIsFieldOrderForEveryType) {
  const Layout& l = layout();
  auto recs = corpus();
  for (size_t fi = 0; fi < l.fields.size(); ++fi) {
    for (bool desc : {false, true}) {
      KeyDesc k;
      k.components.push_back({int(fi), desc});
      for (const auto& a : recs)
        for (const auto& b : recs) {
          std::string ea, eb;
          encodeKey(l, k, &a, ea);
          encodeKey(l, k, &b, eb);
          int want = compareField(l.fields[fi], &a, &b);
          EXPECT_EQ(compareEncoded(ea, eb), desc ? -sign(want) : sign(want))
              << l.fields[fi].name << (desc ? " descending" : "");
        }
    }
  }
}

// Components follow each other without separators: the first decides, the
// second only on a tie, whatever the lengths of the texts.
TEST(KeyCodec, ComponentsCompareLexicographically) {
  const Layout& l = layout();
  auto recs = corpus();
  for (bool desc : {false, true}) {
    KeyDesc k;
    // Text, then L. Records 1 and 2 hold "A" and "A ", which tie, so their L values of -1 and 0
    // decide, and the descending pass swaps the two.
    k.components = {{0, false}, {3, desc}};
    for (const auto& a : recs)
      for (const auto& b : recs) {
        std::string ea, eb;
        encodeKey(l, k, &a, ea);
        encodeKey(l, k, &b, eb);
        int want = compareField(l.fields[0], &a, &b);
        if (want == 0) want = (desc ? -1 : 1) * compareField(l.fields[3], &a, &b);
        EXPECT_EQ(compareEncoded(ea, eb), sign(want));
      }
  }
}

TEST(KeyCodec, NoCaseKeysCompareCapitals) {
  const Layout& l = layout();
  KeyDesc k;
  k.flags = KeyNoCase;
  k.components = {{0, false}};
  Rec a, b, c;
  a.Text = "smith";
  // Differs from "smith" in case and by a trailing blank; neither may show in the encoding.
  b.Text = "SMITH ";
  c.Text = "Smyth";
  std::string ea, eb, ec;
  encodeKey(l, k, &a, ea);
  encodeKey(l, k, &b, eb);
  encodeKey(l, k, &c, ec);
  EXPECT_EQ(ea, eb);
  EXPECT_LT(ea, ec);
}

TEST(KeyCodec, BlankAndAboveAll) {
  const Layout& l = layout();
  KeyDesc k;
  k.components = {{0, false}, {1, true}, {7, false}};
  Rec blank;
  EXPECT_TRUE(keyBlank(l, k, &blank));
  for (auto r : corpus()) {
    std::string e;
    encodeKey(l, k, &r, e);
    // The bound here is 23 bytes of FF: 14 for Text, 4 for Amount, 4 for D and the extra one.
    EXPECT_LT(e, keyAboveAll(l, k));
    // No corpus record is blank in all three fields. Record 0 comes closest, with blank text and
    // no date, but its amount is -12.5, so one filled component must be enough to make the key not
    // blank.
    bool allBlank = r.Text.blank() && r.Amount.get().isZero() && fromDateField(r.D) == 0;
    EXPECT_EQ(keyBlank(l, k, &r), allBlank);
  }
}

}  // namespace
}  // namespace rt
