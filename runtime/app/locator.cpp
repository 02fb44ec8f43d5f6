#include "runtime/app/locator.h"

#include "runtime/app/expression.h"

#include <cctype>

namespace rt {

std::string Locator::shaped(std::string_view s) const {
  std::string out(s.substr(0, max_));
  if (capitals_)
    for (auto& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool Locator::key(char c) {
  if (!takesKeys() || !std::isprint(static_cast<unsigned char>(c))) return false;
  if (kind_ == Kind::Step) {
    text_ = shaped(std::string_view(&c, 1));
    return true;  // a step always moves, even to the same letter
  }
  if (text_.size() >= max_) return false;
  text_ = shaped(text_ + c);
  return true;
}

bool Locator::backspace() {
  if (!takesKeys() || text_.empty()) return false;
  text_.pop_back();
  return true;
}

bool Locator::setText(std::string_view typed) {
  // Trailing blanks of an entry field are padding, not typed text.
  while (!typed.empty() && typed.back() == ' ') typed.remove_suffix(1);
  std::string t = shaped(typed);
  if (t == text_) return kind_ != Kind::Filter;  // re-accepting an entry locates again
  text_ = std::move(t);
  return true;
}

std::string Locator::filterText(std::string_view field, bool noCase) const {
  if (text_.empty()) return {};
  std::string f = noCase ? "UPPER(" + std::string(field) + ")" : std::string(field);
  std::string t = text_;
  if (noCase)
    for (auto& c : t) c = char(std::toupper(static_cast<unsigned char>(c)));
  return "SUB(" + f + ",1," + std::to_string(t.size()) + ") = " + quoteText(t);
}

}  // namespace rt
