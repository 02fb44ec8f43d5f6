#include "runtime/report/report.h"

#include <algorithm>
#include <stdexcept>

namespace rt::report {

namespace {

// Trailing blanks never print. Right and centred values are placed without
// the picture's leading blanks, so they line up on their edge whatever the
// font; a left-aligned value keeps them, as its picture shows it.
std::string trimmed(std::string s, Align align) {
  s.erase(s.find_last_not_of(' ') + 1);  // npos + 1 == 0: all blank
  if (align != Align::Left) s.erase(0, s.find_first_not_of(' '));
  return s;
}

std::string formatted(const Picture& p, const Source& v) {
  return v.numeric() ? p.format(v.number()) : p.format(v.text());
}

}  // namespace

Report::Report(const Layout& layout) : layout_(layout) {
  doc_.paper = layout.paper;
  doc_.orientation = layout.orientation;
  area_ = layout.area;
  if (area_.w <= 0 || area_.h <= 0)
    area_ = {500, 500, doc_.pageWidth() - 1000, doc_.pageHeight() - 1000};

  // A band placed by the layout prints at its position, the others at the
  // area's top left.
  auto origin = [this](const Band& b, int& x, int& y) {
    const auto& at = b.position();
    x = at ? at->x : area_.x;
    y = at ? at->y : area_.y;
    return at.has_value();
  };
  top_ = area_.y;
  bottom_ = area_.bottom();
  if (!origin(layout.header, headerX_, headerY_)) top_ += layout.header.height();
  const Band& footer = layout.footer;
  if (const auto& at = footer.position()) {
    footerX_ = at->x;
    footerY_ = at->y;
    // A footer placed inside the area keeps the bands from printing over it.
    if (!footer.empty() && at->y < bottom_ && at->bottom() > top_) bottom_ = std::max(top_, at->y);
  } else {
    footerX_ = area_.x;
    bottom_ = std::max(top_, bottom_ - footer.height());
    footerY_ = bottom_;
  }
  origin(layout.form, formX_, formY_);
  y_ = top_;

  fonts_.emplace(&layout.header, resolveFonts(layout.header, layout.font));
  fonts_.emplace(&layout.footer, resolveFonts(layout.footer, layout.font));
  fonts_.emplace(&layout.form, resolveFonts(layout.form, layout.font));
  for (const Band& b : layout.details()) fonts_.emplace(&b, resolveFonts(b, layout.font));
}

Report::Fonts Report::resolveFonts(const Band& band, const Font& base) {
  Report::Fonts f;
  f.band = band.fontText().empty() ? base : Font::parse(band.fontText(), base);
  for (const Item& it : band.items())
    f.items.push_back(it.fontText.empty() ? f.band : Font::parse(it.fontText, f.band));
  return f;
}

const Report::Fonts& Report::fontsOf(const Band& band) {
  if (auto it = fonts_.find(&band); it != fonts_.end()) return it->second;
  // A band from outside the layout: resolved for this print only.
  scratch_ = resolveFonts(band, layout_.font);
  return scratch_;
}

void Report::print(const Band& band) {
  if (closed_) throw std::logic_error("report already closed");
  if (!pageOpen_) {
    startPage();
  } else if (detailsOnPage_ && y_ + band.height() > bottom_) {
    // A band taller than the whole detail space prints alone on its page
    // rather than never.
    finishPage();
    startPage();
  }
  placeBand(band, area_.x, y_);
  y_ += band.height();
  detailsOnPage_ = true;
}

void Report::print(std::string_view bandName) { print(layout_.band(bandName)); }

void Report::endPage() {
  if (closed_) throw std::logic_error("report already closed");
  if (pageOpen_) finishPage();
}

void Report::close() {
  if (closed_) return;
  if (!pageOpen_ && pages_ == 0) startPage();
  if (pageOpen_) finishPage();
  closed_ = true;
}

Document Report::takeDocument() {
  Document d = std::move(doc_);
  doc_ = Document{d.paper, d.orientation, {}};
  return d;
}

void Report::startPage() {
  Page& p = doc_.pages.emplace_back();
  p.number = ++pages_;
  // Pages of one report hold about as many items as the one before.
  p.items.reserve(lastItems_);
  pageOpen_ = true;
  detailsOnPage_ = false;
  y_ = top_;
  placeBand(layout_.form, formX_, formY_);
  placeBand(layout_.header, headerX_, headerY_);
}

void Report::finishPage() {
  placeBand(layout_.footer, footerX_, footerY_);
  pageOpen_ = false;
  lastItems_ = doc_.pages.back().items.size();
  if (sink_) {
    sink_(std::move(doc_.pages.back()));
    doc_.pages.pop_back();
  }
}

void Report::placeBand(const Band& band, int x, int y) {
  if (band.items().empty()) return;
  const Fonts& fonts = fontsOf(band);
  Page& page = doc_.pages.back();
  size_t k = 0;
  for (const Item& it : band.items()) {
    const Font& font = fonts.items[k++];
    // Made in place: a page of a long report holds thousands of items.
    PageItem& out = page.items.emplace_back();
    out.band = band.name();
    out.box = {x + it.at.x, y + it.at.y, it.at.w, it.at.h};
    switch (it.kind) {
      case Item::Kind::Text:
      case Item::Kind::Field:
      case Item::Kind::PageNo: {
        out.kind = PageItem::Kind::Text;
        out.font = font;
        out.align = it.align;
        int chars = 0;
        if (it.kind == Item::Kind::Text) {
          out.text = it.text;
          chars = textLength(out.text);
        } else {
          std::string s = it.kind == Item::Kind::Field ? formatted(it.picture, it.value)
                                                       : it.picture.format(Dec(page.number));
          out.text = trimmed(std::move(s), it.align);
          chars = it.picture.width() > 0 ? it.picture.width() : textLength(out.text);
        }
        out.clip = out.box.w > 0;
        if (out.box.w <= 0) out.box.w = chars * charWidth(font);
        if (out.box.h <= 0) out.box.h = lineHeight(font);
        break;
      }
      case Item::Kind::Line:
        out.kind = PageItem::Kind::Line;
        out.color = it.color;
        out.lineWidth = it.lineWidth;
        break;
      case Item::Kind::Box:
        out.kind = PageItem::Kind::Box;
        out.color = it.color;
        out.lineWidth = it.lineWidth;
        out.fill = it.fillColor;
        break;
      case Item::Kind::Image:
        out.kind = PageItem::Kind::Image;
        out.text = it.text;
        break;
    }
  }
}

}  // namespace rt::report
