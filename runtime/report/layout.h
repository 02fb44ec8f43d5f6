// Report layouts: the paper, the report area, the bands and their items.
//
//   Layout l;
//   l.orientation = Orientation::Landscape;
//   l.area = {500, 1500, 10000, 6500};                  // REPORT,AT(...)
//   l.setFont("FONT('Courier New',8,,FONT:regular)");
//   l.header.at({500, 500, 10000, 1000}).font("FONT('Courier New',9,,FONT:bold)");
//   l.header.text("Date:", {21, 250});
//   l.header.pageNo("@n3", {9500, 250}).right();
//   l.header.line({10, 656, 10000, 0});
//   Band& detail = l.detail("Detail", 177);
//   detail.field("@n-12.2", DQ.TotalCost, {9042, 0}).right();
//
// A field takes its value when its band is printed: from a record or queue
// field it refers to, or from a function.
#pragma once

#include "runtime/core/decimal.h"
#include "runtime/core/picture.h"
#include "runtime/data/fields.h"
#include "runtime/report/font.h"
#include "runtime/report/page.h"
#include "runtime/report/paper.h"

#include <concepts>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace rt::report {

// Where a field's value comes from. Field references must outlive the
// report run; temporaries are refused at compile time.
class Source {
 public:
  Source() = default;

  template <class F>
    requires std::invocable<const F&>
  Source(F f) {  // NOLINT: a function reads as a value source
    using R = std::invoke_result_t<const F&>;
    if constexpr (std::is_constructible_v<std::string, R>)
      text_ = [f] { return std::string(f()); };
    else
      number_ = [f] { return Dec(f()); };
  }

  template <size_t N>
  Source(const String<N>& v) : text_([&v] { return v.str(); }) {}  // NOLINT
  template <size_t B, int P>
  Source(const Decimal<B, P>& v) : number_([&v] { return v.get(); }) {}  // NOLINT
  template <size_t N, bool S>
  Source(const LeInt<N, S>& v) : number_([&v] { return Dec(v.get()); }) {}  // NOLINT
  Source(const Byte& v) : number_([&v] { return Dec(int(v)); }) {}  // NOLINT
  // Dates print as day numbers, times as clock values (for @d and @t).
  Source(const Date& v) : number_([&v] { return Dec(fromDateField(v)); }) {}  // NOLINT
  Source(const Time& v) : number_([&v] { return Dec(fromTimeField(v)); }) {}  // NOLINT

  template <size_t N>
  Source(const String<N>&&) = delete;
  template <size_t B, int P>
  Source(const Decimal<B, P>&&) = delete;
  template <size_t N, bool S>
  Source(const LeInt<N, S>&&) = delete;
  Source(const Byte&&) = delete;
  Source(const Date&&) = delete;
  Source(const Time&&) = delete;

  bool numeric() const { return bool(number_); }
  bool empty() const { return !number_ && !text_; }
  Dec number() const { return number_ ? number_() : Dec(); }
  std::string text() const { return text_ ? text_() : std::string(); }

 private:
  std::function<Dec()> number_;
  std::function<std::string()> text_;
};

// One positioned item of a band. Positions are relative to the band.
struct Item {
  enum class Kind { Text, Field, PageNo, Line, Box, Image };
  Kind kind = Kind::Text;
  // Text, Field, PageNo: a width or height of 0 takes the picture's (or the
  // text's) width and the font's line height. Line: from (x, y) to
  // (x + w, y + h). Box, Image: the rectangle.
  Rect at;
  std::string text;      // Text: the text; Image: the file path
  Picture picture;       // Field, PageNo
  Source value;          // Field
  Align align = Align::Left;
  std::string fontText;  // FONT attribute; empty: the band's font
  Color color = kBlack;  // Line, Box
  int lineWidth = 10;    // Line, Box
  std::optional<Color> fillColor;  // Box

  Item& left() { align = Align::Left; return *this; }
  Item& right() { align = Align::Right; return *this; }
  Item& center() { align = Align::Center; return *this; }
  // Checked when given: throws std::invalid_argument for a bad FONT text.
  Item& font(std::string_view fontAttribute);
  Item& fill(Color c) { fillColor = c; return *this; }
};

class Band {
 public:
  Band() = default;
  explicit Band(std::string name, int height = 0) : name_(std::move(name)), height_(height) {}

  const std::string& name() const { return name_; }
  // Declared height, or when none the bottom of the lowest item.
  int height() const;
  const std::optional<Rect>& position() const { return at_; }
  const std::string& fontText() const { return fontText_; }
  const std::deque<Item>& items() const { return items_; }
  // A band with neither height nor items takes no room and prints nothing.
  bool empty() const { return height_ == 0 && items_.empty(); }

  // Fixed place on the page (page header, footer, form); its height is r.h.
  Band& at(Rect r) { at_ = r; height_ = r.h; return *this; }
  Band& setHeight(int h) { height_ = h; return *this; }
  // Throws std::invalid_argument for a bad FONT text.
  Band& font(std::string_view fontAttribute);

  // References stay valid while the band lives (items are never moved).
  Item& text(std::string_view text, Rect at);
  // Throws std::invalid_argument for a picture it cannot read.
  Item& field(std::string_view picture, Source value, Rect at);
  Item& pageNo(std::string_view picture, Rect at);
  Item& line(Rect at, Color color = kBlack, int width = 10);
  Item& box(Rect at, Color color = kBlack, int width = 10);
  Item& image(std::string_view path, Rect at);

 private:
  Item& add(Item::Kind kind, Rect at);

  std::string name_;
  int height_ = 0;
  std::optional<Rect> at_;
  std::string fontText_;
  std::deque<Item> items_;
};

struct Layout {
  Paper paper = Paper::letter();
  Orientation orientation = Orientation::Portrait;
  // The report area, where detail and total bands print, in page
  // coordinates. Empty: the page less half an inch on every side.
  Rect area;
  Font font;  // the report's default font

  // Without a position the header prints at the top of the report area and
  // the bands follow it; the footer at its bottom. The form is drawn behind
  // everything else on every page, at its position or the area's corner.
  Band header{"Header"};
  Band footer{"Footer"};
  Band form{"Form"};

  // Throws std::invalid_argument for a bad FONT text.
  Layout& setFont(std::string_view fontAttribute);
  // Adds a named detail or total band; names are unique (std::invalid_argument).
  Band& detail(std::string name, int height = 0);
  // Throws std::out_of_range for a name not declared.
  const Band& band(std::string_view name) const;
  Band& band(std::string_view name);
  const std::deque<Band>& details() const { return details_; }

 private:
  std::deque<Band> details_;
};

}  // namespace rt::report
