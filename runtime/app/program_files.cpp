/*
 * Chooses where a program's shipped files and its settings are found, either beside the program or
 * in a shared layout next to its directory. The short overloads supply programDirectory() as the
 * directory.
 */
#include "runtime/app/program_files.h"

#include "runtime/app/command_line.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace rt {

namespace fs = std::filesystem;

std::string shippedFile(std::string_view program, std::string_view name, const std::string& dir) {
  std::error_code ec;
  fs::path beside = fs::path(dir) / name;
  if (fs::exists(beside, ec)) return beside.string();
  // For a directory /opt/x/bin this looks in /opt/x/share/<program>. A trailing slash would make
  // parent_path() strip only the slash.
  fs::path shared = fs::path(dir).parent_path() / "share" / program / name;
  if (fs::exists(shared, ec)) return shared.string();
  return beside.string();
}

std::string shippedFile(std::string_view program, std::string_view name) {
  return shippedFile(program, name, programDirectory());
}

std::string settingsFile(std::string_view program, std::string_view name, const std::string& dir) {
  fs::path beside = fs::path(dir) / name;
  std::error_code ec;
  // The shared directory decides the layout; without it settings stay beside the program.
  if (!fs::is_directory(fs::path(dir).parent_path() / "share" / program, ec)) return beside.string();
  fs::path config;
  // A relative value is ignored and HOME is tried instead.
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/') config = x;
  else if (const char* home = std::getenv("HOME"); home && *home) config = fs::path(home) / ".config";
  else return beside.string();
  config /= program;
  fs::create_directories(config, ec);
  return (config / name).string();
}

std::string settingsFile(std::string_view program, std::string_view name) {
  return settingsFile(program, name, programDirectory());
}

}  // namespace rt
