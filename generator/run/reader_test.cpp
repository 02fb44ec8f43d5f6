// The reader on every pair of files the generator's golden specs hold
// (broken sources are refused in commands_test.cpp, mutated ones in
// reader_fuzz_test.cpp).
#include "generator/run/run_fixture_test.h"

#include <gtest/gtest.h>

namespace mvek::run::test {
namespace {

// Every golden pair reads whole.
TEST(Reader, ReadsEveryGeneratedPair) {
  int pairs = 0;
  for (const auto& dir : fs::directory_iterator(sourceDir() / "generator/codegen/testdata")) {
    if (!dir.is_directory()) continue;
    SourceSet s;
    s.add("REPORT1.MVN", readText(dir.path() / "REPORT1.MVN"));
    s.add("REPORT2.MVN", readText(dir.path() / "REPORT2.MVN"));
    try {
      Module m = readModule(s);
      EXPECT_FALSE(m.decls.empty()) << dir.path();
      EXPECT_FALSE(m.routines.empty()) << dir.path();
    } catch (const SourceError& e) {
      ADD_FAILURE() << dir.path().filename() << ": " << locatedMessage(s, e);
    }
    ++pairs;
  }
  EXPECT_GE(pairs, 6);
}

}  // namespace
}  // namespace mvek::run::test
