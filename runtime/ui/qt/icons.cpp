/*
 * Turns picture file names into icons, pixmaps and cursors. iconFor and pictureFor first try to
 * read a real file and then look the name up in kTable, whose entries lead either to a drawing
 * function or to a standard picture of the Qt style. render scales the painter before it calls a
 * drawing function, so the same function serves several pixel sizes. Nothing is cached here: each
 * call reads or paints its picture again.
 */
#include "runtime/ui/qt/icons.h"

#include <QApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace rt::ui::qt {
namespace {

// Artwork is drawn on a 32 x 32 grid and rendered at the usual icon sizes.
using Draw = void (*)(QPainter&);

const QColor kInk(40, 40, 48);
const QColor kBlue(38, 92, 170);
const QColor kGreen(34, 139, 60);
const QColor kRed(200, 40, 40);
const QColor kPaper(250, 250, 244);

// Sets only the pen. The brush stays as it was, so a shape that is to be filled, or left open, has
// to set the brush itself.
void pen(QPainter& p, QColor c, qreal w) {
  p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// The outline is a darker shade of the fill: darker(140) divides the brightness by 1.4. Pen and
// brush stay set afterwards, so whatever is drawn next must choose its own.
void triangle(QPainter& p, QPointF a, QPointF b, QPointF c, QColor fill) {
  QPainterPath path;
  path.moveTo(a);
  path.lineTo(b);
  path.lineTo(c);
  path.closeSubpath();
  pen(p, fill.darker(140), 1.2);
  p.setBrush(fill);
  p.drawPath(path);
}

void bar(QPainter& p, qreal x, qreal y, qreal w, qreal h, QColor fill) {
  pen(p, fill.darker(140), 1.2);
  p.setBrush(fill);
  p.drawRect(QRectF(x, y, w, h));
}

// Tape-deck style navigation: bars and triangles.
void vcrFirst(QPainter& p) {
  bar(p, 5, 7, 4, 18, kBlue);
  triangle(p, {10, 16}, {20, 7}, {20, 25}, kBlue);
  // This triangle starts at x = 18 while the one before it ends at 20; it is painted over that
  // edge and the two read as one double arrow.
  triangle(p, {18, 16}, {28, 7}, {28, 25}, kBlue);
}
void vcrPrior(QPainter& p) {
  triangle(p, {4, 16}, {16, 7}, {16, 25}, kBlue);
  triangle(p, {15, 16}, {27, 7}, {27, 25}, kBlue);
}
void vcrUp(QPainter& p) { triangle(p, {16, 7}, {27, 23}, {5, 23}, kBlue); }
void vcrDown(QPainter& p) { triangle(p, {5, 9}, {27, 9}, {16, 25}, kBlue); }
void vcrNext(QPainter& p) {
  triangle(p, {5, 7}, {17, 16}, {5, 25}, kBlue);
  triangle(p, {16, 7}, {28, 16}, {16, 25}, kBlue);
}
void vcrLast(QPainter& p) {
  triangle(p, {4, 7}, {14, 16}, {4, 25}, kBlue);
  triangle(p, {12, 7}, {22, 16}, {12, 25}, kBlue);
  bar(p, 23, 7, 4, 18, kBlue);
}

// The handle follows from the lens: it runs along the diagonal from 0.75 r to 1.9 r off the
// centre. For find that ends at 13 + 8 * 1.9 = 28.2, and half of the 5 wide stroke still fits into
// the 32 of the grid.
void magnifier(QPainter& p, qreal cx, qreal cy, qreal r) {
  pen(p, kInk, 3);
  p.setBrush(QColor(200, 225, 250));
  p.drawEllipse(QPointF(cx, cy), r, r);
  pen(p, QColor(120, 80, 40), 5);
  p.drawLine(QPointF(cx + r * 0.75, cy + r * 0.75), QPointF(cx + r * 1.9, cy + r * 1.9));
}
void find(QPainter& p) { magnifier(p, 13, 13, 8); }

void checkMark(QPainter& p) {
  pen(p, kGreen, 5);
  p.setBrush(Qt::NoBrush);
  p.drawPolyline(QPolygonF({{5, 17}, {13, 25}, {27, 7}}));
}

void page(QPainter& p, QRectF r) {
  pen(p, kInk, 1.5);
  p.setBrush(kPaper);
  p.drawRect(r);
}
// The lines start 5 below the top edge and are 4 apart. Nothing clips them, so the caller picks an
// n that fits: four lines in a page 24 high end at 5 + 3 * 4 = 17.
void pageLines(QPainter& p, QRectF r, int n) {
  pen(p, QColor(150, 150, 160), 1.5);
  for (int i = 0; i < n; ++i) {
    qreal y = r.top() + 5 + i * 4;
    p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
  }
}
void insert(QPainter& p) {
  QRectF r(4, 3, 18, 24);
  page(p, r);
  pageLines(p, r, 4);
  pen(p, kGreen, 4.5);
  // The plus is centred on (23, 22), over the right edge of the page at x = 22, so it has to be
  // drawn after the page.
  p.drawLine(QPointF(23, 15), QPointF(23, 29));
  p.drawLine(QPointF(16, 22), QPointF(30, 22));
}
void pencil(QPainter& p) {
  QPainterPath body;
  body.moveTo(8, 28);
  body.lineTo(9, 21);
  body.lineTo(24, 6);
  body.lineTo(30, 12);
  body.lineTo(15, 27);
  body.closeSubpath();
  pen(p, kInk, 1.5);
  p.setBrush(QColor(240, 190, 60));
  p.drawPath(body);
  p.setBrush(QColor(230, 120, 120));
  // This piece covers the upper end of the body and shares its corners (24, 6) and (30, 12); a
  // change to the body must be repeated here. It also still uses the pen set for the body.
  QPainterPath tip;
  tip.moveTo(24, 6);
  tip.lineTo(30, 12);
  tip.lineTo(27, 15);
  tip.lineTo(21, 9);
  tip.closeSubpath();
  p.drawPath(tip);
}
void edit(QPainter& p) {
  QRectF r(2, 3, 18, 24);
  page(p, r);
  pageLines(p, r, 4);
  pencil(p);
}
void cross(QPainter& p) {
  pen(p, kRed, 5);
  p.drawLine(QPointF(7, 7), QPointF(25, 25));
  p.drawLine(QPointF(25, 7), QPointF(7, 25));
}
void ditto(QPainter& p) {
  // Two raised commas: "same as above".
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  for (qreal x : {8.0, 19.0}) {
    p.drawEllipse(QPointF(x, 11), 4.5, 4.5);
    QPainterPath tail;
    tail.moveTo(x + 1, 13);
    tail.lineTo(x + 4.5, 12);
    tail.lineTo(x - 1, 23);
    tail.closeSubpath();
    p.drawPath(tail);
  }
}
void help(QPainter& p) {
  pen(p, kBlue.darker(130), 1.5);
  p.setBrush(kBlue);
  p.drawEllipse(QPointF(16, 16), 13, 13);
  QFont f = QApplication::font();
  // The size is in pixels, not points, so the character scales with the grid and does not depend
  // on the screen's resolution.
  f.setPixelSize(22);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("?"));
}
void exits(QPainter& p) {
  // An open door with an arrow leaving it.
  bar(p, 3, 3, 16, 26, QColor(150, 100, 60));
  pen(p, kInk, 1.5);
  p.setBrush(QColor(90, 60, 30));
  p.drawPolygon(QPolygonF({{3, 3}, {12, 6}, {12, 31}, {3, 29}}));
  pen(p, kRed, 3.5);
  p.drawLine(QPointF(15, 16), QPointF(29, 16));
  p.drawPolyline(QPolygonF({{24, 11}, {29, 16}, {24, 21}}));
}
void books(QPainter& p) {
  const QColor colours[] = {kRed, kBlue, kGreen};
  // Each book starts 2 lower and is 2 shorter than the one before, so all three stand on the same
  // line: 5 + 24, 7 + 22 and 9 + 20 are all 29.
  for (int i = 0; i < 3; ++i) bar(p, 4 + i * 8, 5 + i * 2, 7, 24 - i * 2, colours[i]);
  pen(p, kInk, 1.5);
  p.drawLine(QPointF(2, 29.5), QPointF(30, 29.5));
}
void productBox(QPainter& p) {
  pen(p, kInk, 1.5);
  p.setBrush(QColor(215, 170, 110));
  // The three faces meet in (16, 17) and get darker from top to left to right, which gives the box
  // its depth.
  p.drawPolygon(QPolygonF({{4, 11}, {16, 5}, {28, 11}, {16, 17}}));
  p.setBrush(QColor(190, 140, 80));
  p.drawPolygon(QPolygonF({{4, 11}, {16, 17}, {16, 29}, {4, 23}}));
  p.setBrush(QColor(165, 115, 60));
  p.drawPolygon(QPolygonF({{28, 11}, {16, 17}, {16, 29}, {28, 23}}));
}
void person(QPainter& p) {
  pen(p, kInk, 1.5);
  p.setBrush(QColor(240, 200, 160));
  p.drawEllipse(QPointF(16, 10), 6, 6.5);
  p.setBrush(kBlue);
  QPainterPath body;
  body.moveTo(4, 30);
  body.cubicTo(4, 18, 28, 18, 28, 30);
  body.closeSubpath();
  p.drawPath(body);
}
void note(QPainter& p) {
  QRectF r(6, 5, 20, 25);
  page(p, r);
  pageLines(p, r, 5);
  pen(p, kInk, 2);
  for (qreal x : {10.0, 16.0, 22.0}) p.drawLine(QPointF(x, 2), QPointF(x, 8));
}
void disk(QPainter& p) {
  bar(p, 4, 4, 24, 24, kBlue);
  bar(p, 9, 4, 14, 9, QColor(220, 220, 225));
  bar(p, 8, 17, 16, 11, kPaper);
}
void flag(QPainter& p) {
  QRectF r(3, 7, 26, 18);
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 7; ++i) {
    p.setBrush(i % 2 ? Qt::white : kRed);
    // A stripe is 18 / 7 high, which is not a whole number. The extra 0.2 lets it reach under the
    // next stripe, so no gap shows between them.
    p.drawRect(QRectF(r.left(), r.top() + i * r.height() / 7, r.width(), r.height() / 7 + 0.2));
  }
  p.setBrush(kBlue.darker(120));
  p.drawRect(QRectF(r.left(), r.top(), 11, 10));
  pen(p, kInk, 1);
  p.setBrush(Qt::NoBrush);
  p.drawRect(r);
}
void invoice(QPainter& p) {
  QRectF r(5, 3, 22, 26);
  page(p, r);
  pageLines(p, r, 2);
  QFont f = QApplication::font();
  f.setPixelSize(14);
  f.setBold(true);
  p.setFont(f);
  p.setPen(kGreen);
  p.drawText(QRectF(5, 12, 22, 17), Qt::AlignCenter, QStringLiteral("$"));
}
void star(QPainter& p) {
  QPolygonF s;
  // Ten points, 36 degrees apart, alternate between the outer radius 13 and the inner 5.5. The -90
  // puts the first one at the top, as y grows downwards: i = 0 gives (16, 17 - 13) = (16, 4).
  for (int i = 0; i < 10; ++i) {
    qreal r = i % 2 ? 5.5 : 13;
    qreal a = (i * 36 - 90) * 3.14159265 / 180;
    s << QPointF(16 + r * std::cos(a), 17 + r * std::sin(a));
  }
  pen(p, QColor(170, 120, 0), 1.5);
  p.setBrush(QColor(250, 200, 40));
  p.drawPolygon(s);
}
void queryForm(QPainter& p) {
  QRectF r(3, 3, 20, 24);
  page(p, r);
  pageLines(p, r, 4);
  magnifier(p, 20, 19, 6);
}
void queryLoad(QPainter& p) {
  QRectF r(3, 3, 20, 24);
  page(p, r);
  pageLines(p, r, 4);
  pen(p, kGreen, 3.5);
  p.drawLine(QPointF(24, 8), QPointF(24, 26));
  p.drawPolyline(QPolygonF({{18, 20}, {24, 26}, {30, 20}}));
}
// The application's own emblem: an order slip over a box.
void programIcon(QPainter& p) {
  productBox(p);
  QRectF r(14, 2, 16, 20);
  page(p, r);
  pageLines(p, r, 3);
}
// A quiet lattice that tiles without seams.
void wallpaper(QPainter& p) {
  p.fillRect(QRectF(0, 0, 32, 32), QColor(52, 86, 122));
  pen(p, QColor(64, 100, 138), 1);
  // The four lines join the middles of the tile's edges, so each one meets a line of the
  // neighbouring tile there. Moving an end point off the middle breaks the lattice.
  p.drawLine(QPointF(0, 16), QPointF(16, 0));
  p.drawLine(QPointF(16, 32), QPointF(32, 16));
  p.drawLine(QPointF(0, 16), QPointF(16, 32));
  p.drawLine(QPointF(16, 0), QPointF(32, 16));
}

// One of two sources gives the picture: draw when it is set, otherwise standard. The name must
// have the form canonical produces, or lookup cannot find the entry.
struct Entry {
  std::string_view name;  // upper case, no '~'
  Draw draw;
  QStyle::StandardPixmap standard;
};
// Filler for entries with a draw function. It is not passed to the style, since iconFor and
// pictureFor test draw first.
constexpr QStyle::StandardPixmap kNone = QStyle::SP_CustomBase;

// The one mapping from the names the programs use to our artwork.
const Entry kTable[] = {
    {"VCRFIRST.ICO", vcrFirst, kNone},
    {"VCRPRIOR.ICO", vcrPrior, kNone},
    {"VCRUP.ICO", vcrUp, kNone},
    {"FIND.ICO", find, kNone},
    {"VCRDOWN.ICO", vcrDown, kNone},
    {"VCRNEXT.ICO", vcrNext, kNone},
    {"VCRLAST.ICO", vcrLast, kNone},
    {"MARK.ICO", checkMark, kNone},
    {"INSERT.ICO", insert, kNone},
    {"EDIT.ICO", edit, kNone},
    {"DELETE.ICO", cross, kNone},
    {"DITTO.ICO", ditto, kNone},
    {"HELP.ICO", help, kNone},
    {"EXITS.ICO", exits, kNone},
    {"BOOKS.ICO", books, kNone},
    {"FLOW04.ICO", productBox, kNone},
    {"CUSTOMER.ICO", person, kNone},
    {"NOTE14.ICO", note, kNone},
    {"DISK12.ICO", disk, kNone},
    {"USA1.ICO", flag, kNone},
    {"ORDER.ICO", programIcon, kNone},
    {"INVOICE.ICO", invoice, kNone},
    {"STAR1.ICO", star, kNone},
    {"QKQBE.ICO", queryForm, kNone},
    {"QKLOAD.ICO", queryLoad, kNone},
    {"FILE.ICO", nullptr, QStyle::SP_FileIcon},
    {"FOLDER.ICO", nullptr, QStyle::SP_DirIcon},
    {"INVOICE.BMP", wallpaper, kNone},
};

// Brings a name into the form the table uses. The marker is removed while it is still the first
// character, then the directory, then the letters go to upper case: "~Order.ico" becomes
// "ORDER.ICO".
std::string canonical(std::string_view file) {
  std::string s(file);
  if (!s.empty() && s[0] == '~') s.erase(0, 1);
  // Only the base name counts: "C:\ICONS\EDIT.ICO" is still EDIT.ICO.
  auto slash = s.find_last_of("/\\");
  if (slash != std::string::npos) s.erase(0, slash + 1);
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return s;
}

// The result points into kTable and stays valid for the whole run; it is null for an unknown name.
const Entry* lookup(std::string_view file) {
  std::string key = canonical(file);
  for (const auto& e : kTable)
    if (e.name == key) return &e;
  return nullptr;
}

QPixmap render(Draw draw, int size) {
  QPixmap pm(size, size);
  // A new pixmap has undefined contents, so it must be cleared before anything is painted on it.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // For size 16 the factor is 0.5, so the grid's corner (32, 32) lands on (16, 16).
  p.scale(size / 32.0, size / 32.0);
  draw(p);
  return pm;
}

// A real file: only names without the resource marker '~' are looked for on disk.
QString diskFile(std::string_view file) {
  if (file.empty() || file[0] == '~') return {};
  QString path = QString::fromUtf8(file.data(), qsizetype(file.size()));
  // A relative name is looked for in the current directory. A directory of that name does not
  // count as a file.
  QFileInfo fi(path);
  return fi.isFile() ? fi.absoluteFilePath() : QString();
}

// The picture in a file, whatever its name's extension says.
QPixmap readFile(std::string_view file) {
  QString path = diskFile(file);
  if (path.isEmpty()) return {};
  QImageReader reader(path);
  reader.setDecideFormatFromContent(true);
  QImage img = reader.read();
  return img.isNull() ? QPixmap() : QPixmap::fromImage(img);
}

}  // namespace

QIcon defaultWindowIcon() {
  QIcon icon;
  // Each size is painted on its own instead of being scaled from another, and QIcon picks among
  // them when it is asked for one.
  for (int size : {16, 24, 32, 48})
    icon.addPixmap(render([](QPainter& p) {
      bar(p, 3, 5, 26, 22, kPaper);
      bar(p, 3, 5, 26, 6, kBlue);
      pen(p, QColor(150, 150, 160), 1.5);
      for (qreal y : {16.0, 20.0, 24.0}) p.drawLine(QPointF(7, y), QPointF(25, y));
    }, size));
  return icon;
}

bool knownIcon(std::string_view file) { return lookup(file) != nullptr; }

std::vector<std::string_view> knownIconNames() {
  std::vector<std::string_view> out;
  for (const auto& e : kTable) out.push_back(e.name);
  return out;
}

QIcon iconFor(std::string_view file) {
  // A file that exists but cannot be decoded gives a null pixmap, and the search goes on in the
  // table.
  if (QPixmap pm = readFile(file); !pm.isNull()) return QIcon(pm);
  const Entry* e = lookup(file);
  if (!e) return {};
  if (!e->draw) return QApplication::style()->standardIcon(e->standard);
  QIcon icon;
  for (int size : {16, 24, 32, 48}) icon.addPixmap(render(e->draw, size));
  return icon;
}

QPixmap pictureFor(std::string_view file) {
  if (QPixmap pm = readFile(file); !pm.isNull()) return pm;
  const Entry* e = lookup(file);
  if (!e) return {};
  if (!e->draw) return QApplication::style()->standardIcon(e->standard).pixmap(32, 32);
  // The artwork is painted at twice the grid's size, so one tile of the wallpaper is 64 pixels
  // wide.
  return render(e->draw, 64);
}

QCursor cursorFor(std::string_view file) {
  // No file is read for a cursor, only the name counts, and "~glove.cur" gets the hand as well.
  std::string key = canonical(file);
  // The programs' pointing glove.
  if (key == "GLOVE.CUR") return QCursor(Qt::PointingHandCursor);
  return QCursor(Qt::ArrowCursor);
}

}  // namespace rt::ui::qt
