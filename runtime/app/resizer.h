// Window resizer: a window's controls follow its size.
//
// The growing controls (a list, the sheet around it) take the change in
// width and height; controls below them move down with the bottom edge and
// controls to their right move with the right edge; the rest stay.
//
//   rt::Resizer r;
//   ... on OpenWindow:  r.attach(w, {"?BROWSE:1", "?CURRENTTAB"});
//   ... on Sized:       r.resized();
#pragma once

#include "runtime/ui/window.h"

#include <map>
#include <string>
#include <vector>

namespace rt {

class Resizer {
 public:
  // Takes the description's size and the controls' places as the base.
  void attach(ui::Window& w, std::vector<std::string> growing);
  void resized();
  // Height of the first growing control now, over its height at the base.
  double heightScale() const { return scale_; }

 private:
  ui::Window* w_ = nullptr;
  ui::Placement base_;
  std::map<int, ui::Rect> rects_;
  std::vector<int> growing_;
  int right_ = 0, bottom_ = 0;
  double scale_ = 1.0;
};

}  // namespace rt
