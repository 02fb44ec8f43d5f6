// Binding a program's names: its declarations into records, queues, files,
// windows and reports of the runtime; its statements checked against them.
#include <algorithm>
#include <cctype>

#include "generator/run/program_impl.h"
#include "runtime/data/fields.h"
#include "runtime/ui/dialogs.h"

namespace mvek::run {

namespace {

// Symbols, controls and routines are all filed under this upper-cased form, so Orders and ORDERS
// are one name. A map searched with the raw spelling would miss its entries.
std::string key(std::string_view name) { return upper(name); }

// Equates the generated code uses, with the runtime's values.
const std::map<std::string, int64_t>& equates() {
  // Built once, on the first call. The keys are written in upper case because lookup searches with
  // key(name); an entry in mixed case could not be found.
  static const std::map<std::string, int64_t> e = [] {
    std::map<std::string, int64_t> m;
    m["BUTTON:OK"] = rt::ui::Ok;
    m["BUTTON:YES"] = rt::ui::Yes;
    m["BUTTON:NO"] = rt::ui::No;
    m["BUTTON:ABORT"] = rt::ui::Abort;
    m["BUTTON:RETRY"] = rt::ui::Retry;
    m["BUTTON:IGNORE"] = rt::ui::Ignore;
    m["BUTTON:CANCEL"] = rt::ui::Cancel;
    m["BUTTON:HELP"] = rt::ui::Help;
    m["ICON:NONE"] = int64_t(rt::ui::Icon::None);
    m["ICON:ASTERISK"] = int64_t(rt::ui::Icon::Information);
    m["ICON:EXCLAMATION"] = int64_t(rt::ui::Icon::Exclamation);
    m["ICON:QUESTION"] = int64_t(rt::ui::Icon::Question);
    m["ICON:HAND"] = int64_t(rt::ui::Icon::Hand);
    m["FILE:SAVE"] = 1;
    m["FILE:KEEPDIR"] = 2;
    m["FILE:LONGNAME"] = 4;
    m["EVENT:ACCEPTED"] = int64_t(rt::ui::EventKind::Accepted);
    m["EVENT:SELECTED"] = int64_t(rt::ui::EventKind::Selected);
    m["EVENT:NEWSELECTION"] = int64_t(rt::ui::EventKind::NewSelection);
    m["EVENT:OPENWINDOW"] = int64_t(rt::ui::EventKind::OpenWindow);
    m["EVENT:CLOSEWINDOW"] = int64_t(rt::ui::EventKind::CloseWindow);
    m["EVENT:TIMER"] = int64_t(rt::ui::EventKind::Timer);
    return m;
  }();
  return e;
}

const char* kindName(Sym::Kind k) {
  switch (k) {
    case Sym::Kind::Field:
      return "a field";
    case Sym::Kind::Struct:
      return "a group";
    case Sym::Kind::Queue:
      return "a QUEUE";
    case Sym::Kind::File:
      return "a FILE";
    case Sym::Kind::Key:
      return "a key";
    case Sym::Kind::Window:
      return "a WINDOW";
    case Sym::Kind::Report:
      return "a REPORT";
    case Sym::Kind::Equate:
      return "an equate";
  }
  return "?";
}

// The kinds bindExpr accepts where a bare name stands as a value. Files, keys, windows and reports
// are left out and reach code only as arguments of the calls that take them.
bool isValueKind(Sym::Kind k) {
  return k == Sym::Kind::Field || k == Sym::Kind::Struct || k == Sym::Kind::Queue || k == Sym::Kind::Equate;
}

// A field's type from a declaration: LONG, DECIMAL(7,2), STRING(20) ...
rt::FieldDesc fieldOf(const Program::Impl& p, const Decl& d) {
  rt::FieldDesc f;
  f.name = d.label;
  f.offset = 0;
  // Reads the i-th number in the parentheses. The check comes first because the index below is
  // unguarded, and it relies on fail not returning.
  auto arg = [&](size_t i, const char* what) -> int64_t {
    if (i >= d.typeArgs.size()) p.fail(d.loc, std::string("expected ") + what + " in " + d.keyword + "(...)");
    return p.constNumber(*d.typeArgs[i], what);
  };
  const std::string& k = d.keyword;
  // Types whose width is settled by the keyword alone, so a size in parentheses, as in LONG(4), is
  // an error and not ignored.
  auto fixed = [&](rt::FieldType t, uint32_t size) {
    if (!d.typeArgs.empty()) p.fail(d.loc, k + " takes no size");
    f.type = t;
    f.size = size;
  };
  if (k == "LONG")
    fixed(rt::FieldType::Long, 4);
  else if (k == "SHORT")
    fixed(rt::FieldType::Short, 2);
  else if (k == "USHORT")
    fixed(rt::FieldType::UShort, 2);
  else if (k == "BYTE")
    fixed(rt::FieldType::Byte, 1);
  else if (k == "DATE")
    fixed(rt::FieldType::Date, 4);
  else if (k == "TIME")
    fixed(rt::FieldType::Time, 4);
  else if (k == "DECIMAL" || k == "PDECIMAL") {
    if (d.typeArgs.empty() || d.typeArgs.size() > 2)
      p.fail(d.loc, "expected " + k + "(digits) or " + k + "(digits,places)");
    // The places default to 0 when only the digits are given. Both counts add up to the total,
    // which may be 31 at most.
    int64_t digits = arg(0, "the digits"), places = d.typeArgs.size() > 1 ? arg(1, "the places") : 0;
    // The digits before the point and the places after it, as the
    // dictionary counts them: DECIMAL(5,2) holds 99999.99, as the 4-byte
    // amounts of the dictionary's files do.
    if (digits < 1 || places < 0 || digits + places > 31)
      p.fail(d.loc,
             k + "(" + std::to_string(digits) + "," + std::to_string(places) + ") is not a decimal the runtime holds");
    f.type = rt::FieldType::Decimal;
    // Two digits share a byte, and the last byte has a half left over when the total is odd.
    // DECIMAL(7,2) has 9 digits and takes 9/2+1 = 5 bytes; 6 and 7 digits both take 4, and the
    // limit of 31 takes 16.
    f.size = uint32_t((digits + places) / 2 + 1);
    f.places = int(places);
  } else if (k == "STRING" || k == "CSTRING" || k == "PSTRING") {
    if (d.typeArgs.size() != 1) p.fail(d.loc, "expected " + k + "(length)");
    int64_t n = arg(0, "the length");
    if (n < 1 || n > 65535) p.fail(d.loc, k + "(" + std::to_string(n) + ") is not a length the runtime holds");
    // The three text keywords end up as the same type with exactly n bytes; which of them was
    // written is not kept in the descriptor.
    f.type = rt::FieldType::String;
    f.size = uint32_t(n);
  } else {
    p.fail(d.loc, "type " + k + " is not one the runner holds");
  }
  return f;
}

}  // namespace

// --------------------------------------------------------------- symbols

int Program::Impl::addSym(Sym s, const Loc& at) {
  // Files a symbol under its upper-cased name and returns its index in syms, the number
  // expressions keep in their slot. A name can be taken once only; the message differs when the
  // dictionary took it first, since the clash then comes from an earlier use and not from a second
  // declaration.
  std::string k = key(s.name);
  if (auto it = names.find(k); it != names.end()) {
    const Sym& old = syms[size_t(it->second)];
    if (old.ofDictionary)
      fail(at, s.name + " is declared here, but that name is the dictionary's, taken in for its use at " +
                   src.where(old.at));
    fail(at, s.name + " is declared twice: first at " + src.where(old.at));
  }
  // Set here for every symbol, so callers need not fill it in; the messages about a clash point
  // back to it.
  s.at = at;
  syms.push_back(std::move(s));
  names[k] = int(syms.size() - 1);
  return int(syms.size() - 1);
}

// The dictionary's file df, first named as `used` at `at`.
int Program::Impl::fileOfDictionary(const DictFile& df, const std::string& used, const Loc& at) {
  // A name of the program's own that the file would take is refused at
  // its declaration, the use that reached for the file named.
  for (const std::string& n : {df.label, df.label + ":Record"})
    if (auto it = names.find(key(n)); it != names.end())
      fail(syms[size_t(it->second)].at, n + " is declared here, but " + used + " at " + src.where(at) +
                                            " names the dictionary's file " + df.label);
  // Symbols and file objects keep plain pointers to the elements of files and storages, so these
  // containers must leave their elements in place as they grow.
  files.push_back({});
  FileObj& f = files.back();
  f.label = df.label;
  f.dict = &df;
  storages.push_back({});
  Storage& st = storages.back();
  // The storage gets its own copy of the layout. The field symbols made below point into this
  // copy, so its field list must not change afterwards.
  st.layout = df.layout;
  // The buffer is given its full size first, so that the range cleared next lies inside it.
  st.own.assign(df.layout.size, ' ');
  clearRange(st, 0, df.layout.size);
  f.st = &st;
  Sym s;
  s.kind = Sym::Kind::File;
  s.name = df.label;
  s.file = &f;
  s.ofDictionary = true;
  // The index of the file's own symbol is what the function returns; the record, fields and keys
  // are found by name afterwards.
  int ix = addSym(s, at);
  Sym rec;
  rec.kind = Sym::Kind::Struct;
  rec.name = df.label + ":Record";
  rec.st = &st;
  rec.size = df.layout.size;
  rec.ofDictionary = true;
  addSym(rec, at);
  // Raised when the field is on the dictionary's unreadable list and lowered again at the end of
  // each round, so it does not carry over to the next field.
  bool unreadable = false;
  for (const rt::FieldDesc& fd : st.layout.fields) {
    Sym fs;
    fs.kind = Sym::Kind::Field;
    fs.name = df.prefix + ":" + fd.name;
    fs.st = &st;
    fs.f = &fd;
    for (const std::string& u : df.unreadable) unreadable = unreadable || u == fd.name;
    // An unreadable field still gets its symbol. The file can then be used as a whole, and the
    // error comes only when a statement reads or assigns that field.
    fs.unreadable = unreadable;
    fs.ofDictionary = true;
    unreadable = false;
    // A field whose name is already taken is passed over quietly and the earlier symbol keeps the
    // name. Only the file's label and its Record are refused outright, by the loop at the start.
    if (!names.count(key(fs.name))) addSym(fs, at);
  }
  for (size_t k = 0; k < st.layout.keys.size(); ++k) {
    Sym ks;
    ks.kind = Sym::Kind::Key;
    ks.name = df.prefix + ":" + st.layout.keys[k].name;
    ks.file = &f;
    ks.key = int(k);
    ks.ofDictionary = true;
    // Fields were entered first, so a key that shares its name with a field gets no symbol and the
    // name keeps meaning the field.
    if (!names.count(key(ks.name))) addSym(ks, at);
  }
  return ix;
}

// Names the program does not declare: the dictionary's files ("Orders",
// "Orders:Record"), their fields and keys ("ORD:BillTo", "ORD:KeyBillTo").
int Program::Impl::dictionaryName(const std::string& name, const Loc& at) {
  // Splits at the first colon and tries the head as a file label, then as a prefix. ORD:BillTo has
  // the head ORD; if no label matches but a prefix does, that whole file is taken in and the full
  // name is searched again. A head that is a label is not tried as a prefix.
  size_t colon = name.find(':');
  std::string head = colon == std::string::npos ? name : name.substr(0, colon);
  // A file already taken in is not taken again: its names are all there.
  auto fileTaken = [&](const DictFile& f) {
    // A label the program declared itself does not count as taken. fileOfDictionary is then called
    // and refuses it, with the message placed at that declaration.
    auto it = names.find(key(f.label));
    return it != names.end() && syms[size_t(it->second)].ofDictionary;
  };
  if (const DictFile* f = dict.byLabel(head)) {
    if (!fileTaken(*f)) fileOfDictionary(*f, name, at);
    // Taking in the file has filled names, so this second search decides whether the part after
    // the colon exists. Orders:Record is found; a part the file lacks falls through to the error.
    auto it = names.find(key(name));
    if (it != names.end()) return it->second;
    fail(at, "unknown name " + name + ": the file " + f->label + " of the dictionary has no such part");
  }
  if (colon != std::string::npos) {
    if (const DictFile* f = dict.byPrefix(head)) {
      if (!fileTaken(*f)) fileOfDictionary(*f, name, at);
      auto it = names.find(key(name));
      if (it != names.end()) return it->second;
      fail(at, "unknown name " + name + ": the file " + f->label + " of the dictionary has no field or key " +
                   name.substr(colon + 1));
    }
    // Without a colon the prefix cannot be tried, so this message is kept for names that have one
    // and the last one for plain names.
    fail(at, "unknown name " + name + ": nothing is declared with the prefix " + head +
                 " and the dictionary has no file with that prefix");
  }
  fail(at, "unknown name " + name + ": not declared, and the dictionary has no file of that name");
}

// Searches in order of precedence: names already entered, then the equates, then the dictionary. A
// name the program has declared therefore hides an equate or a dictionary name of the same
// spelling. It may add symbols as a side effect, even when called only to check a name.
int Program::Impl::lookup(const std::string& name, const Loc& at) {
  auto it = names.find(key(name));
  if (it != names.end()) return it->second;
  auto eq = equates().find(key(name));
  if (eq != equates().end()) {
    Sym s;
    s.kind = Sym::Kind::Equate;
    s.name = name;
    s.equate = eq->second;
    // An equate becomes a symbol at its first use, so later uses are found by the first search and
    // share one index.
    return addSym(s, at);
  }
  return dictionaryName(name, at);
}

// Gives the number of a control, counting from 1 in the order they are declared. The question mark
// is dropped, so ?Name and Name are the same control. Code passes declare as false and so cannot
// bring a control into being by misspelling one.
int Program::Impl::control(const std::string& name, const Loc& at, bool declare) {
  std::string k = key(name[0] == '?' ? name.substr(1) : name);
  auto it = controls.find(k);
  if (it != controls.end()) return it->second;
  if (!declare) fail(at, "unknown control " + name + ": no window or report uses it");
  // Taken before the insertion below: with two controls known the next is number 3. Numbers stay
  // dense because controls are only added.
  int n = int(controls.size()) + 1;
  controls[k] = n;
  return n;
}

// Checks that an expression is a name of one of the wanted kinds. The slot must have been set from
// lookup beforehand; a name still unbound is reported like any other wrong expression.
const Sym& Program::Impl::symOf(const Expr& e, const char* what, std::initializer_list<Sym::Kind> kinds) const {
  if (e.kind != Expr::Kind::Name || e.slot < 0) fail(e.loc, std::string("expected ") + what);
  const Sym& s = syms[size_t(e.slot)];
  for (Sym::Kind k : kinds)
    if (s.kind == k) return s;
  fail(e.loc, "expected " + std::string(what) + ": " + s.name + " is " + kindName(s.kind));
}

// Evaluates a number at binding time. It accepts a literal, decimal or with a trailing h for
// hexadecimal, and minus signs before one; names and arithmetic are refused.
int64_t Program::Impl::constNumber(const Expr& e, const char* what) const {
  if (e.kind == Expr::Kind::Number) {
    rt::Dec d;
    std::string t = e.text;
    if (!t.empty() && (t.back() == 'h' || t.back() == 'H')) {
      int64_t v = 0;
      // The loop stops before the trailing h. For 1Fh it goes from 0 to 1 and then to 1*16+15 =
      // 31.
      for (size_t i = 0; i + 1 < t.size(); ++i) {
        v = v * 16 + (std::isdigit(static_cast<unsigned char>(t[i])) ? t[i] - '0' : (std::toupper(t[i]) - 'A' + 10));
        // Tested after each digit, not at the end. The value is at most 2^40 before a step, so
        // multiplying by 16 cannot overflow 64 bits.
        if (v > (int64_t(1) << 40)) fail(e.loc, "number too large");
      }
      return v;
    }
    // The limit counts characters, so a decimal point uses up one of the 15.
    if (t.size() > 15) fail(e.loc, "number too large");
    return rt::Dec::parse(t).toInt64();
  }
  if (e.kind == Expr::Kind::Neg && e.args.size() == 1) return -constNumber(*e.args[0], what);
  fail(e.loc, std::string("expected ") + what + " as a number");
}

std::string Program::Impl::constText(const Expr& e, const char* what) const {
  if (e.kind == Expr::Kind::Text) return e.text;
  // Pieces joined with & are folded by recursion, so 'AS' & 'CII' reads as ASCII. One operand that
  // is not quoted text makes the whole expression fail.
  if (e.kind == Expr::Kind::Binary && e.op == "&") return constText(*e.args[0], what) + constText(*e.args[1], what);
  fail(e.loc, std::string("expected ") + what + " as text in quotes");
}

// An attribute as the runtime reads it: FONT('Arial',8,,FONT:bold).
std::string Program::Impl::attrText(const Attr& a) const {
  std::string out = a.name;
  // An attribute written without parentheses is its bare name; one with empty parentheses keeps
  // them.
  if (!a.parens) return out;
  out += "(";
  for (size_t i = 0; i < a.args.size(); ++i) {
    // The comma is written before looking at the argument, so an omitted one still holds its
    // place. In the FONT example above, the empty third argument leaves two commas in a row.
    if (i) out += ",";
    const Expr& e = *a.args[i];
    switch (e.kind) {
      case Expr::Kind::Empty:
        break;
      case Expr::Kind::Text: {
        out += "'";
        // A quote inside the text is doubled so that it does not end the string early: O'Neil is
        // written 'O''Neil'.
        for (char c : e.text) out += c == '\'' ? std::string("''") : std::string(1, c);
        out += "'";
        break;
      }
      case Expr::Kind::Number:
      case Expr::Kind::Name:
        out += e.text;
        break;
      case Expr::Kind::Binary:
        // Only a sum of two plain names passes. With three names one operand is itself a sum, so
        // it falls through to the error, as other operators do.
        if (e.op == "+" && e.args[0]->kind == Expr::Kind::Name && e.args[1]->kind == Expr::Kind::Name) {
          out += e.args[0]->text + "+" + e.args[1]->text;
          break;
        }
        [[fallthrough]];
      default:
        fail(e.loc, "unexpected value in " + a.name + "(...)");
    }
  }
  return out + ")";
}

// ---------------------------------------------------------- declarations

void Program::Impl::declareMembers(const std::vector<Decl>& members, const std::string& prefix, uint32_t base,
                                   std::vector<rt::FieldDesc>& fields) {
  // Members are laid end to end with no padding. LONG, STRING(20), SHORT from base 0 get the
  // offsets 0, 4 and 24, and the next member would start at 26.
  uint32_t at = base;
  for (const Decl& d : members) {
    if (d.kind == Decl::Kind::Group) fail(d.loc, "a GROUP inside a group is not part of a report program");
    if (d.kind == Decl::Kind::Like) {
      if (d.typeArgs.size() != 1 || d.typeArgs[0]->kind != Expr::Kind::Name) fail(d.loc, "expected LIKE(name)");
      // The name may belong to the dictionary, in which case this lookup takes its file in, so
      // LIKE can copy a record the program never declared.
      int ix = lookup(d.typeArgs[0]->text, d.typeArgs[0]->loc);
      const Sym& s = syms[size_t(ix)];
      // A QUEUE or a whole record can be copied. A group that covers only part of its storage is
      // refused, because the loop below copies every field of that storage.
      const Storage* from = s.kind == Sym::Kind::Queue ? s.q->st : (s.kind == Sym::Kind::Struct ? s.st : nullptr);
      if (!from || (s.kind == Sym::Kind::Struct && (s.off != 0 || s.size != from->layout.size)))
        fail(d.typeArgs[0]->loc, "LIKE takes a QUEUE or GROUP: " + s.name + " is " + kindName(s.kind));
      // Each descriptor is copied by value, so moving its offset leaves the source layout alone.
      // With at = 24, a field at offset 4 of the source lands at 28.
      for (rt::FieldDesc f : from->layout.fields) {
        f.offset += at;
        fields.push_back(f);
      }
      // The group cannot be a symbol yet, as its storage is made only after the member list is
      // complete. Its name, offset and size wait in pending_, which the caller must clear before
      // the call and read after it.
      pending_.push_back({prefix + d.label, at, from->layout.size, d.loc});
      at += from->layout.size;
      continue;
    }
    // Both attributes are accepted on a member without changing its layout.
    for (const Attr& a : d.attrs)
      if (a.name != "STATIC" && a.name != "THREAD") fail(a.loc, "unknown attribute " + a.name + " of a variable");
    rt::FieldDesc f = fieldOf(*this, d);
    f.offset = at;
    at += f.size;
    fields.push_back(f);
  }
}

namespace {

// The first PRE found counts. An empty result means there is none, and each caller chooses its own
// way to name the members then.
std::string prefixOf(const Program::Impl& p, const Decl& d) {
  for (const Attr& a : d.attrs)
    if (a.name == "PRE") {
      if (a.args.size() != 1 || a.args[0]->kind != Expr::Kind::Name) p.fail(a.loc, "expected PRE(prefix)");
      return a.args[0]->text;
    }
  return {};
}

}  // namespace

// Registers the fields of a storage built from members: PRE:Name, or
// Label:Name without a prefix.
void Program::Impl::declare(const Decl& d) {
  // Makes the storage with its layout but no buffer. The caller gives it one in own, except for a
  // QUEUE, where the queue object is attached instead.
  auto newStorage = [&](std::string label, std::string prefix, std::vector<rt::FieldDesc> fields, uint32_t size) {
    storages.push_back({});
    Storage& st = storages.back();
    st.layout.label = std::move(label);
    st.layout.prefix = std::move(prefix);
    st.layout.fields = std::move(fields);
    st.layout.size = size;
    return &st;
  };
  // The symbols point at descriptors inside the storage, not at copies, so this runs only once the
  // field list is in its final place. The qualifier must already include its colon.
  auto fieldSyms = [&](Storage& st, const std::string& qual) {
    for (const rt::FieldDesc& f : st.layout.fields) {
      Sym s;
      s.kind = Sym::Kind::Field;
      s.name = qual + f.name;
      s.st = &st;
      s.f = &f;
      addSym(s, d.loc);
    }
  };
  auto checkAttrs = [&](std::initializer_list<const char*> known) {
    for (const Attr& a : d.attrs) {
      bool ok = false;
      for (const char* k : known) ok = ok || a.name == k;
      if (!ok) fail(a.loc, "unknown attribute " + a.name + " of a " + d.keyword);
    }
  };
  switch (d.kind) {
    case Decl::Kind::Var: {
      checkAttrs({"STATIC", "THREAD"});
      rt::FieldDesc f = fieldOf(*this, d);
      uint32_t size = f.size;
      f.name = d.label;
      Storage* st = newStorage(d.label, "", {f}, size);
      st->own.assign(size, ' ');
      clearRange(*st, 0, size);
      Sym s;
      s.kind = Sym::Kind::Field;
      s.name = d.label;
      s.st = st;
      // Points at the descriptor moved into the storage; the local f is gone when declare returns.
      s.f = &st->layout.fields[0];
      addSym(s, d.loc);
      return;
    }
    case Decl::Kind::Group:
    case Decl::Kind::Queue: {
      checkAttrs({"PRE", "STATIC", "THREAD"});
      std::string pre = prefixOf(*this, d);
      std::vector<rt::FieldDesc> fields;
      // pending_ is shared between calls of declare. Emptied here, it tells after declareMembers
      // whether a LIKE occurred among these members.
      pending_.clear();
      declareMembers(d.members, "", 0, fields);
      uint32_t size = 0;
      // The size is where the furthest field ends: fields at 0, 4 and 24 with sizes 4, 20 and 2
      // give 26.
      for (const rt::FieldDesc& f : fields) size = std::max(size, f.offset + f.size);
      if (!pending_.empty()) fail(pending_[0].loc, "LIKE belongs in the RECORD of a FILE");
      if (fields.empty()) fail(d.loc, "a " + d.keyword + " needs at least one member");
      Storage* st = newStorage(d.label, pre, std::move(fields), size);
      // Without PRE, members of a GROUP or QUEUE go by their bare names and share one name space
      // with the plain variables, so a variable of the same name counts as declared twice. Only a
      // FILE falls back to its label.
      std::string qual = pre.empty() ? "" : pre + ":";
      Sym s;
      s.name = d.label;
      if (d.kind == Decl::Kind::Queue) {
        queues.push_back({});
        QueueObj& q = queues.back();
        q.label = d.label;
        // Built from the finished layout, so the storage must come first. The queue object is
        // owned by QueueObj; the storage holds only a plain pointer to it.
        q.q = std::make_unique<rt::EntryQueue>(st->layout);
        q.st = st;
        st->queue = q.q.get();
        s.kind = Sym::Kind::Queue;
        s.q = &q;
        s.st = st;
        s.size = size;
      } else {
        st->own.assign(size, ' ');
        clearRange(*st, 0, size);
        s.kind = Sym::Kind::Struct;
        s.st = st;
        s.size = size;
      }
      addSym(s, d.loc);
      fieldSyms(*st, qual);
      return;
    }
    case Decl::Kind::File: {
      checkAttrs({"DRIVER", "CREATE", "PRE", "NAME", "THREAD"});
      files.push_back({});
      FileObj& f = files.back();
      f.label = d.label;
      bool driverGiven = false;
      for (const Attr& a : d.attrs) {
        if (a.name == "DRIVER") {
          if (a.args.size() != 1) fail(a.loc, "expected DRIVER('name')");
          // Upper-cased before comparing, so the driver's name may be written in any case.
          std::string drv = upper(constText(*a.args[0], "the driver"));
          if (drv == "ASCII")
            f.driver = rt::Driver::Ascii;
          else if (drv == "BASIC")
            f.driver = rt::Driver::Basic;
          else
            fail(a.args[0]->loc, "a FILE of the program is written through the ASCII or BASIC driver, not " + drv);
          driverGiven = true;
        }
      }
      if (!driverGiven) fail(d.loc, "expected DRIVER('ASCII') or DRIVER('BASIC') for the FILE " + d.label);
      std::string pre = prefixOf(*this, d);
      // The first member of a FILE is its RECORD, and its members make up the layout.
      const Decl& rec = d.members.at(0);
      if (!rec.attrs.empty()) fail(rec.attrs[0].loc, "a RECORD takes no attributes here");
      std::vector<rt::FieldDesc> fields;
      pending_.clear();
      declareMembers(rec.members, pre.empty() ? d.label + ":" : pre + ":", 0, fields);
      uint32_t size = 0;
      for (const rt::FieldDesc& fd : fields) size = std::max(size, fd.offset + fd.size);
      // A LIKE group may be larger than its fields reach. If the copied layout is 40 bytes and its
      // last field ends at 38, the record must still hold 40.
      for (const auto& pg : pending_) size = std::max(size, pg.off + pg.size);
      if (size == 0) fail(rec.loc, "a RECORD needs at least one member");
      Storage* st = newStorage(d.label, pre, std::move(fields), size);
      st->own.assign(size, ' ');
      clearRange(*st, 0, size);
      f.st = st;
      Sym s;
      s.kind = Sym::Kind::File;
      s.name = d.label;
      s.file = &f;
      addSym(s, d.loc);
      Sym r;
      r.kind = Sym::Kind::Struct;
      // The record is named after the file's label even when there is a PRE, while its fields take
      // the prefix.
      r.name = d.label + ":" + rec.label;
      r.st = st;
      r.size = size;
      addSym(r, rec.loc);
      fieldSyms(*st, pre.empty() ? d.label + ":" : pre + ":");
      // The LIKE groups become symbols now that the storage exists. They are windows onto the
      // record's bytes at their offset, with no buffer of their own, so writing to one changes the
      // record.
      for (const auto& pg : pending_) {
        Sym g;
        g.kind = Sym::Kind::Struct;
        g.name = pg.name;
        g.st = st;
        g.off = pg.off;
        g.size = pg.size;
        addSym(g, pg.loc);
      }
      pending_.clear();
      for (const Attr& a : d.attrs)
        if (a.name == "NAME") {
          if (a.args.size() != 1 || a.args[0]->kind != Expr::Kind::Name) fail(a.loc, "expected NAME(variable)");
          // Declarations are handled in order, so the variable must be declared above the FILE;
          // one declared further down is not yet in names. CSTRING and PSTRING variables pass too,
          // since fieldOf gives them the String type.
          int ix = lookup(a.args[0]->text, a.args[0]->loc);
          if (syms[size_t(ix)].kind != Sym::Kind::Field || syms[size_t(ix)].f->type != rt::FieldType::String)
            fail(a.args[0]->loc, "NAME takes a STRING variable");
          f.nameSym = ix;
        }
      // NAME is required, not optional: a negative nameSym means the loop above found none.
      if (f.nameSym < 0) fail(d.loc, "expected NAME(variable) for the FILE " + d.label);
      return;
    }
    case Decl::Kind::Window: {
      windows.push_back({});
      WindowObj& w = windows.back();
      // Only the declaration is noted. The constructor builds the window later, when all controls
      // have numbers, and the pointer is good only while the declarations in m stay where they
      // are.
      w.decl = &d;
      w.label = d.label;
      Sym s;
      s.kind = Sym::Kind::Window;
      s.name = d.label;
      s.w = &w;
      addSym(s, d.loc);
      return;
    }
    case Decl::Kind::Report: {
      reports.push_back({});
      ReportObj& r = reports.back();
      // Kept as a pointer into m like a window's, and built after the windows.
      r.decl = &d;
      r.label = d.label;
      Sym s;
      s.kind = Sym::Kind::Report;
      s.name = d.label;
      s.r = &r;
      addSym(s, d.loc);
      return;
    }
    default:
      fail(d.loc, "unexpected " + d.keyword + " at the top of the declarations");
  }
}

// ------------------------------------------------------------ statements

namespace {

// A built-in function with the least and most arguments it takes. Its position in the table is
// what a bound call keeps in its slot.
struct Fn {
  const char* name;
  size_t minArgs, maxArgs;
};
// The order matters: bindExpr tests for RECORDS as 0 and STATUS as 6, and stores the position in
// the expression. A row put in before STATUS would shift these numbers.
const Fn kFunctions[] = {{"RECORDS", 1, 1}, {"ERRORCODE", 0, 0}, {"ERROR", 0, 0},  {"TODAY", 0, 0},
                         {"CLOCK", 0, 0},   {"EXISTS", 1, 1},    {"STATUS", 1, 1}, {"ACCEPTED", 0, 0},
                         {"EVENT", 0, 0},   {"MESSAGE", 1, 5}};

}  // namespace

// Checks an expression and fills its slot, whose meaning depends on the kind: an index into consts
// for literals and controls, into syms for names, into kFunctions for calls. Operators get none
// and only pass on to their operands.
void Program::Impl::bindExpr(Expr& e) {
  switch (e.kind) {
    case Expr::Kind::Number: {
      // A hexadecimal literal goes through constNumber and its limit. A decimal one is parsed
      // whole and so keeps its places, which constNumber would lose in the conversion to an
      // integer.
      std::string t = e.text;
      if (!t.empty() && (t.back() == 'h' || t.back() == 'H'))
        consts.push_back(Value::num(constNumber(e, "a number")));
      else
        consts.push_back(Value::num(rt::Dec::parse(t)));
      e.slot = int(consts.size() - 1);
      return;
    }
    case Expr::Kind::Text:
    case Expr::Kind::Picture:
      consts.push_back(Value::text(e.text));
      e.slot = int(consts.size() - 1);
      return;
    case Expr::Kind::Control:
      // A control in code is simply its number as a constant. The window and report declarations
      // must have been scanned already, or a valid control would be reported as unknown.
      consts.push_back(Value::num(control(e.text, e.loc, false)));
      e.slot = int(consts.size() - 1);
      return;
    case Expr::Kind::Name: {
      e.slot = lookup(e.text, e.loc);
      const Sym& s = syms[size_t(e.slot)];
      if (!isValueKind(s.kind)) fail(e.loc, s.name + " is " + kindName(s.kind) + ", not a value");
      // Checked at use, so a program may open and read a file with such a field as long as it does
      // not touch the field.
      if (s.unreadable) fail(e.loc, s.name + " has a type the runner cannot read");
      return;
    }
    case Expr::Kind::Call: {
      for (size_t i = 0; i < std::size(kFunctions); ++i) {
        if (!sameName(e.text, kFunctions[i].name)) continue;
        const Fn& f = kFunctions[i];
        if (e.args.size() < f.minArgs || e.args.size() > f.maxArgs)
          fail(e.loc, std::string(f.name) + " takes " +
                          (f.minArgs == f.maxArgs ? std::to_string(f.minArgs)
                                                  : std::to_string(f.minArgs) + " to " + std::to_string(f.maxArgs)) +
                          (f.maxArgs == 1 ? " argument" : " arguments"));
        e.slot = int(i);
        // The arguments of RECORDS and STATUS are looked up here and not passed to bindExpr, which
        // would refuse a FILE as not being a value.
        for (ExprP& a : e.args) {
          if (a->kind == Expr::Kind::Empty) fail(a->loc, "expected a value");
          if ((i == 0 || i == 6) && a->kind == Expr::Kind::Name) {  // RECORDS, STATUS take a queue or file
            a->slot = lookup(a->text, a->loc);
            const Sym& s = syms[size_t(a->slot)];
            if (i == 0 && s.kind != Sym::Kind::Queue && s.kind != Sym::Kind::File)
              fail(a->loc, "RECORDS takes a QUEUE or a FILE: " + s.name + " is " + kindName(s.kind));
            if (i == 6 && s.kind != Sym::Kind::File)
              fail(a->loc, "STATUS takes a FILE: " + s.name + " is " + kindName(s.kind));
            continue;
          }
          // Reached when the argument is not a plain name, as in RECORDS(1).
          if (i == 0 || i == 6) fail(a->loc, std::string(f.name) + " takes a name");
          bindExpr(*a);
        }
        return;
      }
      fail(e.loc, "unknown function " + e.text);
    }
    case Expr::Kind::Empty:
      fail(e.loc, "expected a value");
    default:
      for (ExprP& a : e.args) bindExpr(*a);
  }
}

// loops is the number of LOOP and ACCEPT blocks around the statement; only whether it is 0
// matters, for BREAK and CYCLE.
void Program::Impl::bindBlock(Block& b, int loops) {
  for (auto& s : b) bindStmt(*s, loops);
}

void Program::Impl::bindStmt(Stmt& s, int loops) {
  // Binds the left side of an assignment. A whole group is allowed only where structOk is set,
  // that is for a plain =, so an operator such as += needs a field. A QUEUE cannot be assigned to
  // as a whole.
  auto target = [&](Expr& t, bool structOk) {
    t.slot = lookup(t.text, t.loc);
    const Sym& sym = syms[size_t(t.slot)];
    if (sym.kind != Sym::Kind::Field && !(structOk && sym.kind == Sym::Kind::Struct))
      fail(t.loc, "cannot assign to " + sym.name + ": it is " + kindName(sym.kind));
    if (sym.unreadable) fail(t.loc, sym.name + " has a type the runner cannot read");
  };
  switch (s.kind) {
    case Stmt::Kind::Assign:
      target(*s.target, s.op == "=");
      bindExpr(*s.value);
      return;
    case Stmt::Kind::If:
      for (ExprP& c : s.conds) bindExpr(*c);
      for (Block& b : s.blocks) bindBlock(b, loops);
      return;
    case Stmt::Kind::Loop:
      // The target is present only in a counting loop, which then also has a start and an end; the
      // step may be left out. The counter must be a field, not a group.
      if (s.target) {
        target(*s.target, false);
        bindExpr(*s.value);
        bindExpr(*s.to);
        if (s.by) bindExpr(*s.by);
      }
      bindBlock(s.body, loops + 1);
      return;
    case Stmt::Kind::Accept:
      bindBlock(s.body, loops + 1);
      return;
    case Stmt::Kind::Case:
      bindExpr(*s.value);
      for (CaseArm& a : s.arms) {
        // Each pair is a single value or a range; hi is null for a single value.
        for (auto& [lo, hi] : a.values) {
          bindExpr(*lo);
          if (hi) bindExpr(*hi);
        }
        // CASE and IF are not loops, so the depth is passed on as it is, and a BREAK inside them
        // leaves the loop around them.
        bindBlock(a.body, loops);
      }
      bindBlock(s.body, loops);
      return;
    case Stmt::Kind::Break:
    case Stmt::Kind::Cycle:
      if (loops == 0)
        fail(s.loc, std::string(s.kind == Stmt::Kind::Break ? "BREAK" : "CYCLE") + " outside a LOOP or ACCEPT");
      return;
    case Stmt::Kind::Exit:
      return;
    case Stmt::Kind::Do: {
      // Needs routineIx to be filled before any block is bound, so that DO can name a ROUTINE
      // written further down.
      auto it = routineIx.find(key(s.name));
      if (it == routineIx.end()) fail(s.loc, "no ROUTINE " + s.name);
      s.slot = it->second;
      return;
    }
    case Stmt::Kind::Call:
      break;
  }
  // A procedure: each takes the kinds of names it works on.
  const std::string& n = s.name;
  // Must run before the arguments are indexed, since name and the branches below do not check the
  // count themselves. It also refuses arguments left empty between commas.
  auto nargs = [&](size_t lo, size_t hi) {
    if (s.args.size() < lo || s.args.size() > hi)
      fail(s.loc, n + " takes " + (lo == hi ? std::to_string(lo) : std::to_string(lo) + " to " + std::to_string(hi)) +
                      (hi == 1 ? " argument" : " arguments"));
    for (ExprP& a : s.args)
      if (a->kind == Expr::Kind::Empty) fail(a->loc, "expected a value");
  };
  // Sets the slot first and then lets symOf judge the kind, since symOf rejects a name whose slot
  // is still unset.
  auto name = [&](size_t i, const char* what, std::initializer_list<Sym::Kind> kinds) -> const Sym& {
    Expr& a = *s.args[i];
    if (a.kind != Expr::Kind::Name) fail(a.loc, std::string("expected ") + what);
    a.slot = lookup(a.text, a.loc);
    return symOf(a, what, kinds);
  };
  // dict is set only for files taken from the dictionary, so files the program declares pass. The
  // symbol given must be a FILE, as its file pointer is used unchecked.
  auto noDictionaryWrite = [&](const Sym& f) {
    if (f.file->dict) fail(s.args[0]->loc, n + "(" + f.name + "): a report program only reads the application's files");
  };
  using K = Sym::Kind;
  if (n == "OPEN") {
    nargs(1, 2);
    const Sym& x = name(0, "a FILE, WINDOW or REPORT", {K::File, K::Window, K::Report});
    if (s.args.size() == 2) {
      if (x.kind != K::File) fail(s.args[1]->loc, "only a FILE opens with an access mode");
      bindExpr(*s.args[1]);
    }
  } else if (n == "CLOSE") {
    nargs(1, 1);
    name(0, "a FILE, WINDOW or REPORT", {K::File, K::Window, K::Report});
  } else if (n == "CREATE") {
    nargs(1, 1);
    noDictionaryWrite(name(0, "a FILE", {K::File}));
  } else if (n == "SET") {
    nargs(1, 2);
    const Sym& k = name(0, "a key or FILE", {K::Key, K::File});
    if (s.args.size() == 2) {
      const Sym& k2 = name(1, "the same key", {K::Key});
      // Same key means same file and same position among its keys. This also refuses a FILE as
      // first argument with a key after it.
      if (k.kind != K::Key || k2.file != k.file || k2.key != k.key) fail(s.args[1]->loc, "expected the same key twice");
    }
  } else if (n == "NEXT" || n == "PREVIOUS") {
    nargs(1, 1);
    name(0, "a FILE", {K::File});
  } else if (n == "GET") {
    nargs(2, 2);
    const Sym& x = name(0, "a FILE or QUEUE", {K::File, K::Queue});
    // For a FILE the second argument must be one of its own keys; for a QUEUE it is any value
    // expression.
    if (x.kind == K::File) {
      const Sym& k = name(1, "a key", {K::Key});
      if (k.file != x.file) fail(s.args[1]->loc, k.name + " is not a key of " + x.name);
    } else {
      bindExpr(*s.args[1]);
    }
  } else if (n == "PUT" || n == "ADD") {
    nargs(1, 1);
    // PUT works on a QUEUE only. ADD also takes a FILE, provided the program declared it itself.
    const Sym& x = name(0, "a QUEUE or FILE",
                        n == "PUT" ? std::initializer_list<K>{K::Queue} : std::initializer_list<K>{K::Queue, K::File});
    if (x.kind == K::File) noDictionaryWrite(x);
  } else if (n == "FREE") {
    nargs(1, 1);
    name(0, "a QUEUE", {K::Queue});
  } else if (n == "SORT") {
    if (s.args.size() < 2) fail(s.loc, "SORT takes a QUEUE and at least one field");
    const Sym& q = name(0, "a QUEUE", {K::Queue});
    for (size_t i = 1; i < s.args.size(); ++i) {
      Expr* a = s.args[i].get();
      // A minus marks a descending field and is stripped here only to reach the name. The slot is
      // set on the inner name, and the Neg around it stays in the tree.
      if (a->kind == Expr::Kind::Neg) a = a->args[0].get();
      if (a->kind != Expr::Kind::Name) fail(a->loc, "expected +field or -field of " + q.name);
      a->slot = lookup(a->text, a->loc);
      const Sym& f = syms[size_t(a->slot)];
      // Ownership is decided by the storage and not by the name, so a field of another QUEUE with
      // the same layout is refused.
      if (f.kind != K::Field || f.st != q.q->st) fail(a->loc, f.name + " is not a field of the QUEUE " + q.name);
    }
  } else if (n == "CLEAR") {
    nargs(1, 1);
    name(0, "a field, GROUP or QUEUE", {K::Field, K::Struct, K::Queue});
  } else if (n == "PRINT") {
    nargs(2, 2);
    const Sym& r = name(0, "a REPORT", {K::Report});
    Expr& b = *s.args[1];
    if (b.kind != Expr::Kind::Control) fail(b.loc, "expected the USE of a band of " + r.name);
    // The question mark is cut off to match the keys of bandOf, which must be filled by the time
    // statements are bound.
    std::string c = key(b.text.substr(1));
    if (!r.r->bandOf.count(c)) fail(b.loc, b.text + " is not a band of the REPORT " + r.name);
    // Set to -1 on purpose: the argument names a band and has no constant in consts, unlike a
    // control elsewhere in an expression.
    b.slot = -1;
  } else if (n == "MESSAGE") {
    nargs(1, 5);
    for (ExprP& a : s.args) bindExpr(*a);
  } else if (n == "DISPLAY") {
    nargs(0, 1);
    if (!s.args.empty()) bindExpr(*s.args[0]);
  } else if (n == "FILEDIALOG") {
    nargs(4, 4);
    bindExpr(*s.args[0]);
    // The dialog stores its result here, so this argument must be a variable, while the three
    // others are ordinary values.
    const Sym& v = name(1, "a STRING variable", {K::Field});
    if (v.f->type != rt::FieldType::String) fail(s.args[1]->loc, "FILEDIALOG stores into a STRING");
    bindExpr(*s.args[2]);
    bindExpr(*s.args[3]);
  } else if (n == "FILEMANAGER.CLOSE") {
    nargs(1, 1);
    name(0, "a FILE", {K::File});
  } else if (n.rfind("ACCESS:", 0) == 0) {
    nargs(0, 0);
    // Cuts the 7 characters of ACCESS: and an ending of 5, which is 12 in all. A name of 18
    // characters leaves the 6 from position 7 as the file's label, which may bring in a dictionary
    // file.
    std::string label = s.name.substr(7, s.name.size() - 12);
    int ix = lookup(label, s.loc);
    if (syms[size_t(ix)].kind != K::File)
      fail(s.loc, label + " is " + kindName(syms[size_t(ix)].kind) + ", not a FILE");
    s.slot = ix;
  } else {
    fail(s.loc, "unknown statement " + n);
  }
}

// ------------------------------------------------------------------ build

Program::Impl::Impl(const SourceSet& s, const Dictionary& d, RunOptions o) : src(s), dict(d), opt(std::move(o)) {
  // The steps below depend on their order: the module is kept in m because windows and reports
  // point into it, declarations come before anything that looks names up, and statements are bound
  // last.
  m = readModule(src);
  for (const Decl& decl : m.decls) declare(decl);
  // Controls first, so windows and code agree on their numbers.
  for (const WindowObj& w : windows)
    for (const Decl& c : w.decl->members)
      for (const Attr& a : c.attrs)
        if (a.name == "USE" && a.args.size() == 1) {
          // A window control may use a variable in place of a ?name. It is then numbered under the
          // variable's name, so that code can refer to it with a question mark in front.
          const Expr& u = *a.args[0];
          if (u.kind == Expr::Kind::Control)
            control(u.text, u.loc, true);
          else if (u.kind == Expr::Kind::Name)
            control(u.text, u.loc, true);
        }
  // In reports only a USE with a question mark makes a control, both on the band itself and on the
  // items within it.
  for (const ReportObj& r : reports)
    for (const Decl& b : r.decl->members) {
      for (const Attr& a : b.attrs)
        if (a.name == "USE" && a.args.size() == 1 && a.args[0]->kind == Expr::Kind::Control)
          control(a.args[0]->text, a.args[0]->loc, true);
      for (const Decl& it : b.members)
        for (const Attr& a : it.attrs)
          if (a.name == "USE" && a.args.size() == 1 && a.args[0]->kind == Expr::Kind::Control)
            control(a.args[0]->text, a.args[0]->loc, true);
    }
  // Every control of all windows and reports has its number by now, whichever of them declared it.
  for (WindowObj& w : windows) buildWindow(w);
  for (ReportObj& r : reports) buildReport(r);
  // Filled before any statement is bound, as DO searches it. Should two routines share a name, the
  // later one takes the entry.
  for (size_t i = 0; i < m.routines.size(); ++i) routineIx[key(m.routines[i].name)] = int(i);
  bindBlock(m.main, 0);
  // Routines start at depth 0 even when called from within a loop, so a BREAK or CYCLE there needs
  // a loop of the routine's own.
  for (Routine& r : m.routines) bindBlock(r.body, 0);
}

Program::Program(const SourceSet& src, const Dictionary& dict, RunOptions options)
    : p_(std::make_unique<Impl>(src, dict, std::move(options))) {
  // Set once Impl is fully built, so nothing run from its constructor, such as declaring and
  // binding, may use owner.
  p_->owner = this;
}

// Defined here, where Impl is a complete type, because the unique_ptr needs that to delete it.
Program::~Program() = default;

}  // namespace mvek::run
