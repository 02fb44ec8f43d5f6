/*
 * Runs the order windows: a browse of one customer's orders, with the lines, ship-to block and
 * totals of the highlighted order beneath it, and the form that adds or changes an order. Records
 * pass between browse, form and helpers in shared buffers (CUS, ORD, DTL, STA, GLOT) and not as
 * arguments, so CUS must hold the customer before BrowseOrders is called. When the highlight moves
 * to another order, the line list is limited to that order and filled again; after a line form it
 * is refreshed. Both paths end in adding up the totals, which are read from the stored lines
 * through orderTotals.
 */
#include "invoice/orders/orders.h"

#include "invoice/customers/customers.h"
#include "invoice/data/files.h"
#include "invoice/orders/lines.h"
#include "invoice/reports/print_invoice.h"
#include "runtime/app/browse.h"
#include "runtime/app/form.h"
#include "runtime/app/record_list.h"
#include "runtime/app/view.h"

#include <algorithm>
#include <string>

namespace inv {

namespace {

namespace ctl = rt::ui::ctl;
using rt::Dec;
using rt::Level;
using rt::Request;
using rt::ui::Align;
namespace nav = rt::ui::nav;

std::string yesNo(bool on) { return on ? "Yes" : "No"; }

// Totals wider than any order's lines add up to: up to 32767 lines of up
// to 999,999,999.99 each.
constexpr const char* kTotalPicture = "@n$-22.2";

// Two lists share one window. The base class runs the orders, whose buttons are named "?INSERT:3"
// and so on, while this class runs the lines in lines_ with the plain names "?INSERT", "?CHANGE"
// and "?DELETE". takeEvent uses these names and the focus to decide which list an event belongs
// to.
class OrdersBrowse : public rt::Browse {
 public:
  explicit OrdersBrowse(int64_t customer)
      : rt::Browse(ordersRel(), "BrowseOrders", "Browse Orders for a Customer"), lines_(detailRel(), "?LIST") {
    column("Order #", 35, "@n07", "ORD:OrderNumber")
        .column("Order Date", 40, "@d1", "ORD:OrderDate", Align::Right)
        .column("Shipped", 31, "@s3", [] { return yesNo(ORD.OrderShipped.v != 0); }, Align::Center)
        .column("Note", 320, "@s80", "ORD:OrderNote")
        .updateForm(UpdateOrders)
        .rows(6)
        .help("~BrowseOrdersforaCustomer");
    view().setOrder("ORD:KeyCustOrderNumber");
    // Equal lower and upper bounds keep the browse to this one customer for as long as it is open.
    view().limit("ORD:CustNumber", Dec(customer), Dec(customer));

    // The line stores only the product's number, so the description is read from the joined
    // product record.
    lines_.join(products(), "PRO:KeyProductNumber", {{"DTL:ProductNumber", "PRO:ProductNumber"}})
        .column("Description", 89, "@s35", "PRO:Description")
        .column("Quantity", 36, "@n9.2B", "DTL:QuantityOrdered", Align::Right)
        .column("Price", 33, "@n$10.2B", "DTL:Price", Align::Right)
        .column("Backorder", 37, "@s3", [] { return yesNo(DTL.BackOrdered.v != 0); }, Align::Center)
        .column("Tax Paid", 40, "@n$10.2B", "DTL:TaxPaid", Align::Right)
        .column("Discount", 40, "@n$10.2B", "DTL:Discount", Align::Right)
        .column("Total", 56, "@n$14.2B", "DTL:TotalCost", Align::Right)
        .updateForm(UpdateDetail, "?INSERT", "?CHANGE", "?DELETE")
        .rows(6);
    lines_.view().setOrder("DTL:KeyDetails");
    // The two rates on the Totals tab are bound to DTL and must be drawn again when another line
    // is highlighted. Until opened() has run there is no window to draw in.
    lines_.onHighlighted = [this] {
      if (shown_) shown_->display();
    };
    // Comes last because build() takes the width and height of the line list, which depend on the
    // columns and rows set above.
    build();
  }

 protected:
  // The order matters: shown_ lets the callbacks draw, attach ties the line list to the window,
  // and only then can followOrder fill it.
  void opened() override {
    shown_ = &win();
    lines_.attach(win());
    followOrder();
  }
  // GLOT.ShipCSZ is composed from ORD and does not follow it by itself, so it is made anew for
  // each record loaded.
  void rowLoaded() override { composeShipCSZ(); }
  void highlighted() override {
    composeShipCSZ();
    if (shown_) followOrder();
  }

  // Returns true for an event dealt with here; false leaves it to the base class. The double click
  // is tested before lines_.handle so that it opens the change form on the row clicked.
  bool takeEvent(const rt::ui::Event& e) override {
    using K = rt::ui::EventKind;
    rt::ui::Window& w = win();
    const int lineList = w.number("?LIST");
    // The order buttons: the browse's own, then the lines follow again.
    struct OrderButton {
      const char* name;
      Request r;
    };
    if (e.accepted("?PRINTINVOICE")) {
      if (page().current()) PrintInvoice();  // the highlighted order, in ORD
      return true;
    }
    for (auto [button, r] : {OrderButton{"?INSERT:3", Request::Insert}, OrderButton{"?CHANGE:3", Request::Change},
                             OrderButton{"?DELETE:3", Request::Delete}})
      if (e.accepted(button)) {
        // The form may have added, changed or removed the highlighted order, so the lines and
        // totals are fitted to whichever order is current afterwards.
        ask(r);
        followOrder();
        return true;
      }
    const bool onLines = e.control == lineList || e.accepted("?INSERT") || e.accepted("?CHANGE") || e.accepted("?DELETE");
    if (onLines && e.control == lineList && e.kind == K::DoubleClick) {
      // The event counts rows from 1 and the page from 0, so a double click on the third row
      // selects index 2. A value below 1 leaves the selection where it was.
      if (e.value >= 1) lines_.page().select(size_t(e.value - 1));
      lines_.ask(Request::Change);
      afterLineForm();
      return true;
    }
    if (onLines && lines_.handle(e)) {
      // Only a pressed button can have changed a line. Other events of the list, such as moving in
      // it, need no new totals.
      if (e.kind == K::Accepted) afterLineForm();
      return true;
    }
    // The frame's navigation buttons act on the list that has the focus.
    if (e.kind == K::Accepted && rt::ui::isNavigation(e.control) && w.focused() == lineList) {
      // With the focus elsewhere these buttons fall through to the base class and act on the
      // orders. Plain movement returns from the default case without a refresh, since no line has
      // changed.
      switch (e.control) {
        case nav::Insert: lines_.ask(Request::Insert); break;
        case nav::Change: lines_.ask(Request::Change); break;
        case nav::Delete: lines_.ask(Request::Delete); break;
        default: lines_.navigate(e.control); return true;
      }
      afterLineForm();
      return true;
    }
    return false;
  }

 private:
  void build() {
    rt::ui::WindowDesc& d = window();
    // The customer above the orders: the browse's controls move down.
    const int top = 20;
    // Done before anything is added, so that only the controls of the base class move and the
    // customer strip can take the 20 units freed at the top.
    for (auto& c : d.controls) c.rect.y += top;
    d.add(ctl::prompt("Customer:").at(8, 6, 36, 10))
        .add(ctl::string("?GLOT:CUSTNAME", "@s35", GLOT.CustName).at(46, 6, 140, 10))
        .add(ctl::prompt("Cust #:").at(200, 6, 28, 10))
        .add(ctl::string("?CUS:CUSTNUMBER", "@n07", CUS.CustNumber).at(230, 6, 40, 10));
    d.find("?CLOSE")->tip("Close the browse");
    // The window's height has not been raised yet, so the shift is added here to find the first
    // free position below the orders.
    int y = d.rect.h + top;
    // The lines of the highlighted order and their buttons.
    d.add(ctl::string("Items per Order").at(8, y, 80, 10));
    d.add(lines_.control(8, y + 12, lines_.columnsWidth() + 16));
    // The buttons are placed from the list's real height, so a change in its number of rows moves
    // them along.
    const int ly = y + 12 + lines_.height() + 6;
    d.add(ctl::button("?INSERT", "Insert").at(8, ly, 44, 14).tip("Insert a Detail record").icon("Insert.ico"))
        .add(ctl::button("?CHANGE", "Change").at(56, ly, 44, 14).tip("Edit a Detail record").icon("Edit.ico"))
        .add(ctl::button("?DELETE", "Delete").at(104, ly, 44, 14).tip("Delete a Detail record").icon("Delete.ico"))
        .add(ctl::button("?PRINTINVOICE", "Print &Invoice").at(160, ly, 60, 14).tip("Print the invoice of the order"));
    // The ship-to block of the order and the totals, beside the lines; the
    // window stays within the frame's first size (560 units across). The
    // totals keep room for the widest sum of lines (22 characters).
    const int sx = lines_.columnsWidth() + 30, sw = 176;
    auto shipTo = ctl::tab("Ship To");
    shipTo.add(ctl::prompt("Invoice #:").at(sx + 8, y + 18, 40, 10))
        .add(ctl::string("?ORD:INVOICENUMBER", "@n07", ORD.InvoiceNumber).at(sx + 60, y + 18, 40, 10))
        .add(ctl::prompt("Ship To:").at(sx + 8, y + 32, 40, 10))
        .add(ctl::string("?ORD:SHIPTONAME", "@s45", ORD.ShipToName).at(sx + 8, y + 44, sw - 16, 10))
        .add(ctl::string("?ORD:SHIPADDRESS1", "@s35", ORD.ShipAddress1).at(sx + 8, y + 54, sw - 16, 10))
        .add(ctl::string("?ORD:SHIPADDRESS2", "@s35", ORD.ShipAddress2).at(sx + 8, y + 64, sw - 16, 10))
        .add(ctl::string("?GLOT:SHIPCSZ", "@s40", GLOT.ShipCSZ).at(sx + 8, y + 74, sw - 16, 10));
    auto totals = ctl::tab("Totals");
    totals.add(ctl::group("Per Item").at(sx + 6, y + 16, sw - 12, 32))
        .add(ctl::prompt("Tax Rate:").at(sx + 12, y + 26, 56, 10))
        .add(ctl::string("?DTL:TAXRATE", "@n5.2", DTL.TaxRate).at(sx + 68, y + 26, 30, 10))
        .add(ctl::prompt("Discount Rate:").at(sx + 12, y + 36, 56, 10))
        .add(ctl::string("?DTL:DISCOUNTRATE", "@n5.2", DTL.DiscountRate).at(sx + 68, y + 36, 30, 10))
        .add(ctl::group("Per Order").at(sx + 6, y + 50, sw - 12, 44))
        .add(ctl::prompt("Total Tax:").at(sx + 12, y + 60, 56, 10))
        .add(ctl::string("?TOTALTAX", kTotalPicture, totalTax_).at(sx + 68, y + 60, sw - 76, 10))
        .add(ctl::prompt("Total Discount:").at(sx + 12, y + 70, 56, 10))
        .add(ctl::string("?TOTALDISCOUNT", kTotalPicture, totalDiscount_).at(sx + 68, y + 70, sw - 76, 10))
        .add(ctl::prompt("Total Cost:").at(sx + 12, y + 80, 56, 10))
        .add(ctl::string("?TOTALCOST", "@n$-22.2B", totalCost_).at(sx + 68, y + 80, sw - 76, 10));
    d.add(ctl::sheet("?ORDERSHEET").at(sx, y, sw, 100).add(std::move(shipTo)).add(std::move(totals)));
    // The window grows to its outermost parts with a margin of 8: the sheet's right edge, and
    // below it the lower of the buttons (14 high, hence 22) and the sheet (100 high, hence 108).
    // Taking this as the minimum size as well keeps the user from shrinking parts out of view.
    d.rect.w = std::max(d.rect.w, sx + sw + 8);
    d.rect.h = std::max(ly + 22, y + 108);
    d.minW = d.rect.w;
    d.minH = d.rect.h;
  }

  // The line list and the totals follow the highlighted order.
  void followOrder() {
    rt::ui::Window& w = win();
    // Without a highlighted order there is nothing to add a line to or to print, and ORD does not
    // describe a shown order, so its fields are hidden.
    const bool any = page().current() != nullptr;
    w.enable("?INSERT", any);
    w.enable("?PRINTINVOICE", any);
    for (const char* c : {"?ORD:INVOICENUMBER", "?ORD:SHIPTONAME", "?ORD:SHIPADDRESS1", "?ORD:SHIPADDRESS2",
                          "?GLOT:SHIPCSZ"})
      w.show(c, any);
    rt::FileView& v = lines_.view();
    // The limits of the order shown before must go first, or they would still apply to the new
    // one.
    v.clearLimits();
    // No order: a range no line is in.
    const Dec cust = any ? Dec(int64_t(ORD.CustNumber)) : Dec(0), order = any ? Dec(int64_t(ORD.OrderNumber)) : Dec(-1);
    // For order 7 of customer 3 the ranges are 3 to 3 and 7 to 7. Both are needed, as the lines
    // are identified by customer and order together.
    v.limit("DTL:CustNumber", cust, cust);
    v.limit("DTL:OrderNumber", order, order);
    lines_.reset();
    linesFilled();
  }

  // The order is the same as before, so the limits stay and the list is only read again, along
  // with the totals.
  void afterLineForm() {
    lines_.refresh();
    linesFilled();
  }

  // Each time the line list is filled: the totals over all its lines.
  void linesFilled() {
    rt::ui::Window& w = win();
    const bool anyLine = lines_.current() != nullptr;
    // With no line in the list DTL describes none of this order, so the rates are hidden.
    w.show("?DTL:TAXRATE", anyLine);
    w.show("?DTL:DISCOUNTRATE", anyLine);
    OrderTotals t{Dec(totalTax_), Dec(totalDiscount_), Dec(totalCost_)};
    if (page().current()) {
      // If the lines cannot be read through to the end, the totals shown before stay in place and
      // no partial sum appears.
      if (orderTotals(int64_t(ORD.CustNumber), int64_t(ORD.OrderNumber), t)) {
        totalTax_ = t.tax;
        totalDiscount_ = t.discount;
        totalCost_ = t.cost;
      }
    } else {
      totalTax_ = 0;
      totalDiscount_ = 0;
      totalCost_ = 0;
    }
    w.display();
  }

  rt::RecordList lines_;
  // Null until opened() sets it, and tested by the callbacks for that reason. It only refers to
  // the window and does not own it.
  rt::ui::Window* shown_ = nullptr;
  // Members and not locals, because the controls on the Totals tab are bound to them and show
  // their value at each display.
  rt::Decimal<9, 2> totalTax_, totalDiscount_, totalCost_;
};

// Sheet and tab take numbers 1 and 2, the nine entries two each with their prompts, and the three
// checks one each, which makes 23, so OK is 24. A control added or moved among them shifts the
// numbers after it.
rt::ui::WindowDesc orderWindow() {
  rt::ui::WindowDesc d("Update Order", rt::ui::WindowKind::MdiChild);
  d.help("~UpdateOrder").resizable().minSize(275, 157);
  // Declared so that the controls are numbered as the form's rules name
  // them: ?ORD:ORDERDATE 4 ... ?OK 24, ?CANCEL 26.
  auto tab = ctl::tab("General");
  const int px = 10, ex = 72;
  int y = 20;
  // Adds a prompt and its entry at the current height and moves 14 units down, so the order of the
  // calls below sets both the position and the number of each control.
  auto entry = [&](const char* prompt, const char* name, const char* picture, rt::ui::Binding b, int w,
                   const char* tipText) {
    tab.add(ctl::prompt(prompt).at(px, y + 2, 60, 10));
    auto e = ctl::entry(name, picture, b).at(ex, y, w, 12);
    if (*tipText) e.tip(tipText);
    tab.add(std::move(e));
    y += 14;
  };
  auto check = [&](const char* name, const char* text, rt::ui::Binding b, const char* tipText) {
    tab.add(ctl::check(name, text, b).at(ex, y, 120, 12).tip(tipText));
    y += 14;
  };
  entry("Order Date:", "?ORD:ORDERDATE", "@d1", ORD.OrderDate, 40, "");
  entry("Invoice Number:", "?ORD:INVOICENUMBER", "@n07", ORD.InvoiceNumber, 40, "");
  check("?ORD:SAMENAME", "Same Name As Customer's", ORD.SameName, "ShipTo name same as Customer's");
  entry("Ship To Name:", "?ORD:SHIPTONAME", "@s45", ORD.ShipToName, 180, "Customer the order is shipped to");
  check("?ORD:SAMEADD", "Same  Address As Customer's", ORD.SameAdd, "Ship to address same as customer's");
  entry("Ship Address 1:", "?ORD:SHIPADDRESS1", "@s35", ORD.ShipAddress1, 144, "1st Line of ship address");
  entry("Ship Address 2:", "?ORD:SHIPADDRESS2", "@s35", ORD.ShipAddress2, 144, "2nd line of ship address");
  entry("Ship City:", "?ORD:SHIPCITY", "@s25", ORD.ShipCity, 104, "City of Ship address");
  entry("Ship State:", "?ORD:SHIPSTATE", "@s2", ORD.ShipState, 16, "State to ship to");
  entry(" Ship Zip:", "?ORD:SHIPZIP", "@K#####|-####KB", ORD.ShipZip, 48, "ZipCode of ship city");
  check("?ORD:ORDERSHIPPED", "Order Shipped", ORD.OrderShipped, "Checked if order is shipped");
  entry("Order Note:", "?ORD:ORDERNOTE", "@s80", ORD.OrderNote, 180, "Additional Information about order");
  d.add(ctl::sheet("?CURRENTTAB").at(4, 4, 264, y + 4).add(std::move(tab)));
  // Twelve rows of 14 from 20 end at 188. The sheet then reaches down to 196, the buttons stand at
  // 202 and the window is 224 high.
  const int by = y + 14;
  d.add(ctl::button("?OK", "OK").defaultButton().at(120, by, 44, 14).tip("Save  record and Exit"))
      .add(ctl::button("?HELP", "Help").standard(rt::ui::StdAction::Help).at(168, by, 44, 14).tip("Get Help"))
      .add(ctl::button("?CANCEL", "Cancel").cancelButton().at(216, by, 44, 14).tip("Cancel changes and Exit"));
  d.size(272, by + 22);
  return d;
}

// The fields that the "?ORD:SAMEADD" box locks and frees together.
constexpr const char* kAddress[] = {"?ORD:SHIPADDRESS1", "?ORD:SHIPADDRESS2", "?ORD:SHIPCITY", "?ORD:SHIPSTATE",
                                    "?ORD:SHIPZIP"};

// Works on the order in ORD. A ticked "same as customer" box keeps the fields it covers disabled,
// and opened() and fieldAccepted() both have to uphold that.
class OrderForm : public rt::Form {
 public:
  OrderForm() : rt::Form(ordersRel(), "UpdateOrders", orderWindow()) {
    titles("Adding a Orders Record", "Changing a Orders Record");
  }

 protected:
  // ORD.CustNumber must already be set, as the customer is looked up by it. Both boxes start
  // clear, so the copied values can still be edited.
  void primed() override {
    // The ship-to name and address start as the customer's.
    fetchCustomer();
    ORD.ShipToName = CUS.FirstName.str() + " " + CUS.LastName.str();
    ORD.ShipAddress1 = CUS.Address1;
    ORD.ShipAddress2 = CUS.Address2;
    ORD.ShipCity = CUS.City;
    ORD.ShipState = CUS.State;
    ORD.ShipZip = CUS.ZipCode;
    ORD.SameName = 0;
    ORD.SameAdd = 0;
  }

  // Brings the fields into line with the boxes as stored, before the user has touched anything.
  void opened() override {
    rt::ui::Window& w = win();
    w.enable("?ORD:SHIPTONAME", !ORD.SameName.v);
    for (const char* c : kAddress) w.enable(c, !ORD.SameAdd.v);
    refreshed();
  }

  // Also runs for each field when the whole form is accepted at once. The focus is then left alone
  // and the lookups are skipped, because moving the focus would disturb that pass.
  Level fieldAccepted(int control) override {
    rt::ui::Window& w = win();
    Level l = Level::Benign;
    if (control == w.number("?ORD:SAMENAME")) {
      if (ORD.SameName.v) {
        // The customer is fetched again before copying, so the name comes from the order's own
        // customer whatever CUS held. It replaces a name typed earlier.
        fetchCustomer();
        ORD.ShipToName = CUS.FirstName.str() + " " + CUS.LastName.str();
        w.disable("?ORD:SHIPTONAME");
        if (!acceptingAll()) w.focus("?ORD:SAMEADD");
      } else {
        w.enable("?ORD:SHIPTONAME");
        if (!acceptingAll()) w.focus("?ORD:SHIPTONAME");
      }
    } else if (control == w.number("?ORD:SAMEADD")) {
      for (const char* c : kAddress) w.enable(c, !ORD.SameAdd.v);
      if (!acceptingAll()) w.focus(ORD.SameAdd.v ? "?ORD:ORDERSHIPPED" : "?ORD:SHIPADDRESS1");
    } else if (control == w.number("?ORD:SHIPSTATE")) {
      if (!pickState(ORD.ShipState)) return Level::Notify;  // the focus stays on the state
      w.display();
      // Checked only after the pick, so the test is made on the state the user ended up with.
      l = checkField(control);
    }
    if (!acceptingAll()) refreshed();
    return l;
  }

  void fieldSelected(int control) override {
    // On a new order the boxes can be ticked and cleared freely; the restriction below is for
    // changes only.
    if (request() != Request::Change) return;
    rt::ui::Window& w = win();
    // A ship-to name or address typed by hand stays so: its box cannot be
    // ticked again.
    if (control == w.number("?ORD:SAMENAME")) {
      w.enable(control, ORD.SameName.v != 0);
      // The box has just been disabled and cannot keep the focus, so it moves on to the first
      // field the box covers.
      if (!ORD.SameName.v) w.focus("?ORD:SHIPTONAME");
    } else if (control == w.number("?ORD:SAMEADD")) {
      w.enable(control, ORD.SameAdd.v != 0);
      if (!ORD.SameAdd.v) w.focus("?ORD:SHIPADDRESS1");
    }
  }

 private:
  // Overwrites the shared CUS buffer with the order's customer, so anything else kept there is
  // lost.
  void fetchCustomer() {
    CUS.CustNumber = ORD.CustNumber;
    customers().fetch("CUS:KeyCustNumber");
  }
  // The CUS and STA buffers describe the order.
  void refreshed() {
    // Repeated at opening and after each single field, so that a newly entered state code is
    // looked up before the window is drawn.
    fetchCustomer();
    STA.StateCode = ORD.ShipState;
    states().fetch("STA:StateCodeKey");
    win().display();
  }
};

}  // namespace

// Reads CUS, so the customer must be there first. Three blanks separate the names.
void composeCustName() { GLOT.CustName = CUS.FirstName.str() + "   " + CUS.LastName.str(); }

// City "Austin", state "TX" and zip "78701" give "Austin,  TX   78701". The separators are there
// even when the fields are empty, one more reason to hide the control when no order is
// highlighted.
void composeShipCSZ() {
  GLOT.ShipCSZ = ORD.ShipCity.str() + ",  " + std::string(ORD.ShipState.raw()) + "   " + ORD.ShipZip.str();
}

// Adds up the stored amounts of one order's lines. Lines with a cost of 31.8 and 27 give 58.8.
// Returns false if the reading fails, and out then keeps what the caller had in it.
bool orderTotals(int64_t customer, int64_t order, OrderTotals& out) {
  rt::FileView v(detail());
  v.setOrder("DTL:KeyDetails");
  v.limit("DTL:CustNumber", Dec(customer), Dec(customer));
  v.limit("DTL:OrderNumber", Dec(order), Dec(order));
  // Reading the lines passes each of them through DTL, which the line list and the rate fields
  // also use. The buffer is saved here and put back after the loop, whether or not the read
  // succeeded.
  const std::string theirs = detail().saveBuffer();
  OrderTotals t;
  bool read = v.forEach([&](int64_t) {
    t.tax += Dec(DTL.TaxPaid);
    t.discount += Dec(DTL.Discount);
    t.cost += Dec(DTL.TotalCost);
    // True asks for the next line, so the loop runs over the whole order.
    return true;
  });
  detail().restoreBuffer(theirs);
  if (read) out = t;
  return read;
}

// CUS must hold the customer. The name is composed before the window opens, and the number is
// passed by value, so the browse stays with this customer even when CUS is fetched anew.
void BrowseOrders() {
  composeCustName();
  OrdersBrowse b(int64_t(CUS.CustNumber));
  b.run();
}

// Given to the browse as its update form and run for its Insert, Change and Delete buttons.
void UpdateOrders() {
  OrderForm f;
  f.run();
}

}  // namespace inv
