/*
 * Edits one line of an order and books what the line does to its product's stock, with a pick list
 * to choose the product. The form works directly on the shared DTL and PRO buffers: a pick fills
 * in product, price and stock on hand, an accepted quantity is compared with that stock, and OK
 * computes the amounts. On writing, beforeWrite must come before writeAlong, because it reads the
 * product record that writeAlong then updates and logs in the inventory history. Requests and
 * answers between the form and the pick list pass through rt::globalRequest and
 * rt::globalResponse.
 */
#include "invoice/orders/lines.h"

#include "invoice/data/files.h"
#include "invoice/data/line_amounts.h"
#include "runtime/app/browse.h"
#include "runtime/app/form.h"
#include "runtime/app/qbe.h"
#include "runtime/files/errors.h"
#include "runtime/ui/dialogs.h"

#include <optional>
#include <string>
#include <utility>

namespace inv {

namespace {

namespace ctl = rt::ui::ctl;
using rt::Dec;
using rt::Level;
using rt::Request;

// Empty unless setProductRaceHook fills it. beforeWrite calls it between reading the product and
// updating it, so a change made by the hook meets the retry in writeAlong.
std::function<void()>& productRace() {
  static std::function<void()> hook;
  return hook;
}

constexpr const char* kStockChoice = "Yes for BACKORDER or No for CANCEL";

// How many times a product changed by others meanwhile is read again and
// the line's quantity applied to it, before the line is refused.
constexpr int kStockTries = 4;

// The form's own working values, cleared when it opens.
struct LineValues {
  // The quantity this line counted for when it was opened or reread. A change moves the stock only
  // by the difference from it.
  rt::Decimal<4, 2> QuantityAtOpen;   // LOC:QuantityAtOpen
  // Tells movement whether the line had already taken its stock. The box itself may have changed
  // since then.
  rt::Byte BackOrderAtOpen;           // LOC:BackOrderAtOpen
  rt::Decimal<4, 2> QuantityEntered;  // LOC:QuantityEntered
  // A copy taken at opening or picking, used for the stock questions only. The update itself
  // starts from a product record read again just before writing.
  rt::Decimal<4, 2> StockOnHand;      // LOC:StockOnHand
  rt::Byte StockChecked;              // LOC:StockChecked
  rt::String<35> ProductDescription;
};

// The entries work on the DTL buffer and on v, so v must live as long as the window. Code that
// changes these values calls display afterwards to show them.
rt::ui::WindowDesc lineWindow(LineValues& v) {
  using rt::ui::WindowDesc;
  WindowDesc d("Update Detail", rt::ui::WindowKind::MdiChild);
  d.help("~UpdateDetail").resizable().minSize(191, 112);
  // Declared in the order that numbers the controls as the form's rules
  // name them: ?DTL:PRODUCTNUMBER 4 ... ?CANCEL 23.
  auto tab = ctl::tab("General");
  tab.add(ctl::prompt("Product Number:").at(10, 22, 60, 10))
      .add(ctl::entry("?DTL:PRODUCTNUMBER", "@n07", DTL.ProductNumber)
               .at(74, 20, 40, 12)
               .tip("Product Identification Number"))
      .add(ctl::prompt("Description:").at(10, 38, 60, 10))
      .add(ctl::entry("?PRODUCTDESCRIPTION", "@s35", v.ProductDescription).at(74, 36, 146, 12).readOnly())
      .add(ctl::prompt("Line Number:").at(10, 54, 60, 10))
      .add(ctl::entry("?DTL:LINENUMBER", "@n04", DTL.LineNumber).at(74, 52, 24, 12).readOnly())
      .add(ctl::button("?CALLLOOKUP", "Select Product").at(150, 18, 70, 14))
      .add(ctl::prompt("Quantity Ordered:").at(10, 70, 62, 10))
      .add(ctl::entry("?DTL:QUANTITYORDERED", "@n9.2B", DTL.QuantityOrdered)
               .at(74, 68, 44, 12)
               .tip("Quantity of product ordered"))
      .add(ctl::prompt("Price:").at(128, 70, 30, 10))
      .add(ctl::entry("?DTL:PRICE", "@n$10.2B", DTL.Price).at(170, 68, 50, 12))
      .add(ctl::prompt("Tax Rate:").at(10, 86, 60, 10))
      .add(ctl::entry("?DTL:TAXRATE", "@n7.4B", DTL.TaxRate).at(74, 84, 36, 12).tip("Enter Consumer's Tax rate"))
      .add(ctl::string("%").at(112, 86, 8, 10))
      .add(ctl::prompt("Discount Rate:").at(121, 86, 52, 10))
      .add(ctl::entry("?DTL:DISCOUNTRATE", "@n7.4B", DTL.DiscountRate)
               .at(176, 84, 34, 12)
               .tip("Enter discount rate"))
      .add(ctl::string("%").at(212, 86, 8, 10))
      .add(ctl::check("?DTL:BACKORDERED", "Back Ordered", DTL.BackOrdered)
               .at(74, 100, 70, 12)
               .tip("Product is on back order"));
  d.add(ctl::sheet("?CURRENTTAB").at(4, 4, 224, 114).add(std::move(tab)));
  d.add(ctl::button("?OK", "OK").defaultButton().at(86, 124, 44, 14).tip("Save record and Exit"))
      .add(ctl::button("?HELP", "Help").standard(rt::ui::StdAction::Help).at(134, 124, 44, 14).tip("Get Help"))
      .add(ctl::button("?CANCEL", "Cancel").cancelButton().at(182, 124, 44, 14).tip("Cancel changes and Exit"));
  d.size(232, 144);
  return d;
}

// Base first, so the window's bindings point at values that already live.
class LineForm : private LineValues, public rt::Form {
 public:
  LineForm() : rt::Form(detailRel(), "UpdateDetail", lineWindow(*this)) {
    titles("Adding a Detail Record", "Changing a Detail Record");
    cancelQuestion(rt::CancelQuestion::ChangesLost);
    askAddAnother();
    deleteInWindow();
    confirmDelete(false);  // the delete form's OK is the confirmation
    // These are the two files writeAlong changes besides the line's own.
    transaction({&products(), &invHist()});
  }

 protected:
  std::string title(Request r) const override {
    return r == Request::Delete ? "Deleting a Detail Record" : rt::Form::title(r);
  }

  void opened() override {
    // The cast limits the assignment to the working values and leaves the form's own state alone.
    // It must come before the lines that record the quantity and the box at opening.
    static_cast<LineValues&>(*this) = LineValues{};
    QuantityAtOpen = Dec(DTL.QuantityOrdered);
    BackOrderAtOpen = DTL.BackOrdered;
    if (request() != Request::Insert) {
      // A missing product leaves the description blank and no stock.
      PRO.ProductNumber = DTL.ProductNumber;
      if (products().fetch("PRO:KeyProductNumber") == Level::Benign) {
        ProductDescription = PRO.Description;
        StockOnHand = Dec(PRO.QuantityInStock);
      }
    }
    if (request() == Request::Delete) {
      // A line to be deleted can be looked at but not altered, so the quantity put back into stock
      // is the stored one.
      win().desc().forEach([&](const rt::ui::ControlDesc& c) {
        if (c.kind == rt::ui::ControlKind::Entry || c.kind == rt::ui::ControlKind::Check) win().disable(c.number);
      });
      win().disable("?CALLLOOKUP");
      win().focus("?OK");
    }
    if (request() == Request::View) win().disable("?CALLLOOKUP");
    win().display();
    if (request() == Request::Insert || request() == Request::Change) {
      // The focus starts on the product: a new line picks its product.
      win().focus("?DTL:PRODUCTNUMBER");
      pickIfNoProduct();
    }
  }

  void primed() override {
    // Before the window is open there is nothing to redraw; opened shows the first record.
    if (!windowOpen()) return;
    // The next line of the same order; the working values of the first
    // opening stay (the stock question is asked once per opening).
    ProductDescription = "";
    win().display();
    win().focus("?DTL:PRODUCTNUMBER");
    // Posting the event, instead of calling pick here, lets priming finish before the pick list
    // opens for the new line.
    rt::ui::Event e(rt::ui::EventKind::Selected, win().number("?DTL:PRODUCTNUMBER"));
    win().post(e);
  }

  bool takeEvent(const rt::ui::Event& e) override {
    if (e.accepted("?CALLLOOKUP")) {
      pick();
      win().display();
      return true;
    }
    // The amounts are computed before the form goes on to save. Returning false afterwards hands
    // the same OK on to the form. View and delete keep the stored amounts.
    if (e.accepted("?OK") && request() != Request::View && request() != Request::Delete) {
      try {
        computeLineAmounts(DTL);
      } catch (const rt::FieldOverflow&) {
        rt::ui::message("The amounts of this line are too large to be stored.|Lower the quantity or the price.",
                        "Amount Too Large", rt::ui::Icon::Exclamation);
        win().focus("?DTL:QUANTITYORDERED");
        // Treating the event as used up stops the save, so the form stays open for a smaller
        // quantity or price.
        return true;
      }
      win().display();
    }
    return false;
  }

  void fieldSelected(int control) override {
    if (control == win().number("?DTL:PRODUCTNUMBER")) pickIfNoProduct();
  }

  Level fieldAccepted(int control) override {
    if (control == win().number("?DTL:PRODUCTNUMBER")) return checkField(control);
    if (control == win().number("?DTL:QUANTITYORDERED")) {
      // A quantity that fails its own check never reaches the stock question.
      if (Level l = checkField(control); l != Level::Benign) return l;
      stockQuestion();
    }
    return Level::Benign;
  }

  bool beforeWrite() override {
    // The product as it is now: its stock is what the line changes.
    proHeld_ = {};
    if (!movement()) return true;
    // PRO is shared, so its contents are put back after the lookup; the record found survives in
    // proHeld_.
    std::string theirs = products().saveBuffer();
    PRO.ProductNumber = DTL.ProductNumber;
    if (products().tryFetch("PRO:KeyProductNumber") == Level::Benign) proHeld_ = products().held();
    products().restoreBuffer(theirs);
    if (productRace()) productRace()();
    return true;
  }

  bool writeAlong() override {
    auto m = movement();
    if (!m) return true;
    auto notInProducts = [&] {
      rt::MsgArgs a = products().args();
      a.field = "Product Identification Number";
      a.message = products().displayName();
      return refuseWrite(rt::Msg::FieldNotInFile, a);
    };
    if (proHeld_.position == 0) return notInProducts();
    // What another window or program changed since the fetch is read
    // again, and this line's quantity applied to the stock as it is then.
    rt::HeldRecord h = proHeld_;
    // Loads PRO from the record held at beforeWrite, so the first try counts from that stock.
    products().restoreBuffer(h.bytes);
    for (int tries = 1;; ++tries) {
      // Checked on every round, since a record read again may by now carry another product number.
      if (int64_t(PRO.ProductNumber) != int64_t(DTL.ProductNumber)) return notInProducts();
      // The movement is signed: a sale of 3 from a stock of 10 stores 10 + (-3) = 7. A sum too
      // large for the field refuses the write.
      if (!PRO.QuantityInStock.trySet(Dec(PRO.QuantityInStock) + m->quantity)) {
        rt::MsgArgs a = products().args();
        a.errorText = "the new stock does not fit its field";
        return refuseWrite(rt::Msg::UpdateError, a);
      }
      if (products().tryUpdate(h) == Level::Benign) break;
      // Only a record changed meanwhile is worth another round. If others took 4 of the 10, the
      // next round starts from 6 and stores 3. Any other error, or the fourth failed try, refuses
      // the write.
      if (products().file().errorCode() != rt::err::RecordChanged || tries == kStockTries)
        return refuseWrite(*products().lastRefusal());
    }
    const Dec cost = PRO.Cost;
    invHist().prime();  // today's date; nothing else of an earlier record
    INV.ProductNumber = DTL.ProductNumber;
    INV.TransType = m->sale ? "Sale" : "Adj.";
    INV.Quantity = m->quantity;
    // Only a sale records the product's cost; adjustments and cancellations leave the field as
    // prime set it.
    if (m->sale) INV.Cost = cost;
    INV.Notes = m->notes;
    // The stock is already updated at this point, so a failed history record has to refuse the
    // whole write.
    if (invHist().tryInsert() != Level::Benign) return refuseWrite(*invHist().lastRefusal());
    return true;
  }

  void reread() override {
    // The line as another station left it: its stock is counted from here.
    QuantityAtOpen = Dec(DTL.QuantityOrdered);
    BackOrderAtOpen = DTL.BackOrdered;
    // Equal to QuantityAtOpen, so the difference is zero until a quantity is accepted again.
    QuantityEntered = Dec(DTL.QuantityOrdered);
  }

 private:
  struct Movement {
    bool sale;
    Dec quantity;  // signed change of the stock
    const char* notes;
  };

  // What completing the form does to the product's stock; none when the
  // stock stays.
  std::optional<Movement> movement() const {
    const Dec qty = DTL.QuantityOrdered;
    switch (request()) {
      case Request::Insert:
        // A new line takes its full quantity from stock, 3 ordered giving -3. A back-ordered one
        // takes nothing yet.
        if (!DTL.BackOrdered) return Movement{true, -qty, "New purchase"};
        return std::nullopt;
      case Request::Change:
        // The stock was already taken, so only the difference moves: 5 changed to 8 gives 5 - 8 =
        // -3, and 8 changed to 5 gives +3.
        if (!BackOrderAtOpen)
          return Movement{false, Dec(QuantityAtOpen) - Dec(QuantityEntered), "Change in quantity purchased"};
        // A line released from back order takes its stock for the first time, so it counts as a
        // sale of the full quantity.
        if (!DTL.BackOrdered) return Movement{true, -qty, "New purchase"};
        return std::nullopt;
      case Request::Delete:
        // A line back-ordered at opening had taken no stock, so deleting it gives none back.
        if (!BackOrderAtOpen) return Movement{false, qty, "Cancelled Order"};
        return std::nullopt;
      default: return std::nullopt;
    }
  }

  bool productExists() { return int64_t(DTL.ProductNumber) != 0 && detail().validateField(4, true) == Level::Benign; }

  void pickIfNoProduct() {
    // picking_ keeps the product field from opening a second list when it is selected while the
    // first is still up.
    if (request() == Request::View || request() == Request::Delete || picking_ || productExists()) return;
    pick();
  }

  // The user's yes to a stock question (Yes backorders the line). No on a
  // new line gives the line up: the form ends.
  bool backorder(const char* caption) {
    rt::ui::Button b = rt::ui::message(kStockChoice, caption, rt::ui::Icon::Question, rt::ui::Yes | rt::ui::No,
                                       rt::ui::Yes);
    if (b == rt::ui::Yes) {
      DTL.BackOrdered = 1;
      win().display();
      return true;
    }
    // Only a new line ends the form here, so callers test finished() before they touch the window
    // again.
    if (request() == Request::Insert) finish(rt::Response::Cancelled);
    return false;
  }

  void pick() {
    if (request() == Request::View || request() == Request::Delete) return;
    picking_ = true;
    // Set right before the call, because the request is shared by all procedures. The choice comes
    // back in PRO and rt::globalResponse.
    rt::globalRequest = Request::Select;
    SelectProducts();
    picking_ = false;
    if (rt::globalResponse != rt::Response::Completed) return;  // nothing changes
    DTL.ProductNumber = PRO.ProductNumber;
    ProductDescription = PRO.Description;
    DTL.Price = Dec(PRO.Price);
    StockOnHand = Dec(PRO.QuantityInStock);
    win().display();
    // Zero and negative stock both ask at once, before any quantity is entered.
    if (!(Dec(StockOnHand) > Dec(0))) {
      if (backorder("OUT OF STOCK: Select Order Options")) win().focus("?DTL:QUANTITYORDERED");
      if (finished()) return;
    }
    if (request() == Request::Change) {
      DTL.BackOrdered = Dec(DTL.QuantityOrdered) >= Dec(StockOnHand) ? 1 : 0;
      win().display();
    }
    if (ProductDescription == "") {
      DTL.Price = 0;
      win().display();
    }
    win().focus("?DTL:QUANTITYORDERED");
  }

  void stockQuestion() {
    // Stored before the early return, because movement needs the latest quantity even when the
    // question is not asked again.
    QuantityEntered = Dec(DTL.QuantityOrdered);
    if (StockChecked) return;
    const Dec qty = DTL.QuantityOrdered, stock = StockOnHand;
    if (stock > Dec(0)) {
      // With 5 in stock, 8 ordered asks; exactly 5 is still covered and clears the box without
      // asking.
      if (qty > stock) {
        backorder("LOW STOCK: Select Order Options");
        if (finished()) return;
      } else {
        DTL.BackOrdered = 0;
        win().display();
      }
    }
    if (request() == Request::Change) {
      DTL.BackOrdered = qty > stock ? 1 : 0;
      win().display();
    }
    StockChecked = 1;
  }

  // Carries the product record from beforeWrite to writeAlong.
  rt::HeldRecord proHeld_;
  bool picking_ = false;
};

}  // namespace

// An empty function switches the hook off again, since beforeWrite tests it before calling.
void setProductRaceHook(std::function<void()> hook) { productRace() = std::move(hook); }

// The caller sets rt::globalRequest and loads the line, or for a new one its order's keys, into
// DTL beforehand.
void UpdateDetail() {
  LineForm f;
  f.run();
}

void SelectProducts() {
  rt::QueryByExample q("Query by Example");
  q.field("Product Description", "@s30", "UPPER(PRO:Description)");
  rt::Browse b(productsRel(), "SelectProducts", "Select a Product");
  b.column("Description", 80, "@s35", "PRO:Description")
      .column("Product SKU", 48, "@s10", "PRO:ProductSKU")
      .column("Price", 32, "@n$10.2B", "PRO:Price", rt::ui::Align::Right)
      .column("Quantity In Stock", 59, "@n-10.2B", "PRO:QuantityInStock", rt::ui::Align::Right)
      .sortOrder("by Description", "PRO:KeyDescription", rt::Locator(rt::Locator::Kind::Entry), "?PRO:DESCRIPTION",
                 "Locator:", "@s35")
      .query(q)
      .openAtBuffer()
      .help("~SelectaProduct")
      .size(236, 139);
  // These buttons come from the browse itself and only get tips here, before run. The names must
  // match its controls, as the found pointers are used directly.
  rt::ui::WindowDesc& d = b.window();
  d.find("?SELECT:2")->tip("Select a Product from list");
  d.find("?QUERY")->tip("Query-By-Example");
  d.find("?CLOSE")->tip("Exit Browse and cancel selection");
  b.run();
}

}  // namespace inv
