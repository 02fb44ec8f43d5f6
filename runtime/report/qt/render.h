// Drawing the page model with Qt: on any painter, into an image, into a
// PDF file and onto a printer.
#pragma once

#include "runtime/report/page.h"

#include <QImage>
#include <QString>

#include <memory>

class QApplication;
class QPainter;
class QPrinter;

namespace rt::report {

// Draws a page with the painter, whose origin is the sheet's top-left
// corner; dpiX and dpiY are the device's dots per inch.
void paintPage(QPainter& painter, const Page& page, double dpiX, double dpiY);

// The page on a white sheet at `dpi` dots per inch (index from 0).
QImage renderPage(const Document& doc, size_t index, double dpi);

// Writes every page to a PDF file. False, with the reason in *error, when
// the file cannot be written or there is no page.
bool writePdf(const Document& doc, const QString& path, QString* error = nullptr, const QString& title = {});

// Prints on the printer as it was set up (its page range, when it has one,
// is honoured); paper and orientation come from the document.
bool printDocument(const Document& doc, QPrinter& printer, QString* error = nullptr);

// Makes sure a Qt application object exists, so command-line jobs and tests
// can write PDFs with no display: when there is none it creates one on the
// offscreen platform for its own lifetime. When one exists it does nothing.
class OffscreenGui {
 public:
  OffscreenGui();
  ~OffscreenGui();
  OffscreenGui(const OffscreenGui&) = delete;
  OffscreenGui& operator=(const OffscreenGui&) = delete;

 private:
  int argc_ = 3;
  char* argv_[4];
  std::unique_ptr<QApplication> app_;
};

}  // namespace rt::report
