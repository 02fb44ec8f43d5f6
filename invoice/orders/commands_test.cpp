// The order-entry jobs run as a user runs the program: enter-lines through
// the line form, order-totals as the orders browse adds up; several
// enter-lines processes on the same products at once, and one killed at
// random moments, never lose a stock change.
#include "invoice/orders/entry_fixture_test.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

namespace inv::testing {
namespace {

using Strings = std::vector<std::string>;

struct EnterLines : EntryTest {
  EnterLines() {
    product(1, "AN-1", "Anvil", "10.00", "5", "6.00");
    product(2, "BO-2", "Bolt", "0.25", "0", "0.10");
  }
  void csv(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
  // Runs `invoice ARGS --dir DIR`, stderr joined; the exit code.
  int invoice(const std::string& args, std::string& out) {
    std::string cmd = std::string(INVOICE_BINARY) + " " + args + " --dir " + dir.string() + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    out.clear();
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The lines of the output that start with "row ".
  static Strings rows(const std::string& out) {
    Strings r;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);)
      if (l.rfind("row ", 0) == 0) r.push_back(l);
    return r;
  }
};

TEST_F(EnterLines, EachRowIsEnteredThroughTheFormOrSaysWhatRefusedIt) {
  csv("lines.csv",
      "customer,order,product,quantity,tax,discount\n"
      "1,1,1,3,6,10\n"       // 3 anvils of 5
      "1,0,1,1\n"            // a new order
      "1,0,2,4\n"            // the same new order; bolts are out of stock: back ordered
      "1,1,9,1,0,0\n"        // no such product
      "1,1,1,1,-5,0\n"       // a rate with a sign
      "7,1,1,1,0,0\n"        // no such customer
      "1,1,1,x\n"            // a quantity the form refuses
      "1,1,1,100000,0,0\n"); // beyond the range of quantities
  std::string out;
  EXPECT_EQ(invoice("enter-lines lines.csv", out), 1) << out;
  EXPECT_EQ(rows(out), (Strings{
                           "row 2: 1/1/1 product 1 quantity 3.00 price $10.00 tax $1.62 discount $3.00 total $28.62",
                           "row 3: 1/2/1 product 1 quantity 1.00 price $10.00 tax $0.00 discount $0.00 total $10.00",
                           "row 4: 1/2/2 product 2 quantity 4.00 price $0.25 tax $0.00 discount $0.00 total $1.00 back ordered",
                           "row 5: not entered: no product 9",
                           "row 6: not entered: the form refuses TAXRATE -5",
                           "row 7: not entered: no customer 7",
                           "row 8: not entered: the form refuses QUANTITYORDERED x",
                           "row 9: not entered: the form refuses QUANTITYORDERED 100000",
                       }))
      << out;
  EXPECT_NE(out.find("Yes for BACKORDER or No for CANCEL\n> Yes\n"), std::string::npos) << out;  // as the box asked
  EXPECT_NE(out.find("3 of 8 rows entered"), std::string::npos);
  EXPECT_EQ(stockOf(1), "1");
  EXPECT_EQ(history(), (Strings{"Sale 1 -3 6 New purchase", "Sale 1 -1 6 New purchase"}));
  EXPECT_EQ(lineRecs().size(), 3u);  // nothing left of the refused rows
  ORD.CustNumber = 1;
  ORD.OrderNumber = 2;
  ASSERT_EQ(orders().fetch("ORD:KeyCustOrderNumber"), rt::Level::Benign);
  EXPECT_EQ(int64_t(ORD.InvoiceNumber), 2);

  EXPECT_EQ(invoice("order-totals 1 1", out), 0) << out;
  EXPECT_EQ(out, "Total Tax:      $1.62\nTotal Discount: $3.00\nTotal Cost:     $28.62\n");
  EXPECT_EQ(invoice("order-totals 1 5", out), 1);
  EXPECT_NE(out.find("no order 5 of customer 1"), std::string::npos) << out;
}

TEST_F(EnterLines, WithoutBackordersAShortRowIsRefusedAndLeavesNothing) {
  csv("short.csv", "1,1,2,1\n1,1,1,6\n1,1,1,5\n");
  std::string out;
  EXPECT_EQ(invoice("enter-lines short.csv --backorder no", out), 1) << out;
  EXPECT_EQ(rows(out), (Strings{"row 1: not entered: OUT OF STOCK: Select Order Options: Yes for BACKORDER or No for CANCEL",
                                "row 2: not entered: LOW STOCK: Select Order Options: Yes for BACKORDER or No for CANCEL",
                                "row 3: 1/1/1 product 1 quantity 5.00 price $10.00 tax $0.00 discount $0.00 total $50.00"}))
      << out;
  EXPECT_EQ(lineRecs().size(), 1u);
  EXPECT_EQ(stockOf(1), "0");
  EXPECT_EQ(invoice("enter-lines short.csv --backorder maybe", out), 2);
  EXPECT_EQ(invoice("enter-lines missing.csv", out), 1);
  EXPECT_NE(out.find("cannot read"), std::string::npos) << out;
}

// Rows read as the runtime's CSV writer quotes: a quoted column keeps its
// comma, so "1,000" is one quantity, not a quantity and a tax rate.
TEST_F(EnterLines, QuotedColumnsKeepTheirCommas) {
  csv("quoted.csv", "\"customer\",\"order, number\",\"product\",\"quantity\"\r\n1,1,1,\"1,000\",\"0\",0\r\n");
  std::string out;
  EXPECT_EQ(invoice("enter-lines quoted.csv", out), 0) << out;
  EXPECT_EQ(rows(out), (Strings{"row 2: 1/1/1 product 1 quantity 1000.00 price $10.00 tax $0.00 discount $0.00 "
                                "total $10,000.00 back ordered"}))
      << out;
}

// What the files say of the stock, per product: the stock, the sum and
// count of the history records, the quantity and count of the lines that
// took stock (not back ordered); and the blank lines a form left behind.
struct Ledger {
  std::map<int64_t, rt::Dec> stock, history, sold;
  std::map<int64_t, int> sales, stockLines;
  size_t lines = 0, blank = 0;
};

template <class M>
typename M::mapped_type at(const M& m, int64_t product) {
  auto it = m.find(product);
  return it == m.end() ? typename M::mapped_type(0) : it->second;
}

struct ManySeats : EnterLines {
  ManySeats() {
    for (int c = 2; c <= 4; ++c) addCustomer(c, "Seat");
    for (int p = 3; p <= 10; ++p) product(p, ("P-" + std::to_string(p)).c_str(), "Part", "1.00", "90000", "0.50");
    DTL = {};
  }
  Ledger ledger() {
    Ledger l;
    for (const auto& p : productRecs()) l.stock[int64_t(p.ProductNumber)] = p.QuantityInStock;
    for (const auto& h : historyRecs()) {
      l.history[int64_t(h.ProductNumber)] += rt::Dec(h.Quantity);
      ++l.sales[int64_t(h.ProductNumber)];
    }
    for (const auto& d : lineRecs()) {
      ++l.lines;
      if (int64_t(d.ProductNumber) == 0) ++l.blank;
      if (d.BackOrdered.v || int64_t(d.ProductNumber) == 0) continue;
      l.sold[int64_t(d.ProductNumber)] += rt::Dec(d.QuantityOrdered);
      ++l.stockLines[int64_t(d.ProductNumber)];
    }
    return l;
  }
  // Between two ledgers each product's stock moved by exactly the history
  // added, which is minus the quantity of the lines added that took stock,
  // each with one history record.
  void expectBalanced(const Ledger& before, const Ledger& after) {
    for (auto& [p, s] : after.stock) {
      SCOPED_TRACE("product " + std::to_string(p));
      const std::string moved = str(s - before.stock.at(p));
      EXPECT_EQ(moved, str(at(after.history, p) - at(before.history, p)));
      EXPECT_EQ(moved, str(at(before.sold, p) - at(after.sold, p)));
      EXPECT_EQ(at(after.sales, p) - at(before.sales, p), at(after.stockLines, p) - at(before.stockLines, p));
    }
  }
  // Lines for seat k: its own new order, products 1..10 in turn.
  std::string seatLines(int k, int n) {
    std::string s = "customer,order,product,quantity,tax,discount\n";
    for (int i = 0; i < n; ++i)
      s += std::to_string(k) + ",0," + std::to_string(1 + (i + k) % 10) + "," + std::to_string(1 + i % 3) + ",6,0\n";
    return s;
  }
  pid_t spawn(const std::string& csvName, const std::string& log) {
    std::fflush(stdout);  // else the child's copy of the buffer is written again
    pid_t pid = ::fork();
    if (pid == 0) {
      if (!std::freopen(log.c_str(), "w", stdout) || !std::freopen(log.c_str(), "a", stderr)) ::_exit(126);
      ::execl(INVOICE_BINARY, INVOICE_BINARY, "enter-lines", csvName.c_str(), "--dir", dir.c_str(), nullptr);
      ::_exit(127);
    }
    return pid;
  }
  std::string slurp(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

// The rows a seat's log says were not entered, and how many of them were
// refused only because another process held the files past the wait.
struct Refused {
  int rows = 0, lockedOut = 0;
  std::string first;
};
Refused refusedRows(const std::string& log) {
  Refused r;
  std::istringstream in(log);
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("row ", 0) != 0 || l.find(": not entered: ") == std::string::npos) continue;
    ++r.rows;
    if (l.find("Access Denied") != std::string::npos || l.find("locked by another process") != std::string::npos)
      ++r.lockedOut;
    else if (r.first.empty())
      r.first = l;
  }
  return r;
}

// Seats at once on the same ten products (anvils and bolts back ordered
// when short): every line entered, no stock change lost. MVEK_SEAT_LINES
// sets the lines per seat (the full proof runs 2000).
TEST_F(ManySeats, SeveralProcessesEnteringLinesOnTheSameProductsLoseNoStockChange) {
  const char* n = std::getenv("MVEK_SEAT_LINES");
  const int linesEach = n && std::atoi(n) > 0 ? std::atoi(n) : 20;
  std::string lockFault;
  for (int seats : {2, 4}) {
    SCOPED_TRACE(std::to_string(seats) + " seats");
    const Ledger before = ledger();
    std::vector<pid_t> pids;
    auto start = std::chrono::steady_clock::now();
    for (int k = 1; k <= seats; ++k) {
      csv("seat" + std::to_string(k) + ".csv", seatLines(k, linesEach));
      pids.push_back(spawn("seat" + std::to_string(k) + ".csv", (dir / ("seat" + std::to_string(k) + ".log")).string()));
    }
    int refused = 0, lockedOut = 0;
    for (size_t k = 0; k < pids.size(); ++k) {
      int status = 0;
      ::waitpid(pids[k], &status, 0);
      const std::string log = slurp((dir / ("seat" + std::to_string(k + 1) + ".log")).string());
      const Refused r = refusedRows(log);
      const std::string tail = log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
      // A seat ends on its own, 0 when every row went in, 1 when some were
      // refused.
      ASSERT_TRUE(WIFEXITED(status)) << tail;
      EXPECT_EQ(WEXITSTATUS(status), r.rows ? 1 : 0) << tail;
      EXPECT_NE(log.find(std::to_string(linesEach - r.rows) + " of " + std::to_string(linesEach) + " rows entered"),
                std::string::npos)
          << tail;
      EXPECT_EQ(r.first, "");  // any refusal is a file held by another seat
      refused += r.rows;
      lockedOut += r.lockedOut;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const Ledger after = ledger();
    // The lines the files gained, whatever the logs say.
    const size_t entered = (after.lines - after.blank) - (before.lines - before.blank);
    std::printf("%d seats: %zu lines in %.2f s, %.1f lines/s; %d rows refused for locks, %zu blank lines left\n", seats,
                entered, seconds, double(entered) / seconds, lockedOut, after.blank - before.blank);
    // Whatever the locks did, no stock change is lost or made twice.
    expectBalanced(before, after);
    EXPECT_EQ(entered, size_t(seats * linesEach - refused));
    EXPECT_EQ(after.blank, before.blank);  // a refused row leaves no line behind
    if (refused || after.blank != before.blank)
      lockFault += " " + std::to_string(seats) + " seats: " + std::to_string(refused) + " rows refused and " +
                   std::to_string(after.blank - before.blank) + " blank lines left;";
  }
  // Seats wait their turn for the files: none gives up on a row.
  EXPECT_EQ(lockFault, "");
}

// A process killed at any moment leaves every stock change with its history
// record and its line, or none of them.
TEST_F(ManySeats, AProcessKilledAtRandomMomentsLeavesStockHistoryAndLinesInStep) {
  const Ledger before = ledger();
  std::mt19937 random(20240301);
  csv("kill.csv", seatLines(2, 400));
  for (int round = 0; round < 6; ++round) {
    pid_t pid = spawn("kill.csv", (dir / "kill.log").string());
    std::this_thread::sleep_for(std::chrono::milliseconds(300 + random() % 700));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    SCOPED_TRACE("round " + std::to_string(round));
    expectBalanced(before, ledger());
  }
  EXPECT_GT(historyRecs().size(), 0u);  // the kills fell among lines entered
}

}  // namespace
}  // namespace inv::testing
