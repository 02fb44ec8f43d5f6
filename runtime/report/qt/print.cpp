/*
 * Prints a document through one QPainter on the caller's printer, and supplies a QApplication to
 * processes that have none. Painting begins at the first wanted page and ends before a successful
 * return, so the output is complete by then. Failures return false, with the reason in the
 * optional error string.
 */
#include "runtime/report/qt/print.h"

#include "runtime/report/qt/render.h"

#include <QApplication>
#include <QPageRanges>
#include <QPainter>
#include <QPrinter>

namespace rt::report {

namespace {
void setError(QString* error, const QString& text) {
  if (error) *error = text;
}
}  // namespace

bool printDocument(const Document& doc, QPrinter& printer, QString* error) {
  if (doc.pages.empty()) {
    setError(error, QStringLiteral("The report has no pages."));
    return false;
  }
  printer.setFullPage(true);  // the page model measures from the sheet's corner
  printer.setPageLayout(pageLayout(doc));
  const QPageRanges ranges = printer.pageRanges();
  const int from = printer.fromPage(), to = printer.toPage();
  // Page ranges win over from/to. From 2 with to 0 means page 2 to the last; with neither set
  // every page is wanted.
  auto wanted = [&](int n) {
    if (!ranges.isEmpty()) return ranges.contains(n);
    if (from > 0) return n >= from && (to == 0 || n <= to);
    return true;
  };
  QPainter p;
  bool first = true;
  for (const Page& page : doc.pages) {
    if (!wanted(page.number)) continue;
    if (first) {
      if (!p.begin(&printer)) {
        setError(error, QStringLiteral("Cannot print on %1.").arg(printer.printerName()));
        return false;
      }
      first = false;
    } else if (!printer.newPage()) {
      setError(error, QStringLiteral("The printer refused a new page."));
      p.end();
      return false;
    }
    paintPage(p, page, printer.resolution(), printer.resolution());
  }
  // Still true when no page was wanted, so the painter never began.
  if (first) {
    setError(error, QStringLiteral("No page of the report is in the range to print."));
    return false;
  }
  if (!p.end()) {
    setError(error, QStringLiteral("The printer did not finish the report."));
    return false;
  }
  return true;
}

OffscreenGui::OffscreenGui() {
  if (QCoreApplication::instance()) return;
  // QApplication keeps using argc and argv, so the strings are static and the array is a member
  // that outlives app_.
  static char name[] = "rt", platform[] = "-platform", offscreen[] = "offscreen";
  argv_[0] = name;
  argv_[1] = platform;
  argv_[2] = offscreen;
  argv_[3] = nullptr;
  app_ = std::make_unique<QApplication>(argc_, argv_);
}

OffscreenGui::~OffscreenGui() = default;

}  // namespace rt::report
