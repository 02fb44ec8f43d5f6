// What the desktop backend keeps of one open window. Internal to
// runtime/ui/qt.
#pragma once

#include "runtime/ui/qt/arrange.h"
#include "runtime/ui/qt/dialog_units.h"
#include "runtime/ui/qt/qt_backend.h"
#include "runtime/ui/qt/rows_model.h"

#include <QAction>
#include <QButtonGroup>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

#include <map>
#include <vector>

namespace rt::ui::qt {

// Dynamic properties that tie widgets back to their window and control.
inline constexpr const char* kWindowProp = "rtWindow";
inline constexpr const char* kControlProp = "rtControl";

struct QtBackend::Ctl {
  const ControlDesc* desc = nullptr;  // in Win::desc
  ControlState state;
  QPointer<QWidget> widget;           // body controls, toolbar widgets
  QPointer<QAction> action;           // menu items, menus, toolbar buttons
  QPointer<QButtonGroup> radios;      // option: its radios, ids 1..
  QPointer<RowsModel> model;          // list, tree
  QPointer<QTreeView> view;
  QPointer<QScrollBar> pager;         // paged list: our own scroll bar
  int tab = 0;                        // the tab it lies on (control number), 0 none
  int sheet = 0, tabIndex = -1;       // tabs: their sheet and place on it
  int option = 0;                     // radios: their option
  int container = 0;                  // the group or option it lies in, 0 none
  QPixmap picture;                    // image: the picture at its own size
  bool dirty = false;                 // entry text typed and not yet delivered
  bool inToolbar = false;
};

struct QtBackend::Win {
  WindowId id = 0;
  WindowDesc desc;
  WindowState state;
  QPointer<QWidget> top;      // frame main window, sub-window or window
  QPointer<QWidget> content;  // menu bar + toolbar + body + status bar (not the frame)
  QPointer<QWidget> body;     // the controls, placed in dialog units
  QPointer<QMdiSubWindow> sub;
  QPointer<QMdiArea> mdi;     // the frame's document area
  QPointer<QMenuBar> menuBar;
  QPointer<QToolBar> toolBar;
  QPointer<QStatusBar> statusBar;
  std::vector<QPointer<QLabel>> zones;
  QString hoverText;          // the status tip shown in zone 1, if any
  QPointer<QTimer> timer;
  DialogUnits du{1, 1};
  Arrangement arranged;
  QSize bodySize;             // last size the body was laid out for
  std::map<int, Ctl> ctls;
  // The window list of the Window menu: its menu and our actions in it.
  QPointer<QMenu> windowMenu;
  std::vector<QPointer<QAction>> windowActions;
  WindowId modalTo = 0;       // the window this one blocks
  WindowId modalChild = 0;    // the window that blocks this one
  int blocked = 0;

  Ctl* ctl(int n) {
    auto it = ctls.find(n);
    return it == ctls.end() ? nullptr : &it->second;
  }
  bool isFrame() const { return desc.kind == WindowKind::Frame; }
};

}  // namespace rt::ui::qt
