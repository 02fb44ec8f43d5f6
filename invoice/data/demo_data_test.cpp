// The demonstration data: loaded once only, every record passing its
// checks, stock and history as order entry would have left them.
#include "invoice/data/demo_data.h"
#include "invoice/data/test_support.h"

#include <fstream>
#include <string>
#include <vector>
#include <map>
#include <set>

namespace {

using inv::DTL;
using inv::INV;
using inv::ORD;
using inv::PRO;
using rt::Dec;
using rt::Level;

// load() calls loadDemoData through run(), because the managers' messages need a runtime thread,
// and expects that no dialog came up, for a refusal as well as for a load. each() leaves the
// record in the file's global buffer, which is where the callbacks read it.
struct DemoDataTest : inv::testing::InvoiceTest {
  inv::DemoResult load() {
    inv::DemoResult r;
    run([&] { r = inv::loadDemoData(std::string(MVEK_SOURCE) + "/samples/pictures"); });
    EXPECT_TRUE(ui.dialogs().empty());
    return r;
  }
  // Calls f with each record of the file in the buffer, in key order.
  template <class F>
  void each(rt::FileManager& fm, F f) {
    rt::File& file = fm.file();
    // A file without keys is walked in record order, the others by their first key. A failed
    // assertion here ends this helper and not the test, so the callback then never runs.
    ASSERT_TRUE(fm.layout().keys.empty() ? file.setRecordOrder() : file.set(0));
    while (file.next()) f();
  }
};

TEST_F(DemoDataTest, LoadsOnceIntoEmptyFilesAndRefusesFilesThatHoldRecords) {
  inv::DemoResult r = load();
  ASSERT_TRUE(r.loaded) << r.refusal;
  EXPECT_EQ(count(inv::states()), 51);
  EXPECT_EQ(count(inv::company()), 1);
  EXPECT_EQ(count(inv::customers()), 40);
  EXPECT_EQ(count(inv::products()), 30);
  EXPECT_EQ(count(inv::orders()), 100);
  EXPECT_EQ(count(inv::detail()), r.counts.lines);
  EXPECT_EQ(count(inv::invHist()), r.counts.history);
  EXPECT_GT(r.counts.lines, 150);
  EXPECT_EQ(r.counts.pictures, 6);

  std::map<std::string, int64_t> before;
  for (rt::FileManager* f : inv::fileManagers()) before[f->layout().label] = count(*f);
  inv::DemoResult again = load();
  EXPECT_FALSE(again.loaded);
  EXPECT_NE(again.refusal.find("these hold records: States (51)"), std::string::npos) << again.refusal;
  for (rt::FileManager* f : inv::fileManagers()) EXPECT_EQ(count(*f), before[f->layout().label]);
}

TEST_F(DemoDataTest, OneFileHoldingARecordIsEnoughToRefuse) {
  addProduct(1, "OWN-1", "Our own product");
  inv::DemoResult r = load();
  EXPECT_FALSE(r.loaded);
  EXPECT_NE(r.refusal.find("Products (1)"), std::string::npos) << r.refusal;
  // A refusal must leave no partial load: Products keeps the one record added above and the six
  // other files stay empty.
  for (rt::FileManager* f : inv::fileManagers())
    EXPECT_EQ(count(*f), f == &inv::products() ? 1 : 0) << f->displayName();
}

TEST_F(DemoDataTest, EveryRecordPassesItsFieldChecks) {
  ASSERT_TRUE(load().loaded);
  for (rt::FileManager* f : inv::fileManagers()) {
    int failed = 0;
    int64_t records = 0;
    each(*f, [&] {
      ++records;
      int at = 0;
      // Keeps the number of the last field that failed. A result of 0 means no failure, which an
      // empty walk would also give, hence the record count checked below.
      if (f->validateRecord(true, &at) != Level::Benign) failed = at;
    });
    EXPECT_EQ(failed, 0) << f->displayName() << " field " << failed;
    EXPECT_GT(records, 0) << f->displayName();
  }
}

TEST_F(DemoDataTest, StockIsTheStartingStockMovedByTheHistoryAsTheLinesSay) {
  ASSERT_TRUE(load().loaded);
  const auto& start = inv::demoProducts();
  // Keyed by product number. backOrderedLines counts lines, not quantities, since a back-ordered
  // line moves no stock and stays out of sold.
  std::map<int64_t, Dec> history, sold, backOrderedLines;
  std::set<std::string> kinds;
  each(inv::invHist(), [&] {
    history[INV.ProductNumber] += Dec(INV.Quantity);
    kinds.insert(INV.TransType.str() + " / " + INV.Notes.str());
    if (INV.TransType == "Sale") {
      EXPECT_EQ(Dec(INV.Cost), Dec::parse(start[size_t(INV.ProductNumber - 1)].cost));
    }
  });
  each(inv::detail(), [&] {
    if (DTL.BackOrdered) backOrderedLines[DTL.ProductNumber] += 1;
    else sold[DTL.ProductNumber] += Dec(DTL.QuantityOrdered);
  });
  int outOfStock = 0, thousands = 0;
  each(inv::products(), [&] {
    const int64_t n = PRO.ProductNumber;
    SCOPED_TRACE(PRO.Description.str());
    const Dec stock = PRO.QuantityInStock;
    EXPECT_EQ(stock, Dec(start[size_t(n - 1)].startingStock) + history[n]);
    // A sale is stored as a negative quantity. A line of 5 changed to 3 leaves -5 and +2, which is
    // -3 against 3 sold; a cancelled line of 4 leaves -4 and +4, and nothing in sold.
    EXPECT_EQ(history[n], -sold[n]);  // a changed line's adjustment, a cancelled line's return included
    EXPECT_FALSE(stock < Dec(0));
    if (start[size_t(n - 1)].startingStock == 0) {
      EXPECT_EQ(sold[n], Dec(0));  // every line of a product never in stock is back-ordered
    }
    if (stock == Dec(0)) ++outOfStock;
    if (Dec(1000) < stock) ++thousands;
  });
  EXPECT_GE(outOfStock, 2);
  EXPECT_GE(thousands, 2);
  EXPECT_FALSE(backOrderedLines.empty());
  EXPECT_EQ(kinds, (std::set<std::string>{"Sale / New purchase", "Adj. / Change in quantity purchased",
                                          "Adj. / Cancelled Order"}));
}

TEST_F(DemoDataTest, NumbersRunAsNumberingGivesThemAndPicturesAreCopied) {
  ASSERT_TRUE(load().loaded);
  std::map<int64_t, int64_t> lastOrder;          // by customer
  std::map<std::pair<int64_t, int64_t>, int64_t> orderDay, lastLine;
  std::vector<std::pair<int64_t, int64_t>> invoices;  // (invoice, day)
  each(inv::orders(), [&] {
    // Relies on the walk giving a customer's orders in rising order number. A customer not seen
    // yet reads as 0 in the map, so the first order must be 1 and no number may be skipped.
    EXPECT_EQ(int64_t(ORD.OrderNumber), lastOrder[ORD.CustNumber] + 1);
    lastOrder[ORD.CustNumber] = ORD.OrderNumber;
    orderDay[{ORD.CustNumber, ORD.OrderNumber}] = ORD.OrderDate;
    invoices.push_back({ORD.InvoiceNumber, ORD.OrderDate});
    EXPECT_LE(int64_t(ORD.OrderDate), rt::today());
  });
  // The walk followed the order file's first key, so the pairs are sorted by invoice first; entry
  // i must then hold invoice i + 1, which rules out gaps and duplicates.
  std::sort(invoices.begin(), invoices.end());
  for (size_t i = 0; i < invoices.size(); ++i) {
    EXPECT_EQ(invoices[i].first, int64_t(i + 1));
    if (i) {
      EXPECT_LE(invoices[i - 1].second, invoices[i].second);  // invoices in date order
    }
  }
  EXPECT_EQ(lastOrder.size(), 37u);  // three customers without orders
  each(inv::detail(), [&] {
    std::pair<int64_t, int64_t> o{DTL.CustNumber, DTL.OrderNumber};
    EXPECT_EQ(orderDay.count(o), 1u);
    EXPECT_EQ(int64_t(DTL.LineNumber), lastLine[o] + 1);
    lastLine[o] = DTL.LineNumber;
  });
  int pictures = 0;
  each(inv::products(), [&] {
    if (PRO.PictureFile.blank()) return;
    ++pictures;
    std::ifstream in(PRO.PictureFile.str(), std::ios::binary);
    // The buffer starts as zero bytes, so a file that cannot be opened matches neither signature.
    // GIF files begin with those three letters, BMP files with BM.
    std::string head(3, '\0');
    in.read(head.data(), 3);
    EXPECT_TRUE(head == "GIF" || head.substr(0, 2) == "BM") << PRO.PictureFile.str();
  });
  EXPECT_EQ(pictures, 6);
}

// The invoice's layouts as Btrieve files: the demonstration data copied
// into them reads back in every key's order, both ways, as the native files
// give it. The format needs a key, so the company's file (none) is refused.
TEST_F(DemoDataTest, BtrieveFilesOfTheInvoiceLayoutsReadInTheNativeKeyOrders) {
  ASSERT_TRUE(load().loaded);
  // Returns whole records as byte strings, with the length given so that zero bytes inside a
  // record are kept. Comparing two results therefore checks content as well as order.
  auto order = [](rt::File& f, int key, bool back) {
    std::vector<std::string> out;
    EXPECT_TRUE(f.set(key)) << f.errorDetail();
    while (back ? f.previous() : f.next()) out.emplace_back(static_cast<const char*>(f.record()), f.layout().size);
    return out;
  };
  for (rt::FileManager* fm : inv::fileManagers()) {
    const rt::Layout& l = fm->layout();
    SCOPED_TRACE(l.label);
    rt::File& native = fm->file();
    // Both files share one record buffer, so native.next() followed by btr.add() copies a record
    // with no assignment in between.
    rt::File btr(l, native.record(), rt::Driver::Btrieve, l.label + ".BTR");
    if (l.keys.empty()) {
      EXPECT_FALSE(btr.create());
      EXPECT_EQ(btr.errorCode(), rt::err::InvalidRecordDeclaration);
      continue;
    }
    ASSERT_TRUE(btr.create() && btr.open(rt::ReadWriteDenyWrite)) << btr.errorDetail();
    // Adding in record order enters records with equal key values in the order the native file
    // holds them, which matters when the key walks below compare ties.
    ASSERT_TRUE(native.setRecordOrder());
    while (native.next()) ASSERT_TRUE(btr.add()) << btr.errorDetail();
    EXPECT_GT(btr.records(), 0);
    for (int k = 0; k < int(l.keys.size()); ++k) {
      SCOPED_TRACE(l.keys[size_t(k)].name);
      EXPECT_EQ(order(btr, k, false), order(native, k, false));
      EXPECT_EQ(order(btr, k, true), order(native, k, true));
    }
  }
}

}  // namespace
