// Running a bound program: values, statements, and the runtime operations
// its procedures stand for.
#include <filesystem>

#include "generator/run/program_impl.h"
#include "runtime/app/error_manager.h"
#include "runtime/app/report_program.h"
#include "runtime/core/datetime.h"
#include "runtime/report/preview.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/thread.h"

namespace mvek::run {

namespace {

// Routines calling each other without end stop here, not on the stack's end.
constexpr int kMaxCalls = 200;

// Statements within statements, routines within routines and operators
// within operators all take the runtime thread's stack (under the address
// sanitizer some 700 bytes a statement level). A program stops while half of it is still free:
// the other half is for what its statements call (files, the report
// runtime, the toolkit's dialogs and previews), whose depth is not ours.
void checkStack(const Loc& at) {
  rt::ui::StackRoom room = rt::ui::stackRoom();
  // The limit is a share of whatever stack the thread has: with 1 MB in all, 512 KB left still
  // passes and one byte less stops the program.
  if (room.left < room.size / 2)
    throw SourceError(at, "nested too deeply for the runtime thread's stack: routines calling each other, or "
                          "statements or operators within each other");
}

}  // namespace

// Text is parsed afresh on each call, so a text operand takes part in arithmetic by the number it
// spells.
rt::Dec Value::number() const { return isText ? rt::Dec::parse(s) : n; }
std::string Value::str() const { return isText ? s : n.str(); }
// Text is true when it is not blank, whatever it spells: the text "0" is true while the number 0
// is false.
bool Value::truth() const { return isText ? !rt::isBlank(s) : !n.isZero(); }

Value readField(Storage& st, const rt::FieldDesc& f) {
  const char* rec = st.data();
  if (f.type == rt::FieldType::String) return Value::text(rt::fieldText(st.layout, f, rec));
  // The length is passed along with the pointer, so zero bytes inside a group's binary parts stay
  // in the text instead of ending it.
  if (f.type == rt::FieldType::Group) return Value::text(std::string(rec + f.offset, f.size));
  return Value::num(rt::fieldNumber(st.layout, f, rec));
}

// Text and group fields take the value's text, every other type its number. An overflow turns into
// a located fault that names the field; other exceptions pass through to the caller.
void writeField(Storage& st, const rt::FieldDesc& f, const Value& v, const Loc& at, const std::string& name) {
  char* rec = st.data();
  if (f.type == rt::FieldType::String || f.type == rt::FieldType::Group) {
    rt::storeText(rec + f.offset, f.size, v.str());
    return;
  }
  try {
    rt::setFieldNumber(f, rec, v.number());
  } catch (const rt::FieldOverflow&) {
    throw SourceError(at, "the value " + v.number().str() + " does not fit " + name);
  }
}

void clearRange(Storage& st, uint32_t off, uint32_t size) {
  char* rec = st.data();
  for (const rt::FieldDesc& f : st.layout.fields) {
    // Only fields lying wholly inside the range are cleared. With off 10 and size 4, a field of 4
    // bytes at 10 is cleared, while one of 4 bytes at 8 reaches in from outside and stays as it
    // was.
    if (f.offset < off || f.offset + f.size > off + size) continue;
    switch (f.type) {
      case rt::FieldType::String:
        std::memset(rec + f.offset, ' ', f.size);
        break;
      case rt::FieldType::Group:
        break;  // its parts are cleared one by one
      case rt::FieldType::Decimal:
        // Zero in a packed decimal goes through the encoder, which knows the format; the fill with
        // zero bytes below is for the remaining numeric types.
        rt::bcd::encodeInt(reinterpret_cast<uint8_t*>(rec + f.offset), f.size, 0);
        break;
      default:
        std::memset(rec + f.offset, 0, f.size);
    }
  }
}

// ----------------------------------------------------------------- values

Value Program::Impl::read(const Sym& s) const {
  // Structures and queues read as a copy of their raw bytes, so binary fields inside them are not
  // turned into digits. Kinds without a value of their own, such as files and windows, read as 0.
  switch (s.kind) {
    case Sym::Kind::Field:
      return readField(*s.st, *s.f);
    case Sym::Kind::Struct:
      return Value::text(std::string(s.st->data() + s.off, s.size));
    case Sym::Kind::Queue:
      return Value::text(std::string(s.st->data(), s.st->layout.size));
    case Sym::Kind::Equate:
      return Value::num(s.equate);
    default:
      return Value::num(0);
  }
}

void Program::Impl::write(const Sym& s, const Value& v, const Loc& at) {
  if (s.kind == Sym::Kind::Field) {
    writeField(*s.st, *s.f, v, at, s.name);
    return;
  }
  // A group takes the bytes of a group or the characters of a text.
  std::string t = v.str();
  char* dst = s.st->data() + s.off;
  // The text is cut or filled to the exact size of the group: 3 characters into 5 bytes are
  // followed by 2 blanks, and of 8 characters the last 3 are lost. The value is a copy already, so
  // source and target may share a record.
  size_t n = std::min<size_t>(t.size(), s.size);
  std::memcpy(dst, t.data(), n);
  std::memset(dst + n, ' ', s.size - n);
}

namespace {

// Only two texts compare as text. If either side is a number both are compared as numbers, so the
// text "10" is greater than the number 9. Callers may rely on the sign alone, not on the size of
// the result.
int compareValues(const Value& a, const Value& b) {
  if (a.isText && b.isText) return rt::compareText(a.s, b.s);
  rt::Dec x = a.number(), y = b.number();
  return x < y ? -1 : (y < x ? 1 : 0);
}

}  // namespace

Value Program::Impl::eval(const Expr& e) {
  // Only a node with operands can recurse, so constants and names skip the check.
  if (!e.args.empty()) checkStack(e.loc);
  switch (e.kind) {
    case Expr::Kind::Number:
    case Expr::Kind::Text:
    case Expr::Kind::Picture:
    case Expr::Kind::Control:
      // What a slot indexes depends on the kind of node: consts for constants, syms for names, and
      // for a call the number of the function that call() switches on.
      return consts[size_t(e.slot)];
    case Expr::Kind::Name:
      return read(syms[size_t(e.slot)]);
    case Expr::Kind::Call:
      return call(e);
    case Expr::Kind::Not:
      return Value::num(eval(*e.args[0]).truth() ? 0 : 1);
    case Expr::Kind::Neg:
      return Value::num(-eval(*e.args[0]).number());
    case Expr::Kind::Binary: {
      const std::string& op = e.op;
      // AND and OR come before the operands are evaluated below, so the right side runs only if
      // the left has not settled the result. A MESSAGE on the right of a false AND is not shown.
      if (op == "AND") return Value::num(eval(*e.args[0]).truth() && eval(*e.args[1]).truth() ? 1 : 0);
      if (op == "OR") return Value::num(eval(*e.args[0]).truth() || eval(*e.args[1]).truth() ? 1 : 0);
      // The left operand is evaluated first, which counts when both sides call functions with
      // effects.
      Value a = eval(*e.args[0]), b = eval(*e.args[1]);
      if (op == "&") return Value::text(a.str() + b.str());
      if (op == "+") return Value::num(a.number() + b.number());
      if (op == "-") return Value::num(a.number() - b.number());
      if (op == "*") return Value::num(a.number() * b.number());
      if (op == "/") return Value::num(a.number() / b.number());
      // The remaining operators need only the order of the operands, and give 1 or 0. An operator
      // that is none of these falls through to the fault at the end.
      int c = compareValues(a, b);
      if (op == "=") return Value::num(c == 0);
      if (op == "<>") return Value::num(c != 0);
      if (op == "<") return Value::num(c < 0);
      if (op == ">") return Value::num(c > 0);
      if (op == "<=") return Value::num(c <= 0);
      if (op == ">=") return Value::num(c >= 0);
      break;
    }
    case Expr::Kind::Empty:
      break;
  }
  throw SourceError(e.loc, "cannot evaluate this");
}

namespace {

// A number outside 0 to Hand comes from the program's own arithmetic and gives no icon, so the
// cast is made only within the range.
rt::ui::Icon iconOf(int64_t v) {
  return v >= 0 && v <= int64_t(rt::ui::Icon::Hand) ? rt::ui::Icon(v) : rt::ui::Icon::None;
}

}  // namespace

Value Program::Impl::call(const Expr& e) {
  // Arguments are evaluated when a function asks for them, so optional ones must be tested against
  // args.size() first.
  auto arg = [&](size_t i) { return eval(*e.args[i]); };
  switch (e.slot) {
    case 0: {  // RECORDS
      // The argument names a queue or a file, so its symbol is looked up and its value is not
      // read.
      const Sym& s = syms[size_t(e.args[0]->slot)];
      if (s.kind == Sym::Kind::Queue) return Value::num(int64_t(s.q->q->records()));
      rt::File& f = fileHandle(*s.file, e.loc);
      // A closed file has 0 records, and a negative count is given as 0 too, so a program can use
      // the result as a loop's limit.
      int64_t n = f.isOpen() ? f.records() : 0;
      return Value::num(n < 0 ? 0 : n);
    }
    case 1:
      return Value::num(err);
    case 2:
      return Value::text(errText);
    case 3:
      return Value::num(rt::today());
    case 4:
      return Value::num(rt::clockNow());
    case 5: {
      // With the error code passed in, a path that cannot be examined counts as not existing and
      // nothing is thrown. Trailing blanks are cut first because text fields are padded with them.
      std::error_code ec;
      std::string name(rt::trimRight(arg(0).str()));
      return Value::num(!name.empty() && std::filesystem::exists(name, ec) ? 1 : 0);
    }
    case 6: {
      // Unlike RECORDS, this does not create the file object: a file the program has not touched
      // yet simply has mode 0.
      FileObj& f = *syms[size_t(e.args[0]->slot)].file;
      return Value::num(f.file && f.file->isOpen() ? f.file->mode() : 0);
    }
    case 7:
      // Only an Accepted event reports its control; during other events, and outside an ACCEPT,
      // the answer is 0.
      return Value::num(event.kind == rt::ui::EventKind::Accepted ? event.control : 0);
    case 8:
      return Value::num(int64_t(event.kind));
    case 9: {  // MESSAGE
      // These defaults for missing arguments are repeated in the MESSAGE statement in procedure();
      // keep the two the same.
      std::string text = arg(0).str(), caption = e.args.size() > 1 ? arg(1).str() : "";
      rt::ui::Icon icon = e.args.size() > 2 ? iconOf(arg(2).number().toInt64()) : rt::ui::Icon::None;
      unsigned buttons = e.args.size() > 3 ? unsigned(arg(3).number().toInt64()) : rt::ui::Ok;
      auto def = e.args.size() > 4 ? rt::ui::Button(arg(4).number().toInt64()) : rt::ui::NoButton;
      return Value::num(int64_t(rt::ui::message(text, caption, icon, buttons, def)));
    }
    default:
      break;
  }
  throw SourceError(e.loc, "unknown function " + e.text);
}

// ------------------------------------------------------------- statements

Flow Program::Impl::exec(const Block& b) {
  for (const auto& s : b) {
    Flow f = exec(*s);
    // Anything but Next skips the rest of the block and travels outwards until a loop, an ACCEPT
    // or a DO takes it.
    if (f != Flow::Next) return f;
  }
  return Flow::Next;
}

void Program::Impl::assign(const Stmt& s) {
  const Sym& t = syms[size_t(s.target->slot)];
  if (s.op == "=") {
    // A group from a group: its bytes; anything else as a value.
    const Expr& v = *s.value;
    if (t.kind == Sym::Kind::Struct && v.kind == Expr::Kind::Name) {
      const Sym& from = syms[size_t(v.slot)];
      if (from.kind == Sym::Kind::Queue || from.kind == Sym::Kind::Struct) {
        write(t, read(from), s.loc);
        return;
      }
    }
    write(t, eval(v), s.loc);
    return;
  }
  // The compound operators work on numbers whatever the target is: a text field holding "5"
  // becomes "7" after += 2. The target is read before the value is evaluated.
  rt::Dec a = read(t).number(), b = eval(*s.value).number();
  if (s.op == "+=")
    a += b;
  else if (s.op == "-=")
    a -= b;
  else if (s.op == "*=")
    a *= b;
  else
    a = a / b;
  write(t, Value::num(a), s.loc);
}

// Each kind of statement in a function of its own, kept out of exec():
// exec's frame is on the stack once for every level of nesting.
Flow Program::Impl::exec(const Stmt& s) {
  checkStack(s.loc);
  // A limit of 0 means no limit. Nested statements count one by one, and the count is raised
  // before the test: with a limit of 200000, that many run and the next one stops the program.
  if (opt.statementLimit && ++statements > opt.statementLimit) tooLong(s);
  switch (s.kind) {
    case Stmt::Kind::Assign:
      assign(s);
      return Flow::Next;
    case Stmt::Kind::If:
      // A block beyond the last condition is the ELSE: with 2 conditions and 3 blocks, the third
      // runs untested. Conditions after the first true one are not evaluated.
      for (size_t i = 0; i < s.blocks.size(); ++i)
        if (i >= s.conds.size() || eval(*s.conds[i]).truth()) return exec(s.blocks[i]);
      return Flow::Next;
    case Stmt::Kind::Loop:
      return s.target ? execLoopTo(s) : execLoop(s);
    case Stmt::Kind::Case:
      return exec(caseArm(s));
    case Stmt::Kind::Break:
      return Flow::Break;
    case Stmt::Kind::Cycle:
      return Flow::Cycle;
    case Stmt::Kind::Exit:
      return Flow::Exit;
    case Stmt::Kind::Do:
      if (++depth > kMaxCalls) tooDeep(s);
      // The returned Flow is dropped on purpose: a BREAK or CYCLE that reaches the routine's outer
      // level ends the routine as well, and cannot act on a loop of the caller.
      exec(m.routines[size_t(s.slot)].body);  // EXIT leaves the routine
      --depth;
      return Flow::Next;
    case Stmt::Kind::Accept: {
      Flow out = Flow::Next;
      accept(s, out);
      return out;
    }
    case Stmt::Kind::Call:
      procedure(s);
      return Flow::Next;
  }
  return Flow::Next;
}

// One turn of a loop's body: what the loop does next, nullopt to go on.
std::optional<Flow> Program::Impl::turn(const Stmt& s, uint64_t& turns) {
  // Turns 256, 512 and so on offer the processor to other threads, so a long loop does not hold
  // them up, while most turns are spared the call.
  if ((++turns & 255) == 0) rt::ui::yieldIfDue();
  Flow f = exec(s.body);
  // BREAK is used up here: the loop reports Next, and the statement after it runs. EXIT is passed
  // on to leave the routine, and CYCLE counts as the normal end of a turn.
  if (f == Flow::Break) return Flow::Next;
  if (f == Flow::Exit) return Flow::Exit;
  return std::nullopt;
}

// Without a counter the loop ends only by BREAK, EXIT or an exception.
Flow Program::Impl::execLoop(const Stmt& s) {
  for (uint64_t turns = 0;;)
    if (auto f = turn(s, turns)) return *f;
}

Flow Program::Impl::execLoopTo(const Stmt& s) {
  const Sym& counter = syms[size_t(s.target->slot)];
  // Limit and step are evaluated once, before the counter gets its start value, so the body cannot
  // move them and a limit that uses the counter sees its old value.
  rt::Dec to = eval(*s.to).number(), by = s.by ? eval(*s.by).number() : rt::Dec(1);
  // A missing BY counts as 1, so a zero step means that s.by exists and its location can be used.
  if (by.isZero()) throw SourceError(s.by->loc, "a LOOP BY 0 never ends");
  write(counter, eval(*s.value), s.loc);
  for (uint64_t turns = 0;;) {
    // The counter is read back from its field on each turn, so the body may change it. The test
    // comes before the body: LOOP 1 TO 3 runs for 1, 2 and 3 and leaves 4, and 5 TO 3 does not run
    // at all. A negative step turns the test round.
    rt::Dec c = read(counter).number();
    if (by.isNegative() ? c < to : c > to) return Flow::Next;
    if (auto f = turn(s, turns)) return *f;
    write(counter, Value::num(read(counter).number() + by), s.loc);
  }
}

const Block& Program::Impl::caseArm(const Stmt& s) {
  // The value is evaluated once, the labels in order until one matches, so the first match wins
  // where ranges overlap. A range includes both ends: 5 to 10 takes 5 and 10. Without a match the
  // statement's own body runs, as the ELSE.
  Value v = eval(*s.value);
  for (const CaseArm& a : s.arms)
    for (const auto& [lo, hi] : a.values) {
      bool hit = hi ? compareValues(v, eval(*lo)) >= 0 && compareValues(v, eval(*hi)) <= 0
                    : compareValues(v, eval(*lo)) == 0;
      if (hit) return a.body;
    }
  return s.body;
}

void Program::Impl::tooLong(const Stmt& s) {
  throw SourceError(s.loc, "stopped after " + std::to_string(opt.statementLimit) + " statements");
}

void Program::Impl::tooDeep(const Stmt& s) {
  // The throw skips the decrements of all the calls still open, so the count is put back here.
  depth = 0;
  throw SourceError(s.loc, "routines call each other too deeply (more than " + std::to_string(kMaxCalls) +
                               " calls): DO " + s.name);
}

// ---------------------------------------------------------------- windows

WindowObj* Program::Impl::top(const Loc& at) {
  if (openWindows.empty()) throw SourceError(at, "ACCEPT or DISPLAY without an open WINDOW");
  // Windows stack up in the order they were opened, and the last one gets ACCEPT and DISPLAY.
  return openWindows.back();
}

void Program::Impl::refreshLists(WindowObj& w) {
  if (!w.open || !w.open->isOpen()) return;
  for (WindowObj::ListFrom& l : w.lists) {
    // Each list remembers the queue version it last showed, so rows are rebuilt only after a
    // change. Code that alters a queue's entries must call changed(), or its lists go stale.
    if (l.shown == l.q->version) continue;
    const rt::EntryQueue& q = *l.q->q;
    std::vector<rt::ui::ListRow> rows;
    rows.reserve(q.records());
    // Queue positions count from 1.
    for (size_t i = 1; i <= q.records(); ++i) rows.push_back(rt::ui::rowFrom(q.layout(), q.at(i), l.columns));
    w.open->setRows(l.control, std::move(rows));
    l.shown = l.q->version;
  }
}

void Program::Impl::openWindow(WindowObj& w, const Loc& at) {
  if (w.open) throw SourceError(at, "the WINDOW " + w.label + " is open already");
  w.open = std::make_unique<rt::ui::Window>(w.desc);
  w.open->open();
  openWindows.push_back(&w);
  // The highest possible number stands for "not shown yet", so the refresh below fills each list
  // whatever its queue's version is. The pilot is told afterwards and finds the rows in place.
  for (WindowObj::ListFrom& l : w.lists) l.shown = ~uint64_t(0);
  refreshLists(w);
  if (opt.pilot) opt.pilot->opened(*owner, w.label, *w.open);
}

void Program::Impl::closeWindow(WindowObj& w) {
  if (!w.open) return;
  w.open->close();
  w.open.reset();
  // The window is removed wherever it stands in the stack, not just from the top. closeAll() loops
  // until the stack is empty and depends on this; a window in the stack must therefore have `open`
  // set.
  std::erase(openWindows, &w);
}

rt::ui::Event Program::Impl::nextEvent(WindowObj& w) {
  rt::ui::Window& win = *w.open;
  // Waiting events go before the timer, so a tick cannot crowd out a click or a close. The tick is
  // made up here without waiting, and the yield before it lets other threads run.
  if (win.desc().timerPeriod > 0) {
    // The program is busy: its timer has always ticked by now.
    if (auto e = win.poll()) return e;
    // An empty event tells accept() that the window is gone and ends its loop.
    if (!win.isOpen()) return {};
    rt::ui::yieldIfDue();
    return rt::ui::Event(rt::ui::EventKind::Timer);
  }
  if (opt.pilot) {
    if (auto e = win.poll()) return e;
    if (!win.isOpen()) return {};
    // The pilot is asked only when no event is waiting. If it has nothing more to do, a close is
    // posted; without it the accept() below could wait for an event that nobody sends.
    if (!opt.pilot->idle(*owner, w.label, win)) win.post(rt::ui::Event(rt::ui::EventKind::CloseWindow));
  }
  return win.accept();
}

void Program::Impl::accept(const Stmt& s, Flow& out) {
  // The window is chosen once, so the loop keeps serving it even if its body opens another on top.
  WindowObj& w = *top(s.loc);
  if (!w.open) throw SourceError(s.loc, "ACCEPT without an open WINDOW");
  for (;;) {
    refreshLists(w);
    rt::ui::Event e = nextEvent(w);
    if (!e) break;
    event = e;
    Flow f = exec(s.body);
    // The event is cleared after the body, so the event functions do not report it once the loop
    // has ended.
    event = rt::ui::Event();
    if (f == Flow::Break) break;
    // BREAK ends only the ACCEPT, while EXIT is handed to exec() so that the enclosing routine
    // ends too.
    if (f == Flow::Exit) {
      out = Flow::Exit;
      return;
    }
  }
}

// ------------------------------------------------------------------ files

void Program::Impl::setErr(int code, const std::string& text) {
  err = code;
  // Code 0 clears the text as well; a failure that brings no text gets the standard one for its
  // code.
  errText = code ? (text.empty() ? rt::errorTextOf(code) : text) : "";
}

void Program::Impl::fileResult(rt::File& f, bool ok) {
  if (ok)
    setErr(0);
  else
    setErr(f.errorCode() ? f.errorCode() : rt::err::FileSystemError, f.errorText());
}

rt::File& Program::Impl::fileHandle(FileObj& f, const Loc& at) {
  (void)at;
  // The file object is made on first use and kept. It works directly on the storage of the
  // program's symbols, so a record it reads is at once visible to read().
  if (!f.file) {
    if (f.dict) {
      f.data = std::make_unique<DataFile>(locate(*f.dict, opt.dataDir));
      if (!f.data->note.empty()) notes.push_back(f.data->note);
      f.file = std::make_unique<rt::File>(f.data->layout, f.st->data(), f.data->driver, f.data->path);
    } else {
      f.file = std::make_unique<rt::File>(f.st->layout, f.st->data(), f.driver);
    }
  }
  // The name comes from a variable the program may change, so it is taken again on each use while
  // the file is closed. An open file keeps the name it was opened under.
  if (!f.dict && !f.file->isOpen()) {
    const Sym& n = syms[size_t(f.nameSym)];
    f.file->setName(std::string(rt::trimRight(read(n).str())));
  }
  return *f.file;
}

bool Program::Impl::openFile(FileObj& f, int mode, const Loc& at) {
  rt::File& h = fileHandle(f, at);
  // The application's files are only ever read.
  bool ok = h.open(f.dict ? int(rt::ReadOnlyDenyNone) : mode);
  fileResult(h, ok);
  return ok;
}

void Program::Impl::closeAll() {
  while (!openWindows.empty()) closeWindow(*openWindows.back());
  // A report still open at the end is dropped without a preview; only the CLOSE statement shows
  // one.
  for (ReportObj& r : reports) r.run.reset();
  for (FileObj& f : files)
    if (f.file) f.file->close();
}

// -------------------------------------------------------------- procedures

void Program::Impl::procedure(const Stmt& s) {
  const std::string& n = s.name;
  // For arguments that name a thing and not a value: the symbol is looked up, nothing is
  // evaluated.
  auto sym = [&](size_t i) -> const Sym& { return syms[size_t(s.args[i]->slot)]; };
  using K = Sym::Kind;
  try {
    if (n == "OPEN") {
      const Sym& x = sym(0);
      if (x.kind == K::Window)
        openWindow(*x.w, s.loc);
      else if (x.kind == K::Report) {
        ReportObj& r = *x.r;
        try {
          // A report that cannot be set up does not stop the program: the failure lands in the
          // error code, as for a file that does not open.
          r.run.emplace(r.layout);
          setErr(0);
        } catch (const std::exception& e) {
          r.run.reset();
          setErr(rt::err::FileSystemError, e.what());
        }
      } else {
        int mode = s.args.size() > 1 ? int(eval(*s.args[1]).number().toInt64()) : int(rt::ReadWriteDenyWrite);
        openFile(*x.file, mode, s.loc);
      }
    } else if (n == "CLOSE") {
      const Sym& x = sym(0);
      if (x.kind == K::Window)
        closeWindow(*x.w);
      else if (x.kind == K::Report) {
        ReportObj& r = *x.r;
        if (r.run) {
          r.run->close();
          // The document is moved out before the run that made it is destroyed. The report counts
          // as closed by the time the preview starts.
          rt::report::Document doc = r.run->takeDocument();
          r.run.reset();
          rt::report::previewReport(std::move(doc));
        }
      } else if (x.file->file) {
        fileResult(*x.file->file, x.file->file->close());
      }
    } else if (n == "CREATE") {
      rt::File& f = fileHandle(*sym(0).file, s.loc);
      fileResult(f, f.create());
    } else if (n == "SET") {
      const Sym& k = sym(0);
      rt::File& f = fileHandle(*k.file, s.loc);
      // SET on a file goes by record order. On a key, the number of arguments decides: one calls
      // set(), two call setAt(), and the second is not looked at here.
      if (k.kind == K::File)
        fileResult(f, f.setRecordOrder());
      else
        fileResult(f, s.args.size() == 2 ? f.setAt(k.key) : f.set(k.key));
    } else if (n == "NEXT" || n == "PREVIOUS") {
      rt::File& f = fileHandle(*sym(0).file, s.loc);
      fileResult(f, n == "NEXT" ? f.next() : f.previous());
    } else if (n == "GET") {
      const Sym& x = sym(0);
      if (x.kind == K::Queue) {
        rt::Dec pos = eval(*s.args[1]).number();
        // A negative position is refused before the cast, which would turn -1 into a huge unsigned
        // number.
        bool ok = !pos.isNegative() && x.q->q->get(size_t(pos.toInt64()));
        setErr(ok ? 0 : rt::err::EntryNotFound);
      } else {
        rt::File& f = fileHandle(*x.file, s.loc);
        fileResult(f, f.get(sym(1).key));
      }
    } else if (n == "PUT") {
      QueueObj& q = *sym(0).q;
      setErr(q.q->put() ? 0 : rt::err::EntryNotFound);
      changed(q);
    } else if (n == "ADD") {
      const Sym& x = sym(0);
      if (x.kind == K::Queue) {
        x.q->q->add();
        changed(*x.q);
        setErr(0);
      } else {
        rt::File& f = fileHandle(*x.file, s.loc);
        fileResult(f, f.add());
      }
    } else if (n == "FREE") {
      sym(0).q->q->free();
      changed(*sym(0).q);
      setErr(0);
    } else if (n == "SORT") {
      QueueObj& q = *sym(0).q;
      std::vector<std::string> order;
      for (size_t i = 1; i < s.args.size(); ++i) {
        const Expr& a = *s.args[i];
        // A minus before a field parses as a negation but here means descending order. It is not
        // evaluated: the field beneath it is looked up and its name goes into the order with "-"
        // in front.
        bool down = a.kind == Expr::Kind::Neg;
        const Sym& f = syms[size_t((down ? *a.args[0] : a).slot)];
        order.push_back((down ? "-" : "") + f.f->name);
      }
      rt::rpSort(*q.q, order);
      changed(q);
    } else if (n == "CLEAR") {
      const Sym& x = sym(0);
      // A field is cleared through its own range, so clearing a group field also clears the parts
      // that lie within it.
      if (x.kind == K::Field)
        clearRange(*x.st, x.f->offset, x.f->size);
      else if (x.kind == K::Queue)
        x.q->q->clear();
      else
        clearRange(*x.st, x.off, x.size);
    } else if (n == "PRINT") {
      ReportObj& r = *sym(0).r;
      if (!r.run) throw SourceError(s.loc, "PRINT to the REPORT " + r.label + ", which is not open");
      // The first character of the argument's text is dropped and the rest upper-cased to match
      // the map's keys. An unknown band makes at() throw, which the last handler below turns into
      // a located fault.
      r.run->print(r.bandOf.at(upper(s.args[1]->text.substr(1))));
    } else if (n == "MESSAGE") {
      std::string text = eval(*s.args[0]).str(), caption = s.args.size() > 1 ? eval(*s.args[1]).str() : "";
      rt::ui::Icon icon = s.args.size() > 2 ? iconOf(eval(*s.args[2]).number().toInt64()) : rt::ui::Icon::None;
      unsigned buttons = s.args.size() > 3 ? unsigned(eval(*s.args[3]).number().toInt64()) : rt::ui::Ok;
      auto def = s.args.size() > 4 ? rt::ui::Button(eval(*s.args[4]).number().toInt64()) : rt::ui::NoButton;
      rt::ui::message(text, caption, icon, buttons, def);
    } else if (n == "DISPLAY") {
      WindowObj& w = *top(s.loc);
      refreshLists(w);
      if (w.open && w.open->isOpen()) w.open->display();
    } else if (n == "FILEDIALOG") {
      std::string title = eval(*s.args[0]).str(), mask = eval(*s.args[2]).str();
      int64_t flags = eval(*s.args[3]).number().toInt64();
      // The second argument is bound as a variable and not evaluated, since the dialog needs
      // somewhere to put the chosen name.
      rt::ui::Binding b = bindingFor(s.args[1]->slot, s.args[1]->loc);
      // The lowest bit of the flags picks the dialog: 1 or 5 saves, 0 or 4 opens.
      if (flags & 1)
        rt::ui::saveFile(title, mask, b);
      else
        rt::ui::openFile(title, mask, b);
    } else if (n == "FILEMANAGER.CLOSE") {
      FileObj& f = *sym(0).file;
      if (f.file) f.file->close();
    } else if (n.rfind("ACCESS:", 0) == 0) {
      FileObj& f = *syms[size_t(s.slot)].file;
      // A file that is open already is left alone, error code included. Otherwise openFile() has
      // just set errText, which the message shows.
      if (!(f.file && f.file->isOpen()) && !openFile(f, rt::ReadOnlyDenyNone, s.loc))
        rt::errorManager().plain("While opening the " + f.label + " file...|", errText);
    }
  } catch (const rt::ui::ThreadEnd&) {
    // The end of the thread and faults that already have a location pass unchanged; the handler
    // for std::exception must stay last, or it could wrap them as faults of this statement.
    throw;
  } catch (const SourceError&) {
    throw;
  } catch (const std::exception& e) {
    throw SourceError(s.loc, n + ": " + e.what());
  }
}

// ---------------------------------------------------------------- running

void Program::run() {
  Impl& p = *p_;
  // Both counts start afresh, so an earlier run that ended in an exception leaves nothing behind
  // in them.
  p.depth = 0;
  p.statements = 0;
  try {
    // The resulting Flow is ignored: an EXIT in the main block just ends the program.
    p.exec(p.m.main);
  } catch (...) {
    // Windows, reports and files are closed before the exception goes on, whatever its type, the
    // end of the thread included.
    p.closeAll();
    throw;
  }
  p.closeAll();
}

// False means that nothing was stored: the name is unknown, is not a readable field, or the typed
// text does not fit the picture or the field.
bool Program::setValue(const std::string& name, const std::string& typed, const std::string& picture) {
  Impl& p = *p_;
  auto it = p.names.find(upper(name));
  if (it == p.names.end()) return false;
  const Sym& s = p.syms[size_t(it->second)];
  if (s.kind != Sym::Kind::Field || s.unreadable) return false;
  try {
    if (picture.empty()) {
      // The value has no place in the source, hence the empty location. The fault an overflow
      // raises with it does not get out: the handler below turns it into false.
      p.write(s, holdsNumber(*s.f) ? Value::num(rt::Dec::parse(typed)) : Value::text(typed), {});
      return true;
    }
    rt::Picture pic(picture);
    if (pic.numeric()) {
      rt::Dec d;
      if (!pic.parse(typed, d)) return false;
      p.write(s, Value::num(d), {});
    } else {
      std::string t;
      if (!pic.parse(typed, t)) return false;
      p.write(s, Value::text(t), {});
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// An unknown name gives the same empty text as an empty value, so the caller cannot tell the two
// apart.
std::string Program::valueText(const std::string& name) const {
  auto it = p_->names.find(upper(name));
  if (it == p_->names.end()) return {};
  return p_->read(p_->syms[size_t(it->second)]).str();
}

const std::vector<std::string>& Program::notes() const { return p_->notes; }

}  // namespace mvek::run
