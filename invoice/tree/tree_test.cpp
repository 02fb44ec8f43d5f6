// The all-orders tree driven by the scripted user: what opening and
// opening a branch read, the rows' texts, colours and icons, the forms at
// every level with the files and the tree after each, navigation, the pop-up
// menu and the invoice of an order.
#include "invoice/tree/tree.h"

#include "invoice/data/demo_data.h"
#include "invoice/orders/entry_fixture_test.h"
#include "invoice/reports/print_invoice.h"
#include "runtime/report/preview.h"
#include "runtime/ui/thread.h"

#include <gtest/gtest.h>

namespace inv::testing {
namespace {

using rt::ui::No;
using rt::ui::Ok;
using rt::ui::Yes;
using Strings = std::vector<std::string>;
namespace key = rt::ui::key;
namespace nav = rt::ui::nav;

constexpr const char* kTitle = "Browse Customers Orders In Tree View";
constexpr const char* kTree = "?RELTREE";

// Each row as "level text", its text without the padding behind a total.
Strings shape(const UserWindow& w) {
  Strings out;
  for (const auto& r : w.rows(kTree)) {
    std::string t = r.cells.at(0);
    t.erase(rt::trimRight(t).size());
    out.push_back(std::to_string(r.level) + " " + t);
  }
  return out;
}
std::string highlighted(const UserWindow& w) { return shape(w).at(size_t(w.value(kTree)) - 1); }

struct Tree : EntryTest {
  Tree() {
    // Customer 1 John Smith with order 1 (invoice 1) and its two lines;
    // 2 Ann Adams without orders; 3 Bea Jones with orders 1 and 2.
    name(1, "John");
    addCustomer(2, "Adams");
    name(2, "Ann");
    addCustomer(3, "Jones");
    name(3, "Bea");
    date(1, 1, rt::dayNumber(2024, 2, 5));
    addOrder(3, 1, 2);
    date(3, 1, rt::dayNumber(2024, 2, 6));
    addOrder(3, 2, 3);
    date(3, 2, rt::dayNumber(2024, 2, 7));
    product(1, "AN-1", "Anvil", "10.00", "50", "6.00");
    product(2, "CL-1", "Clamp", "2.50", "20");
    line(1, "3", "10", "1.62", "3", "28.62", false, 1);
    DTL.TaxRate = 6;
    DTL.DiscountRate = 10;
    EXPECT_TRUE(detail().file().put());
    line(2, "4", "2.5", "0", "0", "10", true, 2);
  }
  void name(int no, const char* first) {
    CUS.CustNumber = no;
    ASSERT_EQ(customers().fetch("CUS:KeyCustNumber"), rt::Level::Benign);
    CUS.FirstName = first;
    ASSERT_TRUE(customers().file().put());
  }
  void date(int cust, int order, int64_t day) {
    ORD.CustNumber = cust;
    ORD.OrderNumber = order;
    ASSERT_EQ(orders().fetch("ORD:KeyCustOrderNumber"), rt::Level::Benign);
    ORD.OrderDate = day;
    ASSERT_TRUE(orders().file().put());
  }
  // A line of customer 1's order 1 with its amounts as stored.
  void line(int no, const char* qty, const char* price, const char* tax, const char* discount, const char* total,
            bool backOrdered, int product) {
    addLine(1, 1, no, product);
    DTL.QuantityOrdered = rt::Dec::parse(qty);
    DTL.Price = rt::Dec::parse(price);
    DTL.TaxPaid = rt::Dec::parse(tax);
    DTL.Discount = rt::Dec::parse(discount);
    DTL.TotalCost = rt::Dec::parse(total);
    DTL.BackOrdered = backOrdered ? 1 : 0;
    ASSERT_TRUE(detail().file().put());
  }
  UserWindow open() {
    rt::ui::start(BrowseAllOrders);
    return user.waitForWindow(kTitle);
  }
  // The row whose text begins so (1-based).
  static size_t rowOf(const UserWindow& w, const std::string& text) {
    const auto& rows = w.rows(kTree);
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].cells.at(0).rfind(text, 0) == 0) return i + 1;
    ADD_FAILURE() << "no row " << text;
    return 1;
  }
};

const char* const kSmith = "John Smith  (0000001)";
const char* const kOrder1 = "Invoice# 000001, Order# 0000001, (02/05/24)";
const char* const kLine1 = "Anvil (3 @ $10.00), Tax = $1.62, Discount = $3.00, Total Cost = $28.62";
const char* const kLine2 = "Clamp (4 @ $2.50), Tax = $0.00, Discount = $0.00, Total Cost = $10.00";

TEST_F(Tree, OpensOnClosedCustomersAndEachKindOfRowHasItsTextColourAndIcon) {
  auto w = open();
  // Customers by last name; those with orders closed branches, Adams none.
  EXPECT_EQ(shape(w), (Strings{"0 CUSTOMERS' ORDERS", "1 Ann Adams  (0000002)", "-1 Bea Jones  (0000003)",
                               std::string("-1 ") + kSmith}));
  EXPECT_EQ(w.value(kTree), 1);
  w.expand(kTree, 4);
  w.expand(kTree, 5);
  EXPECT_EQ(shape(w), (Strings{"0 CUSTOMERS' ORDERS", "1 Ann Adams  (0000002)", "-1 Bea Jones  (0000003)",
                               std::string("1 ") + kSmith, std::string("2 ") + kOrder1, std::string("3 ") + kLine1,
                               std::string("3 ") + kLine2}));
  // The total keeps its width behind it; the other amounts are trimmed.
  EXPECT_EQ(w.rows(kTree)[5].cells[0], kLine1 + std::string(8, ' '));
  struct Look {
    size_t row;
    rt::ui::Colour fg;
    int icon;
  };
  for (Look l : {Look{1, -1, 1}, Look{4, 128, 2}, Look{5, 8388608, 3}, Look{6, 32768, 4}, Look{7, 255, 4}}) {
    SCOPED_TRACE(l.row);
    EXPECT_EQ(w.rows(kTree)[l.row - 1].fg, l.fg);
    EXPECT_EQ(w.rows(kTree)[l.row - 1].icon, l.icon);
  }
  const auto& d = *w.info().desc.find(kTree);
  EXPECT_EQ(d.iconList, (Strings{"~File.ico", "~Folder.ico", "~Invoice.ico", "~star1.ico"}));
  EXPECT_EQ(d.number, 1);
  EXPECT_EQ(w.info().desc.find("?CLOSE")->number, 9);
  w.close();
}

TEST_F(Tree, BranchesOpenAndCloseByMouseAndKeysAndStayOpenOverARebuild) {
  auto w = open();
  w.chooseRow(kTree, 3);  // Jones
  w.key(key::Ctrl | key::Right, kTree);
  EXPECT_EQ(shape(w).size(), 6u);
  EXPECT_EQ(shape(w)[3], "2 Invoice# 000002, Order# 0000001, (02/06/24)");
  EXPECT_EQ(shape(w)[4], "2 Invoice# 000003, Order# 0000002, (02/07/24)");  // no lines: no expand mark
  w.expand(kTree, 6);  // Smith
  w.expand(kTree, 7);  // its order
  EXPECT_EQ(shape(w).size(), 9u);
  w.contract(kTree, 6);
  EXPECT_EQ(shape(w).size(), 6u);
  EXPECT_EQ(shape(w)[5], std::string("-1 ") + kSmith);
  // Another window meanwhile, where Jones is renamed; back in the tree it
  // shows, Jones still open and the same order highlighted.
  w.chooseRow(kTree, 4);
  rt::ui::start([] {
    rt::ui::Window other(rt::ui::WindowDesc("Elsewhere"));
    other.open();
    while (other.accept()) {
    }
  });
  auto other = user.waitForWindow("Elsewhere");
  other.activate();
  name(3, "Bee");
  w.activate();
  EXPECT_EQ(shape(w).size(), 6u);
  EXPECT_EQ(shape(w)[2], "1 Bee Jones  (0000003)");
  EXPECT_EQ(highlighted(w), "2 Invoice# 000002, Order# 0000001, (02/06/24)");
  other.close();
  // Smith's order was opened: opening Smith again opens it too.
  w.expand(kTree, 6);
  EXPECT_EQ(shape(w).size(), 9u);
  w.chooseRow(kTree, 3);
  w.key(key::Ctrl | key::Left, kTree);
  EXPECT_EQ(shape(w)[2], "-1 Bee Jones  (0000003)");
  EXPECT_EQ(shape(w).size(), 7u);
  w.press("?EXPAND");
  EXPECT_EQ(shape(w).size(), 9u);
  w.press("?CONTRACT");
  EXPECT_EQ(shape(w), (Strings{"0 CUSTOMERS' ORDERS", "1 Ann Adams  (0000002)", "-1 Bee Jones  (0000003)",
                               std::string("-1 ") + kSmith}));
  // Contract All forgot the branches: Smith opens alone.
  w.expand(kTree, 4);
  EXPECT_EQ(shape(w)[4], std::string("-2 ") + kOrder1);
  w.close();
}

// What the tree reads from the files: the top level and one probe per
// customer when it opens, a customer's orders (and one probe each) when it
// is opened, however many other orders there are.
struct Reads {
  int64_t open = 0, expand = 0;
  size_t rows = 0;
  std::vector<rt::TreeRow> opened;  // the rows after the customer was opened
};
Reads measure(size_t customerRow) {
  rt::RelationTree t("?RELTREE");
  describeOrdersTree(t);
  Reads r;
  EXPECT_TRUE(t.load());
  r.open = t.recordsRead();
  r.rows = t.rows().size();
  EXPECT_TRUE(t.open(customerRow));
  r.expand = t.recordsRead() - r.open;
  r.opened = t.rows();
  return r;
}

TEST_F(Tree, OpeningReadsTheCustomersAndExpandingOneItsOrdersAlone) {
  // The fixture: 3 customers, 2 of them with an order found.
  Reads small = measure(3);
  EXPECT_EQ(small.open, 3 + 2);
  EXPECT_EQ(small.rows, 4u);
  EXPECT_EQ(small.expand, 1 + 2);  // Jones again, its two orders (without lines)

  // 100,000 orders more: 10 customers with 10,000 orders each; opening
  // reads no more than their rows and one order each.
  std::vector<rt::File*> files = {&orders().file(), &customers().file()};
  ASSERT_TRUE(rt::beginTransaction(files));
  int64_t invoice = 10;
  for (int c = 10; c < 20; ++c) {
    CUS = {};
    CUS.CustNumber = c;
    CUS.LastName = "Zed" + std::to_string(c);
    ASSERT_TRUE(customers().file().add());
    for (int o = 1; o <= 10'000; ++o) {
      ORD = {};
      ORD.CustNumber = c;
      ORD.OrderNumber = o;
      ORD.InvoiceNumber = int32_t(++invoice);
      ASSERT_TRUE(orders().file().add());
    }
  }
  ASSERT_TRUE(rt::commitTransaction());
  ASSERT_EQ(count(orders()), 100'003);
  Reads large = measure(3);
  EXPECT_EQ(large.open, 13 + 12);
  EXPECT_EQ(large.rows, 14u);
  EXPECT_EQ(large.expand, small.expand);
  // A customer of 10,000 orders: itself, its orders, a probe for lines each
  // (none found).
  Reads big = measure(5);
  EXPECT_EQ(big.expand, 1 + 10'000);
  // And the window opens on it, closed.
  auto w = open();
  EXPECT_EQ(shape(w).size(), 14u);
  EXPECT_EQ(shape(w)[4], "-1  Zed10  (0000010)");
  w.close();
}

struct DemoTree : InvoiceTest {};

TEST_F(DemoTree, OpensOnTheTopLevelAndOpensACustomerOnItsOrders) {
  DemoResult loaded;
  run([&] { loaded = loadDemoData(""); });
  ASSERT_TRUE(loaded.loaded) << loaded.refusal;
  const int customers = loaded.counts.customers;
  Reads r = measure(2);
  EXPECT_EQ(r.rows, size_t(1 + customers));
  EXPECT_GE(r.open, customers);
  EXPECT_LE(r.open, 2 * customers);  // each customer, and its first order if any
  // Opening the first customer: itself, each of its orders, and of each
  // order its first line.
  int64_t orders = 0, withLines = 0;
  for (const auto& row : r.opened)
    if (row.depth() == 2) {
      ++orders;
      if (row.level < 0) ++withLines;
    }
  EXPECT_GT(orders, 0);
  EXPECT_EQ(r.expand, 1 + orders + withLines);
  EXPECT_EQ(r.opened.size(), r.rows + size_t(orders));
}

TEST_F(Tree, InsertAddsACustomerAnOrderOrALineByTheHighlightedRow) {
  auto w = open();
  // The root: a customer.
  w.press("?INSERT");
  auto c = user.waitForWindow("Adding a Customers Record");
  c.type("?CUS:FIRSTNAME", "Cy");
  c.type("?CUS:LASTNAME", "Brown");
  c.press("?OK");
  answered(No);  // no other
  EXPECT_EQ(highlighted(w), "1 Cy Brown  (0000004)");
  EXPECT_EQ(count(customers()), 4);
  // A customer: an order of that customer, its branch opened.
  w.press("?INSERT");
  auto o = user.waitForWindow("Adding a Orders Record");
  EXPECT_EQ(o.text("?ORD:SHIPTONAME"), "Cy Brown");
  o.type("?ORD:ORDERDATE", "3/1/24");
  o.press("?OK");
  user.waitForClose("Adding a Orders Record");
  EXPECT_EQ(highlighted(w), "2 Invoice# 000004, Order# 0000001, (03/01/24)");
  EXPECT_EQ(shape(w)[2], "1 Cy Brown  (0000004)");
  // An order: a line of it; a line: another line of its order.
  for (const char* qty : {"2", "5"}) {
    SCOPED_TRACE(qty);
    w.press("?INSERT");
    pick("Clamp");
    auto f = user.waitForWindow("Adding a Detail Record");
    f.type("?DTL:QUANTITYORDERED", qty);
    save(f);
    EXPECT_EQ(highlighted(w).substr(0, 12), std::string("3 Clamp (") + qty + " @");
  }
  EXPECT_EQ(shape(w).size(), 8u);
  EXPECT_EQ(shape(w)[3], "2 Invoice# 000004, Order# 0000001, (03/01/24)");
  EXPECT_EQ(count(detail()), 4);
  EXPECT_EQ(stockOf(2), "13");
  w.close();
}

TEST_F(Tree, ChangeAtEachLevelRewritesTheRecordAndKeepsItsRowHighlighted) {
  auto w = open();
  w.expand(kTree, 4);
  w.expand(kTree, 5);
  struct Step {
    size_t row;
    const char* form;
    const char* field;
    const char* value;
    const char* after;
  };
  const Step steps[] = {
      {4, "Changing a Customers Record", "?CUS:FIRSTNAME", "Jack", "1 Jack Smith  (0000001)"},
      {5, "Changing a Orders Record", "?ORD:ORDERDATE", "2/9/24", "2 Invoice# 000001, Order# 0000001, (02/09/24)"},
      {6, "Changing a Detail Record", "?DTL:QUANTITYORDERED", "1",
       "3 Anvil (1 @ $10.00), Tax = $0.54, Discount = $1.00, Total Cost = $9.54"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.form);
    w.doubleClick(kTree, s.row);
    auto f = user.waitForWindow(s.form);
    f.type(s.field, s.value);
    f.press("?OK");
    user.waitForClose(s.form);
    EXPECT_EQ(highlighted(w), s.after);
  }
  EXPECT_EQ(stockOf(1), "52");  // two anvils back to stock
  // The root has no form; a cancelled form leaves the tree as it was.
  w.chooseRow(kTree, 1);
  w.press("?CHANGE");
  EXPECT_FALSE(user.isOpen("Changing a Customers Record"));
  w.chooseRow(kTree, 2);
  w.press("?CHANGE");
  user.waitForWindow("Changing a Customers Record").press("?CANCEL");
  user.waitForClose("Changing a Customers Record");
  EXPECT_EQ(highlighted(w), "1 Ann Adams  (0000002)");
  w.close();
}

TEST_F(Tree, DeleteAtEachLevelFollowsTheFormsRules) {
  DTL.CustNumber = 1;
  DTL.OrderNumber = 1;
  DTL.LineNumber = 2;
  ASSERT_EQ(detail().fetch("DTL:KeyDetails"), rt::Level::Benign);
  DTL.BackOrdered = 0;  // the clamps were sold
  ASSERT_TRUE(detail().file().put());
  auto w = open();
  w.expand(kTree, 4);
  w.expand(kTree, 5);
  // A line not back-ordered: through the line form, its quantity back in stock.
  w.chooseRow(kTree, 6);
  w.press("?DELETE");
  user.waitForWindow("Deleting a Detail Record").press("?OK");
  user.waitForClose("Deleting a Detail Record");
  EXPECT_EQ(stockOf(1), "53");
  EXPECT_EQ(shape(w).size(), 6u);
  EXPECT_EQ(shape(w)[5], std::string("3 ") + kLine2);
  EXPECT_EQ(w.rows(kTree)[5].fg, 32768);
  // A customer with orders is refused by the file's rule.
  w.chooseRow(kTree, 4);
  w.press("?DELETE");
  EXPECT_EQ(answered(Yes), "Confirm Delete / Are you sure you want to delete the highlighted record?");
  EXPECT_EQ(answered(Ok).substr(0, 34), "Referential Integrity Delete Error");
  EXPECT_EQ(count(customers()), 3);
  // An order: its lines go with it, their stock stays as it is.
  w.chooseRow(kTree, 5);
  w.press("?DELETE");
  answered(Yes);
  EXPECT_EQ(count(orders()), 2);
  EXPECT_EQ(count(detail()), 0);
  EXPECT_EQ(stockOf(2), "20");  // the sold clamps stay sold
  EXPECT_EQ(shape(w).size(), 4u);
  EXPECT_EQ(shape(w)[3], std::string("1 ") + kSmith);  // no orders left: no expand mark
  // No to the question keeps everything; Yes deletes a customer without orders.
  w.chooseRow(kTree, 2);  // Adams
  w.press("?DELETE");
  answered(No);
  EXPECT_EQ(count(customers()), 3);
  w.press("?DELETE");
  answered(Yes);
  EXPECT_EQ(count(customers()), 2);
  EXPECT_EQ(shape(w), (Strings{"0 CUSTOMERS' ORDERS", "-1 Bea Jones  (0000003)", std::string("1 ") + kSmith}));
  w.close();
}

TEST_F(Tree, NavigationMovesThroughTheLevelsOpeningBranchesOnTheWay) {
  addCustomer(4, "Young");  // last, without orders
  auto w = open();
  const rt::ui::ThreadId t = w.info().thread;
  auto move = [&](int button) {
    rt::ui::post(t, rt::ui::Event::acceptedFor(button));
    user.settle();
    return highlighted(w);
  };
  const std::string smith = std::string("1 ") + kSmith, jones2 = "2 Invoice# 000003, Order# 0000002, (02/07/24)";
  struct Step {
    int button;
    std::string lands;
  };
  const Step steps[] = {
      {nav::Down, "1 Ann Adams  (0000002)"},
      {nav::PageDown, "-1 Bea Jones  (0000003)"},
      {nav::Down, "2 Invoice# 000002, Order# 0000001, (02/06/24)"},  // Jones opened on the way
      {nav::PageDown, jones2},
      {nav::PageDown, std::string("-2 ") + kOrder1},  // through Smith, opened
      {nav::Top, smith},
      {nav::Up, jones2},
      {nav::Bottom, smith},
      {nav::Bottom, smith},  // a customer has no level above
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.lands);
    EXPECT_EQ(move(s.button), s.lands);
  }
  // Prior Record into a closed branch: its last row, as deep as it goes.
  w.press("?CONTRACT");
  w.chooseRow(kTree, 5);  // Young
  EXPECT_EQ(move(nav::Up), std::string("3 ") + kLine2);
  // Prior Page to the order before, opening Jones on the way.
  w.press("?CONTRACT");
  w.expand(kTree, 4);  // Smith
  w.chooseRow(kTree, 5);
  EXPECT_EQ(move(nav::PageUp), jones2);
  // Never before the first row or after the last.
  w.chooseRow(kTree, 1);
  EXPECT_EQ(move(nav::Up), "0 CUSTOMERS' ORDERS");
  w.chooseRow(kTree, w.rows(kTree).size());
  EXPECT_EQ(move(nav::Down), "1  Young  (0000004)");
  w.close();
}

TEST_F(Tree, AFormEndedOnNavigationGoesOnAtTheRowReached) {
  auto w = open();
  w.doubleClick(kTree, 2);  // Adams
  auto f = user.waitForWindow("Changing a Customers Record");
  rt::ui::post(f.info().thread, rt::ui::Event::acceptedFor(nav::Down));
  user.settle();
  // Jones, in the customer form again.
  EXPECT_EQ(user.window("Changing a Customers Record").text("?CUS:LASTNAME"), "Jones");
  EXPECT_EQ(highlighted(w), "-1 Bea Jones  (0000003)");
  user.window("Changing a Customers Record").press("?CANCEL");
  user.waitForClose("Changing a Customers Record");
  w.close();
}

TEST_F(Tree, ThePopUpMenuRunsTheButtonsActions) {
  auto w = open();
  w.key(key::MouseRight, kTree);
  EXPECT_EQ(user.popupMenu(), (Strings{"Insert", "Change", "Delete", "-", "&Expand All", "Co&ntract All"}));
  user.choosePopup(4);
  EXPECT_EQ(shape(w).size(), 9u);
  w.chooseRow(kTree, 2);
  w.key(key::MouseRight, kTree);
  user.choosePopup(2);
  user.waitForWindow("Changing a Customers Record").press("?CANCEL");
  user.waitForClose("Changing a Customers Record");
  w.key(key::MouseRight, kTree);
  user.choosePopup(5);
  EXPECT_EQ(shape(w).size(), 4u);
  w.close();
}

// Every text of a document, page by page.
Strings texts(const rt::report::Document& d) {
  Strings out;
  for (const auto& p : d.pages)
    for (const auto* item : p.texts()) out.push_back(item->text);
  return out;
}

TEST_F(Tree, PrintInvoicePreviewsTheInvoiceOfTheOrderOfTheHighlightedRow) {
  std::vector<rt::report::Document> previewed;
  rt::report::setPreviewer([&](const rt::report::Document& d) { previewed.push_back(d); });
  auto w = open();
  EXPECT_FALSE(w.enabled("?PRINTINVOICE"));  // the root
  w.expand(kTree, 3);  // Jones
  w.chooseRow(kTree, 3);
  EXPECT_FALSE(w.enabled("?PRINTINVOICE"));
  w.chooseRow(kTree, 5);  // Jones's order 2, invoice 3
  w.press("?PRINTINVOICE");
  w.expand(kTree, 6);  // Smith
  w.expand(kTree, 7);
  w.chooseRow(kTree, 9);  // a line of Smith's order: invoice 1
  w.press("?PRINTINVOICE");
  rt::report::setPreviewer(nullptr);
  ASSERT_EQ(previewed.size(), 2u);
  EXPECT_EQ(texts(previewed[0]), texts(invoiceDocument(*readInvoice(3))));
  EXPECT_EQ(texts(previewed[1]), texts(invoiceDocument(*readInvoice(1))));
  EXPECT_NE(texts(previewed[0]), texts(previewed[1]));
  w.close();
}

}  // namespace
}  // namespace inv::testing
