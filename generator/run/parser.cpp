// The reader: declarations and statements of the language subset the
// generator writes, into the trees of syntax.h. It only reads; names are
// bound and attributes checked when the program is built (program.h).
#include <initializer_list>

#include "generator/run/syntax.h"

namespace mvek::run {

namespace {

// Deep nesting only comes from hand-made sources; the limit keeps the
// reader's and the runner's recursion small.
constexpr int kMaxDepth = 64;

// A word counts only when the token is a Name, so quoted text that happens to read THEN or END
// cannot act as a keyword.
bool isWord(const Token& t, std::string_view w) { return t.kind == Tok::Name && sameName(t.text, w); }
// Period tokens count as operators here, which is what lets expectOp(".") accept the full stop
// that closes a one-line IF.
bool isOp(const Token& t, std::string_view op) { return (t.kind == Tok::Op || t.kind == Tok::Period) && t.text == op; }

// Words that cannot stand as a value, a routine label, a loop counter or the start of a plain
// statement. Structure openers such as IF and LOOP are not in the list, so primary() still accepts
// them as names.
bool reserved(const Token& t) {
  for (const char* w : {"THEN", "AND", "OR", "NOT", "TO", "BY", "OF", "OROF", "ELSE", "ELSIF", "END"})
    if (isWord(t, w)) return true;
  return false;
}

// Shortens long tokens for error messages: text is cut after 20 characters, names and other kinds
// after 40, with "..." added only when something was cut.
std::string describe(const Token& t) {
  switch (t.kind) {
    case Tok::Text:
      return "text '" + (t.text.size() > 20 ? t.text.substr(0, 20) + "..." : t.text) + "'";
    case Tok::Period:
      return "'.'";
    case Tok::Op:
      return "'" + t.text + "'";
    default:
      return t.text.size() > 40 ? t.text.substr(0, 40) + "..." : t.text;
  }
}

// A position within one line. It holds a reference to the Line, so the line must outlive the
// cursor, and running off the end is an ordinary state that callers test with has() or atEnd().
class Cursor {
 public:
  explicit Cursor(const Line& l, size_t from = 0) : l_(l), i_(from) {}
  bool atEnd() const { return i_ >= l_.tokens.size(); }
  const Token& peek(size_t ahead = 0) const {
    // Past the end, peek() returns this empty operator token, so lookahead such as peek(1) needs
    // no bounds check. It is static because the result is returned by reference.
    static const Token none{Tok::Op, "", {}, 0};
    return i_ + ahead < l_.tokens.size() ? l_.tokens[i_ + ahead] : none;
  }
  bool has(size_t ahead = 0) const { return i_ + ahead < l_.tokens.size(); }
  // The reference points into the line's own token list, so it stays valid after the cursor moves
  // on. Callers rely on this when they keep a token and use its text after taking it.
  const Token& take() {
    if (atEnd()) expected("more");
    return l_.tokens[i_++];
  }
  bool word(std::string_view w) {
    if (has() && isWord(peek(), w)) {
      ++i_;
      return true;
    }
    return false;
  }
  bool op(std::string_view o) {
    if (has() && isOp(peek(), o)) {
      ++i_;
      return true;
    }
    return false;
  }
  void expectOp(std::string_view o) {
    if (!op(o)) expected("'" + std::string(o) + "'");
  }
  void expectWord(std::string_view w) {
    if (!word(w)) expected(std::string(w));
  }
  void expectEnd() {
    if (!atEnd()) expected("the end of the line");
  }
  // Where the next token is, or just after the last one.
  Loc here() const {
    if (has()) return peek().loc;
    if (l_.tokens.empty()) return l_.loc;
    Loc e = l_.tokens.back().loc;
    e.col = l_.tokens.back().endCol;
    return e;
  }
  // Throws at the current token, or just past the last one when the line ran out; in that case the
  // "found" part is left out because there is nothing to describe.
  [[noreturn]] void expected(const std::string& what) const {
    throw SourceError(here(), "expected " + what + (has() ? ", found " + describe(peek()) : ""));
  }
  const Line& line() const { return l_; }

 private:
  const Line& l_;
  size_t i_;
};

ExprP make(Expr::Kind k, Loc at, std::string text = {}) {
  auto e = std::make_unique<Expr>();
  e->kind = k;
  e->loc = at;
  e->text = std::move(text);
  return e;
}

// The left operand becomes args[0] and the right one args[1]; at is the operator's own position,
// so later errors can point at the operator rather than at an operand.
ExprP binary(std::string op, ExprP a, ExprP b, Loc at) {
  ExprP e = make(Expr::Kind::Binary, at);
  e->op = std::move(op);
  e->args.push_back(std::move(a));
  e->args.push_back(std::move(b));
  return e;
}

// ------------------------------------------------------------ expressions

class ExprReader {
 public:
  explicit ExprReader(Cursor& c) : c_(c) {}

  ExprP expr() { return orExpr(); }

  // Arguments in parentheses after a name or keyword: any may be left out.
  std::vector<ExprP> args() {
    std::vector<ExprP> out;
    c_.expectOp("(");
    if (c_.op(")")) return out;
    for (;;) {
      if (c_.has() && (isOp(c_.peek(), ",") || isOp(c_.peek(), ")")))
        out.push_back(make(Expr::Kind::Empty, c_.here()));
      else
        out.push_back(expr());
      if (c_.op(")")) return out;
      if (!c_.op(",")) c_.expected("',' or ')'");
    }
  }

 private:
  // Counts recursion for as long as it is in scope. A parenthesis level passes through orExpr,
  // notExpr and unary and so costs 3: with the limit of 64, 20 nested pairs reach 63 and are read,
  // while a 21st pair is refused.
  struct Depth {
    explicit Depth(int& d, const Cursor& c) : d_(d) {
      if (++d_ > kMaxDepth) throw SourceError(c.here(), "expression nested too deeply");
    }
    ~Depth() { --d_; }
    int& d_;
  };

  ExprP orExpr() {
    Depth g(depth_, c_);
    ExprP a = andExpr();
    // The loop folds to the left: for "a OR b OR c" the first pass makes (a OR b), and the second
    // makes that the left operand of the next OR. The other binary levels work the same way, so "a
    // - b - c" is (a - b) - c.
    while (c_.has() && isWord(c_.peek(), "OR")) {
      Loc at = c_.take().loc;
      a = binary("OR", std::move(a), andExpr(), at);
    }
    return a;
  }
  ExprP andExpr() {
    ExprP a = notExpr();
    while (c_.has() && isWord(c_.peek(), "AND")) {
      Loc at = c_.take().loc;
      a = binary("AND", std::move(a), notExpr(), at);
    }
    return a;
  }
  // NOT is read above comparison, so "NOT a = b" negates the whole comparison. It calls itself for
  // the operand, which allows NOT NOT x, and the depth guard bounds such chains.
  ExprP notExpr() {
    Depth g(depth_, c_);
    if (c_.has() && isWord(c_.peek(), "NOT")) {
      ExprP e = make(Expr::Kind::Not, c_.take().loc);
      e->args.push_back(notExpr());
      return e;
    }
    return comparison();
  }
  // Reads at most one comparison operator. In "a = b = c" the second "=" is left for the caller,
  // which then reports it as unexpected instead of chaining it.
  ExprP comparison() {
    ExprP a = concat();
    if (!c_.has()) return a;
    const Token& t = c_.peek();
    std::string op;
    // "NOT =" is two tokens meaning "<>", so both must be seen before either is taken. A NOT
    // followed by anything else stays unread.
    if (isWord(t, "NOT") && isOp(c_.peek(1), "=")) {
      op = "<>";
    } else if (t.kind == Tok::Op && (t.text == "=" || t.text == "<>" || t.text == "<" || t.text == ">" ||
                                     t.text == "<=" || t.text == ">=")) {
      op = t.text;
    } else {
      return a;
    }
    Loc at = t.loc;
    c_.take();
    // The two-token spelling needs a second take() for its "="; a plain "<>" was consumed whole by
    // the first. Testing t here is sound because it refers to the token in the line, not to the
    // cursor's position.
    if (op == "<>" && isWord(t, "NOT")) c_.take();
    return binary(op, std::move(a), concat(), at);
  }
  // Joining binds looser than arithmetic, so "a & b + c" is read as a & (b + c).
  ExprP concat() {
    ExprP a = additive();
    while (c_.has() && isOp(c_.peek(), "&")) {
      Loc at = c_.take().loc;
      a = binary("&", std::move(a), additive(), at);
    }
    return a;
  }
  ExprP additive() {
    ExprP a = term();
    while (c_.has() && (isOp(c_.peek(), "+") || isOp(c_.peek(), "-"))) {
      const Token& t = c_.take();
      a = binary(t.text, std::move(a), term(), t.loc);
    }
    return a;
  }
  ExprP term() {
    ExprP a = unary();
    while (c_.has() && (isOp(c_.peek(), "*") || isOp(c_.peek(), "/"))) {
      const Token& t = c_.take();
      a = binary(t.text, std::move(a), unary(), t.loc);
    }
    return a;
  }
  // The sign binds tighter than * and /, so "-a * b" is (-a) * b. Minus recurses and may repeat,
  // while a plus is dropped without a node and must be followed directly by a value or a
  // parenthesis.
  ExprP unary() {
    Depth g(depth_, c_);
    if (c_.has() && isOp(c_.peek(), "-")) {
      ExprP e = make(Expr::Kind::Neg, c_.take().loc);
      e->args.push_back(unary());
      return e;
    }
    if (c_.has() && isOp(c_.peek(), "+")) c_.take();
    return primary();
  }
  ExprP primary() {
    if (!c_.has()) c_.expected("a value");
    const Token& t = c_.peek();
    switch (t.kind) {
      case Tok::Number:
        c_.take();
        return make(Expr::Kind::Number, t.loc, t.text);
      case Tok::Text:
        c_.take();
        return make(Expr::Kind::Text, t.loc, t.text);
      case Tok::Picture:
        c_.take();
        return make(Expr::Kind::Picture, t.loc, t.text);
      case Tok::Control:
        c_.take();
        return make(Expr::Kind::Control, t.loc, t.text);
      case Tok::Name: {
        // Reports a missing operand where it belongs: "IF THEN" fails with "expected a value,
        // found THEN" instead of reading THEN as a variable.
        if (reserved(t)) c_.expected("a value");
        c_.take();
        // A name followed by "(" is a Call whatever the name is; whether it exists, or takes
        // arguments at all, is not decided here.
        if (c_.has() && isOp(c_.peek(), "(")) {
          ExprP e = make(Expr::Kind::Call, t.loc, t.text);
          e->args = args();
          return e;
        }
        return make(Expr::Kind::Name, t.loc, t.text);
      }
      case Tok::Op:
        if (t.text == "(") {
          c_.take();
          ExprP e = expr();
          c_.expectOp(")");
          return e;
        }
        break;
      default:
        break;
    }
    // Operators that cannot start a value, and a lone period, end up here. expected() does not
    // return, so the function needs no result after it.
    c_.expected("a value");
  }

  Cursor& c_;
  int depth_ = 0;
};

// ---------------------------------------------------------- declarations

// `keyword[(args)] {,ATTR[(args)]}` from the cursor on.
void readAttrs(Cursor& c, Decl& d, bool leadingComma = true) {
  ExprReader r(c);
  bool first = !leadingComma;
  while (!c.atEnd()) {
    if (!first) c.expectOp(",");
    first = false;
    if (!c.has() || c.peek().kind != Tok::Name) c.expected("an attribute");
    Attr a;
    a.loc = c.peek().loc;
    a.name = upper(c.take().text);
    if (c.has() && isOp(c.peek(), "(")) {
      // Keeps "ATTR()" distinct from a bare "ATTR", since both leave args empty.
      a.parens = true;
      a.args = r.args();
    }
    d.attrs.push_back(std::move(a));
  }
}

// Walks the data source line by line with i_ as the only shared position. Each structure method
// starts with i_ on its first body line and leaves it just past its END, so nested structures
// return to their parent at the right line.
class DeclReader {
 public:
  DeclReader(const std::vector<Line>& lines, int file) : l_(lines), file_(file) {}

  std::vector<Decl> all() {
    std::vector<Decl> out;
    while (i_ < l_.size()) {
      const Line& line = l_[i_];
      // Top-level declarations need a label. A stray END gets its own message, because it usually
      // means a structure was closed once too often.
      if (!line.label) {
        Cursor c(line);
        if (c.word("END")) throw SourceError(line.loc, "END without a structure to end");
        throw SourceError(line.loc, "expected a declaration with its label in column 1");
      }
      out.push_back(declaration(0));
    }
    return out;
  }

 private:
  // END must be the only token on its line to close a structure; with anything after it the line
  // is treated as ordinary content of the structure.
  bool isEnd(const Line& line) const {
    return !line.tokens.empty() && isWord(line.tokens[0], "END") && line.tokens.size() == 1 &&
           !(line.label && line.tokens.size() > 1);
  }
  [[noreturn]] void missingEnd(const Decl& d) const {
    // i_ stands on the line where the END was wanted, or past the last line, in which case the
    // error goes to the end of the source. The message also names the line where the structure
    // began.
    Loc at = i_ < l_.size() ? l_[i_].loc : endOfFile();
    throw SourceError(
        at, "expected END of the " + d.keyword + " " + d.label + " begun at line " + std::to_string(d.loc.line));
  }
  Loc endOfFile() const {
    // An empty source has no token to point at, so the position falls back to its start. Otherwise
    // this relies on the last line holding at least one token.
    if (l_.empty()) return {file_, 1, 1};
    const Token& t = l_.back().tokens.back();
    return {file_, t.loc.line, t.endCol};
  }

  // The line's head: an optional label, then the keyword with its own
  // arguments, then the attributes.
  Decl head(const Line& line, bool labelled) {
    Cursor c(line);
    Decl d;
    d.loc = line.loc;
    if (labelled) d.label = c.take().text;
    if (!c.has() || c.peek().kind != Tok::Name) c.expected(labelled ? "a type after the label" : "a declaration");
    const Token& k = c.take();
    d.keyword = upper(k.text);
    // Unlabelled controls and bands are located by their keyword, labelled declarations by the
    // start of the line.
    if (!labelled) d.loc = k.loc;
    if (c.has() && isOp(c.peek(), "(")) {
      ExprReader r(c);
      d.typeArgs = r.args();
    }
    readAttrs(c, d);
    return d;
  }

  Decl declaration(int depth) {
    // Top level is depth 0, so five levels are allowed: FILE, RECORD, GROUP, GROUP and a field
    // occupy 0 to 4. A field inside one more GROUP would be depth 5 and is refused.
    if (depth > 4) throw SourceError(l_[i_].loc, "declarations nested too deeply");
    const Line& line = l_[i_];
    if (line.tokens.size() < 2 || line.tokens[1].kind != Tok::Name) {
      Cursor c(line, 1);
      c.expected("a type after the label");
    }
    Decl d = head(line, true);
    // Moves past the heading line before the keyword is examined, because members(), controls()
    // and bands() expect i_ on the first body line. One-line kinds such as LONG or LIKE are then
    // already complete.
    ++i_;
    static const char* simple[] = {"LONG", "SHORT", "USHORT",  "ULONG",    "BYTE",   "DATE",    "TIME",
                                   "REAL", "SREAL", "DECIMAL", "PDECIMAL", "STRING", "CSTRING", "PSTRING"};
    for (const char* s : simple)
      if (d.keyword == s) {
        d.kind = Decl::Kind::Var;
        return d;
      }
    if (d.keyword == "LIKE") {
      d.kind = Decl::Kind::Like;
      return d;
    }
    if (d.keyword == "GROUP" || d.keyword == "QUEUE" || d.keyword == "RECORD") {
      d.kind = d.keyword == "GROUP" ? Decl::Kind::Group : d.keyword == "QUEUE" ? Decl::Kind::Queue : Decl::Kind::Record;
      members(d, depth);
      return d;
    }
    if (d.keyword == "FILE") {
      d.kind = Decl::Kind::File;
      // A FILE holds exactly one RECORD, and it must come directly after the heading. The
      // recursive call consumes the RECORD's own END, so the END checked next is the FILE's.
      if (i_ >= l_.size() || !l_[i_].label || l_[i_].tokens.size() < 2 || !isWord(l_[i_].tokens[1], "RECORD"))
        throw SourceError(i_ < l_.size() ? l_[i_].loc : endOfFile(), "expected the RECORD of the FILE " + d.label);
      d.members.push_back(declaration(depth + 1));
      if (i_ >= l_.size() || !isEnd(l_[i_])) missingEnd(d);
      ++i_;
      return d;
    }
    if (d.keyword == "WINDOW") {
      d.kind = Decl::Kind::Window;
      controls(d);
      return d;
    }
    if (d.keyword == "REPORT") {
      d.kind = Decl::Kind::Report;
      bands(d);
      return d;
    }
    throw SourceError(line.tokens[1].loc, "unknown declaration " + describe(line.tokens[1]));
  }

  void members(Decl& d, int depth) {
    for (;;) {
      if (i_ >= l_.size()) missingEnd(d);
      const Line& line = l_[i_];
      if (isEnd(line)) {
        ++i_;
        return;
      }
      if (!line.label) throw SourceError(line.loc, "expected a member with its label in column 1, or END");
      d.members.push_back(declaration(depth + 1));
      Decl::Kind k = d.members.back().kind;
      // The kind is checked after the member has been read in full, so a QUEUE inside a GROUP is
      // refused at its own position once its END has been passed. Only plain fields, LIKE and
      // GROUP may nest here.
      if (k != Decl::Kind::Var && k != Decl::Kind::Like && k != Decl::Kind::Group)
        throw SourceError(d.members.back().loc,
                          "a " + d.members.back().keyword + " cannot be a member of a " + d.keyword);
    }
  }

  void controls(Decl& w) {
    for (;;) {
      if (i_ >= l_.size()) missingEnd(w);
      const Line& line = l_[i_];
      if (isEnd(line)) {
        ++i_;
        return;
      }
      if (line.label) throw SourceError(line.loc, "expected a control of the WINDOW " + w.label + ", or END");
      Cursor c(line);
      // The list's FROM may stand on a line of its own after its FORMAT.
      if (c.has() && isWord(c.peek(), "FROM") && !w.members.empty() && w.members.back().keyword == "LIST") {
        // The attributes are added to the LIST already stored, not to a new control, and the
        // line's first word needs no comma in front of it.
        readAttrs(c, w.members.back(), false);
        ++i_;
        continue;
      }
      Decl d = head(line, false);
      d.kind = Decl::Kind::Control;
      w.members.push_back(std::move(d));
      ++i_;
    }
  }

  // Two levels of END are at work: the inner loop ends at the band's END and the outer one at the
  // REPORT's. A REPORT with a HEADER and a DETAIL therefore needs three, and a band without items
  // still needs its own.
  void bands(Decl& r) {
    for (;;) {
      if (i_ >= l_.size()) missingEnd(r);
      const Line& line = l_[i_];
      if (isEnd(line)) {
        ++i_;
        return;
      }
      Decl b = head(line, line.label);
      if (b.keyword != "HEADER" && b.keyword != "DETAIL" && b.keyword != "FOOTER" && b.keyword != "FORM")
        throw SourceError(
            b.loc, "expected HEADER, DETAIL, FOOTER, FORM or END in the REPORT " + r.label + ", found " + b.keyword);
      b.kind = Decl::Kind::Band;
      ++i_;
      for (;;) {
        if (i_ >= l_.size()) missingEnd(b);
        const Line& item = l_[i_];
        if (isEnd(item)) {
          ++i_;
          break;
        }
        if (item.label) throw SourceError(item.loc, "expected an item of the " + b.keyword + ", or END");
        Decl d = head(item, false);
        d.kind = Decl::Kind::Control;
        b.members.push_back(std::move(d));
        ++i_;
      }
      r.members.push_back(std::move(b));
    }
  }

  const std::vector<Line>& l_;
  int file_;
  size_t i_ = 0;
};

// -------------------------------------------------------------- statements

bool isProcedure(std::string_view name) {
  static const char* procs[] = {"OPEN",  "CLOSE", "CREATE",  "SET",     "NEXT",      "PREVIOUS",
                                "GET",   "PUT",   "ADD",     "DELETE",  "FREE",      "SORT",
                                "CLEAR", "PRINT", "MESSAGE", "DISPLAY", "FILEDIALOG"};
  for (const char* p : procs)
    if (sameName(name, p)) return true;
  // The class library's calls of code generated for it.
  std::string u = upper(name);
  // "ACCESS:" has 7 characters and ".OPEN" has 5, so a length above 12 demands at least one
  // character between them: ACCESS:X.OPEN passes, ACCESS:.OPEN does not. The length test also
  // comes before the substr, whose start would otherwise underflow for short names.
  if (u.rfind("ACCESS:", 0) == 0 && u.size() > 12 && u.substr(u.size() - 5) == ".OPEN") return true;
  return u == "FILEMANAGER.CLOSE";
}

// Reads the code source with the same line position scheme as the declarations. block() collects
// statements until a line closes it, and the structure that called it decides whether that closing
// line is the right one.
class StmtReader {
 public:
  StmtReader(const std::vector<Line>& lines, int file) : l_(lines), file_(file) {}

  void all(Module& m) {
    // The main code is everything before the first label. If block() stops on an unlabelled line
    // instead, that line is a closing word with no open structure, and unexpected() reports it.
    block(m.main, 0);
    while (i_ < l_.size()) {
      const Line& line = l_[i_];
      if (!line.label) unexpected(line);
      Cursor c(line);
      const Token& name = c.take();
      if (name.kind != Tok::Name || reserved(name)) throw SourceError(name.loc, "expected a routine's label");
      c.expectWord("ROUTINE");
      c.expectEnd();
      // Names are compared with sameName, the same test used for keywords, and m.routines is
      // searched whole, so a clash with a routine already in the module is found too.
      for (const Routine& r : m.routines)
        if (sameName(r.name, name.text))
          throw SourceError(
              name.loc, "routine " + name.text + " declared twice (first at line " + std::to_string(r.loc.line) + ")");
      Routine r;
      r.name = name.text;
      r.loc = name.loc;
      ++i_;
      block(r.body, 0);
      m.routines.push_back(std::move(r));
    }
  }

 private:
  // A line a structure did not expect.
  [[noreturn]] void unexpected(const Line& line) const {
    const Token& t = line.tokens[0];
    for (const char* w : {"END", "ELSE", "ELSIF", "OF", "OROF"})
      if (isWord(t, w)) throw SourceError(t.loc, std::string(w) + " without a structure it belongs to");
    throw SourceError(t.loc, "expected a statement");
  }
  bool closes(const Line& line) const {
    // A label closes every open block. That ends a routine's body at the next routine, and it
    // makes a forgotten END show up at that label instead of swallowing the routine.
    if (line.label) return true;
    const Token& t = line.tokens[0];
    for (const char* w : {"END", "ELSE", "ELSIF", "OF", "OROF"})
      if (isWord(t, w)) return true;
    return false;
  }
  Loc endOfFile() const {
    if (l_.empty()) return {file_, 1, 1};
    const Token& t = l_.back().tokens.back();
    return {file_, t.loc.line, t.endCol};
  }
  // The END (or other closing word) a structure begun at `begun` needs.
  const Line& closing(const char* structure, Loc begun, const char* expected) const {
    if (i_ >= l_.size() || l_[i_].label)
      throw SourceError(i_ < l_.size() ? l_[i_].loc : endOfFile(), std::string("expected ") + expected + " of the " +
                                                                       structure + " begun at line " +
                                                                       std::to_string(begun.line));
    return l_[i_];
  }

  void block(Block& b, int depth) {
    while (i_ < l_.size() && !closes(l_[i_])) b.push_back(statement(depth));
  }

  // Reads one statement, including the whole body of a structure, and leaves i_ on the line after
  // it. The first word selects the structure; other lines go to simple().
  std::unique_ptr<Stmt> statement(int depth) {
    const Line& line = l_[i_];
    if (depth > kMaxDepth) throw SourceError(line.loc, "statements nested too deeply");
    Cursor c(line);
    auto s = std::make_unique<Stmt>();
    s->loc = line.loc;
    const Token& t = c.peek();
    if (isWord(t, "IF")) {
      c.take();
      s->kind = Stmt::Kind::If;
      s->conds.push_back(ExprReader(c).expr());
      c.expectWord("THEN");
      s->blocks.emplace_back();
      // Anything after THEN selects the one-line form, such as "IF x = 1 THEN BREAK." It takes a
      // single statement, needs the full stop and has neither ELSE nor END.
      if (!c.atEnd()) {  // IF cond THEN statement.
        s->blocks.back().push_back(simple(c, line));
        c.expectOp(".");
        c.expectEnd();
        ++i_;
        return s;
      }
      ++i_;
      block(s->blocks.back(), depth + 1);
      for (;;) {
        const Line& next = closing("IF", s->loc, "END");
        Cursor k(next);
        if (k.word("END")) {
          k.expectEnd();
          ++i_;
          return s;
        }
        if (k.word("ELSIF")) {
          // blocks runs level with conds until an ELSE adds a block without a condition. IF,
          // ELSIF, ELSE gives 2 conditions and 3 blocks, so fewer conditions than blocks means the
          // ELSE has been read and no further branch may follow.
          if (s->conds.size() < s->blocks.size()) throw SourceError(next.loc, "ELSIF after ELSE");
          s->conds.push_back(ExprReader(k).expr());
          k.expectWord("THEN");
          k.expectEnd();
        } else if (k.word("ELSE")) {
          if (s->conds.size() < s->blocks.size()) throw SourceError(next.loc, "a second ELSE");
          k.expectEnd();
        } else {
          throw SourceError(next.loc, "expected END of the IF begun at line " + std::to_string(s->loc.line));
        }
        ++i_;
        s->blocks.emplace_back();
        block(s->blocks.back(), depth + 1);
      }
    }
    if (isWord(t, "LOOP")) {
      c.take();
      s->kind = Stmt::Kind::Loop;
      // A bare LOOP leaves target, value, to and by unset, and so does a missing BY for by alone.
      // The expressions end at TO and BY by themselves, since neither word is an operator.
      if (!c.atEnd()) {
        if (c.peek().kind != Tok::Name || reserved(c.peek())) c.expected("a counter or the end of the line");
        s->target = make(Expr::Kind::Name, c.peek().loc, c.take().text);
        c.expectOp("=");
        ExprReader r(c);
        s->value = r.expr();
        c.expectWord("TO");
        s->to = r.expr();
        if (c.word("BY")) s->by = r.expr();
        c.expectEnd();
      }
      ++i_;
      block(s->body, depth + 1);
      endOf("LOOP", s->loc);
      return s;
    }
    if (isWord(t, "ACCEPT")) {
      c.take();
      c.expectEnd();
      s->kind = Stmt::Kind::Accept;
      ++i_;
      block(s->body, depth + 1);
      endOf("ACCEPT", s->loc);
      return s;
    }
    if (isWord(t, "CASE")) {
      c.take();
      s->kind = Stmt::Kind::Case;
      s->value = ExprReader(c).expr();
      c.expectEnd();
      ++i_;
      for (;;) {
        const Line& next = closing("CASE", s->loc, "OF, ELSE or END");
        Cursor k(next);
        if (k.word("END")) {
          k.expectEnd();
          ++i_;
          return s;
        }
        if (k.word("OF") || k.word("OROF")) {
          if (s->hasElse) throw SourceError(next.loc, "OF after the CASE's ELSE");
          // word() has already consumed OF or OROF without saying which, so the line's first token
          // is examined again.
          bool orof = isWord(next.tokens[0], "OROF");
          if (orof && s->arms.empty()) throw SourceError(next.loc, "OROF before any OF");
          if (!orof) {
            s->arms.emplace_back();
            s->arms.back().loc = next.loc;
          }
          ExprReader r(k);
          ExprP a = r.expr(), b;
          if (k.word("TO")) b = r.expr();
          k.expectEnd();
          // OF opens an arm and OROF adds a value to the latest one. "OF 1" followed by "OROF 5 TO
          // 9" gives one arm with the pairs (1, null) and (5, 9); a null second half marks a
          // single value rather than a range.
          s->arms.back().values.emplace_back(std::move(a), std::move(b));
          ++i_;
          block(s->arms.back().body, depth + 1);
        } else if (k.word("ELSE")) {
          if (s->hasElse) throw SourceError(next.loc, "a second ELSE");
          k.expectEnd();
          // The ELSE statements go into s->body, and the flag records that ELSE was present even
          // when that body is empty. It also makes any later OF or ELSE an error.
          s->hasElse = true;
          ++i_;
          block(s->body, depth + 1);
        } else {
          throw SourceError(next.loc,
                            "expected OF, ELSE or END of the CASE begun at line " + std::to_string(s->loc.line));
        }
      }
    }
    // simple() builds its own Stmt, which replaces the one prepared above for the structures. The
    // end of the line is checked here because simple() leaves it to its callers.
    s = simple(c, line);
    c.expectEnd();
    ++i_;
    return s;
  }

  void endOf(const char* structure, Loc begun) {
    const Line& next = closing(structure, begun, "END");
    Cursor k(next);
    if (!k.word("END"))
      throw SourceError(
          next.loc, std::string("expected END of the ") + structure + " begun at line " + std::to_string(begun.line));
    k.expectEnd();
    ++i_;
  }

  // One statement that is not a structure.
  std::unique_ptr<Stmt> simple(Cursor& c, const Line& line) {
    auto s = std::make_unique<Stmt>();
    s->loc = c.here();
    if (!c.has()) c.expected("a statement");
    const Token& t = c.peek();
    if (t.kind != Tok::Name) throw SourceError(t.loc, "expected a statement, found " + describe(t));
    // statement() handles these words before calling simple(), so they can only get here from the
    // one-line IF, which is why the message speaks of THEN.
    for (const char* w : {"IF", "LOOP", "CASE", "ACCEPT"})
      if (isWord(t, w)) throw SourceError(t.loc, std::string(w) + " cannot follow THEN on the same line");
    if (c.word("BREAK")) {
      s->kind = Stmt::Kind::Break;
      return s;
    }
    if (c.word("CYCLE")) {
      s->kind = Stmt::Kind::Cycle;
      return s;
    }
    if (c.word("EXIT")) {
      s->kind = Stmt::Kind::Exit;
      return s;
    }
    if (c.word("DO")) {
      s->kind = Stmt::Kind::Do;
      if (!c.has() || c.peek().kind != Tok::Name || reserved(c.peek())) c.expected("a routine's name");
      s->name = c.take().text;
      return s;
    }
    if (reserved(t)) throw SourceError(t.loc, "expected a statement, found " + t.text);
    c.take();
    const Token& next = c.peek();
    if (c.has() && next.kind == Tok::Op &&
        (next.text == "=" || next.text == "+=" || next.text == "-=" || next.text == "*=" || next.text == "/=")) {
      // The target is a bare name, and the operator is stored as written, so "+=" is not expanded
      // into an addition here.
      s->kind = Stmt::Kind::Assign;
      s->target = make(Expr::Kind::Name, t.loc, t.text);
      s->op = c.take().text;
      s->value = ExprReader(c).expr();
      return s;
    }
    if (!isProcedure(t.text)) throw SourceError(t.loc, "unknown statement " + describe(t));
    s->kind = Stmt::Kind::Call;
    s->name = upper(t.text);
    // Parentheses are optional: "CLOSE" and "CLOSE()" both give an empty argument list.
    if (c.has() && isOp(c.peek(), "(")) s->args = ExprReader(c).args();
    (void)line;
    return s;
  }

  const std::vector<Line>& l_;
  int file_;
  size_t i_ = 0;
};

}  // namespace

std::vector<Decl> readDeclarations(const SourceSet& s, int data) {
  // The lines are kept in a local because the reader only refers to them; they must live until
  // all() has returned.
  std::vector<Line> lines = splitLines(s, data);
  return DeclReader(lines, data).all();
}

// Adds to the module it is given: main statements are appended to m.main and routines to
// m.routines.
void readStatements(const SourceSet& s, int code, Module& into) {
  std::vector<Line> lines = splitLines(s, code);
  StmtReader(lines, code).all(into);
}

// Declarations are read first, so their errors are reported before those in the code. The
// statement reader does not consult them.
Module readModule(const SourceSet& s, int data, int code) {
  Module m;
  m.decls = readDeclarations(s, data);
  readStatements(s, code, m);
  return m;
}

}  // namespace mvek::run
