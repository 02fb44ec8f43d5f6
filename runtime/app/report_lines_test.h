// What a report program printed and gathered, as lines a test compares.
#pragma once

#include "runtime/data/csv.h"
#include "runtime/data/entry_queue.h"
#include "runtime/report/page.h"

#include <sstream>
#include <string>
#include <vector>

namespace rt::testing {

// One line per printed band after the page header: a detail line's texts
// joined by '|' ("Detail|03/02/26|Able|10.00"), a total band's by blanks
// ("TotalLevel1 10.00 Sale Totals:").
inline std::vector<std::string> bandLines(const report::Document& doc) {
  std::vector<std::string> out;
  for (const auto& page : doc.pages) {
    std::string band;
    int y = -1;
    for (const auto& it : page.items) {
      if (it.kind != report::PageItem::Kind::Text || it.band == "Header") continue;
      bool total = it.band.rfind("TotalLevel", 0) == 0;
      // A detail line's items share its top; a total band's items stand at
      // heights of their own within it.
      if (it.band != band || (!total && it.box.y != y)) {
        out.push_back(it.band);
        band = it.band;
        y = it.box.y;
      }
      out.back() += (total ? " " : "|") + it.text;
    }
  }
  return out;
}

// The entries of a queue as CSV lines.
inline std::vector<std::string> entryLines(const EntryQueue& q) {
  std::vector<std::string> out;
  for (size_t i = 1; i <= q.records(); ++i) out.push_back(csv::record(q.layout(), q.at(i)));
  return out;
}

}  // namespace rt::testing
