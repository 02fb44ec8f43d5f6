// The spec editor on the desktop backend (offscreen), inside mvek's frame at
// the frame's first size, with a spec loaded from the spec files: what a
// person sees on each tab, and the keyboard.
//
// MVEK_SCREENSHOT_DIR=docs saves a picture of the frame for every tab and
// for the defaults and total level windows.
#include "runtime/ui/qt/desktop_testing.h"
#include "generator/codegen/field_layout.h"
#include "generator/shell/frame.h"
#include "generator/specs/editor.h"
#include "generator/specs/editor_dialogs.h"
#include "generator/specs/editor_fixture.h"
#include "generator/specs/persistence.h"
#include "generator/specs/setup.h"
#include "generator/store/in_temp_dir.h"
#include "runtime/ui/frame.h"
#include "runtime/ui/qt/qt_backend.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace mvek {
namespace {

using namespace rt::ui;

class EditorDesktop : public rt::ui::qt::testing::WithApplication {
 protected:
  void SetUp() override {
    setBackend(&backend_);
    RM = VekMasterRec{};
    SETUP = VekSetupRec{};
    GenerateCount = 0;
    installFieldLayoutRules();
    editortest::importSampleDictionary();
    ids_ = editorWindow(model_);
    ids_.numberControls();
  }
  void TearDown() override {
    endAllThreads();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setBackend(nullptr);
    setFieldLayoutRules(nullptr);
  }

  bool until(const std::function<bool()>& cond, int ms = 5000) {
    return rt::ui::qt::testing::runUntil(backend_, cond, ms);
  }
  void pause(int ms = 150) { until([] { return false; }, ms); }

  QMdiSubWindow* child(const QString& title) {
    for (QMdiSubWindow* s : backend_.mdiArea()->subWindowList())
      if (s->windowTitle() == title) return s;
    return nullptr;
  }

  // The frame as it first opens, and the editor in it on the order-lines
  // spec, saved and loaded back from the spec files.
  void openEditor() {
    start([] {
      Window f(mainFrame());
      f.open();
      frameOpened(f);
      while (auto e = f.accept()) frameEvent(f, e);
    });
    ASSERT_TRUE(until([&] { return backend_.frameWindow() != nullptr; }));
    start([this] {
      {
        createMissingSpecFiles();
        MetafileSet meta;
        if (!meta.open()) return;
        SpecModel built;
        editortest::orderLinesSpec(built, meta.files());
        saveSpec(built);
        MetaFiles mf = meta.files();
        model_.hdr().ReportId = "ORDLINES";
        loadSpec(model_, &mf);
      }
      editReportSpec(model_);
    }, 25000);
    ASSERT_TRUE(until([&] { return (editor_ = child(kEditorTitle)) != nullptr; }));
    pause();
    for (WindowId id = 1; id < 100 && !editorId_; ++id)
      if (backend_.windowWidget(id) == editor_) editorId_ = id;
    ASSERT_NE(editorId_, 0);
  }

  QWidget* widget(const char* control) { return backend_.controlWidget(editorId_, ids_.find(control)->number); }

  void screenshot(const char* name) {
    const char* dir = std::getenv("MVEK_SCREENSHOT_DIR");
    if (!dir) return;
    pause();
    backend_.frameWindow()->grab().save(QString(dir) + "/" + name);
  }

  static std::string describe(QWidget* w) {
    QString t;
    if (auto* l = qobject_cast<QLabel*>(w)) t = l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) t = b->text();
    return std::string(w->metaObject()->className()) + " \"" + t.toStdString() + "\"";
  }

  // What a person would call untidy on the tab shown: a control outside the
  // window, a caption cut short, or two controls over each other.
  void expectTidy(const QString& tab) {
    auto* sheet = qobject_cast<QTabWidget*>(widget("?CurrentTab"));
    expectTidy(tab, sheet->parentWidget(), sheet);
  }
  void expectTidy(const QString& tab, QWidget* body, QTabWidget* sheet = nullptr) {
    // The tab's controls lie on its page, the button row below the sheet.
    const QRect page = sheet ? QRect(sheet->currentWidget()->mapTo(body, QPoint(0, 0)), sheet->currentWidget()->size())
                             : body->rect();
    std::vector<QWidget*> shown;
    for (QObject* o : body->children()) {
      auto* w = qobject_cast<QWidget*>(o);
      if (!w || !w->isVisible()) continue;
      EXPECT_TRUE(body->rect().contains(w->geometry())) << tab.toStdString() << ": outside the window";
      if (sheet && w != sheet && w->y() < sheet->geometry().bottom()) {
        EXPECT_TRUE(page.contains(w->geometry())) << tab.toStdString() << ": " << describe(w) << " off the page";
      }
      QString caption;
      if (auto* l = qobject_cast<QLabel*>(w)) caption = l->text();
      if (auto* b = qobject_cast<QAbstractButton*>(w)) caption = b->text();
      // A button's own hint asks for a minimum width; its text is what must fit.
      const int needs = qobject_cast<QPushButton*>(w) ? w->fontMetrics().horizontalAdvance(caption) + 6
                                                      : w->sizeHint().width();
      if (!caption.isEmpty() && !qobject_cast<QGroupBox*>(w)) {
        EXPECT_GE(w->width(), needs) << tab.toStdString() << ": \"" << caption.toStdString() << "\" cut";
      }
      if (!qobject_cast<QGroupBox*>(w) && !qobject_cast<QTabWidget*>(w)) shown.push_back(w);
    }
    for (size_t i = 0; i < shown.size(); ++i)
      for (size_t j = i + 1; j < shown.size(); ++j)
        // Dialog units round to pixels: a pixel shared at an edge is no overlap.
        EXPECT_FALSE(shown[i]->geometry().adjusted(1, 1, -1, -1).intersects(shown[j]->geometry().adjusted(1, 1, -1, -1)))
            << tab.toStdString() << ": " << describe(shown[i]) << " over " << describe(shown[j]);
  }

  // A dialog of its own, by title.
  QWidget* dialog(const char* title) {
    QWidget* found = nullptr;
    until([&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == title) found = w;
      return found != nullptr;
    });
    return found;
  }
  void press(const char* control) {
    QTest::mouseClick(qobject_cast<QAbstractButton*>(widget(control)), Qt::LeftButton);
  }
  // A dialog whole and tidy, pictured, then left with its Cancel button.
  void checkDialog(const char* title, const char* picture) {
    QWidget* d = dialog(title);
    ASSERT_TRUE(d) << title;
    pause();
    QWidget* body = d->findChild<QLineEdit*>()->parentWidget();
    expectTidy(title, body);
    if (const char* dir = std::getenv("MVEK_SCREENSHOT_DIR")) d->grab().save(QString(dir) + "/" + picture);
    for (auto* b : d->findChildren<QPushButton*>())
      if (b->text() == "Cancel") QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_TRUE(until([&] { return !d->isVisible(); })) << title;
  }

  rt::ui::qt::QtBackend backend_;
  fixture::InTempDir dir_;
  SpecModel model_;
  WindowDesc ids_;  // the editor's controls, numbered as the window numbers them
  QMdiSubWindow* editor_ = nullptr;
  WindowId editorId_ = 0;
};
TEST_F(EditorDesktop, EveryTabIsWholeAndTidyAtTheFramesFirstSize) {
  openEditor();
  ASSERT_TRUE(editor_);
  const QRect area = backend_.mdiArea()->viewport()->rect();
  EXPECT_TRUE(area.contains(editor_->geometry())) << "the editor does not fit the frame";
  auto* sheet = qobject_cast<QTabWidget*>(widget("?CurrentTab"));
  ASSERT_TRUE(sheet);
  ASSERT_EQ(sheet->count(), 8);
  const char* files[] = {"mvek-editor-1-main-file.png", "mvek-editor-2-other-files.png",
                         "mvek-editor-3-select-fields.png", "mvek-editor-4-sort-totals.png",
                         "mvek-editor-5-summary.png", "mvek-editor-6-index-limits-filters.png",
                         "mvek-editor-7-physical.png", "mvek-editor-8-misc.png"};
  for (int i = 0; i < sheet->count(); ++i) {
    sheet->setCurrentIndex(i);
    pause(100);
    expectTidy(sheet->tabText(i));
    screenshot(files[i]);
  }
  // The defaults window and the total level window.
  press("?SetupButton");
  checkDialog(kDefaultsTitle, "mvek-editor-defaults-window.png");
  sheet->setCurrentIndex(3);
  pause(50);
  press("?AddTotalLevelButton");
  checkDialog(kTotalLevelTitle, "mvek-editor-total-level-window.png");

  // The lists show the loaded spec.
  auto* selected = qobject_cast<QTreeView*>(widget("?SelectedFieldsList"));
  ASSERT_TRUE(selected);
  EXPECT_EQ(selected->model()->rowCount(), 6);
}

// On every tab the Tab key reaches each control a person can use there, and
// nothing of the other tabs.
TEST_F(EditorDesktop, TabKeyReachesEveryControlOfEachTab) {
  openEditor();
  auto* sheet = qobject_cast<QTabWidget*>(widget("?CurrentTab"));
  QWidget* body = sheet->parentWidget();
  for (int i = 0; i < sheet->count(); ++i) {
    sheet->setCurrentIndex(i);
    pause(50);
    std::set<QWidget*> want;
    for (QObject* o : body->children())
      if (auto* w = qobject_cast<QWidget*>(o);
          w && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !qobject_cast<QRadioButton*>(w))
        want.insert(w);
    EXPECT_GE(want.size(), 12u) << sheet->tabText(i).toStdString();  // its own controls and the button row
    sheet->setFocus();
    std::set<QWidget*> reached;
    for (size_t n = 0; n < 2 * want.size() + 4; ++n) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* f = QApplication::focusWidget();
      ASSERT_TRUE(f);
      EXPECT_TRUE(f->isVisible()) << sheet->tabText(i).toStdString() << ": focus on a hidden control";
      // A list's focus may sit on its viewport.
      while (f && f->parentWidget() != body && f->parentWidget()) f = f->parentWidget();
      reached.insert(f);
    }
    for (QWidget* w : want)
      EXPECT_TRUE(reached.count(w)) << sheet->tabText(i).toStdString() << ": " << describe(w) << " not reached";
  }
}

TEST_F(EditorDesktop, KeyboardTabsThroughTheControlsAndEscapeCloses) {
  openEditor();
  widget("?RM:ReportId")->setFocus();
  pause(50);
  std::vector<QWidget*> order;
  for (const char* c : {"?RM:Application", "?RM:MainFile", "?SelectFileButton", "?RM:ReportTitle", "?RM:Description",
                        "?RM:ReportFormat", "?RM:SourceFid1", "?RM:SourceFid2", "?ClearButton"})
    order.push_back(widget(c));
  for (size_t i = 0; i < order.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    pause(20);
    EXPECT_EQ(QApplication::focusWidget(), order[i]) << "tab stop " << i + 1;
  }

  // Enter on an available field selects it.
  auto* sheet = qobject_cast<QTabWidget*>(widget("?CurrentTab"));
  sheet->setCurrentIndex(2);
  pause(50);
  auto* available = qobject_cast<QTreeView*>(widget("?AvailableFieldsList"));
  available->setFocus();
  available->setCurrentIndex(available->model()->index(2, 0));
  QTest::keyClick(available, Qt::Key_Return);
  EXPECT_TRUE(until([&] { return model_.SelectedFieldsQ.records() == 7; }));

  // The save window: Enter in its entry presses OK; Escape in the editor closes it.
  press("?SaveReportSpecButton");
  QWidget* save = dialog(kSaveTitle);
  ASSERT_TRUE(save);
  auto* id = save->findChild<QLineEdit*>();
  ASSERT_TRUE(id);
  id->setFocus();
  id->selectAll();
  QTest::keyClicks(id, "BYKEYBOARD");
  QTest::keyClick(id, Qt::Key_Return);
  // The spec exists under no such ID yet: it is saved without a question.
  EXPECT_TRUE(until([&] { return model_.hdr().ReportId == "BYKEYBOARD"; }));
  EXPECT_TRUE(until([&] { return !save->isVisible(); }));

  widget("?RM:ReportId")->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_TRUE(until([&] { return child(kEditorTitle) == nullptr; }));
}

}  // namespace
}  // namespace mvek
