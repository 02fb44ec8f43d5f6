// Seats on one set of native files, each a process of its own. Writers
// commit transactions back to back, the way order lines are entered, while
// other processes open the files, look records up, count and read them in
// order, and write outside any transaction; and a program that takes the
// engine's lock itself holds it longer than the engine's own busy time. A
// busy file is waited for: no step answers "not found", "damaged" or
// anything else wrong because of it, and nothing gives up while the others
// make progress.
#include "runtime/files/file.h"
#include "runtime/files/test_support.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace rt {
namespace {

using testing::Item;
using testing::itemLayout;

constexpr int kProducts = 10;
constexpr int kStock = 50000;

class ContentionTest : public testing::ScratchDir {
 protected:
  // What a seat did: the first failure ("" for none), its counts, and when
  // it was done.
  struct Report {
    int seat = 0;
    char failure[200] = {};
    int sales = 0, writes = 0, reads = 0;
    int ms = 0;
  };

  struct Files {
    Item pro, his, log, tot;
    File products, history, notes, totals;
    explicit Files(const ContentionTest& t)
        : products(itemLayout(), &pro, Driver::Native, t.path("PRODUCTS.qzl")),
          history(itemLayout(), &his, Driver::Native, t.path("HISTORY.qzl")),
          notes(itemLayout(), &log, Driver::Native, t.path("NOTES.qzl")),
          totals(itemLayout(), &tot, Driver::Native, t.path("TOTALS.qzl")) {}
  };

  void SetUp() override {
    ScratchDir::SetUp();
    Files f(*this);
    for (File* x : {&f.products, &f.history, &f.notes, &f.totals})
      ASSERT_TRUE(x->create() && x->open()) << x->errorDetail();
    f.tot = testing::item("SOLD", 1);
    ASSERT_TRUE(f.totals.add()) << f.totals.errorDetail();
    for (int p = 1; p <= kProducts; ++p) {
      f.pro = testing::item("P" + std::to_string(p), p, std::to_string(kStock).c_str());
      ASSERT_TRUE(f.products.add()) << f.products.errorDetail();
    }
  }

  // A failed step with its error: the file's, or the program's last (a
  // transaction's).
  static std::string what(const char* step, const File& f) {
    bool own = f.errorCode() != 0;
    return std::string(step) + ": " + std::to_string(own ? f.errorCode() : errorCode()) + " " +
           (own ? f.errorText() : errorText()) + " (" + (own ? f.errorDetail() : errorDetail()) + ")";
  }

  // A writer: sales, each one transaction over the product, its history and
  // the sales' total.
  void sell(int seat, std::chrono::steady_clock::time_point until, Report& r) {
    Files f(*this);
    for (File* x : {&f.products, &f.history, &f.totals})
      if (!x->open(ReadWriteDenyNone)) return fail(r, what("open", *x));
    for (int i = 0; std::chrono::steady_clock::now() < until; ++i) {
      if (!beginTransaction({&f.products, &f.history, &f.totals})) return fail(r, "begin: " + errorDetail());
      f.tot.No = 1;
      if (!f.totals.get("ByNo")) return fail(r, what("get in the transaction", f.totals));
      f.tot.Amount = f.tot.Amount.get() + Dec(1);
      if (!f.totals.put()) return fail(r, what("put", f.totals));
      f.pro.No = 1 + (i + seat) % kProducts;
      if (!f.products.get("ByNo")) return fail(r, what("get in the transaction", f.products));
      f.pro.Amount = f.pro.Amount.get() - Dec(1);
      f.his = testing::item("SALE", seat * 1000000 + i, "1");
      if (!f.products.put()) return fail(r, what("put", f.products));
      if (!f.history.add()) return fail(r, what("add", f.history));
      if (!commitTransaction()) return fail(r, "commit: " + errorDetail());
      ++r.sales;
    }
  }

  // A clerk between sales: opens the files anew, looks every product up,
  // counts them, reads them in order, and notes something outside any
  // transaction.
  void browse(int seat, std::chrono::steady_clock::time_point until, Report& r) {
    for (int i = 0; std::chrono::steady_clock::now() < until; ++i) {
      Files f(*this);
      if (!f.products.open(ReadWriteDenyNone)) return fail(r, what("open", f.products));
      if (!f.notes.open(ReadWriteDenyNone)) return fail(r, what("open", f.notes));
      for (int k = 0; k < 5 * kProducts; ++k) {
        int p = 1 + k % kProducts;
        f.pro.No = p;
        if (!f.products.get("ByNo")) return fail(r, what("get", f.products));
        if (f.pro.No.get() != p) return fail(r, "get: another record");
        ++r.reads;
      }
      if (int64_t n = f.products.records(); n != kProducts) return fail(r, "records: " + std::to_string(n));
      f.products.set("ByNo");
      int n = 0;
      while (f.products.next()) ++n;
      if (n != kProducts || f.products.errorCode() != err::RecordNotAvailable)
        return fail(r, what(("a pass read " + std::to_string(n)).c_str(), f.products));
      f.log = testing::item("NOTE", seat * 1000000 + i);
      if (!f.notes.add()) return fail(r, what("add outside a transaction", f.notes));
      ++r.writes;
    }
  }

  static void fail(Report& r, const std::string& why) { std::snprintf(r.failure, sizeof r.failure, "%s", why.c_str()); }

  // Runs each seat in a process of its own (forked before this process
  // opens any file), then `meanwhile`, and collects their reports in the
  // order of the seats.
  static std::vector<Report> runSeats(const std::vector<std::function<void(Report&)>>& seats,
                                      const std::function<void()>& meanwhile = {}) {
    int pipes[2];
    EXPECT_EQ(::pipe(pipes), 0);
    std::vector<pid_t> pids;
    for (size_t s = 0; s < seats.size(); ++s) {
      pid_t pid = ::fork();
      EXPECT_GE(pid, 0);
      if (pid == 0) {
        Report r;
        r.seat = int(s);
        seats[s](r);
        (void)!::write(pipes[1], &r, sizeof r);
        ::_exit(0);
      }
      pids.push_back(pid);
    }
    ::close(pipes[1]);
    if (meanwhile) meanwhile();
    std::vector<Report> out(seats.size());
    for (size_t i = 0; i < seats.size(); ++i) {
      Report r;
      EXPECT_EQ(::read(pipes[0], &r, sizeof r), ssize_t(sizeof r));
      if (r.seat >= 0 && size_t(r.seat) < out.size()) out[size_t(r.seat)] = r;
    }
    ::close(pipes[0]);
    for (pid_t pid : pids) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    return out;
  }
};

TEST_F(ContentionTest, ReadersOpenersAndSingleWritesWaitForCommittingSeats) {
  constexpr int kWriters = 4, kBrowsers = 3;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(6);
  std::vector<std::function<void(Report&)>> seats;
  for (int s = 0; s < kWriters + kBrowsers; ++s)
    seats.push_back([=, this](Report& r) { s < kWriters ? sell(s, until, r) : browse(s, until, r); });
  int sales = 0, writes = 0, reads = 0;
  for (const Report& r : runSeats(seats)) {
    EXPECT_STREQ(r.failure, "");
    sales += r.sales, writes += r.writes, reads += r.reads;
  }
  EXPECT_GT(sales, 0);
  EXPECT_GT(reads, 0);

  // Nothing lost: the stock moved by the sales committed, each with its
  // history record, and every note is there.
  Files f(*this);
  ASSERT_TRUE(f.products.open() && f.history.open() && f.notes.open() && f.totals.open());
  Dec sold;
  f.products.setRecordOrder();
  while (f.products.next()) sold = sold + (Dec(kStock) - f.pro.Amount.get());
  EXPECT_EQ(sold, Dec(sales));
  EXPECT_EQ(f.history.records(), sales);
  f.tot.No = 1;
  ASSERT_TRUE(f.totals.get("ByNo"));
  EXPECT_EQ(f.tot.Amount.get(), Dec(sales));
  EXPECT_EQ(f.notes.records(), writes);
  std::printf("%d sales, %d lookups, %d single writes\n", sales, reads, writes);
}

// A program that takes no turns (any SQLite tool may open the files) holds
// the products' write lock for longer than the engine's own busy time.
// Every step that meets it waits until it is let go, and then does what it
// would have done at once.
TEST_F(ContentionTest, AFileLockedLongerThanTheEngineWaitsIsWaitedFor) {
  constexpr int kHoldMs = 4500;  // beyond the engine's busy time (3 s), well within the long wait
  // Each case has the products open (but the first) and does one thing.
  struct Case {
    const char* name;
    std::function<bool(Files&, std::string&)> run;
  };
  const Case cases[] = {
      {"open", [](Files& f, std::string&) { return f.products.open(ReadWriteDenyNone); }},
      {"get",
       [](Files& f, std::string& got) {
         f.pro.No = 3;
         return f.products.get("ByNo") && (got = f.pro.Name.str()) == "P3";
       }},
      {"records",
       [](Files& f, std::string& got) {
         int64_t n = f.products.records();
         got = std::to_string(n);
         return n == 10 || n == 11;  // before or after the add's case
       }},
      {"pass",
       [](Files& f, std::string& got) {
         f.products.set("ByNo");
         int n = 0;
         while (f.products.next()) ++n;
         got = std::to_string(n);
         return (n == 10 || n == 11) && f.products.errorCode() == err::RecordNotAvailable;
       }},
      {"add",
       [](Files& f, std::string&) {
         f.pro = testing::item("P11", 11);
         return f.products.add();
       }},
      {"transaction",
       [](Files& f, std::string&) {
         f.pro.No = 1;
         return beginTransaction({&f.products}) && f.products.get("ByNo") && f.products.put() && commitTransaction();
       }},
      {"snapshot",
       [this](Files& f, std::string& got) {
         ReadSnapshot snap({path("PRODUCTS.qzl")});
         f.pro.No = 5;
         return snap.ok() && f.products.get("ByNo") && (got = f.pro.Name.str()) == "P5";
       }},
  };
  constexpr int kCases = int(std::size(cases));
  // ready: a case has its file open; take: the holder is to lock; held: it
  // has; go: the cases start.
  int ready[2], take[2], held[2], go[2];
  for (int* p : {ready, take, held, go}) ASSERT_EQ(::pipe(p), 0);
  std::vector<std::function<void(Report&)>> seats;
  seats.push_back([&, this](Report& r) {
    char c;
    sqlite3* db = nullptr;
    if (::read(take[0], &c, 1) != 1 || sqlite3_open(path("PRODUCTS.qzl").c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
      return fail(r, "holder: cannot lock");
    (void)!::write(held[1], "h", 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(kHoldMs));
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) fail(r, "holder: cannot commit");
  });
  for (int i = 0; i < kCases; ++i)
    seats.push_back([&, i, this](Report& r) {
      const Case& k = cases[i];
      Files f(*this);
      char c;
      bool ok = i == 0 || f.products.open(ReadWriteDenyNone);
      (void)!::write(ready[1], "r", 1);
      if (::read(go[0], &c, 1) != 1) return fail(r, "no start");
      auto start = std::chrono::steady_clock::now();
      std::string got;
      ok = ok && k.run(f, got);
      auto took = std::chrono::steady_clock::now() - start;
      r.ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(took).count());
      if (!ok) fail(r, what(k.name, f.products) + (got.empty() ? "" : " got " + got));
    });
  // The parent passes the signals on, so that every case meets the lock as
  // it starts.
  auto reports = runSeats(seats, [&] {
    char c;
    for (int i = 0; i < kCases; ++i)
      if (::read(ready[0], &c, 1) != 1) return;
    (void)!::write(take[1], "t", 1);
    if (::read(held[0], &c, 1) != 1) return;
    for (int i = 0; i < kCases; ++i) (void)!::write(go[1], "g", 1);
  });
  EXPECT_STREQ(reports[0].failure, "");
  for (int i = 0; i < kCases; ++i) {
    const Report& r = reports[size_t(i + 1)];
    EXPECT_STREQ(r.failure, "") << cases[i].name << " after " << r.ms << " ms";
    if (!*r.failure) {
      EXPECT_GE(r.ms, kHoldMs - 500) << cases[i].name << " did not meet the lock";
    }
  }
  for (int* p : {ready, take, held, go}) ::close(p[0]), ::close(p[1]);
}

}  // namespace
}  // namespace rt
