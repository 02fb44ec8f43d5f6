/*
 * Hands out the RT_VERSION string fixed at build time, refusing to compile without it, and formats
 * and recognises the --version exchange.
 */
#include "runtime/core/version.h"

#ifndef RT_VERSION
#error "RT_VERSION is set by runtime/core/CMakeLists.txt from the project version"
#endif

namespace rt {

std::string_view version() { return RT_VERSION; }

std::string versionText(std::string_view program) {
  return std::string(program) + " " + std::string(version()) + "\n";
}

bool isVersionFlag(std::string_view arg) { return arg == "--version"; }

}  // namespace rt
