/*
 * Shows a report one page at a time as a rendered image in a scroll area, with buttons for paging,
 * zooming and printing. The current page, the zoom and the fit mode are the shared state: paging
 * and zooming change them and then call render(), which draws the image anew and refreshes labels
 * and buttons. While a fit mode is on, applyFit() derives the zoom from the visible area, and
 * again on show and resize; an explicit zoom switches fitting off. Printing goes to the caller's
 * printer and its outcome is emitted as a signal.
 */
#include "runtime/report/qt/preview.h"

#include "runtime/report/qt/print.h"
#include "runtime/report/qt/render.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace rt::report {

namespace {

// Must stay in ascending order: zoomIn() takes the first larger step from the front, zoomOut() the
// first smaller one from the back.
constexpr std::array<double, 10> kZoomSteps{0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0, 8.0};
constexpr double kMinZoom = 0.1, kMaxZoom = 8.0;
constexpr int kMargin = 24;  // grey border around the sheet, in pixels

QToolButton* button(QWidget* parent, const char* name, const QString& text, const QKeySequence& key) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(text);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  b->setAutoRaise(true);
  if (!key.isEmpty()) b->setShortcut(key);
  return b;
}

}  // namespace

// The window keeps the pages itself but only points to the printer, which must stay valid as long
// as printing is possible. A null printer leaves the Print button disabled.
PreviewWindow::PreviewWindow(Document doc, QPrinter* printer, QWidget* parent)
    : QDialog(parent), doc_(std::move(doc)), printer_(printer) {
  setWindowTitle(tr("Print Preview"));
  setObjectName(QStringLiteral("PrintPreview"));

  first_ = button(this, "first", tr("First"), QKeySequence(Qt::CTRL | Qt::Key_Home));
  previous_ = button(this, "previous", tr("Previous"), QKeySequence(Qt::Key_PageUp));
  pageLabel_ = new QLabel(this);
  pageLabel_->setObjectName(QStringLiteral("pageLabel"));
  next_ = button(this, "next", tr("Next"), QKeySequence(Qt::Key_PageDown));
  last_ = button(this, "last", tr("Last"), QKeySequence(Qt::CTRL | Qt::Key_End));
  zoomOut_ = button(this, "zoomOut", tr("Zoom Out"), QKeySequence::ZoomOut);
  zoomLabel_ = new QLabel(this);
  zoomLabel_->setObjectName(QStringLiteral("zoomLabel"));
  zoomIn_ = button(this, "zoomIn", tr("Zoom In"), QKeySequence::ZoomIn);
  fitWidth_ = button(this, "fitWidth", tr("Page Width"), {});
  fitPage_ = button(this, "fitPage", tr("Whole Page"), {});
  print_ = button(this, "print", tr("Print"), QKeySequence::Print);
  close_ = button(this, "close", tr("Close"), {});

  auto* bar = new QHBoxLayout;
  for (QWidget* w : {static_cast<QWidget*>(first_), static_cast<QWidget*>(previous_), static_cast<QWidget*>(pageLabel_),
                     static_cast<QWidget*>(next_), static_cast<QWidget*>(last_)})
    bar->addWidget(w);
  bar->addSpacing(16);
  for (QWidget* w : {static_cast<QWidget*>(zoomOut_), static_cast<QWidget*>(zoomLabel_), static_cast<QWidget*>(zoomIn_),
                     static_cast<QWidget*>(fitWidth_), static_cast<QWidget*>(fitPage_)})
    bar->addWidget(w);
  bar->addStretch();
  bar->addWidget(print_);
  bar->addWidget(close_);

  page_ = new QLabel;
  page_->setObjectName(QStringLiteral("page"));
  page_->setAlignment(Qt::AlignCenter);
  page_->setMargin(kMargin);
  scroll_ = new QScrollArea(this);
  scroll_->setBackgroundRole(QPalette::Dark);
  scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  // The label was made without a parent; the scroll area takes ownership of it here.
  scroll_->setWidget(page_);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(scroll_, 1);

  connect(first_, &QToolButton::clicked, this, &PreviewWindow::firstPage);
  connect(previous_, &QToolButton::clicked, this, &PreviewWindow::previousPage);
  connect(next_, &QToolButton::clicked, this, &PreviewWindow::nextPage);
  connect(last_, &QToolButton::clicked, this, &PreviewWindow::lastPage);
  connect(zoomIn_, &QToolButton::clicked, this, &PreviewWindow::zoomIn);
  connect(zoomOut_, &QToolButton::clicked, this, &PreviewWindow::zoomOut);
  connect(fitWidth_, &QToolButton::clicked, this, &PreviewWindow::fitWidth);
  connect(fitPage_, &QToolButton::clicked, this, &PreviewWindow::fitPage);
  connect(print_, &QToolButton::clicked, this, &PreviewWindow::print);
  // Accepting emits finished(), the signal previewOnDesktop() waits for.
  connect(close_, &QToolButton::clicked, this, &QDialog::accept);

  resize(900, 700);
  // The fit comes first because render() draws at whatever zoom is set; both need the widgets
  // built above.
  applyFit();
  render();
}

QSize PreviewWindow::pageImageSize() const {
  QPixmap pm = page_->pixmap();
  return pm.isNull() ? QSize() : pm.size();
}

// At least 1, since applyFit() divides by it.
double PreviewWindow::screenDpi() const { return std::max(1, logicalDpiX()); }

// Out-of-range numbers go to the nearest page: of two pages, 5 shows the second and 0 the first.
// Asking for the page already drawn changes nothing, so the scroll position is kept.
void PreviewWindow::showPage(int number) {
  number = std::clamp(number, 1, std::max(1, pageCount()));
  if (number == current_ && !page_->pixmap().isNull()) return;
  current_ = number;
  render();
  scroll_->verticalScrollBar()->setValue(0);
}

void PreviewWindow::setZoom(double zoom) {
  // Without this the next resize would replace the chosen zoom with a fitted one.
  fit_ = Fit::None;
  zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
  render();
}

// A fitted zoom may lie between steps: from 0.83 this goes to 1.0 and zoomOut() to 0.75. The small
// tolerance keeps a zoom that equals a step from selecting that step again.
void PreviewWindow::zoomIn() {
  for (double z : kZoomSteps)
    if (z > zoom_ + 1e-9) return setZoom(z);
  setZoom(kMaxZoom);
}

void PreviewWindow::zoomOut() {
  for (auto it = kZoomSteps.rbegin(); it != kZoomSteps.rend(); ++it)
    if (*it < zoom_ - 1e-9) return setZoom(*it);
  // Reached from 0.25 or below, where no smaller step is left.
  setZoom(kMinZoom);
}

void PreviewWindow::fitWidth() {
  fit_ = Fit::Width;
  applyFit();
  render();
}

void PreviewWindow::fitPage() {
  fit_ = Fit::Page;
  applyFit();
  render();
}

void PreviewWindow::applyFit() {
  if (fit_ == Fit::None) return;
  const QSize view = scroll_->viewport()->size();
  const double inchW = doc_.pageWidth() / 1000.0, inchH = doc_.pageHeight() / 1000.0;
  // Room is kept for a vertical scroll bar, which a tall page brings.
  const int bar = scroll_->verticalScrollBar()->sizeHint().width();
  // For a letter page at 96 dpi in an 880 by 640 view with a 16 pixel scroll bar, the width gives
  // (880 - 48 - 16) / 816 = 1.0 and the height (640 - 48) / 1056 = 0.56. Page width then uses 1.0,
  // whole page 0.56.
  const double byWidth = (view.width() - 2 * kMargin - bar) / (inchW * screenDpi());
  const double byHeight = (view.height() - 2 * kMargin) / (inchH * screenDpi());
  double z = fit_ == Fit::Width ? byWidth : std::min(byWidth, byHeight);
  // A view smaller than the margins gives a negative zoom, which becomes the minimum here.
  zoom_ = std::clamp(z, kMinZoom, kMaxZoom);
}

void PreviewWindow::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  if (fit_ != Fit::None) {
    double before = zoom_;
    applyFit();
    // Drawing is skipped when the fit comes out the same, as when only the width changes but the
    // height limits a whole page.
    if (std::abs(before - zoom_) > 1e-6) render();
  }
}

void PreviewWindow::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // The scroll area has its real size only once the window is shown.
  if (fit_ != Fit::None) {
    applyFit();
    render();
  }
}

void PreviewWindow::render() {
  // Page numbers start at 1, the renderer's index at 0. Zoom scales the resolution, so 1.5 on a 96
  // dpi screen draws at 144 dpi instead of stretching an image.
  QImage img = renderPage(doc_, size_t(current_ - 1), zoom_ * screenDpi());
  page_->setPixmap(QPixmap::fromImage(img));
  // The scroll area does not resize its widget, so the label has to take the new image's size
  // itself for the scroll range to match.
  page_->adjustSize();
  updateControls();
}

void PreviewWindow::updateControls() {
  const int n = pageCount();
  // An empty report reads "Page 0 of 0", although the current page never drops below 1.
  pageLabel_->setText(tr("Page %1 of %2").arg(n == 0 ? 0 : current_).arg(n));
  zoomLabel_->setText(QStringLiteral("%1%").arg(int(std::lround(zoom_ * 100))));
  first_->setEnabled(current_ > 1);
  previous_->setEnabled(current_ > 1);
  next_->setEnabled(current_ < n);
  last_->setEnabled(current_ < n);
  zoomIn_->setEnabled(zoom_ < kMaxZoom - 1e-9);
  zoomOut_->setEnabled(zoom_ > kMinZoom + 1e-9);
  print_->setEnabled(printer_ != nullptr && n > 0);
}

// Without a printer nothing is emitted; otherwise success and failure alike are reported through
// printed().
void PreviewWindow::print() {
  if (!printer_) return;
  QString error;
  bool ok = printDocument(doc_, *printer_, &error);
  emit printed(ok, error);
}

}  // namespace rt::report
