// Process: a long run over a file view with the progress window.
//
// The progress window "Progress..." shows a thermometer
// (?PROGRESS:THERMOMETER), a line of the procedure's own text
// (?PROGRESS:USERSTRING), the percentage (?PROGRESS:PCTTEXT) and a Cancel
// button (?PROGRESS:CANCEL) that stops the run. A report reads its file
// this way:
//
//   rt::FileView v(dbFields());
//   v.setOrder("FLD:ByDbFileAndFieldNo");
//   rt::Process p(v, rt::Process::ByKey);      // progress by FLD:FileName's place in the order
//   bool whole = p.run([&](int64_t) { printDetail(); return true; });
//
// Progress goes by the leading key field's value between the first and
// the last record's (ByKey: nothing is counted first, so it costs nothing
// on a large file) or by records read against the file's record count
// (ByCount). The window yields to the other threads as it is updated, so
// the desktop stays live, and Cancel is seen within a few records.
#pragma once

#include "runtime/app/view.h"
#include "runtime/ui/window.h"

#include <functional>
#include <memory>
#include <string>

namespace rt {

class ProgressWindow {
 public:
  explicit ProgressWindow(std::string title = "Progress...");
  ~ProgressWindow();
  void open();
  void close();
  bool isOpen() const { return win_ != nullptr; }
  // 0..100
  void setPercent(int pct);
  int percent() const { return pct_; }
  void setText(std::string userString);
  // Lets the window's events through; true once Cancel was pressed (or the
  // window was closed).
  bool cancelled();
  ui::Window* window() { return win_.get(); }

 private:
  std::string title_;
  std::unique_ptr<ui::Window> win_;
  std::string userString_, pctText_;
  int64_t thermometer_ = 0;
  int pct_ = -1;
  bool cancelled_ = false;
};

class Process {
 public:
  enum Mode { ByKey, ByCount };
  Process(FileView& view, Mode mode = ByCount, std::string title = "Progress...");

  // Runs f for every record of the view (the record in the buffer, its
  // position given); f returns false to stop. True when every record was
  // done; false when cancelled, stopped or a read failed (readError()).
  bool run(const std::function<bool(int64_t position)>& f);
  ProgressWindow& progress() { return progress_; }
  bool wasCancelled() const { return cancelled_; }
  int readError() const { return view_.errorCode(); }
  int64_t recordsDone() const { return done_; }
  // How often (in records) Cancel is looked for.
  void setCheckEvery(int n) { checkEvery_ = n > 0 ? n : 1; }

 private:
  int percentNow();
  double fraction(const std::string& rec) const;

  FileView& view_;
  Mode mode_;
  ProgressWindow progress_;
  int64_t total_ = 0, done_ = 0;
  double lo_ = 0, hi_ = 0;
  bool cancelled_ = false;
  int checkEvery_ = 20;
};

}  // namespace rt
