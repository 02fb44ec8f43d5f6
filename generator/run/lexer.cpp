// Source lines into tokens: literals, comments and continuation lines.
#include <cctype>

#include "generator/run/syntax.h"

namespace mvek::run {

// The returned index is the file number that a Loc carries and where() turns back into a name.
int SourceSet::add(std::string name, std::string text) {
  files_.push_back({std::move(name), std::move(text)});
  return int(files_.size() - 1);
}

std::string SourceSet::where(const Loc& l) const {
  // The cast makes a negative file number huge, so it too falls outside the list and shows as "?".
  std::string n = size_t(l.file) < files_.size() ? files_[size_t(l.file)].name : "?";
  return n + ":" + std::to_string(l.line) + ":" + std::to_string(l.col);
}

std::string locatedMessage(const SourceSet& s, const SourceError& e) { return s.where(e.loc) + ": " + e.what(); }

std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = char(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// The casts matter: toupper is undefined for negative char values other than EOF, which bytes
// above 127 can be.
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

namespace {

// Largest source the reader takes: the generator writes a few hundred lines.
constexpr size_t kMaxFileBytes = 8u << 20;

bool nameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool nameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':'; }
bool digit(char c) { return c >= '0' && c <= '9'; }
bool hexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Printable ASCII appears in quotes and other bytes as two hex digits, so byte 200 reads \xC8 in a
// message.
std::string shown(char c) {
  auto u = static_cast<unsigned char>(c);
  if (u >= 32 && u < 127) return std::string("'") + c + "'";
  static const char* hex = "0123456789ABCDEF";
  return std::string("\\x") + hex[u >> 4] + hex[u & 15];
}

// Turns one file's text into logical lines: run() cuts physical lines and scanLine() adds their
// tokens to cur_, which flush() stores once no continuation is pending. It keeps a reference to
// the text, which must outlive it, and run() moves the result out, so it serves for one run.
class Lexer {
 public:
  Lexer(int file, const std::string& text) : file_(file), t_(text) {}

  std::vector<Line> run() {
    if (t_.size() > kMaxFileBytes)
      throw SourceError({file_, 1, 1}, "file too large for a report program (" + std::to_string(t_.size()) +
                                           " bytes, at most " + std::to_string(kMaxFileBytes) + ")");
    size_t pos = 0;
    int lineNo = 0;
    bool continuing = false;
    while (pos < t_.size()) {
      size_t end = pos;
      while (end < t_.size() && t_[end] != '\n' && t_[end] != '\r') ++end;
      ++lineNo;
      std::string_view line(t_.data() + pos, end - pos);
      // The column reported is the first one beyond the limit.
      if (line.size() > kMaxLineChars)
        throw SourceError({file_, lineNo, int(kMaxLineChars) + 1},
                          "line longer than " + std::to_string(kMaxLineChars) + " characters");
      continuing = scanLine(line, lineNo, continuing);
      pos = end;
      // CR, LF and CR LF each end one line, so line numbers agree whichever a file uses.
      if (pos < t_.size() && t_[pos] == '\r') {
        ++pos;
        if (pos < t_.size() && t_[pos] == '\n') ++pos;
      } else if (pos < t_.size()) {
        ++pos;  // '\n'
      }
    }
    // The end of the text is known only here, after the loop, so the place of the last bar was
    // kept in lastBar_ for this message.
    if (continuing) throw SourceError(lastBar_, "the file ends after a continuation mark |");
    flush();
    return std::move(lines_);
  }

 private:
  void flush() {
    // Blank and comment lines leave no tokens and so produce no Line.
    if (!cur_.tokens.empty()) lines_.push_back(std::move(cur_));
    cur_ = Line{};
  }

  // Returns whether the line continues on the next one.
  bool scanLine(std::string_view s, int lineNo, bool continuing) {
    // The previous statement is stored only when a line starts that does not continue it. A blank
    // or comment line after a bar returns false and so ends the continuation.
    if (!continuing) flush();
    size_t i = 0;
    auto at = [&](size_t col) { return Loc{file_, lineNo, int(col) + 1}; };
    while (i < s.size()) {
      char c = s[i];
      if (c == ' ' || c == '\t') {
        ++i;
        continue;
      }
      if (c == '!') return false;  // a comment to the end of the line
      if (c == '|') {
        lastBar_ = at(i);
        for (size_t k = i + 1; k < s.size(); ++k) {
          if (s[k] == '!') break;
          if (s[k] != ' ' && s[k] != '\t')
            throw SourceError(at(k), "expected the end of the line after the continuation mark |");
        }
        return true;
      }
      Token tok;
      tok.loc = at(i);
      if (cur_.tokens.empty()) {
        // A label is a first token in the first column; on a continuation line, the column means
        // nothing.
        cur_.label = i == 0 && !continuing;
        cur_.loc = tok.loc;
      }
      if (c == '\'') {
        tok.kind = Tok::Text;
        size_t k = i + 1;
        for (;;) {
          if (k >= s.size()) throw SourceError(tok.loc, "text not closed: expected ' before the end of the line");
          if (s[k] == '\'') {
            // A doubled quote stands for one quote: 'it''s' gives it's.
            if (k + 1 < s.size() && s[k + 1] == '\'') {
              tok.text += '\'';
              k += 2;
              continue;
            }
            break;
          }
          tok.text += s[k++];
        }
        i = k + 1;
      } else if (digit(c) || (c == '.' && i + 1 < s.size() && digit(s[i + 1]))) {
        tok.kind = Tok::Number;
        // Hex digits are tried first, since only a closing h tells the two forms apart: 9Fh is one
        // token, while 10 has no h and is scanned again as decimal.
        size_t k = i;
        while (k < s.size() && hexDigit(s[k])) ++k;
        if (k < s.size() && (s[k] == 'h' || s[k] == 'H') && !(k + 1 < s.size() && nameChar(s[k + 1]))) {
          tok.text = std::string(s.substr(i, k + 1 - i));  // 42h
          i = k + 1;
        } else {
          k = i;
          while (k < s.size() && digit(s[k])) ++k;
          // The point belongs to the number only when a digit follows: 1.5 is one token, 10. is a
          // number and then a period.
          if (k + 1 < s.size() && s[k] == '.' && digit(s[k + 1])) {
            ++k;
            while (k < s.size() && digit(s[k])) ++k;
          }
          if (k < s.size() && nameStart(s[k])) throw SourceError(at(k), "unexpected " + shown(s[k]) + " in a number");
          tok.text = std::string(s.substr(i, k - i));
          i = k;
        }
      } else if (c == '.') {
        tok.kind = Tok::Period;
        tok.text = ".";
        ++i;
      } else if (nameStart(c) || c == '?') {
        tok.kind = c == '?' ? Tok::Control : Tok::Name;
        size_t k = i + 1;
        if (c == '?' && (k >= s.size() || !nameStart(s[k]))) throw SourceError(tok.loc, "expected a name after ?");
        for (;;) {
          while (k < s.size() && nameChar(s[k])) ++k;
          // Dotted parts belong to the name: Access:Orders.Open.
          if (tok.kind == Tok::Name && k + 1 < s.size() && s[k] == '.' && nameStart(s[k + 1])) {
            ++k;
            continue;
          }
          break;
        }
        tok.text = std::string(s.substr(i, k - i));
        i = k;
      } else if (c == '@') {
        tok.kind = Tok::Picture;
        size_t k = i + 1;
        while (k < s.size() && (std::isalnum(static_cast<unsigned char>(s[k])) || s[k] == '.' || s[k] == '-' ||
                                s[k] == '$' || s[k] == '_'))
          ++k;
        if (k == i + 1) throw SourceError(tok.loc, "expected a picture after @");
        tok.text = std::string(s.substr(i, k - i));
        i = k;
      } else {
        tok.kind = Tok::Op;
        // Pairs are tried before single characters, or <= would come out as < and =.
        static const char* two[] = {"+=", "-=", "*=", "/=", "<=", ">=", "<>"};
        bool done = false;
        for (const char* op : two)
          if (i + 1 < s.size() && s[i] == op[0] && s[i + 1] == op[1]) {
            tok.text = op;
            i += 2;
            done = true;
            break;
          }
        if (!done) {
          if (std::string_view("=<>&+-*/(),").find(c) == std::string_view::npos)
            throw SourceError(tok.loc, "unexpected character " + shown(c));
          tok.text = std::string(1, c);
          ++i;
        }
      }
      // By now i is just past the token, so endCol is the first column after it, counted from 1: a
      // token in columns 3 to 5 has endCol 6.
      tok.endCol = int(i) + 1;
      cur_.tokens.push_back(std::move(tok));
    }
    return false;
  }

  int file_;
  const std::string& t_;
  std::vector<Line> lines_;
  Line cur_;
  Loc lastBar_;
};

}  // namespace

std::vector<Line> splitLines(const SourceSet& s, int file) { return Lexer(file, s.text(file)).run(); }

}  // namespace mvek::run
