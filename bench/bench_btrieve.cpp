// The BTRIEVE driver's file engine against the native driver doing the same
// work in the same run: 100,000 adds of a 200-byte record with three keys
// (two of them with duplicates), then a full read in the order of the first
// key.
//
// The native driver adds in one transaction, its fastest way; the Btrieve
// engine has no transactions and writes each add through to the file (the
// changed slots, index pages and control record) as it is made. Each side
// runs five times, interleaved, and is counted by its fastest run: other
// work on the machine only ever adds time. After the table, the file the
// engine wrote passes the strict structure checks, and the lines
// "ratio btrieve_add <engine / native>" and "ratio btrieve_read ..." follow.
#include "runtime/files/btrieve/table.h"
#include "runtime/files/driver.h"
#include "runtime/files/file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRecords = 100000;
constexpr int kRuns = 5;

#pragma pack(push, 1)
struct Rec {
  rt::String<30> Name;
  rt::Long No;
  rt::String<10> Code;
  rt::Decimal<5, 2> Amount;
  rt::String<151> Rest;
};
#pragma pack(pop)
static_assert(sizeof(Rec) == 200);

const rt::Layout& recLayout() {
  static const rt::Layout l = rt::LayoutBuilder<Rec>("BenchRecs", "BR")
                                  .field("Name", &Rec::Name)
                                  .field("No", &Rec::No)
                                  .field("Code", &Rec::Code)
                                  .field("Amount", &Rec::Amount)
                                  .field("Rest", &Rec::Rest)
                                  .key("ByName", {"Name"})
                                  .key("ByNo", {"No"}, rt::KeyUnique)
                                  .key("ByCode", {"Code", "Amount"})
                                  .build();
  return l;
}

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "%s failed: %s %s\n", what, rt::errorText().c_str(), rt::errorDetail().c_str());
    std::exit(1);
  }
}

// The records in a shuffled order, so that keys are not added in their own
// order; made before any timing starts.
std::vector<Rec> dataSet() {
  std::vector<int> order(kRecords);
  for (int k = 0; k < kRecords; ++k) order[size_t(k)] = k + 1;
  std::shuffle(order.begin(), order.end(), std::mt19937(42));
  std::vector<Rec> out;
  out.reserve(kRecords);
  for (int n : order) {
    Rec r;
    char name[32];
    std::snprintf(name, sizeof name, "Customer %07d", (n * 7919) % 1000003);
    r.Name = name;
    r.No = n;
    char code[12];
    std::snprintf(code, sizeof code, "C%03d", n % 500);
    r.Code = code;
    r.Amount = rt::Dec(n % 10000) / rt::Dec(100);
    r.Rest = "some more data of the record";
    out.push_back(r);
  }
  return out;
}

struct Times {
  double add = 1e30, read = 1e30;
};

void run(rt::Driver driver, const std::string& path, const std::vector<Rec>& data, Times& t) {
  Rec buf;
  rt::File f(recLayout(), &buf, driver, path);
  check(f.create() && f.open(rt::ReadWriteDenyWrite), "create");
  const bool native = driver == rt::Driver::Native;
  double start = now();
  if (native) check(rt::beginTransaction({&f}), "begin");
  for (const Rec& r : data) {
    buf = r;
    check(f.add(), "add");
  }
  if (native) check(rt::commitTransaction(), "commit");
  t.add = std::min(t.add, now() - start);
  start = now();
  int n = 0;
  check(f.set(0), "set");
  while (f.next()) ++n;
  t.read = std::min(t.read, now() - start);
  check(n == kRecords, "full read");
  check(f.close(), "close");
}

}  // namespace

int main() {
  rt::setEngine(rt::Driver::Btrieve, &rt::btrieveFileEngine());
  std::string dir = (std::filesystem::temp_directory_path() / "bench-btrieve-XXXXXX").string();
  if (!::mkdtemp(dir.data())) return 1;
  const std::string btr = dir + "/BENCH.DAT", nat = dir + "/BENCH.qzl";
  const std::vector<Rec> data = dataSet();
  Times b, n;
  for (int i = 0; i < kRuns; ++i) {
    run(rt::Driver::Btrieve, btr, data, b);
    run(rt::Driver::Native, nat, data, n);
  }
  std::printf("%-28s %12s %12s\n", "operation (fastest of 5)", "btrieve ms", "native ms");
  std::printf("%-28s %12.1f %12.1f\n", "100,000 adds, 3 keys", b.add * 1e3, n.add * 1e3);
  std::printf("%-28s %12.1f %12.1f\n", "full read in key order", b.read * 1e3, n.read * 1e3);
  int fd = ::open(btr.c_str(), O_RDONLY | O_CLOEXEC);
  rt::btrieve::Table t;
  rt::btrieve::Status s = t.load(fd);
  if (s.ok()) s = t.check(true);
  ::close(fd);
  std::printf("structure check of the file written: %s (%u pages of %u bytes)\n",
              s.ok() ? "sound" : s.detail.c_str(), t.header().pages, t.header().pageSize);
  std::printf("ratio btrieve_add %.3f\n", b.add / n.add);
  std::printf("ratio btrieve_read %.3f\n", b.read / n.read);
  std::filesystem::remove_all(dir);
  return s.ok() ? 0 : 1;
}
