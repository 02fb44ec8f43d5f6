// File views: pages read from a keyed file in order, through duplicates,
// within range limits and filters.
#include "demo_files_test.h"

#include "runtime/app/view.h"
#include "runtime/files/native.h"

#include <algorithm>

namespace {

using demo::ITM;
using demo::OWN;
using rt::Level;

struct ViewTest : demo::AppTest {
  void SetUp() override {
    ASSERT_EQ(files.owners.open(), Level::Benign);
    ASSERT_EQ(files.items.open(), Level::Benign);
  }
  // Rows as "name#no" for owners, "owner.item" for items.
  static std::string owners(const std::vector<rt::Row>& rows) {
    std::string s;
    for (auto& r : rows) {
      demo::OwnerRec o;
      std::memcpy(&o, r.record.data(), sizeof o);
      s += (s.empty() ? "" : " ") + o.Name.str() + "#" + std::to_string(int(o.No));
    }
    return s;
  }
  static std::string items(const rt::Page& p) {
    std::string s;
    for (size_t i = 0; i < p.rows().size(); ++i) {
      demo::ItemRec it;
      std::memcpy(&it, p.rows()[i].record.data(), sizeof it);
      std::string cell = std::to_string(int(it.OwnerNo)) + "." + std::to_string(int(it.ItemNo));
      s += (s.empty() ? "" : " ") + (i == p.selected() ? "[" + cell + "]" : cell);
    }
    return s;
  }
};

TEST_F(ViewTest, PagesThroughEqualKeysInPositionOrder) {
  // Names compare without regard to case: "b" and "B" are equal keys.
  const char* names[] = {"b", "a", "B", "c", "b", "B", "a"};
  for (int i = 0; i < 7; ++i) files.owner(i + 1, names[i]);
  rt::FileView v(files.owners);
  v.setOrder("OWN:KeyName");
  const std::string all = "a#2 a#7 b#1 B#3 b#5 B#6 c#4";

  std::vector<rt::Row> out;
  v.readForward(nullptr, true, 100, out);
  EXPECT_EQ(owners(out), all);

  // From each row, forwards and backwards, with and without the row.
  std::vector<rt::Row> whole = out;
  for (size_t i = 0; i < whole.size(); ++i) {
    SCOPED_TRACE(i);
    std::vector<rt::Row> fwd, fwdIn, back, backIn;
    v.readForward(&whole[i], false, 100, fwd);
    v.readForward(&whole[i], true, 100, fwdIn);
    v.readBackward(&whole[i], false, 100, back);
    v.readBackward(&whole[i], true, 100, backIn);
    EXPECT_EQ(fwd.size(), whole.size() - i - 1);
    EXPECT_EQ(fwdIn.size(), whole.size() - i);
    EXPECT_EQ(back.size(), i);
    EXPECT_EQ(backIn.size(), i + 1);
    if (!fwdIn.empty()) {
      EXPECT_EQ(fwdIn.front().position, whole[i].position);
    }
    if (!back.empty()) {
      EXPECT_EQ(back.front().position, whole[i - 1].position);
    }
  }

  // A row whose record is gone still finds its place among the equal keys.
  rt::Row gone = whole[3];  // B#3
  OWN.No = 3;
  ASSERT_EQ(files.owners.fetch("OWN:KeyNo"), Level::Benign);
  ASSERT_EQ(files.owners.remove(), Level::Benign);
  out.clear();
  v.readForward(&gone, true, 100, out);
  EXPECT_EQ(owners(out), "b#5 B#6 c#4");
  out.clear();
  v.readBackward(&gone, true, 100, out);
  EXPECT_EQ(owners(out), "b#1 a#7 a#2");

  // Locating: the first at or after the typed text.
  const rt::Row atB = v.probe("B"), atBb = v.probe("bb");
  out.clear();
  v.readForward(&atB, true, 2, out);
  EXPECT_EQ(owners(out), "b#1 b#5");
  out.clear();
  v.readForward(&atBb, true, 2, out);
  EXPECT_EQ(owners(out), "c#4");
}

// A list's page, at its start or located by a typed value, is one read of
// the file: one statement on its records that returns the whole page.
TEST_F(ViewTest, APageIsOneRead) {
  for (int i = 1; i <= 100; ++i) files.owner(i, ("N" + std::to_string(1000 + i)).c_str());
  rt::FileView v(files.owners);
  v.setOrder("OWN:KeyName");
  rt::Page page(v, 20);
  std::vector<std::string> seen;
  ASSERT_TRUE(rt::native::traceStatementsForTest(files.owners.file(), &seen));
  auto reads = [&] {
    return std::count_if(seen.begin(), seen.end(), [](const std::string& s) { return s.find("records") != s.npos; });
  };
  page.first();
  EXPECT_EQ(page.rows().size(), 20u);
  EXPECT_EQ(reads(), 1);
  seen.clear();
  page.locate(v.probe("N105"));
  EXPECT_EQ(owners(page.rows()).substr(0, 11), "N1050#50 N1");
  EXPECT_EQ(page.rows().size(), 20u);
  EXPECT_EQ(reads(), 1);
  rt::native::traceStatementsForTest(files.owners.file(), nullptr);
}

TEST_F(ViewTest, RangeLimitsSeekAndStopAndFiltersNarrow) {
  for (int o = 1; o <= 4; ++o)
    for (int i = 1; i <= 5; ++i) files.item(o, i, "", i * 10);
  rt::FileView v(files.items);
  v.setOrder("ITM:KeyOwnerItem");
  OWN.No = 3;
  v.limitEquals("ITM:OwnerNo", files.owners, "OWN:No");
  rt::Page p(v, 3);
  p.first();
  EXPECT_EQ(items(p), "[3.1] 3.2 3.3");
  p.last();
  EXPECT_EQ(items(p), "3.3 3.4 [3.5]");
  p.locate(v.probe("4"));  // the locator works on the first free component
  EXPECT_EQ(items(p), "3.3 [3.4] 3.5");
  EXPECT_EQ(v.locatorField()->name, "ItemNo");

  // New records linked to the parent: the limit's value goes into them.
  ITM = {};
  v.applyEqualLimits(&ITM);
  EXPECT_EQ(int(ITM.OwnerNo), 3);

  v.setFilter("big", "ITM:Qty >= 30");
  p.first();
  EXPECT_EQ(items(p), "[3.3] 3.4 3.5");
  v.setFilter("odd", [] { return int(ITM.ItemNo) % 2 == 1; });
  p.first();
  EXPECT_EQ(items(p), "[3.3] 3.5");
  EXPECT_EQ(v.filterText("big"), "ITM:Qty >= 30");
  v.removeFilter("big");
  v.removeFilter("odd");

  // A limit on a field that does not lead the order only filters.
  v.clearLimits();
  v.limit("ITM:ItemNo", 2, 2);
  p.first();
  EXPECT_EQ(items(p), "[1.2] 2.2 3.2");

  // Walking the whole view; the work may delete what it reads.
  v.clearLimits();
  int seen = 0;
  EXPECT_TRUE(v.forEach([&](int64_t pos) {
    ++seen;
    if (int(ITM.ItemNo) == 1) {
      files.items.hold(pos);
      EXPECT_EQ(files.items.remove(), Level::Benign);
    }
    return true;
  }));
  EXPECT_EQ(seen, 20);
  EXPECT_EQ(files.count(files.items), 16);
}

}  // namespace
