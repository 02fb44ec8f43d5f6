// Shipped files and settings in a build tree and under an installed prefix.
#include "runtime/app/program_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Lays out a build tree and an installed prefix side by side under the temporary directory. The
// process id in the name keeps test processes running at the same time out of each other's files.
struct ProgramFiles : ::testing::Test {
  fs::path root = fs::temp_directory_path() / ("rt_program_files_" + std::to_string(::getpid()));
  void SetUp() override {
    // An interrupted run with the same process id may have left files here, and a leftover file
    // would change which path is found.
    fs::remove_all(root);
    for (auto* d : {"build/generator", "prefix/bin", "prefix/share/mvek", "home"}) fs::create_directories(root / d);
    std::ofstream(root / "build/generator/mvek.html") << "build";
    std::ofstream(root / "prefix/share/mvek/mvek.html") << "installed";
  }
  void TearDown() override { fs::remove_all(root); }
  std::string dir(const char* d) const { return (root / d).string(); }
};

TEST_F(ProgramFiles, ShippedFilesAreFoundBesideTheProgramOrInItsShareDirectory) {
  EXPECT_EQ(rt::shippedFile("mvek", "mvek.html", dir("build/generator")), dir("build/generator/mvek.html"));
  // prefix/bin holds no mvek.html, so the lookup goes on to the share directory.
  EXPECT_EQ(rt::shippedFile("mvek", "mvek.html", dir("prefix/bin")), dir("prefix/share/mvek/mvek.html"));
  // Not shipped anywhere: where a build would put it, for the message that it is missing.
  EXPECT_EQ(rt::shippedFile("mvek", "other.html", dir("prefix/bin")), dir("prefix/bin/other.html"));
}

TEST_F(ProgramFiles, AnInstalledProgramKeepsItsSettingsInTheUsersConfiguration) {
  const char* oldHome = std::getenv("HOME");
  const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
  // Copied because setenv and unsetenv may invalidate what getenv returned. The old pointers are
  // only tested for null afterwards, which tells an unset variable from an empty one.
  std::string keepHome = oldHome ? oldHome : "", keepConfig = oldConfig ? oldConfig : "";
  ::setenv("HOME", dir("home").c_str(), 1);
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(rt::settingsFile("mvek", "mvek.INI", dir("build/generator")), dir("build/generator/mvek.INI"));
  EXPECT_EQ(rt::settingsFile("mvek", "mvek.INI", dir("prefix/bin")), dir("home/.config/mvek/mvek.INI"));
  // SetUp made only home, so the directories below it come from the settingsFile call above.
  EXPECT_TRUE(fs::is_directory(root / "home/.config/mvek"));
  ::setenv("XDG_CONFIG_HOME", dir("home/cfg").c_str(), 1);
  EXPECT_EQ(rt::settingsFile("mvek", "mvek.INI", dir("prefix/bin")), dir("home/cfg/mvek/mvek.INI"));
  // A variable that was unset is unset again, not left as an empty string.
  oldHome ? ::setenv("HOME", keepHome.c_str(), 1) : ::unsetenv("HOME");
  oldConfig ? ::setenv("XDG_CONFIG_HOME", keepConfig.c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
