/*
 * Runs sample reports and hand-built pages through the PDF writer, the painter, the printer and
 * the preview window, then measures what comes out. Sample documents come from real report runs,
 * so page breaks are exercised too. PDFs are checked by their bytes and with command-line tools,
 * images by their pixels. The tests share one application object, created by a global environment
 * before the first of them runs. Some output has relative names and stays in the working
 * directory; the rest goes to temporary directories.
 */
#include "runtime/core/datetime.h"
#include "runtime/report/qt/preview.h"
#include "runtime/report/qt/print.h"
#include "runtime/report/qt/render.h"
#include "runtime/report/report.h"
#include "runtime/report/report_samples.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPrinter>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <string>

namespace rt::report {
namespace {

// The application is created in SetUp and destroyed in TearDown, not with the static objects,
// because Qt's widgets, fonts and printers need it alive while tests run.
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { gui_ = std::make_unique<OffscreenGui>(); }
  void TearDown() override { gui_.reset(); }

 private:
  std::unique_ptr<OffscreenGui> gui_;
};
// Registered during static initialization, so it is in place before the test runner starts.
// GoogleTest takes ownership of the environment and deletes it.
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// A file that cannot be opened reads as empty, which the size check in expectValidPdf then turns
// into a failure.
std::string readAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QByteArray b = f.readAll();
  return std::string(b.constData(), size_t(b.size()));
}

// Page objects of a PDF (not the /Pages tree nodes).
int pdfPageCount(const std::string& pdf) {
  // The class [^s] consumes the character after /Page, so "/Type /Pages" does not match while
  // "/Type /Page" followed by a line break does.
  std::regex page(R"(/Type\s*/Page[^s])");
  return int(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

// The size assertion comes first because the search for the end marker starts at size - 32, which
// would wrap around on a shorter string. A failed ASSERT leaves only this helper; the calling test
// goes on.
void expectValidPdf(const std::string& pdf, int pages) {
  ASSERT_GT(pdf.size(), 1000u);
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  EXPECT_NE(pdf.find("%%EOF", pdf.size() - 32), std::string::npos);
  EXPECT_EQ(pdfPageCount(pdf), pages);
  EXPECT_NE(pdf.find("/Count " + std::to_string(pages)), std::string::npos);
}

// The file definition sample with `fields` lines: 39 lines a page.
Document fileDefinition(int fields) {
  // The report keeps a reference to r.layout, so the sample must outlive it. The fields are set
  // anew before each print because items take their values when their band prints. 100 lines at 39
  // a page fill pages of 39, 39 and 22 lines.
  samples::FileDefinition r;
  Report rep(r.layout);
  for (int i = 1; i <= fields; ++i) {
    r.FLD.FileName = i <= 60 ? "Customers" : "Products";
    r.FLD.No = i;
    r.FLD.Name = "Field" + std::to_string(i);
    r.FLD.NameWithPrefix = (i <= 60 ? "CUS:Field" : "PRO:Field") + std::to_string(i);
    r.FLD.Type = i % 3 ? "STRING" : "DECIMAL";
    r.FLD.DigitsBeforeDecimal = i % 3 ? 0 : 7;
    r.FLD.DigitsAfterDecimal = i % 3 ? 0 : 2;
    r.FLD.NoOfBytes = i % 3 ? 20 : 4;
    r.FLD.StartingByte = i * 10;
    r.FLD.EndingByte = i * 10 + 9;
    rep.print(r.detail());
  }
  rep.close();
  return rep.takeDocument();
}

// The listing sample: 36 lines a page, then its two total bands.
Document ordersListing(int lines) {
  // With 40 lines the first page takes 36, and the second takes the other 4 and both total bands,
  // which gives two pages.
  samples::OrdersListing r;
  r.RptDate = dayNumber(2026, 10, 5);
  Report rep(r.layout);
  for (int i = 0; i < lines; ++i) {
    r.DQ.OrderDate = dayNumber(2026, 1, 1) + i / 5;
    r.DQ.CustNumber = std::to_string(100 + i % 7);
    r.DQ.LastName = "Customer" + std::to_string(i % 7);
    r.DQ.QuantityOrdered = Dec(1 + i % 4);
    r.DQ.TotalCost = Dec::parse("19.95") * Dec(1 + i % 4);
    // The total is added up here, line by line, since the bands only show values. There is a
    // single group, so the level 2 total below is a copy of level 1.
    r.TL1TotalCost = r.TL1TotalCost.get() + r.DQ.TotalCost.get();
    rep.print("Detail");
  }
  r.TL2TotalCost = r.TL1TotalCost.get();
  rep.print("PrintTotalLevel1");
  rep.print("PrintTotalLevel2");
  // Closing finishes the last page and prints its footer, so it has to come before the document is
  // taken.
  rep.close();
  return rep.takeDocument();
}

TEST(Pdf, OnePdfPagePerReportPageAtTheReportsPaperSize) {
  struct Case {
    Document doc;
    const char* file;  // kept in the test's directory, to be looked at
    int pages;
  };
  Case cases[] = {{fileDefinition(100), "file_definition.pdf", 3}, {ordersListing(40), "orders_listing.pdf", 2}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_EQ(c.doc.pages.size(), size_t(c.pages));
    QString error;
    ASSERT_TRUE(writePdf(c.doc, QString::fromLatin1(c.file), &error, QStringLiteral("Report"))) << error.toStdString();
    std::string pdf = readAll(QString::fromLatin1(c.file));
    expectValidPdf(pdf, c.pages);
    // Letter in landscape: 11 by 8.5 inches of 72 points.
    EXPECT_TRUE(std::regex_search(pdf, std::regex(R"(/MediaBox\s*\[\s*0\s+0\s+792(\.0*)?\s+612(\.0*)?\s*\])")));
  }
}

TEST(Pdf, FailuresAreReportedNotHidden) {
  QString error;
  EXPECT_FALSE(writePdf(fileDefinition(1), QStringLiteral("/no/such/dir/out.pdf"), &error));
  EXPECT_TRUE(error.contains(QStringLiteral("/no/such/dir/out.pdf"))) << error.toStdString();
  // Cleared so that the text of the first failure cannot satisfy the check on the second.
  error.clear();
  EXPECT_FALSE(writePdf(Document{}, QStringLiteral("empty.pdf"), &error));
  EXPECT_FALSE(error.isEmpty());
  // writePdf rejects a document without pages before it creates the writer, so no file may appear.
  EXPECT_FALSE(QFile::exists(QStringLiteral("empty.pdf")));
}

// What a PDF tool (poppler's, from scripts/install-deps.sh) prints.
std::string pdfTool(const std::string& command) {
  // The tool's error output is dropped and a tool that is not installed yields an empty string, so
  // the searches in the caller fail rather than pass unnoticed.
  std::string out;
  FILE* p = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (!p) return out;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  ::pclose(p);
  return out;
}

// The faces a report names are drawn with the installed faces of their
// metrics, and text is drawn letter by letter (no "fi" ligature), so a PDF
// reader finds every word as typed.
TEST(Pdf, NamedFacesAreDrawnWithTheirFreeTwinsAndTextStaysSearchable) {
  struct Case {
    const char* typeface;
    const char* embedded;
  };
  const Case cases[] = {
      {"Arial", "LiberationSans"},
      {"MS Sans Serif", "LiberationSans"},
      {"Times New Roman", "LiberationSerif"},
      {"courier new", "LiberationMono"},
      {"DejaVu Sans", "DejaVuSans"},  // drawn as named; its "fi" ligature is not used
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typeface);
    Document doc;
    Page page;
    page.number = 1;
    PageItem text;
    text.box = {500, 500, 6000, 300};
    // "Prefix", "first" and "office" each contain "fi", the pair that a ligature would merge into
    // one glyph.
    text.text = "Name With Prefix, first office";
    text.font = Font::parse(std::string("FONT('") + c.typeface + "',10)");
    page.items.push_back(text);
    doc.pages.push_back(page);
    const std::string file = "faces.pdf";
    QString error;
    ASSERT_TRUE(writePdf(doc, QString::fromStdString(file), &error)) << error.toStdString();
    // The trailing "-" makes pdftotext write to standard output, where pdfTool can read it.
    const std::string found = pdfTool("pdftotext " + file + " -");
    EXPECT_NE(found.find("Name With Prefix, first office"), std::string::npos) << found;
    const std::string fonts = pdfTool("pdffonts " + file);
    // A substring search, because an embedded subset is listed with a tag before the name of its
    // face.
    EXPECT_NE(fonts.find(c.embedded), std::string::npos) << fonts;
  }
}

// Saturated colours count as ink too: qGray weighs red, green and blue 11, 16 and 5 out of 32, so
// pure red gives 87 and pure blue 39.
bool dark(QRgb c) { return qGray(c) < 128; }

// Columns with ink in rows [y0, y1) and columns [x0, x1).
std::pair<int, int> inkColumns(const QImage& img, int y0, int y1, int x0 = 0, int x1 = -1) {
  // With no ink the result is {width, -1}, for example {850, -1}, a pair that no inked area can
  // give.
  if (x1 < 0) x1 = img.width();
  int lo = img.width(), hi = -1;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (dark(img.pixel(x, y))) lo = std::min(lo, x), hi = std::max(hi, x);
  return {lo, hi};
}

TEST(Painting, ItemsLandWhereThePageModelPutsThem) {
  QTemporaryDir dir;
  const QString picture = dir.filePath(QStringLiteral("blue.png"));
  QImage blue(10, 10, QImage::Format_RGB32);
  blue.fill(QColor(0, 0, 255));
  ASSERT_TRUE(blue.save(picture));

  Document doc;
  Page& p = doc.pages.emplace_back();
  p.number = 1;
  Font big = Font::parse("FONT('Courier New',20,,FONT:bold)");
  // The reference points into the vector of items, so it is good only until the next call, which
  // may move them. Finish with one item before adding another.
  auto add = [&](PageItem::Kind kind, Rect box, std::string text = {}) -> PageItem& {
    PageItem& it = p.items.emplace_back();
    it.kind = kind;
    it.box = box;
    it.text = std::move(text);
    it.font = big;
    return it;
  };
  // At 100 dpi this line is 2 pixels thick around y = 100 and starts at x = 100. Row 103 and
  // column 97 must therefore stay white; the flat cap adds nothing to its length.
  add(PageItem::Kind::Line, {1000, 1000, 6000, 0}).lineWidth = 20;
  PageItem& red = add(PageItem::Kind::Box, {1000, 2000, 2000, 1000});
  // Width 0 means no outline, so only the fill shows, in columns 100 to 300 and rows 200 to 300.
  red.lineWidth = 0;
  red.fill = 0xFF0000;
  add(PageItem::Kind::Text, {1000, 4000, 3000, 300}, "8888").align = Align::Right;
  add(PageItem::Kind::Text, {1000, 5000, 1000, 300}, "WWWWWWWWWWWW").clip = true;
  // Twelve characters of 20 points, each 0.6 of the size wide, take about 200 pixels. Unclipped
  // they run from column 100 to about 300; the clipped copy above must stop at 200.
  add(PageItem::Kind::Text, {1000, 6000, 1000, 300}, "WWWWWWWWWWWW");
  add(PageItem::Kind::Image, {5000, 2000, 1000, 1000}, picture.toStdString());
  add(PageItem::Kind::Image, {5000, 4000, 1000, 1000}, "/no/such/picture.bmp");

  QImage img = renderPage(doc, 0, 100);  // 1 pixel = 10 thousandths
  ASSERT_EQ(img.size(), QSize(850, 1100));
  EXPECT_TRUE(dark(img.pixel(400, 100)));
  EXPECT_FALSE(dark(img.pixel(400, 103)));
  EXPECT_FALSE(dark(img.pixel(97, 100)));
  EXPECT_EQ(QColor(img.pixel(200, 250)), QColor(255, 0, 0));
  EXPECT_EQ(QColor(img.pixel(97, 250)), QColor(Qt::white));
  EXPECT_EQ(QColor(img.pixel(550, 250)), QColor(0, 0, 255));
  // The searched area is the picture's place, columns 500 to 600 and rows 400 to 500, with a
  // margin of at least 5 pixels. The right-aligned text in the same rows ends by column 400 and
  // stays out of it.
  EXPECT_EQ(inkColumns(img, 395, 510, 495, 610), std::make_pair(img.width(), -1));  // the missing picture: nothing

  // Right-aligned text ends at the right edge of its box, well inside it.
  auto [lo, hi] = inkColumns(img, 400, 430);
  // The box ends at 1000 + 3000 thousandths, which is column 400. Four characters take about 67
  // pixels, so the ink should start near column 333.
  EXPECT_LE(hi, 400);
  EXPECT_GE(hi, 390);
  EXPECT_GT(lo, 200);
  // Text wider than its box is cut at the box's edge.
  auto [clo, chi] = inkColumns(img, 500, 530);
  EXPECT_GE(clo, 100);
  EXPECT_LE(clo, 103);
  EXPECT_LE(chi, 200);
  EXPECT_GE(chi, 195);
  // Unless it has no width of its own: then the box is only the model's guess.
  EXPECT_GT(inkColumns(img, 600, 630).second, 280);
}

TEST(Printing, HonoursThePrintersPageRange) {
  Document doc = fileDefinition(100);
  QTemporaryDir dir;
  struct Case {
    int from, to, pages;
  };
  // From 0 leaves the printer's range unset, so all three pages print. Each case has a printer of
  // its own, so no range carries over to the next.
  for (const Case& c : {Case{0, 0, 3}, Case{2, 3, 2}, Case{3, 3, 1}}) {
    SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString out = dir.filePath(QStringLiteral("printed%1.pdf").arg(c.from));
    printer.setOutputFileName(out);
    if (c.from) printer.setFromTo(c.from, c.to);
    QString error;
    ASSERT_TRUE(printDocument(doc, printer, &error)) << error.toStdString();
    expectValidPdf(readAll(out), c.pages);
  }
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.filePath(QStringLiteral("none.pdf")));
  // The report has three pages, so none is wanted and printDocument must return false with a
  // reason.
  printer.setFromTo(5, 6);
  QString error;
  EXPECT_FALSE(printDocument(doc, printer, &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST(Preview, NavigatesZoomsPrintsAndCloses) {
  QTemporaryDir dir;
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  const QString out = dir.filePath(QStringLiteral("from_preview.pdf"));
  printer.setOutputFileName(out);

  // The window keeps only a pointer to the printer, so the printer is declared first and destroyed
  // last.
  PreviewWindow w(fileDefinition(100), &printer);
  w.show();
  auto* label = w.findChild<QLabel*>(QStringLiteral("pageLabel"));
  // Buttons are found by object name, so renaming one in the window breaks this test.
  auto btn = [&](const char* name) { return w.findChild<QToolButton*>(QString::fromLatin1(name)); };
  ASSERT_NE(label, nullptr);
  for (const char* b : {"first", "previous", "next", "last", "zoomIn", "zoomOut", "fitWidth", "fitPage", "print", "close"})
    ASSERT_NE(btn(b), nullptr) << b;

  EXPECT_EQ(w.currentPage(), 1);
  EXPECT_EQ(label->text(), QStringLiteral("Page 1 of 3"));
  EXPECT_FALSE(btn("previous")->isEnabled());
  btn("next")->click();
  EXPECT_EQ(w.currentPage(), 2);
  EXPECT_TRUE(btn("previous")->isEnabled());
  btn("last")->click();
  EXPECT_EQ(label->text(), QStringLiteral("Page 3 of 3"));
  EXPECT_FALSE(btn("next")->isEnabled());
  w.showPage(99);
  EXPECT_EQ(w.currentPage(), 3);
  btn("first")->click();
  EXPECT_EQ(w.currentPage(), 1);

  // The window starts out fitted to its width, where the zoom depends on the window's size. A
  // fixed zoom makes the sizes below predictable: at 96 dpi the page is 1056 by 816 pixels.
  w.setZoom(1.0);
  const double dpi = w.logicalDpiX();
  EXPECT_NEAR(w.pageImageSize().width(), 11 * dpi, 1);
  EXPECT_NEAR(w.pageImageSize().height(), 8.5 * dpi, 1);
  btn("zoomIn")->click();
  EXPECT_DOUBLE_EQ(w.zoom(), 1.25);
  btn("zoomOut")->click();
  btn("zoomOut")->click();
  EXPECT_DOUBLE_EQ(w.zoom(), 0.75);
  EXPECT_NEAR(w.pageImageSize().width(), 0.75 * 11 * dpi, 1);
  w.resize(1000, 800);
  btn("fitWidth")->click();
  const int wide = w.pageImageSize().width();
  // The button leaves the fit switched on, so a resize alone must rescale the page. No event loop
  // runs before the check.
  w.resize(700, 800);
  EXPECT_LT(w.pageImageSize().width(), wide);  // follows the window's width

  w.grab().save(QStringLiteral("preview.png"));

  bool printedOk = false;
  // The lambda is called directly while the click is handled, so printedOk is set before it is
  // checked.
  QObject::connect(&w, &PreviewWindow::printed, [&](bool ok, const QString&) { printedOk = ok; });
  btn("print")->click();
  EXPECT_TRUE(printedOk);
  expectValidPdf(readAll(out), 3);

  btn("close")->click();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(w.result(), QDialog::Accepted);

  // Opened as it is, the page fills the window's width.
  PreviewWindow opened(fileDefinition(1));
  opened.show();
  // No fit button is pressed here: the fit to width has to come from the window's initial state.
  EXPECT_GT(opened.pageImageSize().width(), opened.width() * 3 / 4);

  PreviewWindow noPrinter(fileDefinition(1));
  EXPECT_FALSE(noPrinter.findChild<QToolButton*>(QStringLiteral("print"))->isEnabled());
}

}  // namespace
}  // namespace rt::report
