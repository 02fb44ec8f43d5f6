// Developer hooks: press controls and save a picture of the screen, driven
// by environment variables (see qt_backend.h), so a script can show what a
// person sees.
#include "runtime/ui/qt/qt_backend.h"
#include "runtime/ui/qt/window_parts.h"

#include <QApplication>
#include <QMainWindow>
#include <QPainter>
#include <QScreen>
#include <QTabWidget>

#include <cstdio>
#include <cstdlib>

namespace rt::ui::qt {

void QtBackend::startHooks() {
  const QString presses = qEnvironmentVariable("RT_QT_PRESS");
  const QString shot = qEnvironmentVariable("RT_QT_SCREENSHOT");
  if (presses.isEmpty() && shot.isEmpty()) return;
  bool ok = false;
  int step = qEnvironmentVariableIntValue("RT_QT_STEP_MS", &ok);
  if (!ok || step <= 0) step = 700;
  int delay = step;
  for (const QString& name : presses.split(QChar(','), Qt::SkipEmptyParts)) {
    const std::string n = name.trimmed().toStdString();
    QTimer::singleShot(delay, this, [this, n] {
      if (!pressByName(n)) std::fprintf(stderr, "RT_QT_PRESS: no control %s is open\n", n.c_str());
    });
    delay += step;
  }
  if (shot.isEmpty()) return;
  QTimer::singleShot(delay, this, [this, shot] {
    if (!saveScreenshot(shot)) std::fprintf(stderr, "RT_QT_SCREENSHOT: cannot save %s\n", qPrintable(shot));
    // Done: ask every window to close, the frame last, as a user would.
    std::vector<WindowId> ids;
    for (const auto& [id, w] : wins_) if (id != frame_) ids.push_back(id);
    if (frame_) ids.push_back(frame_);
    for (WindowId id : ids) send(id, Event(EventKind::CloseWindow));
  });
}

bool QtBackend::pressByName(const std::string& spec) {
  // "?LIST@500": the thumb of a paged list dropped there, as a drag ends.
  const size_t at = spec.find('@');
  const std::string name = spec.substr(0, at);
  std::vector<WindowId> order;
  if (active_) order.push_back(active_);
  if (frame_) order.push_back(frame_);
  for (const auto& [id, w] : wins_) order.push_back(id);
  for (WindowId id : order) {
    Win* w = win(id);
    if (!w) continue;
    const ControlDesc* d = w->desc.find(name);
    if (!d || !d->number) continue;
    if (at == std::string::npos) {
      press(id, d->number);
      return true;
    }
    // "?SHEET@2": a sheet's second tab chosen, as a click on it.
    if (auto* sheet = qobject_cast<QTabWidget*>(controlWidget(id, d->number))) {
      sheet->setCurrentIndex(std::atoi(spec.c_str() + at + 1) - 1);
      return true;
    }
    Ctl* c = w->ctl(d->number);
    if (!c || !c->pager) return false;
    c->pager->setSliderDown(true);
    c->pager->setSliderPosition(std::atoi(spec.c_str() + at + 1));
    c->pager->setSliderDown(false);
    return true;
  }
  return false;
}

bool QtBackend::saveScreenshot(const QString& file) const {
  // The area the program's windows cover, dialogs and message boxes included.
  QRect area;
  for (QWidget* t : QApplication::topLevelWidgets())
    if (t->isVisible() && !t->isMinimized()) area |= t->frameGeometry();
  QPixmap pm;
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    pm = s->grabWindow(0);
    if (!pm.isNull() && !area.isEmpty()) pm = pm.copy(area.intersected(pm.rect()));
  }
  if (pm.isNull() || pm.width() <= 1) {
    // Platforms without a screen to grab: the widgets paint themselves.
    QWidget* top = frameWindow();
    if (!top && active_) top = windowWidget(active_);
    if (!top) return false;
    pm = top->grab();
  }
  return pm.save(file, "PNG");
}

}  // namespace rt::ui::qt
