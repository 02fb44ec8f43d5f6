// The all-orders tree on 1,000 and on 100,000 orders: opening the window
// (the customers, closed) and opening one customer's branch.
//
// Both files hold the same 200 customers; the first of them has 20 orders
// in both, the others share the rest of the orders, each order with 3
// lines. So the larger file has a hundred times the orders and lines, and
// the same top level and the same branch to open: a tree that read what
// lies below the top level, or a branch that read more than its own
// orders, would show it in the ratios.
//
// The window is the program's own, driven through the headless backend by
// the scripted user: each figure is the whole path of a user's action
// (window, reads, row texts). Each size runs in a child process of its
// own (the first fills its files in one transaction); the sizes take
// turns three times, each action running ten times in each. The best wall
// and processor times are kept; the ratios compare processor times, which
// a shared, busy machine disturbs far less than it does wall times. The
// records the tree read are counted by a tree of the same levels without
// a window.
//
// Prints per size the times and the records read, then
// "ratio tree_open <large / small>" and "ratio tree_expand <large / small>".
//
//   bench_tree [--small N] [--large N]
#include "invoice/data/files.h"
#include "invoice/tree/tree.h"
#include "runtime/core/datetime.h"
#include "runtime/ui/headless/headless.h"
#include "runtime/ui/thread.h"

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kCustomers = 200;
constexpr int kFirstOrders = 20;  // the orders of the branch opened
constexpr int kLinesPerOrder = 3;
constexpr const char* kTitle = "Browse Customers Orders In Tree View";

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }
// The processor time this process used: what an action costs, not what the
// neighbours on a shared machine make it wait.
double cpu() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void fail(const char* what) {
  std::fprintf(stderr, "bench_tree: %s\n", what);
  std::exit(1);
}

// Customer 1 ("Aaron Abbot", first by name) has kFirstOrders orders; the
// other customers take turns with the rest.
void fill(int count) {
  using namespace inv;
  std::vector<rt::File*> files = {&customers().file(), &orders().file(), &detail().file(), &products().file(),
                                  &states().file()};
  if (!rt::beginTransaction(files)) fail("begin");
  STA = {};
  STA.StateCode = "FL";
  states().file().add();
  for (int p = 1; p <= 50; ++p) {
    PRO = {};
    PRO.ProductNumber = p;
    PRO.ProductSKU = "SKU" + std::to_string(p);
    PRO.Description = "Product number " + std::to_string(p);
    PRO.Price = rt::Dec(p);
    products().file().add();
  }
  std::vector<int> next(kCustomers + 1, 1);
  for (int c = 1; c <= kCustomers; ++c) {
    CUS = {};
    CUS.CustNumber = c;
    CUS.FirstName = c == 1 ? "Aaron" : "First" + std::to_string(c);
    CUS.LastName = c == 1 ? "Abbot" : "Customer" + std::to_string(c * 7 % kCustomers + 1000);
    CUS.State = "FL";
    if (!customers().file().add()) fail("customer");
  }
  for (int i = 0; i < count; ++i) {
    const int c = i < kFirstOrders ? 1 : 2 + (i - kFirstOrders) % (kCustomers - 1);
    ORD = {};
    ORD.CustNumber = c;
    ORD.OrderNumber = next[size_t(c)]++;
    ORD.InvoiceNumber = i + 1;
    ORD.OrderDate = rt::dayNumber(2024, 1, 1) + i % 365;
    ORD.ShipState = "FL";
    if (!orders().file().add()) fail("order");
    for (int l = 1; l <= kLinesPerOrder; ++l) {
      DTL = {};
      DTL.CustNumber = c;
      DTL.OrderNumber = ORD.OrderNumber;
      DTL.LineNumber = l;
      DTL.ProductNumber = (i * 7 + l) % 50 + 1;
      DTL.QuantityOrdered = l;
      DTL.Price = rt::Dec(10);
      DTL.TotalCost = rt::Dec(10 * l);
      if (!detail().file().add()) fail("line");
    }
  }
  if (!rt::commitTransaction()) fail("commit");
}

struct Figures {
  double open = 1e30, expand = 1e30;        // wall time
  double openCpu = 1e30, expandCpu = 1e30;  // processor time
  long long openReads = 0, expandReads = 0, rows = 0;
  void keepBest(const Figures& o) {
    open = std::min(open, o.open);
    expand = std::min(expand, o.expand);
    openCpu = std::min(openCpu, o.openCpu);
    expandCpu = std::min(expandCpu, o.expandCpu);
    openReads = o.openReads;
    expandReads = o.expandReads;
    rows = o.rows;
  }
};

void measure(int count) {
  rt::ui::headless::HeadlessBackend ui;
  rt::ui::headless::ScriptedUser user(ui);
  rt::ui::setYieldInterval(std::chrono::hours(1));
  const bool filled = fs::exists("DETAIL.qzl");
  inv::registerFiles();
  for (rt::FileManager* f : inv::fileManagers()) f->open();
  if (!filled) fill(count);
  Figures f;
  for (int run = 0; run < 10; ++run) {
    double t0 = now(), c0 = cpu();
    rt::ui::start(inv::BrowseAllOrders);
    auto w = user.waitForWindow(kTitle);
    f.open = std::min(f.open, now() - t0);
    f.openCpu = std::min(f.openCpu, cpu() - c0);
    if (w.rows("?RELTREE").size() != kCustomers + 1) fail("the tree shows another number of customers");
    double t1 = now(), c1 = cpu();
    w.expand("?RELTREE", 2);
    f.expand = std::min(f.expand, now() - t1);
    f.expandCpu = std::min(f.expandCpu, cpu() - c1);
    if (w.rows("?RELTREE").size() != kCustomers + 1 + kFirstOrders) fail("the branch shows another number of orders");
    w.close();
    user.waitForClose(kTitle);
  }
  user.finish();
  rt::RelationTree t("?RELTREE");
  inv::describeOrdersTree(t);
  if (!t.load()) fail("load");
  f.openReads = t.recordsRead();
  f.rows = (long long)t.rows().size();
  if (!t.open(2)) fail("open");
  f.expandReads = t.recordsRead() - f.openReads;
  rt::shutDownFiles();
  std::printf("%.6f %.6f %.6f %.6f %lld %lld %lld\n", f.open, f.expand, f.openCpu, f.expandCpu, f.openReads,
              f.expandReads, f.rows);
}

// One size in a child process of its own, in a directory of its own.
Figures child(int orders, const fs::path& dir) {
  std::fflush(stdout);
  int fd[2];
  if (pipe(fd) != 0) std::exit(1);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fd[1], 1);
    fs::create_directories(dir);
    fs::current_path(dir);
    measure(orders);
    std::fflush(stdout);
    _exit(0);
  }
  close(fd[1]);
  std::string out;
  char buf[256];
  for (ssize_t n; (n = read(fd[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
  close(fd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("a size of the benchmark failed");
  Figures f;
  if (std::sscanf(out.c_str(), "%lf %lf %lf %lf %lld %lld %lld", &f.open, &f.expand, &f.openCpu, &f.expandCpu,
                  &f.openReads, &f.expandReads, &f.rows) != 7)
    fail("no figures");
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  int small = 1'000, large = 100'000;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--small")) small = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--large")) large = std::atoi(argv[i + 1]);
  }
  if (small < kFirstOrders + kCustomers || large < small) {
    std::fprintf(stderr, "--small gives at least %d orders, --large at least as many\n", kFirstOrders + kCustomers);
    return 2;
  }
  fs::path base = fs::temp_directory_path() / ("bench_tree_" + std::to_string(getpid()));
  // The sizes take turns, so a busy spell of the machine falls on both.
  Figures s, l;
  for (int round = 0; round < 3; ++round) {
    s.keepBest(child(small, base / "small"));
    l.keepBest(child(large, base / "large"));
  }
  fs::remove_all(base);
  for (auto [orders, f] : {std::pair{small, s}, std::pair{large, l}})
    std::printf("%7d orders: open %.2f ms (processor %.2f ms; %lld records read, %lld rows), expand a customer "
                "of %d orders %.2f ms (processor %.2f ms; %lld records read)\n",
                orders, f.open * 1e3, f.openCpu * 1e3, f.openReads, f.rows, kFirstOrders, f.expand * 1e3,
                f.expandCpu * 1e3, f.expandReads);
  std::printf("ratio tree_open %.2f\n", l.openCpu / s.openCpu);
  std::printf("ratio tree_expand %.2f\n", l.expandCpu / s.expandCpu);
  return 0;
}
