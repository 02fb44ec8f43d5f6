// The server store against raw libpq doing the same statements in the same
// run, on the keyed-file benchmark's work (keyed_work.h): adds of a
// 200-byte record with three keys in one transaction, random gets by the
// unique key, and a full read in key order.
//
// The raw side has a table of the driver's shape (record bytes, position,
// row version and three indexed key columns), sends the same INSERT and
// SELECT statements prepared, with binary parameters and results, and
// binds the key fields' bytes as they lie in the record; it reads the whole
// table with one query. The driver's extra work is its key encoding, its
// checks, its record buffer and its reading ahead in batches. Each side is
// timed five times, the two alternating, and counted by its fastest run:
// other work on the machine only ever adds time.
//
// Needs a server: run it as
//   bash scripts/test-server.sh build/bench/bench_server_files
// (or with MVEK_TEST_SERVER naming one). Prints a line per side and
// operation, then "ratio server_add|server_get|server_read <driver/raw>".
#include "bench/keyed_work.h"
#include "runtime/files/file.h"
#include "runtime/files/server/server.h"

#include <libpq-fe.h>
#include <endian.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Fewer records than the native benchmark's 100,000: every operation is a
// round trip here, and five runs of each side must stay within minutes.
constexpr int kRecords = 20000;
constexpr int kRuns = 5;

using bench::Rec;

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "%s failed: %s %s\n", what, rt::errorText().c_str(), rt::errorDetail().c_str());
    std::exit(1);
  }
}

void checkPq(PGresult* r, PGconn* c, const char* what) {
  auto s = PQresultStatus(r);
  if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) {
    std::fprintf(stderr, "%s: %s\n", what, PQerrorMessage(c));
    std::exit(1);
  }
}

void exec(PGconn* c, const std::string& sql) {
  PGresult* r = PQexec(c, sql.c_str());
  checkPq(r, c, sql.c_str());
  PQclear(r);
}

// ------------------------------------------------------------ raw libpq

struct Raw {
  PGconn* c;
  explicit Raw(const std::string& conninfo) : c(PQconnectdb(conninfo.c_str())) {
    if (PQstatus(c) != CONNECTION_OK) {
      std::fprintf(stderr, "raw connect: %s\n", PQerrorMessage(c));
      std::exit(1);
    }
    PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);  // "does not exist, skipping"
  }
  ~Raw() { PQfinish(c); }
  void prepare(const char* name, const char* sql, int n, const Oid* types) {
    PGresult* r = PQprepare(c, name, sql, n, types);
    checkPq(r, c, sql);
    PQclear(r);
  }
};

const Oid kBytea = 17;

void rawCreate(Raw& raw) {
  exec(raw.c,
       "DROP TABLE IF EXISTS raw;"
       "CREATE TABLE raw(pos int8 GENERATED ALWAYS AS IDENTITY PRIMARY KEY, version int8 NOT NULL DEFAULT 1,"
       " data bytea NOT NULL, k1 bytea, k2 bytea, k3 bytea);"
       "CREATE INDEX raw_k1 ON raw(k1, pos); CREATE UNIQUE INDEX raw_k2 ON raw(k2);"
       "CREATE INDEX raw_k3 ON raw(k3, pos);");
}

void rawAdd(Raw& raw, const std::vector<Rec>& recs) {
  exec(raw.c, "BEGIN");
  for (const Rec& r : recs) {
    const char* v[] = {reinterpret_cast<const char*>(&r), reinterpret_cast<const char*>(&r.Name),
                       reinterpret_cast<const char*>(&r.No), reinterpret_cast<const char*>(&r.Code)};
    int len[] = {int(sizeof r), int(sizeof r.Name), int(sizeof r.No), int(sizeof r.Code + sizeof r.Amount)};
    int fmt[] = {1, 1, 1, 1};
    PGresult* res = PQexecPrepared(raw.c, "ins", 4, v, len, fmt, 1);
    checkPq(res, raw.c, "raw insert");
    if (PQntuples(res) != 1) std::exit(1);
    PQclear(res);
  }
  exec(raw.c, "COMMIT");
}

int64_t rawGet(Raw& raw, const std::vector<int>& numbers) {
  int64_t sum = 0;
  Rec buf;
  for (int n : numbers) {
    rt::Long key;
    key = n;
    const char* v[] = {reinterpret_cast<const char*>(&key)};
    int len[] = {int(sizeof key)}, fmt[] = {1};
    PGresult* res = PQexecPrepared(raw.c, "get", 1, v, len, fmt, 1);
    checkPq(res, raw.c, "raw get");
    if (PQntuples(res) != 1) std::exit(1);
    std::memcpy(&buf, PQgetvalue(res, 0, 2), sizeof buf);
    PQclear(res);
    sum += buf.No.get();
  }
  return sum;
}

int rawRead(Raw& raw) {
  PGresult* res = PQexecPrepared(raw.c, "all", 0, nullptr, nullptr, nullptr, 1);
  checkPq(res, raw.c, "raw read");
  Rec buf;
  int n = PQntuples(res);
  for (int i = 0; i < n; ++i) std::memcpy(&buf, PQgetvalue(res, i, 2), sizeof buf);
  PQclear(res);
  return n;
}

// ---------------------------------------------------------- the driver

void driverAdd(rt::File& f, Rec& buf, const std::vector<Rec>& recs) {
  check(rt::beginTransaction({&f}), "begin");
  for (const Rec& r : recs) {
    buf = r;
    check(f.add(), "add");
  }
  check(rt::commitTransaction(), "commit");
}

int64_t driverGet(rt::File& f, Rec& buf, const std::vector<int>& numbers) {
  int64_t sum = 0;
  for (int n : numbers) {
    buf.No = n;
    check(f.get(1), "get");
    sum += buf.No.get();
  }
  return sum;
}

int driverRead(rt::File& f) {
  int n = 0;
  f.set(0);
  while (f.next()) ++n;
  return n;
}

}  // namespace

int main() {
  const char* url = std::getenv("MVEK_TEST_SERVER");
  if (!url || !*url) {
    std::fprintf(stderr, "bench_server_files: no server; run it through scripts/test-server.sh\n");
    return 1;
  }
  const std::string schema = "bench_" + std::to_string(::getpid());
  Raw admin(url);
  exec(admin.c, "CREATE SCHEMA " + schema);
  // The same server, this run's schema.
  std::string conninfo = url;
  conninfo += (conninfo.find('?') == std::string::npos ? "?" : "&") + std::string("options=-csearch_path%3D") + schema;
  check(rt::server::use(conninfo), "use");
  Raw raw(conninfo);
  rawCreate(raw);
  const Oid insTypes[] = {kBytea, kBytea, kBytea, kBytea}, getTypes[] = {kBytea};
  raw.prepare("ins", "INSERT INTO raw(data,k1,k2,k3) VALUES($1,$2,$3,$4) ON CONFLICT DO NOTHING RETURNING pos,version",
              4, insTypes);
  raw.prepare("get", "SELECT pos,version,data FROM raw WHERE k2=$1 LIMIT 1", 1, getTypes);
  raw.prepare("all", "SELECT pos,version,data FROM raw ORDER BY k1,pos", 0, nullptr);

  const std::vector<Rec> recs = bench::dataSet(kRecords);
  const std::vector<int> numbers = bench::lookups(kRecords);
  Rec buf;
  rt::File f(bench::recLayout(), &buf, rt::Driver::Native, "BENCH.qzl");

  // Each operation's driver and raw side, timed alternately, each by its
  // fastest run. An add run starts from an empty table, made untimed.
  auto addDriver = [&] {
    f.close();
    check(f.create() && f.open(rt::ReadWriteDenyWrite), "create");
    double t = now();
    driverAdd(f, buf, recs);
    return now() - t;
  };
  auto addRaw = [&] {
    rawCreate(raw);
    double t = now();
    rawAdd(raw, recs);
    return now() - t;
  };
  auto timed = [&](auto&& work) {
    return [&, work] {
      double t = now();
      work();
      return now() - t;
    };
  };
  struct Op {
    const char* name;
    std::function<double()> side[2];  // driver, raw
    double best[2] = {1e300, 1e300};
  } ops[] = {
      {"server_add", {addDriver, addRaw}},
      {"server_get",
       {timed([&] { (void)driverGet(f, buf, numbers); }), timed([&] { (void)rawGet(raw, numbers); })}},
      {"server_read",
       {timed([&] { check(driverRead(f) == kRecords, "full read"); }),
        timed([&] { check(rawRead(raw) == kRecords, "raw full read"); })}},
  };
  for (Op& op : ops)
    for (int run = 0; run < kRuns; ++run)
      for (int k = 0; k < 2; ++k) {
        int side = (run + k) % 2;  // who goes first alternates
        op.best[side] = std::min(op.best[side], op.side[side]());
      }

  std::printf("%-12s %12s %12s   (%d records, fastest of %d runs)\n", "operation", "driver ms", "raw ms", kRecords,
              kRuns);
  for (const Op& op : ops) std::printf("%-12s %12.1f %12.1f\n", op.name, op.best[0] * 1e3, op.best[1] * 1e3);
  for (const Op& op : ops) std::printf("ratio %s %.3f\n", op.name, op.best[0] / op.best[1]);

  f.close();
  rt::server::useNative();
  exec(admin.c, "DROP SCHEMA " + schema + " CASCADE");
  return 0;
}
