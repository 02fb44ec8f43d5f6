// The line form and the product pick list, driven by the scripted user:
// amounts, the stock questions, the stock and history each request
// writes, and the one transaction that writes them with the line.
#include "invoice/orders/entry_fixture_test.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>

namespace inv::testing {
namespace {

using rt::Request;
using rt::ui::No;
using rt::ui::Ok;
using rt::ui::Yes;

// Dialogs are compared as one string, the caption and the text joined by " / ". This one is
// expected as soon as a product with stock 0 is picked, before a quantity is typed.
constexpr const char* kOutOfStock = "OUT OF STOCK: Select Order Options / Yes for BACKORDER or No for CANCEL";
// Expected when a typed quantity exceeds a stock that is not zero, such as 6 wanted with 5 there.
constexpr const char* kLowStock = "LOW STOCK: Select Order Options / Yes for BACKORDER or No for CANCEL";

// The three products cover the three stock situations: Anvil has 5 and runs short easily, Bolt has
// none, Clamp has 100 and is short only for very large quantities. The last argument is the cost,
// which comes back in the history of a sale, 6 for an Anvil and 2 for a Clamp. Changing a figure
// here changes the expected stock and history throughout the tests below.
struct LineForm : EntryTest {
  LineForm() {
    product(1, "AN-1", "Anvil", "10.00", "5", "6.00");
    product(2, "BO-2", "Bolt", "0.25", "0", "0.10");
    product(3, "CL-3", "Clamp", "4.50", "100", "2.00");
  }
  // A saved line of order 1: product, quantity, back ordered or not.
  void line(int no, int product, int qty, bool backordered) {
    // Writes the line straight to the file, so neither stock nor history moves. A test that starts
    // from a line of 5 clamps still starts from a stock of 100.
    addLine(1, 1, no, product, qty);
    DTL.BackOrdered = backordered ? 1 : 0;
    ASSERT_TRUE(detail().file().put());
  }
};

TEST_F(LineForm, AmountsOfEachCaseOfRatesAreStoredWithTheLine) {
  struct Case {
    const char *qty, *tax, *discount;
    const char *taxPaid, *disc, *savings, *total;
  };
  const Case cases[] = {
      {"3", "", "", "0", "0", "0", "30"},
      {"3", "6", "", "1.8", "0", "0", "31.8"},
      {"3", "", "10", "0", "3", "3", "27"},
      {"3", "6", "10", "1.62", "3", "1.38", "28.62"},
      // 10.00 x 1.25 = 12.50; 0.3 % of it is 0.0375, a discount of 0.04;
      // net 12.46, 0.1 % tax of it 0.01246, stored 0.01.
      {"1.25", "0.1", "0.3", "0.01", "0.04", "0.03", "12.47"},
  };
  // The lines all go into the same order, so each save must give the next number. The five
  // quantities together come to 13.25, well below the 100 clamps in stock, so no stock question
  // comes up.
  int lineNo = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.qty) + " tax " + c.tax + " discount " + c.discount);
    auto f = newLine("Clamp", c.qty, c.tax, c.discount);
    // Typed after the pick, because picking the product fills in its own price of 4.50.
    f.type("?DTL:PRICE", "10.00");
    save(f);
    ++lineNo;
    const DetailRec l = lineRecs().back();
    EXPECT_EQ(int64_t(l.LineNumber), lineNo);
    EXPECT_EQ(str(l.TaxPaid), c.taxPaid);
    EXPECT_EQ(str(l.Discount), c.disc);
    EXPECT_EQ(str(l.Savings), c.savings);
    EXPECT_EQ(str(l.TotalCost), c.total);
  }
}

TEST_F(LineForm, AmountsThatDoNotFitAndNegativeRatesAreRefusedWithTheFormOpen) {
  // 99999 is more than the 100 in stock, so the stock question comes first. Yes makes the line a
  // back order, which is why the stock is still 100 at the end.
  auto f = newLine("Clamp", "99999");
  EXPECT_EQ(answered(Yes), kLowStock);
  // 99999 x 99999.99 is 9,999,899,000.01, which is more than a line's amount can hold.
  f.type("?DTL:PRICE", "99999.99");
  f.press("?OK");
  EXPECT_EQ(answered(Ok), "Amount Too Large / The amounts of this line are too large to be stored.|Lower the quantity or the price.");
  EXPECT_TRUE(f.isOpen());
  EXPECT_EQ(stockOf(3), "100");
  // The entries take no sign: a negative rate is refused as typed.
  int beeps = ui.beeps();
  f.type("?DTL:TAXRATE", "-5");
  EXPECT_EQ(ui.beeps(), beeps + 1);
  f.type("?DTL:TAXRATE", "5");
  f.type("?DTL:PRICE", "9.99");
  // Again above the stock, but this opening of the form has already asked its question. The price
  // of 9.99 brings the amount down to 998,990.01, which fits.
  f.type("?DTL:QUANTITYORDERED", "99999");
  save(f);
  const DetailRec l = lineRecs().back();
  EXPECT_EQ(str(l.TotalCost), "1048939.51");  // 998990.01 + 5 % tax 49949.50
  EXPECT_EQ(str(l.TaxPaid), "49949.5");
  EXPECT_EQ(stockOf(3), "100");  // back ordered
}

// The steps run in order on the same order, and each starts from the stock the one before it left.
// Moving, adding or removing a step therefore changes the expected figures of the steps after it.
TEST_F(LineForm, EachRequestMovesStockAndHistoryAsItsRowSays) {
  // Lines 1..4 of order 1: 5 anvils, 3 clamps back ordered, 2 clamps, 4 bolts back ordered.
  line(1, 1, 5, false);
  line(2, 3, 3, true);
  line(3, 3, 2, false);
  line(4, 2, 4, true);
  struct Step {
    const char* what;
    std::function<void()> act;
    const char *anvils, *clamps;
    std::vector<std::string> added;  // history records written
  };
  // The two stock figures are absolute values after the step, not differences. A history record
  // reads as type, product, quantity moved, cost and note; a sale carries the product's cost, an
  // adjustment carries 0.
  const Step steps[] = {
      {"insert, not back ordered",
       [&] {
         auto f = newLine("Anvil", "2");
         save(f);
       },
       "3", "100", {"Sale 1 -2 6 New purchase"}},
      {"change of a line not back ordered, 5 to 3",
       [&] {
         // Two of the 5 anvils go back: 3 + 2 = 5. The record holds only the difference, +2.
         startLine(Request::Change, 1);
         auto f = user.waitForWindow("Changing a Detail Record");
         f.type("?DTL:QUANTITYORDERED", "3");
         f.press("?OK");
         user.waitForClose("Changing a Detail Record");
       },
       "5", "100", {"Adj. 1 2 0 Change in quantity purchased"}},
      {"change of a line not back ordered, quantity kept",
       [&] {
         // An unchanged quantity still writes a history record, with a movement of 0.
         startLine(Request::Change, 3);
         auto f = user.waitForWindow("Changing a Detail Record");
         f.press("?OK");
         user.waitForClose("Changing a Detail Record");
       },
       "5", "100", {"Adj. 3 0 0 Change in quantity purchased"}},
      {"change from back ordered to not",
       [&] {
         // A back-ordered line has taken nothing from stock yet, so clearing the box sells the
         // whole quantity, 100 - 3 = 97. It is recorded as a sale and not as an adjustment.
         startLine(Request::Change, 2);
         auto f = user.waitForWindow("Changing a Detail Record");
         f.check("?DTL:BACKORDERED", false);
         f.press("?OK");
         user.waitForClose("Changing a Detail Record");
       },
       "5", "97", {"Sale 3 -3 2 New purchase"}},
      {"change of a line back ordered that stays so",
       [&] {
         // While the line stays back ordered its quantity may change freely, here from 4 to 6,
         // without stock or history taking part.
         startLine(Request::Change, 4);
         auto f = user.waitForWindow("Changing a Detail Record");
         f.type("?DTL:QUANTITYORDERED", "6");
         f.press("?OK");
         user.waitForClose("Changing a Detail Record");
       },
       "5", "97", {}},
      {"delete of a line not back ordered",
       [&] {
         // The 2 clamps of the line return to stock, 97 + 2 = 99. The quantity is locked, since
         // the form only shows what is about to be deleted.
         startLine(Request::Delete, 3);
         auto f = user.waitForWindow("Deleting a Detail Record");
         EXPECT_FALSE(f.enabled("?DTL:QUANTITYORDERED"));
         f.press("?OK");
         user.waitForClose("Deleting a Detail Record");
       },
       "5", "99", {"Adj. 3 2 0 Cancelled Order"}},
      {"delete of a line back ordered",
       [&] {
         // Nothing was taken from stock for this line, so nothing is given back.
         startLine(Request::Delete, 4);
         user.waitForWindow("Deleting a Detail Record").press("?OK");
         user.waitForClose("Deleting a Detail Record");
       },
       "5", "99", {}},
      {"view",
       [&] {
         startLine(Request::View, 1);
         auto f = user.waitForWindow("View Record");
         EXPECT_EQ(f.text("?PRODUCTDESCRIPTION"), "Anvil");
         f.press("?OK");
         user.waitForClose("View Record");
       },
       "5", "99", {}},
  };
  // The whole history is compared after each step, so a surplus record or one in the wrong order
  // shows up at the step that wrote it.
  std::vector<std::string> expected = history();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    // None of these quantities exceeds the stock in a way that should raise a question, so a
    // dialog still open here is an unexpected one.
    EXPECT_TRUE(ui.dialogs().empty());
    EXPECT_EQ(stockOf(1), s.anvils);
    EXPECT_EQ(stockOf(3), s.clamps);
    expected.insert(expected.end(), s.added.begin(), s.added.end());
    EXPECT_EQ(history(), expected);
  }
  // Lines 1 (3 anvils), 2 (3 clamps, no longer back ordered) and 5 (2 anvils) remain.
  std::vector<std::string> lines;
  // Each line becomes number:quantity, with a B behind it if it is still back ordered.
  for (const auto& l : lineRecs())
    lines.push_back(std::to_string(int64_t(l.LineNumber)) + ":" + str(l.QuantityOrdered) + (l.BackOrdered.v ? "B" : ""));
  EXPECT_EQ(lines, (std::vector<std::string>{"1:3", "2:3", "5:2"}));
}

TEST_F(LineForm, OutOfStockAsksOnThePickAndNoOnANewLineLeavesNothing) {
  // An insert opens the pick list by itself, so the product is chosen before the form can be
  // filled in.
  startLine(Request::Insert);
  pick("Bolt");
  EXPECT_EQ(answered(No), kOutOfStock);
  user.waitForClose("Adding a Detail Record");
  EXPECT_EQ(rt::globalResponse, rt::Response::Cancelled);
  EXPECT_TRUE(lineRecs().empty());  // the reserved line is gone
  EXPECT_TRUE(historyRecs().empty());
  EXPECT_EQ(stockOf(2), "0");

  // The same pick again, this time accepting the back order.
  startLine(Request::Insert);
  pick("Bolt");
  // The message is examined before it is answered, while it is still showing.
  const auto& m = user.message();
  EXPECT_EQ(m.icon, rt::ui::Icon::Question);
  EXPECT_EQ(m.defaultButton, Yes);
  EXPECT_EQ(answered(Yes), kOutOfStock);
  auto f = user.waitForWindow("Adding a Detail Record");
  // Yes ticks the box for the user, and the focus goes to the quantity, the next thing to be
  // typed.
  EXPECT_EQ(f.value("?DTL:BACKORDERED"), 1);
  EXPECT_EQ(f.focus(), f.info().desc.find("?DTL:QUANTITYORDERED")->number);
  EXPECT_EQ(shown(f, "?DTL:PRICE"), "$0.25");
  f.type("?DTL:QUANTITYORDERED", "7");
  save(f);
  EXPECT_EQ(stockOf(2), "0");  // a back-ordered line changes no stock
  EXPECT_TRUE(historyRecs().empty());
  EXPECT_EQ(lineRecs().size(), 1u);
}

TEST_F(LineForm, LowStockIsAskedOncePerOpeningWhenTheQuantityExceedsTheStock) {
  // Stock 5: quantity 5 is not questioned and clears "Back Ordered".
  startLine(Request::Insert);
  // The box is ticked by hand first, so that the 5 typed next has something to clear. 5 is not
  // more than 5, so the line can be filled from stock.
  pick("Anvil");
  auto f = user.waitForWindow("Adding a Detail Record");
  f.check("?DTL:BACKORDERED", true);
  f.type("?DTL:QUANTITYORDERED", "5");
  EXPECT_TRUE(ui.dialogs().empty());
  EXPECT_EQ(f.value("?DTL:BACKORDERED"), 0);
  f.press("?CANCEL");
  // Cancelling a new line asks for confirmation before it is given up.
  answered(Yes);
  user.waitForClose("Adding a Detail Record");

  // Quantity 6 asks; once asked, later quantities are not, neither on this
  // line nor on the next one after "Record Added".
  f = newLine("Anvil", "6");
  EXPECT_EQ(answered(Yes), kLowStock);
  EXPECT_EQ(f.value("?DTL:BACKORDERED"), 1);
  // 8 is also above the stock of 5, but the question has been answered for this opening.
  f.type("?DTL:QUANTITYORDERED", "8");
  EXPECT_TRUE(ui.dialogs().empty());
  f.press("?OK");
  EXPECT_EQ(answered(Yes), "Record Added / This record has been added to the file. Do you want to add another record?");
  // Yes to another record leads back to the pick list within the same opening of the form, so the
  // earlier answer still holds.
  pick("Anvil");
  f = user.waitForWindow("Adding a Detail Record");
  EXPECT_EQ(f.text("?DTL:LINENUMBER"), "0002");
  f.type("?DTL:QUANTITYORDERED", "9");
  // 9 exceeds 5 and is not asked about. The second line is not marked as a back order either, so
  // it is sold in full and the stock goes to 5 - 9 = -4.
  EXPECT_TRUE(ui.dialogs().empty());
  save(f);
  EXPECT_EQ(stockOf(1), "-4");  // the first line back ordered, the second sold
  EXPECT_EQ(history(), (std::vector<std::string>{"Sale 1 -9 6 New purchase"}));

  // No on a new line gives it up at once.
  newLine("Clamp", "101");
  EXPECT_EQ(answered(No), kLowStock);
  user.waitForClose("Adding a Detail Record");
  EXPECT_EQ(lineRecs().size(), 2u);
  EXPECT_EQ(stockOf(3), "100");
}

TEST_F(LineForm, AChangeBackordersByItsOwnComparisons) {
  // After a pick: quantity >= stock; after the quantity: quantity > stock.
  line(1, 3, 5, false);
  // The line holds 5 clamps, and 5 is also the stock of the anvils picked below. With both numbers
  // equal the two comparisons give different answers.
  startLine(Request::Change, 1);
  auto f = user.waitForWindow("Changing a Detail Record");
  f.press("?CALLLOOKUP");
  pick("Anvil");  // stock 5, quantity 5
  EXPECT_EQ(f.value("?DTL:BACKORDERED"), 1);
  EXPECT_EQ(f.text("?PRODUCTDESCRIPTION"), "Anvil");
  // The same 5 is typed again so that the quantity's own test runs. 5 > 5 is false and clears the
  // box that 5 >= 5 had ticked.
  f.type("?DTL:QUANTITYORDERED", "5");
  EXPECT_EQ(f.value("?DTL:BACKORDERED"), 0);
  f.press("?CANCEL");
  EXPECT_EQ(answered(Yes), "Changes will be lost! / Are you sure you want to cancel?");
  user.waitForClose("Changing a Detail Record");
  // The pick of the anvil lived only in the form; the stored line still has product 3.
  EXPECT_EQ(int64_t(lineRecs().at(0).ProductNumber), 3);
  EXPECT_TRUE(historyRecs().empty());
}

TEST_F(LineForm, ATypedProductNumberIsOnlyTestedAndCancellingThePickChangesNothing) {
  startLine(Request::Insert);
  // Closing the pick list leaves the form open with no product chosen.
  user.waitForWindow("Select a Product").close();
  auto f = user.waitForWindow("Adding a Detail Record");
  f.type("?DTL:PRODUCTNUMBER", "9");  // no such product: the focus stays
  EXPECT_EQ(f.focus(), f.info().desc.find("?DTL:PRODUCTNUMBER")->number);
  // Product 3 exists, so the number is accepted, but description and price stay empty because only
  // a pick fills them.
  f.type("?DTL:PRODUCTNUMBER", "3");
  EXPECT_EQ(f.text("?PRODUCTDESCRIPTION"), "");
  EXPECT_EQ(f.text("?DTL:PRICE"), "");
  f.type("?DTL:QUANTITYORDERED", "2");
  f.press("?CALLLOOKUP");
  // A second pick list closed without a choice must leave the typed number as it is.
  user.waitForWindow("Select a Product").close();
  EXPECT_EQ(f.text("?DTL:PRODUCTNUMBER"), "0000003");
  EXPECT_EQ(f.text("?DTL:PRICE"), "");
  save(f);
  // Without a price the amounts are 0, yet the 2 clamps are sold all the same, 100 - 2 = 98.
  EXPECT_EQ(str(lineRecs().back().TotalCost), "0");
  EXPECT_EQ(stockOf(3), "98");

  // Changes will be lost: No goes back to the form, Yes gives the line up.
  f = newLine("Clamp", "1");
  f.press("?CANCEL");
  EXPECT_EQ(answered(No), "Changes will be lost! / Are you sure you want to cancel?");
  f.press("?CANCEL");
  answered(Yes);
  user.waitForClose("Adding a Detail Record");
  EXPECT_EQ(lineRecs().size(), 1u);
}

// A field refused while typing only keeps the focus; OK says why.
TEST_F(LineForm, AFieldRefusedWhileTypingIsExplainedAtOk) {
  // The entry to be spoiled, the value typed into it and the message expected at OK.
  struct Case {
    const char *entry, *typed, *message;
  };
  const Case cases[] = {
      {"?DTL:PRODUCTNUMBER", "9",
       "Field contents error / The value of Product Identification Number must be found in the Products file."},
      {"?DTL:QUANTITYORDERED", "0", "Range Error / The value of Quantity of product ordered must be in range 1 .. 99999."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    // Each case begins with a valid line and spoils one field, so the message can come only from
    // that field. The form is cancelled at the end of the round, which is why no line may remain
    // after the loop.
    auto f = newLine("Clamp", "1");
    f.type(c.entry, c.typed);
    EXPECT_TRUE(ui.dialogs().empty());
    EXPECT_EQ(f.focus(), f.info().desc.find(c.entry)->number);
    f.press("?OK");
    EXPECT_EQ(answered(Ok), c.message);
    // OK puts the focus back on the refused field once the message is answered.
    EXPECT_EQ(f.focus(), f.info().desc.find(c.entry)->number);
    f.press("?CANCEL");
    answered(Yes);
    user.waitForClose("Adding a Detail Record");
  }
  EXPECT_TRUE(lineRecs().empty());
  EXPECT_EQ(stockOf(3), "100");
}

TEST_F(LineForm, AStockChangeMadeMeanwhileIsReadAgainAndTheQuantityAppliedToIt) {
  // Another program sells 3 clamps between the form's fetch and its write.
  setProductRaceHook([] {
    // The hook reads and writes through a file object and record buffer of its own. The form's PRO
    // buffer therefore keeps the old stock of 100, just as it would if another process had made
    // the change.
    ProductsRec p;
    rt::File other(productsLayout(), &p, rt::Driver::Native, "PRODUCTS.qzl");
    ASSERT_TRUE(other.open(rt::ReadWriteDenyNone));
    p.ProductNumber = 3;
    ASSERT_TRUE(other.get("PRO:KeyProductNumber"));
    p.QuantityInStock = rt::Dec(p.QuantityInStock) - rt::Dec(3);
    ASSERT_TRUE(other.put());
  });
  auto f = newLine("Clamp", "2");
  save(f);
  // The hook belongs to the whole process and would otherwise run in later tests too.
  setProductRaceHook(nullptr);
  // The other sale leaves 97, and the line's 2 come off that: 97 - 2 = 95. Writing from the stock
  // fetched earlier would give 98 and lose the other sale.
  EXPECT_EQ(stockOf(3), "95");
  EXPECT_EQ(history(), (std::vector<std::string>{"Sale 3 -2 2 New purchase"}));
}

// Each fault leaves Products, InvHist and Detail as they were, shows what
// failed, and keeps the form open with what was typed; once the fault is
// gone, OK writes all three.
TEST_F(LineForm, AFailedStockUpdateWritesNothingAndKeepsTheFormOpen) {
  // make sets the fault up just before OK and mend removes it just after, so that the checks and
  // the second OK work on sound files.
  struct Fault {
    const char* what;
    std::function<void()> make, mend;
    const char* caption;
  };
  rlimit saved{};
  // Read before anything changes it, because mend puts exactly this limit back.
  getrlimit(RLIMIT_FSIZE, &saved);
  const Fault faults[] = {
      {"a full disk",
       [&] {
         ::signal(SIGXFSZ, SIG_IGN);
         // With SIGXFSZ ignored, a write beyond the limit fails with an error instead of ending
         // the process. Only the soft limit is lowered, since an ordinary process could not raise
         // the hard one again. The limit holds for the whole test program, so it is kept only
         // while OK is handled.
         rlimit small = saved;
         small.rlim_cur = 1024;  // no journal can be written
         setrlimit(RLIMIT_FSIZE, &small);
       },
       [&] { setrlimit(RLIMIT_FSIZE, &saved); }, "Record Not Changed"},
      {"the product removed by another program",
       [&] {
         // Removes the product after the form has fetched it and before the transaction, again
         // through a separate buffer.
         setProductRaceHook([] {
           ProductsRec p;
           rt::File other(productsLayout(), &p, rt::Driver::Native, "PRODUCTS.qzl");
           ASSERT_TRUE(other.open(rt::ReadWriteDenyNone));
           p.ProductNumber = 3;
           ASSERT_TRUE(other.get("PRO:KeyProductNumber"));
           ASSERT_TRUE(other.del());
         });
       },
       [&] {
         setProductRaceHook(nullptr);
         // Restored with the fixture's values, so that the stock is 100 again for the checks
         // below.
         product(3, "CL-3", "Clamp", "4.50", "100", "2.00");
       },
       "Field contents error"},  // the line's own check finds it gone
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.what);
    // The tax rate makes the amounts worth checking at the end: 2 x 4.50 is 9.00, and 6 % of it is
    // 0.54, together 9.54.
    auto f = newLine("Clamp", "2", "6");
    // Taken with the form already open, so the later comparison shows only what the failed OK did
    // to the number of lines.
    const auto lines = lineRecs();
    fault.make();
    f.press("?OK");
    fault.mend();
    const auto& m = user.message();
    EXPECT_EQ(m.caption, fault.caption);
    EXPECT_NE(m.text.find("Products"), std::string::npos) << m.text;
    user.answer(Ok);
    EXPECT_TRUE(f.isOpen());
    EXPECT_EQ(shown(f, "?DTL:QUANTITYORDERED"), "2.00");
    EXPECT_EQ(stockOf(3), "100");
    EXPECT_TRUE(historyRecs().empty());
    ASSERT_EQ(lineRecs().size(), lines.size());
    save(f);
    EXPECT_EQ(stockOf(3), "98");
    EXPECT_EQ(history(), (std::vector<std::string>{"Sale 3 -2 2 New purchase"}));
    EXPECT_EQ(str(lineRecs().back().TotalCost), "9.54");
    // The next fault starts from the same stock.
    startLine(Request::Delete, int(lineRecs().back().LineNumber));
    // Deleting the line gives its 2 clamps back, 98 + 2 = 100.
    user.waitForWindow("Deleting a Detail Record").press("?OK");
    user.waitForClose("Deleting a Detail Record");
    DTL = {};
    INV = {};
    // Empties the history, including the record the delete has just written, because the next
    // round expects to find none.
    ASSERT_TRUE(invHist().file().setRecordOrder());
    while (invHist().file().next()) ASSERT_TRUE(invHist().file().del());
  }
}

// Another program holding Detail refuses the line's transaction: nothing of
// the line is written, not even its number, whether the form is then
// cancelled while the file is still held or saved again once it is free.
TEST_F(LineForm, ATransactionRefusedByAnotherProgramsLockWritesNothing) {
  // A plain SQLite connection plays the other program, outside the runtime's own file handling.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open("DETAIL.qzl", &other), SQLITE_OK);
  const char* kRefused = "Transaction cancelled / Error: (Access Denied) attempting to frame the transaction on Detail.";
  for (bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancelled" : "saved again");
    auto f = newLine("Clamp", "2");
    EXPECT_EQ(shown(f, "?DTL:LINENUMBER"), "0001");
    // BEGIN IMMEDIATE takes the write lock at once without changing anything. It comes after the
    // form has opened, so the refusal falls on the transaction at OK.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    f.press("?OK");
    EXPECT_EQ(answered(Ok), kRefused);
    EXPECT_TRUE(f.isOpen());
    if (cancel) {
      f.press("?CANCEL");
      EXPECT_EQ(answered(Yes), "Changes will be lost! / Are you sure you want to cancel?");
      user.waitForClose("Adding a Detail Record");
    }
    // Releases the lock before the files are examined and, in the second round, before the line is
    // saved again.
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_TRUE(lineRecs().empty());
    EXPECT_TRUE(historyRecs().empty());
    EXPECT_EQ(stockOf(3), "100");
    if (cancel) continue;
    save(f);
    ASSERT_EQ(lineRecs().size(), 1u);
    // The refused attempt used up no number, so the saved line is still the first.
    EXPECT_EQ(int(lineRecs()[0].LineNumber), 1);
    EXPECT_EQ(history(), (std::vector<std::string>{"Sale 3 -2 2 New purchase"}));
    EXPECT_EQ(stockOf(3), "98");
  }
  sqlite3_close(other);
}

TEST_F(LineForm, AChangeOfALineChangedByAnotherStationIsRefusedAndCountsFromItsNewQuantity) {
  line(1, 3, 5, false);
  startLine(Request::Change, 1);
  auto f = user.waitForWindow("Changing a Detail Record");
  {  // another station changes the line to 4 (and the stock with it)
    DetailRec d;
    rt::File other(detailLayout(), &d, rt::Driver::Native, "DETAIL.qzl");
    ASSERT_TRUE(other.open(rt::ReadWriteDenyNone));
    // All three fields of the key must be set, since the line is found by customer, order and
    // number together.
    d.CustNumber = 1;
    d.OrderNumber = 1;
    d.LineNumber = 1;
    ASSERT_TRUE(other.get("DTL:KeyDetails"));
    d.QuantityOrdered = 4;
    ASSERT_TRUE(other.put());
  }
  f.type("?DTL:QUANTITYORDERED", "3");
  f.press("?OK");
  EXPECT_EQ(answered(Ok), "Record Was Not Updated / This record was changed by another station.");
  // The refused change moved no stock and left no history.
  EXPECT_EQ(stockOf(3), "100");
  EXPECT_TRUE(historyRecs().empty());
  // The form now shows the other station's 4 in place of the typed 3, so the user has to decide
  // again from the stored value.
  EXPECT_EQ(shown(f, "?DTL:QUANTITYORDERED"), "4.00");
  f.type("?DTL:QUANTITYORDERED", "3");
  f.press("?OK");
  user.waitForClose("Changing a Detail Record");
  // The change counts from 4, not from the 5 the form first opened with: 4 - 3 = 1 goes back,
  // giving 101. Counting from 5 would give 102.
  EXPECT_EQ(stockOf(3), "101");
  EXPECT_EQ(history(), (std::vector<std::string>{"Adj. 3 1 0 Change in quantity purchased"}));
}

TEST_F(LineForm, ThePickListSortsLocatesQueriesAndReturnsTheProduct) {
  // The small initial letter shows that sorting ignores case; by character code this product would
  // come after Clamp.
  product(4, "AX-4", "axe handle", "3.00", "7");
  std::optional<rt::Response> got;
  // The list is modal to its caller, so it is run through rt::ui::start and the test can go on to
  // drive it. got stays empty until SelectProducts returns, which is what the waits below look
  // for.
  auto open = [&] {
    got.reset();
    rt::ui::start([&] {
      rt::globalRequest = Request::Select;
      SelectProducts();
      got = rt::globalResponse;
    });
    return user.waitForWindow("Select a Product");
  };
  PRO.ProductNumber = 0;
  PRO.Description = "Bolt";  // opens on the product in the buffer
  auto p = open();
  std::vector<std::string> names;
  for (const auto& r : p.rows("?BROWSE:1")) names.push_back(r.cells.at(0));
  EXPECT_EQ(names, (std::vector<std::string>{"Anvil", "axe handle", "Bolt", "Clamp"}));
  // Rows count from 1, so 3 is Bolt.
  EXPECT_EQ(p.value("?BROWSE:1"), 3);
  EXPECT_EQ(cells(p, 1), (std::vector<std::string>{"Anvil", "AN-1", "$10.00", "5.00"}));
  EXPECT_EQ(cells(p, 3).at(3), "");  // no stock: blank
  p.type("?PRO:DESCRIPTION", "C");
  EXPECT_EQ(p.value("?BROWSE:1"), 4);
  // Typing moves the highlight to the first description that begins with the text, in either case:
  // "ax" finds "axe handle" in row 2.
  p.type("?PRO:DESCRIPTION", "ax");
  EXPECT_EQ(p.value("?BROWSE:1"), 2);
  p.press("?SELECT:2");
  user.waitUntil([&] { return got.has_value(); }, "the pick to end");
  EXPECT_EQ(*got, rt::Response::Completed);
  // The chosen product is handed back in the PRO buffer.
  EXPECT_EQ(int64_t(PRO.ProductNumber), 4);

  // The query: descriptions beginning with the text, in any case.
  p = open();
  p.press("?QUERY");
  auto q = user.waitForWindow("Query by Example");
  q.type("?QBE:1", "a");
  q.press("?OK");
  names.clear();
  for (const auto& r : p.rows("?BROWSE:1")) names.push_back(r.cells.at(0));
  EXPECT_EQ(names, (std::vector<std::string>{"Anvil", "axe handle"}));
  // Closing the list without choosing counts as a cancel, even after a query has been run in it.
  p.close();
  user.waitUntil([&] { return got.has_value(); }, "the pick to end");
  EXPECT_EQ(*got, rt::Response::Cancelled);
}

}  // namespace
}  // namespace inv::testing
