// The maintenance browses on the desktop backend (offscreen): what a person
// sees when a browse opens.
#include "runtime/ui/qt/desktop_testing.h"
#include "generator/maintenance/browses.h"

#include "generator/ddf/dictionary_fixture.h"
#include "runtime/ui/frame.h"
#include "runtime/ui/qt/qt_backend.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMainWindow>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

namespace mvek {
namespace {

using namespace rt::ui;

class DesktopBrowses : public rt::ui::qt::testing::WithApplication {
 protected:
  void SetUp() override { setBackend(&backend_); }
  void TearDown() override {
    endAllThreads();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setBackend(nullptr);
  }

  bool until(const std::function<bool()>& cond, int ms = 5000) {
    return rt::ui::qt::testing::runUntil(backend_, cond, ms);
  }

  // A frame as large as a desktop screen, for the browses to open in.
  void openFrame(int width, int height) {
    // The frame's thread goes on after openFrame has returned, so the sizes are captured by value.
    start([=] {
      Window f(WindowDesc("MORVANE UTILITY SYSTEM", WindowKind::Frame).at(0, 0, width, height));
      f.open();
      frameOpened(f);
      while (auto e = f.accept()) frameEvent(f, e);
    });
    ASSERT_TRUE(until([&] { return backend_.frameWindow() != nullptr; }));
  }

  // Null while no child has exactly this title, which lets until() poll it. The frame must already
  // be open.
  QMdiSubWindow* child(const QString& title) {
    for (QMdiSubWindow* s : backend_.frameWindow()->findChild<QMdiArea*>()->subWindowList())
      if (s->windowTitle() == title) return s;
    return nullptr;
  }

  rt::ui::qt::QtBackend backend_;
  fixture::InTempDir dir_;
};
// Each browse opens wide enough for its columns, headings whole, so its
// list needs no horizontal scrolling, and stays within the frame.
TEST_F(DesktopBrowses, EveryBrowseOpensWideEnoughForItsColumns) {
  fixture::writeDictionary({{"Customers", "CUS", "BTRIEVE", {{"Name", "STRING", 20}}, {{"KeyName", false, {"Name"}}}}});
  openFrame(900, 500);
  struct Case {
    void (*browse)();
    const char* title;
  };
  const Case cases[] = {
      {BrowseFilesFile, "Browse the DbFiles File"},     {BrowseKeysFile, "Browse the Keys File"},
      {BrowseKeyFieldsFile, "Browse the DbKeyFields File"}, {BrowseFieldsFile, "Browse the DbFields File"},
      {BrowseFileDDF, "Browse the FileDDF File"},       {BrowseFieldsDDF, "Browse the FieldDDF File"},
      {BrowseIndexesDDF, "Browse the IndexDDF File"},
  };
  // The children live in the MDI area's viewport, so its width is the limit, not the frame's.
  const int area = backend_.frameWindow()->findChild<QMdiArea*>()->viewport()->width();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    start(c.browse, 25000);
    QMdiSubWindow* sub = nullptr;
    ASSERT_TRUE(until([&] { return (sub = child(c.title)) != nullptr; }));
    until([] { return false; }, 100);  // laid out and painted
    auto* list = sub->findChild<QTreeView*>();
    ASSERT_TRUE(list);
    // A maximum of 0 means that the columns fit the list's viewport and nothing is left to scroll
    // to.
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0) << "columns cut at the opening size";
    EXPECT_LE(sub->frameGeometry().width(), area);
  }
}

}  // namespace
}  // namespace mvek
