/*
 * Checks compiled filters against two small record types, the refusal of malformed text, and the
 * quoting of text values. The layouts are built once as statics because compiled expressions keep
 * pointers to them, and the order in which they are given to compile() is the order of the records
 * given to test().
 */
#include "runtime/app/expression.h"

#include <gtest/gtest.h>

namespace {

#pragma pack(push, 1)
// Packed like the records the layouts describe, with no padding between fields. The 10-byte Name
// leaves blanks after "Smith", which the LEN, CLIP and SUB cases depend on.
struct Cust {
  rt::Long No;
  rt::String<10> Name;
  rt::Decimal<4, 2> Balance;
};
struct State {
  rt::String<2> Code;
};
#pragma pack(pop)

const rt::Layout& custLayout() {
  static const rt::Layout l = rt::LayoutBuilder<Cust>("Cust", "CUS")
                                  .field("No", &Cust::No)
                                  .field("Name", &Cust::Name)
                                  .field("Balance", &Cust::Balance)
                                  .build();
  return l;
}
const rt::Layout& stateLayout() {
  static const rt::Layout l = rt::LayoutBuilder<State>("State", "STA").field("Code", &State::Code).build();
  return l;
}

TEST(Expression, EvaluatesAgainstRecords) {
  Cust c;
  c.No = 42;
  c.Name = "Smith";
  // 1250 with two decimal places, so the value is -12.50 and doubling it gives the -25 expected
  // below.
  c.Balance = rt::Dec::scaled(-1250, 2);
  State s;
  s.Code = "FL";
  struct Case {
    const char* text;
    bool expect;
  } cases[] = {
      {"SUB(CUS:Name,1,2) = 'Sm'", true},
      {"SUB(CUS:Name,1,2) = 'SM'", false},       // case counts
      {"SUB(UPPER(CUS:Name),1,2) = 'SM'", true},
      {"CUS:Name = 'Smith'", true},               // trailing blanks ignored
      {"CUS:Name <> 'Smit'", true},
      {"CUS:No = 42 AND CUS:Balance < 0", true},
      {"CUS:No > 100 OR STA:Code = 'FL'", true},
      {"NOT CUS:No = 42", false},
      {"~(CUS:No = 42)", false},
      {"CUS:No ~= 41", true},
      {"CUS:Balance * 2 = -25", true},
      {"CUS:No % 5 = 2", true},
      {"(CUS:No + 8) / 10 = 5", true},
      {"CLIP(CUS:Name) & '/' & STA:Code = 'Smith/FL'", true},
      {"LEN(CLIP(CUS:Name)) = 5", true},
      {"LEN(CUS:Name) = 10", true},
      {"INSTRING('ith',CUS:Name,1,1) = 3", true},
      {"INSTRING('xyz',CUS:Name) = 0", true},
      {"SUB(CUS:Name,9,5) = ''", true},           // blanks beyond the text compare equal to nothing
      {"SUB(CUS:Name,20,5) = ''", true},
      {"cus:name = 'Smith' and sta:code = 'FL'", true},  // words and prefixes ignore case
      {"'It''s' = 'It' & '''' & 's'", true},
      {"", true},                                 // no condition lets everything through
  };
  for (auto& k : cases) {
    SCOPED_TRACE(k.text);
    // Both layouts are passed even for cases that name one file; CUS is record 0 and STA is record
    // 1.
    auto e = rt::Expression::compile(k.text, {&custLayout(), &stateLayout()});
    EXPECT_EQ(e.test({&c, &s}), k.expect);
  }
}

// Each text breaks a different rule, among them argument count, unknown field, unknown prefix,
// open quote and leftover input. compile() itself must throw, before any record is involved.
TEST(Expression, RefusesTextItCannotRead) {
  const char* bad[] = {"SUB(CUS:Name,1) = 'a'", "CUS:Nope = 1",  "XYZ:Name = 1", "CUS:Name = 'open",
                       "(CUS:No = 1",           "FOO(CUS:No)",   "CUS:No = = 1", "CUS:No 1"};
  for (auto* t : bad) {
    SCOPED_TRACE(t);
    EXPECT_THROW(rt::Expression::compile(t, {&custLayout()}), rt::ExpressionError);
  }
}

// Checks the quoted form and then the round trip: the parser must turn the doubled quote back into
// one for the record to match.
TEST(Expression, QuoteTextDoublesQuotes) {
  EXPECT_EQ(rt::quoteText("O'Neil"), "'O''Neil'");
  Cust c;
  c.Name = "O'Neil";
  auto e = rt::Expression::compile("CUS:Name = " + rt::quoteText("O'Neil"), {&custLayout()});
  EXPECT_TRUE(e.test({&c}));
}

}  // namespace
