// The report program's steps on the sales files: gathering with links read
// while gathering and after it, the range, the sample option, the printed
// page model with its chain of level breaks, the export and the summary.
#include "report_lines_test.h"
#include "report_program_fixture_test.h"
#include "runtime/app/report_program_impl.h"

#include <fstream>
#include <sstream>

namespace {

using rt::Gathered;
using rt::ReportProgram;
using rt::testing::bandLines;
using rt::testing::entryLines;
using rt::report::Document;
using sales::PRD;
namespace ui = rt::ui;

const int64_t kDay1 = rt::dayNumber(2026, 3, 2);
const int64_t kDay2 = rt::dayNumber(2026, 3, 3);

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct ReportProgramTest : sales::ReportTest {
  // Gathers on a runtime thread; messages wait for the test's answers.
  Gathered gather(ReportProgram& rp) {
    Gathered g = Gathered::Failed;
    bool done = false;
    run([&] {
      g = rp.gather();
      done = true;
    });
    EXPECT_TRUE(done) << "gathering waits for an answer";
    return g;
  }
  Document print(ReportProgram& rp) {
    std::optional<Document> doc;
    run([&] { doc = rp.print(); });
    EXPECT_TRUE(doc.has_value());
    return doc ? std::move(*doc) : Document{};
  }
  std::vector<std::string> column(const ReportProgram& rp, const char* member) {
    std::vector<std::string> v;
    const rt::EntryQueue& q = rp.entries();
    const rt::FieldDesc& f = q.layout().field(member);
    for (size_t i = 1; i <= q.records(); ++i) v.push_back(rt::fieldText(q.layout(), f, q.at(i)));
    return v;
  }

  // One order on day 1 with two products, another buyer's order of the
  // first product the same day, and a second order on day 2.
  void chainData() {
    files.buyer(1, "Able");
    files.buyer(2, "Baker");
    files.product(7, "Widget");
    files.product(8, "Gadget");
    files.sale(1, 1, kDay1);
    files.sale(2, 1, kDay1);
    files.sale(1, 2, kDay2);
    files.line(1, 1, 1, 7, "1", "10.00");
    files.line(1, 1, 2, 8, "2", "20.00");
    files.line(2, 1, 1, 7, "3", "5.00");
    files.line(1, 2, 1, 8, "4", "1.00");
  }
};

TEST_F(ReportProgramTest, PrintsTheHeaderAndDetailLinesWithTheirPicturesAtTheirPlaces) {
  rt::setTestClock([] { return std::pair<int64_t, int64_t>{rt::dayNumber(2026, 5, 4), 0}; });
  files.buyer(3, "Smith");
  files.product(12, "Widget");
  files.sale(3, 1, kDay1);
  files.line(3, 1, 1, 12, "2", "1234.5");
  ReportProgram rp(sales::deferredReads());
  ASSERT_EQ(gather(rp), Gathered::Entries);
  Document doc = print(rp);
  rt::setTestClock(nullptr);
  ASSERT_EQ(doc.pages.size(), 1u);
  const auto& page = doc.pages[0];

  struct Want {
    const char* text;
    int x, y;
    rt::report::Align align;
    int size;
    bool bold;
  } want[] = {
      {"Sales by Buyer", 2500, 563, rt::report::Align::Left, 12, true},
      {"Date:", 521, 750, rt::report::Align::Left, 9, true},
      {"05/04/26", 1100, 750, rt::report::Align::Left, 9, true},
      {"Page:", 7200, 750, rt::report::Align::Left, 9, true},
      {"1", 7500, 750, rt::report::Align::Right, 9, true},
      {"Amount", 6800, 1177, rt::report::Align::Left, 9, true},
      {"03/02/26", 500, 1500, rt::report::Align::Right, 8, false},   // @d1
      {"3", 1100, 1500, rt::report::Align::Right, 8, false},         // @n4 of the text "3"
      {"Smith", 1600, 1500, rt::report::Align::Left, 8, false},
      {"12", 3400, 1500, rt::report::Align::Right, 8, false},
      {"2.00", 5400, 1500, rt::report::Align::Right, 8, false},      // @n-9.2
      {"1,234.50", 6500, 1500, rt::report::Align::Right, 8, false},  // @n-12.2
  };
  for (const Want& w : want) {
    SCOPED_TRACE(w.text);
    const rt::report::PageItem* it = page.findText(w.text);
    ASSERT_NE(it, nullptr);
    EXPECT_EQ(it->box.x, w.x);
    EXPECT_EQ(it->box.y, w.y);
    EXPECT_EQ(it->align, w.align);
    EXPECT_EQ(it->font.typeface, "Courier New");
    EXPECT_EQ(it->font.size, w.size);
    EXPECT_EQ(it->font.bold(), w.bold);
  }
  // The width of a right-aligned field is its picture's: the number ends
  // where the picture does.
  EXPECT_EQ(page.findText("1,234.50")->box.w, 12 * rt::report::charWidth(page.findText("1,234.50")->font));
}

TEST_F(ReportProgramTest, LevelBreaksAreOneChainFromTheHighestLevelDown) {
  chainData();
  ReportProgram rp(sales::fourLevels());
  ASSERT_EQ(gather(rp), Gathered::Entries);
  // Report order: day, product, buyer, sale.
  EXPECT_EQ(column(rp, "Amount"), (std::vector<std::string>{"10.00", "5.00", "20.00", "1.00"}));
  Document doc = print(rp);
  std::vector<std::string> want = {
      // Nothing before the first line: no level has counted anything.
      "Detail|03/02/26|1|Able|1|7|Widget|10.00",
      // The buyer changes within the product: sale and buyer totals.
      "TotalLevel1 10.00 Sale Totals:", "TotalLevel2 10.00 Buyer Totals:",
      "Detail|03/02/26|2|Baker|1|7|Widget|5.00",
      // The product changes on the same day: sale and buyer totals come
      // before the product's.
      "TotalLevel1 5.00 Sale Totals:", "TotalLevel2 5.00 Buyer Totals:", "TotalLevel3 15.00 Product Totals:",
      "Detail|03/02/26|1|Able|1|8|Gadget|20.00",
      "TotalLevel1 20.00 Sale Totals:", "TotalLevel2 20.00 Buyer Totals:", "TotalLevel3 20.00 Product Totals:",
      "TotalLevel4 35.00 Day Totals:",
      "Detail|03/03/26|1|Able|2|8|Gadget|1.00",
      // After the last line the highest level prints, every other first.
      "TotalLevel1 1.00 Sale Totals:", "TotalLevel2 1.00 Buyer Totals:", "TotalLevel3 1.00 Product Totals:",
      "TotalLevel4 1.00 Day Totals:", "TotalLevel5 36.00 Final Totals",
  };
  EXPECT_EQ(bandLines(doc), want);

  // Printing again starts from nothing: the same pages.
  EXPECT_EQ(bandLines(print(rp)), want);
}

TEST_F(ReportProgramTest, PagesBreakWithTheHeaderOnEveryPage) {
  files.buyer(1, "Able");
  files.product(7, "Widget");
  files.sale(1, 1, kDay1);
  ASSERT_TRUE(rt::beginTransaction({&files.lines.file()}));
  for (int i = 1; i <= 120; ++i) files.line(1, 1, i, 7, "1", "1.00");
  ASSERT_TRUE(rt::commitTransaction());
  ReportProgram rp(sales::fourLevels());
  ASSERT_EQ(gather(rp), Gathered::Entries);
  Document doc = print(rp);
  // 7500 thousandths between the header and the footer hold 42 lines; the
  // five total bands of 604 follow the last 36 and need a fourth page.
  ASSERT_EQ(doc.pages.size(), 4u);
  const int details[] = {42, 42, 36, 0};
  for (size_t p = 0; p < doc.pages.size(); ++p) {
    SCOPED_TRACE(p);
    const auto& page = doc.pages[p];
    EXPECT_NE(page.findText("Sales by Day"), nullptr);
    ASSERT_NE(page.findText("Page:"), nullptr);
    EXPECT_EQ(page.texts("Header")[4]->text, std::to_string(p + 1));
    int lines = 0;
    for (const auto* t : page.texts("Detail")) lines += t->box.x == 500 ? 1 : 0;
    EXPECT_EQ(lines, details[p]);
    for (const auto* t : page.texts()) EXPECT_LE(t->box.bottom(), 9000) << t->text;
  }
  EXPECT_EQ(bandLines(doc).back(), "TotalLevel5 120.00 Final Totals");
}

TEST_F(ReportProgramTest, RangeComparesBuyerNumbersAsNumbersAndSampleStopsAt31) {
  files.product(7, "Widget");
  ASSERT_TRUE(rt::beginTransaction({&files.buyers.file(), &files.sales.file(), &files.lines.file()}));
  for (int b = 1; b <= 12; ++b) {
    files.buyer(b, "B");
    files.sale(b, 1, kDay1);
    for (int i = 1; i <= 5; ++i) files.line(b, 1, i, 7, "1", "1.00");
  }
  ASSERT_TRUE(rt::commitTransaction());
  struct Case {
    const char* from;
    const char* to;
    bool sample;
    bool accepted;
    std::vector<std::string> buyers;  // of the entries, each once
    size_t entries;
  } cases[] = {
      {"9", "10", false, true, {"9", "10"}, 10},  // as text "9" sorts after "10"
      {"10", "9", false, false, {}, 0},
      {"11", "", false, true, {"11", "12"}, 10},  // an empty end: to the last
      {"", "2", false, true, {"1", "2"}, 10},
      {"", "", true, true, {"1", "2", "3", "4", "5", "6", "7"}, 31},
      {"13", "20", false, true, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + ".." + c.to);
    ReportProgram rp(sales::fourLevels());
    rp.values().range = {c.from, c.to};
    rp.values().sampleOnly = c.sample;
    bool ok = true;
    run([&] { ok = rp.checkLimits(); });
    if (!c.accepted) {
      EXPECT_EQ(user.message().text, "Error.  Starting value > ending value.");
      user.answer(ui::Ok);
      EXPECT_FALSE(ok);
      continue;
    }
    EXPECT_TRUE(ok);
    if (c.entries == 0) {
      run([&] { EXPECT_EQ(rp.gather(), Gathered::NoData); });
      EXPECT_EQ(user.message().text, "No data available");
      user.answer(ui::Ok);
      continue;
    }
    ASSERT_EQ(gather(rp), Gathered::Entries);
    EXPECT_EQ(rp.entries().records(), c.entries);
    std::vector<std::string> buyers;
    for (const std::string& b : column(rp, "BuyerNo"))
      if (std::find(buyers.begin(), buyers.end(), b) == buyers.end()) buyers.push_back(b);
    std::sort(buyers.begin(), buyers.end(), [](auto& a, auto& b) { return std::stoi(a) < std::stoi(b); });
    EXPECT_EQ(buyers, c.buyers);
  }
}

TEST_F(ReportProgramTest, LinkedRecordIsReadOnlyWhenItsLinkingValueChanged) {
  files.buyer(1, "Able");
  files.product(7, "Widget");
  files.product(8, "Gadget");
  files.sale(1, 1, kDay1);
  files.line(1, 1, 1, 7, "1", "1.00");
  files.line(1, 1, 2, 7, "1", "1.00");
  files.line(1, 1, 3, 8, "1", "1.00");
  files.line(1, 1, 4, 9, "1", "1.00");  // no such product
  files.line(1, 1, 5, 7, "1", "1.00");
  // The buffer already holds product 7, with a name of its own: the first
  // lines take it as it is; product 7 is read again after product 8.
  PRD.No = 7;
  PRD.Name = "In the buffer";
  ReportProgram rp(sales::fourLevels());
  run([&] { rp.gather(); });
  EXPECT_EQ(user.message().text, "While getting the Product record...|Record Not Found");
  user.answer(ui::Ok);
  user.settle();
  ASSERT_EQ(rp.entries().records(), 5u) << "the line without its product is kept";
  rp.sortBy({"ByLine", {}});  // no order: stays as sorted for the report
  std::vector<std::string> names = column(rp, "Product");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"", "Gadget", "In the buffer", "In the buffer", "Widget"}));
}

TEST_F(ReportProgramTest, DeferredLinksAreReadAfterGatheringEntryByEntry) {
  files.buyer(1, "Able");
  files.buyer(2, "Baker");
  files.product(7, "Widget");
  files.sale(1, 1, kDay2);
  files.sale(2, 1, kDay1);
  files.sale(1, 2, kDay1);
  files.line(1, 1, 1, 7, "1", "1.00");
  files.line(1, 2, 1, 9, "2", "2.00");  // no such product
  files.line(2, 1, 1, 7, "3", "3.00");
  ReportProgram rp(sales::deferredReads());
  run([&] { rp.gather(); });
  EXPECT_EQ(user.message().text, "While getting a Product record...|Record Not Found");
  user.answer(ui::Ok);
  user.settle();
  ASSERT_EQ(rp.entries().records(), 3u);
  // Report order after the reads: buyer, then day.
  EXPECT_EQ(column(rp, "Name"), (std::vector<std::string>{"Able", "Able", "Baker"}));
  EXPECT_EQ(column(rp, "Qty"), (std::vector<std::string>{"2.00", "1.00", "3.00"}));
  EXPECT_EQ(column(rp, "Product"), (std::vector<std::string>{"", "Widget", "Widget"}));
  EXPECT_TRUE(rp.inReportOrder());
}

TEST_F(ReportProgramTest, ExportWritesTheHeadingAndOneQuotedRecordPerEntry) {
  files.buyer(1, "Smith, \"Jo\"");
  files.product(7, "Widget");
  files.sale(1, 1, kDay1);
  files.line(1, 1, 1, 7, "1.5", "-2.25");
  files.line(1, 1, 2, 7, "2", "3");
  ReportProgram rp(sales::fourLevels());
  ASSERT_EQ(gather(rp), Gathered::Entries);
  std::string day = std::to_string(kDay1);
  std::string want = "Day,BuyerNo,Name,SaleNo,ProductNo,Product,Qty,Amount,\r\n" + day +
                     ",\"1\",\"Smith, \"\"Jo\"\"\",\"1\",\"7\",\"Widget\",1.50,-2.25\r\n" + day +
                     ",\"1\",\"Smith, \"\"Jo\"\"\",\"1\",\"7\",\"Widget\",2.00,3.00\r\n";

  struct Case {
    const char* fid;
    const char* before;  // the file's content first; nullptr: no file
    ui::Button answer;   // to "OK to overwrite?"
    bool written;
    const char* message;
  } cases[] = {
      {"out.csv", nullptr, ui::NoButton, true, nullptr},
      {"old.csv", "keep me\r\n", ui::No, false, nullptr},
      {"old2.csv", "replace me\r\n", ui::Yes, true, nullptr},
      {"  ", nullptr, ui::NoButton, false, "No export file ID specified"},
      {"no/such/dir/x.csv", nullptr, ui::NoButton, false, "While attempting to create the Export file...|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fid);
    if (c.before) std::ofstream(c.fid, std::ios::binary) << c.before;
    rp.values().csvFid = c.fid;
    bool written = true;
    run([&] { written = rp.exportEntries(); });
    if (c.answer != ui::NoButton) {
      const auto& m = user.message();
      EXPECT_EQ(m.text, "OK to overwrite?");
      EXPECT_EQ(m.caption, "EXPORT FILE EXISTS");
      EXPECT_EQ(m.defaultButton, ui::No);
      user.answer(c.answer);
    }
    if (c.message) {
      EXPECT_EQ(user.message().text.rfind(c.message, 0), 0u) << user.message().text;
      user.answer(ui::Ok);
    }
    EXPECT_EQ(written, c.written);
    if (c.written) {
      EXPECT_EQ(readFile(c.fid), want);
    } else if (c.before) {
      EXPECT_EQ(readFile(c.fid), c.before);
    }
  }
}

TEST_F(ReportProgramTest, SummaryGroupsOnTheProductAndItsTotalsAreTheReportsFinalTotals) {
  chainData();
  ReportProgram rp(sales::fourLevels());
  ASSERT_EQ(gather(rp), Gathered::Entries);
  rp.fillSummary();
  EXPECT_FALSE(rp.inReportOrder());
  // Product, the last entry's name and quantity, the amounts' sum, records.
  EXPECT_EQ(entryLines(rp.summaryEntries()),
            (std::vector<std::string>{"\"7\",\"Widget\",3.00,15.00,2", "\"8\",\"Gadget\",4.00,21.00,2"}));
  EXPECT_EQ(rp.total("Amount"), rt::Dec(36));
  EXPECT_EQ(rp.totalRecords(), 4);
  // Printing goes back to report order and ends with the same totals.
  Document doc = print(rp);
  EXPECT_TRUE(rp.inReportOrder());
  EXPECT_EQ(bandLines(doc).back(), "TotalLevel5 36.00 Final Totals");
}

TEST_F(ReportProgramTest, TwoRunsGatherAtOnceThroughTheSharedRecordBuffers) {
  files.buyer(1, "Able");
  files.buyer(2, "Baker");
  files.product(7, "Widget");
  files.product(8, "Gadget");
  for (int b = 1; b <= 2; ++b)
    for (int s = 1; s <= 3; ++s) {
      files.sale(b, s, kDay1 + s);
      for (int i = 1; i <= 40; ++i) files.line(b, s, i, 7 + i % 2, "1", std::to_string(b * 100 + i).c_str());
    }
  ReportProgram alone(sales::deferredReads());
  ASSERT_EQ(gather(alone), Gathered::Entries);
  // Both threads yield at every record, so their reads interleave.
  ui::setYieldInterval(std::chrono::microseconds(0));
  ReportProgram a(sales::deferredReads()), b(sales::deferredReads());
  int done = 0;
  rt::ui::start([&] { a.gather(), ++done; });
  rt::ui::start([&] { b.gather(), ++done; });
  user.waitUntil([&] { return done == 2; }, "both gatherings");
  for (const char* m : {"Day", "Name", "Product", "Amount"}) {
    SCOPED_TRACE(m);
    EXPECT_EQ(column(a, m), column(alone, m));
    EXPECT_EQ(column(b, m), column(alone, m));
  }
}

TEST(ReportTotals, StayExactPastSixtyFourBits) {
  // A hundred of the largest amounts a 9-byte decimal holds pass what a
  // whole number of hundredths can count in 64 bits.
  rt::EntryQueue q(rt::packedLayout("DisplayQ", "DQ", {{"Amount", rt::FieldType::Decimal, 0, 9, 2}}));
  const rt::FieldDesc& f = q.layout().fields[0];
  rt::setFieldNumber(f, q.buf(), rt::Dec::parse("999999999999999.99"));
  rt::RpSum sum{2, 0, {}};
  for (int i = 0; i < 100; ++i) sum.add(q.layout(), f, q.buf());
  EXPECT_EQ(sum.value(), rt::Dec::parse("99999999999999999"));
  sum.clear();
  rt::setFieldNumber(f, q.buf(), rt::Dec::parse("-0.05"));
  sum.add(q.layout(), f, q.buf());
  EXPECT_EQ(sum.value(), rt::Dec::parse("-0.05"));
}

TEST_F(ReportProgramTest, DescriptionNamingWhatDoesNotExistIsRefused) {
  struct Case {
    const char* what;
    std::function<void(rt::ReportProgramDesc&)> spoil;
  } cases[] = {
      {"no registered file Lines", [](auto& d) { d.mainFile = "Lines"; }},
      {"no key LIN:KeyLine", [](auto& d) { d.key = "LIN:KeyLine"; }},
      {"no field LIN:Price", [](auto& d) { d.members[7].from = "LIN:Price"; }},
      {"no member Cost", [](auto& d) { d.reportOrder.push_back("Cost"); }},
      {"no value DQ:Cost", [](auto& d) { d.report.detail.items.push_back(rt::RpItem::field("@n9", "DQ:Cost", 0, 0)); }},
      {"no total level in TL6:Amount", [](auto& d) { d.levels[0].band.items[0].use = "TL6:Amount"; }},
      {"no totaled member in TL1:Qty", [](auto& d) { d.levels[0].band.items[0].use = "TL1:Qty"; }},
      {"a deferred link reads by members", [](auto& d) { d.links[0].deferred = true; }},
      {"FONT", [](auto& d) { d.report.detail.font = "Courier"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rt::ReportProgramDesc d = sales::fourLevels();
    c.spoil(d);
    try {
      ReportProgram rp(d);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.what), std::string::npos) << e.what();
    }
  }
}

}  // namespace
