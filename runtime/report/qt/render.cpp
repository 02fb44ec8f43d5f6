#include "runtime/report/qt/render.h"

#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

namespace rt::report {

namespace {

// Channels are packed as 0xRRGGBB: 0xFF0000 gives red 255, green 0, blue 0; higher bits are
// ignored.
QColor toQColor(Color c) { return QColor(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)); }

QRectF toQRect(const Rect& r) { return QRectF(r.x, r.y, r.w, r.h); }

// Fonts are sized in the painter's units (thousandths of an inch) and
// drawn unhinted, so text measures the same at every zoom and on every
// device. The family is the installed one of the same metrics, the name as
// asked after it. Text is drawn without shaping: a ligature ("fi" as one
// glyph) would make "Prefix" unfindable in a PDF and is no part of a
// report's lettering.
QFont toQFont(const Font& f) {
  const std::string_view drawn = installedTypeface(f.typeface);
  QFont q;
  q.setFamilies({QString::fromUtf8(drawn.data(), qsizetype(drawn.size())), QString::fromStdString(f.typeface)});
  q.setStyleStrategy(QFont::PreferNoShaping);
  // Points to thousandths of an inch: 10 pt becomes 138.9, rounded to 139. At least 1, as Qt
  // rejects a pixel size of zero.
  q.setPixelSize(std::max(1, int(std::lround(f.size * 1000.0 / 72.0))));
  q.setWeight(QFont::Weight(std::clamp(f.weight, 100, 900)));
  q.setItalic(f.italic);
  q.setUnderline(f.underline);
  q.setStrikeOut(f.strikeout);
  q.setHintingPreference(QFont::PreferNoHinting);
  return q;
}

void drawText(QPainter& p, const PageItem& it) {
  Qt::Alignment h = it.align == Align::Right    ? Qt::AlignRight
                    : it.align == Align::Center ? Qt::AlignHCenter
                                                : Qt::AlignLeft;
  QRectF box = toQRect(it.box);
  // Saved and restored so that one item's clip does not cut the items after it.
  p.save();
  // Clipped to the item's width only: descenders may pass a tight height.
  if (it.clip)
    p.setClipRect(QRectF(box.x(), box.y() - box.height(), box.width(), 3 * box.height()), Qt::IntersectClip);
  p.setFont(toQFont(it.font));
  p.setPen(toQColor(it.font.color));
  p.drawText(box, int(h | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip), QString::fromStdString(it.text));
  p.restore();
}

void drawImage(QPainter& p, const PageItem& it) {
  QImage img(QString::fromStdString(it.text));
  if (img.isNull()) return;  // a missing picture leaves its place empty
  QRectF box = toQRect(it.box);
  // One missing side is enough to replace both: a picture 300 pixels wide at 300 dpi becomes 1000
  // units, one inch.
  if (box.width() <= 0 || box.height() <= 0) {
    // Natural size, at the picture's own resolution (96 dpi when it has none).
    double dx = img.dotsPerMeterX() > 0 ? img.dotsPerMeterX() * 0.0254 : 96;
    double dy = img.dotsPerMeterY() > 0 ? img.dotsPerMeterY() * 0.0254 : 96;
    box.setSize(QSizeF(img.width() * 1000.0 / dx, img.height() * 1000.0 / dy));
  }
  p.drawImage(box, img);
}

void setError(QString* error, const QString& text) {
  if (error) *error = text;
}

}  // namespace

QPageLayout pageLayout(const Document& doc) {
  QPageSize size(QSizeF(doc.paper.width / 1000.0, doc.paper.height / 1000.0), QPageSize::Inch);
  return QPageLayout(size, doc.orientation == Orientation::Portrait ? QPageLayout::Portrait : QPageLayout::Landscape,
                     QMarginsF(0, 0, 0, 0));
}

void paintPage(QPainter& p, const Page& page, double dpiX, double dpiY) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  // At 100 dpi a position of 1000 lands on pixel 100. The restore at the end undoes this; left in
  // place it would multiply up from page to page, since PDF and printer output use one painter
  // throughout.
  p.scale(dpiX / 1000.0, dpiY / 1000.0);
  for (const PageItem& it : page.items) {
    switch (it.kind) {
      case PageItem::Kind::Text:
        drawText(p, it);
        break;
      case PageItem::Kind::Line: {
        // A width of 0 gives Qt's hairline, one device pixel at any scale, whereas a box of width
        // 0 gets no outline. The flat cap ends the line at its end points instead of half a width
        // beyond.
        QPen pen(toQColor(it.color), std::max(0, it.lineWidth));
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        p.drawLine(QPointF(it.box.x, it.box.y), QPointF(it.box.right(), it.box.bottom()));
        break;
      }
      case PageItem::Kind::Box: {
        QPen pen(toQColor(it.color), std::max(0, it.lineWidth));
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(it.lineWidth > 0 ? pen : QPen(Qt::NoPen));
        p.setBrush(it.fill ? QBrush(toQColor(*it.fill)) : QBrush(Qt::NoBrush));
        p.drawRect(toQRect(it.box));
        p.setBrush(Qt::NoBrush);
        break;
      }
      case PageItem::Kind::Image:
        drawImage(p, it);
        break;
    }
  }
  p.restore();
}

QImage renderPage(const Document& doc, size_t index, double dpi) {
  int w = std::max(1, int(std::lround(doc.pageWidth() * dpi / 1000.0)));
  int h = std::max(1, int(std::lround(doc.pageHeight() * dpi / 1000.0)));
  QImage img(w, h, QImage::Format_RGB32);
  img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
  img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
  img.fill(Qt::white);
  // An index past the end leaves the sheet blank, which is what the preview shows for an empty
  // document. The block ends the painter before the image is returned.
  if (index < doc.pages.size()) {
    QPainter p(&img);
    paintPage(p, doc.pages[index], dpi, dpi);
  }
  return img;
}

bool writePdf(const Document& doc, const QString& path, QString* error, const QString& title) {
  if (doc.pages.empty()) {
    setError(error, QStringLiteral("The report has no pages."));
    return false;
  }
  QPdfWriter writer(path);
  constexpr int kDpi = 1200;
  writer.setResolution(kDpi);
  writer.setPageLayout(pageLayout(doc));
  if (!title.isEmpty()) writer.setTitle(title);
  QPainter p;
  if (!p.begin(&writer)) {
    setError(error, QStringLiteral("Cannot write the file %1.").arg(path));
    return false;
  }
  for (size_t i = 0; i < doc.pages.size(); ++i) {
    if (i > 0) writer.newPage();
    paintPage(p, doc.pages[i], kDpi, kDpi);
  }
  if (!p.end()) {
    setError(error, QStringLiteral("Cannot finish the file %1.").arg(path));
    return false;
  }
  return true;
}

}  // namespace rt::report
