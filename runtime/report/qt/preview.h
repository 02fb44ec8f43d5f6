// Print preview of a report's pages: page navigation, zoom, print, close.
//
// The window owns its copy of the pages. Print sends them to the printer
// it was given (the one chosen in printer set-up); without one Print is
// disabled. Closing the window finishes the dialog (accepted).
#pragma once

#include "runtime/report/page.h"

#include <QDialog>

class QLabel;
class QPrinter;
class QScrollArea;
class QToolButton;

namespace rt::report {

class PreviewWindow : public QDialog {
  Q_OBJECT

 public:
  explicit PreviewWindow(Document doc, QPrinter* printer = nullptr, QWidget* parent = nullptr);

  const Document& document() const { return doc_; }
  int pageCount() const { return int(doc_.pages.size()); }
  int currentPage() const { return current_; }  // 1-based
  // Scale of the page against its real size on this screen (1 = 100 %).
  double zoom() const { return zoom_; }
  // The picture of the page as shown.
  QSize pageImageSize() const;

 public slots:
  void showPage(int number);  // clamped to the pages there are
  void firstPage() { showPage(1); }
  void previousPage() { showPage(current_ - 1); }
  void nextPage() { showPage(current_ + 1); }
  void lastPage() { showPage(pageCount()); }
  void setZoom(double zoom);  // clamped to 10 % .. 800 %
  void zoomIn();
  void zoomOut();
  void fitWidth();
  void fitPage();
  void print();

 signals:
  // After Print: whether the printer took the pages, and why not.
  void printed(bool ok, const QString& error);

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  enum class Fit { None, Width, Page };
  void render();
  void updateControls();
  void applyFit();
  double screenDpi() const;

  Document doc_;
  QPrinter* printer_;
  int current_ = 1;
  double zoom_ = 1.0;
  Fit fit_ = Fit::Width;

  QScrollArea* scroll_;
  QLabel* page_;
  QLabel* pageLabel_;
  QLabel* zoomLabel_;
  QToolButton *first_, *previous_, *next_, *last_, *zoomOut_, *zoomIn_, *fitWidth_, *fitPage_, *print_, *close_;
};

}  // namespace rt::report
