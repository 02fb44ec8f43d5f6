// Seats selling at once, on the file interface alone: 2, 4 and 8 processes,
// each entering sales the way an order line is written (one transaction
// over the product, the history and the lines: read the product, lower its
// stock, add a history record and a line) on the same ten products, on the
// native files and on the server.
//
//   bash scripts/test-server.sh build/bench/bench_seats [SALES-PER-SEAT [native|server]]
//
// The test server runs without writing through to the disk unless
// MVEK_TEST_SERVER_DURABLE=1; the native files always do, so compare them
// with a durable server.
//
// Prints per store and seat count the sales per second and the sales that
// failed (a seat gives up a sale when its transaction cannot begin or
// commit), and checks that no update was lost: the stock sold equals the
// history and the lines that were committed. Without MVEK_TEST_SERVER only
// the native files are measured.
#include "runtime/files/file.h"
#include "runtime/files/server/connection.h"
#include "runtime/files/server/server.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
constexpr int kProducts = 10;

#pragma pack(push, 1)
struct Product {
  rt::Long No;
  rt::Decimal<6, 2> Stock;
  rt::String<40> Description;
};
struct Sale {
  rt::Long Seat;
  rt::Long No;
  rt::Long Product;
  rt::Decimal<4, 2> Quantity;
  rt::String<30> Notes;
};
#pragma pack(pop)

const rt::Layout& productLayout() {
  static const rt::Layout l = rt::LayoutBuilder<Product>("Products", "PRO")
                                  .field("No", &Product::No)
                                  .field("Stock", &Product::Stock)
                                  .field("Description", &Product::Description)
                                  .key("ByNo", {"No"}, rt::KeyUnique)
                                  .build();
  return l;
}
const rt::Layout& saleLayout() {
  static const rt::Layout l = rt::LayoutBuilder<Sale>("Sales", "SAL")
                                  .field("Seat", &Sale::Seat)
                                  .field("No", &Sale::No)
                                  .field("Product", &Sale::Product)
                                  .field("Quantity", &Sale::Quantity)
                                  .field("Notes", &Sale::Notes)
                                  .key("BySeat", {"Seat", "No"}, rt::KeyUnique)
                                  .key("ByProduct", {"Product"})
                                  .build();
  return l;
}

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

struct Files {
  Product pro;
  Sale hist, line;
  rt::File products, history, lines;
  explicit Files(const std::string& dir)
      : products(productLayout(), &pro, rt::Driver::Native, dir + "/PRODUCTS.qzl"),
        history(saleLayout(), &hist, rt::Driver::Native, dir + "/HISTORY.qzl"),
        lines(saleLayout(), &line, rt::Driver::Native, dir + "/LINES.qzl") {}
  bool open() {
    return products.open(rt::ReadWriteDenyNone) && history.open(rt::ReadWriteDenyNone) &&
           lines.open(rt::ReadWriteDenyNone);
  }
};

// One seat: returns the sales it had to give up.
int seat(const std::string& dir, int s, int sales) {
  Files f(dir);
  if (!f.open()) return sales;
  int failed = 0;
  for (int i = 0; i < sales; ++i) {
    f.pro.No = 1 + (i + s) % kProducts;
    if (!rt::beginTransaction({&f.products, &f.history, &f.lines})) {
      ++failed;
      continue;
    }
    rt::Dec q(1 + i % 3);
    bool ok = f.products.get(0);
    f.pro.Stock = f.pro.Stock.get() - q;
    f.hist.Seat = s;
    f.hist.No = i + 1;
    f.hist.Product = f.pro.No.get();
    f.hist.Quantity = -q;
    f.line = f.hist;
    f.line.Quantity = q;
    ok = ok && f.products.put() && f.history.add() && f.lines.add();
    if (!(ok ? rt::commitTransaction() : (rt::rollbackTransaction(), false))) ++failed;
  }
  return failed;
}

struct Outcome {
  double seconds = 0;
  int failed = 0;
  int64_t committed = 0;
  bool consistent = false;
};

Outcome run(const std::string& dir, int seats, int sales) {
  Outcome o;
  {
    Files f(dir);
    for (rt::File* x : {&f.products, &f.history, &f.lines})
      if (!x->create()) std::fprintf(stderr, "create: %s %s\n", x->errorText().c_str(), x->errorDetail().c_str());
    if (!f.open()) return o;
    for (int p = 1; p <= kProducts; ++p) {
      f.pro.No = p;
      f.pro.Stock = 100000;
      f.pro.Description = "product";
      f.products.add();
    }
  }
  std::fflush(stdout);
  std::vector<pid_t> pids;
  int pipes[2];
  if (::pipe(pipes) != 0) return o;
  double start = now();
  for (int s = 0; s < seats; ++s) {
    pid_t pid = ::fork();
    if (pid == 0) {
      int failed = seat(dir, s, sales);
      (void)!::write(pipes[1], &failed, sizeof failed);
      ::_exit(0);
    }
    pids.push_back(pid);
  }
  for (pid_t pid : pids) ::waitpid(pid, nullptr, 0);
  o.seconds = now() - start;
  for (int s = 0; s < seats; ++s) {
    int failed = sales;
    (void)!::read(pipes[0], &failed, sizeof failed);
    o.failed += failed;
  }
  ::close(pipes[0]);
  ::close(pipes[1]);
  Files f(dir);
  if (!f.open()) return o;
  rt::Dec sold, inHistory, onLines;
  f.products.setRecordOrder();
  while (f.products.next()) sold = sold + (rt::Dec(100000) - f.pro.Stock.get());
  f.history.setRecordOrder();
  while (f.history.next()) inHistory = inHistory - f.hist.Quantity.get();
  f.lines.setRecordOrder();
  while (f.lines.next()) onLines = onLines + f.line.Quantity.get();
  o.committed = f.lines.records();
  o.consistent = sold == inHistory && sold == onLines && o.committed == int64_t(seats) * sales - o.failed;
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  int sales = argc > 1 ? std::atoi(argv[1]) : 300;
  std::string only = argc > 2 ? argv[2] : "";
  const char* server = std::getenv("MVEK_TEST_SERVER");
  std::string root = (fs::temp_directory_path() / "bench-seats-XXXXXX").string();
  if (!::mkdtemp(root.data())) return 1;
  std::printf("%-7s %6s %9s %8s %10s  %s\n", "store", "seats", "committed", "failed", "sales/s", "stock = history = lines");
  for (bool onServer : {false, true}) {
    if (!only.empty() && only != (onServer ? "server" : "native")) continue;
    if (onServer && !(server && *server)) {
      std::printf("server  skipped: MVEK_TEST_SERVER is not set\n");
      continue;
    }
    for (int seats : {2, 4, 8}) {
      std::string dir = root + "/" + std::to_string(seats) + (onServer ? "s" : "n");
      fs::create_directories(dir);
      if (onServer) {
        std::string schema = "seats_" + std::to_string(::getpid()) + "_" + std::to_string(seats);
        rt::server::Status st;
        auto admin = rt::server::Connection::open(server, st);
        if (!admin || !(st = admin->exec("CREATE SCHEMA " + rt::server::quoteIdent(schema))))
          return std::fprintf(stderr, "bench_seats: %s\n", st.detail.c_str()), 1;
        std::string url = server;
        url += (url.find('?') == std::string::npos ? "?" : "&") + std::string("options=-csearch_path%3D") + schema;
        if (!rt::server::use(url)) return std::fprintf(stderr, "bench_seats: %s\n", rt::errorDetail().c_str()), 1;
      }
      Outcome o = run(dir, seats, sales);
      std::printf("%-7s %6d %9lld %8d %10.1f  %s\n", onServer ? "server" : "native", seats,
                  static_cast<long long>(o.committed), o.failed, o.seconds > 0 ? double(o.committed) / o.seconds : 0.0,
                  o.consistent ? "yes" : "NO");
      std::fflush(stdout);
      if (onServer) rt::server::useNative();
    }
  }
  fs::remove_all(root);
  return 0;
}
