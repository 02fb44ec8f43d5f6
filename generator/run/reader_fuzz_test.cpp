// The reader's fuzz entry on thousands of mutations of the generated
// programs: every input ends either read or with a located message; the
// sanitizers catch anything worse.
#include <gtest/gtest.h>

#include <random>
#include <regex>

#include "generator/run/fuzz_entry.h"
#include "generator/run/run_fixture_test.h"

namespace mvek::run::test {
namespace {

TEST(ReaderFuzz, MutatedProgramsEndReadOrLocated) {
  std::vector<std::string> seeds;
  for (const auto& d : fs::directory_iterator(sourceDir() / "generator/codegen/testdata"))
    if (d.is_directory())
      seeds.push_back(readText(d.path() / "REPORT1.MVN") + '\0' + readText(d.path() / "REPORT2.MVN"));
  ASSERT_GE(seeds.size(), 6u);
  // Pieces that move the reader into other paths than random bytes do.
  const char* pieces[] = {
      "END", "IF ",  " THEN", "LOOP",    "CASE ",  "OF ", "ELSE", "'", "''",  "|", "(",      ")",
      ",",   "\r\n", "\n",    " NOT = ", "@n-9.2", "?X",  "!",    "&", "42h", ".", "ACCEPT", "ROUTINE"};
  std::mt19937 rng(2424);
  const std::regex located(R"(^REPORT[12]\.MVN:\d+:\d+: .+)");
  int read = 0, refused = 0;
  for (int n = 0; n < 3000; ++n) {
    std::string s = seeds[rng() % seeds.size()];
    for (int k = 1 + int(rng() % 4); k > 0; --k) {
      size_t at = rng() % (s.size() + 1);
      switch (rng() % 4) {
        case 0:
          s.insert(at, pieces[rng() % std::size(pieces)]);
          break;
        case 1:
          s.erase(at, rng() % 40);
          break;
        case 2:
          if (at < s.size()) s[at] = char(rng() % 256);
          break;
        default: {
          size_t from = rng() % s.size(), len = rng() % 200;
          s.insert(at, s.substr(from, len));
        }
      }
    }
    std::string message;
    ASSERT_NO_THROW(message = readAnyBytes(s.data(), s.size())) << "input " << n;
    if (message.empty())
      ++read;
    else {
      ++refused;
      EXPECT_TRUE(std::regex_match(message, located)) << message;
    }
  }
  // Both outcomes are reached: the mutations are neither all harmless nor all fatal.
  EXPECT_GT(read, 30);
  EXPECT_GT(refused, 300);
}

}  // namespace
}  // namespace mvek::run::test
