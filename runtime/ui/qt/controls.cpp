// Building a window's widgets from its description, and showing the
// runtime's state on them.
#include "runtime/ui/qt/icons.h"
#include "runtime/ui/qt/qt_font.h"
#include "runtime/ui/qt/window_parts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace rt::ui::qt {
namespace {

// Turns a window description into Qt widgets, menus, a toolbar and status zones, and later copies
// state changes onto them. buildBody runs first and records numbered controls in the window's ctls
// table; applyWindow and applyControl then work from those records, with a bit mask telling which
// parts changed. User actions travel the other way: a signal handler finds its window and control
// again by number, updates the recorded state where a value changed, and sends an event or a
// press. Body controls are sibling widgets on one body, so nesting in groups and tabs lives in the
// records, and visibility and geometry are worked out from there.
QString qs(const std::string& s) { return QString::fromStdString(s); }

// Dates and times count as numeric too: their values are trimmed at both ends and their fields are
// right-aligned.
bool isNumericPicture(const Picture& p) {
  return p.kind() == Picture::Kind::Number || p.kind() == Picture::Kind::Date ||
         p.kind() == Picture::Kind::Time;
}

// Values formatted by their pictures are padded to the picture's width;
// the widget aligns them instead.
QString shownValue(const ControlDesc& c, const std::string& text) {
  QString t = qs(text);
  // Numeric text loses padding on both sides, so "   12.50" becomes "12.50". Other text loses only
  // trailing blanks, so an indent survives: "  Smith   " becomes "  Smith".
  return isNumericPicture(c.picture) ? t.trimmed() : QString(t).remove(QRegularExpression("\\s+$"));
}

void applyFont(QWidget* w, const std::optional<Font>& f) {
  if (!f) return;
  w->setFont(toQFont(*f, w->font()));
  // The colour goes into three palette roles because labels draw with WindowText, entry fields
  // with Text and buttons with ButtonText. A colour that gives no valid QColor leaves the palette
  // as it was, while the font still applies.
  if (QColor c = toQColor(f->colour); c.isValid()) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    p.setColor(QPalette::ButtonText, c);
    w->setPalette(p);
  }
}

// The key sequence of a runtime key code, for menus to show.
QKeySequence sequenceOf(int code) {
  // Strips the modifier bits so the bare key can be matched; they are added back at the end.
  // Letters and digits have the same codes in Qt, and function keys map by distance from F1: F5 is
  // 4 past it and becomes Qt::Key_F1 + 4. Ctrl with 'S' gives Ctrl+S. An unknown key gives an
  // empty sequence, so the menu shows no shortcut.
  const int base = code & ~(key::Shift | key::Ctrl | key::Alt);
  int k = 0;
  if ((base >= 'A' && base <= 'Z') || (base >= '0' && base <= '9')) k = base;
  else if (base >= key::F1 && base <= key::F12) k = Qt::Key_F1 + (base - key::F1);
  else
    switch (base) {
      case key::Enter: k = Qt::Key_Return; break;
      case key::Esc: k = Qt::Key_Escape; break;
      case key::Tab: k = Qt::Key_Tab; break;
      case key::Backspace: k = Qt::Key_Backspace; break;
      case key::Space: k = Qt::Key_Space; break;
      case key::PageUp: k = Qt::Key_PageUp; break;
      case key::PageDown: k = Qt::Key_PageDown; break;
      case key::Home: k = Qt::Key_Home; break;
      case key::End: k = Qt::Key_End; break;
      case key::Left: k = Qt::Key_Left; break;
      case key::Up: k = Qt::Key_Up; break;
      case key::Right: k = Qt::Key_Right; break;
      case key::Down: k = Qt::Key_Down; break;
      case key::Insert: k = Qt::Key_Insert; break;
      case key::Delete: k = Qt::Key_Delete; break;
      default: return {};
    }
  Qt::KeyboardModifiers m;
  if (code & key::Shift) m |= Qt::ShiftModifier;
  if (code & key::Ctrl) m |= Qt::ControlModifier;
  if (code & key::Alt) m |= Qt::AltModifier;
  return QKeySequence(QKeyCombination(m, Qt::Key(k)));
}

}  // namespace

// ------------------------------------------------------------ building ----

void QtBackend::buildBody(Win& w) {
  const WindowDesc& d = w.desc;
  if (w.isFrame()) {
    auto* mw = new QMainWindow;
    mw->setAttribute(Qt::WA_DeleteOnClose, false);
    w.top = mw;
    w.mdi = new QMdiArea(mw);
    w.mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    w.mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mw->setCentralWidget(w.mdi);
    if (!d.wallpaperFile.empty())
      if (QPixmap pm = pictureFor(d.wallpaperFile); !pm.isNull()) w.mdi->setBackground(QBrush(pm));
    if (d.textFont) mw->setFont(toQFont(*d.textFont, mw->font()));
    // Dialog units are measured from the font, so the window font has to be set before this line.
    // Later conversions, such as status zone and column widths, use these units.
    w.du = DialogUnits(mw->font());
    if (!d.menuBar.empty()) w.menuBar = mw->menuBar();
    if (!d.toolbar.empty()) {
      w.toolBar = mw->addToolBar(QStringLiteral("Toolbar"));
      w.toolBar->setMovable(false);
    }
    if (!d.statusZones.empty()) w.statusBar = mw->statusBar();
    // The window id is stored as a property on the widgets, so that the window can be found from a
    // widget. The MDI area carries the frame's id as well.
    mw->setProperty(kWindowProp, w.id);
    w.mdi->setProperty(kWindowProp, w.id);
  } else {
    QWidget* content;
    if (d.kind == WindowKind::Captionless) {
      auto* f = new QFrame;
      f->setFrameStyle(QFrame::Panel | QFrame::Raised);
      f->setLineWidth(2);
      content = f;
    } else {
      content = new QWidget;
    }
    w.content = content;
    if (d.textFont) content->setFont(toQFont(*d.textFont, content->font()));
    w.du = DialogUnits(content->font());
    auto* lay = new QVBoxLayout(content);
    // The captionless frame draws a border 2 pixels wide, and the equal margins keep the menu bar
    // and body from covering it.
    lay->setContentsMargins(d.kind == WindowKind::Captionless ? QMargins(2, 2, 2, 2) : QMargins());
    lay->setSpacing(0);
    if (!d.menuBar.empty()) {
      w.menuBar = new QMenuBar(content);
      lay->addWidget(w.menuBar);
    }
    if (!d.toolbar.empty()) {
      w.toolBar = new QToolBar(content);
      lay->addWidget(w.toolBar);
    }
    w.body = new QWidget(content);
    w.body->setProperty(kWindowProp, w.id);
    // The body takes the stretch factor, so extra window height goes to it and the menu bar,
    // toolbar and status bar keep their own height.
    lay->addWidget(w.body, 1);
    if (!d.statusZones.empty()) {
      w.statusBar = new QStatusBar(content);
      w.statusBar->setSizeGripEnabled(d.isResizable);
      lay->addWidget(w.statusBar);
    }
    content->setProperty(kWindowProp, w.id);
    for (const auto& c : d.controls) buildControl(w, c, 0, 0);
    // A prompt's '&' letter moves to the control after it.
    for (auto& [n, c] : w.ctls) {
      if (c.desc->kind != ControlKind::Prompt || !c.widget) continue;
      auto* label = static_cast<QLabel*>(c.widget.data());
      // The next control by number, not by position on screen: prompt 4 followed by entry 7 gets 7
      // as its buddy. Two prompts in a row leave the first without one. This runs after the
      // controls are built, because a buddy is usually created later than its prompt, and
      // applyControl reads the buddy to decide whether the '&' stays in the text.
      auto next = w.ctls.upper_bound(n);
      if (next != w.ctls.end() && next->second.widget && !next->second.inToolbar &&
          next->second.desc->kind != ControlKind::Prompt)
        label->setBuddy(next->second.widget);
    }
  }
  // Top-level entries have no parent menu. buildMenu adds a Menu to the menu bar, which exists
  // whenever this list has entries, and ignores an Item, Separator or WindowList at this level.
  for (const auto& m : d.menuBar) buildMenu(w, m, nullptr);
  buildToolbar(w);
  buildStatus(w);
  // The timer is owned by the window's widget and ends with it. It is created stopped; applyWindow
  // starts and stops it.
  w.timer = new QTimer(w.top ? static_cast<QObject*>(w.top) : static_cast<QObject*>(w.content));
  WindowId id = w.id;
  connect(w.timer, &QTimer::timeout, this, [this, id] { send(id, Event(EventKind::Timer)); });
}

QWidget* QtBackend::makeWidget(Win& w, Ctl& c, QWidget* parent) {
  const ControlDesc& d = *c.desc;
  const WindowId id = w.id;
  const int n = d.number;
  QWidget* widget = nullptr;
  switch (d.kind) {
    case ControlKind::Prompt:
    case ControlKind::String: {
      auto* l = new QLabel(parent);
      l->setTextFormat(Qt::PlainText);
      if (d.kind == ControlKind::String && isNumericPicture(d.picture))
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      else
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      widget = l;
      break;
    }
    case ControlKind::Entry: {
      auto* e = new QLineEdit(parent);
      if (isNumericPicture(d.picture)) e->setAlignment(Qt::AlignRight);
      // Only text pictures with a width limit what can be typed; numbers, dates and times get no
      // length limit from their picture here.
      if (d.picture.kind() == Picture::Kind::Text && d.picture.width() > 0)
        e->setMaxLength(d.picture.width());
      e->setReadOnly(d.isReadOnly);
      // textEdited fires for the user's typing but not for setText, so text shown by the program
      // does not mark the entry dirty.
      connect(e, &QLineEdit::textEdited, this, [this, id, n] {
        if (Win* w = win(id)) if (Ctl* c = w->ctl(n)) c->dirty = true;
      });
      connect(e, &QLineEdit::editingFinished, this, [this, id, n] {
        if (applying_) return;
        if (Win* w = win(id)) if (Ctl* c = w->ctl(n)) flushEntry(*w, *c);
      });
      connect(e, &QLineEdit::returnPressed, this, [this, id, n] {
        Win* w = win(id);
        Ctl* c = w ? w->ctl(n) : nullptr;
        if (!c) return;
        // The typed text is flushed before the default button is pressed, so that the button's
        // handling comes after the entry's value has been delivered.
        flushEntry(*w, *c);
        pressDefault(*w);
      });
      widget = e;
      break;
    }
    case ControlKind::Button: {
      auto* b = new QPushButton(parent);
      // With autoDefault on, a button in a dialog could become the default by taking the focus.
      // Only the description chooses the default button.
      b->setAutoDefault(false);
      b->setDefault(d.isDefault);
      if (!d.iconFile.empty()) b->setIcon(iconFor(d.iconFile));
      connect(b, &QPushButton::clicked, this, [this, id, n] { press(id, n); });
      widget = b;
      break;
    }
    case ControlKind::Check: {
      auto* b = new QCheckBox(parent);
      connect(b, &QCheckBox::clicked, this, [this, id, n](bool on) {
        if (Win* w = win(id)) {
          // Pending entries are flushed before the check box records its own value and reports it,
          // so earlier typing comes ahead of this change.
          flushEntries(*w, n);
          if (Ctl* c = w->ctl(n)) c->state.value = on ? 1 : 0;
          sendAccepted(*w, n, on ? 1 : 0);
        }
      });
      widget = b;
      break;
    }
    case ControlKind::Option:
    case ControlKind::Group: {
      auto* g = new QGroupBox(parent);
      if (d.kind == ControlKind::Option) {
        // The radios are placed on the body, not inside this group box, so Qt would treat radios
        // of different options with the same parent as one exclusive set. The button group keeps
        // each option's choice separate. Its ids are assigned in buildControl.
        c.radios = new QButtonGroup(g);
        c.radios->setExclusive(true);
        connect(c.radios, &QButtonGroup::idClicked, this, [this, id, n](int radio) {
          if (Win* w = win(id)) {
            flushEntries(*w, n);
            if (Ctl* c = w->ctl(n)) c->state.value = radio;
            sendAccepted(*w, n, radio);
          }
        });
      }
      widget = g;
      break;
    }
    case ControlKind::Radio:
      widget = new QRadioButton(parent);
      break;
    case ControlKind::DropList:
    case ControlKind::Combo: {
      auto* cb = new QComboBox(parent);
      cb->setEditable(d.kind == ControlKind::Combo);
      cb->setInsertPolicy(QComboBox::NoInsert);
      cb->setMaxVisibleItems(12);
      if (d.kind == ControlKind::DropList) {
        // activated fires only when the user picks a row, not on setCurrentIndex. Qt counts rows
        // from 0 and the runtime from 1, so picking the first row stores and reports 1.
        connect(cb, &QComboBox::activated, this, [this, id, n](int row) {
          if (Win* w = win(id)) {
            flushEntries(*w, n);
            if (Ctl* c = w->ctl(n)) c->state.value = row + 1;
            sendAccepted(*w, n, row + 1);
          }
        });
      } else {
        QLineEdit* e = cb->lineEdit();
        if (isNumericPicture(d.picture)) e->setAlignment(Qt::AlignRight);
        connect(e, &QLineEdit::textEdited, this, [this, id, n] {
          if (Win* w = win(id)) if (Ctl* c = w->ctl(n)) c->dirty = true;
        });
        connect(e, &QLineEdit::editingFinished, this, [this, id, n] {
          if (applying_) return;
          if (Win* w = win(id)) if (Ctl* c = w->ctl(n)) flushEntry(*w, *c);
        });
        connect(cb, &QComboBox::activated, this, [this, id, n](int) {
          if (Win* w = win(id)) if (Ctl* c = w->ctl(n)) {
            // Picking a row from the list is not typing and does not emit textEdited, so the text
            // is marked dirty by hand before it is flushed like typed text.
            c->dirty = true;
            flushEntry(*w, *c);
          }
        });
      }
      widget = cb;
      break;
    }
    case ControlKind::List: {
      auto* v = new QTreeView(parent);
      if (std::any_of(d.columns.begin(), d.columns.end(), [](const ListColumn& c) { return !c.group.empty(); })) {
        std::vector<std::string> groups;
        for (const auto& col : d.columns) groups.push_back(col.group);
        // The header has to be replaced before the settings below, because stretching, section
        // moves and size hints apply to whichever header the view holds at that moment.
        v->setHeader(new GroupedHeader(std::move(groups), v));
      }
      c.view = v;
      c.model = new RowsModel(d, v);
      // Setting the model gives the view its columns and a new selection model, so the column
      // widths and the selectionChanged connection have to come after this line.
      v->setModel(c.model);
      v->setItemDelegate(new RowsDelegate(v));
      v->setUniformRowHeights(true);
      v->setRootIsDecorated(d.isTree);
      v->setItemsExpandable(d.isTree);
      // A double click is reported to the program as DoubleClick instead of opening or closing the
      // branch.
      v->setExpandsOnDoubleClick(false);
      v->setSelectionMode(QAbstractItemView::SingleSelection);
      v->setSelectionBehavior(QAbstractItemView::SelectRows);
      v->setAllColumnsShowFocus(true);
      v->setEditTriggers(QAbstractItemView::NoEditTriggers);
      // A list whose columns have no headings (a tree of one text column)
      // shows no empty header bar.
      v->setHeaderHidden(std::all_of(d.columns.begin(), d.columns.end(),
                                     [](const ListColumn& c) { return c.heading.empty(); }));
      v->header()->setStretchLastSection(true);
      v->header()->setSectionsMovable(false);
      // A column is never narrower than its heading: a cut heading
      // ("Decimal Pla") tells the user less than a wider list does.
      for (size_t i = 0; i < d.columns.size(); ++i)
        v->setColumnWidth(int(i), std::max(w.du.x(d.columns[i].width), v->header()->sectionSizeHint(int(i))));
      // The highlight is the selected row: a view that only moves its
      // current index (as it does on taking the focus) has chosen nothing.
      connect(v->selectionModel(), &QItemSelectionModel::selectionChanged, this,
              [this, id, n](const QItemSelection& now) {
                // Deselection arrives with no new indexes and is ignored, as are changes made
                // while applying_ is set. Remembering the row in state.value below means that
                // selecting the row already recorded sends nothing.
                if (applying_ || now.indexes().isEmpty()) return;
                Win* w = win(id);
                Ctl* c = w ? w->ctl(n) : nullptr;
                if (!c) return;
                int row = c->model->rowNumber(now.indexes().first());
                if (row == 0 || row == c->state.value) return;
                c->state.value = row;
                send(id, Event(EventKind::NewSelection, n, row));
              });
      connect(v, &QTreeView::doubleClicked, this, [this, id, n](const QModelIndex& at) {
        Win* w = win(id);
        Ctl* c = w ? w->ctl(n) : nullptr;
        if (!c) return;
        flushEntries(*w, n);
        send(id, Event(EventKind::DoubleClick, n, c->model->rowNumber(at)));
      });
      auto branch = [this, id, n](EventKind k) {
        return [this, id, n, k](const QModelIndex& at) {
          // setExpanded in showRows emits the same signals as the user's click. The applying_
          // check keeps branches opened or closed by the program from being reported as user
          // actions.
          if (applying_) return;
          Win* w = win(id);
          Ctl* c = w ? w->ctl(n) : nullptr;
          if (c) send(id, Event(k, n, c->model->rowNumber(at)));
        };
      };
      connect(v, &QTreeView::expanded, this, branch(EventKind::Expanded));
      connect(v, &QTreeView::collapsed, this, branch(EventKind::Contracted));
      if (d.isPaged) {
        // The rows are one page of a longer set: scrolling asks the
        // procedure for another page instead of moving through the view.
        v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        c.pager = new QScrollBar(Qt::Vertical, parent);
        // The thumb stands for the page; its size says nothing of the
        // file's (the page source only estimates where a page lies).
        c.pager->setRange(0, int(kThumbRange));
        c.pager->setPageStep(int(kThumbRange / 10));
        c.pager->setProperty(kControlProp, n);
        connect(c.pager, &QScrollBar::actionTriggered, this, [this, id, n](int action) {
          EventKind k = EventKind::None;
          // Only the six step and jump actions become events. Dragging arrives as SliderMove and
          // falls to the default; it is reported once, when the slider is released. Qt has moved
          // the slider position but not yet its value when this signal fires, so setting the
          // position back below cancels the move.
          switch (action) {
            case QAbstractSlider::SliderSingleStepSub: k = EventKind::ScrollUp; break;
            case QAbstractSlider::SliderSingleStepAdd: k = EventKind::ScrollDown; break;
            case QAbstractSlider::SliderPageStepSub: k = EventKind::PageUp; break;
            case QAbstractSlider::SliderPageStepAdd: k = EventKind::PageDown; break;
            case QAbstractSlider::SliderToMinimum: k = EventKind::ScrollTop; break;
            case QAbstractSlider::SliderToMaximum: k = EventKind::ScrollBottom; break;
            default: return;
          }
          // The thumb moves when the procedure shows where the new page lies.
          if (Win* w = win(id)) if (Ctl* c = w->ctl(n)) c->pager->setSliderPosition(int(c->state.thumb));
          send(id, Event(k, n));
        });
        connect(c.pager, &QScrollBar::sliderReleased, this, [this, id, n] {
          Win* w = win(id);
          Ctl* c = w ? w->ctl(n) : nullptr;
          // Sends where the thumb was dropped, between 0 and kThumbRange.
          if (c) send(id, Event(EventKind::ScrollDrag, n, c->pager->value()));
        });
      }
      widget = v;
      break;
    }
    case ControlKind::Sheet: {
      auto* t = new QTabWidget(parent);
      connect(t, &QTabWidget::currentChanged, this, [this, id, n](int index) {
        Win* w = win(id);
        Ctl* c = w ? w->ctl(n) : nullptr;
        if (!c) return;
        // Runs before the applying_ check, because the controls of the old and new tab have to be
        // hidden and shown even when the program switched the tab. Only the user's switch to a
        // different tab goes on to send NewSelection.
        refreshVisibility(*w);
        if (applying_ || index < 0 || index + 1 == c->state.value) return;
        c->state.value = index + 1;
        send(id, Event(EventKind::NewSelection, n, index + 1));
      });
      widget = t;
      break;
    }
    case ControlKind::Image: {
      auto* l = new QLabel(parent);
      l->setAlignment(Qt::AlignCenter);
      widget = l;
      break;
    }
    case ControlKind::Line: {
      auto* f = new QFrame(parent);
      f->setFrameShadow(QFrame::Sunken);
      // The longer side gives the direction. Equal sides, including a rectangle with no size, give
      // a horizontal line.
      f->setFrameShape(d.rect.h > d.rect.w ? QFrame::VLine : QFrame::HLine);
      widget = f;
      break;
    }
    case ControlKind::Box: {
      auto* f = new QFrame(parent);
      f->setFrameStyle(QFrame::Box | QFrame::Plain);
      widget = f;
      break;
    }
    case ControlKind::Progress: {
      auto* p = new QProgressBar(parent);
      // A high bound below the low one is raised to it, so that minimum never exceeds maximum; the
      // clamp in applyControl needs that order.
      p->setRange(int(d.rangeLo), int(std::max(d.rangeHi, d.rangeLo)));
      widget = p;
      break;
    }
    default:
      return nullptr;
  }
  widget->setProperty(kControlProp, n);
  if (!d.tipText.empty()) widget->setToolTip(qs(d.tipText));
  if (!d.statusText.empty()) widget->setStatusTip(qs(d.statusText));
  applyFont(widget, d.textFont);
  return widget;
}

// Records a control and builds it together with its children. tab is the number of the tab it lies
// on and container that of the numbered group or option around it, 0 for none. A control numbered
// 0 gets no record and no widget, but its children are still built.
void QtBackend::buildControl(Win& w, const ControlDesc& d, int tab, int container) {
  Ctl* c = nullptr;
  if (d.number != 0) {
    c = &w.ctls[d.number];
    // The record points into the window's own description, so that description must stay in place
    // for as long as the records are used.
    c->desc = &d;
    c->tab = tab;
    c->container = container;
  }
  if (d.kind == ControlKind::Sheet) {
    if (c) c->widget = makeWidget(w, *c, w.body);
    auto* sheet = c ? static_cast<QTabWidget*>(c->widget.data()) : nullptr;
    for (size_t i = 0; i < d.children.size(); ++i) {
      const ControlDesc& t = d.children[i];
      if (t.number != 0) {
        Ctl& tc = w.ctls[t.number];
        tc.desc = &t;
        tc.sheet = d.number;
        // Matches the page index because one page is added per child, in the same order. shown()
        // compares it with the sheet's current index.
        tc.tabIndex = int(i);
        tc.tab = tab;
      }
      // The tab's controls lie on the body, over the sheet, in window
      // coordinates; a page is only the tab's handle.
      if (sheet) sheet->addTab(new QWidget, qs(t.text));
      // Controls on an unnumbered tab are recorded under the tab around the sheet. The container
      // starts again at 0, since a group around the sheet is checked when shown() climbs to the
      // sheet itself.
      for (const auto& child : t.children) buildControl(w, child, t.number ? t.number : tab, 0);
    }
    return;
  }
  // The box is created before its children because Qt stacks later siblings on top. In the other
  // order a group box would lie over the controls inside it.
  if (c) c->widget = makeWidget(w, *c, w.body);
  const bool box = d.kind == ControlKind::Group || d.kind == ControlKind::Option;
  for (size_t i = 0; i < d.children.size(); ++i) {
    const ControlDesc& child = d.children[i];
    // A child of group 10 gets container 10. Inside an unnumbered box, or a control that is no
    // box, the outer container is passed on, so visibility still follows the nearest numbered box.
    buildControl(w, child, tab, box && d.number ? d.number : container);
    if (d.kind == ControlKind::Option && c && c->radios && child.kind == ControlKind::Radio) {
      if (Ctl* r = w.ctl(child.number)) {
        r->option = d.number;
        // Ids start at 1 to match the runtime's values: children at index 0, 1 and 2 become 1, 2
        // and 3. Value 0 matches no button and stands for no choice.
        if (auto* b = qobject_cast<QAbstractButton*>(r->widget.data())) c->radios->addButton(b, int(i) + 1);
      }
    }
  }
}

// Builds one menu entry and, for a menu, everything below it. Numbered menus and items are
// recorded with an action and no widget, which is how applyControl tells them from body controls.
// An item numbered 0 is shown but has nothing connected to it.
void QtBackend::buildMenu(Win& w, const ControlDesc& d, QMenu* parent) {
  const WindowId id = w.id;
  auto textOf = [](const ControlDesc& c) { return qs(c.text); };
  switch (d.kind) {
    case ControlKind::Menu: {
      QMenu* m = parent ? parent->addMenu(textOf(d)) : w.menuBar->addMenu(textOf(d));
      // QMenu does not show the tooltips of its actions unless told to.
      m->setToolTipsVisible(true);
      if (!d.statusText.empty()) m->menuAction()->setStatusTip(qs(d.statusText));
      if (d.number != 0) {
        Ctl& c = w.ctls[d.number];
        c.desc = &d;
        c.action = m->menuAction();
        c.action->setProperty(kWindowProp, id);
        c.action->setProperty(kControlProp, d.number);
      }
      for (const auto& child : d.children) buildMenu(w, child, m);
      break;
    }
    case ControlKind::Item: {
      if (!parent) break;
      QAction* a = parent->addAction(textOf(d));
      if (!d.iconFile.empty()) a->setIcon(iconFor(d.iconFile));
      if (!d.statusText.empty()) a->setStatusTip(qs(d.statusText));
      if (!d.tipText.empty()) a->setToolTip(qs(d.tipText));
      if (d.hotKey) {
        // Shown beside the item; the backend's key handling presses it, so
        // that a child window's own use of the key comes first.
        a->setShortcut(sequenceOf(d.hotKey));
        a->setShortcutContext(Qt::WidgetShortcut);
      }
      if (d.number != 0) {
        Ctl& c = w.ctls[d.number];
        c.desc = &d;
        c.action = a;
        a->setProperty(kWindowProp, id);
        a->setProperty(kControlProp, d.number);
        const int n = d.number;
        connect(a, &QAction::triggered, this, [this, id, n] { press(id, n); });
      }
      break;
    }
    case ControlKind::Separator:
      if (parent) parent->addSeparator();
      break;
    case ControlKind::WindowList:
      if (parent) {
        w.windowMenu = parent;
        // The list is rebuilt each time the menu is about to open, so it needs no updating when
        // windows open, close or change title.
        connect(parent, &QMenu::aboutToShow, this, [this, id] { refreshWindowList(id); });
      }
      break;
    default:
      break;
  }
}

void QtBackend::refreshWindowList(WindowId id) {
  Win* w = win(id);
  if (!w || !w->windowMenu) return;
  // Deleting an action also takes it out of the menu. Only the entries added by the previous
  // refresh are removed, including their separator; the described items stay.
  for (auto& a : w->windowActions) delete a.data();
  w->windowActions.clear();
  QMdiArea* area = mdiArea();
  if (!area) return;
  const auto subs = area->subWindowList(QMdiArea::CreationOrder);
  if (subs.isEmpty()) return;
  w->windowActions.push_back(w->windowMenu->addSeparator());
  int i = 0;
  for (QMdiSubWindow* sw : subs) {
    QString title = sw->windowTitle();
    // A '&' in a title is doubled, so that it is shown instead of marking a mnemonic letter.
    title.replace('&', QStringLiteral("&&"));
    ++i;
    // The first nine windows get their digit as mnemonic, as in "&3 Title"; the tenth is plain "10
    // Title". The number is substituted before the title, so a "%1" within a title is left alone.
    QString text = i < 10 ? QStringLiteral("&%1 %2").arg(i).arg(title) : QStringLiteral("%1 %2").arg(i).arg(title);
    QAction* a = w->windowMenu->addAction(text);
    a->setCheckable(true);
    a->setChecked(sw == area->currentSubWindow());
    // The window can go away before the entry is triggered. The QPointer then turns null and the
    // handler does nothing.
    QPointer<QMdiSubWindow> target(sw);
    connect(a, &QAction::triggered, this, [this, target] {
      if (!target) return;
      if (Win* child = winOf(target)) activate(*child);
    });
    w->windowActions.push_back(a);
  }
}

void QtBackend::buildToolbar(Win& w) {
  if (!w.toolBar) return;
  const WindowId id = w.id;
  for (const auto& d : w.desc.toolbar) {
    if (d.kind == ControlKind::Separator) {
      w.toolBar->addSeparator();
      continue;
    }
    Ctl* c = nullptr;
    if (d.number != 0) {
      c = &w.ctls[d.number];
      c->desc = &d;
      c->inToolbar = true;
    }
    if (d.kind == ControlKind::Button || d.kind == ControlKind::Item) {
      QIcon icon = d.iconFile.empty() ? QIcon() : iconFor(d.iconFile);
      auto* a = new QAction(icon, qs(d.text), w.toolBar);
      a->setToolTip(qs(!d.tipText.empty() ? d.tipText : withoutMnemonic(d.text)));
      a->setStatusTip(qs(!d.statusText.empty() ? d.statusText : d.tipText));
      w.toolBar->addAction(a);
      // The tool button exists only once the action has been added to the toolbar, so its style
      // and control number are set after that.
      if (auto* tb = qobject_cast<QToolButton*>(w.toolBar->widgetForAction(a))) {
        tb->setToolButtonStyle(icon.isNull()        ? Qt::ToolButtonTextOnly
                               : d.text.empty()     ? Qt::ToolButtonIconOnly
                                                    : Qt::ToolButtonTextBesideIcon);
        if (d.number) tb->setProperty(kControlProp, d.number);
      }
      if (c) {
        c->action = a;
        a->setProperty(kWindowProp, id);
        a->setProperty(kControlProp, d.number);
        const int n = d.number;
        connect(a, &QAction::triggered, this, [this, id, n] { press(id, n); });
      }
    } else if (c) {
      QWidget* widget = makeWidget(w, *c, w.toolBar);
      if (widget) {
        c->widget = widget;
        // A widget in a toolbar is shown and hidden through the action that addWidget returns, so
        // the action is kept beside the widget. refreshVisibility uses it.
        c->action = w.toolBar->addWidget(widget);
      }
    }
  }
}

void QtBackend::buildStatus(Win& w) {
  if (!w.statusBar) return;
  // A negative width marks a zone that stretches; other widths are fixed, in dialog units. zones
  // keeps the order of the description, so zone i shows status text i.
  for (int width : w.desc.statusZones) {
    auto* l = new QLabel(w.statusBar);
    l->setTextFormat(Qt::PlainText);
    if (width < 0) {
      w.statusBar->addWidget(l, 1);
    } else {
      l->setFixedWidth(w.du.x(width));
      l->setAlignment(Qt::AlignCenter);
      w.statusBar->addPermanentWidget(l);
    }
    w.zones.push_back(l);
  }
}

// ------------------------------------------------------------- showing ----

void QtBackend::applyWindow(Win& w, unsigned what) {
  const WindowState& s = w.state;
  QWidget* top = w.top;
  if (!top) return;
  if (what & changed::Title) top->setWindowTitle(qs(s.title));
  if (what & changed::Timer) {
    // The period is in hundredths of a second and QTimer counts milliseconds: a period of 100
    // becomes 1000 ms. Applying the timer again while it runs restarts its interval.
    if (s.timerPeriod > 0) w.timer->start(s.timerPeriod * 10);
    else w.timer->stop();
  }
  if (what & changed::Status) {
    for (size_t i = 0; i < w.zones.size(); ++i) {
      if (!w.zones[i]) continue;
      QString t = i < s.status.size() ? qs(s.status[i]) : QString();
      // While hover text is present it takes the place of the first zone's status. Applying Status
      // again after it is cleared brings the zone's own text back; zones without a text are
      // emptied.
      if (i == 0 && !w.hoverText.isEmpty()) t = w.hoverText;
      w.zones[i]->setText(t);
    }
  }
  if (what & changed::Icon) {
    // No icon of its own: the program's.
    QIcon icon = s.iconFile.empty() ? QIcon() : iconFor(s.iconFile);
    top->setWindowIcon(icon.isNull() ? QApplication::windowIcon() : icon);
    // A frame's icon becomes the program's icon, which windows without one of their own then use
    // in the line above.
    if (w.isFrame() && !icon.isNull()) QApplication::setWindowIcon(icon);
  }
  if (what & changed::Cursor) {
    QWidget* target = w.content ? w.content.data() : top;
    if (s.cursorFile.empty()) target->unsetCursor();
    else target->setCursor(cursorFor(s.cursorFile));
  }
}

// Copies the changed parts of a control's state to its widget. The order matters: rows come before
// the value that selects one of them, and geometry comes last because a new image has to be scaled
// to its place.
void QtBackend::applyControl(Win& w, Ctl& c, unsigned what) {
  const ControlDesc& d = *c.desc;
  const ControlState& s = c.state;
  if (c.action && !c.widget) {
    // Menus, menu items and toolbar buttons.
    if (what & changed::Text) {
      if (d.kind == ControlKind::Menu || d.kind == ControlKind::Item || !d.text.empty() || !s.text.empty())
        c.action->setText(qs(s.text));
    }
    if (what & changed::Enabled) c.action->setEnabled(s.enabled);
    if (what & changed::Visible) c.action->setVisible(s.visible);
    return;
  }
  if (d.kind == ControlKind::Tab) {
    Ctl* sheet = w.ctl(c.sheet);
    auto* tw = sheet ? qobject_cast<QTabWidget*>(sheet->widget.data()) : nullptr;
    if (!tw) return;
    if (what & changed::Text) tw->setTabText(c.tabIndex, qs(s.text));
    if (what & changed::Enabled) tw->setTabEnabled(c.tabIndex, s.enabled);
    if (what & changed::Visible) tw->setTabVisible(c.tabIndex, s.visible), refreshVisibility(w);
    return;
  }
  QWidget* widget = c.widget;
  if (!widget) return;
  if (what & changed::Rows) showRows(w, c);
  if (what & changed::Text) {
    const QString t = qs(s.text);
    switch (d.kind) {
      case ControlKind::Prompt: {
        auto* l = static_cast<QLabel*>(widget);
        // Without a buddy the label would show the '&' as a plain character, so the marker is
        // removed. With a buddy it stays and marks the shortcut letter.
        l->setText(l->buddy() ? t : qs(withoutMnemonic(s.text)));
        break;
      }
      case ControlKind::String: static_cast<QLabel*>(widget)->setText(shownValue(d, s.text)); break;
      case ControlKind::Entry: {
        auto* e = static_cast<QLineEdit*>(widget);
        e->setText(shownValue(d, s.text));
        // The program's text replaces whatever was typed, so nothing is left to flush.
        c.dirty = false;
        break;
      }
      case ControlKind::Combo: {
        auto* cb = static_cast<QComboBox*>(widget);
        cb->setEditText(shownValue(d, s.text));
        c.dirty = false;
        break;
      }
      case ControlKind::Button:
      case ControlKind::Check:
      case ControlKind::Radio: static_cast<QAbstractButton*>(widget)->setText(t); break;
      case ControlKind::Group:
      case ControlKind::Option: static_cast<QGroupBox*>(widget)->setTitle(t); break;
      case ControlKind::Image: {
        // Keeps the picture at full size. Adding Rect to the mask makes applyGeometry below put it
        // on the label.
        c.picture = s.text.empty() ? QPixmap() : pictureFor(s.text);
        what |= changed::Rect;  // scaled to its place below
        break;
      }
      default: break;
    }
  }
  if (what & changed::Value) {
    switch (d.kind) {
      case ControlKind::Check: static_cast<QCheckBox*>(widget)->setChecked(s.value != 0); break;
      case ControlKind::Option:
        if (c.radios) {
          if (QAbstractButton* b = c.radios->button(int(s.value))) {
            b->setChecked(true);
          } else if (QAbstractButton* on = c.radios->checkedButton()) {
            // No radio chosen: an exclusive group has to let go first.
            c.radios->setExclusive(false);
            on->setChecked(false);
            c.radios->setExclusive(true);
          }
        }
        break;
      case ControlKind::DropList:
      case ControlKind::Combo: {
        auto* cb = static_cast<QComboBox*>(widget);
        if (d.kind == ControlKind::Combo) {
          // Changing the current index overwrites the edit text of an editable combo, so the text
          // is saved and put back. Value 0 becomes index -1, no row.
          QString keep = cb->currentText();
          cb->setCurrentIndex(int(s.value) - 1);
          cb->setEditText(keep);
        } else {
          cb->setCurrentIndex(int(s.value) - 1);
        }
        break;
      }
      case ControlKind::List: {
        QModelIndex at = c.model->indexOf(int(s.value));
        auto* sel = c.view->selectionModel();
        if (at.isValid()) {
          sel->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
          c.view->scrollTo(at);
        } else {
          sel->clear();
        }
        break;
      }
      case ControlKind::Sheet: {
        auto* tw = static_cast<QTabWidget*>(widget);
        // Values outside the tabs, including 0, leave the current tab as it is.
        if (s.value >= 1 && s.value <= tw->count()) tw->setCurrentIndex(int(s.value) - 1);
        break;
      }
      case ControlKind::Progress: {
        auto* p = static_cast<QProgressBar*>(widget);
        // QProgressBar ignores a value outside its range instead of moving to the nearest end, so
        // the value is clamped first.
        p->setValue(int(std::clamp<int64_t>(s.value, p->minimum(), p->maximum())));
        break;
      }
      default: break;
    }
  }
  // While the user holds the thumb, the program's position is not applied, so it does not jump
  // away during a drag.
  if ((what & changed::Thumb) && c.pager && !c.pager->isSliderDown())
    c.pager->setValue(int(std::clamp<int64_t>(s.thumb, 0, kThumbRange)));
  if (what & changed::Enabled) {
    widget->setEnabled(s.enabled);
    if (c.pager) c.pager->setEnabled(s.enabled);
  }
  if (what & changed::Visible) refreshVisibility(w);
  if (what & changed::Rect) applyGeometry(w);
}

void QtBackend::showRows(Win& w, Ctl& c) {
  (void)w;
  const ControlDesc& d = *c.desc;
  const ControlState& s = c.state;
  if (d.kind == ControlKind::List) {
    c.model->setRows(s.rows);
    if (d.isTree) {
      // Rows below a closed branch are kept but not shown.
      for (int i = 1; i <= int(s.rows.size()); ++i) {
        QModelIndex at = c.model->indexOf(i);
        if (!c.model->hasChildren(at)) continue;
        // The sign of the level carries the branch state: 2 is an open branch at level 2, -2 a
        // closed one. Rows without children are skipped.
        c.view->setExpanded(at, s.rows[size_t(i - 1)].level >= 0);
      }
    }
    QModelIndex at = c.model->indexOf(int(s.value));
    if (at.isValid())
      c.view->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return;
  }
  if (d.kind == ControlKind::DropList || d.kind == ControlKind::Combo) {
    auto* cb = static_cast<QComboBox*>(c.widget.data());
    // clear() also empties the edit text of a combo, so typed text is saved here and restored
    // after the rows are refilled.
    QString keep = cb->currentText();
    cb->clear();
    for (const auto& r : s.rows) cb->addItem(r.cells.empty() ? QString() : qs(r.cells[0]).trimmed());
    // Qt selects the first item added to an empty box by itself. Setting the index again restores
    // the recorded row, or none when the value is 0.
    cb->setCurrentIndex(int(s.value) - 1);
    if (d.kind == ControlKind::Combo) cb->setEditText(keep);
  }
}

// Tells whether a control can be seen, by climbing its records. For entry 12 on tab 11 of sheet
// 10, the entry and its boxes must be visible, tab 11 must be visible and current, and sheet 10
// must be shown itself, which covers sheets inside sheets.
bool QtBackend::shown(Win& w, const Ctl& c) const {
  if (!c.state.visible) return false;
  if (c.container) {
    const Ctl* box = w.ctl(c.container);
    if (box && !shown(w, *box)) return false;
  }
  if (c.tab) {
    const Ctl* t = w.ctl(c.tab);
    if (!t) return true;
    const Ctl* sheet = w.ctl(t->sheet);
    auto* tw = sheet ? qobject_cast<QTabWidget*>(sheet->widget.data()) : nullptr;
    if (!tw || tw->currentIndex() != t->tabIndex || !t->state.visible) return false;
    return shown(w, *sheet);
  }
  return true;
}

void QtBackend::refreshVisibility(Win& w) {
  for (auto& [n, c] : w.ctls) {
    if (c.inToolbar) {
      if (c.action) c.action->setVisible(c.state.visible);
      continue;
    }
    if (!c.widget) continue;
    bool on = shown(w, c);
    c.widget->setVisible(on);
    if (c.pager) c.pager->setVisible(on);
  }
}

// Returns how many more pixels the neediest list wants for its columns, or 0 when they fit.
// Columns of 200 and 150 need 350; a described width of 300 less a frame of 1 on each side and a
// pager of 17 leaves 281, so the shortfall is 69.
int QtBackend::listsShortfall(Win& w) const {
  int lack = 0;
  for (auto& [n, c] : w.ctls) {
    if (!c.view || !c.desc || c.desc->kind != ControlKind::List || c.desc->columns.empty()) continue;
    int need = 0;
    for (int i = 0; i < int(c.desc->columns.size()); ++i) need += c.view->columnWidth(i);
    int have = w.du.x(c.desc->rect.w) - 2 * c.view->frameWidth();
    if (c.pager) have -= c.pager->sizeHint().width();
    lack = std::max(lack, need - have);
  }
  return lack;
}

void QtBackend::applyGeometry(Win& w) {
  if (!w.body) return;
  const DialogUnits& du = w.du;
  // How far the body differs from its natural size, in dialog units: a body 220 wide arranged for
  // 200 gives dw 20. The arranged controls move or grow by these amounts.
  const int dw = du.toX(w.body->width()) - w.arranged.width;
  const int dh = du.toY(w.body->height()) - w.arranged.height;
  for (auto& [n, c] : w.ctls) {
    if (!c.widget || c.inToolbar) continue;
    const ControlDesc& d = *c.desc;
    auto a = w.arranged.controls.find(n);
    Rect r;
    // A rectangle that differs from the description wins over the arrangement, and such a control
    // no longer follows the body's size.
    if (c.state.rect != d.rect) {
      // Moved by the procedure: its rectangle, sizes it leaves out as arranged.
      r = c.state.rect;
      if (a != w.arranged.controls.end()) {
        if (r.w <= 0) r.w = a->second.rect.w;
        if (r.h <= 0) r.h = a->second.rect.h;
      }
    } else if (a != w.arranged.controls.end()) {
      r = a->second.at(dw, dh);
    } else {
      r = d.rect;
    }
    QRect px = du.rect(r);
    if (c.pager) {
      int sb = c.pager->sizeHint().width();
      // QRect::right() is left + width - 1, hence the + 1. For a list at 10 with width 100 and a
      // pager of 17, the pager covers 93 to 109 and the list keeps 10 to 92.
      c.pager->setGeometry(px.right() - sb + 1, px.top(), sb, px.height());
      px.setWidth(std::max(0, px.width() - sb));
    }
    c.widget->setGeometry(px);
    if (d.kind == ControlKind::Image) {
      auto* l = static_cast<QLabel*>(c.widget.data());
      // Scaling starts from the stored full-size picture each time, so shrinking and enlarging the
      // window does not degrade the image step by step.
      if (c.picture.isNull()) l->clear();
      else l->setPixmap(c.picture.scaled(px.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
  }
}

}  // namespace rt::ui::qt
