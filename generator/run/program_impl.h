// Inside a program: what its names are bound to, and the run's state.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "generator/run/program.h"
#include "runtime/core/decimal.h"
#include "runtime/data/entry_queue.h"
#include "runtime/files/file.h"
#include "runtime/report/layout.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/description.h"
#include "runtime/ui/event.h"
#include "runtime/ui/window.h"

namespace mvek::run {

// A working value: text or an exact number.
struct Value {
  bool isText = false;
  rt::Dec n;
  std::string s;
  static Value num(rt::Dec d) {
    Value v;
    v.n = std::move(d);
    return v;
  }
  static Value text(std::string t) {
    Value v;
    v.isText = true;
    v.s = std::move(t);
    return v;
  }
  rt::Dec number() const;
  std::string str() const;
  bool truth() const;
};

// Bytes laid out as fields: the variables, a group, a queue's buffer, a
// file's record.
struct Storage {
  rt::Layout layout;
  std::vector<char> own;
  rt::EntryQueue* queue = nullptr;
  char* data() { return queue ? queue->buf() : own.data(); }
};

struct QueueObj {
  std::string label;
  std::unique_ptr<rt::EntryQueue> q;
  Storage* st = nullptr;
  uint64_t version = 0;  // changes with every change of its entries
};

struct FileObj {
  std::string label;
  Storage* st = nullptr;
  const DictFile* dict = nullptr;  // a file of the dictionary; else declared in the program
  rt::Driver driver = rt::Driver::Ascii;
  int nameSym = -1;                // NAME(variable) of a declared file
  std::unique_ptr<DataFile> data;  // a dictionary file's data, found at its first open
  std::unique_ptr<rt::File> file;
};

struct WindowObj;
struct ReportObj;

struct Sym {
  enum class Kind { Field, Struct, Queue, File, Key, Window, Report, Equate };
  Kind kind = Kind::Field;
  std::string name;  // as declared
  Storage* st = nullptr;
  const rt::FieldDesc* f = nullptr;  // Field
  uint32_t off = 0, size = 0;        // Struct: a range of st
  QueueObj* q = nullptr;
  FileObj* file = nullptr;
  int key = -1;
  WindowObj* w = nullptr;
  ReportObj* r = nullptr;
  int64_t equate = 0;
  bool unreadable = false;  // a dictionary field of a type the runtime cannot read
  Loc at;                   // its declaration; for the dictionary's names, their first use
  bool ofDictionary = false;
};

// A control bound to a field: what a Binding points at.
struct BoundField {
  Storage* st;
  const rt::FieldDesc* f;
};

struct WindowObj {
  const Decl* decl = nullptr;
  std::string label;
  rt::ui::WindowDesc desc;
  struct ListFrom {
    std::string control;
    QueueObj* q = nullptr;
    std::vector<rt::ui::ListColumn> columns;
    uint64_t shown = ~uint64_t(0);
  };
  std::vector<ListFrom> lists;
  std::unique_ptr<rt::ui::Window> open;
};

struct ReportObj {
  const Decl* decl = nullptr;
  std::string label;
  rt::report::Layout layout;
  std::map<std::string, std::string> bandOf;  // control name (upper, no '?') -> band name
  std::optional<rt::report::Report> run;
};

enum class Flow { Next, Break, Cycle, Exit };

struct Program::Impl {
  Impl(const SourceSet& src, const Dictionary& dict, RunOptions o);

  Program* owner = nullptr;
  const SourceSet& src;
  const Dictionary& dict;
  RunOptions opt;
  Module m;

  std::deque<Storage> storages;
  std::deque<QueueObj> queues;
  std::deque<FileObj> files;
  std::deque<WindowObj> windows;
  std::deque<ReportObj> reports;
  std::deque<BoundField> bound;
  std::vector<Sym> syms;
  std::map<std::string, int> names;     // upper-case name -> syms index
  std::map<std::string, int> controls;  // upper-case control name without '?' -> number
  std::vector<Value> consts;            // numbers and texts of the source, by Expr::slot
  std::map<std::string, int> routineIx;

  // The run's state.
  std::vector<WindowObj*> openWindows;
  rt::ui::Event event;  // the event ACCEPT last returned
  int err = 0;
  std::string errText;
  int depth = 0;
  uint64_t statements = 0;
  std::vector<std::string> notes;

  // ----------------------------------------------------------- binding
  [[noreturn]] void fail(const Loc& at, const std::string& what) const { throw SourceError(at, what); }
  int addSym(Sym s, const Loc& at);
  int lookup(const std::string& name, const Loc& at);  // declared or from the dictionary
  int dictionaryName(const std::string& name, const Loc& at);
  int fileOfDictionary(const DictFile& f, const std::string& used, const Loc& at);
  int control(const std::string& name, const Loc& at, bool declare);
  void declare(const Decl& d);
  void declareMembers(const std::vector<Decl>& members, const std::string& prefix, uint32_t base,
                      std::vector<rt::FieldDesc>& fields);
  // LIKE members of the record being declared: ranges named PRE:Name.
  struct PendingGroup {
    std::string name;
    uint32_t off, size;
    Loc loc;
  };
  std::vector<PendingGroup> pending_;
  void bindExpr(Expr& e);
  void bindBlock(Block& b, int loops);
  void bindStmt(Stmt& s, int loops);
  void buildWindow(WindowObj& w);
  void buildReport(ReportObj& r);
  rt::ui::Binding bindingFor(int sym, const Loc& at);
  const Sym& symOf(const Expr& e, const char* what, std::initializer_list<Sym::Kind> kinds) const;
  std::string attrText(const Attr& a) const;
  int64_t constNumber(const Expr& e, const char* what) const;
  std::string constText(const Expr& e, const char* what) const;

  // ----------------------------------------------------------- running
  Value eval(const Expr& e);
  Value call(const Expr& e);
  Value read(const Sym& s) const;
  void write(const Sym& s, const Value& v, const Loc& at);
  void assign(const Stmt& s);
  Flow exec(const Block& b);
  Flow exec(const Stmt& s);
  [[gnu::noinline]] Flow execLoop(const Stmt& s);
  [[gnu::noinline]] Flow execLoopTo(const Stmt& s);
  [[gnu::noinline]] std::optional<Flow> turn(const Stmt& s, uint64_t& turns);
  [[gnu::noinline]] const Block& caseArm(const Stmt& s);
  [[noreturn, gnu::noinline]] void tooDeep(const Stmt& s);
  [[noreturn, gnu::noinline]] void tooLong(const Stmt& s);
  void procedure(const Stmt& s);
  void accept(const Stmt& s, Flow& out);
  rt::ui::Event nextEvent(WindowObj& w);
  void refreshLists(WindowObj& w);
  void openWindow(WindowObj& w, const Loc& at);
  void closeWindow(WindowObj& w);
  WindowObj* top(const Loc& at);
  void fileResult(rt::File& f, bool ok);
  void setErr(int code, const std::string& text = {});
  bool openFile(FileObj& f, int mode, const Loc& at);
  rt::File& fileHandle(FileObj& f, const Loc& at);
  void closeAll();
  void changed(QueueObj& q) { ++q.version; }
};

// Numbers, dates and times hold a number; text and groups their characters.
inline bool holdsNumber(const rt::FieldDesc& f) {
  return f.type != rt::FieldType::String && f.type != rt::FieldType::Group;
}

// Field values of a storage.
Value readField(Storage& st, const rt::FieldDesc& f);
// Throws SourceError at `at` when the value does not fit.
void writeField(Storage& st, const rt::FieldDesc& f, const Value& v, const Loc& at, const std::string& name);
void clearRange(Storage& st, uint32_t off, uint32_t size);

}  // namespace mvek::run
