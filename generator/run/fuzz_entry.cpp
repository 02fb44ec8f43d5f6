/*
 * Feeds arbitrary bytes to the module reader as two source files and turns its located errors into
 * text.
 */
#include "generator/run/fuzz_entry.h"

#include <string_view>

#include "generator/run/syntax.h"

namespace mvek::run {

std::string readAnyBytes(const char* data, size_t size) {
  std::string_view all(data, size);
  size_t cut = all.find('\0');
  SourceSet s;
  s.add("REPORT1.MVN", std::string(all.substr(0, cut)));
  // Later NUL bytes stay in the second file's text.
  s.add("REPORT2.MVN", cut == std::string_view::npos ? std::string() : std::string(all.substr(cut + 1)));
  try {
    readModule(s);
    return {};
  } catch (const SourceError& e) {
    return locatedMessage(s, e);
  }
}

}  // namespace mvek::run
