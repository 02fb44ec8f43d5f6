/*
 * Converts the runtime's Font to a QFont and back, where an empty typeface or a size of 0 or less
 * keeps the base font's value.
 */
#include "runtime/ui/qt/qt_font.h"

#include "runtime/report/font.h"

#include <QStringList>

#include <algorithm>

namespace rt::ui::qt {

QFont toQFont(const Font& f, const QFont& base) {
  QFont q = base;
  if (!f.typeface.empty()) {
    // The installed face of the same metrics first (the reports' table),
    // then the name as asked.
    const std::string_view drawn = rt::report::installedTypeface(f.typeface);
    q.setFamilies(QStringList{QString::fromUtf8(drawn.data(), qsizetype(drawn.size())), QString::fromStdString(f.typeface)});
  }
  if (f.size > 0) q.setPointSize(f.size);
  // Weight has no "keep the base" value: 0 becomes 100 and 950 becomes 900.
  q.setWeight(QFont::Weight(std::clamp(f.weight, 100, 900)));
  q.setItalic(f.italic);
  q.setUnderline(f.underline);
  q.setStrikeOut(f.strikeout);
  return q;
}

Font fromQFont(const QFont& q, Colour colour) {
  Font f;
  f.typeface = q.family().toStdString();
  // pointSize is -1 for a font sized in pixels; it is stored as 0, which toQFont skips.
  f.size = q.pointSize() > 0 ? q.pointSize() : 0;
  f.weight = q.weight();
  f.italic = q.italic();
  f.underline = q.underline();
  f.strikeout = q.strikeOut();
  f.colour = colour;
  return f;
}

}  // namespace rt::ui::qt
