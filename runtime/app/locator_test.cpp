#include "runtime/app/locator.h"

#include <gtest/gtest.h>

namespace {

using Kind = rt::Locator::Kind;

TEST(Locator, KeysBuildTextByKind) {
  struct Case {
    Kind kind;
    bool capitals;
    const char* typed;  // '\b' is Backspace
    const char* text;
  } cases[] = {
      {Kind::Filter, false, "Sm", "Sm"},
      {Kind::Filter, false, "Sm\b\b", ""},
      {Kind::Filter, false, "a b", "a b"},        // the space bar counts
      {Kind::Incremental, true, "fl", "FL"},
      {Kind::Incremental, true, "fx\bl", "FL"},
      {Kind::Step, false, "ab", "b"},             // each key locates by itself
      {Kind::Entry, false, "ab", ""},             // an entry locator ignores keys in the list
      {Kind::None, false, "ab", ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.typed);
    rt::Locator l(c.kind, c.capitals);
    for (const char* p = c.typed; *p; ++p) *p == '\b' ? l.backspace() : l.key(*p);
    EXPECT_EQ(l.text(), c.text);
  }
}

TEST(Locator, TextStopsAtItsLimitAndEntryReplacesIt) {
  rt::Locator l(Kind::Filter);
  for (int i = 0; i < 45; ++i) l.key('x');
  EXPECT_EQ(l.text().size(), 40u);
  EXPECT_FALSE(l.key('y'));
  EXPECT_TRUE(l.setText("Jones     "));  // entry padding is not typed text
  EXPECT_EQ(l.text(), "Jones");
  EXPECT_FALSE(l.setText("Jones"));     // same filter: nothing to do
  EXPECT_FALSE(l.key('\x01'));          // control keys are not text
}

TEST(Locator, FilterTextNamesTheFieldAndLength) {
  rt::Locator l(Kind::Filter);
  EXPECT_EQ(l.filterText("CUS:LastName", false), "");
  l.setText("Sm");
  EXPECT_EQ(l.filterText("CUS:LastName", false), "SUB(CUS:LastName,1,2) = 'Sm'");
  EXPECT_EQ(l.filterText("CUS:LastName", true), "SUB(UPPER(CUS:LastName),1,2) = 'SM'");
  l.setText("O'N");  // a quote stays text, it does not end the literal
  EXPECT_EQ(l.filterText("CUS:LastName", false), "SUB(CUS:LastName,1,3) = 'O''N'");
}

}  // namespace
