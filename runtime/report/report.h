// A report run: bands printed one after another into pages.
//
//   Report r(layout);
//   for (each record) r.print(detail);
//   r.print(totals);
//   r.close();
//   const Document& pages = r.document();
//
// A band goes at the current position of the report area. When it does not
// fit above the bottom of the area (or above the footer, where the footer
// reaches into the area), the page is finished with its footer and the band
// starts a new page, after that page's form and header. Items take their
// values at the moment their band prints: the header when its page starts,
// the footer when its page is finished.
#pragma once

#include "runtime/report/layout.h"
#include "runtime/report/page.h"

#include <functional>
#include <map>
#include <string_view>
#include <vector>

namespace rt::report {

class Report {
 public:
  // The layout must outlive the report and stay unchanged while it runs.
  // Throws std::invalid_argument when a FONT text of the layout is bad.
  explicit Report(const Layout& layout);

  // Finished pages go to `sink` instead of into the document, for a run
  // too long to hold (a count, a stream). Set it before the first band.
  void onPage(std::function<void(Page&&)> sink) { sink_ = std::move(sink); }

  // Throws std::logic_error after close().
  void print(const Band& band);
  void print(std::string_view bandName);  // a detail band of the layout
  // Finishes the current page; the next band starts a new one.
  void endPage();
  // Finishes the last page. A report with nothing printed still has one
  // page, with its form, header and footer.
  void close();

  bool closed() const { return closed_; }
  // Number of the page being filled; 0 before the first band.
  int pageNo() const { return pages_; }
  // Where the next band would go, in page coordinates.
  int position() const { return y_; }
  // The detail space of every page (the report area less what the header
  // and footer take of it).
  int detailTop() const { return top_; }
  int detailBottom() const { return bottom_; }

  const Document& document() const { return doc_; }
  Document takeDocument();

 private:
  struct Fonts {
    Font band;
    std::vector<Font> items;
  };
  static Fonts resolveFonts(const Band& band, const Font& base);
  const Fonts& fontsOf(const Band& band);
  void startPage();
  void finishPage();
  void placeBand(const Band& band, int x, int y);

  const Layout& layout_;
  Document doc_;
  Rect area_;
  int top_ = 0, bottom_ = 0;
  int headerX_ = 0, headerY_ = 0, footerX_ = 0, footerY_ = 0, formX_ = 0, formY_ = 0;
  int y_ = 0;
  bool pageOpen_ = false;
  bool detailsOnPage_ = false;
  bool closed_ = false;
  int pages_ = 0;
  size_t lastItems_ = 0;
  std::function<void(Page&&)> sink_;
  std::map<const Band*, Fonts> fonts_;  // the layout's own bands
  Fonts scratch_;                        // a band from elsewhere
};

}  // namespace rt::report
