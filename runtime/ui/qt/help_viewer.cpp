/*
 * Shows a local help page in one shared text browser, which later calls reuse with a new page and
 * anchor.
 */
#include "runtime/ui/qt/help_viewer.h"

#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

namespace rt::ui::qt {

void showHelpWindow(const std::string& page, const std::string& anchor, const std::string& title) {
  // Closing deletes the window and clears this pointer, so the next call builds a new one; the
  // title is set only then.
  static QPointer<QTextBrowser> viewer;
  if (!viewer) {
    viewer = new QTextBrowser;
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->setWindowTitle(QString::fromStdString(title));
    viewer->setOpenExternalLinks(true);
    viewer->resize(640, 560);
  }
  QUrl url = QUrl::fromLocalFile(QString::fromStdString(page));
  url.setFragment(QString::fromStdString(anchor));
  viewer->setSource(url);
  viewer->scrollToAnchor(QString::fromStdString(anchor));
  viewer->show();
  viewer->raise();
  viewer->activateWindow();
}

}  // namespace rt::ui::qt
