/*
 * Runs a callback over the records of a view while a small window shows progress and offers
 * Cancel. run() opens the window, prepares the scale for the percentage, then walks the view;
 * every checkEvery_ records it updates the percentage and drains the window's events. Cancelling
 * is cooperative: it takes effect at those checks, between two records.
 */
#include "runtime/app/process.h"

#include <algorithm>
#include <cctype>

namespace rt {

namespace ctl = ui::ctl;

namespace {
// An event the window posts itself to find where the queue ends.
constexpr int64_t kQueueMark = 0x7e57e7;
}  // namespace

ProgressWindow::ProgressWindow(std::string title) : title_(std::move(title)) {}

ProgressWindow::~ProgressWindow() { close(); }

void ProgressWindow::open() {
  if (win_) return;
  ui::WindowDesc d(title_, ui::WindowKind::MdiChild);
  d.at(0, 0, 160, 72);
  d.centred = true;
  d.add(ctl::progress("?PROGRESS:THERMOMETER", thermometer_).range(0, 100).at(10, 8, 140, 12))
      .add(ctl::string("?PROGRESS:USERSTRING", "@s60", userString_).at(10, 24, 140, 10))
      .add(ctl::string("?PROGRESS:PCTTEXT", "@s20", pctText_).at(10, 36, 140, 10))
      .add(ctl::button("?PROGRESS:CANCEL", "Cancel").at(60, 52, 40, 14));
  userString_.clear();
  pctText_.clear();
  thermometer_ = 0;
  // No real percentage equals -1, so the setPercent(0) below is not skipped as unchanged.
  pct_ = -1;
  cancelled_ = false;
  win_ = std::make_unique<ui::Window>(d);
  win_->open();
  setPercent(0);
}

void ProgressWindow::close() {
  if (!win_) return;
  win_->close();
  win_.reset();
}

void ProgressWindow::setPercent(int pct) {
  pct = std::clamp(pct, 0, 100);
  if (pct == pct_ || !win_) return;
  pct_ = pct;
  thermometer_ = pct;
  pctText_ = std::to_string(pct) + "% Completed";
  win_->display();
}

void ProgressWindow::setText(std::string userString) {
  userString_ = std::move(userString);
  if (win_) win_->display();
}

// Posts a mark to its own window and handles events until the mark comes back, so the call deals
// with what was queued before it and then returns. After a Cancel the loop still runs on to the
// mark, so none is left in the queue. The answer stays true until the next open().
bool ProgressWindow::cancelled() {
  if (!win_ || cancelled_) return cancelled_;
  win_->post(ui::Event(ui::EventKind::NewSelection, 0, kQueueMark));
  for (;;) {
    ui::Event e = win_->accept();
    // An empty event ends the loop, since the mark can no longer be expected; it counts as a
    // cancel.
    if (!e) {
      cancelled_ = true;
      win_.reset();
      break;
    }
    if (e.kind == ui::EventKind::NewSelection && e.control == 0 && e.value == kQueueMark) break;
    if (e.accepted("?PROGRESS:CANCEL") || e.windowEvent(ui::EventKind::CloseWindow)) cancelled_ = true;
  }
  return cancelled_;
}

// --------------------------------------------------------------- process

Process::Process(FileView& view, Mode mode, std::string title)
    : view_(view), mode_(mode), progress_(std::move(title)) {}

// Maps the leading key field to a number that grows with the key. Text is read as a base-256
// fraction of its first six bytes: "A" gives 65/256, about 0.254. Letters are raised to capitals
// for a key without case, to agree with its order.
double Process::fraction(const std::string& rec) const {
  const KeyDesc* k = view_.key();
  if (!k) return 0;
  const Layout& l = view_.file().layout();
  const FieldDesc& f = l.fields[size_t(k->components[0].field)];
  if (f.type != FieldType::String && f.type != FieldType::Group) return fieldNumber(l, f, rec.data()).toDouble();
  std::string s = fieldText(l, f, rec.data());
  double v = 0, scale = 1;
  for (size_t i = 0; i < 6; ++i) {
    scale /= 256;
    unsigned char ch = i < s.size() ? static_cast<unsigned char>(s[i]) : 0;
    if (k->noCase()) ch = static_cast<unsigned char>(std::toupper(ch));
    v += ch * scale;
  }
  return v;
}

int Process::percentNow() {
  if (mode_ == ByCount) return total_ > 0 ? int(done_ * 100 / total_) : 0;
  // Without a spread between the ends there is no scale, and the division below would fail. With
  // owners 1 to 4, owner 2 gives (2 - 1) / (4 - 1), shown as 33.
  if (hi_ <= lo_) return 0;
  double at = (fraction(view_.file().saveBuffer()) - lo_) / (hi_ - lo_);
  return int(std::clamp(at, 0.0, 1.0) * 100);
}

bool Process::run(const std::function<bool(int64_t)>& f) {
  done_ = 0;
  cancelled_ = false;
  progress_.open();
  if (mode_ == ByCount) {
    total_ = view_.file().file().records();
  } else {
    std::vector<Row> first, last;
    view_.readForward(nullptr, true, 1, first);
    view_.readBackward(nullptr, true, 1, last);
    lo_ = first.empty() ? 0 : fraction(first[0].record);
    hi_ = last.empty() ? 0 : fraction(last[0].record);
  }
  if (progress_.cancelled()) cancelled_ = true;
  bool stopped = false;
  bool read = cancelled_ || view_.forEach([&](int64_t pos) {
    // Counted before the callback runs, so recordsDone() already includes the record in hand, even
    // one at which the callback stops.
    ++done_;
    if (!f(pos)) {
      stopped = true;
      return false;
    }
    if (done_ % checkEvery_ == 0) {
      progress_.setPercent(percentNow());
      if (progress_.cancelled()) {
        cancelled_ = true;
        return false;
      }
    }
    return true;
  });
  bool whole = read && !stopped && !cancelled_;
  if (whole) progress_.setPercent(100);
  progress_.close();
  return whole;
}

}  // namespace rt
