// Answers for a generated program's windows, given up front: the command
// line's way of running one, and the tests'.
//
//   mvek::run::Answers a;
//   a.from = "10"; a.to = "20";        // the start window's range entries
//   a.csv = "/tmp/out.csv";            // Export in the preview, then OK
//   auto pilot = mvek::run::answering(a);
//   mvek::run::Program p(src, dict, {.dataDir = dir, .pilot = pilot});
//   p.run();
//   if (!pilot->refused().empty()) ...  // an answer a window would not take
//
// The windows are known by their controls: the start window by ?OkButton,
// the preview by ?PrintButton, the export windows by ?OkExportButton and
// ?OkExportSummaryButton, the summary by ?CloseSummaryWindow. Each is
// given its values, then its buttons are pressed in the order a person
// would; the preview and the summary are closed at the end. Any other
// window waiting for an event is closed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "generator/run/program.h"

namespace mvek::run {

struct Answers {
  std::string from{}, to{};  // the range's entries; "" leaves them as the program set them
  bool sample = false;   // "Print sample page only"
  bool print = true;     // Print in the preview
  std::string csv{};     // Export in the preview to this file
  bool summary = false;  // Display Summary, where the program has one
  bool printSummary = false;
  std::string summaryCsv{};
};

class AnsweringPilot : public Pilot {
 public:
  explicit AnsweringPilot(Answers a) : a_(std::move(a)) {}
  void opened(Program& p, const std::string& window, rt::ui::Window& w) override;
  bool idle(Program& p, const std::string& window, rt::ui::Window& w) override;
  // Answers a window refused ("Starting BillTo: 'abc' does not fit @n10").
  const std::vector<std::string>& refused() const { return refused_; }
  // The windows opened, by label, in order.
  const std::vector<std::string>& seen() const { return seen_; }

 private:
  void set(Program& p, rt::ui::Window& w, const std::string& control, const std::string& typed);
  // Presses a button an answer asks for; refused when the window has none.
  void pressAsked(rt::ui::Window& w, const char* control, const char* what);
  Answers a_;
  std::vector<std::string> refused_, seen_;
};

inline std::shared_ptr<AnsweringPilot> answering(Answers a) { return std::make_shared<AnsweringPilot>(std::move(a)); }

}  // namespace mvek::run
