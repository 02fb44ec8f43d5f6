// The programs' version, one number for the whole code base (the project
// version in the top-level CMakeLists.txt). Each program answers --version
// with it before starting anything else:
//
//   if (argc == 2 && rt::isVersionFlag(argv[1])) {
//     std::cout << rt::versionText("invoice");   // "invoice 0.1.0\n"
//     return 0;
//   }
#pragma once

#include <string>
#include <string_view>

namespace rt {

std::string_view version();                          // "0.1.0"
std::string versionText(std::string_view program);  // "PROGRAM VERSION\n"
bool isVersionFlag(std::string_view arg);           // "--version"

}  // namespace rt
