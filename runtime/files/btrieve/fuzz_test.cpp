// The fuzz target's work on mutations of sound files, a few thousand per
// run: bytes, words and record pointers changed at random places, the file
// cut or lengthened. Every mutation is either refused as an invalid data
// file or read whole and changed soundly (fuzzOne aborts otherwise).
#include "runtime/files/btrieve/fuzz_entry.h"

#include "runtime/files/btrieve/format.h"
#include "runtime/files/btrieve/table.h"

#include <gtest/gtest.h>

#include <random>

namespace rt::btrieve {
namespace {

TEST(BtrieveFuzz, MutatedFilesAreRefusedOrReadAndChangedSoundly) {
  std::mt19937 rng(1234);
  size_t accepted = 0, runs = 0;
  for (const auto& seed : fuzzSeeds()) {
    Table t;
    ASSERT_TRUE(t.loadBytes(seed).ok());
    ASSERT_TRUE(t.check(true).ok()) << "the seed itself is sound";
    for (int i = 0; i < 1000; ++i) {
      std::vector<uint8_t> m = seed;
      const int changes = 1 + int(rng() % 3);
      for (int c = 0; c < changes; ++c) {
        size_t at = rng() % m.size();
        switch (rng() % 6) {
          case 0: m[at] ^= uint8_t(1u << (rng() % 8)); break;
          case 1: m[at] = uint8_t(rng()); break;
          case 2:  // a small count or length
            if (at + 2 <= m.size()) put16(&m[at], uint16_t(rng() % 600));
            break;
          case 3:  // a record pointer or page number elsewhere in the file
            if (at + 4 <= m.size()) putWs32(&m[at], uint32_t(rng() % (m.size() + 64)));
            break;
          case 4: m.resize(at); break;
          default: m.insert(m.end(), size_t(1 + rng() % 600), uint8_t(rng()));
        }
        if (m.empty()) m.push_back(0);
      }
      Table probe;
      accepted += probe.loadBytes(m).ok();
      fuzzOne(m.data(), m.size());
      ++runs;
    }
  }
  // Mutations of record bytes and free space keep the file sound: some
  // runs must have gone all the way through the changes.
  EXPECT_GT(accepted, runs / 50) << accepted << " of " << runs << " accepted";
}

}  // namespace
}  // namespace rt::btrieve
