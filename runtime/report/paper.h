// Paper sizes and the geometry shared by report layouts and pages.
// All measures are thousandths of an inch.
#pragma once

#include <optional>
#include <string_view>

namespace rt::report {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  int right() const { return x + w; }
  int bottom() const { return y + h; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

enum class Orientation { Portrait, Landscape };

// A sheet as it comes out of the printer, portrait way up.
struct Paper {
  int width = 8500;
  int height = 11000;

  static Paper letter() { return {8500, 11000}; }
  // Paper from its inches, as report specifications give it (8.5 x 11).
  static Paper inches(double width, double height);
  // "Letter", "Legal", "A4", "A3", "A5", "Executive", "Tabloid"
  // (case-insensitive); nullopt for a name not known.
  static std::optional<Paper> byName(std::string_view name);

  friend bool operator==(const Paper&, const Paper&) = default;
};

}  // namespace rt::report
