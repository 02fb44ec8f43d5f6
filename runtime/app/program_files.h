// Where a program finds the files shipped with it and keeps its settings,
// in a build tree and once installed under a prefix alike:
//
//   rt::installHelpPage(rt::shippedFile("invoice", "invoice.html"));
//   rt::settings().open(rt::settingsFile("mvek", "mvek.INI"));
//
// A build tree has them next to the executable; `cmake --install` puts the
// executable in PREFIX/bin and what it ships in PREFIX/share/PROGRAM.
#pragma once

#include <string>
#include <string_view>

namespace rt {

// `name` next to the executable if it is there, else in the installed
// share directory if it is there, else (neither) the one next to it.
// `dir` is the executable's directory (programDirectory()).
std::string shippedFile(std::string_view program, std::string_view name, const std::string& dir);
std::string shippedFile(std::string_view program, std::string_view name);

// Next to the executable (a build tree, a copied folder); for an installed
// program (PREFIX/share/PROGRAM beside its directory), whose directory is
// shared and seldom writable, in the user's configuration directory
// ($XDG_CONFIG_HOME, or ~/.config, then PROGRAM/), which is created.
std::string settingsFile(std::string_view program, std::string_view name, const std::string& dir);
std::string settingsFile(std::string_view program, std::string_view name);

}  // namespace rt
