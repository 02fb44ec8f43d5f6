// Dialog units: window descriptions give positions and sizes in units of
// the window font, a quarter of the average character width across and an
// eighth of the character height down, so a window keeps its proportions
// whatever font the desktop uses.
#pragma once

#include "runtime/ui/description.h"

#include <QFont>
#include <QRect>

namespace rt::ui::qt {

class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);
  // Base units in pixels: average character width and character height.
  DialogUnits(int baseX, int baseY) : baseX_(baseX), baseY_(baseY) {}

  int baseX() const { return baseX_; }
  int baseY() const { return baseY_; }

  int x(int du) const;       // horizontal dialog units to pixels
  int y(int du) const;       // vertical
  QRect rect(const Rect& du) const;
  int toX(int px) const;     // pixels to horizontal dialog units
  int toY(int px) const;

 private:
  int baseX_, baseY_;
};

}  // namespace rt::ui::qt
