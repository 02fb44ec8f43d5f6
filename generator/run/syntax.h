// The report language as the generator writes it: tokens, the trees the
// reader builds from the two source files, and located errors.
//
//   mvek::run::SourceSet src;
//   src.add("REPORT1.MVN", declarationsText);
//   src.add("REPORT2.MVN", statementsText);
//   mvek::run::Module m = mvek::run::readModule(src);  // throws SourceError
//
// Names compare without regard to case. A name may hold a prefix and a
// colon ("CUS:LastName", "BUTTON:No") and dotted parts ("Access:Orders.Open").
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace mvek::run {

struct Loc {
  int file = 0;  // index into the SourceSet
  int line = 0;  // from 1
  int col = 0;   // from 1
};

// The texts being read, by file name.
class SourceSet {
 public:
  int add(std::string name, std::string text);
  const std::string& name(int file) const { return files_.at(size_t(file)).name; }
  const std::string& text(int file) const { return files_.at(size_t(file)).text; }
  size_t size() const { return files_.size(); }
  // "REPORT2.MVN:12:5"
  std::string where(const Loc& l) const;

 private:
  struct File {
    std::string name, text;
  };
  std::vector<File> files_;
};

// An error in a source file, or one found while running it, at its place.
struct SourceError : std::runtime_error {
  SourceError(Loc at, const std::string& what) : std::runtime_error(what), loc(at) {}
  Loc loc;
};

// "REPORT2.MVN:12:5: expected END"
std::string locatedMessage(const SourceSet& s, const SourceError& e);

// ------------------------------------------------------------------ tokens

enum class Tok {
  Name,     // CUS:LastName, Access:Orders.Open
  Control,  // ?OkButton
  Number,   // 12, 2.5, 42h
  Text,     // 'it''s' (text holds it's)
  Picture,  // @n-12.2
  Op,       // = += -= *= /= < > <= >= <> & + - * / ( ) ,
  Period,   // . ending a one-line IF
};

struct Token {
  Tok kind;
  std::string text;
  Loc loc;
  int endCol = 0;  // the column after its last character
};

// One statement or declaration: a source line with its continuation lines
// ("|" at the end of a line, outside a literal) joined. `label` is set when
// the first token starts in column 1.
struct Line {
  std::vector<Token> tokens;
  bool label = false;
  Loc loc;  // of the first token
};

// Throws SourceError for a character the language has no use for, a
// literal not closed on its line, a continuation at the end of the file,
// and a line longer than kMaxLineChars.
std::vector<Line> splitLines(const SourceSet& s, int file);
inline constexpr size_t kMaxLineChars = 4096;

// ------------------------------------------------------------------- trees

struct Expr;
using ExprP = std::unique_ptr<Expr>;

struct Expr {
  enum class Kind { Number, Text, Name, Control, Picture, Call, Not, Neg, Binary, Empty };
  Kind kind = Kind::Empty;
  Loc loc;
  std::string text;         // Number (as written), Text, Name, Control, Picture, Call (its name)
  std::string op;           // Binary: + - * / & = <> < > <= >= AND OR
  std::vector<ExprP> args;  // Call: its arguments (Empty for one left out); Not, Neg: 1; Binary: 2
  int slot = -1;            // filled when names are bound
};

// An attribute of a declaration: AT(,,200,147), PRE(DQ), GRAY.
struct Attr {
  std::string name;
  std::vector<ExprP> args;  // Empty for one left out
  bool parens = false;
  Loc loc;
};

struct Stmt;
using Block = std::vector<std::unique_ptr<Stmt>>;

struct CaseArm {
  std::vector<std::pair<ExprP, ExprP>> values;  // OF a, OROF b, OF a TO b (second set)
  Block body;
  Loc loc;
};

struct Stmt {
  enum class Kind { Assign, If, Loop, Case, Break, Cycle, Exit, Do, Accept, Call };
  Kind kind = Kind::Call;
  Loc loc;
  std::string op;            // Assign: = += -= *= /=
  std::string name;          // Do: the routine; Call: the procedure
  ExprP target;              // Assign, Loop counter
  ExprP value;               // Assign, Loop start, Case subject
  ExprP to, by;              // Loop
  std::vector<ExprP> args;   // Call
  std::vector<ExprP> conds;  // If: one per block; a last block without one is ELSE
  std::vector<Block> blocks;
  std::vector<CaseArm> arms;  // Case
  Block body;                 // Loop, Accept; Case: ELSE
  bool hasElse = false;       // Case
  int slot = -1;              // Do: the routine's index
};

// A declaration of the data file.
struct Decl {
  enum class Kind {
    Var,      // X LONG
    Group,    // Totals GROUP,PRE(TOTAL) ... END
    Queue,    // DisplayQ QUEUE,PRE(DQ) ... END
    File,     // CsvHdgFile FILE,DRIVER('ASCII'),... RECORD ... END END
    Record,   // the RECORD of a FILE
    Like,     // CsvData LIKE(DisplayQ)
    Window,   // Window WINDOW('...') controls END
    Control,  // STRING, PROMPT, ENTRY, CHECK, BUTTON, LIST of a window; STRING, LINE of a band
    Report,   // Report REPORT,... bands END
    Band,     // HEADER, DETAIL, FOOTER, FORM
  };
  Kind kind = Kind::Var;
  Loc loc;
  std::string label;            // may be empty for controls and bands
  std::string keyword;          // LONG, DECIMAL, STRING, GROUP, BUTTON, HEADER ...
  std::vector<ExprP> typeArgs;  // DECIMAL(7,2), STRING('text'), ENTRY(@s20), LIKE(DisplayQ)
  std::vector<Attr> attrs;
  std::vector<Decl> members;  // groups, queues, files, records, windows, reports, bands
};

struct Routine {
  std::string name;
  Loc loc;
  Block body;
};

// Both files read: the declarations, the main body and its routines.
struct Module {
  std::vector<Decl> decls;
  Block main;
  std::vector<Routine> routines;
};

// Reads the declarations (file `data`) and the statements (file `code`).
// Throws SourceError at the first error. Never runs anything.
std::vector<Decl> readDeclarations(const SourceSet& s, int data);
void readStatements(const SourceSet& s, int code, Module& into);
Module readModule(const SourceSet& s, int data = 0, int code = 1);

// Names as the language compares them.
bool sameName(std::string_view a, std::string_view b);
std::string upper(std::string_view s);

}  // namespace mvek::run
