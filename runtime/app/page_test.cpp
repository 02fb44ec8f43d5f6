/*
 * Drives a Page over an in-memory ordered source and checks both what it shows and how many rows
 * it reads. VectorSource answers the reads by binary search and counts each row handed out;
 * probe() builds the rows to locate, and shown() turns the page into one string with the
 * highlighted record in brackets. The tests take differences of the counter around an operation,
 * so a place() call inside such a span counts too.
 */
#include "runtime/app/page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

// Keys in order; the record of a row is its key, the position its identity
// (so duplicates of a key keep their order by position).
struct VectorSource : rt::RowSource {
  // Both reads search by binary search, so this must stay sorted by key and then position.
  std::vector<std::pair<int, int64_t>> rows;  // (key, position), sorted
  size_t read = 0;                            // rows handed out

  // Keys are multiples of step while positions run from 1 to n: (10, 10) gives keys 10, 20 up to
  // 100 at positions 1 to 10.
  explicit VectorSource(int n, int step = 1) {
    for (int i = 1; i <= n; ++i) rows.push_back({i * step, i});
  }
  static std::pair<int, int64_t> keyOf(const rt::Row& r) { return {std::stoi(r.record), r.position}; }
  rt::Row rowAt(size_t i) const { return {std::to_string(rows[i].first), rows[i].second}; }

  void readForward(const rt::Row* from, bool inclusive, size_t n, std::vector<rt::Row>& out) override {
    auto it = rows.begin();
    if (from) {
      auto k = keyOf(*from);
      // Comparing whole pairs lets a read resume between duplicates of a key: an exclusive read
      // after (5, 2) starts at (5, 3) if that row is there.
      it = inclusive ? std::lower_bound(rows.begin(), rows.end(), k) : std::upper_bound(rows.begin(), rows.end(), k);
    }
    for (; it != rows.end() && n; ++it, --n, ++read) out.push_back(rowAt(size_t(it - rows.begin())));
  }
  void readBackward(const rt::Row* from, bool inclusive, size_t n, std::vector<rt::Row>& out) override {
    auto it = rows.end();
    if (from) {
      auto k = keyOf(*from);
      // The bounds are swapped against readForward() because `it` stands one past the first row to
      // hand out; upper_bound therefore includes the row itself and lower_bound leaves it out.
      it = inclusive ? std::upper_bound(rows.begin(), rows.end(), k) : std::lower_bound(rows.begin(), rows.end(), k);
    }
    for (; it != rows.begin() && n; --n, ++read) {
      --it;
      out.push_back(rowAt(size_t(it - rows.begin())));
    }
  }
  // Keys spread evenly between the ends, as the views assume.
  bool estimates = true;
  std::optional<double> place(const rt::Row& r, const rt::Row& a, const rt::Row& b) const override {
    if (!estimates) return std::nullopt;
    // With keys 1 to 100001, a row of key 11 lies at 10 / 100000.
    return double(std::stoi(r.record) - std::stoi(a.record)) / double(std::stoi(b.record) - std::stoi(a.record));
  }
  std::optional<rt::Row> probeAt(double f, const rt::Row& a, const rt::Row& b) const override {
    if (!estimates) return std::nullopt;
    int lo = std::stoi(a.record), hi = std::stoi(b.record);
    // The inverse of place(): 0.25 between 1 and 100001 gives 1 + 25000 = 25001. The lowest
    // position sorts the probe ahead of the real rows with that key.
    return rt::Row{std::to_string(lo + int(f * (hi - lo))), INT64_MIN};
  }
  uint64_t stamp = 0;  // the order stamp: 0, none
  uint64_t orderStamp() const override { return stamp; }
  // The remaining rows keep their positions, so a row a page still holds can be found again.
  void erase(int key) {
    rows.erase(std::remove_if(rows.begin(), rows.end(), [&](auto& r) { return r.first == key; }), rows.end());
  }
};

// An empty page gives an empty string.
std::string shown(const rt::Page& p) {
  std::string s;
  for (size_t i = 0; i < p.rows().size(); ++i) {
    if (i) s += ' ';
    if (i == p.selected()) s += '[';
    s += p.rows()[i].record;
    if (i == p.selected()) s += ']';
  }
  return s;
}

// With the lowest possible position, an inclusive forward read starts at the first duplicate of
// the key.
rt::Row probe(int key) { return {std::to_string(key), INT64_MIN}; }

TEST(Page, NavigatesAPageAtATime) {
  VectorSource src(12);
  rt::Page p(src, 4);
  // The steps share one page and each starts from what the one before it left, so their order
  // matters.
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* expect;
  } steps[] = {
      {"first", [&] { p.first(); }, "[1] 2 3 4"},
      {"next in page", [&] { p.next(); }, "1 [2] 3 4"},
      {"page down keeps the row", [&] { p.pageDown(); }, "5 [6] 7 8"},
      {"page down to the last page", [&] { p.pageDown(); }, "9 [10] 11 12"},
      {"page down on the last page", [&] { EXPECT_TRUE(p.pageDown()); }, "9 10 11 [12]"},
      {"page down at the end", [&] { EXPECT_FALSE(p.pageDown()); }, "9 10 11 [12]"},
      {"next at the end", [&] { EXPECT_FALSE(p.next()); }, "9 10 11 [12]"},
      {"prior", [&] { p.prior(); }, "9 10 [11] 12"},
      {"page up", [&] { p.pageUp(); }, "5 6 [7] 8"},
      {"page up to the first page", [&] { p.pageUp(); }, "1 2 [3] 4"},
      {"page up on the first page", [&] { EXPECT_TRUE(p.pageUp()); }, "[1] 2 3 4"},
      {"prior at the top", [&] { EXPECT_FALSE(p.prior()); }, "[1] 2 3 4"},
      {"scrolls by one", [&] { for (int i = 0; i < 4; ++i) p.next(); }, "2 3 4 [5]"},
      {"last", [&] { p.last(); }, "9 10 11 [12]"},
      {"locate in the middle", [&] { p.locate(probe(6)); }, "[6] 7 8 9"},
      {"locate near the end fills the page", [&] { p.locate(probe(11)); }, "9 10 [11] 12"},
      {"locate past the end shows the last page", [&] { p.locate(probe(99)); }, "9 10 11 [12]"},
      {"locate keeps the wanted row", [&] { p.locate(probe(6), true, 2); }, "4 5 [6] 7"},
  };
  for (auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    EXPECT_EQ(shown(p), s.expect);
  }
}

TEST(Page, LocateFindsTheFirstAtOrAfterAmongGaps) {
  VectorSource src(10, 10);  // 10, 20, ... 100
  rt::Page p(src, 3);
  p.locate(probe(25));
  EXPECT_EQ(shown(p), "[30] 40 50");
  // A key that exists is found itself, where 25 above fell in a gap and moved on to 30.
  p.locate(probe(30));
  EXPECT_EQ(shown(p), "[30] 40 50");
  p.locate(probe(0));
  EXPECT_EQ(shown(p), "[10] 20 30");
}

TEST(Page, RefreshKeepsTheRecordOrTakesTheNextOne) {
  VectorSource src(10);
  rt::Page p(src, 4);
  p.locate(probe(4), true, 1);
  EXPECT_EQ(shown(p), "3 [4] 5 6");
  p.refresh();
  EXPECT_EQ(shown(p), "3 [4] 5 6");
  // The anchor is now gone, so the search lands on 5, which takes the same row of the page with 3
  // still above it.
  src.erase(4);
  p.refresh();
  EXPECT_EQ(shown(p), "3 [5] 6 7");
  src.rows.clear();
  // Both the forward read and the fallback from the end find nothing, which leaves the page empty.
  p.refresh();
  EXPECT_TRUE(p.empty());
  // Assigning keeps the same object, so the page's reference stays good. With no row left as an
  // anchor, refresh() starts from the first row.
  src = VectorSource(2);
  p.refresh();
  EXPECT_EQ(shown(p), "[1] 2");
}

TEST(Page, ReadsDoNotGrowWithTheSource) {
  // The same operations on a small and a large source read the same rows.
  auto cost = [](int n) {
    VectorSource src(n);
    rt::Page p(src, 20);
    p.first();
    p.pageDown();
    p.locate(probe(n / 2));
    p.next();
    p.refresh();
    p.last();
    p.pageUp();
    return src.read;
  };
  // Each run reads 121 rows: 20 for each of first, page down, locate, last and page up, none for
  // next within the page, and 21 for the refresh, which needs one row above the highlight.
  EXPECT_EQ(cost(1000), cost(200000));
  EXPECT_LE(cost(1000), 20u * 10);
}

TEST(Page, ThePlaceForTheScrollBarAndAThumbDroppedSomewhere) {
  VectorSource src(100001);  // 1 .. 100001
  rt::Page p(src, 10);
  p.first();
  EXPECT_EQ(p.place(), 0);
  p.pageDown();
  EXPECT_NEAR(p.place(), 10.0 / 100000, 1e-9);
  p.last();
  EXPECT_EQ(p.place(), 1);

  // A dropped thumb reads the order's ends and the page it lands on.
  size_t before = src.read;
  ASSERT_TRUE(p.seek(0.25));
  EXPECT_EQ(shown(p), "[25001] 25002 25003 25004 25005 25006 25007 25008 25009 25010");
  EXPECT_LE(src.read - before, 2u + 10u);
  before = src.read;
  EXPECT_NEAR(p.place(), 0.25, 1e-9) << "the thumb stays where it was dropped";
  EXPECT_EQ(src.read, before) << "the ends are read once";
  p.next();
  p.pageDown();
  // next() moves within the page and reads nothing; the 10 rows come from pageDown().
  EXPECT_EQ(src.read - before, 10u);
  EXPECT_NEAR(p.place(), 0.25 + 10.0 / 100000, 1e-9);

  // Near the end the page is the last full one; at the ends, first and last.
  ASSERT_TRUE(p.seek(0.99999));
  EXPECT_EQ(shown(p), "99992 99993 99994 99995 99996 99997 99998 99999 [100000] 100001");
  EXPECT_EQ(p.place(), 1);
  ASSERT_TRUE(p.seek(0));
  EXPECT_EQ(p.place(), 0);
  ASSERT_TRUE(p.seek(1));
  EXPECT_EQ(shown(p).substr(0, 6), "99992 ");

  // A source without estimates: the middle of the bar, and a drop moves nothing.
  src.estimates = false;
  // The stamp is 0 here, so this locate also drops the cached ends.
  p.locate(probe(50000));
  EXPECT_EQ(p.place(), 0.5);
  EXPECT_FALSE(p.seek(0.25));
  EXPECT_EQ(shown(p).substr(0, 7), "[50000]");
}

// With an order stamp a locate in the same order reads only its page; the
// ends are read again in another order and after a refresh.
TEST(Page, ALocateInTheSameOrderReadsOnlyItsPage) {
  VectorSource src(100001);
  src.stamp = 1;
  rt::Page p(src, 10);
  p.first();
  // This place() call caches the ends under stamp 1; without it the first step would read 12 rows,
  // not 10.
  EXPECT_EQ(p.place(), 0);
  struct Step {
    const char* what;
    std::function<void()> act;
    size_t reads;
  };
  const Step steps[] = {
      {"a locate", [&] { p.locate(probe(50001)); }, 10},
      {"a locate in another order", [&] { src.stamp = 2, p.locate(probe(50001)); }, 10 + 2},
      {"a refresh", [&] { p.refresh(); }, 10 + 2},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    size_t before = src.read;
    s.act();
    // place() must run before the count is compared, as it is what reads the two ends again.
    EXPECT_NEAR(p.place(), 0.5, 1e-9);
    EXPECT_EQ(src.read - before, s.reads);
  }
}

}  // namespace
