// Locators of a browse: how typed text moves or narrows the list.
//
//   Entry        the "Search for:" entry: its accepted text moves the list to
//                the first record whose leading key field is at or after it.
//   Incremental  keys typed in the list build the text (Backspace removes
//                one); after each key the list moves as for Entry.
//   Step         each key typed in the list moves as for Entry by itself.
//   Filter       keys typed in the list build the text (up to 40 characters);
//                the list shows only the records whose leading key field
//                begins with it (the browse's "3 Locator" filter).
//
// Capitals puts the text in capitals as it is built. A browse owns one
// Locator per sort order; a procedure only chooses the kind:
//
//   browse.addSortOrder("CUS:KeyFullName", rt::Locator(rt::Locator::Kind::Filter), "?CUS:LASTNAME");
#pragma once

#include <string>
#include <string_view>

namespace rt {

class Locator {
 public:
  enum class Kind { None, Entry, Incremental, Step, Filter };

  explicit Locator(Kind kind = Kind::None, bool capitals = false, size_t maxLength = 40)
      : kind_(kind), capitals_(capitals), max_(maxLength) {}

  Kind kind() const { return kind_; }
  bool capitals() const { return capitals_; }
  const std::string& text() const { return text_; }
  // Whether keys typed in the list reach this locator.
  bool takesKeys() const { return kind_ == Kind::Incremental || kind_ == Kind::Step || kind_ == Kind::Filter; }

  // A printable key (or the space bar) typed in the list. True when the text
  // changed.
  bool key(char c);
  bool backspace();
  // The locator entry's text, accepted: replaces the text.
  bool setText(std::string_view typed);
  void clear() { text_.clear(); }

  // The filter of a filter locator on `field` ("CUS:LastName"): the records
  // whose field begins with the text. Empty when the text is empty. For a key
  // that compares without regard to case the field is compared in capitals
  // and so is the text.
  std::string filterText(std::string_view field, bool noCase) const;

  // Name of the filter locator's filter within a browse's filters.
  static constexpr std::string_view kFilterName = "3 Locator";

 private:
  std::string shaped(std::string_view s) const;

  Kind kind_;
  bool capitals_;
  size_t max_;
  std::string text_;
};

}  // namespace rt
