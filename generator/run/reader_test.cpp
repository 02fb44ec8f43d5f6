// The reader on what the generator writes and on broken sources: every
// fault located by file, line and column, nothing run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "generator/run/program.h"

namespace mvek::run {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

fs::path goldenDir() {
  const char* src = std::getenv("MVEK_SOURCE_DIR");
  return fs::path(src ? src : ".") / "generator/codegen/testdata";
}

// Every golden pair reads whole.
TEST(Reader, ReadsEveryGeneratedPair) {
  int pairs = 0;
  for (const auto& dir : fs::directory_iterator(goldenDir())) {
    if (!dir.is_directory()) continue;
    SourceSet s;
    s.add("REPORT1.MVN", readFile(dir.path() / "REPORT1.MVN"));
    s.add("REPORT2.MVN", readFile(dir.path() / "REPORT2.MVN"));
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
}  // namespace mvek::run
