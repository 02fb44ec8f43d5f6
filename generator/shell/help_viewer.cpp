/*
 * Shows the help page in one reusable browser window, loading the page's local URL with the anchor
 * as its fragment.
 */
#include "generator/shell/help_viewer.h"

#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

namespace mvek {

void helpViewerWindow(const std::string& page, const std::string& anchor) {
  // Closing deletes the window and QPointer then reads null, so the next call builds a new one.
  static QPointer<QTextBrowser> viewer;
  if (!viewer) {
    viewer = new QTextBrowser;
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->setWindowTitle("mvek Help");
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

}  // namespace mvek
