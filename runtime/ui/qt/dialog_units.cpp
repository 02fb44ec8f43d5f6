#include "runtime/ui/qt/dialog_units.h"

#include <QFontMetrics>

namespace rt::ui::qt {
namespace {
// Rounded a * b / c, also for negative a (positions left of the origin).
int mulDiv(int a, int b, int c) {
  long long n = (long long)a * b;
  return int(n >= 0 ? (n + c / 2) / c : -((-n + c / 2) / c));
}
}  // namespace

DialogUnits::DialogUnits(const QFont& font) {
  QFontMetrics fm(font);
  // The average width of the 52 letters, rounded, as the old desktop measured it.
  int letters = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  baseX_ = qMax(1, (letters / 26 + 1) / 2);
  baseY_ = qMax(1, fm.height());
}

int DialogUnits::x(int du) const { return mulDiv(du, baseX_, 4); }
int DialogUnits::y(int du) const { return mulDiv(du, baseY_, 8); }
int DialogUnits::toX(int px) const { return mulDiv(px, 4, baseX_); }
int DialogUnits::toY(int px) const { return mulDiv(px, 8, baseY_); }

QRect DialogUnits::rect(const Rect& du) const { return QRect(x(du.x), y(du.y), x(du.w), y(du.h)); }

}  // namespace rt::ui::qt
