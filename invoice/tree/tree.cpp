/*
 * Shows customers, their orders and the order lines as a three-level tree under a root row, and
 * starts editing or invoice printing from the highlighted row. The levels are described first,
 * then the files are opened, then the window, whose loop offers an event to the tree before acting
 * on it itself. The look functions build a row's text, colour and icon from the record buffers, so
 * the row's record must already be there when they run. Finding an order's row depends on the
 * depths that the order of the levels gives.
 */
#include "invoice/tree/tree.h"

#include "invoice/customers/customers.h"
#include "invoice/data/files.h"
#include "invoice/orders/lines.h"
#include "invoice/orders/orders.h"
#include "invoice/reports/print_invoice.h"
#include "runtime/app/resizer.h"
#include "runtime/app/settings.h"
#include "runtime/core/picture.h"
#include "runtime/ui/dialogs.h"

#include <string>

namespace inv {

namespace {

namespace ctl = rt::ui::ctl;
namespace key = rt::ui::key;
namespace nav = rt::ui::nav;
using rt::Dec;
using rt::Request;
using rt::ui::Colour;
using rt::ui::EventKind;

// Red sits in the lowest byte, green in the next and blue in the third: 8388608 is 0x800000, a
// half-strength blue.
constexpr Colour kMaroon = 128, kNavy = 8388608, kRed = 255, kGreen = 32768;
constexpr const char* kList = "?RELTREE";
// take() answers these by position and the separator is not counted, so Expand All is 4 and
// Contract All 5. Moving an item means renumbering the cases there.
constexpr const char* kPopup = "Insert|Change|Delete|-|&Expand All|Co&ntract All";

std::string show(const char* picture, const Dec& v) { return rt::Picture(picture).format(v); }

// For an all-blank string the search gives npos, and erasing that many characters leaves it empty.
std::string trimLeft(std::string s) {
  s.erase(0, s.find_first_not_of(' '));
  return s;
}
std::string trimBoth(std::string s) {
  s = trimLeft(std::move(s));
  s.erase(rt::trimRight(s).size());
  return s;
}
// Left-aligned in its width: the leading blanks go behind.
std::string leftAligned(const std::string& s) {
  // The width stays the same: 28.62 in a 14-wide picture has 8 blanks before "$28.62", and they
  // end up behind it.
  std::string t = trimLeft(s);
  return t + std::string(s.size() - t.size(), ' ');
}

rt::ui::WindowDesc treeWindow(const rt::RelationTree& tree) {
  rt::ui::WindowDesc d("Browse Customers Orders In Tree View", rt::ui::WindowKind::MdiChild);
  d.help("~BrowseCustomersOrdersInTreeView").icon("NOTE14.ICO").resizable().minSize(295, 193).size(295, 193);
  // In the order that numbers them ?RELTREE 1 ... ?CLOSE 9.
  d.add(tree.control(4, 4, 287, 146)
            .icons({"~File.ico", "~Folder.ico", "~Invoice.ico", "~star1.ico"})
            .column("", 800)
            .font({"Times New Roman", 10})
            .alert(key::MouseRight)
            // As on every browse's list: Enter changes, Insert and Delete press their buttons.
            .onKey(key::Enter, "?CHANGE")
            .onKey(key::Insert, "?INSERT")
            .onKey(key::Delete, "?DELETE")
            .tip("Ctrl+-> Expand branch,  Ctrl+<- Contract branch"))
      .add(ctl::button("?INSERT", "Insert").icon("Insert.ico").tip("Insert a record").at(4, 154, 44, 14))
      .add(ctl::button("?CHANGE", "Change").icon("Edit.ico").tip("Edit a record").at(50, 154, 44, 14))
      .add(ctl::button("?DELETE", "Delete").icon("Delete.ico").tip("Delete a record").at(96, 154, 44, 14))
      .add(ctl::string("Backordered Item").named("?STRING1").font({"", 0, kRed}).at(4, 176, 70, 10))
      .add(ctl::button("?EXPAND", "&Expand All").tip("Expand All Branches").at(150, 154, 50, 14))
      .add(ctl::button("?CONTRACT", "Co&ntract All").tip("Contract All Branches").at(202, 154, 50, 14))
      .add(ctl::button("?HELP", "").icon("HELP.ICO").standard(rt::ui::StdAction::Help).tip("Get help").at(254, 172, 18, 16))
      .add(ctl::button("?CLOSE", "").icon("EXITS.ICO").standard(rt::ui::StdAction::Close).tip("Exits Browse").at(274, 172, 18, 16))
      .add(ctl::button("?PRINTINVOICE", "Print &Invoice")
               .icon("INVOICE.ICO")
               .tip("Print the invoice of the highlighted order")
               .at(150, 172, 60, 16));
  return d;
}

// The order row a row belongs to (itself, or a line's order); 0 for none.
size_t orderRow(const rt::RelationTree& t, size_t row) {
  // Rows count from 1, so 0 or a row past the end belongs to no order.
  if (row < 1 || row > t.rows().size()) return 0;
  const int depth = t.rows()[row - 1].depth();
  // Depth 0 is the root, 1 a customer, 2 an order and 3 a line, whose parent row is its order.
  return depth == 2 ? row : depth == 3 ? t.parentOf(row) : 0;
}

class AllOrdersTree {
 public:
  // The levels are in place before run() asks the tree for its list control.
  AllOrdersTree() : tree_(kList) { describeOrdersTree(tree_); }

  void run() {
    rt::ProcedureScope scope("BrowseAllOrders");
    rt::takeRequest();
    struct Opened {
      // Opening stops at the first file that fails. Declared before the window, this object is
      // destroyed after it, so the files outlast the window on every way out of run().
      Opened() { ok = customersRel().open() == rt::Level::Benign && ordersRel().open() == rt::Level::Benign &&
                      detailRel().open() == rt::Level::Benign && productsRel().open() == rt::Level::Benign; }
      ~Opened() {
        productsRel().close();
        detailRel().close();
        ordersRel().close();
        customersRel().close();
      }
      bool ok = false;
    } opened;
    if (!opened.ok) return;
    rt::ui::Window w(treeWindow(tree_));
    w_ = &w;
    w.open();
    while (auto e = w.accept()) {
      if (e.windowEvent(EventKind::OpenWindow)) {
        // The tree's wide column may have widened the window already.
        resizer_.attach(w, {kList});
        // Run again after a restored placement, because that may have changed the window's size
        // once more.
        resizer_.resized();
        if (rt::restorePlacement(w, "BrowseAllOrders")) resizer_.resized();
        tree_.attach(w);
        tree_.load();
        tree_.select(1);
      } else if (e.windowEvent(EventKind::CloseWindow)) {
        rt::keepPlacement(w, "BrowseAllOrders");
        // Skips the failure check and the button update below for a window that is closing.
        continue;
      } else if (e.windowEvent(EventKind::Sized)) {
        resizer_.resized();
      } else if (e.windowEvent(EventKind::GainFocus)) {
        // Changes made in other windows show when the user comes back.
        tree_.rebuild();
      } else if (!tree_.handle(e)) {
        // Gets only what the tree did not handle itself.
        take(e);
      }
      if (tree_.failedFile()) {
        rt::errorManager().show(rt::Msg::ReadError, tree_.failedFile()->args());
        // Leaving by break bypasses the CloseWindow branch, so the placement is kept here too.
        rt::keepPlacement(w, "BrowseAllOrders");
        break;
      }
      // Done after each event, since nearly any of them can move the highlight; the root and
      // customer rows leave the button disabled.
      w.enable("?PRINTINVOICE", orderRow(tree_, tree_.current()) != 0);
    }
    w_ = nullptr;
  }

 private:
  void take(const rt::ui::Event& e) {
    rt::ui::Window& w = *w_;
    if (e.kind == EventKind::AlertKey && e.key == key::MouseRight && e.control == w.number(kList)) {
      switch (rt::ui::popup(kPopup)) {
        case 1: ask(Request::Insert); break;
        case 2: ask(Request::Change); break;
        case 3: ask(Request::Delete); break;
        case 4: tree_.expandAll(); break;
        case 5: tree_.contractAll(); break;
        default: break;
      }
      return;
    }
    if (e.kind != EventKind::Accepted) return;
    if (e.accepted("?INSERT") || e.accepted(nav::Insert)) ask(Request::Insert);
    else if (e.accepted("?CHANGE") || e.accepted(nav::Change)) ask(Request::Change);
    else if (e.accepted("?DELETE") || e.accepted(nav::Delete)) ask(Request::Delete);
    else if (e.accepted("?EXPAND")) tree_.expandAll();
    else if (e.accepted("?CONTRACT")) tree_.contractAll();
    else if (e.accepted("?PRINTINVOICE")) printInvoice();
    else if (rt::ui::isNavigation(e.control)) tree_.navigate(e.control);
  }

  // Change and delete respect their buttons' state.
  void ask(Request r) {
    // The pop-up menu offers its items whatever the buttons' state, so a disabled button has to be
    // checked here as well.
    if (r == Request::Change && !w_->enabled("?CHANGE")) return;
    if (r == Request::Delete && !w_->enabled("?DELETE")) return;
    tree_.ask(r);
  }

  void printInvoice() {
    const size_t row = orderRow(tree_, tree_.current());
    // For a line's row it is the order's row that is loaded. PrintInvoice takes no argument, so
    // the records must be in place before the call.
    if (!row || !tree_.loadRecords(row)) return;
    PrintInvoice();
  }

  rt::RelationTree tree_;
  rt::Resizer resizer_;
  // Points to run()'s local window and is null outside it, so take() and ask() may be called only
  // from the event loop.
  rt::ui::Window* w_ = nullptr;
};

}  // namespace

rt::TreeLook customerLook() {
  std::string text = CUS.FirstName.str() + " " + CUS.LastName.str() + "  " +
                     show("@P(#######)P", Dec(int64_t(CUS.CustNumber)));
  // The last value is the icon's place in the window's list, counted from 1: 2 is ~Folder.ico.
  return {std::move(text), kMaroon, 2};
}

rt::TreeLook orderLook() {
  std::string text = "Invoice# " + show("@P######P", Dec(int64_t(ORD.InvoiceNumber))) + ", Order# " +
                     show("@P#######P", Dec(int64_t(ORD.OrderNumber))) + ", (" +
                     trimBoth(show("@d1", Dec(int64_t(ORD.OrderDate)))) + ")";
  return {std::move(text), kNavy, 3};
}

rt::TreeLook lineLook() {
  // The product's description, leaving the product buffer as it was.
  const std::string theirs = products().saveBuffer();
  // The fetch looks up by the key field in PRO, so the number is set first, and only after the
  // buffer has been saved. When no product is found the description is empty and the row is still
  // shown.
  PRO.ProductNumber = DTL.ProductNumber;
  std::string description = products().fetch("PRO:KeyProductNumber") == rt::Level::Benign ? PRO.Description.str() : "";
  products().restoreBuffer(theirs);
  std::string text = description + " (" + trimBoth(show("@n5", Dec(DTL.QuantityOrdered))) + " @ " +
                     trimBoth(show("@n$10.2", Dec(DTL.Price))) + "), Tax = " + trimBoth(show("@n$10.2", Dec(DTL.TaxPaid))) +
                     ", Discount = " + trimBoth(show("@n$10.2", Dec(DTL.Discount))) + ", " + "Total Cost = " +
                     leftAligned(show("@n$14.2", Dec(DTL.TotalCost)));
  // Red matches the window's "Backordered Item" legend.
  return {std::move(text), DTL.BackOrdered.v == 1 ? kRed : kGreen, 4};
}

void describeOrdersTree(rt::RelationTree& tree) {
  // Each pair ties a field of the level to one of the level above. Lines need both customer and
  // order number, because different customers can have the same order number.
  tree.root({"CUSTOMERS' ORDERS", rt::ui::kDefaultColour, 1})
      .level(customersRel(), "CUS:KeyFullName", {}, customerLook, UpdateCustomers)
      .level(ordersRel(), "ORD:KeyCustOrderNumber", {{"ORD:CustNumber", "CUS:CustNumber"}}, orderLook, UpdateOrders)
      .level(detailRel(), "DTL:KeyDetails",
             {{"DTL:CustNumber", "ORD:CustNumber"}, {"DTL:OrderNumber", "ORD:OrderNumber"}}, lineLook, UpdateDetail);
}

void BrowseAllOrders() {
  AllOrdersTree t;
  t.run();
}

}  // namespace inv
