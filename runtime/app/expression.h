// Filter expressions over records: the text form in which browses keep their
// filters and query by example states its conditions.
//
//   rt::Expression e = rt::Expression::compile("SUB(UPPER(CUS:LastName),1,2) = 'SM'",
//                                              {&customersLayout()});
//   if (e.test({&customerRecord})) ...
//
// Operands: fields named with their file prefix ("CUS:LastName"), text in
// single quotes ('It''s' holds one quote), and numbers. Functions: SUB(s,
// start, length), UPPER(s), LOWER(s), CLIP(s), LEN(s), INSTRING(needle,
// haystack[,step[,start]]). Operators, loosest first: OR; AND; NOT (also ~);
// = <> ~= < <= > >=; & (joins text); + -; * / %; unary -.
//
// Text fields give their whole text, trailing blanks included; comparisons
// ignore trailing blanks and respect case. Two numbers compare as numbers,
// anything else as text. A value is true when it is a non-zero number or a
// non-blank text.
#pragma once

#include "runtime/core/decimal.h"
#include "runtime/data/layout.h"

#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

struct ExprValue {
  bool isText = false;
  std::string text;
  Dec num;

  static ExprValue ofText(std::string s) { return {true, std::move(s), {}}; }
  static ExprValue ofNumber(Dec d) { return {false, {}, std::move(d)}; }
  bool truthy() const;
  std::string asText() const;
  Dec asNumber() const;
};

// A text that does not read as an expression, or names an unknown field.
struct ExpressionError : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

class Expression {
 public:
  // Fields are looked up in the layouts in order (by prefix); `records`
  // given to eval() and test() follow the same order. Throws ExpressionError.
  static Expression compile(std::string_view text, std::vector<const Layout*> layouts);

  ExprValue eval(std::span<const void* const> records) const;
  bool test(std::span<const void* const> records) const { return eval(records).truthy(); }
  bool test(std::initializer_list<const void*> records) const {
    return test(std::span<const void* const>(records.begin(), records.size()));
  }
  const std::string& text() const { return text_; }
  bool empty() const { return !root_; }

  struct Node;

 private:
  std::string text_;
  std::shared_ptr<const Node> root_;  // immutable once compiled, so copies share it
};

// The text literal of s in expression notation: quotes doubled, in quotes.
std::string quoteText(std::string_view s);

}  // namespace rt
