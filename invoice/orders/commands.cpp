#include "invoice/orders/commands.h"

#include "invoice/data/files.h"
#include "invoice/orders/lines.h"
#include "invoice/orders/orders.h"
#include "runtime/core/picture.h"
#include "runtime/data/csv.h"
#include "runtime/files/errors.h"
#include "runtime/ui/headless/headless.h"
#include "runtime/ui/request.h"
#include "runtime/ui/thread.h"

#include <fstream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace inv {

namespace {

using rt::Dec;
using rt::Request;
using rt::ui::headless::ScriptedUser;
using rt::ui::headless::UserWindow;

constexpr const char* kPickList = "Select a Product";
constexpr const char* kLineForm = "Adding a Detail Record";
constexpr const char* kOrderForm = "Adding a Orders Record";
// A row refused because another process held a file is entered again,
// this many times at most.
constexpr int kRowTries = 20;

std::string trimmed(std::string_view s) {
  size_t a = s.find_first_not_of(" \t\r\""), b = s.find_last_not_of(" \t\r\"");
  return a == std::string_view::npos ? std::string() : std::string(s.substr(a, b - a + 1));
}

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out = rt::csv::split(line);
  for (auto& f : out) f = trimmed(f);
  return out;
}

bool wholeNumber(const std::string& s, int64_t& out) {
  Dec d;
  if (!Dec::parseStrict(s, d) || !d.isWhole() || d < Dec(0) || d > Dec(2147483647)) return false;
  out = d.toInt64();
  return true;
}

struct Row {
  int number = 0;  // in the file, from 1
  int64_t customer = 0, order = 0, product = 0;
  std::string quantity, tax, discount;  // typed into the form as they are
};

// What a row's messages said, and how the job answers the form's
// questions.
struct Answers {
  bool backorder = true;
  std::vector<std::string> said;  // "caption: text" of each message of the row
  int autoNumberTries = 0;
  bool lockedOut = false;  // a quiet read of the row found its file locked

  std::optional<rt::ui::Button> answer(const rt::ui::MessageRequest& m) {
    std::string text = m.text;
    for (auto& c : text)
      if (c == '|') c = ' ';
    said.push_back(m.caption + ": " + text);
    auto starts = [&](std::string_view p) { return m.caption.rfind(p, 0) == 0; };
    if (starts("OUT OF STOCK") || starts("LOW STOCK")) return backorder ? rt::ui::Yes : rt::ui::No;
    if (starts("Record Added")) return rt::ui::No;
    if (starts("Changes will be lost!")) return rt::ui::Yes;  // giving a refused row up
    if (starts("Save Record")) return rt::ui::No;
    if (starts("Auto Increment Error")) return ++autoNumberTries < 10 ? rt::ui::Yes : rt::ui::No;
    return std::nullopt;
  }
  // Whether what refused the row was a file another process held.
  bool heldElsewhere() const {
    if (lockedOut) return true;
    for (const auto& s : said)
      if (s.rfind("Transaction cancelled", 0) == 0 || s.find("locked") != std::string::npos ||
          s.find("Access Denied") != std::string::npos)
        return true;
    return false;
  }
  std::string refusal() const { return said.empty() ? std::string("not entered") : said.back(); }
};

class LineEntry {
 public:
  LineEntry(ScriptedUser& user, rt::ui::headless::HeadlessBackend& ui, Answers& answers)
      : user_(user), ui_(ui), answers_(answers) {}

  // The order a row goes into: its own, or a new one of its customer.
  std::optional<int64_t> orderFor(const Row& r, std::string& why) {
    CUS.CustNumber = r.customer;
    if (!fetch(customers(), "CUS:KeyCustNumber", "no customer " + std::to_string(r.customer), why))
      return std::nullopt;
    if (r.order != 0) {
      ORD.CustNumber = r.customer;
      ORD.OrderNumber = r.order;
      if (!fetch(orders(), "ORD:KeyCustOrderNumber",
                 "no order " + std::to_string(r.order) + " of customer " + std::to_string(r.customer), why))
        return std::nullopt;
      newOrder_.reset();
      return r.order;
    }
    if (newOrder_ && newOrder_->first == r.customer) return newOrder_->second;
    ORD = {};
    ORD.CustNumber = r.customer;
    if (!run(UpdateOrders, kOrderForm, [&](UserWindow& f) { f.press("?OK"); })) {
      why = answers_.refusal();
      return std::nullopt;
    }
    newOrder_ = {r.customer, int64_t(ORD.OrderNumber)};
    return newOrder_->second;
  }

  // Enters the row's line through the line form; true when it was saved.
  bool enterLine(const Row& r, int64_t order, std::string& why) {
    PRO = {};
    PRO.ProductNumber = r.product;
    if (!fetch(products(), "PRO:KeyProductNumber", "no product " + std::to_string(r.product), why)) return false;
    const std::string sku = PRO.ProductSKU.str();
    DTL = {};
    DTL.CustNumber = r.customer;
    DTL.OrderNumber = order;
    bool saved = run(UpdateDetail, kPickList, [&](UserWindow& pick) {
      // The pick list opens on the product in PRO; the SKU tells it from
      // others of the same description.
      const auto& rows = pick.rows("?BROWSE:1");
      size_t at = 0;
      for (size_t i = 0; i < rows.size() && !at; ++i)
        if (rows[i].cells.size() > 1 && trimmed(rows[i].cells[1]) == sku) at = i + 1;
      if (!at) {
        why = "product " + std::to_string(r.product) + " is not in the pick list";
        pick.close();
        return;
      }
      pick.chooseRow("?BROWSE:1", at);
      pick.press("?SELECT:2");
      if (!waitFor(kLineForm)) return;  // out of stock, given up
      UserWindow f = user_.window(kLineForm);
      for (auto [entry, text] : {std::pair{"?DTL:QUANTITYORDERED", &r.quantity}, std::pair{"?DTL:TAXRATE", &r.tax},
                                 std::pair{"?DTL:DISCOUNTRATE", &r.discount}}) {
        int beeps = ui_.beeps();
        f.type(entry, *text);
        if (ui_.beeps() != beeps) {
          why = "the form refuses " + std::string(entry + 5) + " " + *text;
          return;
        }
        if (!waitFor(kLineForm)) return;  // low stock, given up
      }
      f.press("?OK");
    });
    if (!saved && why.empty()) why = answers_.refusal();
    return saved;
  }

 private:
  // Reads the record of `key`; false with why: not on file, or what kept
  // the file from being read (another process's lock: the row is tried
  // again).
  bool fetch(rt::FileManager& f, const char* key, std::string missing, std::string& why) {
    if (f.tryFetch(key) == rt::Level::Benign) return true;
    const int code = f.file().errorCode();
    if (code == rt::err::RecordNotFound || code == rt::err::RecordNotAvailable) {
      why = std::move(missing);
    } else {
      why = "reading " + f.displayName() + ": " + f.file().errorText();
      answers_.lockedOut = code == rt::err::AccessDenied;
    }
    return false;
  }

  // Runs a form on a thread of its own and does `act` in the first window
  // it shows; whatever stays open then was refused and is cancelled. True
  // when the form completed.
  template <class Act>
  bool run(void (*proc)(), const char* first, Act act) {
    rt::globalRequest = Request::Insert;
    rt::globalResponse = rt::Response::None;
    thread_ = rt::ui::start(proc);
    if (waitFor(first)) {
      UserWindow w = user_.window(first);
      act(w);
    }
    // A form still open was refused (its message said why): give it up.
    while (rt::ui::alive(thread_)) {
      user_.settle();
      if (!rt::ui::alive(thread_)) break;
      bool cancelled = false;
      for (const char* t : {kLineForm, kOrderForm, kPickList})
        if (user_.isOpen(t)) {
          UserWindow w = user_.window(t);
          if (std::string_view(t) == kPickList) w.close();
          else w.press("?CANCEL");
          cancelled = true;
          break;
        }
      if (!cancelled) user_.waitUntil([&] { return !rt::ui::alive(thread_); }, "the form to end");
    }
    return rt::globalResponse == rt::Response::Completed;
  }

  // Until the window takes input, or the form's thread has ended.
  bool waitFor(const char* title) {
    user_.waitUntil(
        [&] {
          const auto* w = ui_.windowTitled(title);
          return !rt::ui::alive(thread_) || (w && ui_.blockedBy(w->id).empty());
        },
        std::string("window ") + title);
    user_.settle();
    return rt::ui::alive(thread_) && user_.isOpen(title);
  }

  ScriptedUser& user_;
  rt::ui::headless::HeadlessBackend& ui_;
  Answers& answers_;
  rt::ui::ThreadId thread_ = 0;
  std::optional<std::pair<int64_t, int64_t>> newOrder_;  // (customer, order) made for order 0
};

std::string money(const Dec& v) { return trimmed(rt::Picture("@n$-22.2").format(v)); }

std::string describeLine() {
  std::string s = std::to_string(int64_t(DTL.CustNumber)) + "/" + std::to_string(int64_t(DTL.OrderNumber)) + "/" +
                  std::to_string(int64_t(DTL.LineNumber)) + " product " + std::to_string(int64_t(DTL.ProductNumber)) +
                  " quantity " + Dec(DTL.QuantityOrdered).str(2) + " price " + money(DTL.Price) + " tax " +
                  money(DTL.TaxPaid) + " discount " + money(DTL.Discount) + " total " + money(DTL.TotalCost);
  if (DTL.BackOrdered.v) s += " back ordered";
  return s;
}

}  // namespace

int enterLinesCommand(const rt::CommandArgs& a) {
  std::vector<std::string> args = a.args;
  std::string backorder = rt::takeOption(args, "--backorder").value_or("yes");
  if (backorder != "yes" && backorder != "no") throw std::invalid_argument("--backorder takes yes or no");
  if (args.size() != 1) throw std::invalid_argument("expects one CSV file");
  const std::string path = rt::callerPath(args[0]);
  std::ifstream in(path);
  if (!in) {
    a.err << "invoice enter-lines: cannot read " << path << "\n";
    return 1;
  }
  auto* ui = dynamic_cast<rt::ui::headless::HeadlessBackend*>(rt::ui::backend());
  if (!ui) throw std::logic_error("enter-lines runs on the headless backend");

  Answers answers;
  answers.backorder = backorder == "yes";
  rt::answerMessages([&](const rt::ui::MessageRequest& m) { return answers.answer(m); });
  ScriptedUser user(*ui);
  LineEntry entry(user, *ui, answers);
  for (rt::FileManager* f : fileManagers()) f->open();

  int rows = 0, entered = 0, lineNo = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNo;
    if (trimmed(line).empty()) continue;
    std::vector<std::string> f = fields(line);
    Row r;
    r.number = lineNo;
    int64_t first = 0;
    if (lineNo == 1 && !f.empty() && !wholeNumber(f[0], first)) continue;  // a heading
    ++rows;
    std::string why;
    if (f.size() < 4 || f.size() > 6 || !wholeNumber(f[0], r.customer) || !wholeNumber(f[1], r.order) ||
        !wholeNumber(f[2], r.product)) {
      why = "expects customer, order, product, quantity, tax rate, discount rate (whole numbers first)";
    } else {
      r.quantity = f[3];
      r.tax = f.size() > 4 ? f[4] : "";
      r.discount = f.size() > 5 ? f[5] : "";
    }
    bool ok = false;
    for (int tries = 1; why.empty(); ++tries) {
      answers.said.clear();
      answers.autoNumberTries = 0;
      answers.lockedOut = false;
      std::optional<int64_t> order = entry.orderFor(r, why);
      if (order) ok = entry.enterLine(r, *order, why);
      if (ok || !answers.heldElsewhere() || tries == kRowTries) break;
      why.clear();
      rt::ui::yieldNow();
    }
    if (ok) {
      ++entered;
      a.out << "row " << lineNo << ": " << describeLine() << "\n";
    } else {
      a.out << "row " << lineNo << ": not entered: " << why << "\n";
    }
  }
  for (rt::FileManager* f : fileManagers()) f->close();
  rt::answerMessages(nullptr);
  a.out << entered << " of " << rows << " rows entered\n";
  return entered == rows ? 0 : 1;
}

int orderTotalsCommand(const rt::CommandArgs& a) {
  int64_t customer = 0, order = 0;
  if (a.args.size() != 2 || !wholeNumber(a.args[0], customer) || !wholeNumber(a.args[1], order))
    throw std::invalid_argument("expects a customer number and an order number");
  if (orders().open() != rt::Level::Benign || detail().open() != rt::Level::Benign) return 1;
  ORD.CustNumber = customer;
  ORD.OrderNumber = order;
  bool found = orders().tryFetch("ORD:KeyCustOrderNumber") == rt::Level::Benign;
  OrderTotals t;
  bool read = found && orderTotals(customer, order, t);
  detail().close();
  orders().close();
  if (!found) {
    a.err << "invoice order-totals: no order " << order << " of customer " << customer << "\n";
    return 1;
  }
  if (!read) {
    a.err << "invoice order-totals: reading the lines failed: " << rt::errorText() << "\n";
    return 1;
  }
  a.out << "Total Tax:      " << money(t.tax) << "\n"
        << "Total Discount: " << money(t.discount) << "\n"
        << "Total Cost:     " << money(t.cost) << "\n";
  return 0;
}

}  // namespace inv
