/*
 * Builds report layouts: bands collect positioned items and a layout collects named detail bands.
 * FONT texts and pictures are read as they are given, so a bad one throws at the call that
 * supplies it. Items and detail bands are appended to deques, which keeps the returned references
 * valid as more are added.
 */
#include "runtime/report/layout.h"

#include <algorithm>
#include <stdexcept>

namespace rt::report {

Item& Item::font(std::string_view fontAttribute) {
  (void)Font::parse(fontAttribute);
  // Reached only when the parse succeeded, so a bad text leaves the earlier one in place.
  fontText = std::string(fontAttribute);
  return *this;
}

int Band::height() const {
  if (height_ > 0 || items_.empty()) return height_;
  int h = 0;
  // A negative height counts as 0: y 200 with h -80 reaches 200. With another item at y 100 and h
  // 50, reaching 150, the band is 200 high.
  for (const Item& it : items_) h = std::max(h, it.at.y + std::max(it.at.h, 0));
  return h;
}

Band& Band::font(std::string_view fontAttribute) {
  (void)Font::parse(fontAttribute);
  fontText_ = std::string(fontAttribute);
  return *this;
}

Item& Band::add(Item::Kind kind, Rect at) {
  Item& it = items_.emplace_back();
  it.kind = kind;
  it.at = at;
  return it;
}

Item& Band::text(std::string_view text, Rect at) {
  Item& it = add(Item::Kind::Text, at);
  it.text = std::string(text);
  return it;
}

Item& Band::field(std::string_view picture, Source value, Rect at) {
  Picture p(picture);  // read before anything is added
  Item& it = add(Item::Kind::Field, at);
  it.picture = std::move(p);
  it.value = std::move(value);
  return it;
}

Item& Band::pageNo(std::string_view picture, Rect at) {
  Picture p(picture);
  Item& it = add(Item::Kind::PageNo, at);
  it.picture = std::move(p);
  return it;
}

Item& Band::line(Rect at, Color color, int width) {
  Item& it = add(Item::Kind::Line, at);
  it.color = color;
  it.lineWidth = width;
  return it;
}

Item& Band::box(Rect at, Color color, int width) {
  Item& it = add(Item::Kind::Box, at);
  it.color = color;
  it.lineWidth = width;
  return it;
}

Item& Band::image(std::string_view path, Rect at) {
  Item& it = add(Item::Kind::Image, at);
  it.text = std::string(path);
  return it;
}

Layout& Layout::setFont(std::string_view fontAttribute) {
  // Parsed over the current font, so calls build on each other: "FONT(,12)" after Courier New 8
  // gives Courier New 12.
  font = Font::parse(fontAttribute, font);
  return *this;
}

Band& Layout::detail(std::string name, int height) {
  for (const Band& b : details_)
    if (b.name() == name) throw std::invalid_argument("band declared twice: " + name);
  return details_.emplace_back(std::move(name), height);
}

const Band& Layout::band(std::string_view name) const {
  for (const Band& b : details_)
    if (b.name() == name) return b;
  throw std::out_of_range("no band named " + std::string(name));
}

Band& Layout::band(std::string_view name) {
  // The cast is allowed because this object is not const; both overloads share one search.
  return const_cast<Band&>(std::as_const(*this).band(name));
}

}  // namespace rt::report
