/*
 * Moves a window of at most size_ consecutive rows over an ordered source. Jumps to a probe go
 * through find(), which reads forward from it and lets fill() add rows above; next(), prior() and
 * the page moves read on from the edge rows already held. head_, tail_ and endsStamp_ cache the
 * ends of the order for the scroll bar. While rows_ is not empty, sel_ must stay below its size,
 * since current() and refresh() index with it unchecked.
 */
#include "runtime/app/page.h"

#include <algorithm>

namespace rt {

void Page::setSize(size_t n) {
  n = n ? n : 1;
  if (n == size_) return;
  size_ = n;
  sel_ = std::min(sel_, size_ - 1);
  if (!rows_.empty()) refresh();
}

void Page::select(size_t i) {
  if (!rows_.empty()) sel_ = std::min(i, rows_.size() - 1);
}

void Page::first() {
  head_.reset();
  rows_.clear();
  src_.readForward(nullptr, true, size_, rows_);
  sel_ = 0;
}

void Page::last() {
  head_.reset();
  std::vector<Row> back;
  src_.readBackward(nullptr, true, size_, back);
  // A backward read delivers the nearest row first, so it is reversed into display order.
  rows_.assign(back.rbegin(), back.rend());
  sel_ = rows_.empty() ? 0 : rows_.size() - 1;
}

// Needs a non-empty fwd, whose first row becomes the highlighted one. With 12 rows and a page of
// 4, locating 11 gives fwd 11 12, so want is max(0, 4 - 2) = 2 and 9 10 go above.
void Page::fill(std::vector<Row> fwd, size_t at) {
  at = std::min(at, size_ - 1);
  size_t fwdUsed = std::min(fwd.size(), size_);
  // Rows wanted above the target: enough to put it at `at`, and enough to
  // fill the page when the order ends soon after it.
  size_t want = std::max(at, size_ - fwdUsed);
  std::vector<Row> back;
  if (want) src_.readBackward(&fwd.front(), false, want, back);
  size_t idx = std::min(back.size(), want);
  rows_.clear();
  rows_.reserve(size_);
  for (size_t i = idx; i-- > 0;) rows_.push_back(std::move(back[i]));
  // Rows above take space from those below: with 2 above on a page of 4, only 2 of the forward
  // rows are kept.
  size_t take = std::min(fwd.size(), size_ - idx);
  for (size_t i = 0; i < take; ++i) rows_.push_back(std::move(fwd[i]));
  sel_ = idx;
}

void Page::locate(const Row& probe, bool inclusive, size_t at) {
  if (!endsStamp_ || endsStamp_ != src_.orderStamp()) head_.reset();
  find(probe, inclusive, at);
}

void Page::find(const Row& probe, bool inclusive, size_t at) {
  std::vector<Row> fwd;
  src_.readForward(&probe, inclusive, size_, fwd);
  if (fwd.empty()) {
    std::vector<Row> back;
    src_.readBackward(nullptr, true, size_, back);
    rows_.assign(back.rbegin(), back.rend());
    sel_ = rows_.empty() ? 0 : rows_.size() - 1;
    return;
  }
  fill(std::move(fwd), at);
}

void Page::refresh() {
  if (rows_.empty()) return first();
  head_.reset();
  Row anchor = rows_[sel_];
  find(anchor, true, sel_);
}

bool Page::readEnds() {
  if (head_) return true;
  std::vector<Row> a, b;
  src_.readForward(nullptr, true, 1, a);
  src_.readBackward(nullptr, true, 1, b);
  if (a.empty() || b.empty()) return false;
  // head_ alone marks the ends as known, so tail_ and the stamp are set along with it.
  head_ = std::move(a.front());
  tail_ = std::move(b.front());
  endsStamp_ = src_.orderStamp();
  return true;
}

double Page::place() {
  if (rows_.empty() || !readEnds()) return 0;
  // The top is tested first, so a list that fits on one page gives 0, not 1.
  if (rows_.front().position == head_->position) return 0;
  if (rows_.back().position == tail_->position) return 1;
  std::optional<double> f = src_.place(rows_.front(), *head_, *tail_);
  return f ? std::clamp(*f, 0.0, 1.0) : 0.5;
}

bool Page::seek(double fraction) {
  if (fraction <= 0) return first(), true;
  if (fraction >= 1) return last(), true;
  if (!readEnds()) return false;
  std::optional<Row> probe = src_.probeAt(fraction, *head_, *tail_);
  if (!probe) return false;
  // Calling find() instead of locate() keeps the ends just read, even when the order stamp is 0.
  find(*probe, true, 0);
  return true;
}

bool Page::next() {
  if (rows_.empty()) return false;
  if (sel_ + 1 < rows_.size()) {
    ++sel_;
    return true;
  }
  std::vector<Row> fwd;
  src_.readForward(&rows_.back(), false, 1, fwd);
  if (fwd.empty()) return false;
  // A page that is not yet full grows instead of losing its top row.
  if (rows_.size() >= size_) rows_.erase(rows_.begin());
  rows_.push_back(std::move(fwd.front()));
  sel_ = rows_.size() - 1;
  return true;
}

bool Page::prior() {
  if (rows_.empty()) return false;
  if (sel_ > 0) {
    --sel_;
    return true;
  }
  std::vector<Row> back;
  src_.readBackward(&rows_.front(), false, 1, back);
  if (back.empty()) return false;
  if (rows_.size() >= size_) rows_.pop_back();
  rows_.insert(rows_.begin(), std::move(back.front()));
  sel_ = 0;
  return true;
}

bool Page::pageDown() {
  if (rows_.empty()) return false;
  std::vector<Row> fwd;
  src_.readForward(&rows_.back(), false, size_, fwd);
  if (fwd.empty()) {
    if (sel_ + 1 == rows_.size()) return false;
    sel_ = rows_.size() - 1;
    return true;
  }
  for (auto& r : fwd) rows_.push_back(std::move(r));
  // The surplus goes from the top: 7 8 9 10 followed by 11 12 becomes 9 10 11 12.
  if (rows_.size() > size_) rows_.erase(rows_.begin(), rows_.begin() + long(rows_.size() - size_));
  if (fwd.size() < size_) sel_ = rows_.size() - 1;  // the order ended within this page
  sel_ = std::min(sel_, rows_.size() - 1);
  return true;
}

bool Page::pageUp() {
  if (rows_.empty()) return false;
  std::vector<Row> back;
  src_.readBackward(&rows_.front(), false, size_, back);
  if (back.empty()) {
    if (sel_ == 0) return false;
    sel_ = 0;
    return true;
  }
  std::vector<Row> rows;
  rows.reserve(size_);
  for (size_t i = back.size(); i-- > 0;) rows.push_back(std::move(back[i]));
  for (auto& r : rows_) {
    if (rows.size() >= size_) break;
    rows.push_back(std::move(r));
  }
  rows_ = std::move(rows);
  // Moving the rows out left the count of back unchanged, so it still tells how many were read.
  if (back.size() < size_) sel_ = 0;  // the order began within this page
  sel_ = std::min(sel_, rows_.size() - 1);
  return true;
}

}  // namespace rt
