// The invoice files' rules on the class library: numbering, keys,
// defaults, field checks, relations and change detection.
#include "invoice/data/test_support.h"

#include "runtime/files/errors.h"

#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using inv::CUS;
using inv::DTL;
using inv::INV;
using inv::ORD;
using inv::PRO;
using inv::STA;
using rt::Level;
namespace ui = rt::ui;

struct InvoiceFilesTest : inv::testing::InvoiceTest {};

// Primes and completes a record of `fm`; returns the buffer's number field.
template <class Fill>
int64_t primeAndInsert(rt::FileManager& fm, Fill fill, const char* numberField) {
  // The number is read before fill() runs, so it is what prime() gave and not something the caller
  // set. Where numbering runs within a parent, the caller must put the parent's fields into the
  // buffer first.
  EXPECT_EQ(fm.prime(), Level::Benign);
  int64_t no = rt::fieldNumber(fm.layout(), fm.layout().field(numberField), fm.buffer()).toInt64();
  fill();
  EXPECT_EQ(fm.insert(), Level::Benign);
  return no;
}

TEST_F(InvoiceFilesTest, NumberingRunsOverItsFileOrWithinItsParent) {
  // insert() looks up the default state "FL" and the lines' product, so both records must exist
  // before the first customer or line is added.
  addState("FL");
  addProduct(90, "P90");
  auto customer = [&] { return primeAndInsert(inv::customers(), [] { CUS.LastName = "C"; }, "CUS:CustNumber"); };
  EXPECT_EQ(customer(), 1);
  EXPECT_EQ(customer(), 2);
  EXPECT_EQ(customer(), 3);

  // Orders: the order number counts within the customer, the invoice number
  // over all orders.
  auto order = [&](int cust) {
    // The customer goes in before prime(), because the order number is counted within it; prime()
    // must leave it standing while it clears the rest.
    ORD.CustNumber = cust;
    EXPECT_EQ(inv::orders().prime(), Level::Benign);
    EXPECT_EQ(int(ORD.CustNumber), cust);
    std::pair<int, int> got{int(ORD.OrderNumber), int(ORD.InvoiceNumber)};
    EXPECT_EQ(inv::orders().insert(), Level::Benign);
    return got;
  };
  EXPECT_EQ(order(2), std::make_pair(1, 1));
  EXPECT_EQ(order(2), std::make_pair(2, 2));
  // Customer 2 already holds orders 1 and 2 with invoices 1 and 2. Customer 1 therefore starts at
  // order 1, while the invoice count goes on to 3.
  EXPECT_EQ(order(1), std::make_pair(1, 3));
  EXPECT_EQ(order(3), std::make_pair(1, 4));
  EXPECT_EQ(order(2), std::make_pair(3, 5));

  // Lines count within their order.
  auto line = [&](int cust, int ord) {
    DTL.CustNumber = cust;
    DTL.OrderNumber = ord;
    return primeAndInsert(
        inv::detail(), [] { DTL.ProductNumber = 90, DTL.QuantityOrdered = 1; }, "DTL:LineNumber");
  };
  EXPECT_EQ(line(2, 1), 1);
  EXPECT_EQ(line(2, 1), 2);
  EXPECT_EQ(line(2, 2), 1);
  EXPECT_EQ(line(1, 1), 1);
  EXPECT_EQ(line(2, 1), 3);

  // A freed last number is given out again: the last order of customer 2.
  ORD.CustNumber = 2;
  // Order 3 of customer 2 is also invoice 5, the highest of both counts. Once it is removed, both
  // numbers are one past the highest left, so the next order gets the same pair.
  ORD.OrderNumber = 3;
  ASSERT_EQ(inv::orders().fetch("ORD:KeyCustOrderNumber"), Level::Benign);
  ASSERT_EQ(inv::orders().remove(), Level::Benign);
  EXPECT_EQ(order(2), std::make_pair(3, 5));

  // Products over the file, starting at one past the highest.
  EXPECT_EQ(primeAndInsert(inv::products(), [] { PRO.ProductSKU = "NEW"; }, "PRO:ProductNumber"), 91);
}

TEST_F(InvoiceFilesTest, NumberingThatKeepsFailingAsksToTryAgain) {
  // The file is closed first so that the open that follows takes the read-only mode. Opening still
  // succeeds; it is the adding of the numbered record that is refused.
  inv::customers().closeAll();
  inv::customers().openMode(rt::ReadOnlyDenyNone);  // every add fails
  ASSERT_EQ(inv::customers().open(), Level::Benign);
  Level result = Level::Benign;
  // prime() waits for the answer to its message, so it runs through run() while the test answers.
  // `result` is to be read only after settle().
  run([&] { result = inv::customers().prime(); });
  const std::string expected = "Auto Increment Error / Attempts to automatically number this record have failed.  Error: " +
                               std::string(rt::errorTextOf(rt::err::AccessDenied)) + ". Try Again?";
  EXPECT_EQ(answered(ui::Yes), expected);  // three more tries, failing again
  EXPECT_EQ(answered(ui::No), expected);
  user.settle();
  // Answering No turns the failure into Cancel, and no half-numbered record stays in the file.
  EXPECT_EQ(result, Level::Cancel);
  EXPECT_EQ(count(inv::customers()), 0);
}


// Every key: a unique key refuses a second record with its values, a key
// with duplicates takes it. `second` changes the first record into the one
// added next.
TEST_F(InvoiceFilesTest, UniqueKeysRefuseASecondRecordDuplicateKeysTakeIt) {
  // `first` fills the whole buffer and `second` changes only what the case is about, so every
  // other value is the same in both records. An empty `second` adds the identical record twice.
  struct Case {
    const char* what;
    rt::FileManager& fm;
    std::function<void()> first, second;
    const char* refusedBy;  // "" when the second record is taken
  };
  // Clearing the record first keeps values of an earlier case, or of the record added before, from
  // deciding which key collides.
  auto customer = [] { CUS = {}, CUS.CustNumber = 1, CUS.LastName = "Smith", CUS.FirstName = "Ann",
                       CUS.Company = "Acme", CUS.ZipCode = "33101", CUS.State = "FL"; };
  auto order = [] { ORD = {}, ORD.CustNumber = 1, ORD.OrderNumber = 1, ORD.InvoiceNumber = 1; };
  auto product = [] { PRO = {}, PRO.ProductNumber = 1, PRO.ProductSKU = "SKU1", PRO.Description = "Bolt"; };
  auto hist = [] { INV = {}, INV.ProductNumber = 1, INV.VendorNumber = 0, INV.Date = 700000; };
  const Case cases[] = {
      {"customer number", inv::customers(), customer, [] { CUS.LastName = "Jones"; }, "CUS:KeyCustNumber"},
      {"same name, company, ZIP, state", inv::customers(), customer, [] { CUS.CustNumber = 2; }, ""},
      {"same customer and order number", inv::orders(), order, [] { ORD.InvoiceNumber = 2; }, ""},
      {"invoice number", inv::orders(), order, [] { ORD.CustNumber = 2; }, "ORD:InvoiceNumberKey"},
      {"line of an order", inv::detail(), [] { DTL = {}, DTL.CustNumber = 1, DTL.OrderNumber = 1, DTL.LineNumber = 1; },
       [] { DTL.ProductNumber = 9; }, "DTL:KeyDetails"},
      {"product number", inv::products(), product, [] { PRO.ProductSKU = "SKU2"; }, "PRO:KeyProductNumber"},
      {"product SKU", inv::products(), product, [] { PRO.ProductNumber = 2; }, "PRO:KeyProductSKU"},
      {"same description", inv::products(), product, [] { PRO.ProductNumber = 2, PRO.ProductSKU = "SKU2"; }, ""},
      {"same product, vendor and date", inv::invHist(), hist, [] {}, ""},
      {"state code", inv::states(), [] { STA = {}, STA.StateCode = "FL"; }, [] { STA.Name = "Other"; },
       "STA:StateCodeKey"},
      {"company, no keys", inv::company(), [] { inv::COM = {}, inv::COM.Name = "Us"; }, [] {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rt::File& f = c.fm.file();
    c.fm.closeAll();
    ASSERT_TRUE(f.create()) << f.errorText();  // empty again
    ASSERT_EQ(c.fm.open(), Level::Benign);
    c.first();
    // Adding through the file and not through its manager leaves out the field checks and the
    // messages. The state "FL" need not exist in States here, and the keys alone decide.
    ASSERT_TRUE(f.add()) << f.errorText();
    c.second();
    bool added = f.add();
    if (*c.refusedBy) {
      EXPECT_FALSE(added);
      EXPECT_EQ(f.errorCode(), rt::err::DuplicateKey);
      ASSERT_GE(f.failedKey(), 0);
      // failedKey() is an index into the layout's keys, so it is checked for being negative before
      // it is used. Prefix and name together give the qualified form, such as "CUS:KeyCustNumber".
      EXPECT_EQ(c.fm.layout().prefix + ":" + c.fm.layout().keys[size_t(f.failedKey())].name, c.refusedBy);
    } else {
      EXPECT_TRUE(added) << f.errorText();
    }
    // A refused record must leave nothing behind: one record stays, against two when the second is
    // taken.
    EXPECT_EQ(f.records(), added ? 2 : 1);
    c.fm.closeAll();
  }
}

TEST_F(InvoiceFilesTest, ASecondProductWithTheSameSkuIsRefusedWithTheKeysName) {
  addProduct(1, "A-100");
  Level l = Level::Benign;
  // prime() gives the new product number 2, so the product number cannot collide and the SKU is
  // the one key left to refuse the record.
  run([&] {
    inv::products().prime();
    PRO.ProductSKU = "A-100";
    l = inv::products().insert();
  });
  EXPECT_EQ(answered(ui::Ok), "Duplicate Key Error / Adding this record creates a duplicate entry for the key: PRO:KeyProductSKU");
  user.settle();
  EXPECT_EQ(l, Level::Notify);
  // After the refused insert the primed record is still pending. Cancelling it gives it up, and
  // only the first product remains.
  inv::products().cancelPrimed();
  EXPECT_EQ(count(inv::products()), 1);
}

// A new record starts empty but for its defaults and its numbers, whatever
// the buffer held before.
TEST_F(InvoiceFilesTest, NewRecordsStartWithTheirDefaults) {
  // The defaults take their date from rt::today(), so this has to be the day the clock shows
  // during the test.
  const int64_t today = rt::dayNumber(2024, 3, 1);
  struct Case {
    rt::FileManager& fm;
    std::vector<std::pair<const char*, std::string>> set;  // every field not listed is empty or zero
  };
  const Case cases[] = {
      {inv::customers(), {{"CUS:CustNumber", "1"}, {"CUS:State", "FL"}}},
      {inv::orders(), {{"ORD:CustNumber", "4"}, {"ORD:OrderNumber", "1"}, {"ORD:InvoiceNumber", "1"},
                       {"ORD:OrderDate", std::to_string(today)}, {"ORD:ShipState", "FL"}}},
      {inv::detail(), {{"DTL:CustNumber", "4"}, {"DTL:OrderNumber", "2"}, {"DTL:LineNumber", "1"}}},
      {inv::products(), {{"PRO:ProductNumber", "1"}}},
      {inv::invHist(), {{"INV:Date", std::to_string(today)}}},
      {inv::company(), {}},
      {inv::states(), {}},
  };
  for (const Case& c : cases) {
    const rt::Layout& l = c.fm.layout();
    SCOPED_TRACE(l.label);
    // The buffer is filled with a byte that is neither blank nor zero, so a field that prime()
    // forgets to clear cannot pass for an empty one.
    std::memset(c.fm.buffer(), '7', l.size);  // left over from elsewhere
    // The parent a line or an order is numbered within stays.
    ORD.CustNumber = 4;
    // The parents are set after the fill, which would otherwise overwrite them. A line is numbered
    // within customer 4 and order 2, and prime() has to keep both.
    DTL.CustNumber = 4;
    DTL.OrderNumber = 2;
    ASSERT_EQ(c.fm.prime(), Level::Benign);
    for (const rt::FieldDesc& f : l.fields) {
      std::string expected = rt::isNumeric(f.type) ? "0" : "";
      // The position of `f` comes from its address within l.fields, so the loop must bind a
      // reference: a copy would have an address outside the vector.
      for (auto& [name, value] : c.set)
        if (l.fieldIndex(name) == int(&f - l.fields.data())) expected = value;
      if (rt::isNumeric(f.type))
        EXPECT_EQ(rt::fieldNumber(l, f, c.fm.buffer()).str(), expected) << l.qualified(f);
      else
        EXPECT_EQ(rt::fieldText(l, f, c.fm.buffer()), expected) << l.qualified(f);
    }
    // The record was only primed, never inserted, so it is given up before the next case.
    c.fm.cancelPrimed();
  }
}

// Every field check in its full form (the message) and its quiet form (the
// level only); the checks that look a record up leave that file's buffer
// as it was.
TEST_F(InvoiceFilesTest, FieldChecksFullAndQuiet) {
  // These are the records the passing cases look up: states FL and GA, product 3 and customer 5.
  // The failing cases use values next to them, such as product 4 and customer 6.
  addState("FL", "Florida");
  addState("GA", "Georgia");
  addProduct(3, "P3");
  addCustomer(5, "Smith");
  const std::string notIn = "Field contents error / The value of ";
  // Field numbers count from 1 in layout order: the line number of a detail record is 3, after
  // customer and order.
  struct Case {
    rt::FileManager& fm;
    int fieldNo;
    std::function<void()> set;
    std::string message;  // "" when the value passes
  };
  const Case cases[] = {
      {inv::customers(), 9, [] { CUS.State = "FL"; }, ""},
      {inv::customers(), 9, [] { CUS.State = "TX"; }, notIn + "Customer's State must be found in the States file."},
      {inv::customers(), 9, [] { CUS.State = "fl"; }, notIn + "Customer's State must be found in the States file."},
      {inv::orders(), 1, [] { ORD.CustNumber = 5; }, ""},
      {inv::orders(), 1, [] { ORD.CustNumber = 6; },
       notIn + "Customer's Identification Number must be found in the Customers file."},
      {inv::orders(), 11, [] { ORD.ShipState = "GA"; }, ""},
      {inv::orders(), 11, [] { ORD.ShipState = "  "; }, notIn + "State to ship to must be found in the States file."},
      {inv::detail(), 3, [] { DTL.LineNumber = 1; }, ""},
      {inv::detail(), 3, [] { DTL.LineNumber = 32767; }, ""},
      {inv::detail(), 3, [] { DTL.LineNumber = 0; },
       "Range Error / The value of Line number must be in range 1 .. 99999.99."},
      {inv::detail(), 3, [] { DTL.LineNumber = -1; },
       "Range Error / The value of Line number must be in range 1 .. 99999.99."},
      {inv::detail(), 4, [] { DTL.ProductNumber = 3; }, ""},
      {inv::detail(), 4, [] { DTL.ProductNumber = 4; },
       notIn + "Product Identification Number must be found in the Products file."},
      {inv::detail(), 5, [] { DTL.QuantityOrdered = 1; }, ""},
      {inv::detail(), 5, [] { DTL.QuantityOrdered = 99999; }, ""},
      {inv::detail(), 5, [] { DTL.QuantityOrdered = 0; },
       "Range Error / The value of Quantity of product ordered must be in range 1 .. 99999."},
      {inv::detail(), 5, [] { DTL.QuantityOrdered = rt::Dec::parse("0.99"); },
       "Range Error / The value of Quantity of product ordered must be in range 1 .. 99999."},
      {inv::detail(), 5, [] { DTL.QuantityOrdered = rt::Dec::parse("99999.01"); },
       "Range Error / The value of Quantity of product ordered must be in range 1 .. 99999."},
      {inv::invHist(), 3, [] { INV.ProductNumber = 3; }, ""},
      {inv::invHist(), 3, [] { INV.ProductNumber = 0; },
       notIn + "Product Identification Number must be found in the Products file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fm.layout().label + " field " + std::to_string(c.fieldNo) + ": " + c.message);
    // What other windows show of the looked-up files.
    STA.StateCode = "ZZ", STA.Name = "shown elsewhere";
    PRO.ProductNumber = 77, PRO.Description = "shown elsewhere";
    CUS.CustNumber = 88, CUS.LastName = "shown elsewhere";
    // The copies are taken after the marker values went in and before the check runs, so a lookup
    // that leaves its own find in a buffer shows as a difference.
    const std::string sta = inv::states().saveBuffer(), pro = inv::products().saveBuffer();
    const std::string cus = inv::customers().saveBuffer();
    // Both start at a level that no case expects, so a check that never ran cannot pass.
    Level quiet = Level::Fatal, full = Level::Fatal;
    run([&] {
      c.set();
      // The quiet check goes first and must come back without waiting. Its failure has to give the
      // same level as the full check.
      quiet = c.fm.validateField(c.fieldNo, true);
      full = c.fm.validateField(c.fieldNo, false);
    });
    Level expected = c.message.empty() ? Level::Benign : Level::Notify;
    EXPECT_EQ(quiet, c.message.empty() ? Level::Benign : Level::Notify);  // and no message before the full one
    if (!c.message.empty()) {
      EXPECT_EQ(answered(ui::Ok), c.message);
      user.settle();
    }
    EXPECT_EQ(full, expected);
    EXPECT_TRUE(ui.dialogs().empty());
    EXPECT_EQ(inv::states().saveBuffer(), sta);
    EXPECT_EQ(inv::products().saveBuffer(), pro);
    // The customer cases set CUS.State themselves, so that buffer differs from its copy for a good
    // reason and is left out.
    if (&c.fm != &inv::customers()) {
      EXPECT_EQ(inv::customers().saveBuffer(), cus);
    }
  }
}

// Insert and update check every field in field order and stop at the first
// failure; nothing is written then.
TEST_F(InvoiceFilesTest, AFailingCheckStopsTheWrite) {
  addState("FL");
  addCustomer(1);
  addProduct(3, "P3");
  Level l = Level::Benign;
  // The lookup of field 4 fails before field 5 is reached. One answer is therefore enough to let
  // insert() return, and a second message would keep it waiting.
  run([&] {
    DTL = {};
    DTL.CustNumber = 1, DTL.OrderNumber = 1, DTL.LineNumber = 1;
    DTL.ProductNumber = 4;      // field 4 fails
    DTL.QuantityOrdered = 0;    // and field 5: only the first is shown
    l = inv::detail().insert();
  });
  EXPECT_EQ(answered(ui::Ok), "Field contents error / The value of Product Identification Number must be found in the Products file.");
  user.settle();
  EXPECT_EQ(l, Level::Notify);
  EXPECT_EQ(count(inv::detail()), 0);

  // An update of a customer to an unknown state leaves the record as it was.
  run([&] {
    // The record is fetched first, so the update starts from stored values and only the state and
    // the name differ.
    CUS.CustNumber = 1;
    ASSERT_EQ(inv::customers().fetch("CUS:KeyCustNumber"), Level::Benign);
    CUS.State = "XX";
    CUS.LastName = "Changed";
    l = inv::customers().update();
  });
  EXPECT_EQ(answered(ui::Ok), "Field contents error / The value of Customer's State must be found in the States file.");
  user.settle();
  EXPECT_EQ(l, Level::Notify);
  // The buffer may still hold the refused values, so the record is read from the file again. The
  // name proves that the valid change was not written without the invalid one.
  CUS.CustNumber = 1;
  ASSERT_EQ(inv::customers().fetch("CUS:KeyCustNumber"), Level::Benign);
  EXPECT_EQ(CUS.LastName.str(), "Smith");
  EXPECT_EQ(CUS.State.str(), "FL");
}

struct InvoiceRelationTest : InvoiceFilesTest {
  // Customer 1 has order 1 with three lines and order 2 with one; customer 2 has none. The second
  // order and the history record are there to show what a delete must leave alone.
  void SetUp() override {
    addState("FL");
    addProduct(1, "P1");
    addCustomer(1, "With orders");
    addCustomer(2, "Without");
    addOrder(1, 1, 1);
    for (int i = 1; i <= 3; ++i) addLine(1, 1, i);
    addOrder(1, 2, 2);
    addLine(1, 2, 1);
    INV = {};
    INV.ProductNumber = 1;
    ASSERT_TRUE(inv::invHist().file().add());
  }
  // The line numbers of one order.
  std::vector<int> lines(int cust, int order) {
    std::vector<int> out;
    rt::File& f = inv::detail().file();
    // The whole file is read in key order and filtered, so the numbers come out ascending. The
    // reading overwrites the DTL buffer.
    f.set("DTL:KeyDetails");
    while (f.next())
      if (DTL.CustNumber == cust && DTL.OrderNumber == order) out.push_back(int(DTL.LineNumber));
    return out;
  }
  // The started thread writes this, so it is a member and outlives the helper that started it.
  // Read it after settle() when a message is expected.
  Level result = Level::Fatal;
  void removeCustomer(int no) {
    // The number is captured by value because run() can return while the delete is still waiting
    // at a message; a reference to the parameter would dangle by then.
    run([this, no] {
      CUS.CustNumber = no;
      ASSERT_EQ(inv::customers().fetch("CUS:KeyCustNumber"), Level::Benign);
      result = inv::customersRel().remove();
    });
  }
  void removeOrder(int cust, int no) {
    run([this, cust, no] {
      ORD.CustNumber = cust;
      ORD.OrderNumber = no;
      // A failed fetch leaves the lambda before the delete, and `result` keeps its earlier value.
      // Both key fields must be set, since the order number alone does not identify an order.
      ASSERT_EQ(inv::orders().fetch("ORD:KeyCustOrderNumber"), Level::Benign);
      result = inv::ordersRel().remove();
    });
  }
};

TEST_F(InvoiceRelationTest, ACustomerWithOrdersIsNotDeleted) {
  removeCustomer(1);
  // The message shows the disk name because Orders is declared without a display name.
  EXPECT_EQ(answered(ui::Ok),
            "Referential Integrity Delete Error / This record is referenced from the file Orders.qzl. This record "
            "cannot be deleted while these references exist.");
  user.settle();
  EXPECT_EQ(result, Level::Notify);
  EXPECT_EQ(count(inv::customers()), 2);
  EXPECT_EQ(count(inv::orders()), 2);

  // Customer 2 has no orders, so the same restriction lets the delete through without asking
  // anything.
  removeCustomer(2);
  EXPECT_TRUE(ui.dialogs().empty());
  EXPECT_EQ(result, Level::Benign);
  EXPECT_EQ(count(inv::customers()), 1);
}

TEST_F(InvoiceRelationTest, AnOrderIsDeletedWithAllItsLinesAndNothingElse) {
  removeOrder(1, 1);
  EXPECT_TRUE(ui.dialogs().empty());
  EXPECT_EQ(result, Level::Benign);
  EXPECT_EQ(count(inv::orders()), 1);
  EXPECT_EQ(lines(1, 1), std::vector<int>{});
  EXPECT_EQ(lines(1, 2), std::vector<int>{1});
  EXPECT_EQ(count(inv::products()), 1);
  EXPECT_EQ(count(inv::invHist()), 1);
}

TEST_F(InvoiceRelationTest, ACascadeWhoseLineDeleteFailsDeletesNothing) {
  // Only Detail is opened read-only; Orders can still be written. The order must survive all the
  // same, so a failing line has to stop or undo the order's own delete as well.
  inv::detail().closeAll();
  inv::detail().openMode(rt::ReadOnlyDenyNone);  // every delete of a line fails
  ASSERT_EQ(inv::detail().open(), Level::Benign);
  removeOrder(1, 1);
  EXPECT_EQ(answered(ui::Ok), "Record was not deleted / An error (" + std::string(rt::errorTextOf(rt::err::AccessDenied)) +
                                 ") was experienced when deleting a record from the Detail file.");
  user.settle();
  EXPECT_EQ(result, Level::Notify);
  EXPECT_EQ(count(inv::orders()), 2);
  EXPECT_EQ(lines(1, 1), (std::vector<int>{1, 2, 3}));
}

// A delete whose transaction cannot be framed (another one is under way)
// says so and deletes nothing.
TEST_F(InvoiceRelationTest, ADeleteThatCannotFrameItsTransactionDeletesNothing) {
  // The transaction is on States, which the delete does not touch: it is the open transaction
  // itself that stands in the way, not a shared file.
  ASSERT_TRUE(rt::beginTransaction({&inv::states().file()}));
  removeOrder(1, 1);
  const auto& m = user.message();
  EXPECT_EQ(m.caption, "Transaction cancelled");
  // rfind(text, 0) == 0 tests how the string begins. The error between the two fixed parts is left
  // open, so the test does not depend on its wording.
  EXPECT_EQ(m.text.rfind("Error: (", 0), 0u) << m.text;
  EXPECT_NE(m.text.find(") attempting to frame the transaction on Orders.qzl."), std::string::npos) << m.text;
  user.answer(ui::Ok);
  user.settle();
  // The refused delete must not have ended the transaction that was already open, so rolling it
  // back still succeeds. It is closed before the files are counted.
  EXPECT_TRUE(rt::rollbackTransaction());
  EXPECT_EQ(result, Level::Notify);
  EXPECT_EQ(count(inv::orders()), 2);
  EXPECT_EQ(lines(1, 1), (std::vector<int>{1, 2, 3}));
}

// Two windows (threads) hold the same customer; the second to write finds
// it changed and gets it read again. Another program's change counts alike.
TEST_F(InvoiceFilesTest, AnUpdateOverAnotherStationsChangeIsRefused) {
  addState("FL");
  addCustomer(1, "First");
  // Both rounds use the same customer, so the first must leave the record with the name it began
  // with; the last update of the loop sees to that.
  for (bool otherProgram : {false, true}) {
    SCOPED_TRACE(otherProgram ? "another program" : "another thread");
    rt::HeldRecord mine;
    Level result = Level::Fatal;
    run([&] {
      CUS.CustNumber = 1;
      inv::customers().fetch("CUS:KeyCustNumber");
      // held() keeps what this window read, apart from the shared buffer, so that update(mine) can
      // tell whether the stored record has changed since.
      mine = inv::customers().held();
      // The message holds A between its read and its write. B's whole change falls into that gap,
      // which makes the order of events the same on every run.
      ui::message("A reads and waits");
      CUS.LastName = "A's name";
      result = inv::customers().update(mine);
    });
    if (otherProgram) {
      // A forked process has only the thread that called fork(), so the child must not wait for
      // the threads of the test. It reports through its exit status, as a failed expectation there
      // would not reach the parent.
      pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        // The other program: its own file object on the same disk file.
        inv::CustomersRec other;
        // A file object and a record of its own keep the child off the managers and buffers it
        // inherited.
        rt::File station(inv::customersLayout(), &other);
        bool ok = station.open(rt::ReadWriteDenyNone);
        other.CustNumber = 1;
        ok = ok && station.get("CUS:KeyCustNumber");
        other.LastName = "B's name";
        // Each step runs only if the ones before it succeeded. The file is closed before leaving,
        // because _exit() runs no destructors and nothing would close it later.
        ok = ok && station.put() && station.close();
        ::_exit(ok ? 0 : 1);
      }
      int status = 0;
      // The parent waits for the child to end, so B's change is complete before A is allowed to go
      // on.
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    } else {
      run([&] {
        CUS.CustNumber = 1;
        inv::customers().fetch("CUS:KeyCustNumber");
        CUS.LastName = "B's name";
        EXPECT_EQ(inv::customers().update(), Level::Benign);
      });
    }
    // Only now does A leave its message and try to write, with a record that B has changed since A
    // read it.
    user.answer(ui::Ok, "A reads");
    EXPECT_EQ(answered(ui::Ok), "Record Was Not Updated / This record was changed by another station.");
    user.settle();
    EXPECT_EQ(result, Level::Notify);
    EXPECT_EQ(CUS.LastName.str(), "B's name");  // read again

    // The same `mine` is accepted now, so the refused update has brought it up to date with the
    // record read again. Without that, every retry would be refused too.
    run([&] {
      CUS.LastName = "First";
      result = inv::customers().update(mine);
    });
    EXPECT_EQ(result, Level::Benign);
  }
}


// A missing file is created; one that cannot be created, or opened, is
// reported under the file's display name and the program goes on.
TEST_F(InvoiceFilesTest, FilesThatCannotBeCreatedOrOpenedAreReported) {
  // Closes the managers' files before the disk files are replaced beneath them, and again before
  // the working directory changes.
  auto closeAll = [] {
    for (rt::FileManager* f : inv::fileManagers()) f->closeAll();
  };
  closeAll();
  std::filesystem::remove("PRODUCTS.qzl");
  { std::ofstream("CUSTOMER.qzl") << "not a data file, nor ever was one; long enough to look like a header"; }
  // Each level starts at the opposite of what is expected, so an open that was never reached shows
  // up.
  Level created = Level::Fatal, broken = Level::Benign, orders = Level::Fatal;
  run([&] {
    created = inv::products().open();
    broken = inv::customers().open();
    // This open comes after the broken one and is reached only once the message is answered; it
    // shows that one bad file does not stop the next.
    orders = inv::orders().open();
  });
  const auto& m = user.message();
  EXPECT_EQ(m.caption, "File Access Error");
  EXPECT_EQ(m.text.rfind("File (Customers) could not be opened.  Error: ", 0), 0u) << m.text;
  user.answer(ui::Ok);
  user.settle();
  EXPECT_EQ(created, Level::Benign);
  EXPECT_TRUE(std::filesystem::exists("PRODUCTS.qzl"));
  EXPECT_EQ(broken, Level::Fatal);
  EXPECT_EQ(orders, Level::Benign);
  closeAll();

  // A working directory that is gone: nothing can be created there.
  std::filesystem::create_directory("gone");
  std::filesystem::current_path("gone");
  // The working directory is now "gone" itself, so it has to be removed by its full path: the
  // relative name would be looked for inside it.
  std::filesystem::remove(dir / "gone");
  run([&] { created = inv::states().open(); });
  const auto& c = user.message();
  EXPECT_EQ(c.caption, "File Creation Error");
  EXPECT_EQ(c.text.rfind("Error: (", 0), 0u) << c.text;
  EXPECT_NE(c.text.find(") creating States."), std::string::npos) << c.text;
  user.answer(ui::Ok);
  user.settle();
  // Here the message is about creating, not opening: the file is missing, so the manager tries to
  // create it, and that is what fails.
  EXPECT_EQ(created, Level::Fatal);
  // Going back restores a working directory that exists; relative file names would fail for
  // whatever runs afterwards.
  std::filesystem::current_path(dir);
}

}  // namespace
