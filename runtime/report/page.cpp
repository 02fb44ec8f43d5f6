/*
 * Looks up text items on a finished page and works out where their text starts; the returned
 * pointers lead into items and last only while that vector is unchanged.
 */
#include "runtime/report/page.h"

#include "runtime/data/fields.h"

namespace rt::report {

std::vector<const PageItem*> Page::texts(std::string_view band) const {
  std::vector<const PageItem*> out;
  for (const PageItem& it : items)
    if (it.kind == PageItem::Kind::Text && (band.empty() || it.band == band)) out.push_back(&it);
  return out;
}

const PageItem* Page::findText(std::string_view text) const {
  for (const PageItem& it : items)
    if (it.kind == PageItem::Kind::Text && compareText(it.text, text) == 0) return &it;
  return nullptr;
}

int textLeft(const PageItem& t) {
  // Ten characters at size 10 are 830 wide; in a box at x 1000, 1000 wide, right alignment starts
  // at 1170, centred at 1085.
  int width = textLength(t.text) * charWidth(t.font);
  switch (t.align) {
    case Align::Left: return t.box.x;
    case Align::Right: return t.box.right() - width;
    case Align::Center: return t.box.x + (t.box.w - width) / 2;
  }
  return t.box.x;
}

}  // namespace rt::report
