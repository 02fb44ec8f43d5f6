// Every picture the frame, the splash and the about window name has
// artwork on the desktop: no blank toolbar button, no missing image.
#include "invoice/shell/frame.h"
#include "invoice/shell/splash.h"
#include "runtime/ui/qt/icons.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

TEST(InvoiceArtwork, EveryIconImageAndWallpaperIsDrawn) {
  int argc = 1;
  char name[] = "artwork_test";
  char* argv[] = {name};
  QApplication app(argc, argv);
  for (const rt::ui::WindowDesc& d : {inv::mainFrame(), inv::splashWindow(), inv::aboutWindow()}) {
    SCOPED_TRACE(d.title);
    int pictures = 0;
    d.forEach([&](const rt::ui::ControlDesc& c) {
      if (!c.iconFile.empty()) {
        ++pictures;
        EXPECT_FALSE(rt::ui::qt::iconFor(c.iconFile).isNull()) << c.name << " " << c.iconFile;
      }
      if (c.kind == rt::ui::ControlKind::Image) {  // an image names its file as its text
        ++pictures;
        EXPECT_FALSE(rt::ui::qt::pictureFor(c.text).isNull()) << c.text;
      }
    });
    if (!d.wallpaperFile.empty()) {
      EXPECT_FALSE(rt::ui::qt::pictureFor(d.wallpaperFile).isNull()) << d.wallpaperFile;
    }
    if (!d.iconFile.empty()) {
      EXPECT_FALSE(rt::ui::qt::iconFor(d.iconFile).isNull()) << d.iconFile;
    }
    EXPECT_GT(pictures, 0);
  }
  EXPECT_FALSE(rt::ui::qt::iconFor("~Order.ico").isNull()) << "the frame's own icon";
}

}  // namespace
