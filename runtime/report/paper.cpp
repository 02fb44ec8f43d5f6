/*
 * Makes paper sizes from inches or from a table of names.
 */
#include "runtime/report/paper.h"

#include <array>
#include <cctype>
#include <cmath>
#include <string>

namespace rt::report {

Paper Paper::inches(double width, double height) {
  // Rounding, not truncation, so a product just below a whole number does not lose a thousandth.
  return {int(std::lround(width * 1000)), int(std::lround(height * 1000))};
}

std::optional<Paper> Paper::byName(std::string_view name) {
  // Metric sizes are rounded to the nearest thousandth of an inch.
  static constexpr std::array<std::pair<std::string_view, Paper>, 7> kSizes{{
      {"letter", {8500, 11000}},
      {"legal", {8500, 14000}},
      {"executive", {7250, 10500}},
      {"tabloid", {11000, 17000}},
      {"a3", {11693, 16535}},
      {"a4", {8268, 11693}},
      {"a5", {5827, 8268}},
  }};
  // The table's keys are lower case without blanks, so the name is brought to that form first: " A
  // 4" finds "a4".
  std::string lower;
  for (char c : name)
    if (!std::isspace(static_cast<unsigned char>(c))) lower += char(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& [n, p] : kSizes)
    if (n == lower) return p;
  return std::nullopt;
}

}  // namespace rt::report
