// A program's WINDOW declarations as runtime window descriptions and its
// REPORT declarations as report layouts, their values bound to the
// program's fields.
#include <cctype>

#include "generator/run/program_impl.h"
#include "runtime/report/font.h"

namespace mvek::run {

namespace ctl = rt::ui::ctl;

namespace {

// Bindings of controls to fields of a layout known only at run time.
const rt::ui::Binding::Ops kTextOps = {false,
                                       [](const void* p) {
                                         auto* b = static_cast<const BoundField*>(p);
                                         // The number of a text field is parsed from its
                                         // characters on each read, so nothing is cached beside
                                         // the record's bytes.
                                         return rt::Dec::parse(rt::fieldText(b->st->layout, *b->f, b->st->data()));
                                       },
                                       [](const void* p) {
                                         auto* b = static_cast<const BoundField*>(p);
                                         return rt::fieldText(b->st->layout, *b->f, b->st->data());
                                       },
                                       [](void* p, const rt::Dec& v) {
                                         auto* b = static_cast<BoundField*>(p);
                                         std::string t = v.str();
                                         // A number whose text is longer than the field is
                                         // refused, not cut: 12345 for a field of size 4 returns
                                         // false and leaves the field's bytes as they were.
                                         if (t.size() > b->f->size) return false;
                                         rt::storeText(b->st->data() + b->f->offset, b->f->size, t);
                                         return true;
                                       },
                                       [](void* p, std::string_view v) {
                                         auto* b = static_cast<BoundField*>(p);
                                         // There is no length test here, unlike for a number:
                                         // storeText gets the field's size, and the control is
                                         // told the value was taken.
                                         rt::storeText(b->st->data() + b->f->offset, b->f->size, v);
                                         return true;
                                       }};

// Turns the runtime's overflow exception into the false that a Binding reports for a refused
// value. Other exceptions pass through.
bool storeNumber(BoundField* b, const rt::Dec& v) {
  try {
    rt::setFieldNumber(*b->f, b->st->data(), v);
    return true;
  } catch (const rt::FieldOverflow&) {
    return false;
  }
}

// Used by bindingFor for fields where holdsNumber is true, so dates and times go through these
// functions as numbers too.
const rt::ui::Binding::Ops kNumberOps = {
    true,
    [](const void* p) {
      auto* b = static_cast<const BoundField*>(p);
      return rt::fieldNumber(b->st->layout, *b->f, b->st->data());
    },
    [](const void* p) {
      auto* b = static_cast<const BoundField*>(p);
      // The field's own places are passed on, so the text follows the declared decimals and not
      // those the value happens to have.
      return rt::fieldNumber(b->st->layout, *b->f, b->st->data()).str(b->f->places);
    },
    [](void* p, const rt::Dec& v) { return storeNumber(static_cast<BoundField*>(p), v); },
    [](void* p, std::string_view v) { return storeNumber(static_cast<BoundField*>(p), rt::Dec::parse(v)); }};

// Returns the first attribute of that name, or null when there is none. Code that must see a
// repeated attribute walks d.attrs itself, as the LIST branch does for FROM. The pointer is into
// the declaration and lives as long as it does.
const Attr* findAttr(const Decl& d, const char* name) {
  for (const Attr& a : d.attrs)
    if (a.name == name) return &a;
  return nullptr;
}

}  // namespace

// Makes the link between a control and the bytes of a field. Only a single readable field can be
// bound; a group, queue or equate is a fault at the place of use.
rt::ui::Binding Program::Impl::bindingFor(int sym, const Loc& at) {
  const Sym& s = syms[size_t(sym)];
  if (s.kind != Sym::Kind::Field) fail(at, "a control shows a field: " + s.name + " is not one");
  if (s.unreadable) fail(at, s.name + " has a type the runner cannot read");
  // The Binding keeps the address of this entry. bound is a deque, so adding later entries at its
  // end leaves earlier ones where they are; a vector could move them and leave controls with
  // dangling pointers.
  bound.push_back({s.st, s.f});
  return rt::ui::Binding(&bound.back(), holdsNumber(*s.f) ? &kNumberOps : &kTextOps);
}

namespace {

// The values of an AT attribute in the order written. A value left out is 0 in v, and given tells
// it from a 0 that was written.
struct Rect4 {
  int v[4] = {0, 0, 0, 0};
  bool given[4] = {false, false, false, false};
};

// Reads AT by position, with gaps allowed: AT(,,200,100) gives v = {0, 0, 200, 100} and given =
// {false, false, true, true}.
Rect4 rectOf(const Program::Impl& p, const Attr& a) {
  if (a.args.size() > 4) p.fail(a.loc, "AT takes at most four values");
  Rect4 r;
  for (size_t i = 0; i < a.args.size(); ++i) {
    if (a.args[i]->kind == Expr::Kind::Empty) continue;
    int64_t n = p.constNumber(*a.args[i], "a position");
    // The range is tested on the 64-bit value, before the cast to int below could change it.
    if (n < -100000 || n > 100000) p.fail(a.args[i]->loc, "position out of range");
    r.v[i] = int(n);
    r.given[i] = true;
  }
  return r;
}

// Stops at the first attribute whose name is not in the caller's list. Passing only means that the
// name is known here; giving it an effect is up to the caller.
void checkAttrs(const Program::Impl& p, const Decl& d, std::initializer_list<const char*> known) {
  for (const Attr& a : d.attrs) {
    bool ok = false;
    for (const char* k : known) ok = ok || a.name == k;
    if (!ok) p.fail(a.loc, "unknown attribute " + a.name + " of " + d.keyword);
  }
}

// A list's FORMAT: width, justification and indent, "|" and "M" marks, the
// heading between tildes ("~~" a tilde) with its own justification, and
// the picture between at signs. Column n shows member n of the queue.
std::vector<rt::ui::ListColumn> formatColumns(const Program::Impl& p, const std::string& f, const Loc& at,
                                              const Storage& q) {
  std::vector<rt::ui::ListColumn> out;
  size_t i = 0;
  // i is captured by reference, so the message gives the place reached when the fault is found,
  // counted from 1.
  auto bad = [&](const std::string& what) {
    p.fail(at, "FORMAT: " + what + " at character " + std::to_string(i + 1) + " of the format");
  };
  // Steps over a parenthesised indent if one starts here. Its content is neither checked nor kept.
  auto indent = [&] {
    if (i < f.size() && f[i] == '(') {
      while (i < f.size() && f[i] != ')') ++i;
      if (i >= f.size()) bad("expected ')'");
      ++i;
    }
  };
  // D has no alignment of its own here and becomes Left, like L.
  auto justify = [&](char c) {
    switch (std::toupper(static_cast<unsigned char>(c))) {
      case 'R':
        return rt::ui::Align::Right;
      case 'C':
        return rt::ui::Align::Center;
      default:
        return rt::ui::Align::Left;
    }
  };
  // Each turn reads one whole column. In 60L(2)|M~Name~@s20@ the width is 60, the alignment Left,
  // (2), | and M are stepped over, the heading is Name and the picture @s20.
  while (i < f.size()) {
    rt::ui::ListColumn c;
    size_t w0 = i;
    while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i]))) ++i;
    // At least one digit is needed, and at most five are allowed, so stoi below gets 99999 at the
    // most and cannot overflow.
    if (i == w0 || i - w0 > 5) bad("expected a column width");
    c.width = std::stoi(f.substr(w0, i - w0));
    if (i >= f.size() || std::string("LRCDlrcd").find(f[i]) == std::string::npos) bad("expected L, R, C or D");
    c.align = justify(f[i++]);
    indent();
    std::string picture;
    bool ended = false;
    // Marks and heading may come in any order, but the picture ends the column. A mark after it is
    // read as the start of the next column and fails for want of a width.
    while (i < f.size() && !ended) {
      char ch = f[i];
      if (ch == '|' || ch == 'M' || ch == '_') {
        ++i;
      } else if (ch == '~') {
        ++i;
        for (;;) {
          if (i >= f.size()) bad("heading not closed by ~");
          if (f[i] == '~') {
            // The doubled tilde must be tested before the closing one: ~A~~B~ is the single
            // heading A~B, not two headings.
            if (i + 1 < f.size() && f[i + 1] == '~') {
              c.heading += '~';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          c.heading += f[i++];
        }
        // The heading's own justification and indent are stepped over without being kept; c.align
        // stays that of the column.
        if (i < f.size() && std::string("LRCDlrcd").find(f[i]) != std::string::npos) {
          ++i;
          indent();
        }
      } else if (ch == '@') {
        size_t e = f.find('@', i + 1);
        if (e == std::string::npos) bad("picture not closed by @");
        // The opening at sign belongs to the picture and the closing one does not: @s20@ gives
        // @s20, and i moves past both.
        picture = f.substr(i, e - i);
        i = e + 1;
        ended = true;
      } else {
        bad(std::string("unexpected '") + ch + "'");
      }
    }
    // Reached with ended still false when the format runs out before a picture.
    if (!ended) bad("expected the column's @picture@");
    try {
      c.picture = rt::Picture(picture);
    } catch (const std::invalid_argument& e) {
      p.fail(at, "FORMAT: picture " + picture + ": " + e.what());
    }
    // out.size() is the index of the column being made, so this test must come before the member
    // is fetched below.
    if (out.size() >= q.layout.fields.size())
      p.fail(at, "FORMAT has more columns than " + q.layout.label + " has members");
    const rt::FieldDesc& fd = q.layout.fields[out.size()];
    // With the prefix DQ and the member LastName the column's field is DQ:LastName; without a
    // prefix it is the bare member name.
    c.field = q.layout.prefix.empty() ? fd.name : q.layout.prefix + ":" + fd.name;
    out.push_back(std::move(c));
  }
  return out;
}

// Window fonts are read by the report's font parser and copied part by part into the window's own
// font type. A text it rejects becomes a fault at the attribute.
rt::ui::Font windowFont(const Program::Impl& p, const Attr& a) {
  try {
    rt::report::Font f = rt::report::Font::parse(p.attrText(a), rt::report::Font{"", 0});
    rt::ui::Font u;
    u.typeface = f.typeface;
    u.size = f.size;
    u.weight = f.weight;
    u.italic = f.italic;
    u.underline = f.underline;
    u.strikeout = f.strikeout;
    return u;
  } catch (const std::invalid_argument& e) {
    p.fail(a.loc, std::string("FONT: ") + e.what());
  }
}

// Builds the picture at binding time, so one the runtime rejects is reported at its place in the
// source and not when a value is first shown.
rt::Picture pictureOf(const Program::Impl& p, const Expr& e) {
  if (e.kind != Expr::Kind::Picture) p.fail(e.loc, "expected a picture such as @s20");
  try {
    return rt::Picture(e.text);
  } catch (const std::invalid_argument& x) {
    p.fail(e.loc, "picture " + e.text + ": " + x.what());
  }
}

}  // namespace

// Works on a local description and moves it into w.desc at the end, so a fault on the way leaves
// w.desc untouched. The queues behind LIST controls are collected in w.lists as they are met.
void Program::Impl::buildWindow(WindowObj& w) {
  const Decl& d = *w.decl;
  if (d.typeArgs.size() != 1) fail(d.loc, "expected WINDOW('caption')");
  rt::ui::WindowDesc desc(constText(*d.typeArgs[0], "the caption"));
  checkAttrs(*this, d, {"AT", "FONT", "GRAY", "MDI", "SYSTEM", "CENTER", "DOUBLE", "RESIZE", "TIMER"});
  for (const Attr& a : d.attrs) {
    if (a.name == "AT") {
      Rect4 r = rectOf(*this, a);
      // One given coordinate is enough to place the window, the other then being 0:
      // AT(10,,200,100) is placed at 10, 0. AT(,,200,100) sets only the size.
      if (r.given[0] || r.given[1])
        desc.at(r.v[0], r.v[1], r.v[2], r.v[3]);
      else
        desc.size(r.v[2], r.v[3]);
    } else if (a.name == "FONT") {
      desc.font(windowFont(*this, a));
    } else if (a.name == "TIMER") {
      if (a.args.size() != 1) fail(a.loc, "expected TIMER(hundredths)");
      desc.timer(int(constNumber(*a.args[0], "the period")));
    } else if (a.name == "RESIZE") {
      desc.resizable();
    }
  }
  int unnamed = int(controls.size()) + 1;
  for (const Decl& c : d.members) {
    const std::string& k = c.keyword;
    const Attr* use = findAttr(c, "USE");
    const Expr* u = use && use->args.size() == 1 ? use->args[0].get() : nullptr;
    // After this test a null u means that the control has no USE at all; USE with no name or with
    // several has already failed.
    if (use && !u) fail(use->loc, "expected USE(one name)");
    auto text = [&]() {
      if (c.typeArgs.size() != 1) fail(c.loc, "expected " + k + "('text')");
      return constText(*c.typeArgs[0], "the text");
    };
    // A control showing or taking a field: its name is ?field.
    auto field = [&]() -> int {
      if (!u || u->kind != Expr::Kind::Name) fail(use ? use->loc : c.loc, k + " needs USE(field)");
      return lookup(u->text, u->loc);
    };
    rt::ui::ControlDesc cd;
    if (k == "STRING") {
      checkAttrs(*this, c, {"AT", "USE", "RIGHT", "LEFT", "CENTER", "TRN", "FONT"});
      if (c.typeArgs.size() == 1 && c.typeArgs[0]->kind == Expr::Kind::Picture) {
        rt::Picture pic = pictureOf(*this, *c.typeArgs[0]);
        // field() must run before u is used below: it fails when there is no USE or when USE holds
        // no plain name, which is what makes u->text valid.
        int f = field();
        cd = ctl::string("?" + u->text, pic.spec(), bindingFor(f, u->loc));
      } else {
        cd = ctl::string(text());
        if (u) {
          if (u->kind != Expr::Kind::Control) fail(u->loc, "a STRING of fixed text takes USE(?name)");
          // The text of a ?name expression already has its question mark and is passed on as it
          // is, while a field's name gets one put in front.
          cd.named(u->text);
        }
      }
    } else if (k == "PROMPT") {
      checkAttrs(*this, c, {"AT", "USE", "TRN", "FONT"});
      cd = ctl::prompt(text());
      if (u) {
        if (u->kind != Expr::Kind::Control) fail(u->loc, "a PROMPT takes USE(?name)");
        cd.named(u->text);
      }
    } else if (k == "ENTRY") {
      checkAttrs(*this, c, {"AT", "USE", "FONT"});
      if (c.typeArgs.size() != 1) fail(c.loc, "expected ENTRY(@picture)");
      rt::Picture pic = pictureOf(*this, *c.typeArgs[0]);
      int f = field();
      cd = ctl::entry("?" + u->text, pic.spec(), bindingFor(f, u->loc));
    } else if (k == "CHECK") {
      checkAttrs(*this, c, {"AT", "USE", "FONT"});
      std::string t = text();
      int f = field();
      cd = ctl::check("?" + u->text, t, bindingFor(f, u->loc));
    } else if (k == "BUTTON") {
      checkAttrs(*this, c, {"AT", "USE", "DEFAULT", "STD", "FONT"});
      std::string t = text();
      if (!u || u->kind != Expr::Kind::Control) fail(use ? use->loc : c.loc, "a BUTTON needs USE(?name)");
      cd = ctl::button(u->text, t);
      if (findAttr(c, "DEFAULT")) cd.defaultButton();
      if (const Attr* std = findAttr(c, "STD")) {
        if (std->args.size() != 1 || std->args[0]->kind != Expr::Kind::Name) fail(std->loc, "expected STD(STD:action)");
        // Compared in upper case, so the case used in the source does not matter. An action other
        // than these two is a fault.
        std::string what = upper(std->args[0]->text);
        if (what == "STD:PRINTSETUP")
          cd.standard(rt::ui::StdAction::PrintSetup);
        else if (what == "STD:CLOSE")
          cd.standard(rt::ui::StdAction::Close);
        else
          fail(std->args[0]->loc, "unknown standard action " + std->args[0]->text);
      }
    } else if (k == "LIST") {
      checkAttrs(*this, c, {"AT", "USE", "VCR", "VSCROLL", "HVSCROLL", "HSCROLL", "FORMAT", "FROM", "FONT"});
      if (!c.typeArgs.empty()) fail(c.loc, "a LIST takes no text");
      if (!u || u->kind != Expr::Kind::Control) fail(use ? use->loc : c.loc, "a LIST needs USE(?name)");
      cd = ctl::list(u->text);
      const Attr* from = nullptr;
      for (const Attr& a : c.attrs)
        if (a.name == "FROM") {
          if (a.args.size() != 1 || a.args[0]->kind != Expr::Kind::Name) fail(a.loc, "expected FROM(queue)");
          // FROM may be repeated as long as it names the same queue; a second queue is a fault at
          // the second FROM.
          if (from && !sameName(from->args[0]->text, a.args[0]->text)) fail(a.loc, "a LIST shows one queue");
          from = &a;
        }
      const Attr* format = findAttr(c, "FORMAT");
      if (!from || !format) fail(c.loc, "a LIST needs FORMAT(...) and FROM(queue)");
      int q = lookup(from->args[0]->text, from->args[0]->loc);
      if (syms[size_t(q)].kind != Sym::Kind::Queue) fail(from->args[0]->loc, from->args[0]->text + " is not a QUEUE");
      if (format->args.size() != 1) fail(format->loc, "expected FORMAT('...')");
      WindowObj::ListFrom lf;
      lf.control = u->text;
      lf.q = syms[size_t(q)].q;
      // The columns are matched to the members of the queue's layout, so the queue has to be
      // looked up before the format can be read.
      lf.columns = formatColumns(*this, constText(*format->args[0], "the format"), format->loc, *lf.q->st);
      // Copied before lf is moved away on the next line. The control gets the columns, while the
      // queue that fills them is recorded only in w.lists.
      cd.columns = lf.columns;
      w.lists.push_back(std::move(lf));
    } else {
      fail(c.loc, "unknown control " + k + " in the WINDOW " + w.label);
    }
    if (const Attr* at = findAttr(c, "AT")) {
      Rect4 r = rectOf(*this, *at);
      // Unlike the window itself, a control does not tell omitted values from zeros: what is left
      // out goes in as 0.
      cd.at(r.v[0], r.v[1], r.v[2], r.v[3]);
    }
    if (const Attr* f = findAttr(c, "FONT")) cd.font(windowFont(*this, *f));
    if (!cd.name.empty()) {
      std::string n = cd.name[0] == '?' ? cd.name.substr(1) : cd.name;
      // Two controls showing the same field in one window both get the name ?field, so the second
      // one stops here.
      if (desc.find(n)) fail(c.loc, "the WINDOW " + w.label + " has two controls " + cd.name);
      cd.num(control(n, c.loc, true));
    } else {
      cd.num(unnamed++);
    }
    desc.add(std::move(cd));
  }
  w.desc = std::move(desc);
}

// Fills r.layout in place: first the report's attributes, then each band with its items. The
// fields' values are not read here, only the functions that will fetch them are set up.
void Program::Impl::buildReport(ReportObj& r) {
  const Decl& d = *r.decl;
  rt::report::Layout& l = r.layout;
  checkAttrs(*this, d, {"AT", "PRE", "LANDSCAPE", "FONT", "THOUS", "PREVIEW"});
  // Positions and sizes go to the layout unscaled, so a report that does not state this unit is
  // refused.
  if (!findAttr(d, "THOUS")) fail(d.loc, "the REPORT " + r.label + " must measure in THOUS");
  // Takes the setter as a parameter, so the report, its bands and its items share one way of
  // turning a rejected font text into a fault at the attribute.
  auto font = [&](const Attr& a, auto&& set) {
    try {
      set(attrText(a));
    } catch (const std::invalid_argument& e) {
      fail(a.loc, std::string("FONT: ") + e.what());
    }
  };
  for (const Attr& a : d.attrs) {
    if (a.name == "AT") {
      Rect4 x = rectOf(*this, a);
      l.area = {x.v[0], x.v[1], x.v[2], x.v[3]};
    } else if (a.name == "LANDSCAPE") {
      l.orientation = rt::report::Orientation::Landscape;
    } else if (a.name == "FONT") {
      font(a, [&](const std::string& t) { l.setFont(t); });
    }
  }
  // Counts only the bands that have neither USE nor a label.
  int details = 0;
  for (const Decl& b : d.members) {
    rt::report::Band* band = nullptr;
    const Attr* use = findAttr(b, "USE");
    if (use && (use->args.size() != 1 || use->args[0]->kind != Expr::Kind::Control))
      fail(use->loc, "a band takes USE(?name)");
    checkAttrs(*this, b, {"AT", "USE", "FONT"});
    if (b.keyword == "HEADER")
      band = &l.header;
    else if (b.keyword == "FOOTER")
      band = &l.footer;
    else if (b.keyword == "FORM")
      band = &l.form;
    else {
      // USE comes before the label, and the label before a counted name. Three bands of which only
      // the second has USE(?Line) are called Detail1, Line and Detail2.
      std::string name = use                ? use->args[0]->text.substr(1)
                         : !b.label.empty() ? b.label
                                            : "Detail" + std::to_string(++details);
      // Compared before l.detail is called with the name. Counted names take part too: a band
      // labelled Detail1 ahead of the first unnamed one makes that one fail.
      for (const rt::report::Band& other : l.details())
        if (sameName(other.name(), name)) fail(b.loc, "the REPORT " + r.label + " has two bands " + name);
      band = &l.detail(name);
      // Only a band with USE can be found by control name. ?Line is entered as LINE, with the
      // spelling Line as its value.
      if (use) r.bandOf[upper(name)] = name;
    }
    if (!b.typeArgs.empty()) fail(b.loc, b.keyword + " takes no text");
    if (const Attr* at = findAttr(b, "AT")) {
      Rect4 x = rectOf(*this, *at);
      if (b.keyword == "DETAIL") {
        // Tests given and not the value, so even a written 0 is refused: AT(0,,,500) is a fault
        // and AT(,,,500) sets the height to 500.
        if (x.given[0] || x.given[1] || x.given[2]) fail(at->loc, "a DETAIL takes only its height: AT(,,,height)");
        band->setHeight(x.v[3]);
      } else {
        band->at({x.v[0], x.v[1], x.v[2], x.v[3]});
      }
    }
    if (const Attr* f = findAttr(b, "FONT")) font(*f, [&](const std::string& t) { band->font(t); });
    for (const Decl& it : b.members) {
      const Attr* at = findAttr(it, "AT");
      // An item without AT gets a rectangle of four zeros.
      Rect4 x = at ? rectOf(*this, *at) : Rect4{};
      rt::report::Rect rect{x.v[0], x.v[1], x.v[2], x.v[3]};
      rt::report::Item* item = nullptr;
      if (it.keyword == "STRING") {
        checkAttrs(*this, it, {"AT", "USE", "TRN", "LEFT", "RIGHT", "CENTER", "PAGENO", "FONT"});
        if (it.typeArgs.size() != 1) fail(it.loc, "expected STRING('text') or STRING(@picture)");
        const Expr& t = *it.typeArgs[0];
        const Attr* iu = findAttr(it, "USE");
        if (t.kind == Expr::Kind::Picture) {
          rt::Picture pic = pictureOf(*this, t);
          // Tested before USE is asked for, because a page number has no field behind it.
          if (findAttr(it, "PAGENO")) {
            item = &band->pageNo(pic.spec(), rect);
          } else {
            if (!iu || iu->args.size() != 1 || iu->args[0]->kind != Expr::Kind::Name)
              fail(it.loc, "a STRING with a picture needs USE(field)");
            int f = lookup(iu->args[0]->text, iu->args[0]->loc);
            const Sym& s = syms[size_t(f)];
            if (s.kind != Sym::Kind::Field || s.unreadable)
              fail(iu->args[0]->loc, s.name + " is not a field a report can print");
            // The functions below outlive this pass, so they capture these two pointers and not s,
            // a reference into the vector syms, whose elements can move when names are added. The
            // storages are in a deque and stay put.
            Storage* st = s.st;
            const rt::FieldDesc* fd = s.f;
            rt::report::Source src;
            // The choice between number and text is made once, here; the field's bytes are read
            // each time the function is called.
            if (holdsNumber(*fd))
              src = [st, fd] { return rt::fieldNumber(st->layout, *fd, st->data()); };
            else
              src = [st, fd] { return rt::fieldText(st->layout, *fd, st->data()); };
            item = &band->field(pic.spec(), std::move(src), rect);
          }
        } else {
          item = &band->text(constText(t, "the text"), rect);
        }
        // LEFT makes no call, so such an item keeps the alignment it was created with. With both
        // RIGHT and CENTER, center() is called last.
        if (findAttr(it, "RIGHT")) item->right();
        if (findAttr(it, "CENTER")) item->center();
        if (const Attr* f = findAttr(it, "FONT")) font(*f, [&](const std::string& txt) { item->font(txt); });
      } else if (it.keyword == "LINE") {
        checkAttrs(*this, it, {"AT", "USE", "COLOR", "LINEWIDTH"});
        rt::report::Color color = rt::report::kBlack;
        int width = 10;
        if (const Attr* c = findAttr(it, "COLOR")) {
          // Anything but a single name leaves n empty and fails below. For COLOR:Red the part
          // after the colon, Red, is looked up; a name without a colon is tried whole.
          std::string n = c->args.size() == 1 && c->args[0]->kind == Expr::Kind::Name ? c->args[0]->text : "";
          size_t colon = n.find(':');
          if (n.empty() || !rt::report::colorByName(colon == std::string::npos ? n : n.substr(colon + 1), color))
            fail(c->loc, "expected COLOR(COLOR:name)");
        }
        if (const Attr* lw = findAttr(it, "LINEWIDTH")) {
          if (lw->args.size() != 1) fail(lw->loc, "expected LINEWIDTH(width)");
          width = int(constNumber(*lw->args[0], "the width"));
        }
        // Without COLOR and LINEWIDTH the line is black with a width of 10.
        band->line(rect, color, width);
      } else {
        fail(it.loc, "unknown item " + it.keyword + " in a " + b.keyword);
      }
    }
  }
}

}  // namespace mvek::run
