// A browse on a small and on a large file: opening it and showing its first
// page, and locating to a typed value, on 1,000 and on 1,000,000 records.
//
// The browse is the class library's own, driven through the headless
// backend by the scripted user, so each figure is the whole path a user's
// action takes: window, view, page reads, row formatting. Each size runs in
// child processes of its own (one creates the file in one transaction, one
// measures), so the peak memory printed is that of the browsing alone.
//
// Prints per size the mean times and the peak resident memory (VmHWM), then
// "ratio browse_first_page <large / small>" and "ratio browse_locate
// <large / small>". Close to 1 means the cost does not depend on the size
// of the file. Beside them, "ratio browse_locate_raw <browse / raw>": the
// baseline runs the page query of a locate (the 20 rows at and after the
// typed value in the order of the name key) with raw SQLite on the same
// large file, to the same places, with a prepared statement and the
// driver's cache size, in a child process of its own; on the small file
// too, and "ratio raw_locate <large / small>" is how the query itself
// scales with the file's size. Locating goes to 5,000 random places, then
// 5,000 times to 50 places ("browse_locate_again"): a page of a large file
// in name order lies on as many table pages as it has rows, and places all
// over the file find most of them outside the driver's page cache; the few
// places show the cost with the pages at hand. That cache (bounded by the
// driver) is what the peak memory of the large run adds.
//
//   bench_browse [--small N] [--large N] [--dir D]
#include "runtime/app/browse.h"
#include "runtime/app/file_manager.h"
#include "runtime/app/relation_manager.h"
#include "runtime/files/keycodec.h"
#include "runtime/ui/headless/headless.h"
#include "runtime/ui/thread.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

#pragma pack(push, 1)
struct CustRec {
  rt::Long No;
  rt::String<25> Name;
  rt::String<20> City;
  rt::Decimal<6, 2> Balance;
};
#pragma pack(pop)
CustRec CUS;

const rt::Layout& custLayout() {
  static const rt::Layout l = rt::LayoutBuilder<CustRec>("BenchCust", "CUS")
                                  .field("No", &CustRec::No)
                                  .field("Name", &CustRec::Name)
                                  .field("City", &CustRec::City)
                                  .field("Balance", &CustRec::Balance)
                                  .key("KeyNo", {"No"}, rt::KeyUnique)
                                  .key("KeyName", {"Name"}, rt::KeyDup | rt::KeyNoCase)
                                  .build();
  return l;
}

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// A name whose order has nothing to do with the record number.
std::string nameOf(uint32_t i) {
  uint32_t h = i * 2654435761u;
  std::string s;
  for (int k = 0; k < 6; ++k, h /= 26) s += char('A' + h % 26);
  return s + " " + std::to_string(i);
}

long peakKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

int create(long n) {
  rt::File f(custLayout(), &CUS);
  if (!f.create() || !f.open(rt::ReadWriteDenyWrite)) {
    std::fprintf(stderr, "create: %s\n", f.errorText().c_str());
    return 1;
  }
  if (!rt::beginTransaction({&f})) return 1;
  for (long i = 1; i <= n; ++i) {
    CUS.No = i;
    CUS.Name = nameOf(uint32_t(i));
    CUS.City = "Miami";
    CUS.Balance = rt::Dec(i % 1000);
    if (!f.add()) {
      std::fprintf(stderr, "add: %s\n", f.errorText().c_str());
      rt::rollbackTransaction();
      return 1;
    }
  }
  if (!rt::commitTransaction()) return 1;
  f.close();
  return 0;
}

// Each figure is the best mean of ten batches: the machine's other work
// only ever adds time.
constexpr int kBatches = 10;
constexpr int kPageRows = 20;

// Times `locate` to typed prefixes: first to places all over the file, then
// again and again to a few places whose pages are in the cache by then.
// False when a locate failed.
template <class Locate>
bool timeLocates(long n, int locates, double (&best)[2], Locate locate) {
  std::mt19937 rng(7);
  std::vector<std::string> prefixes[2];
  for (int i = 0; i < locates; ++i) prefixes[0].push_back(nameOf(uint32_t(rng() % n + 1)).substr(0, 3));
  for (int i = 0; i < locates; ++i) prefixes[1].push_back(prefixes[0][size_t(i % 50)]);
  const size_t per = size_t(locates) / kBatches;
  for (int pass = 0; pass < 2; ++pass) {
    best[pass] = 1e9;
    for (int b = 0; b < kBatches; ++b) {
      double t1 = now();
      for (size_t i = size_t(b) * per; i < size_t(b + 1) * per; ++i)
        if (!locate(prefixes[pass][i])) {
          std::fprintf(stderr, "locate to %s failed\n", prefixes[pass][i].c_str());
          return false;
        }
      best[pass] = std::min(best[pass], (now() - t1) / double(per));
    }
  }
  return true;
}

int measureRaw(long n, int locates) {
  const rt::Layout& l = custLayout();
  const int key = 1;  // KeyName
  rt::File file(l, &CUS);
  sqlite3* db = nullptr;
  auto failed = [&](const char* what) {
    std::fprintf(stderr, "raw %s: %s\n", what, sqlite3_errmsg(db));
    sqlite3_close(db);
    return 1;
  };
  if (sqlite3_open_v2(file.name().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return failed("open");
  if (sqlite3_exec(db, "PRAGMA cache_size=-16384", nullptr, nullptr, nullptr) != SQLITE_OK) return failed("pragma");
  const std::string c = "k" + std::to_string(key + 1);  // the driver's column of the key
  const std::string sql = "SELECT pos,data FROM records WHERE " + c + " IS NOT NULL AND " + c + ">=?1 ORDER BY " +
                          c + ",pos LIMIT " + std::to_string(kPageRows);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return failed("prepare");
  std::vector<std::pair<int64_t, std::string>> rows;
  std::string value;
  double locateTime[2];
  bool done = timeLocates(n, locates, locateTime, [&](const std::string& prefix) {
    CUS = CustRec{};
    CUS.Name = prefix;
    rt::encodeKey(l, l.keys[key], &CUS, value);
    sqlite3_bind_blob(st, 1, value.data(), int(value.size()), SQLITE_STATIC);
    rows.clear();
    while (sqlite3_step(st) == SQLITE_ROW)
      rows.emplace_back(sqlite3_column_int64(st, 0), std::string(static_cast<const char*>(sqlite3_column_blob(st, 1)),
                                                                 size_t(sqlite3_column_bytes(st, 1))));
    sqlite3_reset(st);
    return !rows.empty() && rows[0].second.size() == sizeof(CustRec) &&
           rt::compareTextNoCase(reinterpret_cast<const CustRec*>(rows[0].second.data())->Name.view().substr(0, 3),
                                 prefix) >= 0;
  });
  sqlite3_finalize(st);
  sqlite3_close(db);
  if (!done) return 1;
  std::printf("%.9f %.9f\n", locateTime[0], locateTime[1]);
  return 0;
}

int measure(long n, int opens, int locates) {
  rt::FileManager fm(custLayout(), &CUS);
  rt::RelationManager rm(fm);
  rt::ui::headless::HeadlessBackend ui;
  rt::ui::headless::ScriptedUser user(ui);
  rt::ui::setYieldInterval(std::chrono::hours(1));
  auto browse = [&] {
    rt::Browse b(rm, "BrowseCustomers", "Browse Customers");
    b.column("Name", 100, "@s25", "CUS:Name").column("No", 40, "@n07", "CUS:No").column("City", 80, "@s20", "CUS:City");
    b.column("Balance", 50, "@n-12.2", "CUS:Balance");
    b.sortOrder("By Name", "CUS:KeyName", rt::Locator(rt::Locator::Kind::Entry), "?RECORDLOCATOR");
    b.rows(kPageRows);
    b.run();
  };
  // Opening: the window up with its first page, then closed again.
  double openTime = 1e9;
  for (int b = 0; b < kBatches; ++b) {
    double t0 = now();
    for (int i = 0; i < opens / kBatches; ++i) {
      rt::ui::start(browse);
      auto w = user.waitForWindow("Browse Customers");
      if (w.rows("?BROWSE:1").size() != size_t(std::min<long>(n, kPageRows))) {
        std::fprintf(stderr, "first page not shown\n");
        return 1;
      }
      w.close();
      user.waitForClose("Browse Customers");
    }
    openTime = std::min(openTime, (now() - t0) / (opens / kBatches));
  }

  rt::ui::start(browse);
  auto w = user.waitForWindow("Browse Customers");
  double locateTime[2];
  bool done = timeLocates(n, locates, locateTime, [&](const std::string& prefix) {
    w.type("?RECORDLOCATOR", prefix);
    const auto& rows = w.rows("?BROWSE:1");
    int64_t sel = w.value("?BROWSE:1");
    return !rows.empty() && sel >= 1 && rt::compareTextNoCase(rows[size_t(sel - 1)].cells[0].substr(0, 3), prefix) >= 0;
  });
  if (!done) return 1;
  w.close();
  user.waitForClose("Browse Customers");
  user.finish();
  std::printf("%.9f %.9f %.9f %ld\n", openTime, locateTime[0], locateTime[1], peakKb());
  return 0;
}

struct Figures {
  double open = 0, locate = 0, locateAgain = 0;
  long peak = 0;
};

// Runs this program again as a child; its standard output comes back.
bool child(const std::string& self, const std::vector<std::string>& args, std::string* out) {
  int pipefd[2];
  if (pipe(pipefd) != 0) return false;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipefd[1], 1);
    close(pipefd[0]);
    std::vector<char*> argv{const_cast<char*>(self.c_str())};
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(self.c_str(), argv.data());
    _exit(127);
  }
  close(pipefd[1]);
  std::string s;
  char buf[256];
  ssize_t k;
  while ((k = read(pipefd[0], buf, sizeof buf)) > 0) s.append(buf, size_t(k));
  close(pipefd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (out) *out = s;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  long small = 1000, large = 1000000;
  std::string dir = (fs::temp_directory_path() / ("bench_browse_" + std::to_string(getpid()))).string();
  std::string mode;
  long n = 0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--small" && i + 1 < argc) small = std::atol(argv[++i]);
    else if (a == "--large" && i + 1 < argc) large = std::atol(argv[++i]);
    else if (a == "--dir" && i + 1 < argc) dir = argv[++i];
    else if ((a == "--create" || a == "--measure" || a == "--raw") && i + 1 < argc) mode = a, n = std::atol(argv[++i]);
  }
  if (!mode.empty()) {
    fs::current_path(dir);
    if (mode == "--raw") return measureRaw(n, 5000);
    return mode == "--create" ? create(n) : measure(n, 2000, 5000);
  }

  std::string self = fs::canonical("/proc/self/exe").string();
  long sizes[2] = {small, large};
  std::string dirs[2];
  for (int s = 0; s < 2; ++s) {
    dirs[s] = dir + "/" + std::to_string(sizes[s]);
    fs::remove_all(dirs[s]);
    fs::create_directories(dirs[s]);
    double t = now();
    if (!child(self, {"--dir", dirs[s], "--create", std::to_string(sizes[s])}, nullptr)) {
      std::fprintf(stderr, "creating %ld records failed\n", sizes[s]);
      return 1;
    }
    std::printf("created %ld records in %.1f s\n", sizes[s], now() - t);
  }
  // Small and large measured in turn, five times, each its best, the raw
  // baseline just before each: a busy moment of the machine then weighs on
  // no side alone.
  Figures fig[2];
  for (auto& f : fig) f.open = f.locate = f.locateAgain = 1e9;
  double raw[2] = {1e9, 1e9}, rawAgain[2] = {1e9, 1e9};
  for (int round = 0; round < 5; ++round)
    for (int s = 0; s < 2; ++s) {
      std::string out;
      double a = 0, again = 0;
      if (!child(self, {"--dir", dirs[s], "--raw", std::to_string(sizes[s])}, &out) ||
          std::sscanf(out.c_str(), "%lf %lf", &a, &again) != 2) {
        std::fprintf(stderr, "raw sqlite on %ld records failed: %s\n", sizes[s], out.c_str());
        return 1;
      }
      raw[s] = std::min(raw[s], a);
      rawAgain[s] = std::min(rawAgain[s], again);
      Figures r;
      if (!child(self, {"--dir", dirs[s], "--measure", std::to_string(sizes[s])}, &out) ||
          std::sscanf(out.c_str(), "%lf %lf %lf %ld", &r.open, &r.locate, &r.locateAgain, &r.peak) != 4) {
        std::fprintf(stderr, "measuring %ld records failed: %s\n", sizes[s], out.c_str());
        return 1;
      }
      fig[s].open = std::min(fig[s].open, r.open);
      fig[s].locate = std::min(fig[s].locate, r.locate);
      fig[s].locateAgain = std::min(fig[s].locateAgain, r.locateAgain);
      fig[s].peak = std::max(fig[s].peak, r.peak);
    }
  for (int s = 0; s < 2; ++s)
    std::printf("%8ld records: open and first page %7.1f us, locate %7.1f us (same places again %7.1f us), "
                "peak memory %ld kB\n",
                sizes[s], fig[s].open * 1e6, fig[s].locate * 1e6, fig[s].locateAgain * 1e6, fig[s].peak);
  for (int s = 0; s < 2; ++s)
    std::printf("%8ld records, raw sqlite: locate %7.1f us (same places again %7.1f us)\n", sizes[s],
                raw[s] * 1e6, rawAgain[s] * 1e6);
  fs::remove_all(dir);
  std::printf("peak_memory_kb %ld %ld\n", fig[0].peak, fig[1].peak);
  std::printf("ratio browse_first_page %.3f\n", fig[1].open / fig[0].open);
  std::printf("ratio browse_locate %.3f\n", fig[1].locate / fig[0].locate);
  std::printf("ratio browse_locate_raw %.3f\n", fig[1].locate / raw[1]);
  std::printf("ratio raw_locate %.3f\n", raw[1] / raw[0]);
  std::printf("ratio browse_locate_again %.3f\n", fig[1].locateAgain / fig[0].locateAgain);
  return 0;
}
