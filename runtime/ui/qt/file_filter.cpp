/*
 * Turns a '|' separated pattern string into the list of filters a Qt file dialog takes. The string
 * is cut into fields, which are read as pairs of name and patterns, and patternList rewrites each
 * pattern field with spaces in place of semicolons.
 */
#include "runtime/ui/qt/file_filter.h"

namespace rt::ui::qt {
namespace {
QString patternList(QString p) {
  QStringList parts = p.split(QChar(';'), Qt::SkipEmptyParts);
  for (auto& part : parts) part = part.trimmed();
  parts.removeAll(QString());
  return parts.join(QChar(' '));
}
}  // namespace

QStringList nameFilters(std::string_view patterns) {
  // Empty fields are kept, so names and patterns stay paired; an empty string gives one empty
  // field and thus no filters.
  QStringList fields = QString::fromUtf8(patterns.data(), qsizetype(patterns.size())).split(QChar('|'));
  QStringList out;
  if (fields.size() == 1) {
    QString p = patternList(fields[0]);
    if (!p.isEmpty()) out << p;
    return out;
  }
  for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
    QString pats = patternList(fields[i + 1]);
    if (pats.isEmpty()) continue;
    QString name = fields[i].trimmed();
    QString shown = QStringLiteral("(") + pats + QChar(')');
    if (name.isEmpty()) out << pats;
    else if (name.endsWith(shown)) out << name;  // the name already shows its patterns
    else out << name + QChar(' ') + shown;
  }
  // A trailing pattern without a name.
  if (fields.size() % 2 == 1) {
    QString p = patternList(fields.back());
    if (!p.isEmpty()) out << p;
  }
  return out;
}

}  // namespace rt::ui::qt
