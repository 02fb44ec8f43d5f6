// Several seats entering order lines at once: 2, 4 and 8 `invoice
// enter-lines` processes on the same ten products, on the embedded native
// files and on a server, each run on fresh demonstration data.
//
//   bash scripts/test-server.sh build/bench/load_enter_lines [LINES-PER-PROCESS]
//
// Each process enters its lines on orders of its own (so line numbers never
// meet) and on the same ten products (so every stock update meets the
// others'). After each run the files are read back and checked:
//   - every process ended on its own, with exit code 0, within the time
//     limit (a deadlock left hanging would keep one waiting),
//   - every line is there: Detail grew by the lines entered,
//   - no stock update was lost: per product, the stock moved by exactly the
//     sum of the history records added, and those add up to the quantities
//     of the lines that took stock (not back-ordered),
//   - every line that took stock has its history record.
// Prints one line per store and process count with the lines per second.
// Without MVEK_TEST_SERVER only the native runs are made.
#include "invoice/data/files.h"
#include "runtime/files/file.h"
#include "runtime/files/server/connection.h"
#include "runtime/files/server/server.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kProducts = 10;
// A run that takes longer than this is taken to hang.
constexpr int kLimitSeconds = 600;

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

struct Tally {
  int64_t lines = 0, history = 0, stockLines = 0;
  std::map<int, rt::Dec> stock, historySum, lineSum;  // by product
};

// Reads what the checks compare, through the runtime's own files (native
// in `dir`, or the server when one is in use).
bool tally(const std::string& dir, Tally& t, std::vector<std::pair<int, int>>* orders) {
  t = {};
  inv::ProductsRec pro;
  inv::InvHistRec inv;
  inv::DetailRec dtl;
  inv::OrdersRec ord;
  // Files of our own under the program's disk names, read beside it.
  auto name = [&](rt::FileManager& m) { return dir + "/" + m.file().name(); };
  rt::File p(inv::productsLayout(), &pro, rt::Driver::Native, name(inv::products()));
  rt::File h(inv::invHistLayout(), &inv, rt::Driver::Native, name(inv::invHist()));
  rt::File d(inv::detailLayout(), &dtl, rt::Driver::Native, name(inv::detail()));
  rt::File o(inv::ordersLayout(), &ord, rt::Driver::Native, name(inv::orders()));
  for (rt::File* f : {&p, &h, &d, &o})
    if (!f->open(rt::ReadOnlyDenyNone)) {
      std::fprintf(stderr, "load: %s: %s %s\n", f->name().c_str(), f->errorText().c_str(), f->errorDetail().c_str());
      return false;
    }
  p.setRecordOrder();
  while (p.next()) t.stock[pro.ProductNumber.get()] = pro.QuantityInStock.get();
  h.setRecordOrder();
  while (h.next()) {
    ++t.history;
    t.historySum[inv.ProductNumber.get()] = t.historySum[inv.ProductNumber.get()] + inv.Quantity.get();
  }
  d.setRecordOrder();
  while (d.next()) {
    ++t.lines;
    if (dtl.BackOrdered.v != 0) continue;
    ++t.stockLines;
    t.lineSum[dtl.ProductNumber.get()] = t.lineSum[dtl.ProductNumber.get()] + dtl.QuantityOrdered.get();
  }
  if (orders) {
    o.setRecordOrder();
    while (o.next()) orders->emplace_back(ord.CustNumber.get(), ord.OrderNumber.get());
  }
  return true;
}

int runInvoice(const std::string& binary, const std::vector<std::string>& args, const std::string& log) {
  std::fflush(stdout);  // else the child's copy of the buffer is written again
  pid_t pid = ::fork();
  if (pid == 0) {
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (!std::freopen(log.c_str(), "w", stdout) || !std::freopen(log.c_str(), "a", stderr)) ::_exit(126);
    ::execv(binary.c_str(), argv.data());
    ::_exit(127);
  }
  return pid;
}

struct Outcome {
  bool ok = false;
  double seconds = 0;
  int64_t lines = 0;
  std::string why;
};

Outcome run(const std::string& binary, const std::string& dir, const std::vector<std::string>& store, int processes,
            int linesEach) {
  Outcome out;
  std::vector<std::string> base{"--dir", dir};
  base.insert(base.end(), store.begin(), store.end());
  auto demo = base;
  demo.push_back("demo-data");
  int pid = runInvoice(binary, demo, dir + "/demo.log");
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return out.why = "demo-data failed, see " + dir + "/demo.log", out;

  Tally before, after;
  std::vector<std::pair<int, int>> orders;
  if (!tally(dir, before, &orders)) return out.why = "cannot read the files before", out;
  if (orders.size() < size_t(processes)) return out.why = "too few orders", out;

  // Process k: orders k, k+P, k+2P ... of the demonstration data, in turn;
  // products 1..10 in turn; quantities 1..3.
  std::vector<int> pids;
  double start = now();
  for (int k = 0; k < processes; ++k) {
    std::string csv = dir + "/lines" + std::to_string(k) + ".csv";
    std::ofstream f(csv);
    f << "customer,order,product,quantity,tax,discount\n";
    std::vector<std::pair<int, int>> mine;
    for (size_t i = size_t(k); i < orders.size() && mine.size() < 8; i += size_t(processes)) mine.push_back(orders[i]);
    for (int i = 0; i < linesEach; ++i) {
      auto [cust, order] = mine[size_t(i) % mine.size()];
      f << cust << "," << order << "," << 1 + (i + k) % kProducts << "," << 1 + i % 3 << ",0,0\n";
    }
    f.close();
    auto args = base;
    args.insert(args.end(), {"enter-lines", csv, "--backorder", "yes"});
    pids.push_back(runInvoice(binary, args, dir + "/lines" + std::to_string(k) + ".log"));
  }
  bool allOk = true;
  for (size_t k = 0; k < pids.size(); ++k) {
    int st = 0;
    for (;;) {
      pid_t r = ::waitpid(pids[k], &st, WNOHANG);
      if (r == pids[k]) break;
      if (now() - start > kLimitSeconds) {
        for (int p : pids) ::kill(p, SIGKILL);
        ::waitpid(pids[k], &st, 0);
        out.why = "hung: still running after " + std::to_string(kLimitSeconds) + " s";
        allOk = false;
        break;
      }
      ::usleep(2000);
    }
    if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) {
      allOk = false;
      if (out.why.empty()) out.why = "process " + std::to_string(k) + " failed, see " + dir + "/lines" + std::to_string(k) + ".log";
    }
  }
  out.seconds = now() - start;
  if (!tally(dir, after, nullptr)) return out.why = "cannot read the files after", out;
  out.lines = after.lines - before.lines;
  std::string bad;
  if (out.lines != int64_t(processes) * linesEach)
    bad += " lines " + std::to_string(out.lines) + " of " + std::to_string(processes * linesEach) + ";";
  if (after.history - before.history != after.stockLines - before.stockLines)
    bad += " history records " + std::to_string(after.history - before.history) + " for " +
           std::to_string(after.stockLines - before.stockLines) + " lines that took stock;";
  for (int prod = 1; prod <= kProducts; ++prod) {
    rt::Dec moved = after.stock[prod] - before.stock[prod];
    rt::Dec hist = after.historySum[prod] - before.historySum[prod];
    rt::Dec taken = after.lineSum[prod] - before.lineSum[prod];
    if (moved != hist || hist != -taken)
      bad += " product " + std::to_string(prod) + ": stock moved " + moved.str() + ", history " + hist.str() +
             ", lines " + taken.str() + ";";
  }
  if (!bad.empty()) out.why += (out.why.empty() ? "" : " and") + bad;
  out.ok = allOk && bad.empty();
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int linesEach = argc > 1 ? std::atoi(argv[1]) : 500;
  const std::string binary = INVOICE_BINARY;
  const char* server = std::getenv("MVEK_TEST_SERVER");
  std::string root = (fs::temp_directory_path() / "load-enter-lines-XXXXXX").string();
  if (!::mkdtemp(root.data())) return 1;
  bool allOk = true;
  std::printf("%-8s %9s %7s %9s %11s  %s\n", "store", "processes", "lines", "seconds", "lines/s", "checks");
  for (bool onServer : {false, true}) {
    if (onServer && !(server && *server)) {
      std::printf("server: skipped, MVEK_TEST_SERVER is not set\n");
      continue;
    }
    for (int processes : {2, 4, 8}) {
      std::string dir = root + "/" + (onServer ? "server" : "native") + std::to_string(processes);
      fs::create_directories(dir);
      std::vector<std::string> store;
      std::string schema = "load_" + std::to_string(::getpid()) + "_" + std::to_string(processes);
      if (onServer) {
        std::string url = server;
        url += (url.find('?') == std::string::npos ? "?" : "&") + std::string("options=-csearch_path%3D") + schema;
        rt::server::Status st;
        auto admin = rt::server::Connection::open(server, st);
        if (!admin || !(st = admin->exec("CREATE SCHEMA " + rt::server::quoteIdent(schema))))
          return std::fprintf(stderr, "load: %s\n", st.detail.c_str()), 1;
        if (!rt::server::use(url)) return std::fprintf(stderr, "load: %s\n", rt::errorDetail().c_str()), 1;
        store = {"--server", url};
      }
      Outcome o = run(binary, dir, store, processes, linesEach);
      std::printf("%-8s %9d %7lld %9.2f %11.1f  %s\n", onServer ? "server" : "native", processes,
                  static_cast<long long>(o.lines), o.seconds, o.seconds > 0 ? double(o.lines) / o.seconds : 0.0,
                  o.ok ? "ok" : ("FAILED:" + o.why).c_str());
      std::fflush(stdout);
      allOk = allOk && o.ok;
      if (onServer) rt::server::useNative();
    }
  }
  if (allOk) fs::remove_all(root);
  else std::printf("the runs' files and logs are kept in %s\n", root.c_str());
  return allOk ? 0 : 1;
}
