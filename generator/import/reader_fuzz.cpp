// Fuzz target: any bytes, cut into lines, go through the reader and the list
// completion without a crash, a leak or undefined behaviour. A value that
// does not fit stops either step with a reported problem, which is fine.
#include "generator/import/completion.h"
#include "generator/import/reader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < size; ++i) {
    char c = char(data[i]);
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(std::move(line));
      line.clear();
    } else {
      line.push_back(c);
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));

  mvek::ImportLists lists;
  mvek::ImportTotals totals;
  mvek::VectorLineSource src(std::move(lines));
  if (mvek::readTxd(src, lists, totals).ok) mvek::completeLists(lists);
  return 0;
}
