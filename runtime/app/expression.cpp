/*
 * Compiles filter text into a tree once and evaluates that tree against records as often as
 * needed. Parser is a recursive descent parser with a method for each level of precedence, from
 * orExpr() down to primary(); each calls the next tighter level for its operands. Field names are
 * resolved while parsing to a layout and an index, so evalNode() only picks the record at that
 * index and reads the field. Errors in the text surface as ExpressionError from compile(), a
 * missing record as ExpressionError from eval(). Layouts are held by pointer and must outlive the
 * Expression.
 */
#include "runtime/app/expression.h"

#include <algorithm>
#include <cctype>

namespace rt {

// The type decides, not the look of the value: the text '0' is true because it is not blank, while
// the number 0 is false.
bool ExprValue::truthy() const { return isText ? !isBlank(text) : !num.isZero(); }

std::string ExprValue::asText() const { return isText ? text : num.str(); }

Dec ExprValue::asNumber() const { return isText ? Dec::parse(text) : num; }

// The inverse of Parser::textLiteral(): O'Neil becomes 'O''Neil', which reads back as O'Neil.
// Values put into a filter need this, or a quote inside them would end the literal early.
std::string quoteText(std::string_view s) {
  std::string out = "'";
  for (char c : s) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

// Sub occurs in both enums: Op::Sub subtracts, Fn::Sub takes part of a text.
enum class Op { Or, And, Not, Eq, Ne, Lt, Le, Gt, Ge, Cat, Add, Sub, Mul, Div, Mod, Neg };
enum class Fn { Sub, Upper, Lower, Clip, Len, Instring };

// One step of the compiled tree; kind tells which of the other members count. The parser fills
// nodes by position, so a member added or moved here means changing each braced initialiser below.
// Nodes are const once made, which lets copies of an Expression share them.
struct Expression::Node {
  enum Kind { Literal, Field, Unary, Binary, Call } kind;
  ExprValue value;           // Literal
  size_t source = 0;         // Field: which record
  const Layout* layout = nullptr;
  FieldDesc field{};         // Field
  Op op{};                   // Unary, Binary
  Fn fn{};                   // Call
  std::vector<std::shared_ptr<const Node>> kids;
};

namespace {

using NodeP = std::shared_ptr<const Expression::Node>;
using Node = Expression::Node;

std::string upper(std::string s) {
  // The cast matters: toupper() is undefined for a negative char, which bytes above 127 are where
  // char is signed.
  for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Holds only a view of the text and a reference to the layout list, so it must not outlive the
// compile() call that makes it. i_ is the next unread character and never passes the end of s_.
class Parser {
 public:
  Parser(std::string_view t, const std::vector<const Layout*>& ls) : s_(t), layouts_(ls) {}

  NodeP parse() {
    NodeP n = orExpr();
    skip();
    // A complete expression may be followed by nothing but blanks. In "CUS:No 1" the field parses,
    // and the leftover "1" is refused here.
    if (i_ < s_.size()) fail("unexpected '" + std::string(s_.substr(i_, 1)) + "'");
    return n;
  }

 private:
  // The position counts from 1 and shows where reading stopped, which can be past the culprit: for
  // "CUS:Nope = 1" it is 10, the "=", because name() has already read the field and the blank
  // after it.
  [[noreturn]] void fail(const std::string& why) const {
    throw ExpressionError(why + " at position " + std::to_string(i_ + 1) + " of: " + std::string(s_));
  }
  void skip() {
    while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
  }
  // w must be in upper case, since only the text is converted. Blanks are skipped even when the
  // answer is no, but the word itself is not consumed.
  bool peekWord(std::string_view w) {
    skip();
    if (s_.size() - i_ < w.size()) return false;
    for (size_t k = 0; k < w.size(); ++k)
      if (std::toupper(static_cast<unsigned char>(s_[i_ + k])) != w[k]) return false;
    size_t e = i_ + w.size();
    // The word must end here, so ORDER is not read as OR, and OR:Total stays a field whose prefix
    // happens to be OR.
    return e >= s_.size() || !(std::isalnum(static_cast<unsigned char>(s_[e])) || s_[e] == '_' || s_[e] == ':');
  }
  bool word(std::string_view w) {
    if (!peekWord(w)) return false;
    i_ += w.size();
    return true;
  }
  bool sym(std::string_view w) {
    skip();
    if (s_.substr(i_, w.size()) != w) return false;
    i_ += w.size();
    return true;
  }
  static NodeP make(Node n) { return std::make_shared<const Node>(std::move(n)); }
  static NodeP binary(Op op, NodeP a, NodeP b) {
    Node n{Node::Binary, {}, 0, nullptr, {}, op, {}, {std::move(a), std::move(b)}};
    return make(std::move(n));
  }

  // The loop makes operators of one level group from the left; the levels below follow the same
  // pattern.
  NodeP orExpr() {
    NodeP a = andExpr();
    while (word("OR")) a = binary(Op::Or, a, andExpr());
    return a;
  }
  NodeP andExpr() {
    NodeP a = notExpr();
    while (word("AND")) a = binary(Op::And, a, notExpr());
    return a;
  }
  NodeP notExpr() {
    skip();
    bool isNot = word("NOT");
    // The "~=" test keeps this from taking the first half of a not-equal sign as a NOT.
    if (!isNot && i_ < s_.size() && s_[i_] == '~' && s_.substr(i_, 2) != "~=") {
      ++i_;
      isNot = true;
    }
    if (isNot) {
      // Recursion allows NOT NOT x. The operand is a whole comparison, so NOT CUS:No = 42 negates
      // the comparison and not the field.
      Node n{Node::Unary, {}, 0, nullptr, {}, Op::Not, {}, {notExpr()}};
      return make(std::move(n));
    }
    return compare();
  }
  NodeP compare() {
    NodeP a = concat();
    // Two-character signs come before their first characters. With "<" ahead of "<=", the text "a
    // <= b" would leave "=" behind, and the right operand would fail.
    static const std::pair<std::string_view, Op> ops[] = {{"<>", Op::Ne}, {"~=", Op::Ne}, {"<=", Op::Le},
                                                          {">=", Op::Ge}, {"=", Op::Eq},  {"<", Op::Lt},
                                                          {">", Op::Gt}};
    // Comparisons chain from the left on the 1 or 0 of the one before: 3 > 2 > 1 becomes 1 > 1,
    // which is 0.
    for (;;) {
      bool found = false;
      for (auto& [t, op] : ops)
        if (sym(t)) {
          a = binary(op, a, concat());
          found = true;
          break;
        }
      if (!found) return a;
    }
  }
  NodeP concat() {
    NodeP a = additive();
    while (sym("&")) a = binary(Op::Cat, a, additive());
    return a;
  }
  NodeP additive() {
    NodeP a = multiplicative();
    for (;;) {
      if (sym("+")) a = binary(Op::Add, a, multiplicative());
      else if (sym("-")) a = binary(Op::Sub, a, multiplicative());
      else return a;
    }
  }
  NodeP multiplicative() {
    NodeP a = unary();
    for (;;) {
      if (sym("*")) a = binary(Op::Mul, a, unary());
      else if (sym("/")) a = binary(Op::Div, a, unary());
      else if (sym("%")) a = binary(Op::Mod, a, unary());
      else return a;
    }
  }
  // A sign binds tighter than * and /, so -2 * 3 is (-2) * 3. A plus sign leaves no node behind.
  NodeP unary() {
    if (sym("-")) {
      Node n{Node::Unary, {}, 0, nullptr, {}, Op::Neg, {}, {unary()}};
      return make(std::move(n));
    }
    if (sym("+")) return unary();
    return primary();
  }
  NodeP primary() {
    skip();
    if (i_ >= s_.size()) fail("operand expected");
    char c = s_[i_];
    if (c == '(') {
      ++i_;
      NodeP n = orExpr();
      if (!sym(")")) fail("')' expected");
      return n;
    }
    if (c == '\'') return textLiteral();
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') return number();
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') return name();
    fail("operand expected");
  }
  NodeP textLiteral() {
    ++i_;
    std::string t;
    for (;;) {
      if (i_ >= s_.size()) fail("unterminated text");
      char c = s_[i_++];
      if (c == '\'') {
        // Two quotes in a row stand for one and the text goes on; a single one ends it. So ''''
        // yields one quote: the second and third characters form the pair and the fourth closes.
        if (i_ < s_.size() && s_[i_] == '\'') {
          t += '\'';
          ++i_;
          continue;
        }
        break;
      }
      t += c;
    }
    Node n{Node::Literal, ExprValue::ofText(std::move(t)), 0, nullptr, {}, {}, {}, {}};
    return make(std::move(n));
  }
  NodeP number() {
    size_t b = i_;
    while (i_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[i_])) || s_[i_] == '.')) ++i_;
    Dec d;
    // The scan takes digits and dots in any mixture, so it is parseStrict() that decides whether
    // they form a number.
    if (!Dec::parseStrict(s_.substr(b, i_ - b), d)) fail("bad number");
    Node n{Node::Literal, ExprValue::ofNumber(d), 0, nullptr, {}, {}, {}, {}};
    return make(std::move(n));
  }
  NodeP name() {
    size_t b = i_;
    while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_' || s_[i_] == ':'))
      ++i_;
    std::string id(s_.substr(b, i_ - b));
    skip();
    // Only a name without a colon can be a function; blanks may stand before the parenthesis. The
    // name goes on in upper case to match the table in call().
    if (i_ < s_.size() && s_[i_] == '(' && id.find(':') == std::string::npos) return call(upper(id));
    return fieldRef(id);
  }
  NodeP call(const std::string& f) {
    static const struct {
      std::string_view name;
      Fn fn;
      size_t minArgs, maxArgs;
    } fns[] = {{"SUB", Fn::Sub, 3, 3},   {"UPPER", Fn::Upper, 1, 1}, {"LOWER", Fn::Lower, 1, 1},
               {"CLIP", Fn::Clip, 1, 1}, {"LEN", Fn::Len, 1, 1},     {"INSTRING", Fn::Instring, 2, 4}};
    for (auto& d : fns) {
      if (d.name != f) continue;
      ++i_;  // '('
      Node n{Node::Call, {}, 0, nullptr, {}, {}, d.fn, {}};
      if (!sym(")")) {
        do n.kids.push_back(orExpr());
        while (sym(","));
        if (!sym(")")) fail("')' expected");
      }
      // Checked at compile time, so evalNode() can index the required arguments without testing.
      // An empty list also ends here, as each function needs at least one.
      if (n.kids.size() < d.minArgs || n.kids.size() > d.maxArgs) fail("wrong number of arguments to " + f);
      return make(std::move(n));
    }
    fail("unknown function " + f);
  }
  NodeP fieldRef(const std::string& id) {
    auto colon = id.find(':');
    if (colon == std::string::npos) fail("unknown name " + id);
    std::string prefix = upper(id.substr(0, colon));
    // The first layout with the prefix decides: if it lacks the field, later layouts with the same
    // prefix are not tried. The index k is kept as the node's source and later picks the record
    // from eval()'s list.
    for (size_t k = 0; k < layouts_.size(); ++k) {
      const Layout* l = layouts_[k];
      if (upper(l->prefix) != prefix) continue;
      int f = l->fieldIndex(id);
      if (f < 0) fail("unknown field " + id);
      Node n{Node::Field, {}, k, l, l->fields[size_t(f)], {}, {}, {}};
      return make(std::move(n));
    }
    fail("unknown file prefix in " + id);
  }

  std::string_view s_;
  const std::vector<const Layout*>& layouts_;
  size_t i_ = 0;
};

// Strings and groups give their full width with padding, so a 10-byte name holding Smith has
// length 10. The other types, dates and times included, become numbers.
ExprValue fieldValue(const Node& n, const void* rec) {
  const auto* p = static_cast<const char*>(rec) + n.field.offset;
  switch (n.field.type) {
    case FieldType::String:
    case FieldType::Group:
      return ExprValue::ofText(std::string(p, n.field.size));
    default:
      return ExprValue::ofNumber(fieldNumber(*n.layout, n.field, rec));
  }
}

// One text operand is enough to make it a text comparison: 42 = '42' holds, but 42 = '042' does
// not.
int compareValues(const ExprValue& a, const ExprValue& b) {
  if (!a.isText && !b.isText) return a.num < b.num ? -1 : (b.num < a.num ? 1 : 0);
  return compareText(a.asText(), b.asText());
}

ExprValue boolean(bool b) { return ExprValue::ofNumber(Dec(b ? 1 : 0)); }

ExprValue evalNode(const Node& n, std::span<const void* const> recs) {
  switch (n.kind) {
    case Node::Literal:
      return n.value;
    case Node::Field:
      // Too short a record list and a null entry are both refused, but only when evaluation
      // reaches a field of that record.
      if (n.source >= recs.size() || !recs[n.source]) throw ExpressionError("no record for " + n.field.name);
      return fieldValue(n, recs[n.source]);
    case Node::Unary: {
      ExprValue v = evalNode(*n.kids[0], recs);
      if (n.op == Op::Not) return boolean(!v.truthy());
      return ExprValue::ofNumber(-v.asNumber());
    }
    case Node::Binary: {
      // And and Or are handled before both operands are evaluated, so the right side is skipped
      // once the left decides, along with any error it would raise.
      if (n.op == Op::And) return boolean(evalNode(*n.kids[0], recs).truthy() && evalNode(*n.kids[1], recs).truthy());
      if (n.op == Op::Or) return boolean(evalNode(*n.kids[0], recs).truthy() || evalNode(*n.kids[1], recs).truthy());
      ExprValue a = evalNode(*n.kids[0], recs);
      ExprValue b = evalNode(*n.kids[1], recs);
      switch (n.op) {
        case Op::Eq: return boolean(compareValues(a, b) == 0);
        case Op::Ne: return boolean(compareValues(a, b) != 0);
        case Op::Lt: return boolean(compareValues(a, b) < 0);
        case Op::Le: return boolean(compareValues(a, b) <= 0);
        case Op::Gt: return boolean(compareValues(a, b) > 0);
        case Op::Ge: return boolean(compareValues(a, b) >= 0);
        case Op::Cat: return ExprValue::ofText(a.asText() + b.asText());
        case Op::Add: return ExprValue::ofNumber(a.asNumber() + b.asNumber());
        case Op::Sub: return ExprValue::ofNumber(a.asNumber() - b.asNumber());
        case Op::Mul: return ExprValue::ofNumber(a.asNumber() * b.asNumber());
        case Op::Div: return ExprValue::ofNumber(a.asNumber() / b.asNumber());
        case Op::Mod: {
          // Works on whole numbers. A zero divisor gives 0 rather than undefined behaviour, and
          // the result takes the sign of the dividend: -7 % 5 is -2.
          int64_t x = a.asNumber().toInt64(), y = b.asNumber().toInt64();
          return ExprValue::ofNumber(Dec(y == 0 ? 0 : x % y));
        }
        default: break;
      }
      break;
    }
    case Node::Call: {
      std::vector<ExprValue> args;
      for (auto& k : n.kids) args.push_back(evalNode(*k, recs));
      switch (n.fn) {
        case Fn::Sub: {
          std::string s = args[0].asText();
          int64_t start = args[1].asNumber().toInt64(), len = args[2].asNumber().toInt64();
          // Positions count from 1: SUB('Smith',2,3) is 'mit'. A start outside the text gives an
          // empty text, while a length past the end is cut by substr().
          if (start < 1 || len <= 0 || size_t(start) > s.size()) return ExprValue::ofText("");
          return ExprValue::ofText(s.substr(size_t(start - 1), size_t(len)));
        }
        case Fn::Upper: return ExprValue::ofText(upper(args[0].asText()));
        case Fn::Lower: {
          std::string s = args[0].asText();
          for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
          return ExprValue::ofText(s);
        }
        case Fn::Clip: return ExprValue::ofText(std::string(trimRight(args[0].asText())));
        case Fn::Len: return ExprValue::ofNumber(Dec(int64_t(args[0].asText().size())));
        case Fn::Instring: {
          std::string needle = args[0].asText(), hay = args[1].asText();
          int64_t step = args.size() > 2 ? args[2].asNumber().toInt64() : 1;
          int64_t start = args.size() > 3 ? args[3].asNumber().toInt64() : 1;
          // A step of zero would keep the loop below from ever advancing.
          if (step < 1) step = 1;
          if (needle.empty()) return ExprValue::ofNumber(Dec(0));
          // With step 1 the result is the character position: 'ith' in 'Smith' is found at p = 2
          // and gives 3. With a larger step it is the number of the slot: 'FL' in 'GAFL' with step
          // 2 is found at p = 2 and gives 2 / 2 + 1 = 2.
          for (int64_t p = std::max<int64_t>(start, 1) - 1; p + int64_t(needle.size()) <= int64_t(hay.size());
               p += step)
            if (hay.compare(size_t(p), needle.size(), needle) == 0)
              return ExprValue::ofNumber(Dec(step == 1 ? p + 1 : p / step + 1));
          return ExprValue::ofNumber(Dec(0));
        }
      }
      break;
    }
  }
  return ExprValue::ofNumber(Dec(0));
}

}  // namespace

Expression Expression::compile(std::string_view text, std::vector<const Layout*> layouts) {
  Expression e;
  e.text_ = std::string(text);
  bool blank = std::all_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
  // Blank text leaves the root null, which empty() reports and eval() takes as true, so an unset
  // filter accepts every record.
  if (!blank) e.root_ = Parser(text, layouts).parse();
  return e;
}

ExprValue Expression::eval(std::span<const void* const> records) const {
  if (!root_) return boolean(true);
  return evalNode(*root_, records);
}

}  // namespace rt
