// The page model: what a report run produces and what renderers draw.
// Pages hold positioned items in thousandths of an inch from the top-left
// corner of the sheet as it is printed (landscape pages are wider than high).
#pragma once

#include "runtime/report/font.h"
#include "runtime/report/paper.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt::report {

enum class Align { Left, Center, Right };

struct PageItem {
  enum class Kind { Text, Line, Box, Image };
  Kind kind = Kind::Text;
  // Text: the rectangle the text is drawn in (aligned inside it, clipped to
  // it). Line: from (x, y) to (x + w, y + h). Box: the rectangle. Image: the
  // rectangle the picture is scaled into.
  Rect box;
  std::string text;           // Text: what is printed; Image: the file path
  Font font;                  // Text (its colour is the text colour)
  Align align = Align::Left;  // Text
  // Text: cut at the box's edges. Only items given a width are; the width
  // of the others is the width model's guess, which real fonts may pass.
  bool clip = false;
  Color color = kBlack;       // Line, Box
  int lineWidth = 10;         // Line, Box
  std::optional<Color> fill;  // Box
  std::string band;           // the band that printed it, for inspection
};

struct Page {
  int number = 0;  // 1-based
  std::vector<PageItem> items;

  // Text items, in print order; from one band only when `band` is given.
  std::vector<const PageItem*> texts(std::string_view band = {}) const;
  // The first text item whose text equals `text` (trailing blanks ignored).
  const PageItem* findText(std::string_view text) const;
};

struct Document {
  Paper paper;
  Orientation orientation = Orientation::Portrait;
  std::vector<Page> pages;

  // Size of a page as printed, orientation applied.
  int pageWidth() const { return orientation == Orientation::Portrait ? paper.width : paper.height; }
  int pageHeight() const { return orientation == Orientation::Portrait ? paper.height : paper.width; }
};

// Where the text of a Text item starts under the width model of font.h.
int textLeft(const PageItem& text);

}  // namespace rt::report
