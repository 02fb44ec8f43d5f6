/*
 * Checks the icon table against the names the programs write. A listed name must be known and give
 * an icon that really paints something, while an unknown name must give a null icon or pixmap. The
 * second test moves into a temporary directory and saves pictures there, since the names are
 * relative paths: a readable file replaces the built-in artwork, but a leading '~' still selects
 * the artwork.
 */
#include "runtime/ui/qt/desktop_testing.h"
#include "runtime/ui/qt/icons.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace rt::ui::qt {
namespace {

class Icons : public rt::ui::qt::testing::WithApplication {};

// Every picture the two programs name, as they write it.
const char* const kProgramNames[] = {
    "VCRFIRST.ICO", "VCRPRIOR.ICO", "VCRUP.ICO", "FIND.ICO", "VCRDOWN.ICO", "VCRNEXT.ICO",
    "VCRLAST.ICO", "MARK.ICO", "INSERT.ICO", "EDIT.ICO", "DELETE.ICO", "DITTO.ICO", "HELP.ICO",
    "EXITS.ICO", "BOOKS.ICO", "FLOW04.ICO", "CUSTOMER.ICO", "NOTE14.ICO", "DISK12.ICO", "USA1.ICO",
    "ORDER.ICO", "~Order.ico", "~File.ico", "~Folder.ico", "~Invoice.ico", "~star1.ico",
    "Insert.ico", "Edit.ico", "Delete.ico", "QkQBE.ico", "QkLoad.ico",
};

TEST_F(Icons, EveryNameTheProgramsUseHasArtwork) {
  for (const char* n : kProgramNames) {
    EXPECT_TRUE(knownIcon(n)) << n;
    QIcon icon = iconFor(n);
    ASSERT_FALSE(icon.isNull()) << n;
    // A non-null icon can still be fully transparent, so the pixels are scanned until the first
    // one with some alpha.
    QImage img = icon.pixmap(16, 16).toImage();
    bool painted = false;
    for (int y = 0; y < img.height() && !painted; ++y)
      for (int x = 0; x < img.width() && !painted; ++x) painted = qAlpha(img.pixel(x, y)) > 0;
    EXPECT_TRUE(painted) << n << " draws something";
  }
  EXPECT_FALSE(pictureFor("Invoice.bmp").isNull()) << "the wallpaper";
  EXPECT_TRUE(iconFor("NOSUCH.ICO").isNull());
  EXPECT_TRUE(pictureFor("nosuch.gif").isNull());
}

TEST_F(Icons, AFileOnDiskWinsOverArtworkButNotForResourceNames) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QString old = QDir::currentPath();
  // The current directory belongs to the whole process, so the old one is kept and put back at the
  // end for the tests that follow.
  QDir::setCurrent(dir.path());
  QImage red(8, 8, QImage::Format_RGB32);
  red.fill(Qt::red);
  // The content decides, not the name: a PNG saved under an icon's name.
  ASSERT_TRUE(red.save("HELP.ICO", "PNG"));
  ASSERT_TRUE(red.save("product.gif", "PNG"));
  EXPECT_EQ(iconFor("HELP.ICO").pixmap(8, 8).toImage().pixel(4, 4), QColor(Qt::red).rgb());
  EXPECT_EQ(pictureFor("product.gif").toImage().pixel(4, 4), QColor(Qt::red).rgb());
  EXPECT_NE(iconFor("~HELP.ICO").pixmap(8, 8).toImage().pixel(4, 4), QColor(Qt::red).rgb())
      << "'~' names the program's own picture";
  QDir::setCurrent(old);
}

}  // namespace
}  // namespace rt::ui::qt
