/*
 * Places controls by adding the window's growth to the rectangles saved by attach(), not to their
 * present places, so repeated resizing does not add up. Until attach() is called, resized() does
 * nothing.
 */
#include "runtime/app/resizer.h"

#include <algorithm>

namespace rt {

void Resizer::attach(ui::Window& w, std::vector<std::string> growing) {
  w_ = &w;
  // The description's size is the opening (and smallest) size.
  const ui::Rect& r0 = w.desc().rect;
  base_ = {r0.x, r0.y, r0.w, r0.h, false, false};
  rects_.clear();
  growing_.clear();
  right_ = bottom_ = 0;
  scale_ = 1.0;
  for (auto& name : growing) {
    int n = w.number(name);
    growing_.push_back(n);
    ui::Rect r = w.position(n);
    right_ = std::max(right_, r.x + r.w);
    bottom_ = std::max(bottom_, r.y + r.h);
  }
  w.desc().forEach([&](const ui::ControlDesc& c) {
    using K = ui::ControlKind;
    if (c.number > 0 && c.kind != K::Menu && c.kind != K::Item && c.kind != K::Separator &&
        c.kind != K::WindowList && c.number < ui::nav::First)
      rects_[c.number] = w.position(c.number);
  });
}

void Resizer::resized() {
  if (!w_) return;
  ui::Placement p = w_->placement();
  if (p.minimized) return;
  // A window smaller than the base counts as the base size, so controls never shrink below their
  // opening size.
  int dx = std::max(0, p.w - base_.w), dy = std::max(0, p.h - base_.h);
  for (auto& [n, r] : rects_) {
    ui::Rect to = r;
    if (std::find(growing_.begin(), growing_.end(), n) != growing_.end()) {
      to.w += dx;
      to.h += dy;
    } else {
      if (r.y >= bottom_) to.y += dy;
      if (r.x >= right_) to.x += dx;
    }
    w_->setPosition(n, to);
  }
  if (!growing_.empty()) {
    int h = rects_[growing_.front()].h;
    // A base height of 100 with 50 added gives 1.5; a base height of 0 gives 1.0 instead of a
    // division by zero.
    scale_ = h > 0 ? double(h + dy) / h : 1.0;
  }
}

}  // namespace rt
