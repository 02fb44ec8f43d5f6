// Windows, input and the loop of the desktop backend.
#include "runtime/ui/qt/qt_backend.h"

#include "runtime/core/version.h"
#include "runtime/ui/qt/icons.h"
#include "runtime/ui/qt/window_parts.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/help.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QStatusTipEvent>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>

namespace rt::ui::qt {
namespace {

bool contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

// Only these three modifiers are kept. Qt's keypad flag is dropped, so Enter on the keypad gives
// the same code as Enter on the main keys.
int modifiers(Qt::KeyboardModifiers m) {
  int k = 0;
  if (m & Qt::ShiftModifier) k |= key::Shift;
  if (m & Qt::ControlModifier) k |= key::Ctrl;
  if (m & Qt::AltModifier) k |= key::Alt;
  return k;
}

// The runtime's key code for a key press; 0 for keys it has no code for.
int keyCode(const QKeyEvent& e) {
  // Qt reports a letter key by its capital whether or not Shift is down, so Ctrl+c becomes
  // key::Ctrl | 'C'; Shift shows up only as a modifier bit.
  const int k = e.key();
  int base = 0;
  if (k >= Qt::Key_A && k <= Qt::Key_Z) base = 'A' + (k - Qt::Key_A);
  else if (k >= Qt::Key_0 && k <= Qt::Key_9) base = '0' + (k - Qt::Key_0);
  else if (k >= Qt::Key_F1 && k <= Qt::Key_F12) base = key::F1 + (k - Qt::Key_F1);
  else
    switch (k) {
      case Qt::Key_Return: case Qt::Key_Enter: base = key::Enter; break;
      case Qt::Key_Escape: base = key::Esc; break;
      case Qt::Key_Tab: base = key::Tab; break;
      // Qt has a key of its own for Shift+Tab. Adding Shift here makes it match codes written as
      // Tab with Shift.
      case Qt::Key_Backtab: base = key::Tab | key::Shift; break;
      case Qt::Key_Backspace: base = key::Backspace; break;
      case Qt::Key_Space: base = key::Space; break;
      case Qt::Key_PageUp: base = key::PageUp; break;
      case Qt::Key_PageDown: base = key::PageDown; break;
      case Qt::Key_End: base = key::End; break;
      case Qt::Key_Home: base = key::Home; break;
      case Qt::Key_Left: base = key::Left; break;
      case Qt::Key_Up: base = key::Up; break;
      case Qt::Key_Right: base = key::Right; break;
      case Qt::Key_Down: base = key::Down; break;
      case Qt::Key_Insert: base = key::Insert; break;
      case Qt::Key_Delete: base = key::Delete; break;
      default: return 0;
    }
  return base | modifiers(e.modifiers());
}

// Returns 0 for the other buttons, which handleMouse takes as nothing to report.
int mouseCode(const QMouseEvent& e, bool dbl) {
  int base = 0;
  switch (e.button()) {
    case Qt::LeftButton: base = dbl ? key::MouseLeft2 : key::MouseLeft; break;
    case Qt::RightButton: base = dbl ? key::MouseRight2 : key::MouseRight; break;
    case Qt::MiddleButton: base = dbl ? key::MouseCenter2 : key::MouseCenter; break;
    default: return 0;
  }
  return base | modifiers(e.modifiers());
}

// Keys a text entry uses for editing: it keeps them, whatever the window
// would otherwise do with them.
bool entryKey(QWidget* receiver, int code) {
  const bool entry = qobject_cast<QLineEdit*>(receiver) ||
                     (qobject_cast<QComboBox*>(receiver) && static_cast<QComboBox*>(receiver)->isEditable());
  if (!entry) return false;
  // The modifiers are stripped for the comparisons below. With Alt the key is not editing, even
  // together with Ctrl; with Ctrl only the listed editing keys stay with the entry.
  const int base = code & ~(key::Shift | key::Ctrl | key::Alt);
  if (code & key::Alt) return false;
  if (code & key::Ctrl) {
    switch (base) {
      case 'A': case 'C': case 'V': case 'X': case 'Y': case 'Z':
      case key::Insert: case key::Delete: case key::Backspace:
      case key::Left: case key::Right: case key::Home: case key::End: return true;
      default: return false;
    }
  }
  // Plain or shifted keys belong to the entry except F1 to F12, Esc, Enter and Tab, which the
  // window may act on.
  return !(base >= key::F1 && base <= key::F12) && base != key::Esc && base != key::Enter && base != key::Tab;
}

// A list's highlighted row on the clipboard, its cells separated by tabs.
bool copyRow(QTreeView* v) {
  // The selected row comes first; without a selection the current row is used, and with neither
  // the clipboard is left alone and the result is false.
  const auto selected = v->selectionModel() ? v->selectionModel()->selectedRows() : QModelIndexList();
  QModelIndex at = selected.isEmpty() ? v->currentIndex() : selected.first();
  if (!at.isValid()) return false;
  QStringList cells;
  for (int col = 0; col < v->model()->columnCount(at.parent()); ++col) cells << at.siblingAtColumn(col).data().toString();
  QGuiApplication::clipboard()->setText(cells.join('\t'));
  return true;
}

// Input events: the user's doing, held back from a blocked window.
bool isInput(const Event& e) {
  // An event that carries a control number counts as input. Sized, GainFocus and LoseFocus are
  // sent with control 0, so they still reach a blocked window.
  return e.control != 0 || e.kind == EventKind::CloseWindow || e.kind == EventKind::AlertKey;
}

QtBackend* newest = nullptr;  // for desktop()

}  // namespace

// --------------------------------------------------------------- setup ----

QtBackend::QtBackend() {
  Q_ASSERT(qApp);
  newest = this;
  // A loop ends when its own condition holds (see runLoop), not when the last window closes;
  // otherwise a gap between two windows would end the program.
  QApplication::setQuitOnLastWindowClosed(false);
  if (QApplication::windowIcon().isNull()) QApplication::setWindowIcon(defaultWindowIcon());
  // Installed on the application, the filter sees the events of the widgets before they do;
  // eventFilter then finds the window and control from properties on the widget or its parents.
  qApp->installEventFilter(this);
  // Activation changes reach us as focus changes, or for windows with
  // nothing to focus (a splash), as the focus window changing.
  connect(qApp, &QApplication::focusChanged, this, [this] { scheduleActiveCheck(); });
  connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { scheduleActiveCheck(); });
  // The loop conditions are tested once more before the dispatcher sleeps, so a condition that
  // came true outside send() and post() still ends its loop.
  if (auto* d = QAbstractEventDispatcher::instance())
    connect(d, &QAbstractEventDispatcher::aboutToBlock, this, [this] { checkDone(); });
  startHooks();
}

QtBackend::~QtBackend() {
  if (newest == this) newest = nullptr;
  // The filter goes first, so that events raised while the windows are being deleted are not
  // handled against a map that is being taken down. qApp is null when the application has already
  // gone.
  if (qApp) qApp->removeEventFilter(this);
  for (auto& [id, w] : wins_) {
    // One delete per window is enough: a sub-window is the parent of its content, and deleting a
    // parent deletes its children.
    if (w->sub) delete w->sub.data();
    else if (w->top) delete w->top.data();
    else if (w->content) delete w->content.data();
  }
  wins_.clear();
}

// Null once the window is gone. Queued work therefore keeps the id, not a pointer, and looks the
// window up again when it runs.
QtBackend::Win* QtBackend::win(WindowId id) const {
  auto it = wins_.find(id);
  return it == wins_.end() ? nullptr : it->second.get();
}

// Walks up to the nearest object stamped with a window id. A dialog is a child of the frame, but
// its own stamp ends the walk before the frame's is reached.
QtBackend::Win* QtBackend::winOf(const QObject* o) const {
  for (; o; o = o->parent()) {
    QVariant v = o->property(kWindowProp);
    if (v.isValid()) return win(v.toInt());
  }
  return nullptr;
}

// The walk stops at the window's own containers, so a widget outside the controls gives null and
// the search does not run on into a parent window.
QtBackend::Ctl* QtBackend::ctlOf(Win& w, const QObject* o) const {
  for (; o; o = o->parent()) {
    if (o == w.body || o == w.content || o == w.top) return nullptr;
    QVariant v = o->property(kControlProp);
    if (v.isValid()) return w.ctl(v.toInt());
  }
  return nullptr;
}

// ------------------------------------------------------------- windows ----

void QtBackend::createWindow(WindowId id, const WindowDesc& desc, const WindowState& state,
                             WindowId modalTo) {
  // While applying_ is above zero, changes come from the runtime and not from the user: send()
  // queues its events, and focus and size changes are not reported. It is a count, so such calls
  // may nest.
  ++applying_;
  auto owned = std::make_unique<Win>();
  Win& w = *owned;
  w.id = id;
  w.desc = desc;
  w.state = state;
  wins_[id] = std::move(owned);
  for (const auto& [n, s] : state.controls) w.ctls[n].state = s;
  buildBody(w);
  // Controls the description has but the state does not: keep their defaults.
  for (auto it = w.ctls.begin(); it != w.ctls.end();) {
    // An entry still without a description came from the state alone. It must go, because the
    // loops over ctls read c.desc without checking it.
    if (!it->second.desc) it = w.ctls.erase(it);
    else ++it;
  }

  Win* frame = win(frame_);
  QMainWindow* frameTop = frame ? qobject_cast<QMainWindow*>(frame->top.data()) : nullptr;
  const DialogUnits& du = w.du;

  if (w.isFrame()) {
    frame_ = id;
    QWidget* top = w.top;
    // Without a described size the frame takes nine tenths of the free screen area: 1920 x 1080
    // gives 1728 x 972.
    if (desc.rect.w > 0 && desc.rect.h > 0) {
      top->resize(du.x(desc.rect.w), du.y(desc.rect.h));
    } else if (QScreen* s = QGuiApplication::primaryScreen()) {
      QRect avail = s->availableGeometry();
      top->resize(avail.width() * 9 / 10, avail.height() * 9 / 10);
    }
    if (!desc.centred) top->move(du.x(desc.rect.x), du.y(desc.rect.y));
    else if (QScreen* s = QGuiApplication::primaryScreen())
      top->move(s->availableGeometry().center() - QPoint(top->width() / 2, top->height() / 2));
  } else {
    // The arrangement works in dialog units but text is measured in pixels, so the callback
    // measures with the window's font and converts.
    w.arranged = arrange(desc, [&](std::string_view t) {
      return du.toX(QFontMetrics(w.content->font()).horizontalAdvance(QString::fromUtf8(t.data(), qsizetype(t.size()))));
    });
    QSize natural(du.x(w.arranged.width), du.y(w.arranged.height));
    // Each direction is decided by itself: a described width is used even if the height has to
    // come from the arrangement.
    QSize size(desc.rect.w > 0 ? du.x(desc.rect.w) : natural.width(),
               desc.rect.h > 0 ? du.y(desc.rect.h) : natural.height());
    // Smallest size of a resizable window: the description's, but never
    // less than the controls need; it opens at least that large.
    QSize smallest = desc.isResizable
                               ? QSize(std::max(du.x(desc.minW), natural.width()), std::max(du.y(desc.minH), natural.height()))
                               : size;
    // This changes only resizable windows; for the others smallest is the size itself. A resizable
    // window described 200 pixels wide whose controls need 260 opens at 260.
    size = size.expandedTo(smallest);
    // With the body fixed, adjustSize() below fits the outer window round exactly this size.
    // Resizable windows get their real limits afterwards.
    w.body->setFixedSize(size);
    w.bodySize = size;

    const bool mdiChild = desc.kind == WindowKind::MdiChild && frame && frame->mdi;
    if (mdiChild) {
      Qt::WindowFlags flags = Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
      if (desc.isResizable) flags |= Qt::WindowMaximizeButtonHint;
      w.sub = frame->mdi->addSubWindow(w.content, flags);
      // The sub-window's life is ended by destroyWindow, not by Qt when it closes; the runtime
      // still knows the window until then.
      w.sub->setAttribute(Qt::WA_DeleteOnClose, false);
      w.sub->setProperty(kWindowProp, id);
      w.top = w.sub;
    } else {
      Qt::WindowFlags flags = Qt::Window;
      if (desc.kind == WindowKind::Dialog) flags = Qt::Dialog;
      if (desc.kind == WindowKind::Captionless) flags = Qt::Dialog | Qt::FramelessWindowHint;
      // As a child of the frame the window stays above it. An MDI child that has no document area
      // to go into becomes a window without a parent.
      if (desc.kind != WindowKind::MdiChild && frameTop) w.content->setParent(frameTop, flags);
      else w.content->setWindowFlags(flags);
      w.top = w.content;
    }
    w.top->adjustSize();
    if (desc.isResizable) {
      // Lists whose columns came out wider than described (no column is
      // narrower than its heading) widen the window by what they lack, as
      // far as the frame's document area (or the screen) allows; the
      // procedure's resizer widens the list with the window.
      if (int lack = listsShortfall(w); lack > 0) {
        int room = 0;
        if (mdiChild) room = frame->mdi->viewport()->width();
        else if (QScreen* s = QGuiApplication::primaryScreen()) room = s->availableGeometry().width();
        const int decoration = w.top->frameSize().width() - size.width();
        // Grow by the lack, but not past the room, and do not shrink. With width 400, lack 60,
        // room 450 and decoration 10 this is min(460, 440) = 440; with room 300 it stays 400.
        const int wide = std::max(size.width(), std::min(size.width() + lack, room - decoration));
        size.setWidth(wide);
        smallest.setWidth(std::max(smallest.width(), wide));
        w.body->setFixedSize(size);
        w.bodySize = size;
        w.top->adjustSize();
      }
      // Setting both limits undoes setFixedSize(), which had made the minimum and maximum the
      // same.
      w.body->setMinimumSize(smallest);
      w.body->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    applyGeometry(w);

    QPoint at(du.x(desc.rect.x), du.y(desc.rect.y));
    QSize outer = w.top->frameSize().expandedTo(w.top->size());
    if (mdiChild) {
      if (desc.centred) {
        QSize area = frame->mdi->viewport()->size();
        // A child larger than the document area is put at 0 instead of a negative position, which
        // keeps its title bar in reach.
        at = QPoint(std::max(0, (area.width() - outer.width()) / 2), std::max(0, (area.height() - outer.height()) / 2));
      }
      w.sub->move(at);
    } else {
      QRect over;
      // Positions of windows outside the document area count from the frame's corner, or from the
      // free screen area while the frame is not visible.
      if (frameTop && frameTop->isVisible()) over = frameTop->geometry();
      else if (QScreen* s = QGuiApplication::primaryScreen()) over = s->availableGeometry();
      if (desc.centred)
        at = over.center() - QPoint(outer.width() / 2, outer.height() / 2);
      else
        at += over.topLeft();
      w.top->move(at);
    }
  }
  w.top->setProperty(kWindowProp, id);

  applyWindow(w, changed::All);
  // Rect is left out for the single controls; the geometry is applied for the whole window once
  // visibility has been settled.
  for (auto& [n, c] : w.ctls) applyControl(w, c, changed::All & ~unsigned(changed::Rect));
  refreshVisibility(w);
  applyGeometry(w);

  if (modalTo) {
    // Both ends of the pair are recorded: modalTo lets destroyWindow release the lower window,
    // modalChild leads from a blocked window to the one above it. If the lower window is gone, the
    // new one opens without blocking anything.
    if (Win* under = win(modalTo)) {
      w.modalTo = modalTo;
      under->modalChild = id;
      block(*under, true);
    }
  }
  w.top->show();
  activate(w);
  --applying_;
  // The check is queued, so the LoseFocus and GainFocus events come after this call has returned
  // to the runtime.
  scheduleActiveCheck();
}

void QtBackend::destroyWindow(WindowId id) {
  auto it = wins_.find(id);
  if (it == wins_.end()) return;
  ++applying_;
  // The entry leaves the map first, so anything triggered below no longer finds this id, while
  // `owned` keeps the data alive until the function ends.
  std::unique_ptr<Win> owned = std::move(it->second);
  wins_.erase(it);
  Win& w = *owned;
  if (w.timer) w.timer->stop();
  // The lower window is released and activated while this one is still showing, so activation goes
  // there and not to a window the desktop picks when this one hides.
  if (w.modalTo)
    if (Win* under = win(w.modalTo)) {
      under->modalChild = 0;
      block(*under, false);
      activate(*under);
    }
  // A modal window still open above this one loses its owner; destroying it later releases
  // nothing.
  if (Win* over = win(w.modalChild)) over->modalTo = 0;
  if (id == frame_) frame_ = 0;
  if (id == active_) active_ = 0;
  QWidget* top = w.sub ? static_cast<QWidget*>(w.sub.data()) : w.top ? w.top.data() : w.content.data();
  if (top) {
    top->hide();
    top->setProperty(kWindowProp, QVariant());
    // Deleted later, because this call may come from within an event of one of these widgets,
    // which Qt has yet to return to.
    top->deleteLater();
  }
  if (w.content && w.content != top) w.content->setProperty(kWindowProp, QVariant());
  --applying_;
  scheduleActiveCheck();
}

// The stored state is replaced as a whole; `what` only selects which parts are carried over to the
// widgets. The same holds for updateControl.
void QtBackend::updateWindow(WindowId id, const WindowState& state, unsigned what) {
  Win* w = win(id);
  if (!w) return;
  ++applying_;
  w->state = state;
  applyWindow(*w, what);
  --applying_;
}

void QtBackend::updateControl(WindowId id, int control, const ControlState& state, unsigned what) {
  Win* w = win(id);
  Ctl* c = w ? w->ctl(control) : nullptr;
  if (!c) return;
  ++applying_;
  c->state = state;
  applyControl(*w, *c, what);
  --applying_;
}

void QtBackend::setFocus(WindowId id, int control) {
  Win* w = win(id);
  Ctl* c = w ? w->ctl(control) : nullptr;
  if (!c || !c->widget) return;
  // Under applying_ the focus change is not reported back as Selected, since the runtime asked for
  // it. An entry gets its text selected, so typing replaces it.
  ++applying_;
  c->widget->setFocus(Qt::OtherFocusReason);
  if (auto* e = qobject_cast<QLineEdit*>(c->widget.data())) e->selectAll();
  --applying_;
}

// Reports dialog units: the position is the corner of the outer frame, the size that of the body
// without decoration. The frame window gives its whole size instead. A window that is not open
// gives a default Placement.
Placement QtBackend::placement(WindowId id) {
  Placement p;
  Win* w = win(id);
  if (!w || !w->top) return p;
  const DialogUnits& du = w->du;
  QWidget* top = w->top;
  p.maximized = top->isMaximized();
  p.minimized = top->isMinimized();
  // A maximised or minimised window answers with the geometry it returns to; if Qt has none
  // recorded, the present one is used.
  QRect g = top->isMaximized() || top->isMinimized() ? top->normalGeometry() : top->geometry();
  if (g.isEmpty()) g = top->geometry();
  QSize inner = w->body ? w->body->size() : g.size();
  if (w->isFrame()) inner = g.size();
  p.x = du.toX(w->sub ? w->sub->pos().x() : top->frameGeometry().x());
  p.y = du.toY(w->sub ? w->sub->pos().y() : top->frameGeometry().y());
  p.w = du.toX(inner.width());
  p.h = du.toY(inner.height());
  return p;
}

void QtBackend::setPlacement(WindowId id, const Placement& p) {
  Win* w = win(id);
  if (!w || !w->top) return;
  ++applying_;
  const DialogUnits& du = w->du;
  QWidget* top = w->top;
  if (p.maximized) {
    top->showMaximized();
  } else if (p.minimized) {
    top->showMinimized();
  } else {
    // The window is restored first, so that the move and resize act on its normal geometry.
    if (top->isMaximized() || top->isMinimized()) top->showNormal();
    top->move(du.x(p.x), du.y(p.y));
    if (p.w > 0 && p.h > 0 && (w->desc.isResizable || w->isFrame())) {
      QSize want(du.x(p.w), du.y(p.h));
      QSize now = w->body && !w->isFrame() ? w->body->size() : top->size();
      // The wanted size is the body's, so the outer window changes by the difference: a body of
      // 300 in a window of 310, wanted at 400, makes the window 410.
      top->resize(top->size() + (want - now));
    }
  }
  --applying_;
}

void QtBackend::beep() { QApplication::beep(); }

// --------------------------------------------------------------- input ----

void QtBackend::send(WindowId id, Event e) {
  // Queued work that finds applying_ still set is queued again, so delivery waits until the
  // outermost call has finished.
  if (applying_) {
    // Never inside a call the runtime made into us.
    post([this, id, e] { send(id, e); });
    return;
  }
  Win* w = win(id);
  if (!w) return;
  // Input for a window under a modal one is dropped, not kept for later.
  if (w->blocked && isInput(e)) return;
  deliver(id, std::move(e));
  // The handler may have made a waiting loop's condition true, so the loops are asked straight
  // away.
  checkDone();
}

void QtBackend::sendAccepted(Win& w, int control, int64_t value, std::string text) {
  Event e(EventKind::Accepted, control, value);
  e.text = std::move(text);
  send(w.id, std::move(e));
}

void QtBackend::flushEntry(Win& w, Ctl& c) {
  if (!c.dirty) return;
  // Cleared before sending: delivering the event may lead to another flush, which must not report
  // the same text twice.
  c.dirty = false;
  QString text;
  if (auto* e = qobject_cast<QLineEdit*>(c.widget.data())) text = e->text();
  else if (auto* cb = qobject_cast<QComboBox*>(c.widget.data())) text = cb->currentText();
  c.state.text = text.toStdString();
  sendAccepted(w, c.desc->number, 0, c.state.text);
}

void QtBackend::flushEntries(Win& w, int except) {
  for (auto& [n, c] : w.ctls)
    if (c.dirty && n != except) flushEntry(w, c);
}

void QtBackend::press(WindowId id, int control) {
  Win* w = win(id);
  Ctl* c = w ? w->ctl(control) : nullptr;
  if (!c || w->blocked) return;
  // Text typed in other entries is reported before the press, so the program works with current
  // values when it handles the button. The pressed control itself is left out.
  flushEntries(*w, control);
  perform(*w, *c->desc);
}

// Standard actions are carried out here; a control without one reports Accepted to the program.
// Close also goes through an event, so the program decides what happens.
void QtBackend::perform(Win& w, const ControlDesc& c) {
  auto openHelp = [this, &w, &c] {
    // Help is tried in order: the runtime's own help, then the help file opened by the desktop,
    // and a beep if there is neither.
    if (showHelp(c.action, w.desc.helpContext)) return;
    QFileInfo fi(QString::fromStdString(helpFile()));
    if (!helpFile().empty() && fi.isFile()) QDesktopServices::openUrl(QUrl::fromLocalFile(fi.absoluteFilePath()));
    else beep();
  };
  // Works on the widget with the focus, found by slot name so that different entry widgets will
  // do. An editable combo box passes the action to its inner line edit. A list has no such slot
  // and can only copy its row.
  auto editAction = [](const char* slot) {
    QWidget* f = QApplication::focusWidget();
    if (auto* cb = qobject_cast<QComboBox*>(f); cb && cb->lineEdit()) f = cb->lineEdit();
    if (f && f->metaObject()->indexOfSlot(QMetaObject::normalizedSignature(QByteArray(slot) + "()")) >= 0)
      QMetaObject::invokeMethod(f, slot);
    else if (auto* v = qobject_cast<QTreeView*>(f); v && std::string_view(slot) == "copy")
      copyRow(v);
  };
  QMdiArea* area = mdiArea();
  switch (c.action) {
    case StdAction::None: sendAccepted(w, c.number); break;
    case StdAction::Close: send(w.id, Event(EventKind::CloseWindow)); break;
    case StdAction::Cut: editAction("cut"); break;
    case StdAction::Copy: editAction("copy"); break;
    case StdAction::Paste: editAction("paste"); break;
    case StdAction::PrintSetup: printerSetup([](bool) {}); break;
    case StdAction::Tile: if (area) area->tileSubWindows(); break;
    case StdAction::Cascade: if (area) area->cascadeSubWindows(); break;
    case StdAction::Arrange:
      if (area) {
        // Minimised windows in a row along the bottom of the area.
        int x = 0;
        // Each minimised window starts where the previous one ends: three of them 160 pixels wide
        // land at 0, 160 and 320. The others stay where they are.
        for (QMdiSubWindow* sw : area->subWindowList(QMdiArea::CreationOrder)) {
          if (!sw->isMinimized()) continue;
          sw->move(x, area->viewport()->height() - sw->height());
          x += sw->width();
        }
      }
      break;
    case StdAction::Help:
    case StdAction::HelpIndex:
    case StdAction::HelpSearch:
    case StdAction::HelpOnHelp: openHelp(); break;
  }
}

// The first match in ctls that is enabled and shown, or 0 when there is none; Enter uses it
// through keyAction.
int QtBackend::defaultControl(Win& w) const {
  for (auto& [n, c] : w.ctls)
    if (c.desc->isDefault && c.state.enabled && shown(w, c) &&
        (c.desc->kind == ControlKind::Button || c.desc->kind == ControlKind::Item))
      return n;
  return 0;
}

// Toolbar buttons are left out, so Esc does not press a Close button that sits in the toolbar.
int QtBackend::cancelControl(Win& w) const {
  for (auto& [n, c] : w.ctls)
    if ((c.desc->isCancel || c.desc->action == StdAction::Close) && c.state.enabled && shown(w, c) &&
        c.desc->kind == ControlKind::Button && !c.inToolbar)
      return n;
  return 0;
}

bool QtBackend::pressDefault(Win& w) {
  const int n = defaultControl(w);
  if (n) press(w.id, n);
  return n != 0;
}

bool QtBackend::handleKey(Win& w, QWidget* receiver, QKeyEvent* e) {
  const int code = keyCode(*e);
  if (code == 0) return false;
  // The control's own alert keys go first, then the window's, then the actions of keyAction. The
  // result true keeps the key from the widget; false lets Qt handle it as usual.
  Ctl* c = ctlOf(w, receiver);
  if (c && contains(c->desc->alertKeys, code)) {
    Event ev(EventKind::AlertKey, c->desc->number);
    ev.key = code;
    send(w.id, ev);
    return true;
  }
  if (contains(w.desc.alertKeys, code)) {
    Event ev(EventKind::AlertKey);
    ev.key = code;
    send(w.id, ev);
    return true;
  }
  if (auto act = keyAction(w, receiver, code)) {
    act();
    return true;
  }
  return false;
}

bool QtBackend::usable(Win& w, const Ctl& c) const {
  return c.state.enabled && shown(w, c) && (!c.action || c.action->isEnabled());
}

// A control of the window that the key presses, or its help for F1.
std::function<void()> QtBackend::hotKeyAction(Win& w, int code) {
  const WindowId id = w.id;
  // A control bound to the key wins, even for F1. After that F1 looks for a usable Help control,
  // and last for the window's help context, for which a control description is made up on the
  // spot.
  for (auto& [n, c] : w.ctls)
    if (c.desc->hotKey == code && usable(w, c)) return [this, id, n = n] { press(id, n); };
  if (code != key::F1) return {};
  for (auto& [n, c] : w.ctls)
    if (c.desc->action == StdAction::Help && usable(w, c)) return [this, id, n = n] { press(id, n); };
  if (w.desc.helpContext.empty()) return {};
  return [this, id] {
    ControlDesc help;
    help.action = StdAction::Help;
    if (Win* w = win(id)) perform(*w, help);
  };
}

// Returns what the key would do without doing it, so that ShortcutOverride can ask the same
// question handleKey acts on. An empty function leaves the key to Qt. The order of the tests is
// the priority: editing, the control's own keys, hot keys of the window and the frame, then the
// built-in keys.
std::function<void()> QtBackend::keyAction(Win& w, QWidget* receiver, int code) {
  // First, so that Ctrl+C in an entry copies the marked text even if a hot key or a list would use
  // the same key.
  if (entryKey(receiver, code)) return {};
  const WindowId id = w.id;
  Ctl* c = ctlOf(w, receiver);
  if (c) {
    for (const auto& [k, name] : c->desc->keyPresses) {
      if (k != code) continue;
      const ControlDesc* target = w.desc.find(name);
      Ctl* t = target ? w.ctl(target->number) : nullptr;
      // If the target is disabled or hidden the search goes on, and the key can still find a hot
      // key below.
      if (t && usable(w, *t)) return [this, id, n = target->number] { press(id, n); };
    }
  }
  if (auto act = hotKeyAction(w, code)) return act;
  Win* frame = win(frame_);
  // A child in the document area also answers to the frame's hot keys, unless a modal window
  // blocks the frame.
  if (w.sub && frame && !frame->blocked)
    if (auto act = hotKeyAction(*frame, code)) return act;

  QMdiArea* area = mdiArea();
  const bool inFrame = area && (w.sub || w.isFrame());
  auto* view = c ? c->view.data() : nullptr;
  switch (code) {
    case key::Ctrl | 'C':
    case key::Ctrl | key::Insert:
      if (view) return [view = QPointer<QTreeView>(view)] { if (view) copyRow(view); };
      break;
    case key::Ctrl | key::F4:
      if (inFrame && area->activeSubWindow())
        return [this, sub = QPointer<QMdiSubWindow>(area->activeSubWindow())] {
          // Goes through closeRequested, so the child is asked to close like one closed by its
          // title bar.
          if (Win* child = sub ? winOf(sub) : nullptr) closeRequested(*child);
        };
      break;
    case key::Ctrl | key::Tab:
      if (inFrame) return [area] { area->activateNextSubWindow(); };
      break;
    case key::Ctrl | key::Shift | key::Tab:
      if (inFrame) return [area] { area->activatePreviousSubWindow(); };
      break;
    default: break;
  }

  if (c && c->desc->isPaged && view) {
    const int rows = c->model->rowCount();
    // No current row counts as -1, which is at both ends of the page. With 10 rows, Down on row 9
    // asks for the next record, while on row 8 no event is chosen and the list moves its own
    // highlight.
    const int at = view->currentIndex().isValid() ? view->currentIndex().row() : -1;
    EventKind k = EventKind::None;
    switch (code) {
      case key::Up: if (at <= 0) k = EventKind::ScrollUp; break;
      case key::Down: if (at < 0 || at >= rows - 1) k = EventKind::ScrollDown; break;
      case key::PageUp: k = EventKind::PageUp; break;
      case key::PageDown: k = EventKind::PageDown; break;
      // The page is all the list holds: Home and End go to the ends of the file.
      case key::Home: case key::Home | key::Ctrl: k = EventKind::ScrollTop; break;
      case key::End: case key::End | key::Ctrl: k = EventKind::ScrollBottom; break;
      default: break;
    }
    if (k != EventKind::None) return [this, id, k, n = c->desc->number] { send(id, Event(k, n)); };
  }
  if (code == key::Enter) {
    if (qobject_cast<QLineEdit*>(receiver)) return {};  // its returnPressed does it
    // Enter on a push button presses it; elsewhere the default button.
    if (auto* b = qobject_cast<QPushButton*>(receiver))
      return [b = QPointer<QPushButton>(b)] { if (b) b->click(); };
    if (int n = defaultControl(w)) return [this, id, n] { press(id, n); };
    return {};
  }
  // Esc in a combo box is left to the combo box.
  if (code == key::Esc && !qobject_cast<QComboBox*>(receiver))
    if (int n = cancelControl(w)) return [this, id, n] { press(id, n); };
  return {};
}

void QtBackend::handleMouse(Win& w, QWidget* receiver, QMouseEvent* e, bool dbl) {
  const int code = mouseCode(*e, dbl);
  if (code == 0) return;
  Ctl* c = ctlOf(w, receiver);
  // -1 means nobody asked for this button, 0 means the window did, and any other value is the
  // control that did. The control's list is tested before the window's.
  int control = -1;
  if (c && contains(c->desc->alertKeys, code)) control = c->desc->number;
  else if (contains(w.desc.alertKeys, code)) control = 0;
  if (control < 0) return;
  // After the widget has seen the press: a list moves its highlight first.
  const WindowId id = w.id;
  post([this, id, control, code] {
    Event ev(EventKind::AlertKey, control);
    ev.key = code;
    send(id, ev);
  });
}

void QtBackend::closeRequested(Win& w) {
  if (w.blocked) {
    // Follows the chain of modal windows upwards: if 1 is blocked by 2 and 2 by 3, closing 1
    // brings 3 to the front.
    Win* top = &w;
    while (Win* over = win(top->modalChild)) top = over;
    activate(*top);
    return;
  }
  send(w.id, Event(EventKind::CloseWindow));
}

void QtBackend::bodyResized(Win& w) {
  // The controls are placed before Sized goes out, so the program finds them already fitted to the
  // new size.
  applyGeometry(w);
  if (w.body->size() == w.bodySize) return;
  // Remembered even while applying_, so a size the runtime set itself is not reported later as the
  // user's.
  w.bodySize = w.body->size();
  if (!applying_) send(w.id, Event(EventKind::Sized));
}

void QtBackend::block(Win& w, bool on) {
  // Counted, so a window blocked twice must be released twice; a release too many ends at 0. The
  // menu bar and toolbar are switched separately from the body.
  w.blocked += on ? 1 : -1;
  const bool enable = w.blocked <= 0;
  if (w.blocked < 0) w.blocked = 0;
  if (w.body) w.body->setEnabled(enable);
  if (w.menuBar) w.menuBar->setEnabled(enable);
  if (w.toolBar) w.toolBar->setEnabled(enable);
}

void QtBackend::activate(Win& w) {
  // A sub-window needs both steps: it becomes the current one in the document area, and the
  // top-level window around it becomes the desktop's active one.
  if (w.sub) {
    if (Win* f = win(frame_); f && f->mdi) f->mdi->setActiveSubWindow(w.sub);
    if (QWidget* f = w.sub->window()) f->activateWindow();
  } else if (w.top) {
    w.top->raise();
    w.top->activateWindow();
  }
}

void QtBackend::scheduleActiveCheck() {
  // One change of window can raise several focus signals. They are gathered into one queued check,
  // which looks at the focus after it has settled.
  if (activeCheckPosted_) return;
  activeCheckPosted_ = true;
  QMetaObject::invokeMethod(this, [this] { checkActive(); }, Qt::QueuedConnection);
}

void QtBackend::checkActive() {
  activeCheckPosted_ = false;
  // Starts from the window known as active and keeps it when Qt has no active window or one that
  // is not ours. Switching to another program or opening a message box therefore sends no
  // LoseFocus.
  WindowId now = active_;
  QWidget* aw = QApplication::activeWindow();
  if (Win* f = win(frame_); aw && f && aw == f->top) {
    // To Qt the frame is active whichever child the user works in, so a visible current child
    // counts as the active window and the frame only when there is none.
    QMdiSubWindow* sw = f->mdi->currentSubWindow();
    Win* child = sw && sw->isVisible() ? winOf(sw) : nullptr;
    now = child ? child->id : frame_;
  } else if (aw) {
    Win* w = winOf(aw);
    if (w && w->top == aw) now = w->id;
  }
  if (!win(now)) now = 0;
  // A window under a modal one hands the activation on to it.
  if (Win* w = win(now); w && w->blocked) {
    Win* top = w;
    while (Win* over = win(top->modalChild)) top = over;
    now = top->id;
    WindowId target = now;
    // Queued, so the window is looked up again and activated after this focus change is over.
    QMetaObject::invokeMethod(this, [this, target] { if (Win* t = win(target)) activate(*t); },
                              Qt::QueuedConnection);
  }
  if (now == active_) return;
  WindowId old = active_;
  // Set before the events go out, so that a handler which triggers another check compares against
  // the new window. The old window hears first, and only if it still exists.
  active_ = now;
  if (win(old)) send(old, Event(EventKind::LoseFocus));
  if (now) send(now, Event(EventKind::GainFocus));
}

// Returning true ends the event here; after a break it goes on to the widget as usual.
bool QtBackend::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ShortcutOverride: {
      // A key the window acts on is not taken by a shortcut of Qt's own
      // (a child window's system menu): it arrives as a key press.
      auto* wd = qobject_cast<QWidget*>(watched);
      if (!wd || wd != QApplication::focusWidget()) break;
      Win* w = winOf(wd);
      // Popups such as an open combo list or a menu are windows of their own, so this comparison
      // leaves their keys to them.
      if (!w || !w->top || wd->window() != w->top->window() || w->blocked) break;
      auto* ke = static_cast<QKeyEvent*>(event);
      const int code = keyCode(*ke);
      if (code == 0) break;
      Ctl* c = ctlOf(*w, wd);
      // keyAction is only asked here, not run. Accepting the override makes Qt deliver the key as
      // a KeyPress, where handleKey does the work.
      if ((c && contains(c->desc->alertKeys, code)) || contains(w->desc.alertKeys, code) || keyAction(*w, wd, code)) {
        ke->accept();
        return true;
      }
      break;
    }
    case QEvent::KeyPress: {
      auto* wd = qobject_cast<QWidget*>(watched);
      // Only at the first receiver, not again as the key travels to parents.
      if (!wd || (QApplication::focusWidget() ? wd != QApplication::focusWidget() : !wd->isWindow())) break;
      Win* w = winOf(wd);
      if (!w || !w->top || wd->window() != w->top->window() || w->blocked) break;
      return handleKey(*w, wd, static_cast<QKeyEvent*>(event));
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto* wd = qobject_cast<QWidget*>(watched);
      auto* me = static_cast<QMouseEvent*>(event);
      // A press travels on to the parents when a widget ignores it: once.
      MouseStamp stamp{me->timestamp(), int(me->button()), int(event->type()), me->globalPosition().toPoint()};
      // The stamp holds the time, button, event type and position, so the same press seen again at
      // a parent is skipped, while the double click that follows a press has another type and
      // counts.
      if (!wd || stamp == lastMouse_) break;
      lastMouse_ = stamp;
      Win* w = winOf(wd);
      if (!w || !w->top || wd->window() != w->top->window() || w->blocked) break;
      handleMouse(*w, wd, static_cast<QMouseEvent*>(event), event->type() == QEvent::MouseButtonDblClick);
      // The event is not consumed: the widget handles the press too, before the queued alert key
      // arrives.
      break;
    }
    case QEvent::FocusIn: {
      auto reason = static_cast<QFocusEvent*>(event)->reason();
      // Focus that returns because the window was activated or a popup closed is not a new choice
      // by the user, so Selected is not sent. The same goes for focus the runtime set.
      if (applying_ || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) break;
      auto* wd = qobject_cast<QWidget*>(watched);
      Win* w = wd ? winOf(wd) : nullptr;
      Ctl* c = w ? ctlOf(*w, wd) : nullptr;
      if (c && !c->inToolbar) send(w->id, Event(EventKind::Selected, c->desc->number));
      break;
    }
    case QEvent::Close: {
      // An object without the property reads as id 0, the value used for no window.
      Win* w = win(watched->property(kWindowProp).toInt());
      if (!w || (watched != w->top && watched != w->sub)) break;
      // Qt's close is refused and turned into a request. The window goes away when the runtime
      // calls destroyWindow, so the program can keep it open.
      event->ignore();
      closeRequested(*w);
      return true;
    }
    case QEvent::StatusTip: {
      Win* w = win(watched->property(kWindowProp).toInt());
      if (!w || w->zones.empty() || (watched != w->top && watched != w->content)) break;
      // The tip of the item under the mouse takes over the first status zone; an empty tip brings
      // back the program's own text.
      w->hoverText = static_cast<QStatusTipEvent*>(event)->tip();
      if (w->zones[0])
        w->zones[0]->setText(!w->hoverText.isEmpty() ? w->hoverText
                             : w->state.status.empty() ? QString()
                                                       : QString::fromStdString(w->state.status[0]));
      return true;
    }
    case QEvent::Resize: {
      Win* w = win(watched->property(kWindowProp).toInt());
      if (w && watched == w->body) bodyResized(*w);
      break;
    }
    case QEvent::Wheel: {
      auto* wd = qobject_cast<QWidget*>(watched);
      Win* w = wd ? winOf(wd) : nullptr;
      Ctl* c = w ? ctlOf(*w, wd) : nullptr;
      if (!c || !c->desc->isPaged || !c->view || w->blocked) break;
      // Only the rows and the pager turn the wheel into scrolling.
      if (wd != c->view->viewport() && wd != c->pager) break;
      // Qt counts 120 for one notch of a usual wheel: 240 sends ScrollUp twice, -360 sends
      // ScrollDown three times.
      int steps = static_cast<QWheelEvent*>(event)->angleDelta().y() / 120;
      for (int i = 0; i < std::abs(steps); ++i)
        send(w->id, Event(steps > 0 ? EventKind::ScrollUp : EventKind::ScrollDown, c->desc->number));
      return true;
    }
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------- loop ----

void QtBackend::post(std::function<void()> work) {
  // Runs on a later turn of the event loop. With `this` as the context object, Qt drops work still
  // waiting when the backend is destroyed.
  QMetaObject::invokeMethod(
      this,
      [this, work = std::move(work)] {
        work();
        checkDone();
      },
      Qt::QueuedConnection);
}

void QtBackend::runLoop(const std::function<bool()>& done) {
  // Tested before starting, because a quit() sent to a loop that is not yet running has no effect.
  if (done()) return;
  QEventLoop loop;
  // Only the address of the condition is kept. It stays valid because the caller's function
  // outlives exec(), and the entry is removed before returning.
  loops_.emplace_back(&done, &loop);
  loop.exec();
  loops_.pop_back();
}

void QtBackend::checkDone() {
  // Conditions of outer loops are tested too. An outer loop told to quit returns only after the
  // loops nested inside it have ended.
  for (auto& [done, loop] : loops_)
    if ((*done)()) loop->quit();
}

// ------------------------------------------------------------- queries ----

QPrinter& QtBackend::printer() {
  // Made on first use and then shared: callers get the same object each time, so settings made on
  // it stay.
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *printer_;
}

QWidget* QtBackend::windowWidget(WindowId id) const {
  Win* w = win(id);
  return w ? w->top.data() : nullptr;
}

QWidget* QtBackend::controlWidget(WindowId id, int control) const {
  Win* w = win(id);
  Ctl* c = w ? w->ctl(control) : nullptr;
  return c ? c->widget.data() : nullptr;
}

QAction* QtBackend::controlAction(WindowId id, int control) const {
  Win* w = win(id);
  Ctl* c = w ? w->ctl(control) : nullptr;
  return c ? c->action.data() : nullptr;
}

QMainWindow* QtBackend::frameWindow() const {
  Win* f = win(frame_);
  return f ? qobject_cast<QMainWindow*>(f->top.data()) : nullptr;
}

QMdiArea* QtBackend::mdiArea() const {
  Win* f = win(frame_);
  return f ? f->mdi.data() : nullptr;
}

void QtBackend::setClipboard(const std::string& text) {
  QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

std::string QtBackend::clipboard() { return QGuiApplication::clipboard()->text().toStdString(); }

void describeProgram(const std::string& name) {
  const QString n = QString::fromStdString(name);
  QCoreApplication::setApplicationName(n);
  QCoreApplication::setApplicationVersion(QString::fromUtf8(version().data(), qsizetype(version().size())));
  // Linux desktops use this name to match the windows with the program's desktop entry, for
  // instance for its icon.
  QGuiApplication::setDesktopFileName(n);
}

QtBackend* desktop() {
  Backend* inUse = backend();
  // Null unless the backend the runtime is using is the one created last, so a caller does not get
  // a desktop backend while another kind is in use.
  return newest && inUse == static_cast<Backend*>(newest) ? newest : nullptr;
}

int runDesktop(int argc, char** argv, std::function<void()> main, size_t stackBytes) {
  // The application must exist before the backend, whose constructor installs a filter on it.
  // Being declared first it is also destroyed last, after the backend has deleted its windows.
  QApplication app(argc, argv);
  QtBackend backend;
  setBackend(&backend);
  int result = run(std::move(main), stackBytes);
  // The runtime lets go of the backend before the local object is destroyed, so no pointer to it
  // is left behind.
  setBackend(nullptr);
  return result;
}

}  // namespace rt::ui::qt
