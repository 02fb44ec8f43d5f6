// The keyed-file benchmarks' work, the same on every store: records of 200
// bytes with three keys (one unique), made before any timing starts, added
// in a shuffled order, then looked up at random and read in key order.
#pragma once

#include "runtime/data/layout.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace bench {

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

inline const rt::Layout& recLayout() {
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

// Record number n (1 up): names in a scrambled order, so that no key is
// added in its own order.
inline Rec makeRecord(int n) {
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
  return r;
}

// Records 1..count in a shuffled order.
inline std::vector<Rec> dataSet(int count) {
  std::vector<int> order(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) order[size_t(k)] = k + 1;
  std::shuffle(order.begin(), order.end(), std::mt19937(42));
  std::vector<Rec> out;
  out.reserve(size_t(count));
  for (int n : order) out.push_back(makeRecord(n));
  return out;
}

// `count` random record numbers to look up.
inline std::vector<int> lookups(int count) {
  std::mt19937 g(7);
  std::uniform_int_distribution<int> d(1, count);
  std::vector<int> out(static_cast<size_t>(count));
  for (auto& x : out) x = d(g);
  return out;
}

}  // namespace bench
