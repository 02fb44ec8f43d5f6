// Test fixture for order entry: the invoice test fixture with one state,
// customer 1 with order 1, and products with their prices, stocks and
// costs; helpers that read a file as it lies on disk and that drive the
// line form and the product pick list as a user does.
#pragma once

#include "invoice/data/test_support.h"
#include "invoice/orders/lines.h"
#include "runtime/files/file.h"
#include "runtime/ui/request.h"

#include <string>
#include <vector>

namespace inv::testing {

using rt::ui::headless::UserWindow;

// Every record of a file in record order, read through a File of its own
// (the program's buffers and reading places stay as they are).
template <class Rec>
std::vector<Rec> records(const rt::Layout& l, const std::string& name) {
  Rec r{};
  rt::File f(l, &r, rt::Driver::Native, name);
  std::vector<Rec> out;
  if (!f.open(rt::ReadOnlyDenyNone)) {
    ADD_FAILURE() << name << ": " << f.errorText();
    return out;
  }
  f.setRecordOrder();
  while (f.next()) out.push_back(r);
  return out;
}

inline std::string str(const rt::Dec& d) { return d.str(); }

inline std::string trimmed(std::string s) {
  s.erase(0, s.find_first_not_of(' '));
  return s;
}
// An entry's text without the blanks that right-align a number.
inline std::string shown(const UserWindow& w, const char* control) { return trimmed(w.text(control)); }
// The cells of a list's row (1..), likewise.
inline std::vector<std::string> cells(const UserWindow& w, size_t row, const char* list = "?BROWSE:1") {
  std::vector<std::string> out;
  for (const auto& c : w.rows(list).at(row - 1).cells) out.push_back(trimmed(c));
  return out;
}

struct EntryTest : InvoiceTest {
  EntryTest() {
    addState("FL", "Florida");
    addCustomer(1, "Smith");
    addOrder(1, 1, 1);
  }

  void product(int no, const char* sku, const char* description, const char* price, const char* stock,
               const char* cost = "1.00") {
    PRO = {};
    PRO.ProductNumber = no;
    PRO.ProductSKU = sku;
    PRO.Description = description;
    PRO.Price = rt::Dec::parse(price);
    PRO.QuantityInStock = rt::Dec::parse(stock);
    PRO.Cost = rt::Dec::parse(cost);
    ASSERT_TRUE(products().file().add()) << products().file().errorText();
  }

  std::vector<ProductsRec> productRecs() { return records<ProductsRec>(productsLayout(), "PRODUCTS.qzl"); }
  std::vector<DetailRec> lineRecs() { return records<DetailRec>(detailLayout(), "DETAIL.qzl"); }
  std::vector<InvHistRec> historyRecs() { return records<InvHistRec>(invHistLayout(), "INVHIST.qzl"); }

  std::string stockOf(int no) {
    for (const auto& p : productRecs())
      if (int64_t(p.ProductNumber) == no) return str(p.QuantityInStock);
    return "none";
  }
  // "Sale -2 6 New purchase" per record, in record order.
  std::vector<std::string> history() {
    std::vector<std::string> out;
    for (const auto& h : historyRecs())
      out.push_back(h.TransType.str() + " " + std::to_string(int64_t(h.ProductNumber)) + " " + str(h.Quantity) + " " +
                    str(h.Cost) + " " + h.Notes.str());
    return out;
  }

  // Starts the line form with a request on a line of order 1 of customer 1
  // (for change, delete and view: the line of that number, read first).
  void startLine(rt::Request r, int line = 0) {
    DTL = {};
    DTL.CustNumber = 1;
    DTL.OrderNumber = 1;
    if (line) {
      DTL.LineNumber = line;
      ASSERT_EQ(detail().fetch("DTL:KeyDetails"), rt::Level::Benign);
    }
    rt::globalRequest = r;
    rt::ui::start(UpdateDetail);
  }

  // In the pick list now open: the product of that description.
  void pick(const std::string& description) {
    auto p = user.waitForWindow("Select a Product");
    const auto& rows = p.rows("?BROWSE:1");
    for (size_t i = 0; i < rows.size(); ++i)
      if (trimmed(rows[i].cells.at(0)) == description) {
        p.doubleClick("?BROWSE:1", i + 1);
        return;
      }
    user.fail("no product " + description + " in the pick list");
  }

  // A new line: the pick list opens at once; then quantity and rates.
  UserWindow newLine(const std::string& description, const char* qty, const char* tax = "", const char* discount = "") {
    startLine(rt::Request::Insert);
    pick(description);
    auto f = user.waitForWindow("Adding a Detail Record");
    if (*qty) f.type("?DTL:QUANTITYORDERED", qty);
    if (*tax) f.type("?DTL:TAXRATE", tax);
    if (*discount) f.type("?DTL:DISCOUNTRATE", discount);
    return f;
  }

  // OK on a new line, and No to adding another.
  void save(UserWindow& f) {
    f.press("?OK");
    EXPECT_EQ(answered(rt::ui::No), "Record Added / This record has been added to the file. Do you want to add another record?");
    user.waitForClose("Adding a Detail Record");
  }
};

}  // namespace inv::testing
