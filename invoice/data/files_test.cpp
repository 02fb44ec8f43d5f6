// The invoice files' rules on the class library: numbering, keys,
// defaults, field checks, relations and change detection.
#include "invoice/data/test_support.h"

#include "runtime/files/errors.h"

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
  EXPECT_EQ(fm.prime(), Level::Benign);
  int64_t no = rt::fieldNumber(fm.layout(), fm.layout().field(numberField), fm.buffer()).toInt64();
  fill();
  EXPECT_EQ(fm.insert(), Level::Benign);
  return no;
}

TEST_F(InvoiceFilesTest, NumberingRunsOverItsFileOrWithinItsParent) {
  addState("FL");
  addProduct(90, "P90");
  auto customer = [&] { return primeAndInsert(inv::customers(), [] { CUS.LastName = "C"; }, "CUS:CustNumber"); };
  EXPECT_EQ(customer(), 1);
  EXPECT_EQ(customer(), 2);
  EXPECT_EQ(customer(), 3);

  // Orders: the order number counts within the customer, the invoice number
  // over all orders.
  auto order = [&](int cust) {
    ORD.CustNumber = cust;
    EXPECT_EQ(inv::orders().prime(), Level::Benign);
    EXPECT_EQ(int(ORD.CustNumber), cust);
    std::pair<int, int> got{int(ORD.OrderNumber), int(ORD.InvoiceNumber)};
    EXPECT_EQ(inv::orders().insert(), Level::Benign);
    return got;
  };
  EXPECT_EQ(order(2), std::make_pair(1, 1));
  EXPECT_EQ(order(2), std::make_pair(2, 2));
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
  ORD.OrderNumber = 3;
  ASSERT_EQ(inv::orders().fetch("ORD:KeyCustOrderNumber"), Level::Benign);
  ASSERT_EQ(inv::orders().remove(), Level::Benign);
  EXPECT_EQ(order(2), std::make_pair(3, 5));

  // Products over the file, starting at one past the highest.
  EXPECT_EQ(primeAndInsert(inv::products(), [] { PRO.ProductSKU = "NEW"; }, "PRO:ProductNumber"), 91);
}

TEST_F(InvoiceFilesTest, NumberingThatKeepsFailingAsksToTryAgain) {
  inv::customers().closeAll();
  inv::customers().openMode(rt::ReadOnlyDenyNone);  // every add fails
  ASSERT_EQ(inv::customers().open(), Level::Benign);
  Level result = Level::Benign;
  run([&] { result = inv::customers().prime(); });
  const std::string expected = "Auto Increment Error / Attempts to automatically number this record have failed.  Error: " +
                               std::string(rt::errorTextOf(rt::err::AccessDenied)) + ". Try Again?";
  EXPECT_EQ(answered(ui::Yes), expected);  // three more tries, failing again
  EXPECT_EQ(answered(ui::No), expected);
  user.settle();
  EXPECT_EQ(result, Level::Cancel);
  EXPECT_EQ(count(inv::customers()), 0);
  inv::customers().closeAll();
  inv::customers().openMode(rt::ReadWriteDenyNone);
}

}  // namespace
