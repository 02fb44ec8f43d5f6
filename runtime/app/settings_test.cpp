/*
 * Checks IniFile and the placement functions against a real file in the temporary directory. The
 * tests compare the file byte for byte with the expected text, so line ends, blank lines and key
 * order are part of what is checked. Each test has its own path from the fixture, starts without a
 * file unless it writes one, and removes it at the end. The placement tests go through
 * savePlacement() and loadPlacement() with an IniFile of their own, never the program-wide one.
 */
#include "runtime/app/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Binary mode keeps the "\r\n" pairs as stored; text mode could turn them into "\n" on Windows and
// hide a wrong line end.
std::string slurp(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct IniFixture : ::testing::Test {
  // The process id and the test's name make the path unique, so tests running in parallel
  // processes do not share a file.
  std::string path = (std::filesystem::temp_directory_path() /
                      ("rt_app_ini_" + std::to_string(::getpid()) + "_" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini"))
                         .string();
  void TearDown() override { std::filesystem::remove(path); }
  void write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
};

TEST_F(IniFixture, ReadsUpdatesAndKeepsWhatItDoesNotTouch) {
  write("; comment kept\r\n[Main]\r\nXPos = 10\r\nYPos=20\r\n\r\n[Other]\r\nKey=v\r\n");
  rt::IniFile ini;
  ASSERT_TRUE(ini.open(path));
  EXPECT_EQ(ini.get("main", "xpos"), "10");  // sections and keys ignore case
  EXPECT_EQ(ini.get("Main", "Width", "none"), "none");
  EXPECT_FALSE(ini.has("Nowhere", "XPos"));

  ASSERT_TRUE(ini.put("Main", "XPos", "11"));
  ASSERT_TRUE(ini.put("Main", "Width", "300"));  // a new key goes into its own section
  ASSERT_TRUE(ini.put("New", "A", "b"));
  // "XPos = 10" comes back without its spaces because its line was rewritten, while YPos is
  // untouched. Width lands before the blank line that ends [Main], and the new section gets a
  // blank line ahead of it.
  EXPECT_EQ(slurp(path),
            "; comment kept\r\n[Main]\r\nXPos=11\r\nYPos=20\r\nWidth=300\r\n\r\n[Other]\r\nKey=v\r\n\r\n[New]\r\nA=b\r\n");

  // A second object reads the file afresh, so these checks cannot be met from the first one's
  // memory.
  rt::IniFile again;
  ASSERT_TRUE(again.open(path));
  EXPECT_EQ(again.get("MAIN", "WIDTH"), "300");
  EXPECT_EQ(again.keys("Main"), (std::vector<std::string>{"XPos", "YPos", "Width"}));
  EXPECT_EQ(again.sections(), (std::vector<std::string>{"Main", "Other", "New"}));
  ASSERT_TRUE(again.remove("Main", "YPos"));
  ASSERT_TRUE(again.removeSection("Other"));
  EXPECT_EQ(slurp(path), "; comment kept\r\n[Main]\r\nXPos=11\r\nWidth=300\r\n\r\n[New]\r\nA=b\r\n");
}

TEST_F(IniFixture, MissingFileIsEmptyAndCreatedByFirstPut) {
  rt::IniFile ini;
  ASSERT_TRUE(ini.open(path));
  EXPECT_TRUE(ini.sections().empty());
  EXPECT_FALSE(std::filesystem::exists(path));
  ASSERT_TRUE(ini.put("Main", "Maximize", "No"));
  EXPECT_EQ(slurp(path), "[Main]\r\nMaximize=No\r\n");
}

TEST_F(IniFixture, PlacementWrittenByWindowState) {
  struct Case {
    const char* name;
    rt::Placement p;
    bool resizable;
    std::string file;
  } cases[] = {
      {"normal resizable", {5, 6, 300, 200, false, false}, true,
       "[W]\r\nMaximize=No\r\nXPos=5\r\nYPos=6\r\nWidth=300\r\nHeight=200\r\n"},
      {"normal fixed size", {5, 6, 300, 200, false, false}, false, "[W]\r\nMaximize=No\r\nXPos=5\r\nYPos=6\r\n"},
      {"maximised", {5, 6, 300, 200, true, false}, true, "[W]\r\nMaximize=Yes\r\n"},
      {"minimised", {5, 6, 300, 200, false, true}, true, ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one path, so without this a case would start from the section its
    // predecessor wrote.
    std::filesystem::remove(path);
    rt::IniFile ini;
    ASSERT_TRUE(ini.open(path));
    rt::savePlacement(ini, "W", c.p, c.resizable);
    // A minimised window must not even create the file; a missing file counts as "" here to match
    // that case.
    EXPECT_EQ(std::filesystem::exists(path) ? slurp(path) : "", c.file);
  }
}

TEST_F(IniFixture, MinimisedCloseKeepsEarlierPlacementAndRestoreAppliesIt) {
  rt::IniFile ini;
  ASSERT_TRUE(ini.open(path));
  EXPECT_FALSE(rt::loadPlacement(ini, "W", true).has_value());

  rt::savePlacement(ini, "W", {40, 50, 320, 210, false, false}, true);
  rt::savePlacement(ini, "W", {0, 0, 10, 10, false, true}, true);  // minimised: nothing written
  const rt::Placement opening{1, 2, 100, 90, false, false};
  auto p = rt::loadPlacement(ini, "W", true, opening);
  ASSERT_TRUE(p);
  EXPECT_EQ(std::tie(p->maximized, p->x, p->y, p->w, p->h), std::make_tuple(false, 40, 50, 320, 210));

  auto fixed = rt::loadPlacement(ini, "W", false, opening);  // a fixed window keeps its own size
  ASSERT_TRUE(fixed);
  // Position comes from the file (40, 50), size from the opening geometry (100, 90), although the
  // file holds 320 by 210.
  EXPECT_EQ(std::tie(fixed->x, fixed->y, fixed->w, fixed->h), std::make_tuple(40, 50, 100, 90));

  // A maximised close leaves the old position in place, and the next opening maximises.
  rt::savePlacement(ini, "W", {0, 0, 0, 0, true, false}, true);
  auto m = rt::loadPlacement(ini, "W", true, opening);
  ASSERT_TRUE(m);
  EXPECT_TRUE(m->maximized);
}

}  // namespace
