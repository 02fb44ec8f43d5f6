// OrdersByCustomerReport over 1,000,000 order lines: gathering (the order
// of each line read with it, product and customer after gathering),
// sorting into report order and paginating the printed report, against a
// raw SQLite query that joins the same four tables and sorts the same rows,
// in one run.
//
// The invoice files are filled once in one transaction (5,000 customers,
// 40 orders each, 5 lines each, 1,000 products); the baseline is a SQLite
// database of the same rows in plain columns with the same keys. Each side
// runs in a child process of its own, so the peak resident memory printed
// (VmHWM) is that side's alone. The report's pages go to a page sink that
// counts them and their items: the pagination is whole, the page model is
// not held (a preview of a million lines would hold it; its size is
// printed).
//
// Each side runs three times; the best times and the highest peak are
// printed, then "ratio report <report / raw query>".
//
//   bench_report [--lines N] [--dir D] [--side report|raw]
//
// --side runs one side in this process only (for a profiler), with --dir
// naming files made by an earlier run.
#include "invoice/data/files.h"
#include "invoice/reports/reports.h"
#include "raw_sqlite.h"
#include "runtime/core/datetime.h"
#include "runtime/report/report.h"
#include "runtime/ui/headless/headless.h"
#include "runtime/ui/thread.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kOrdersPerCustomer = 40;
constexpr int kLinesPerOrder = 5;
constexpr int kProducts = 1000;

long peakKb() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// The n-th line's product, quantity and amount: spread, not in key order.
int productOf(int64_t n) { return int(n * 7919 % kProducts) + 1; }
int quantityOf(int64_t n) { return int(n % 9) + 1; }
int64_t centsOf(int64_t n) { return 100 + n * 37 % 90000; }
int64_t dayOf(int customer, int order) { return rt::dayNumber(2024, 1, 1) + (customer * 13 + order * 29) % 365; }

void fill(int customerCount) {
  rt::ui::headless::HeadlessBackend ui;
  inv::registerFiles();
  for (rt::FileManager* f : inv::fileManagers()) f->open();
  std::vector<rt::File*> files = {&inv::customers().file(), &inv::orders().file(), &inv::detail().file(),
                                  &inv::products().file()};
  if (!rt::beginTransaction(files)) std::exit(1);
  using namespace inv;
  for (int p = 1; p <= kProducts; ++p) {
    PRO = {};
    PRO.ProductNumber = p;
    PRO.ProductSKU = "SKU" + std::to_string(p);
    PRO.Description = "Product number " + std::to_string(p);
    PRO.Price = rt::Dec(p % 90 + 1);
    products().file().add();
  }
  int64_t n = 0;
  for (int c = 1; c <= customerCount; ++c) {
    CUS = {};
    CUS.CustNumber = c;
    CUS.LastName = "Customer" + std::to_string(c * 7 % customerCount);
    CUS.State = "FL";
    customers().file().add();
    for (int o = 1; o <= kOrdersPerCustomer; ++o) {
      ORD = {};
      ORD.CustNumber = c;
      ORD.OrderNumber = o;
      ORD.InvoiceNumber = (c - 1) * kOrdersPerCustomer + o;
      ORD.OrderDate = dayOf(c, o);
      orders().file().add();
      for (int l = 1; l <= kLinesPerOrder; ++l, ++n) {
        DTL = {};
        DTL.CustNumber = c;
        DTL.OrderNumber = o;
        DTL.LineNumber = l;
        DTL.ProductNumber = productOf(n);
        DTL.QuantityOrdered = quantityOf(n);
        DTL.TotalCost = rt::Dec::scaled(centsOf(n), 2);
        if (!detail().file().add()) std::exit(1);
      }
    }
  }
  if (!rt::commitTransaction()) std::exit(1);
  rt::shutDownFiles();

  // The baseline: the same rows in plain columns, keyed alike.
  sqlite3* db = nullptr;
  bench::check(sqlite3_open("raw.db", &db), db, "open raw.db");
  bench::exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN");
  bench::exec(db, "CREATE TABLE customers(no INTEGER PRIMARY KEY, last TEXT)");
  bench::exec(db, "CREATE TABLE products(no INTEGER PRIMARY KEY, description TEXT)");
  bench::exec(db, "CREATE TABLE orders(cust INTEGER, ord INTEGER, day INTEGER, PRIMARY KEY(cust, ord))");
  bench::exec(db,
              "CREATE TABLE detail(cust INTEGER, ord INTEGER, line INTEGER, product INTEGER, qty INTEGER, "
              "cents INTEGER, PRIMARY KEY(cust, ord, line))");
  auto prepared = [&](const char* sql) {
    sqlite3_stmt* s = nullptr;
    bench::check(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), db, sql);
    return s;
  };
  auto run = [&](sqlite3_stmt* s) {
    bench::check(sqlite3_step(s), db, "insert");
    sqlite3_reset(s);
  };
  sqlite3_stmt* ip = prepared("INSERT INTO products VALUES(?1, ?2)");
  for (int p = 1; p <= kProducts; ++p) {
    std::string d = "Product number " + std::to_string(p);
    sqlite3_bind_int(ip, 1, p);
    sqlite3_bind_text(ip, 2, d.c_str(), -1, SQLITE_TRANSIENT);
    run(ip);
  }
  sqlite3_stmt* ic = prepared("INSERT INTO customers VALUES(?1, ?2)");
  sqlite3_stmt* io = prepared("INSERT INTO orders VALUES(?1, ?2, ?3)");
  sqlite3_stmt* id = prepared("INSERT INTO detail VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
  n = 0;
  for (int c = 1; c <= customerCount; ++c) {
    std::string last = "Customer" + std::to_string(c * 7 % customerCount);
    sqlite3_bind_int(ic, 1, c);
    sqlite3_bind_text(ic, 2, last.c_str(), -1, SQLITE_TRANSIENT);
    run(ic);
    for (int o = 1; o <= kOrdersPerCustomer; ++o) {
      sqlite3_bind_int(io, 1, c);
      sqlite3_bind_int(io, 2, o);
      sqlite3_bind_int64(io, 3, dayOf(c, o));
      run(io);
      for (int l = 1; l <= kLinesPerOrder; ++l, ++n) {
        sqlite3_bind_int(id, 1, c);
        sqlite3_bind_int(id, 2, o);
        sqlite3_bind_int(id, 3, l);
        sqlite3_bind_int(id, 4, productOf(n));
        sqlite3_bind_int(id, 5, quantityOf(n));
        sqlite3_bind_int64(id, 6, centsOf(n));
        run(id);
      }
    }
  }
  for (sqlite3_stmt* s : {ip, ic, io, id}) sqlite3_finalize(s);
  bench::exec(db, "COMMIT");
  sqlite3_close(db);
}

// The raw query: every line with its order date, customer name and product
// description, sorted as the report sorts, each row copied out.
struct RawRow {
  int64_t day;
  int cust, ord, product;
  std::string last, description;
  int64_t qty, cents;
};

void raw(int64_t lines) {
  sqlite3* db = nullptr;
  bench::check(sqlite3_open_v2("raw.db", &db, SQLITE_OPEN_READONLY, nullptr), db, "open raw.db");
  double t0 = bench::now();
  sqlite3_stmt* q = nullptr;
  const char* sql =
      "SELECT o.day, d.cust, c.last, d.ord, d.product, p.description, d.qty, d.cents FROM detail d "
      "JOIN orders o ON o.cust = d.cust AND o.ord = d.ord JOIN products p ON p.no = d.product "
      "JOIN customers c ON c.no = d.cust ORDER BY d.cust, o.day";
  bench::check(sqlite3_prepare_v2(db, sql, -1, &q, nullptr), db, sql);
  std::vector<RawRow> rows;
  rows.reserve(size_t(lines));
  int rc;
  while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
    rows.push_back({sqlite3_column_int64(q, 0), sqlite3_column_int(q, 1),
                    sqlite3_column_int(q, 3), sqlite3_column_int(q, 4),
                    reinterpret_cast<const char*>(sqlite3_column_text(q, 2)),
                    reinterpret_cast<const char*>(sqlite3_column_text(q, 5)), sqlite3_column_int64(q, 6),
                    sqlite3_column_int64(q, 7)});
  }
  bench::check(rc, db, "step");
  double t = bench::now() - t0;
  sqlite3_finalize(q);
  sqlite3_close(db);
  if (int64_t(rows.size()) != lines) std::exit(1);
  std::printf("%.3f %ld\n", t, peakKb());
}

void report(int64_t lines) {
  rt::ui::headless::HeadlessBackend ui;
  double gathered = 0, printed = 0;
  size_t entries = 0;
  int64_t pages = 0, items = 0;
  rt::ui::run([&] {
    inv::registerFiles();
    rt::ReportProgram rp(inv::ordersByCustomerDesc());
    double t0 = bench::now();
    if (rp.gather() != rt::Gathered::Entries) std::exit(1);
    gathered = bench::now() - t0;
    entries = rp.entries().records();
    double t1 = bench::now();
    rp.print([&](rt::report::Page&& p) {
      ++pages;
      items += int64_t(p.items.size());
    });
    printed = bench::now() - t1;
    rp.closeFiles();
    rt::shutDownFiles();
  });
  if (int64_t(entries) != lines) std::exit(1);
  std::printf("%.3f %ld %.3f %.3f %lld %lld\n", gathered + printed, peakKb(), gathered, printed,
              (long long)pages, (long long)items);
}

// Runs one side in a child process; returns its first line of output.
std::string child(void (*side)(int64_t), int64_t lines) {
  std::fflush(stdout);  // nothing of ours is written twice by the child
  int fd[2];
  if (pipe(fd) != 0) std::exit(1);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fd[1], 1);
    side(lines);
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
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "a side of the benchmark failed\n");
    std::exit(1);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int64_t lines = 1'000'000;
  std::string dir, side;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--lines")) lines = std::atoll(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--dir")) dir = argv[i + 1];
    else if (!std::strcmp(argv[i], "--side")) side = argv[i + 1];
  }
  int customers = int(lines / (kOrdersPerCustomer * kLinesPerOrder));
  lines = int64_t(customers) * kOrdersPerCustomer * kLinesPerOrder;
  // Customer numbers stay below 10,000: these reports hold them as text
  // of four characters.
  if (customers < 1 || customers > 9999) {
    std::fprintf(stderr, "--lines gives 1 to 9,999 customers of 200 lines\n");
    return 2;
  }
  fs::path d = dir.empty() ? fs::temp_directory_path() / ("bench_report_" + std::to_string(getpid())) : fs::path(dir);
  fs::create_directories(d);
  fs::current_path(d);
  double t0 = bench::now();
  if (!fs::exists("DETAIL.qzl")) {
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
      fill(customers);
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
  }
  std::printf("files of %lld lines ready in %.1f s\n", (long long)lines, bench::now() - t0);
  if (!side.empty()) {
    (side == "raw" ? raw : report)(lines);
    return 0;
  }

  // Each side three times, alternating, the best time of each kept: the
  // machine is shared, and a run slowed by a neighbour says nothing.
  double rawTime = 1e30, reportTime = 1e30, gather = 0, print = 0;
  long rawKb = 0, reportKb = 0;
  long long pages = 0, items = 0;
  for (int run = 0; run < 3; ++run) {
    double t, g, p;
    long kb;
    std::sscanf(child(raw, lines).c_str(), "%lf %ld", &t, &kb);
    rawTime = std::min(rawTime, t);
    rawKb = std::max(rawKb, kb);
    std::sscanf(child(report, lines).c_str(), "%lf %ld %lf %lf %lld %lld", &t, &kb, &g, &p, &pages, &items);
    if (t < reportTime) reportTime = t, gather = g, print = p;
    reportKb = std::max(reportKb, kb);
  }
  std::printf("raw join and sort:   %.3f s, peak %ld MiB\n", rawTime, rawKb / 1024);
  std::printf("report:              %.3f s (gathering and sorting %.3f s, paginating %.3f s), peak %ld MiB\n",
              reportTime, gather, print, reportKb / 1024);
  std::printf("pages: %lld, items %lld (the page model would hold about %lld MiB)\n", pages, items,
              items * (long long)sizeof(rt::report::PageItem) / (1024 * 1024));
  std::printf("ratio report %.2f\n", reportTime / rawTime);
  if (dir.empty()) fs::remove_all(d);
  return 0;
}
