// The native keyed driver against raw SQLite doing the same work in the same
// run: 100,000 adds of a 200-byte record with three keys in one transaction,
// 100,000 random gets by a key, and a full read in key order.
//
// The raw side uses the same table shape (record bytes plus three indexed
// key columns), the same indexes and the same connection settings, and binds
// the key fields' bytes as they lie in the record; the driver's extra work is
// its key encoding, its checks and its record buffer. After the table, one
// line per operation: "ratio <operation> <driver time / raw time>".
#include "bench/keyed_work.h"
#include "runtime/files/file.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRecords = 100000;

using bench::Rec;
using bench::recLayout;

std::string dir() {
  static std::string d = [] {
    std::string t = (std::filesystem::temp_directory_path() / "bench-keyed-XXXXXX").string();
    if (!::mkdtemp(t.data())) std::abort();
    return t;
  }();
  return d;
}

std::string path(const char* name) { return dir() + "/" + name; }

const std::vector<Rec>& dataSet() {
  static const std::vector<Rec> v = bench::dataSet(kRecords);
  return v;
}

const Rec& record(int i) { return dataSet()[size_t(i)]; }

const std::vector<int>& lookups() {
  static const std::vector<int> v = bench::lookups(kRecords);
  return v;
}

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "%s failed: %s %s\n", what, rt::errorText().c_str(), rt::errorDetail().c_str());
    std::abort();
  }
}

// ------------------------------------------------------------ raw SQLite

struct Raw {
  sqlite3* db = nullptr;
  explicit Raw(const std::string& p, bool fresh) {
    if (fresh) std::filesystem::remove(p);
    check(sqlite3_open_v2(p.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) ==
              SQLITE_OK,
          "raw open");
    sqlite3_busy_timeout(db, 3000);
    exec("PRAGMA cache_size=-16384");
    if (fresh)
      exec("CREATE TABLE records(pos INTEGER PRIMARY KEY, data BLOB NOT NULL, k1 BLOB, k2 BLOB, k3 BLOB);"
           "CREATE INDEX records_k1 ON records(k1);"
           "CREATE UNIQUE INDEX records_k2 ON records(k2);"
           "CREATE INDEX records_k3 ON records(k3);");
  }
  ~Raw() { sqlite3_close(db); }
  void exec(const char* sql) { check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK, sql); }
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK, sql);
    return s;
  }
};

void rawAdd(Raw& raw) {
  sqlite3_stmt* s = raw.prepare("INSERT INTO records(data,k1,k2,k3) VALUES(?1,?2,?3,?4)");
  raw.exec("BEGIN IMMEDIATE");
  for (int i = 0; i < kRecords; ++i) {
    const Rec& r = record(i);
    sqlite3_bind_blob(s, 1, &r, sizeof r, SQLITE_STATIC);
    sqlite3_bind_blob(s, 2, &r.Name, sizeof r.Name, SQLITE_STATIC);
    sqlite3_bind_blob(s, 3, &r.No, sizeof r.No, SQLITE_STATIC);
    sqlite3_bind_blob(s, 4, &r.Code, sizeof r.Code + sizeof r.Amount, SQLITE_STATIC);
    check(sqlite3_step(s) == SQLITE_DONE, "raw insert");
    sqlite3_reset(s);
  }
  raw.exec("COMMIT");
  sqlite3_finalize(s);
}

void driverAdd(rt::File& f, Rec& buf) {
  check(rt::beginTransaction({&f}), "begin");
  for (int i = 0; i < kRecords; ++i) {
    buf = record(i);
    check(f.add(), "add");
  }
  check(rt::commitTransaction(), "commit");
}

// The read benchmarks need the files the add benchmarks leave; run alone,
// they make them first.
void ensureFilled() {
  static bool done = false;
  if (done) return;
  done = true;
  Rec buf;
  rt::File f(recLayout(), &buf, rt::Driver::Native, path("DRIVER.qzl"));
  if (f.open(rt::ReadOnlyDenyNone) && f.records() == kRecords) return;
  f.close();
  check(f.create() && f.open(), "create");
  driverAdd(f, buf);
  Raw raw(path("RAW.db"), true);
  rawAdd(raw);
}

// ---------------------------------------------------------- benchmarks

void BM_AddDriver(benchmark::State& state) {
  dataSet();
  Rec buf;
  for (auto _ : state) {
    state.PauseTiming();
    rt::File f(recLayout(), &buf, rt::Driver::Native, path("DRIVER.qzl"));
    check(f.create() && f.open(rt::ReadWriteDenyWrite), "create");
    state.ResumeTiming();
    driverAdd(f, buf);
  }
}

void BM_AddRaw(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Raw raw(path("RAW.db"), true);
    state.ResumeTiming();
    rawAdd(raw);
  }
}

void BM_GetDriver(benchmark::State& state) {
  ensureFilled();
  Rec buf;
  rt::File f(recLayout(), &buf, rt::Driver::Native, path("DRIVER.qzl"));
  check(f.open(rt::ReadOnlyDenyNone), "open");
  int64_t sum = 0;
  for (auto _ : state) {
    for (int n : lookups()) {
      buf.No = n;
      check(f.get(1), "get");
      sum += buf.No.get();
    }
  }
  benchmark::DoNotOptimize(sum);
}

void BM_GetRaw(benchmark::State& state) {
  ensureFilled();
  Raw raw(path("RAW.db"), false);
  sqlite3_stmt* s = raw.prepare("SELECT data FROM records WHERE k2=?1");
  Rec buf;
  int64_t sum = 0;
  for (auto _ : state) {
    for (int n : lookups()) {
      rt::Long key;
      key = n;
      sqlite3_bind_blob(s, 1, &key, sizeof key, SQLITE_STATIC);
      check(sqlite3_step(s) == SQLITE_ROW, "raw get");
      std::memcpy(&buf, sqlite3_column_blob(s, 0), sizeof buf);
      sqlite3_reset(s);
      sum += buf.No.get();
    }
  }
  sqlite3_finalize(s);
  benchmark::DoNotOptimize(sum);
}

void BM_ReadDriver(benchmark::State& state) {
  ensureFilled();
  Rec buf;
  rt::File f(recLayout(), &buf, rt::Driver::Native, path("DRIVER.qzl"));
  check(f.open(rt::ReadOnlyDenyNone), "open");
  for (auto _ : state) {
    int n = 0;
    f.set(0);
    while (f.next()) ++n;
    check(n == kRecords, "full read");
  }
}

void BM_ReadRaw(benchmark::State& state) {
  ensureFilled();
  Raw raw(path("RAW.db"), false);
  sqlite3_stmt* s = raw.prepare("SELECT data FROM records ORDER BY k1");
  Rec buf;
  for (auto _ : state) {
    int n = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
      std::memcpy(&buf, sqlite3_column_blob(s, 0), sizeof buf);
      ++n;
    }
    sqlite3_reset(s);
    check(n == kRecords, "raw full read");
  }
  sqlite3_finalize(s);
}

double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// Repeated and interleaved at random, and each side counted by its fastest
// repetition: other work on the machine only ever adds time, so the fastest
// run is the closest to the work itself.
BENCHMARK(BM_AddDriver)->Iterations(3)->Repetitions(5)->ComputeStatistics("min", fastest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddRaw)->Iterations(3)->Repetitions(5)->ComputeStatistics("min", fastest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetDriver)->Iterations(3)->Repetitions(5)->ComputeStatistics("min", fastest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetRaw)->Iterations(3)->Repetitions(5)->ComputeStatistics("min", fastest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDriver)->Iterations(6)->Repetitions(5)->ComputeStatistics("min", fastest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRaw)->Iterations(6)->Repetitions(5)->ComputeStatistics("min", fastest)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's fastest repetition for the ratio lines.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "min")
        seconds[r.run_name.function_name] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  double fastest(const std::string& name) { return seconds.count(name) ? seconds[name] : 0; }
  std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave.data());
  int n = int(args.size());
  benchmark::Initialize(&n, args.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (std::string op : {"add", "get", "read"}) {
    std::string name = "BM_" + std::string(1, char(std::toupper(op[0]))) + op.substr(1);
    double driver = reporter.fastest(name + "Driver"), raw = reporter.fastest(name + "Raw");
    if (driver > 0 && raw > 0) std::printf("ratio %s %.3f\n", op.c_str(), driver / raw);
  }
  benchmark::Shutdown();
  std::filesystem::remove_all(dir());
  return 0;
}
