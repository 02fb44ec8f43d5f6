/*
 * Checks the conversion between dialog units and pixels in both directions, first with base units
 * given as plain numbers, then with base units measured from a font. The second test compares a
 * font with one of twice its point size, so it holds on any desktop whatever its default font is.
 */
#include "runtime/ui/qt/dialog_units.h"
#include "runtime/ui/qt/file_filter.h"

#include <QApplication>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace rt::ui::qt {
namespace {

TEST(DialogUnits, QuarterCharacterAcrossEighthDownRounded) {
  DialogUnits du(6, 13);  // the old desktop's default font
  // Halves round away from zero: 4 units down are 4 * 13 / 8 = 6.5 and give 7, and -4 gives -7.
  struct Case {
    int du, x, y;
  } cases[] = {{0, 0, 0}, {4, 6, 7}, {8, 12, 13}, {10, 15, 16}, {1, 2, 2}, {-4, -6, -7}, {300, 450, 488}};
  for (const auto& c : cases) {
    EXPECT_EQ(du.x(c.du), c.x) << c.du;
    EXPECT_EQ(du.y(c.du), c.y) << c.du;
  }
  EXPECT_EQ(du.toX(450), 300);
  // 488 * 8 / 13 is 300.3, so the rounding of 487.5 up to 488 is undone on the way back.
  EXPECT_EQ(du.toY(488), 300);
  EXPECT_EQ(du.rect(Rect{4, 8, 40, 16}), QRect(6, 13, 60, 26));
}

TEST(DialogUnits, BaseUnitsComeFromTheFont) {
  int argc = 1;
  char name[] = "dialog_units_test";
  char* argv[] = {name};
  // Qt needs the application object before a font can be measured.
  QApplication app(argc, argv);
  QFont small = QApplication::font(), big = small;
  big.setPointSize(small.pointSize() * 2);
  DialogUnits a(small), b(big);
  EXPECT_EQ(a.baseY(), QFontMetrics(small).height());
  EXPECT_GT(b.baseX(), a.baseX());
  EXPECT_GT(b.x(100), a.x(100)) << "a larger font makes the same window larger";
}

TEST(FileFilters, ProcedurePatternsBecomeQtNameFilters) {
  struct Case {
    const char* patterns;
    QStringList filters;
  } cases[] = {
      {"*.txd", {"*.txd"}},
      {"TXD files|*.txd|All files|*.*", {"TXD files (*.txd)", "All files (*.*)"}},
      {"Pictures|*.gif;*.bmp", {"Pictures (*.gif *.bmp)"}},
      {"Text (*.txt)|*.txt", {"Text (*.txt)"}},
      {"Source|*.mvn|*.*", {"Source (*.mvn)", "*.*"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(nameFilters(c.patterns), c.filters) << c.patterns;
}

}  // namespace
}  // namespace rt::ui::qt
