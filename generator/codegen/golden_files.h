// Reading generated files in tests, and comparing them with checked-in
// golden files:
//
//   codegentest::expectGolden(sourceDir / "generator/codegen/testdata/plain", {"REPORT1.MVN", "REPORT2.MVN"});
//
// A golden comparison fails with the first line that differs, its number
// and both texts. With MVEK_UPDATE_GOLDEN=1 the generated files are copied
// over the golden ones instead, to be read through by hand before they are
// committed.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace mvek::codegentest {

inline std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline int64_t lineCount(const std::filesystem::path& p) {
  const std::string t = readAll(p);
  return int64_t(std::count(t.begin(), t.end(), '\n'));
}

inline void expectSameText(const std::filesystem::path& golden, const std::filesystem::path& made) {
  const std::string want = readAll(golden), got = readAll(made);
  if (want == got) return;
  std::istringstream a(want), b(got);
  std::string x, y;
  for (int line = 1;; ++line) {
    const bool moreA = bool(std::getline(a, x)), moreB = bool(std::getline(b, y));
    if (!moreA && !moreB) break;
    if (moreA != moreB || x != y) {
      ADD_FAILURE() << golden.string() << " line " << line << "\n  expected: " << (moreA ? x : "(end of file)")
                    << "\n  generated: " << (moreB ? y : "(end of file)");
      return;
    }
  }
  ADD_FAILURE() << golden.string() << ": same lines, different bytes";
}

// Compares each file made in the working directory with its namesake in
// `dir`, or with MVEK_UPDATE_GOLDEN set copies it there.
inline void expectGolden(const std::filesystem::path& dir, std::initializer_list<const char*> files) {
  namespace fs = std::filesystem;
  for (const char* file : files) {
    if (std::getenv("MVEK_UPDATE_GOLDEN")) {
      fs::create_directories(dir);
      fs::copy_file(file, dir / file, fs::copy_options::overwrite_existing);
      continue;
    }
    expectSameText(dir / file, file);
  }
}

}  // namespace mvek::codegentest
