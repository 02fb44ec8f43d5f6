// The print preview on the desktop backend, as a procedure meets it:
// previewReport() opens the preview over the frame and returns when the
// user closes it, while the frame's other windows keep working; a thread
// ended meanwhile takes its preview with it.
#include "runtime/ui/qt/desktop_testing.h"
#include "runtime/report/qt/desktop_preview.h"

#include "runtime/report/preview.h"
#include "runtime/report/qt/preview.h"
#include "runtime/ui/qt/qt_backend.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include <gtest/gtest.h>

namespace rt::report {
namespace {

namespace ui = rt::ui;

// Every test gets its own backend, and the runtime threads it starts report back through the
// members below, so those threads have to end before the fixture goes.
class DesktopPreview : public rt::ui::qt::testing::WithApplication {
 protected:
  static void SetUpTestSuite() {
    WithApplication::SetUpTestSuite();
    // One installation serves the whole suite, since the installed function looks up the backend
    // in use at each call.
    installDesktopPreview();
  }

  void SetUp() override {
    backend_ = std::make_unique<ui::qt::QtBackend>();
    ui::setBackend(backend_.get());
  }
  // The order matters: ending the threads unwinds waiting previews, which only post their windows'
  // deletion, and the first flush carries that out while the backend still exists. The backend is
  // unregistered before it is destroyed, and the second flush takes deletions posted during its
  // destruction.
  void TearDown() override {
    ui::endAllThreads();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ui::setBackend(nullptr);
    backend_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  bool until(const std::function<bool()>& cond, int ms = 5000) {
    return rt::ui::qt::testing::runUntil(*backend_, cond, ms);
  }

  // A dialog stays a top-level widget even with the frame as its parent, so it is found in this
  // list.
  static PreviewWindow* shownPreview() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<PreviewWindow*>(w); p && p->isVisible()) return p;
    return nullptr;
  }
  // Hidden windows count too, so a closed preview whose deletion is still pending shows up here
  // until the deferred deletes are flushed.
  static int previews() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) n += qobject_cast<PreviewWindow*>(w) != nullptr;
    return n;
  }

  // A frame, and a child window whose button counts its presses.
  void openFrameAndChild() {
    ui::start([this] {
      ui::Window frame(ui::WindowDesc("FRAME", ui::WindowKind::Frame));
      frame.open();
      ui::Window child(ui::WindowDesc("Other", ui::WindowKind::MdiChild).add(ui::ctl::button("?COUNT", "Count")));
      child.open();
      childId_ = child.id();
      countNo_ = child.number("?COUNT");
      while (auto e = child.accept())
        if (e.accepted("?COUNT")) ++presses_;
    });
    ASSERT_TRUE(until([&] { return childId_ != 0 && backend_->frameWindow(); }));
  }

  static Document twoPages() {
    Document d;
    for (int n : {1, 2}) {
      Page p;
      p.number = n;
      PageItem t;
      t.box = {1000, 1000, 3000, 200};
      t.text = "Page " + std::to_string(n);
      p.items.push_back(t);
      d.pages.push_back(p);
    }
    return d;
  }

  std::unique_ptr<ui::qt::QtBackend> backend_;
  ui::WindowId childId_ = 0;
  int countNo_ = 0;
  int presses_ = 0;
};
TEST_F(DesktopPreview, ReturnsWhenClosedWhileOtherWindowsWork) {
  openFrameAndChild();
  bool returned = false;
  ui::start([&] {
    previewReport(twoPages());
    returned = true;
  });
  ASSERT_TRUE(until([] { return shownPreview() != nullptr; }));
  PreviewWindow* p = shownPreview();
  EXPECT_EQ(p->parentWidget(), backend_->frameWindow());
  EXPECT_EQ(p->pageCount(), 2);

  auto* count = qobject_cast<QAbstractButton*>(backend_->controlWidget(childId_, countNo_));
  ASSERT_NE(count, nullptr);
  count->click();
  // The press is counted by the child's own accept loop, so this passes only if that loop runs
  // while the other thread sits in previewReport().
  EXPECT_TRUE(until([&] { return presses_ == 1; })) << "the other window waits for the preview";
  EXPECT_FALSE(returned);

  p->close();
  EXPECT_TRUE(until([&] { return returned; }));
  // Closing ends the wait at once but deletes the window through a posted event, which must be
  // delivered before counting.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(previews(), 0);
}

TEST_F(DesktopPreview, AnEndedThreadTakesItsPreviewAlong) {
  openFrameAndChild();
  bool returned = false;
  ui::ThreadId t = ui::start([&] {
    previewReport(twoPages());
    returned = true;
  });
  ASSERT_TRUE(until([] { return shownPreview() != nullptr; }));
  ui::endAllThreads();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(ui::alive(t));
  // The thread leaves previewReport() by unwinding, so the assignment after the call is never
  // reached.
  EXPECT_FALSE(returned);
  EXPECT_EQ(previews(), 0);
}

TEST_F(DesktopPreview, OnlyTheBackendInUseIsTheDesktop) {
  EXPECT_EQ(ui::qt::desktop(), backend_.get());
  // The backend object still exists here, which shows that desktop() goes by registration. It is
  // registered again below so that TearDown() finds the usual state.
  ui::setBackend(nullptr);
  EXPECT_EQ(ui::qt::desktop(), nullptr);
  ui::setBackend(backend_.get());
}

}  // namespace
}  // namespace rt::report
