// Drawing the page model with Qt's painting alone (no widgets, no printer):
// on any painter, into an image, into a PDF file. Printing is print.h; code
// that only writes a PDF file can use ../pdf.h, which needs no Qt at all.
#pragma once

#include "runtime/report/page.h"

#include <QImage>
#include <QPageLayout>
#include <QString>

class QPainter;

namespace rt::report {

// Draws a page with the painter, whose origin is the sheet's top-left
// corner; dpiX and dpiY are the device's dots per inch.
void paintPage(QPainter& painter, const Page& page, double dpiX, double dpiY);

// The page on a white sheet at `dpi` dots per inch (index from 0).
QImage renderPage(const Document& doc, size_t index, double dpi);

// The document's paper and orientation, without margins: the page model
// measures from the sheet's corner.
QPageLayout pageLayout(const Document& doc);

// Writes every page to a PDF file. False, with the reason in *error, when
// the file cannot be written or there is no page.
bool writePdf(const Document& doc, const QString& path, QString* error = nullptr, const QString& title = {});

}  // namespace rt::report
