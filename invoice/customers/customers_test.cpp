// The customer browse, the customer form and the states pick list, driven
// by the scripted user on a few customers.
#include "invoice/customers/customers.h"

#include "invoice/data/test_support.h"
#include "invoice/orders/orders.h"
#include "runtime/ui/request.h"

#include <gtest/gtest.h>

#include <cctype>

namespace inv::testing {
namespace {

using rt::ui::No;
using rt::ui::Ok;
using rt::ui::Yes;
using rt::ui::headless::UserWindow;
using Strings = std::vector<std::string>;

// The customer, orders and state windows all give their list this name, so one constant serves the
// three.
constexpr const char* kList = "?BROWSE:1";

// The customers are chosen to sort differently on each tab, to mix upper and lower case (smythe,
// acorn), and to include an empty company and a nine-digit zip code.
struct Customers : InvoiceTest {
  Customers() {
    addState("FL", "Florida");
    addState("GA", "Georgia");
    addState("NY", "New York");
    customer(1, "Ann", "Smith", "Acme", "Miami", "FL", "33101", "3055551234");
    customer(2, "Bob", "smythe", "Bolt Co", "Atlanta", "GA", "30301");
    customer(3, "Cy", "Jones", "acorn", "Albany", "NY", "12201-1234");
    customer(4, "Di", "Small", "", "Tampa", "FL", "33601");
    addOrder(3, 1, 1);  // Jones has an order
  }
  // Numbers are given by hand so that tests can fetch by them. ASSERT_TRUE needs a function that
  // returns void, so it could not stand in the constructor itself.
  void customer(int no, const char* first, const char* last, const char* company, const char* city, const char* state,
                const char* zip, const char* phone = "") {
    // Clears the fields not set below, which would otherwise carry over from the record added
    // before.
    CUS = {};
    CUS.CustNumber = no;
    CUS.FirstName = first;
    CUS.LastName = last;
    CUS.Company = company;
    CUS.Address1 = std::string(city) + " Road 1";
    CUS.City = city;
    CUS.State = state;
    CUS.ZipCode = zip;
    CUS.PhoneNumber = phone;
    ASSERT_TRUE(customers().file().add()) << customers().file().errorText();
  }
  // Returns once the window is up, so a test can act on it at once.
  UserWindow browse() {
    rt::ui::start(BrowseCustomers);
    return user.waitForWindow("Browse Customers");
  }
  // c counts from 0 in the order the columns were declared: 2 is the last name in the customer
  // list. at() throws if a row has fewer cells.
  static Strings column(const UserWindow& w, size_t c, const char* list = kList) {
    Strings out;
    for (const auto& r : w.rows(list)) out.push_back(r.cells.at(c));
    return out;
  }
  // Keys typed in the list: letters as typed, '\b' Backspace.
  static void keys(UserWindow& w, std::string_view typed) {
    // A letter's key code is its capital, and Shift marks a typed capital: 's' goes as S, 'S' as S
    // with Shift. Digits pass through toupper unchanged. The casts keep negative char values out
    // of the character functions.
    for (char c : typed) {
      int code = c == '\b' ? rt::ui::key::Backspace
                 : std::isupper(static_cast<unsigned char>(c)) ? (c | rt::ui::key::Shift)
                                                                : std::toupper(static_cast<unsigned char>(c));
      w.key(code, kList);
    }
  }
  int64_t customerCount() { return count(customers()); }
};

// Typed text adds up in the locator: "sm" and then "i" filter on "smi", and three Backspaces empty
// it and bring all rows back. Names and companies compare without case, so "sm" finds smythe, and
// acorn sorts between Acme and Bolt Co.
TEST_F(Customers, EachTabSortsAndItsLocatorFiltersOnTheKeysFirstField) {
  auto w = browse();
  EXPECT_EQ(column(w, 2), (Strings{"Jones", "Small", "Smith", "smythe"}));
  keys(w, "sm");
  EXPECT_EQ(column(w, 2), (Strings{"Small", "Smith", "smythe"}));
  EXPECT_EQ(w.text("?CUS:LASTNAME"), "sm");
  keys(w, "i");
  EXPECT_EQ(column(w, 2), (Strings{"Smith"}));
  keys(w, "\b\b\b");
  EXPECT_EQ(column(w, 2), (Strings{"Jones", "Small", "Smith", "smythe"}));
  w.type("?CUS:LASTNAME", "J");  // the entry replaces the text
  EXPECT_EQ(column(w, 2), (Strings{"Jones"}));

  // tab counts from 1, column from 0. all is the list before typing and filtered the list after
  // it; the typed text must also show in entry.
  struct Tab {
    int tab;
    const char* entry;
    const char* typed;
    size_t column;
    Strings all, filtered;
  };
  const Tab tabs[] = {
      {2, "?CUS:COMPANY", "ac", 3, {"", "Acme", "acorn", "Bolt Co"}, {"Acme", "acorn"}},
      {3, "?CUS:ZIPCODE", "33", 5, {"12201-1234", "30301", "33101", "33601"}, {"33101", "33601"}},
      // Codes compare as typed: the state key is not one without case.
      {4, "?CUS:STATE", "F", 4, {"FL", "FL", "GA", "NY"}, {"FL", "FL"}},
  };
  for (const Tab& t : tabs) {
    SCOPED_TRACE(t.entry);
    w.selectTab("?CURRENTTAB", t.tab);
    // The tab starts unfiltered, although the first one still holds its "J".
    EXPECT_EQ(column(w, t.column), t.all);
    keys(w, t.typed);
    EXPECT_EQ(column(w, t.column), t.filtered);
    EXPECT_EQ(w.text(t.entry), t.typed);
  }
  // Each tab keeps its own text.
  w.selectTab("?CURRENTTAB", 1);
  EXPECT_EQ(column(w, 2), (Strings{"Jones"}));
  w.close();
}

// Rows count from 1 in last-name order: Jones, Small, Smith, smythe. Choosing a row is enough to
// recompose the city line.
TEST_F(Customers, TheAddressBlockShowsTheHighlightedCustomer) {
  auto w = browse();
  w.chooseRow(kList, 3);  // Smith
  EXPECT_EQ(w.text("?CUS:ADDRESS1"), "Miami Road 1");
  EXPECT_EQ(w.text("?GLOT:CUSCSZ"), "Miami,  FL   33101");
  EXPECT_EQ(w.text("?CUS:PHONENUMBER"), "(305) 555-1234");
  w.chooseRow(kList, 1);  // Jones
  EXPECT_EQ(w.text("?GLOT:CUSCSZ"), "Albany,  NY   12201-1234");
  // An empty phone number shows as nothing, not as the bare brackets of its picture.
  EXPECT_EQ(w.text("?CUS:PHONENUMBER"), "");
  w.close();
}

// Smith gets orders 1 and 2 while Jones already has an order 1, so exactly two rows prove that the
// list is limited to the highlighted customer. Closing it must leave the highlight on row 3.
TEST_F(Customers, OrdersOpensTheOrdersOfTheHighlightedCustomer) {
  addOrder(1, 1, 2);
  addOrder(1, 2, 3);
  auto w = browse();
  w.chooseRow(kList, 3);  // Smith
  w.press("?BOBUTTON");
  auto o = user.waitForWindow("Browse Orders for a Customer");
  EXPECT_EQ(o.text("?GLOT:CUSTNAME"), "Ann   Smith");
  EXPECT_EQ(o.text("?CUS:CUSTNUMBER"), "0000001");
  EXPECT_EQ(column(o, 0), (Strings{"0000001", "0000002"}));
  o.close();
  user.waitForClose("Browse Orders for a Customer");
  EXPECT_EQ(w.value(kList), 3);
  w.close();
}

TEST_F(Customers, ANewCustomerStartsInFloridaWithTheNextNumberAndPicksAMissingState) {
  auto w = browse();
  w.press("?INSERT:3");
  auto f = user.waitForWindow("Adding a Customers Record");
  EXPECT_EQ(f.text("?CUS:STATE"), "FL");
  // These numbers follow from the order in which customerWindow() adds its controls; a control put
  // in between shifts all that come after it.
  EXPECT_EQ(f.info().desc.find("?CUS:COMPANY")->number, 4);
  EXPECT_EQ(f.info().desc.find("?CUS:PHONETYPE")->number, 26);
  EXPECT_EQ(f.info().desc.find("?CANCEL")->number, 29);
  f.type("?CUS:LASTNAME", "Newman");
  f.type("?CUS:ZIPCODE", "331011234");
  EXPECT_EQ(f.text("?CUS:ZIPCODE"), "33101-1234");
  f.type("?CUS:PHONENUMBER", "3055550000");
  EXPECT_EQ(f.text("?CUS:PHONENUMBER"), "(305) 555-0000");
  // A state not in States opens the pick list; cancelling keeps the focus.
  f.type("?CUS:STATE", "ZZ");
  auto s = user.waitForWindow("Select a State");
  s.close();
  // The cancelled pick makes fieldAccepted() return Notify, which holds the focus on the state.
  EXPECT_EQ(f.focus(), f.info().desc.find("?CUS:STATE")->number);
  f.press("?OK");  // accepting every field again asks again
  user.waitForWindow("Select a State").close();
  EXPECT_TRUE(f.isOpen());
  EXPECT_EQ(customerCount(), 5);  // the reserved record only
  // Picking one takes its code.
  f.type("?CUS:STATE", "Z");
  s = user.waitForWindow("Select a State");
  // The list runs FL, GA, NY, so row 2 is GA, which replaces the "Z" typed.
  s.doubleClick(kList, 2);  // GA
  EXPECT_EQ(f.text("?CUS:STATE"), "GA");
  f.chooseRow("?CUS:PHONETYPE", 2);
  f.press("?OK");
  EXPECT_EQ(answered(No), "Record Added / This record has been added to the file. Do you want to add another record?");
  user.waitForClose("Adding a Customers Record");
  // Customers 1 to 4 exist, so the new one is 5. Fetching by key reads the stored record back, so
  // the checks below see the file and not what the form left in the buffer.
  CUS.CustNumber = 5;
  ASSERT_EQ(customers().fetch("CUS:KeyCustNumber"), rt::Level::Benign);
  EXPECT_EQ(CUS.LastName.str(), "Newman");
  EXPECT_EQ(CUS.State.str(), "GA");
  // The zip code is stored with its dash, but the phone number as bare digits.
  EXPECT_EQ(CUS.ZipCode.str(), "33101-1234");
  EXPECT_EQ(CUS.PhoneNumber.str(), "3055550000");
  EXPECT_EQ(CUS.PhoneType.str(), "Work");
  w.close();
}

// The order added for Jones in the fixture blocks the delete even after Yes; Small has none and
// goes.
TEST_F(Customers, ACustomerWithOrdersCannotBeDeleted) {
  auto w = browse();
  w.chooseRow(kList, 1);  // Jones, with an order
  w.press("?DELETE:3");
  EXPECT_EQ(answered(Yes), "Confirm Delete / Are you sure you want to delete the highlighted record?");
  // 34 is the length of the expected title; the rest of the message is not compared.
  EXPECT_EQ(answered(Ok).substr(0, 34), "Referential Integrity Delete Error");
  EXPECT_EQ(customerCount(), 4);
  EXPECT_EQ(count(orders()), 1);
  w.chooseRow(kList, 2);  // Small, none
  w.press("?DELETE:3");
  answered(Yes);
  EXPECT_EQ(customerCount(), 3);
  EXPECT_EQ(column(w, 2), (Strings{"Jones", "Smith", "smythe"}));
  w.close();
}

TEST_F(Customers, ChangingKeepsTheNumberAndCancelAsksBeforeLosingChanges) {
  auto w = browse();
  w.doubleClick(kList, 3);  // Smith
  auto f = user.waitForWindow("Changing a Customers Record");
  f.type("?CUS:CITY", "Doral");
  f.press("?CANCEL");
  // Answering Cancel returns to the form with the edit intact: the second round saves "Doral"
  // without typing it again.
  EXPECT_EQ(answered(rt::ui::Cancel), "Save Record / Do you want to save the changes to this record?");
  EXPECT_TRUE(f.isOpen());
  f.press("?CANCEL");
  answered(Yes);  // saves
  user.waitForClose("Changing a Customers Record");
  // The browse recomposes the line once the form has closed, without a new row being chosen.
  EXPECT_EQ(w.text("?GLOT:CUSCSZ"), "Doral,  FL   33101");
  CUS.CustNumber = 1;
  ASSERT_EQ(customers().fetch("CUS:KeyCustNumber"), rt::Level::Benign);
  EXPECT_EQ(CUS.City.str(), "Doral");
  w.close();
}

TEST_F(Customers, StatesAreEditedInTheirRowsAndLocatedByTypedCodes) {
  STA.StateCode = "GA";
  std::optional<rt::Response> got;
  // The request is set and the response read inside the started code, right around the call. got
  // is captured by reference, so the test has to wait for it before it ends.
  rt::ui::start([&] {
    rt::globalRequest = rt::Request::Select;
    SelectStates();
    got = rt::globalResponse;
  });
  auto s = user.waitForWindow("Select a State");
  EXPECT_EQ(s.value(kList), 2);  // opens on the state in the buffer
  EXPECT_EQ(column(s, 0), (Strings{"FL", "GA", "NY"}));
  // This locator moves the highlight and keeps all rows, unlike the filters on the customer tabs.
  keys(s, "n");
  EXPECT_EQ(s.text("?STA:STATECODE"), "N");
  EXPECT_EQ(s.value(kList), 3);

  // Insert: a new row's cells, code then name; a duplicate code is refused.
  s.press("?INSERT:3");
  // The duplicate is refused only after the last cell is accepted. The row then stays in edit, so
  // both cells are typed again.
  s.type("?EIP:1", "GA");
  s.type("?EIP:2", "Again");
  EXPECT_EQ(answered(Ok).substr(0, 19), "Duplicate Key Error");
  s.type("?EIP:1", "AL");
  s.type("?EIP:2", "Alabama");
  // AL sorts to the top, which moves NY from row 3 to row 4 for the next step.
  EXPECT_EQ(column(s, 0), (Strings{"AL", "FL", "GA", "NY"}));
  // Change the highlighted row's name.
  s.chooseRow(kList, 4);
  s.press("?CHANGE:3");
  s.type("?EIP:1", "NY");
  s.type("?EIP:2", "Empire");
  EXPECT_EQ(column(s, 1), (Strings{"Alabama", "Florida", "Georgia", "Empire"}));
  // Delete asks first.
  s.chooseRow(kList, 1);
  s.press("?DELETE:3");
  EXPECT_EQ(answered(Yes), "Confirm Delete / Are you sure you want to delete the highlighted record?");
  EXPECT_EQ(column(s, 0), (Strings{"FL", "GA", "NY"}));
  EXPECT_EQ(count(states()), 3);
  // With AL gone again row 1 is FL, the code that must come back in STA.
  s.chooseRow(kList, 1);
  s.press("?SELECT:2");
  user.waitUntil([&] { return got.has_value(); }, "the pick to end");
  EXPECT_EQ(*got, rt::Response::Completed);
  EXPECT_EQ(STA.StateCode.str(), "FL");
}

}  // namespace
}  // namespace inv::testing
