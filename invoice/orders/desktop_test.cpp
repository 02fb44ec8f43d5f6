// The order windows on the desktop backend (offscreen), inside the invoice
// frame at its first size: each opens whole within the frame, and the
// orders browse's totals have room for the widest sum of an order's lines.
#include "runtime/ui/qt/desktop_testing.h"
#include "invoice/data/files.h"
#include "invoice/orders/lines.h"
#include "invoice/orders/orders.h"
#include "invoice/shell/frame.h"
#include "runtime/ui/qt/qt_backend.h"
#include "runtime/ui/request.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace inv {
namespace {

using namespace rt::ui;
namespace fs = std::filesystem;

class OrdersDesktop : public rt::ui::qt::testing::WithApplication {
 protected:

  // Each test works in a scratch directory of its own, since the data files are opened by name
  // from the current path. The process id in the name keeps runs at the same time apart, and
  // clearing the directory first removes what an earlier process with the same id may have left.
  void SetUp() override {
    home_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("inv_orders_desktop_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    setBackend(&backend_);
    registerFiles();
    for (rt::FileManager* f : fileManagers()) ASSERT_EQ(f->open(), rt::Level::Benign) << f->displayName();
  }
  void TearDown() override {
    // The threads end first, because the window procedures on them use the files and the backend
    // that are taken down next. Qt deletes such widgets from an event loop, so the deferred
    // deletions are delivered by hand here while the backend is still set.
    endAllThreads();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    rt::shutDownFiles();
    setBackend(nullptr);
    // Leaving the directory before removing it keeps the process from standing in a path that no
    // longer exists.
    fs::current_path(home_);
    fs::remove_all(dir_);
  }

  bool until(const std::function<bool()>& cond, int ms = 5000) {
    return rt::ui::qt::testing::runUntil(backend_, cond, ms);
  }
  // The condition is never met, so events are handled for the whole time given.
  void pause(int ms = 150) { until([] { return false; }, ms); }

  // Null until a visible window has exactly this title, so callers poll it through until.
  QMdiSubWindow* child(const QString& title) {
    for (QMdiSubWindow* s : backend_.mdiArea()->subWindowList())
      if (s->windowTitle() == title && s->isVisible()) return s;
    return nullptr;
  }

  // Customer 1 with order 1 of three lines of the largest line total.
  void seed() {
    // Each buffer is cleared before it is filled, so that no field keeps a value from an earlier
    // record.
    STA = {};
    STA.StateCode = "FL";
    ASSERT_TRUE(states().file().add());
    CUS = {};
    CUS.CustNumber = 1;
    CUS.FirstName = "Annabel";
    CUS.LastName = "Whitcombe-Fairweather";
    CUS.State = "FL";
    ASSERT_TRUE(customers().file().add());
    ORD = {};
    ORD.CustNumber = 1;
    ORD.OrderNumber = 1;
    ORD.InvoiceNumber = 1;
    ORD.ShipToName = "Annabel Whitcombe-Fairweather";
    ORD.ShipAddress1 = "1200 Northeast Causeway Boulevard";
    ORD.ShipCity = "Fort Lauderdale";
    ORD.ShipState = "FL";
    ORD.ShipZip = "33301-1234";
    ASSERT_TRUE(orders().file().add());
    PRO = {};
    PRO.ProductNumber = 1;
    PRO.Description = "Anvil";
    ASSERT_TRUE(products().file().add());
    for (int l = 1; l <= 3; ++l) {
      DTL = {};
      DTL.CustNumber = 1;
      DTL.OrderNumber = 1;
      DTL.LineNumber = l;
      DTL.ProductNumber = 1;
      DTL.QuantityOrdered = 1;
      // Three such lines add up to 3 x 999,999,999.99 = 2,999,999,999.97, the text by which the
      // total's label is found at the end.
      DTL.TotalCost = rt::Dec::parse("999999999.99");
      ASSERT_TRUE(detail().file().add());
    }
  }

  qt::QtBackend backend_;
  fs::path home_, dir_;
};
TEST_F(OrdersDesktop, TheOrderWindowsFitTheFrameAtItsFirstSize) {
  seed();
  start([] {
    Window f(mainFrame());
    f.open();
    while (f.accept()) {
    }
  });
  ASSERT_TRUE(until([&] { return backend_.frameWindow() != nullptr; }));
  struct Case {
    const char* title;
    std::function<void()> proc;
  };
  // No case closes its window. The browse must still be open for the check of the totals after the
  // loop.
  const Case cases[] = {
      {"Browse Orders for a Customer",
       [] {
         CUS.CustNumber = 1;
         customers().fetch("CUS:KeyCustNumber");
         BrowseOrders();
       }},
      {"Changing a Orders Record",
       [] {
         ORD.CustNumber = 1;
         ORD.OrderNumber = 1;
         orders().fetch("ORD:KeyCustOrderNumber");
         rt::globalRequest = rt::Request::Change;
         UpdateOrders();
       }},
      {"Changing a Detail Record",
       [] {
         DTL.CustNumber = 1;
         DTL.OrderNumber = 1;
         DTL.LineNumber = 1;
         detail().fetch("DTL:KeyDetails");
         rt::globalRequest = rt::Request::Change;
         UpdateDetail();
       }},
  };
  // Subwindows are placed in the viewport's coordinates, so their frames can be compared with its
  // rectangle directly.
  QWidget* area = backend_.mdiArea()->viewport();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    start(c.proc);
    QMdiSubWindow* sub = nullptr;
    ASSERT_TRUE(until([&] { return (sub = child(c.title)) != nullptr; }));
    pause();
    EXPECT_TRUE(area->rect().contains(sub->frameGeometry()))
        << sub->frameGeometry().width() << " x " << sub->frameGeometry().height() << " in " << area->width() << " x "
        << area->height();
    EXPECT_FALSE(backend_.mdiArea()->horizontalScrollBar()->isVisible());
    for (QWidget* w : sub->widget()->findChildren<QWidget*>()) {
      // Only direct children are measured: geometry is relative to a widget's parent, so deeper
      // widgets would be compared in the wrong coordinates.
      if (!w->isVisible() || w->parentWidget() != sub->widget()) continue;
      EXPECT_TRUE(sub->widget()->rect().contains(w->geometry()))
          << w->metaObject()->className() << " at " << w->x() << ", " << w->width() << " wide";
    }
  }

  // The totals: every caption whole, and room for the widest sum (32767
  // lines of the largest line total).
  QMdiSubWindow* browse = child(cases[0].title);
  QTabWidget* sheet = nullptr;
  for (auto* t : browse->findChildren<QTabWidget*>())
    if (t->count() == 2 && t->tabText(1) == "Totals") sheet = t;
  ASSERT_TRUE(sheet);
  // Labels of a page that is not in front are hidden and would be skipped below.
  sheet->setCurrentIndex(1);
  pause();
  // The page's rectangle in the coordinates of the sheet's parent, to match labels placed directly
  // in that parent.
  const QRect page(sheet->currentWidget()->mapTo(sheet->parentWidget(), QPoint(0, 0)), sheet->currentWidget()->size());
  QLabel* cost = nullptr;
  for (QLabel* l : sheet->parentWidget()->findChildren<QLabel*>()) {
    if (!l->isVisible() || !page.intersects(l->geometry())) continue;
    EXPECT_TRUE(page.contains(l->geometry())) << l->text().toStdString();
    EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text())) << l->text().toStdString() << " cut";
    if (l->text().trimmed() == "$2,999,999,999.97") cost = l;
  }
  ASSERT_TRUE(cost) << "the order's total cost is not shown";
  // The label shows a smaller sum, so its width is held against 32,767 x 999,999,999.99 =
  // 32,767,000,000,000 - 327.67 = 32,766,999,999,672.33.
  EXPECT_GE(cost->width(), cost->fontMetrics().horizontalAdvance("$32,766,999,999,672.33"));
}

}  // namespace
}  // namespace inv
