/*
 * Copies one order with its customer, lines, products and totals into an InvoiceData, then lays
 * that copy out as a paged document for the preview or a PDF. The reading goes through the
 * program's shared record buffers (ORD, CUS, DTL, PRO) and GLOT, so both read functions hold a
 * KeepBuffers around it. Once the data is returned, the layout works from the copy alone.
 * invoiceDocument runs the layout twice to learn the page count. Read failures travel as
 * std::runtime_error and become a message box in PrintInvoice or an error line in the command.
 */
#include "invoice/reports/print_invoice.h"

#include "invoice/customers/customers.h"
#include "invoice/data/files.h"
#include "invoice/data/records.h"
#include "invoice/orders/orders.h"
#include "runtime/app/view.h"
#include "runtime/report/layout.h"
#include "runtime/report/preview.h"
#include "runtime/report/report.h"
#include "runtime/report/qt/print.h"
#include "runtime/report/qt/render.h"
#include "runtime/ui/dialogs.h"

#include <QString>

#include <functional>
#include <ostream>
#include <stdexcept>

namespace inv {

namespace rep = rt::report;
using rt::Dec;

namespace {

// Opens the files the invoice reads for as long as it reads them, and puts
// their buffers and the composed address lines back as they were: the
// browse the invoice is printed from keeps what it shows.
class KeepBuffers {
 public:
  KeepBuffers() : glot_(GLOT) {
    for (rt::FileManager* fm : {&orders(), &customers(), &detail(), &products()}) {
      // The buffer is saved before the open, so a manager that fails to open is in kept_ but not
      // in opened_. If detail() fails, three buffers are restored and two managers closed.
      kept_.push_back({fm, fm->saveBuffer()});
      if (fm->open() != rt::Level::Benign) {
        // Sets a flag instead of throwing: the destructor of an object whose constructor threw
        // would not run, and the managers already opened would stay open.
        ok_ = false;
        return;  // the manager has said why
      }
      opened_.push_back(fm);
    }
  }
  // Closes just what this object opened, then puts the buffers back last, so nothing done while
  // reading or closing shows in them.
  ~KeepBuffers() {
    for (rt::FileManager* fm : opened_) fm->close();
    for (auto& [fm, bytes] : kept_) fm->restoreBuffer(bytes);
    GLOT = glot_;
  }
  bool ok() const { return ok_; }
  // A copy would close the managers and restore the buffers a second time.
  KeepBuffers(const KeepBuffers&) = delete;
  KeepBuffers& operator=(const KeepBuffers&) = delete;

 private:
  std::vector<std::pair<rt::FileManager*, std::string>> kept_;
  std::vector<rt::FileManager*> opened_;
  GlobalTexts glot_;
  bool ok_ = true;
};

void addIfAny(std::vector<std::string>& block, const std::string& text) {
  if (!text.empty()) block.push_back(text);
}

// For example "Miami", "FL" and "33101" give "Miami,  FL   33101".
std::string cityStateZip(const std::string& city, const std::string& state, const std::string& zip) {
  return city + ",  " + state + "   " + zip;
}

// Puts one space between the parts that are not empty, so a customer without a middle initial gets
// "Ann Lee" with no double space.
std::string joined(std::initializer_list<std::string> parts) {
  std::string out;
  for (const std::string& p : parts)
    if (!p.empty()) out += (out.empty() ? "" : " ") + p;
  return out;
}

// The order in ORD, its customer, lines and products, read into data.
InvoiceData readOrderInBuffer() {
  InvoiceData d;
  // The name goes in even when blank, because the header prints seller[0] in the large company
  // font; leaving it out would move the address there.
  d.seller = {COM.Name.str()};
  addIfAny(d.seller, COM.Address.str());
  if (!COM.City.str().empty()) d.seller.push_back(cityStateZip(COM.City.str(), COM.State.str(), COM.ZipCode.str()));
  const std::string phone = COM.Phone.str();
  // Ten characters are split 3-3-4: "3055550123" becomes "Phone (305) 555-0123". A number of
  // another length is printed as stored.
  if (phone.size() == 10)
    d.seller.push_back("Phone (" + phone.substr(0, 3) + ") " + phone.substr(3, 3) + "-" + phone.substr(6));
  else
    addIfAny(d.seller, phone);

  d.invoiceNumber = int64_t(ORD.InvoiceNumber);
  d.customerNumber = int64_t(ORD.CustNumber);
  d.orderNumber = int64_t(ORD.OrderNumber);
  d.orderDate = int64_t(ORD.OrderDate);
  addIfAny(d.shipTo, ORD.ShipToName.str());
  addIfAny(d.shipTo, ORD.ShipAddress1.str());
  addIfAny(d.shipTo, ORD.ShipAddress2.str());
  // The address lines as the orders and customer browses show them.
  composeShipCSZ();
  d.shipTo.push_back(GLOT.ShipCSZ.str());

  // The key field is set in the buffer first, as the fetch looks the customer up by it. A missing
  // customer is no error: the invoice still prints, with a note in the bill-to block.
  CUS.CustNumber = ORD.CustNumber;
  if (customers().tryFetch("CUS:KeyCustNumber") == rt::Level::Benign) {
    addIfAny(d.billTo, CUS.Company.str());
    addIfAny(d.billTo, joined({CUS.FirstName.str(), CUS.MI.str(), CUS.LastName.str()}));
    addIfAny(d.billTo, CUS.Address1.str());
    addIfAny(d.billTo, CUS.Address2.str());
    composeCusCSZ();
    d.billTo.push_back(GLOT.CusCSZ.str());
  } else {
    d.billTo.push_back("Customer " + std::to_string(d.customerNumber) + " is not on file");
  }

  rt::FileView v(detail());
  v.setOrder("DTL:KeyDetails");
  // Lower and upper limit are equal on both fields, which narrows the view to the lines of this
  // one order. The numbers come from d, not from the record buffers.
  v.limit("DTL:CustNumber", Dec(d.customerNumber), Dec(d.customerNumber));
  v.limit("DTL:OrderNumber", Dec(d.orderNumber), Dec(d.orderNumber));
  // Runs once per order line, with that line in DTL. The values are copied into l because the
  // buffer is reused for the next line; returning true goes on to it.
  bool read = v.forEach([&](int64_t) {
    InvoiceLine l;
    l.lineNumber = int64_t(DTL.LineNumber);
    l.quantity = Dec(DTL.QuantityOrdered);
    l.price = Dec(DTL.Price);
    l.discount = Dec(DTL.Discount);
    l.tax = Dec(DTL.TaxPaid);
    l.total = Dec(DTL.TotalCost);
    l.backOrdered = DTL.BackOrdered != 0;
    // Looks up the product of this line. If it is gone, the sku stays empty and the description
    // names the missing number, so the amounts are still printed.
    PRO.ProductNumber = DTL.ProductNumber;
    if (products().tryFetch("PRO:KeyProductNumber") == rt::Level::Benign) {
      l.sku = PRO.ProductSKU.str();
      l.description = PRO.Description.str();
    } else {
      l.description = "(product " + std::to_string(int64_t(DTL.ProductNumber)) + " not on file)";
    }
    d.lines.push_back(std::move(l));
    return true;
  });
  // The orders browse's totals, by the same function.
  OrderTotals t;
  // The totals are asked for only if the lines were read; a failure of either gives the same
  // exception, with the detail file's error text. An invoice is therefore not returned with part
  // of its lines.
  if (!read || !orderTotals(d.customerNumber, d.orderNumber, t))
    throw std::runtime_error("While reading the lines of invoice " + std::to_string(d.invoiceNumber) + ": " +
                             detail().file().errorText());
  d.totalTax = t.tax;
  d.totalDiscount = t.discount;
  d.totalCost = t.cost;
  return d;
}

// Geometry, in thousandths of an inch; the report area is the letter page
// less half an inch on every side (7500 wide).
constexpr int kRight = 7500;
// Nine points are 125 thousandths of an inch, which leaves 25 between lines.
constexpr int kLine = 150;  // a 9-point line
constexpr const char* kFont = "FONT('Arial',9,,FONT:regular)";
constexpr const char* kBold = "FONT('Arial',9,,FONT:bold)";

// One column of the line table, shared by the headings, the rows and the totals. lineBand and
// totalsBand pick columns by index (0 to 2 for number, SKU and description, 3 to 7 for the
// amounts), so a column added or moved in kColumns means changing those indexes as well.
struct Column {
  const char* heading;
  int x, w;  // numbers right-aligned in the box
  bool number;
};
// Line, SKU, description, then the amounts with the line form's pictures.
constexpr Column kColumns[] = {
    {"Line", 0, 300, true},         {"SKU", 380, 700, false},        {"Description", 1130, 2420, false},
    {"Quantity", 3550, 650, true},  {"Price", 4200, 720, true},      {"Discount", 4920, 720, true},
    {"Tax", 5640, 720, true},       {"Total", 6360, 860, true},
};
// The Total column ends at 6360 + 860 = 7220, so the mark starts 70 to the right of it and has 210
// left before kRight.
constexpr int kBackOrderX = 7290;

// Builds the bands of the invoice in its constructor and prints them in run(). Fixed text is set
// once from the data, while fields are functions that read line_, report_ or the data when they
// are printed. Those functions hold this object's address and d_ is a reference, so the object
// must stay in place and the data must outlive it.
class InvoiceLayout {
 public:
  // pageCount: the N of "Page n of N", 0 while it is not yet known.
  InvoiceLayout(const InvoiceData& d, int pageCount) : d_(d), pageCount_(pageCount) {
    l_.setFont(kFont);
    header();
    lineBand();
    totalsBand();
    // Values of the footer are read as its page finishes.
    l_.footer.setHeight(2 * kLine);
    l_.footer.field("@s30", [this] {
      const int n = report_->pageNo();
      // While the count is still unknown the current page number takes its place, so page 2 reads
      // "Page 2 of 2" in the first run.
      return "Page " + std::to_string(n) + " of " + std::to_string(pageCount_ ? pageCount_ : n);
    }, {0, kLine / 2, kRight, kLine}).center();
    l_.footer.line({0, 40, kRight, 0});
  }

  rep::Document run() {
    rep::Report r(l_);
    report_ = &r;
    for (const InvoiceLine& l : d_.lines) {
      // The fields of the "Line" band read through line_, so it has to point at the line before
      // the band is printed.
      line_ = &l;
      r.print("Line");
    }
    if (d_.lines.empty()) r.print("NoLines");
    r.print("Totals");
    // Closing finishes the last page, whose footer still asks report_ for its number; the pointer
    // may be cleared only after this.
    r.close();
    report_ = nullptr;
    return r.takeDocument();
  }

 private:
  void header() {
    rep::Band& h = l_.header;
    int y = 0;
    for (size_t i = 0; i < d_.seller.size(); ++i) {
      if (i == 0) {
        h.text(d_.seller[0], {0, 0, 0, 0}).font("FONT('Arial',14,,FONT:bold)");
        y = 260;
      } else {
        h.text(d_.seller[i], {0, y, 0, 0});
        y += kLine;
      }
    }
    h.text("INVOICE", {4500, 0, 3000, 0}).right().font("FONT('Arial',16,,FONT:bold)");
    h.text("Invoice Number:", {4500, 300, 0, 0});
    h.field("@n07", [this] { return Dec(d_.invoiceNumber); }, {6000, 300, 1500, kLine}).right();
    h.text("Order Date:", {4500, 300 + kLine, 0, 0});
    h.field("@d2", [this] { return Dec(d_.orderDate); }, {6000, 300 + kLine, 1500, kLine}).right();
    h.text("Customer Number:", {4500, 300 + 2 * kLine, 0, 0});
    h.field("@n07", [this] { return Dec(d_.customerNumber); }, {6000, 300 + 2 * kLine, 1500, kLine}).right();

    // Starts the address blocks 200 below the taller of the seller block and the three number
    // rows. Four seller lines end at 260 + 3 * 150 = 710 and the rows at 750, so y becomes 950.
    y = std::max(y, 300 + 3 * kLine) + 200;
    block("Bill To:", d_.billTo, 0, y);
    block("Ship To:", d_.shipTo, 3800, y);
    // Leaves room for the title and the longer of the two blocks. From 950, with four bill-to and
    // three ship-to lines, the headings come at 950 + 5 * 150 + 200 = 1900.
    y += kLine * int(1 + std::max(d_.billTo.size(), d_.shipTo.size())) + 200;

    for (const Column& c : kColumns) {
      rep::Item& t = h.text(c.heading, {c.x, y, c.w, kLine}).font(kBold);
      // Numbers are right-aligned in their boxes, so their headings are too.
      if (c.number) t.right();
    }
    h.text("B/O", {kBackOrderX, y, 0, 0}).font(kBold);
    h.line({0, y + kLine + 30, kRight, 0});
    // The height follows from the lengths of the blocks above, so longer addresses leave less of
    // the page for order lines.
    h.setHeight(y + kLine + 90);
  }

  void block(const char* title, const std::vector<std::string>& lines, int x, int y) {
    rep::Band& h = l_.header;
    h.text(title, {x, y, 0, 0}).font(kBold);
    for (size_t i = 0; i < lines.size(); ++i) h.text(lines[i], {x, y + kLine * int(i + 1), 0, 0});
  }

  void lineBand() {
    rep::Band& b = l_.detail("Line", kLine + 20);
    b.field("@n04", [this] { return Dec(line_->lineNumber); }, {kColumns[0].x, 0, kColumns[0].w, kLine}).right();
    b.field("@s10", [this] { return line_->sku; }, {kColumns[1].x, 0, 0, 0});
    b.field("@s35", [this] { return line_->description; }, {kColumns[2].x, 0, 0, 0});
    // The line form's pictures.
    const char* pictures[] = {"@n9.2B", "@n$10.2B", "@n$10.2B", "@n$10.2B", "@n$14.2B"};
    // Pairs by position with the pictures above and with columns 3 to 7; all three lists must keep
    // the same order. The last one, i = 4, puts total in kColumns[7].
    Dec InvoiceLine::*values[] = {&InvoiceLine::quantity, &InvoiceLine::price, &InvoiceLine::discount,
                                  &InvoiceLine::tax, &InvoiceLine::total};
    for (int i = 0; i < 5; ++i) {
      const Column& c = kColumns[3 + i];
      Dec InvoiceLine::*v = values[i];
      // v is captured by value because the loop variable is gone when the field is printed,
      // whereas line_ is reached through this so that each row shows its own line.
      b.field(pictures[i], [this, v] { return line_->*v; }, {c.x, 0, c.w, kLine}).right();
    }
    b.field("@s3", [this] { return std::string(line_->backOrdered ? "B/O" : ""); }, {kBackOrderX, 0, 0, 0});

    rep::Band& none = l_.detail("NoLines", 2 * kLine);
    none.text("This order has no lines.", {kColumns[2].x, kLine / 2, 0, 0});
  }

  void totalsBand() {
    const Column& total = kColumns[7];
    // Six lines make 900. The rows stand at 100, 250 and 400, which leaves y at 550, so the
    // back-order note goes at 700 and ends at 850, inside the band.
    rep::Band& t = l_.detail("Totals", 6 * kLine);
    t.line({total.x, 40, total.w, 0});
    struct Row {
      const char* label;
      const Dec* value;
    } rows[] = {{"Total Tax:", &d_.totalTax}, {"Total Discount:", &d_.totalDiscount}, {"Total Cost:", &d_.totalCost}};
    int y = 100;
    for (const Row& r : rows) {
      const Dec* v = r.value;
      // Compares addresses, not amounts, so a tax or discount equal to the total cost does not
      // turn bold.
      const bool last = v == &d_.totalCost;
      t.text(r.label, {4920, y, 1400, kLine}).right().font(last ? kBold : kFont);
      // Captures the pointer into the invoice data, which outlives this function; the rows array
      // does not.
      t.field("@n$14.2", [v] { return *v; }, {total.x, y, total.w, kLine}).right().font(last ? kBold : kFont);
      y += kLine;
    }
    // The note that explains the B/O mark is printed if at least one line carries the mark.
    bool anyBackOrdered = false;
    for (const InvoiceLine& l : d_.lines) anyBackOrdered |= l.backOrdered;
    if (anyBackOrdered) t.text("B/O: back-ordered, shipped when in stock.", {0, y + kLine, 0, 0});
  }

  const InvoiceData& d_;
  int pageCount_;
  rep::Layout l_;
  const InvoiceLine* line_ = nullptr;
  rep::Report* report_ = nullptr;
};

}  // namespace

// Reads the order already in ORD, so no lookup is made. The result is a full copy, made before
// keep puts the buffers back.
InvoiceData readInvoiceOfOrder() {
  KeepBuffers keep;
  if (!keep.ok()) throw std::runtime_error("The invoice files cannot be opened");
  return readOrderInBuffer();
}

std::optional<InvoiceData> readInvoice(int64_t invoiceNumber) {
  KeepBuffers keep;
  if (!keep.ok()) throw std::runtime_error("The invoice files cannot be opened");
  // Overwrites the caller's ORD, which is why keep must be made first. Its destructor restores the
  // buffer on the not-found return and on an exception as well.
  ORD.InvoiceNumber = invoiceNumber;
  if (orders().tryFetch("ORD:InvoiceNumberKey") != rt::Level::Benign) return std::nullopt;
  return readOrderInBuffer();
}

rep::Document invoiceDocument(const InvoiceData& data) {
  // A first run counts the pages for "Page n of N"; the text of the footer
  // does not change the pagination, so the second run pages the same.
  const int pages = int(InvoiceLayout(data, 0).run().pages.size());
  // For an order of three pages the first run's footers count "1 of 1", "2 of 2", "3 of 3"; this
  // run is given 3 and prints "Page 1 of 3" on the first page.
  return InvoiceLayout(data, pages).run();
}

void PrintInvoice() {
  InvoiceData d;
  try {
    d = readInvoiceOfOrder();
  } catch (const std::runtime_error& e) {
    rt::ui::message(e.what(), "Print Invoice", rt::ui::Icon::Exclamation);
    return;
  }
  // The files are closed and the buffers restored by now; the preview is given a document built
  // from the copy.
  rep::previewReport(invoiceDocument(d));
}

int printInvoiceCommand(const rt::CommandArgs& a) {
  std::vector<std::string> args = a.args;
  std::optional<std::string> pdf = rt::takeOption(args, "--pdf");
  if (!pdf || pdf->empty() || args.size() != 1) throw std::invalid_argument("expects INVOICE_NUMBER --pdf OUT.pdf");
  int64_t number = 0;
  size_t used = 0;
  try {
    number = std::stoll(args[0], &used);
  } catch (const std::exception&) {
    // Reached for text without a leading number and for one too large for the type; a used of 0
    // then fails the length test below.
    used = 0;
  }
  // The whole argument must have been read: "12ab" stops after 2 of 4 characters and is refused.
  // An empty argument passes the length test, 0 against 0, but is caught by number still being 0.
  if (used != args[0].size() || number <= 0) throw std::invalid_argument("the invoice number must be a whole number above 0");
  std::optional<InvoiceData> d;
  try {
    d = readInvoice(number);
  } catch (const std::runtime_error& e) {
    a.err << "invoice print-invoice: " << e.what() << "\n";
    return 1;
  }
  // An unknown invoice number is reported apart from a failed read, though both return 1.
  if (!d) {
    a.err << "invoice print-invoice: no order with invoice number " << number << " is on file\n";
    return 1;
  }
  rep::Document doc = invoiceDocument(*d);
  rep::OffscreenGui gui;
  QString error;
  const std::string path = rt::callerPath(*pdf);
  // The document gets the path from callerPath, while the closing message repeats the path as it
  // was typed.
  if (!rep::writePdf(doc, QString::fromStdString(path), &error, QString("INVOICE %1").arg(number))) {
    a.err << "invoice print-invoice: " << error.toStdString() << "\n";
    return 1;
  }
  a.out << "invoice " << number << ": " << d->lines.size() << " lines on " << doc.pages.size() << " pages written to "
        << *pdf << "\n";
  return 0;
}

}  // namespace inv
