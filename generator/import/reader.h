// Reading a dictionary export (TXD) into the import lists.
//
// The reader is no parser of the dictionary language: it looks for fixed
// substrings at fixed places of single lines and cuts the text between them.
// Lines are examined as stored in TXD:Data, a 200-character text field, so
// anything past the 200th character is never seen.
#pragma once

#include "generator/import/lists.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mvek {

struct TxdRec {
  rt::String<200> Data;
};

// Where the lines come from: the export file through the ASCII driver, or a
// list of lines in tests.
class LineSource {
 public:
  virtual ~LineSource() = default;
  // The next line without its line end; false at the end of the file or on a
  // read error (both end the reading).
  virtual bool next(std::string_view& line) = 0;
};

class VectorLineSource : public LineSource {
 public:
  explicit VectorLineSource(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  bool next(std::string_view& line) override {
    if (pos_ >= lines_.size()) return false;
    line = lines_[pos_++];
    return true;
  }

 private:
  std::vector<std::string> lines_;
  size_t pos_ = 0;
};

// Called whenever a counter has changed (after every line read and every
// statement taken), so a progress window can redisplay.
using ImportProgress = std::function<void(const ImportTotals&)>;

struct ReadOutcome {
  bool ok = true;
  int64_t line = 0;     // the line being read when a value did not fit
  std::string problem;  // what did not fit, when !ok
};

// The reading loop: empties the lists and the counters, then takes FILE, KEY
// and field-block statements until the source ends. When a number does not
// fit its list field the reading stops with ok = false; the lists then hold
// what was read before that line.
ReadOutcome readTxd(LineSource& source, ImportLists& lists, ImportTotals& totals,
                    const ImportProgress& progress = {});

}  // namespace mvek
