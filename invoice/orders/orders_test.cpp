// The orders browse of a customer and the order form, driven by the
// scripted user: the lines following the highlighted order, the totals of
// all its lines, the ship-to rules of the form, the delete cascade.
#include "invoice/orders/orders.h"

#include "invoice/orders/entry_fixture_test.h"

#include <gtest/gtest.h>

namespace inv::testing {
namespace {

using rt::Request;
using rt::ui::No;
using rt::ui::Ok;
using rt::ui::Yes;
using Strings = std::vector<std::string>;

// Customer 1 has two orders: order 1, already there from the base fixture, and order 2, added here
// with invoice number 3. Customer 2's order is also number 1, so a browse that ignored the
// customer would show a row too many. The checks are EXPECT because gtest's ASSERT cannot be used
// in a constructor.
struct Orders : EntryTest {
  Orders() {
    CUS.CustNumber = 1;
    EXPECT_EQ(customers().fetch("CUS:KeyCustNumber"), rt::Level::Benign);
    CUS.FirstName = "Ann";
    CUS.Address1 = "1 Bay Road";
    CUS.City = "Miami";
    CUS.ZipCode = "33101";
    EXPECT_TRUE(customers().file().put());
    addCustomer(2, "Other");
    addOrder(2, 1, 2);  // not this customer's
    addOrder(1, 2, 3);
    // ORD still holds the order added last, so put() writes these fields to order 2 of customer 1;
    // another addOrder in between would redirect them.
    ORD.ShipCity = "Tampa";
    ORD.ShipZip = "33601";
    ORD.OrderShipped = 1;
    ORD.OrderNote = "second";
    ORD.OrderDate = rt::today();
    EXPECT_TRUE(orders().file().put());
    product(1, "AN-1", "Anvil", "10.00", "50", "6.00");
  }
  // A line of an order with its amounts as stored.
  void line(int order, int no, const char* qty, const char* taxPaid, const char* discount, const char* total,
            bool backordered = false) {
    // addLine leaves the new line in DTL, where the amounts are overwritten and put back. Nothing
    // is calculated, so they need not agree with quantity and price, and the stock stays as it
    // was.
    addLine(1, order, no, 1, 1);
    DTL.QuantityOrdered = rt::Dec::parse(qty);
    DTL.Price = 10;
    DTL.TaxPaid = rt::Dec::parse(taxPaid);
    DTL.Discount = rt::Dec::parse(discount);
    DTL.TotalCost = rt::Dec::parse(total);
    DTL.BackOrdered = backordered ? 1 : 0;
    ASSERT_TRUE(detail().file().put());
  }
  // The browse works on whatever customer CUS holds, so customer 1 is fetched first. BrowseOrders
  // is modal to its thread and is started on another one, so that the test can act as the user.
  UserWindow browse() {
    CUS.CustNumber = 1;
    EXPECT_EQ(customers().fetch("CUS:KeyCustNumber"), rt::Level::Benign);
    rt::ui::start(BrowseOrders);
    return user.waitForWindow("Browse Orders for a Customer");
  }
  static Strings column(const UserWindow& w, size_t c, const char* list = "?BROWSE:1") {
    Strings out;
    for (size_t r = 1; r <= w.rows(list).size(); ++r) out.push_back(cells(w, r, list).at(c));
    return out;
  }
};

// Nine lines against six visible rows tell the two ways of adding apart: 9 x 0.07 = 0.63 tax and 9
// x 12345.67 = 111111.03 cost, while the visible lines alone would give 0.42 tax.
TEST_F(Orders, TheLinesFollowTheHighlightedOrderAndTheTotalsAddAllOfThem) {
  // Order 1: nine lines, more than the list shows; order 2: one.
  for (int i = 1; i <= 9; ++i) line(1, i, "1", "0.07", "0.10", "12345.67");
  line(2, 1, "2", "1.62", "3", "28.62", true);
  auto w = browse();
  EXPECT_EQ(column(w, 0), (Strings{"0000001", "0000002"}));
  EXPECT_EQ(cells(w, 2), (Strings{"0000002", "03/01/24", "Yes", "second"}));
  EXPECT_EQ(cells(w, 1).at(2), "No");
  EXPECT_EQ(w.rows("?LIST").size(), 6u);
  EXPECT_EQ(cells(w, 1, "?LIST"), (Strings{"Anvil", "1.00", "$10.00", "No", "$0.07", "$0.10", "$12,345.67"}));
  EXPECT_EQ(shown(w, "?TOTALTAX"), "$0.63");
  EXPECT_EQ(shown(w, "?TOTALDISCOUNT"), "$0.90");
  EXPECT_EQ(shown(w, "?TOTALCOST"), "$111,111.03");  // beyond 99999.99, exact
  EXPECT_EQ(w.text("?GLOT:SHIPCSZ"), ",  FL");  // no city, no ZIP
  w.chooseRow("?BROWSE:1", 2);
  EXPECT_EQ(column(w, 3, "?LIST"), (Strings{"Yes"}));
  EXPECT_EQ(shown(w, "?TOTALCOST"), "$28.62");
  EXPECT_EQ(shown(w, "?TOTALTAX"), "$1.62");
  EXPECT_EQ(w.text("?GLOT:SHIPCSZ"), "Tampa,  FL   33601");
  EXPECT_EQ(shown(w, "?ORD:INVOICENUMBER"), "0000003");
  EXPECT_TRUE(w.enabled("?INSERT"));
  // The frame's navigation buttons move the list that has the focus.
  auto down = [&] {
    // The window runs on another thread, so the press is posted there and settle() waits until it
    // has been handled.
    rt::ui::post(w.info().thread, rt::ui::Event::acceptedFor(rt::ui::nav::Down));
    user.settle();
  };
  w.chooseRow("?BROWSE:1", 1);
  w.focusOn("?LIST");
  down();
  // The value of a list is its selected row: only the focused list has moved.
  EXPECT_EQ(w.value("?LIST"), 2);
  EXPECT_EQ(w.value("?BROWSE:1"), 1);
  w.focusOn("?BROWSE:1");
  down();
  EXPECT_EQ(w.value("?BROWSE:1"), 2);
  EXPECT_EQ(shown(w, "?TOTALCOST"), "$28.62");  // the lines followed
  w.close();
}

TEST_F(Orders, LinesEnteredFromTheBrowseBelongToTheOrderAndMoveTheTotals) {
  auto w = browse();
  w.chooseRow("?BROWSE:1", 2);
  w.press("?INSERT");
  pick("Anvil");
  auto f = user.waitForWindow("Adding a Detail Record");
  f.type("?DTL:QUANTITYORDERED", "3");
  f.type("?DTL:TAXRATE", "6");
  f.type("?DTL:DISCOUNTRATE", "10");
  save(f);
  // 3 x 10.00 = 30.00 less 10% (3.00) leaves 27.00; 6% tax on that is 1.62, so the line costs
  // 28.62.
  EXPECT_EQ(cells(w, 1, "?LIST"), (Strings{"Anvil", "3.00", "$10.00", "No", "$1.62", "$3.00", "$28.62"}));
  EXPECT_EQ(shown(w, "?TOTALCOST"), "$28.62");
  EXPECT_EQ(shown(w, "?DTL:TAXRATE"), "6.00");
  // Customer and order were never typed: they come from the order highlighted in the browse.
  const DetailRec l = lineRecs().at(0);
  EXPECT_EQ(int64_t(l.CustNumber), 1);
  EXPECT_EQ(int64_t(l.OrderNumber), 2);
  EXPECT_EQ(stockOf(1), "47");
  // The discount rate set back to zero takes its amounts out of the totals.
  w.doubleClick("?LIST", 1);
  f = user.waitForWindow("Changing a Detail Record");
  f.type("?DTL:DISCOUNTRATE", "0");
  f.press("?OK");
  user.waitForClose("Changing a Detail Record");
  EXPECT_EQ(shown(w, "?TOTALDISCOUNT"), "$0.00");
  // Without the discount the tax is 6% of 30.00 = 1.80, which makes 31.80.
  EXPECT_EQ(shown(w, "?TOTALCOST"), "$31.80");
  w.close();
}

TEST_F(Orders, ANewOrderIsNumberedWithinItsCustomerAndShipsToTheCustomer) {
  // Sets the two counters apart: customer 1 now has orders 1 to 3, so the next is 4, while invoice
  // numbers run over all customers and have reached 4, so the next is 5.
  addOrder(1, 3, 4);
  auto w = browse();
  w.press("?INSERT:3");
  auto f = user.waitForWindow("Adding a Orders Record");
  // Control numbers follow the order of declaration; a control added ahead of these would shift
  // them.
  EXPECT_EQ(f.info().desc.find("?ORD:ORDERDATE")->number, 4);
  EXPECT_EQ(f.info().desc.find("?ORD:SAMEADD")->number, 10);
  EXPECT_EQ(f.info().desc.find("?OK")->number, 24);
  EXPECT_EQ(f.info().desc.find("?CANCEL")->number, 26);
  EXPECT_EQ(f.text("?ORD:SHIPTONAME"), "Ann Smith");
  EXPECT_EQ(f.text("?ORD:SHIPCITY"), "Miami");
  EXPECT_EQ(f.text("?ORD:ORDERDATE"), "03/01/24");
  EXPECT_EQ(f.value("?ORD:SAMENAME"), 0);
  // Same name: the name is the customer's again and cannot be typed.
  f.type("?ORD:SHIPTONAME", "Someone Else");
  f.check("?ORD:SAMENAME", true);
  EXPECT_EQ(f.text("?ORD:SHIPTONAME"), "Ann Smith");
  EXPECT_FALSE(f.enabled("?ORD:SHIPTONAME"));
  EXPECT_EQ(f.focus(), f.info().desc.find("?ORD:SAMEADD")->number);
  f.check("?ORD:SAMEADD", true);
  EXPECT_FALSE(f.enabled("?ORD:SHIPCITY"));
  EXPECT_EQ(f.focus(), f.info().desc.find("?ORD:ORDERSHIPPED")->number);
  f.check("?ORD:SAMEADD", false);
  EXPECT_TRUE(f.enabled("?ORD:SHIPCITY"));
  // A ship-to state not in States opens the pick list.
  f.type("?ORD:SHIPSTATE", "XX");
  // Closing the list without a choice must bring the user back to the state field.
  user.waitForWindow("Select a State").close();
  EXPECT_EQ(f.focus(), f.info().desc.find("?ORD:SHIPSTATE")->number);
  f.type("?ORD:SHIPSTATE", "FL");
  f.press("?OK");
  user.waitForClose("Adding a Orders Record");
  EXPECT_EQ(column(w, 0), (Strings{"0000001", "0000002", "0000003", "0000004"}));
  ORD.CustNumber = 1;
  ORD.OrderNumber = 4;
  ASSERT_EQ(orders().fetch("ORD:KeyCustOrderNumber"), rt::Level::Benign);
  EXPECT_EQ(int64_t(ORD.InvoiceNumber), 5);
  EXPECT_EQ(ORD.ShipToName.str(), "Ann Smith");
  EXPECT_EQ(ORD.SameName.v, 1);
  w.close();
}

// Order 1's ship-to name and address differ from the customer's. Moving onto a Same box then
// disables it and sends the focus to the first field it governs, so that a tick cannot overwrite
// what was typed by hand.
TEST_F(Orders, AChangedOrderKeepsAShipToTypedByHand) {
  auto w = browse();
  w.doubleClick("?BROWSE:1", 1);
  auto f = user.waitForWindow("Changing a Orders Record");
  f.focusOn("?ORD:SAMENAME");  // not the customer's name: the box is off and cannot be ticked
  EXPECT_FALSE(f.enabled("?ORD:SAMENAME"));
  EXPECT_EQ(f.focus(), f.info().desc.find("?ORD:SHIPTONAME")->number);
  f.focusOn("?ORD:SAMEADD");
  EXPECT_FALSE(f.enabled("?ORD:SAMEADD"));
  EXPECT_EQ(f.focus(), f.info().desc.find("?ORD:SHIPADDRESS1")->number);
  f.type("?ORD:ORDERNOTE", "rush");
  f.press("?CANCEL");
  EXPECT_EQ(answered(No), "Save Record / Do you want to save the changes to this record?");
  user.waitForClose("Changing a Orders Record");
  EXPECT_EQ(cells(w, 1).at(3), "");  // the note not saved
  w.close();
}

TEST_F(Orders, DeletingAnOrderDeletesItsLinesAndReturnsNothingToStock) {
  line(1, 1, "5", "0", "0", "50");
  line(1, 2, "1", "0", "0", "10");
  line(2, 1, "2", "0", "0", "20");
  // The -6 matches the 5 + 1 pieces on order 1. This record and the stock of 50 must both outlast
  // the delete.
  INV = {};
  INV.ProductNumber = 1;
  INV.Quantity = -6;
  ASSERT_TRUE(invHist().file().add());
  auto w = browse();
  w.press("?DELETE:3");
  EXPECT_EQ(answered(No), "Confirm Delete / Are you sure you want to delete the highlighted record?");
  EXPECT_EQ(column(w, 0), (Strings{"0000001", "0000002"}));
  w.press("?DELETE:3");
  answered(Yes);
  EXPECT_EQ(column(w, 0), (Strings{"0000002"}));
  EXPECT_EQ(lineRecs().size(), 1u);
  EXPECT_EQ(int64_t(lineRecs().at(0).OrderNumber), 2);
  EXPECT_EQ(stockOf(1), "50");
  EXPECT_EQ(historyRecs().size(), 1u);
  // The highlight has moved to order 2, and the totals with it.
  EXPECT_EQ(shown(w, "?TOTALCOST"), "$20.00");
  w.press("?DELETE:3");
  answered(Yes);
  EXPECT_TRUE(w.rows("?BROWSE:1").empty());
  EXPECT_FALSE(w.enabled("?INSERT"));  // no order to add a line to
  EXPECT_FALSE(w.visible("?GLOT:SHIPCSZ"));
  w.close();
}

TEST_F(Orders, OrderTotalsAreTheSumOfEveryLine) {
  line(1, 1, "1", "0.01", "0", "99999.99");
  line(1, 2, "1", "0.01", "0", "999999999.99");
  line(2, 1, "1", "5", "0", "7");
  OrderTotals t;
  ASSERT_TRUE(orderTotals(1, 1, t));
  EXPECT_EQ(t.tax.str(), "0.02");
  EXPECT_EQ(t.cost.str(), "1000099999.98");
  // Order 3 does not exist: having no lines counts as success with zero totals, and the sums
  // already in t are replaced.
  ASSERT_TRUE(orderTotals(1, 3, t));
  EXPECT_EQ(t.cost.str(), "0");
}

}  // namespace
}  // namespace inv::testing
