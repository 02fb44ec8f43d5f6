// Order entry: lines entered per second through `invoice enter-lines` (the
// line form and the pick list on the headless backend, a transaction over
// Products, InvHist and Detail per line), against the same records written
// with raw SQLite in the same run: per line one transaction over the three
// databases reading the product, rewriting its stock, adding the history
// record and the line.
//
//   build/bench/bench_order_entry [LINES]      (Release build; default 1000)
//
// Prints the rates and `ratio order_entry <enter-lines time / raw time>`.
#include "bench/raw_sqlite.h"
#include "invoice/data/files.h"
#include "invoice/shell/command_table.h"
#include "runtime/files/file.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Shared by seed and the CSV written in main, so each product number in the CSV, 1 to 10, has a
// record to be found.
constexpr int kProducts = 10;

// Customer 1 in Florida and ten products with stock enough for every line.
void seed(const fs::path& dir) {
  // The working directory stays at `dir` after the call, so main sets it back to `home` each time.
  fs::create_directories(dir);
  fs::current_path(dir);
  inv::registerFiles();
  for (rt::FileManager* f : inv::fileManagers()) f->open();
  inv::STA = {};
  inv::STA.StateCode = "FL";
  inv::states().file().add();
  inv::CUS = {};
  inv::CUS.CustNumber = 1;
  inv::CUS.LastName = "Bench";
  inv::CUS.State = "FL";
  inv::customers().file().add();
  for (int p = 1; p <= kProducts; ++p) {
    inv::PRO = {};
    inv::PRO.ProductNumber = p;
    inv::PRO.ProductSKU = "B-" + std::to_string(p);
    inv::PRO.Description = "Part " + std::to_string(p);
    inv::PRO.Price = rt::Dec::parse("2.50");
    // Quantities run from 1 to 3 over ten products: in a run of 1000 lines, product 1 is ordered
    // 100 times for 199 units in all, far below this stock.
    inv::PRO.QuantityInStock = 90000;
    inv::PRO.Cost = 1;
    inv::products().file().add();
  }
  rt::shutDownFiles();
}

// Copies out the raw bytes of each record in a file: next() fills `r`, and its sizeof(Rec) bytes
// become one string. A file that does not open gives an empty list, which main's count check
// catches for lines and history.
template <class Rec>
std::vector<std::string> recordsOf(const rt::Layout& l, const fs::path& file) {
  Rec r{};
  rt::File f(l, &r, rt::Driver::Native, file.string());
  std::vector<std::string> out;
  if (!f.open(rt::ReadOnlyDenyNone)) return out;
  // rawEntry pairs history with lines by index, so both files are read by record order and not by
  // a key.
  f.setRecordOrder();
  while (f.next()) out.emplace_back(reinterpret_cast<const char*>(&r), sizeof r);
  return out;
}

// The same lines, history records and stock changes with raw SQLite.
double rawEntry(const fs::path& dir, const std::vector<std::string>& lines, const std::vector<std::string>& history,
                const std::vector<std::string>& products) {
  fs::create_directories(dir);
  sqlite3* db = nullptr;
  bench::check(sqlite3_open((dir / "detail.db").c_str(), &db), db, "open");
  bench::exec(db, "PRAGMA journal_mode=DELETE");
  // With the other two databases attached to this connection, a single BEGIN and COMMIT covers all
  // three files.
  bench::exec(db, "ATTACH DATABASE '" + (dir / "products.db").string() + "' AS p");
  bench::exec(db, "ATTACH DATABASE '" + (dir / "invhist.db").string() + "' AS h");
  bench::exec(db, "PRAGMA p.journal_mode=DELETE");
  bench::exec(db, "PRAGMA h.journal_mode=DELETE");
  bench::createTable(db, "main", "detail", inv::detailLayout());
  bench::createTable(db, "p", "products", inv::productsLayout());
  bench::createTable(db, "h", "invhist", inv::invHistLayout());
  // The stock is loaded before the clock starts, as are the tables and prepared statements.
  bench::insertAll(db, "p.products", {&inv::productsLayout(), products});
  auto prepare = [&](const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    bench::check(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), db, sql.c_str());
    return s;
  };
  const rt::Layout& dl = inv::detailLayout();
  const rt::Layout& hl = inv::invHistLayout();
  const rt::Layout& pl = inv::productsLayout();
  sqlite3_stmt* get = prepare("SELECT pos, data FROM p.products WHERE k0 = ?1");
  // Only the record bytes are rewritten. The key columns can stay as they are because the product
  // number does not change.
  sqlite3_stmt* put = prepare("UPDATE p.products SET data = ?2 WHERE pos = ?1");
  std::string hsql = "INSERT INTO h.invhist(data", hv = "?1";
  // One column and one parameter per key, after the data: two keys give "INSERT INTO
  // h.invhist(data, k0, k1) VALUES(?1, ?2, ?3)". Key k is therefore bound at k + 2.
  for (size_t k = 0; k < hl.keys.size(); ++k) hsql += ", k" + std::to_string(k), hv += ", ?" + std::to_string(k + 2);
  sqlite3_stmt* addH = prepare(hsql + ") VALUES(" + hv + ")");
  std::string dsql = "INSERT INTO detail(data", dv = "?1";
  for (size_t k = 0; k < dl.keys.size(); ++k) dsql += ", k" + std::to_string(k), dv += ", ?" + std::to_string(k + 2);
  sqlite3_stmt* addD = prepare(dsql + ") VALUES(" + dv + ")");
  auto add = [&](sqlite3_stmt* s, const rt::Layout& l, const std::string& rec) {
    sqlite3_bind_blob(s, 1, rec.data(), int(rec.size()), SQLITE_STATIC);
    for (size_t k = 0; k < l.keys.size(); ++k) {
      std::string kb = bench::keyBytes(l, l.keys[k], rec);
      // `kb` is gone before the step below runs, so SQLite must take its own copy; `rec` outlives
      // the step and can be bound in place.
      sqlite3_bind_blob(s, int(k + 2), kb.data(), int(kb.size()), SQLITE_TRANSIENT);
    }
    bench::check(sqlite3_step(s), db, "insert");
    // A stepped statement has to be reset before new values can be bound for the next record.
    sqlite3_reset(s);
  };
  size_t h = 0;
  const double start = bench::now();
  for (const auto& line : lines) {
    inv::DetailRec d;
    std::memcpy(&d, line.data(), sizeof d);
    // Takes the write lock at once, before the product is read, instead of upgrading from a read
    // lock at the UPDATE.
    bench::exec(db, "BEGIN IMMEDIATE");
    // An otherwise empty record carries the product number, since keyBytes builds a key from the
    // bytes of a whole record.
    inv::ProductsRec p{};
    p.ProductNumber = d.ProductNumber;
    std::string key = bench::keyBytes(pl, pl.keys[0], std::string(reinterpret_cast<const char*>(&p), sizeof p));
    sqlite3_bind_blob(get, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    bench::check(sqlite3_step(get), db, "get");
    int64_t pos = sqlite3_column_int64(get, 0);
    // Copied before the reset, which invalidates the column's memory.
    std::memcpy(&p, sqlite3_column_blob(get, 1), sizeof p);
    sqlite3_reset(get);
    // Stock carries over from line to line through the database: product 1 goes from 90000 to
    // 89999 on the first line, then to 89997 on the eleventh, which orders 2.
    p.QuantityInStock = rt::Dec(p.QuantityInStock) - rt::Dec(d.QuantityOrdered);
    sqlite3_bind_int64(put, 1, pos);
    sqlite3_bind_blob(put, 2, &p, int(sizeof p), SQLITE_TRANSIENT);
    bench::check(sqlite3_step(put), db, "put");
    sqlite3_reset(put);
    if (h < history.size()) add(addH, hl, history[h++]);
    add(addD, dl, line);
    bench::exec(db, "COMMIT");
  }
  const double seconds = bench::now() - start;
  // sqlite3_close refuses to close a connection that still has unfinalized statements.
  for (auto* s : {get, put, addH, addD}) sqlite3_finalize(s);
  sqlite3_close(db);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 1000;
  std::string root = (fs::temp_directory_path() / "bench-order-entry-XXXXXX").string();
  // mkdtemp writes the generated name over the X's in `root` itself.
  if (!::mkdtemp(root.data())) return 1;
  const fs::path home = fs::current_path();
  const fs::path forms = fs::path(root) / "forms";
  seed(forms);
  {
    // The enclosing block closes the stream, so the CSV is fully on disk before the command reads
    // it.
    std::ofstream csv(forms / "lines.csv");
    csv << "customer,order,product,quantity,tax,discount\n";
    // Products cycle by ten and quantities by three: i = 11 gives "1,0,2,3,6,0", product 2 with
    // quantity 3.
    for (int i = 0; i < n; ++i) csv << "1,0," << 1 + i % kProducts << "," << 1 + i % 3 << ",6,0\n";
  }
  fs::current_path(home);
  std::ostringstream out, err;
  // The form side is timed over the whole command, reading the CSV included.
  const double start = bench::now();
  int rc = inv::runCommandLine({"enter-lines", (forms / "lines.csv").string(), "--dir", forms.string()}, out, err);
  const double formSeconds = bench::now() - start;
  fs::current_path(home);
  if (rc != 0) {
    std::fprintf(stderr, "enter-lines failed (%d): %s\n%s\n", rc, err.str().c_str(), out.str().substr(0, 2000).c_str());
    return 1;
  }
  auto lines = recordsOf<inv::DetailRec>(inv::detailLayout(), forms / "DETAIL.qzl");
  auto history = recordsOf<inv::InvHistRec>(inv::invHistLayout(), forms / "INVHIST.qzl");
  seed(fs::path(root) / "start");  // the products as they were before the run
  auto products = recordsOf<inv::ProductsRec>(inv::productsLayout(), fs::path(root) / "start" / "PRODUCTS.qzl");
  // Leaves the directory under `root` that seed entered, before the tree is deleted at the end.
  fs::current_path(home);
  // The raw side replays these lists, so the ratio compares equal work only if each CSV line
  // produced one line and one history record.
  if (lines.size() != size_t(n) || history.size() != size_t(n)) {
    std::fprintf(stderr, "enter-lines wrote %zu lines and %zu history records of %d\n", lines.size(), history.size(), n);
    return 1;
  }
  const double rawSeconds = rawEntry(fs::path(root) / "raw", lines, history, products);
  std::printf("enter-lines  %6d lines  %8.3f s  %8.1f lines/s\n", n, formSeconds, n / formSeconds);
  std::printf("raw sqlite   %6d lines  %8.3f s  %8.1f lines/s\n", n, rawSeconds, n / rawSeconds);
  // Above 1 the form is slower: 3.0 s against 1.5 s prints 2.00.
  std::printf("ratio order_entry %.2f\n", formSeconds / rawSeconds);
  fs::remove_all(root);
  return 0;
}
