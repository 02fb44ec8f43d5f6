#include "generator/codegen/source_line.h"

#include <algorithm>
#include <cstring>

namespace mvek {

void SourceLine::clear() { Data.clear(); }

void SourceLine::set(std::string_view text) {
  Data.assign(text);
}

void SourceLine::place(size_t column, std::string_view text) {
  if (column < 1 || column > kLineColumns) return;
  const size_t at = column - 1;
  const size_t n = std::min(text.size(), kLineColumns - at);
  std::memcpy(Data.b + at, text.data(), n);
  std::memset(Data.b + at + n, ' ', kLineColumns - at - n);
}

bool SourceLine::append(std::string_view text) {
  const size_t len = length();
  if (!appendFits(len, text)) return false;
  std::memcpy(Data.b + len, text.data(), rt::trimRight(text).size());
  return true;
}

std::string_view SourceLine::text() const { return Data.view(); }

namespace {

constexpr size_t kContinuationIndent = 6;

// What stands before each character of a statement: inside a literal or
// not, and how many parentheses are open outside literals.
struct Scan {
  std::vector<bool> inLiteral;
  std::vector<int> depth;
  explicit Scan(std::string_view s) : inLiteral(s.size() + 1), depth(s.size() + 1) {
    bool lit = false;
    int d = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      inLiteral[i] = lit;
      depth[i] = d;
      const char c = s[i];
      if (c == '\'') lit = !lit;
      else if (!lit && c == '(') ++d;
      else if (!lit && c == ')' && d > 0) --d;
    }
    inLiteral[s.size()] = lit;
    depth[s.size()] = d;
  }
};

struct Break {
  size_t at = 0;         // the physical line takes s[start, at)
  bool literal = false;  // closed and reopened
  int depth = 0;
};

// The best break for a line that starts at `start` of s behind `lead`
// characters of indentation or reopened quote.
Break findBreak(std::string_view s, const Scan& scan, size_t start, size_t lead) {
  Break best, bestRight;
  bool any = false, anyRight = false;
  const size_t room = kLongestLine - lead;
  const size_t half = start + room / 2;
  for (size_t j = start + 1; j < s.size() && j - start + 1 <= room; ++j) {
    Break b;
    b.at = j;
    b.depth = scan.depth[j];
    if (!scan.inLiteral[j]) {
      // Between s[j-1] and s[j], outside a literal: after a comma or a
      // blank, before something that is not a blank (continuation lines
      // start with their own indentation).
      if ((s[j - 1] != ',' && s[j - 1] != ' ') || s[j] == ' ') continue;
    } else {
      // Inside a literal's text; never next to one of its quotes.
      if (s[j - 1] == '\'' || s[j] == '\'' || j - start + 4 > room) continue;
      b.literal = true;
    }
    auto better = [](const Break& x, const Break& y) {
      return x.depth < y.depth || (x.depth == y.depth && x.at > y.at);
    };
    if (!any || b.at > best.at) best = b, any = true;
    if (j >= half && (!anyRight || better(b, bestRight))) bestRight = b, anyRight = true;
  }
  if (anyRight) return bestRight;
  if (any) return best;
  // No place to break (cannot happen with names of at most 40 characters):
  // cut at the longest line rather than lose the text.
  Break cut;
  cut.at = start + room;
  return cut;
}

}  // namespace

std::vector<std::string> continued(std::string_view s) {
  std::vector<std::string> out;
  if (s.size() <= kLongestLine) {
    out.emplace_back(s);
    return out;
  }
  const size_t indent = std::min(s.find_first_not_of(' '), size_t(80));
  const std::string cont(indent + kContinuationIndent, ' ');
  const Scan scan(s);
  std::string lead;  // what a continuation line starts with
  size_t start = 0;
  while (lead.size() + (s.size() - start) > kLongestLine) {
    const Break b = findBreak(s, scan, start, lead.size());
    std::string line = lead;
    line.append(s.substr(start, b.at - start));
    line += b.literal ? "' &|" : "|";
    out.push_back(std::move(line));
    start = b.at;
    lead = b.literal ? cont + "'" : cont;
  }
  out.push_back(lead + std::string(s.substr(start)));
  return out;
}

}  // namespace mvek
