#include "runtime/app/browse.h"

#include "runtime/app/form.h"
#include "runtime/app/qbe.h"
#include "runtime/app/settings.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <stdexcept>

namespace rt {

namespace ctl = ui::ctl;
using K = ui::EventKind;

namespace {

constexpr int kRowHeight = 10;  // dialog units per list row

std::string trimmed(std::string s) {
  s.erase(trimRight(s).size());
  return s;
}

// A field's value as an entry bound to text takes it.
std::string valueText(const Layout& l, const FieldDesc& f, const void* rec) {
  if (f.type == FieldType::String || f.type == FieldType::Group) return fieldText(l, f, rec);
  return fieldNumber(l, f, rec).str();
}

// A picture that shows and takes any value of the field.
std::string pictureFor(const FieldDesc& f) {
  switch (f.type) {
    case FieldType::String:
    case FieldType::Group: return "@s" + std::to_string(f.size);
    case FieldType::Decimal: {
      int digits = int(2 * f.size - 1);
      return "@n-" + std::to_string(digits + 2) + (f.places ? "." + std::to_string(f.places) : "");
    }
    case FieldType::Long: return "@n-11";
    case FieldType::Short: return "@n-6";
    case FieldType::UShort: return "@n5";
    case FieldType::Byte: return "@n3";
    case FieldType::Date: return "@d1";
    case FieldType::Time: return "@t1";
  }
  return "@s20";
}

}  // namespace

Browse::Browse(RelationManager& rm, std::string procedure, std::string title)
    : rm_(rm), fm_(rm.file()), procedure_(std::move(procedure)), title_(std::move(title)), view_(fm_),
      page_(view_, 10) {}

Browse::~Browse() = default;

// ------------------------------------------------------------ description

Browse& Browse::column(std::string heading, int width, std::string_view picture, std::string field,
                       ui::Align align) {
  Column c{std::move(heading), width, Picture(picture), align, nullptr, nullptr, {}};
  const FileManager* owners[16] = {&fm_};
  size_t n = 1;
  for (auto& j : joins_)
    if (n < 16) owners[n++] = j.other;
  for (size_t i = 0; i < n && !c.field; ++i) {
    const Layout& l = owners[i]->layout();
    auto colon = field.find(':');
    bool samePrefix = colon == std::string::npos ||
                      compareTextNoCase(std::string_view(field).substr(0, colon), l.prefix) == 0;
    int f = samePrefix ? l.fieldIndex(field) : -1;
    if (f >= 0) c.owner = owners[i], c.field = &l.fields[size_t(f)];
  }
  if (!c.field) throw std::invalid_argument("browse column: no field " + field + " (join its file first)");
  columns_.push_back(std::move(c));
  return *this;
}

Browse& Browse::column(std::string heading, int width, std::string_view picture, std::function<std::string()> text,
                       ui::Align align) {
  columns_.push_back(Column{std::move(heading), width, Picture(picture), align, nullptr, nullptr, std::move(text)});
  return *this;
}

Browse& Browse::sortOrder(std::string tab, std::string_view key, Locator locator, std::string entry,
                          std::string label, std::string_view picture) {
  if (!key.empty() && fm_.layout().keyIndex(key) < 0)
    throw std::invalid_argument("browse sort order: no key " + std::string(key));
  orders_.push_back({std::move(tab), std::string(key), locator, std::move(entry), std::move(label),
                     std::string(picture)});
  return *this;
}

Browse& Browse::join(FileManager& other, std::string_view key,
                     std::vector<std::pair<std::string, std::string>> links) {
  Join j{&other, other.layout().keyIndex(key), {}};
  if (j.key < 0) throw std::invalid_argument("browse join: no key " + std::string(key));
  for (auto& [mine, theirs] : links) {
    int a = fm_.layout().fieldIndex(mine), b = other.layout().fieldIndex(theirs);
    if (a < 0 || b < 0) throw std::invalid_argument("browse join: no link field " + mine + " = " + theirs);
    j.links.push_back({a, b});
  }
  joins_.push_back(std::move(j));
  return *this;
}

Browse& Browse::updateForm(std::function<void()> form) {
  form_ = std::move(form);
  return *this;
}

Browse& Browse::editInPlace(std::vector<std::string> fields) {
  eipFields_.clear();
  eipTexts_.clear();
  for (auto& f : fields) {
    int i = fm_.layout().fieldIndex(f);
    if (i < 0) throw std::invalid_argument("edit in place: no field " + f);
    eipFields_.push_back(i);
    eipTexts_.push_back(std::make_unique<std::string>());
  }
  return *this;
}

Browse& Browse::query(QueryByExample& q, std::string button, std::string text) {
  query_ = &q;
  queryButton_ = std::move(button);
  queryText_ = std::move(text);
  return *this;
}

Browse& Browse::rows(int n) {
  rows_ = std::max(1, n);
  return *this;
}

Browse& Browse::size(int w, int h) {
  width_ = w;
  height_ = h;
  return *this;
}

Browse& Browse::help(std::string context) {
  help_ = std::move(context);
  return *this;
}

Browse& Browse::icon(std::string file) {
  icon_ = std::move(file);
  return *this;
}

Browse& Browse::names(std::string list, std::string sheet) {
  listName_ = std::move(list);
  sheetName_ = std::move(sheet);
  return *this;
}

std::string* Browse::entryText(const std::string& control) {
  auto& p = entries_[control];
  if (!p) p = std::make_unique<std::string>();
  return p.get();
}

ui::WindowDesc& Browse::window() {
  build();
  return *desc_;
}

void Browse::build() {
  if (desc_) return;
  int listW = 8;
  for (auto& c : columns_) listW += c.width;
  listW = std::max(listW, 200);
  int w = std::max(width_, listW + 16);
  int listH = rows_ * kRowHeight + 12;

  ui::WindowDesc d(title_, ui::WindowKind::MdiChild);
  d.resizable().help(help_.empty() ? procedure_ : help_);
  if (!icon_.empty()) d.icon(icon_);

  std::map<std::string, int> uses;
  for (auto& o : orders_)
    if (!o.entry.empty()) ++uses[o.entry];
  int y = 4;
  // An entry shared by several orders stands above the sheet.
  std::set<std::string> placed;
  for (auto& o : orders_) {
    if (o.entry.empty() || uses[o.entry] < 2 || placed.count(o.entry)) continue;
    placed.insert(o.entry);
    d.add(ctl::prompt(o.label).at(8, y + 2, 60, 10));
    d.add(ctl::entry(o.entry, o.picture, *entryText(o.entry)).at(70, y, std::min(w - 80, 160), 12));
    y += 16;
  }
  bool perTabEntry = std::any_of(orders_.begin(), orders_.end(),
                                 [&](auto& o) { return !o.entry.empty() && uses[o.entry] == 1; });
  int listY = y + (orders_.empty() ? 0 : 16) + (perTabEntry ? 16 : 0);
  if (!orders_.empty()) {
    ui::ControlDesc sheet = ctl::sheet(sheetName_).at(4, y, w - 8, listY - y + listH + 6);
    for (auto& o : orders_) {
      ui::ControlDesc tab = ctl::tab(o.tab);
      if (!o.entry.empty() && uses[o.entry] == 1) {
        tab.add(ctl::prompt(o.label).at(8, y + 18, 80, 10));
        tab.add(ctl::entry(o.entry, o.picture, *entryText(o.entry)).at(90, y + 16, std::min(w - 100, 160), 12));
      }
      sheet.add(std::move(tab));
    }
    d.add(std::move(sheet));
  }
  ui::ControlDesc list = ctl::list(listName_).paged().at(8, listY, w - 16, listH);
  for (auto& c : columns_) list.column(c.heading, c.width, c.picture.spec(), c.align);
  if (std::any_of(orders_.begin(), orders_.end(), [](auto& o) { return o.locator.takesKeys(); })) {
    for (int ch = ' '; ch <= '~'; ++ch)
      if (!std::islower(ch)) list.alert(ch);
    for (int ch = 'A'; ch <= 'Z'; ++ch) list.alert(ch | ui::key::Shift);
    list.alert(ui::key::Backspace);
  }
  d.add(std::move(list));
  for (size_t i = 0; i < eipFields_.size(); ++i) {
    const FieldDesc& f = fm_.layout().fields[size_t(eipFields_[i])];
    std::string pic = pictureFor(f);
    for (auto& c : columns_)
      if (c.field == &f) pic = c.picture.spec();
    d.add(ctl::entry("?EIP:" + std::to_string(i + 1), pic, *eipTexts_[i]).hide().alert(ui::key::Esc));
  }

  int by = listY + listH + (orders_.empty() ? 6 : 12);
  int bx = 8;
  auto button = [&](ui::ControlDesc b) {
    d.add(b.at(bx, by, 44, 14));
    bx += 48;
  };
  button(ctl::button("?SELECT:2", "&Select"));
  button(ctl::button("?INSERT:3", "&Insert"));
  button(ctl::button("?CHANGE:3", "&Change"));
  button(ctl::button("?DELETE:3", "&Delete"));
  if (query_) button(ctl::button(queryButton_, queryText_).icon("QkQBE.ico"));
  button(ctl::button("?CLOSE", "Close").standard(ui::StdAction::Close));
  button(ctl::button("?HELP", "Help").standard(ui::StdAction::Help));
  int h = std::max(height_, by + 22);
  d.at(0, 0, std::max(w, bx + 4), h).minSize(std::max(w, bx + 4), h);
  d.centred = true;
  desc_ = std::move(d);
}

// ------------------------------------------------------------------- run

void Browse::run() {
  ProcedureScope scope(procedure_);
  request_ = takeRequest();
  selected_ = closing_ = false;
  globalResponse = Response::Cancelled;
  if (rm_.open() != Level::Benign) return;
  build();
  ui::WindowDesc d = *desc_;
  const bool updates = (form_ || !eipFields_.empty()) && request_ != Request::View;
  auto hide = [&](const char* name, bool off) {
    for (auto& c : d.controls)
      if (off && ui::sameName(c.name, name)) c.hidden = true;
  };
  hide("?SELECT:2", !selecting());
  for (auto* b : {"?INSERT:3", "?CHANGE:3", "?DELETE:3"}) hide(b, !updates);
  ui::Window w(d);
  win_ = &w;
  page_.setSize(size_t(rows_));
  w.open();
  while (auto e = w.accept()) {
    handle(e);
    if (closing_) break;
  }
  w.close();
  win_ = nullptr;
  rm_.close();
  globalResponse = selected_ ? Response::Completed : Response::Cancelled;
}

size_t Browse::pageRows() const {
  int h = win_->position(listName_).h;
  return size_t(std::max(1, (h - 12) / kRowHeight));
}

void Browse::savePlace() {
  if (win_ && settings().isOpen() && placementKept()) savePlacement(settings(), procedure_, win_->placement(), true);
}

void Browse::handle(const ui::Event& e) {
  ui::Window& w = *win_;
  if (e.windowEvent(K::OpenWindow)) {
    std::vector<std::string> growing{listName_};
    if (!orders_.empty()) growing.push_back(sheetName_);
    resizer_.attach(w, growing);
    if (settings().isOpen() && placementKept())
      if (auto p = loadPlacement(settings(), procedure_, true, w.placement())) {
        w.setPlacement(*p);
        resizer_.resized();
        page_.setSize(pageRows());
      }
    if (!orders_.empty()) {
      view_.setOrder(orders_[0].key);
      order_ = 0;
    }
    page_.first();
    show();
    opened();
    return;
  }
  if (takeEvent(e)) return;
  if (e.windowEvent(K::CloseWindow)) {
    savePlace();
    return;
  }
  if (e.windowEvent(K::Sized)) {
    resizer_.resized();
    page_.setSize(pageRows());
    show();
    return;
  }
  const int list = w.number(listName_);
  if (e.control == list) {
    switch (e.kind) {
      case K::NewSelection:
        if (e.value >= 1) page_.select(size_t(e.value - 1));
        show();
        break;
      case K::DoubleClick:
        if (e.value >= 1) page_.select(size_t(e.value - 1));
        show();
        if (selecting()) choose();
        else ask(Request::Change);
        break;
      case K::ScrollUp: page_.prior(); show(); break;
      case K::ScrollDown: page_.next(); show(); break;
      case K::PageUp: page_.pageUp(); show(); break;
      case K::PageDown: page_.pageDown(); show(); break;
      case K::ScrollTop: page_.first(); show(); break;
      case K::ScrollBottom: page_.last(); show(); break;
      case K::ScrollDrag: dragTo(e.value); break;
      case K::AlertKey: locatorKey(e.key); break;
      default: break;
    }
    return;
  }
  if (!orders_.empty() && e.kind == K::NewSelection && e.control == w.number(sheetName_)) {
    if (e.value >= 1 && size_t(e.value) <= orders_.size() && size_t(e.value - 1) != order_) {
      setOrder(size_t(e.value - 1), true);
      sortChanged();
    }
    return;
  }
  if (e.kind != K::Accepted) return;
  if (!orders_.empty() && !orders_[order_].entry.empty() && ui::sameName(e.name, orders_[order_].entry)) {
    Order& o = orders_[order_];
    if (o.locator.kind() == Locator::Kind::None) o.locator = Locator(Locator::Kind::Entry);
    if (o.locator.setText(*entryText(o.entry))) applyLocator(false);
    return;
  }
  namespace nav = ui::nav;
  int n = e.control;
  if (e.accepted("?SELECT:2") || n == nav::Select) {
    if (selecting()) choose();
  } else if (e.accepted("?INSERT:3") || n == nav::Insert) {
    ask(Request::Insert);
  } else if (e.accepted("?CHANGE:3") || n == nav::Change) {
    ask(Request::Change);
  } else if (e.accepted("?DELETE:3") || n == nav::Delete) {
    ask(Request::Delete);
  } else if (query_ && e.accepted(queryButton_)) {
    if (query_->ask()) {
      view_.setFilter("QBE", query_->filter());
      reset();
    }
  } else if (n == nav::Top) {
    page_.first();
    show();
  } else if (n == nav::Bottom) {
    page_.last();
    show();
  } else if (n == nav::PageUp) {
    page_.pageUp();
    show();
  } else if (n == nav::PageDown) {
    page_.pageDown();
    show();
  } else if (n == nav::Up) {
    page_.prior();
    show();
  } else if (n == nav::Down) {
    page_.next();
    show();
  } else if (n == nav::Locate) {
    if (!orders_.empty() && !orders_[order_].entry.empty()) w.focus(orders_[order_].entry);
    else w.focus(list);
  }
}

// ------------------------------------------------------------------ rows

void Browse::loadRow(const Row& r) {
  fm_.restoreBuffer(r.record);
  for (auto& j : joins_) {
    FileManager& o = *j.other;
    o.file().clear();
    bool ok = true;
    try {
      for (auto& [mine, theirs] : j.links)
        copyField(fm_.layout(), fm_.layout().fields[size_t(mine)], fm_.buffer(), o.layout().fields[size_t(theirs)],
                  o.buffer());
    } catch (const FieldOverflow&) {
      ok = false;
    }
    if (!ok || !o.file().get(j.key)) o.file().clear();
  }
  rowLoaded();
}

std::vector<std::string> Browse::cells() {
  std::vector<std::string> out;
  for (auto& c : columns_) {
    if (c.text) {
      out.push_back(trimmed(c.picture.format(std::string_view(c.text()))));
    } else if (isNumeric(c.field->type) || c.field->type == FieldType::Date || c.field->type == FieldType::Time) {
      out.push_back(trimmed(c.picture.format(fieldNumber(c.owner->layout(), *c.field, c.owner->buffer()))));
    } else {
      out.push_back(trimmed(c.picture.format(std::string_view(fieldText(c.owner->layout(), *c.field, c.owner->buffer())))));
    }
  }
  return out;
}

void Browse::show() {
  ui::Window& w = *win_;
  std::vector<std::string> saved{fm_.saveBuffer()};
  for (auto& j : joins_) saved.push_back(j.other->saveBuffer());
  std::vector<ui::ListRow> rows;
  for (const Row& r : page_.rows()) {
    loadRow(r);
    rows.push_back(ui::ListRow{cells()});
  }
  fm_.restoreBuffer(saved[0]);
  for (size_t i = 0; i < joins_.size(); ++i) joins_[i].other->restoreBuffer(saved[i + 1]);
  w.setRows(listName_, std::move(rows));
  w.select(listName_, page_.empty() ? 0 : page_.selected() + 1);
  if (const Row* cur = page_.current()) {
    loadRow(*cur);
    highlighted();
  }
  const bool any = !page_.empty();
  if (w.control("?CHANGE:3").hidden == false) {
    w.enable("?CHANGE:3", any);
    w.enable("?DELETE:3", any);
  }
  if (selecting()) w.enable("?SELECT:2", any);
  w.display();
}

void Browse::reset() {
  page_.first();
  show();
}

void Browse::refresh() {
  page_.refresh();
  show();
}

void Browse::showRecord(int64_t position) {
  Row r{fm_.saveBuffer(), position};
  page_.locate(r, true, page_.empty() ? 0 : page_.selected());
  show();
}

// ---------------------------------------------------------- sort orders

void Browse::setOrder(size_t i, bool keepRecord) {
  std::optional<Row> anchor;
  if (keepRecord && page_.current()) anchor = *page_.current();
  view_.removeFilter(std::string(Locator::kFilterName));
  order_ = i;
  Order& o = orders_[i];
  view_.setOrder(o.key);
  if (!o.entry.empty()) *entryText(o.entry) = o.locator.text();
  if (o.locator.kind() == Locator::Kind::Filter && !o.locator.text().empty()) {
    if (const FieldDesc* f = view_.locatorField())
      view_.setFilter(std::string(Locator::kFilterName),
                      o.locator.filterText(fm_.layout().qualified(*f), view_.key() && view_.key()->noCase()));
  }
  // The highlighted record stays highlighted if the new order shows it.
  if (anchor) page_.locate(*anchor, true, 0);
  if (!anchor || !page_.current() || page_.current()->position != anchor->position) page_.first();
  show();
}

void Browse::applyLocator(bool) {
  if (orders_.empty()) return;
  Order& o = orders_[order_];
  const FieldDesc* f = view_.locatorField();
  if (!o.entry.empty()) *entryText(o.entry) = o.locator.text();
  if (o.locator.kind() == Locator::Kind::Filter) {
    std::string t = f ? o.locator.filterText(fm_.layout().qualified(*f), view_.key() && view_.key()->noCase())
                      : std::string();
    if (t.empty()) view_.removeFilter(std::string(Locator::kFilterName));
    else view_.setFilter(std::string(Locator::kFilterName), t);
    page_.first();
  } else if (f) {
    page_.locate(view_.probe(o.locator.text()), true, 0);
  }
  show();
}

void Browse::locatorKey(int key) {
  if (orders_.empty()) return;
  Locator& l = orders_[order_].locator;
  bool changed;
  if ((key & 0xFFF) == ui::key::Backspace) {
    changed = l.backspace();
  } else {
    int base = key & 0xFFF;
    if (base < ' ' || base > '~' || (key & (ui::key::Ctrl | ui::key::Alt))) return;
    char c = char(base);
    if (c >= 'A' && c <= 'Z' && !(key & ui::key::Shift)) c = char(std::tolower(c));
    changed = l.key(c);
  }
  if (changed) applyLocator(false);
}

void Browse::dragTo(int64_t percent) {
  if (percent <= 0) return reset();
  if (percent >= 100) {
    page_.last();
    return show();
  }
  const FieldDesc* f = view_.locatorField();
  if (!f) return;
  std::vector<Row> lo, hi;
  view_.readForward(nullptr, true, 1, lo);
  view_.readBackward(nullptr, true, 1, hi);
  if (lo.empty() || hi.empty()) return;
  const Layout& l = fm_.layout();
  std::string text;
  if (f->type == FieldType::String || f->type == FieldType::Group) {
    // The leading characters read as a fraction, interpolated.
    auto fraction = [&](const Row& r) {
      std::string s = fieldText(l, *f, r.record.data());
      double v = 0, scale = 1;
      for (size_t i = 0; i < 6; ++i) {
        scale /= 256;
        unsigned char ch = i < s.size() ? static_cast<unsigned char>(s[i]) : 0;
        if (view_.key() && view_.key()->noCase()) ch = static_cast<unsigned char>(std::toupper(ch));
        v += ch * scale;
      }
      return v;
    };
    double v = fraction(lo[0]) + (fraction(hi[0]) - fraction(lo[0])) * double(percent) / 100.0;
    for (int i = 0; i < 6; ++i) {
      v *= 256;
      int ch = std::clamp(int(v), 0, 255);
      v -= ch;
      if (ch == 0) break;
      text += char(ch);
    }
  } else {
    Dec a = fieldNumber(l, *f, lo[0].record.data()), b = fieldNumber(l, *f, hi[0].record.data());
    text = (a + (b - a) * Dec(int(percent)) / Dec(100)).str(f->places);
  }
  page_.locate(view_.probe(text), true, 0);
  show();
}

// ------------------------------------------------------------ updates

bool Browse::ask(Request r) {
  if (request_ == Request::View) return false;
  if (!eipFields_.empty()) return r == Request::Delete ? deleteInPlace() : editRow(r);
  if (!form_) return false;
  return formCall(r);
}

bool Browse::formCall(Request r) {
  namespace nav = ui::nav;
  bool any = false;
  for (;;) {
    if (r != Request::Insert) {
      if (!page_.current()) return any;
      if (fm_.reget(page_.current()->position) != Level::Benign) {
        refresh();
        return any;
      }
    } else {
      fm_.file().clear();
      view_.applyEqualLimits(fm_.buffer());
      beforeInsert();
    }
    globalRequest = r;
    form_();
    globalRequest = Request::None;
    bool done = globalResponse == Response::Completed;
    any = any || done;
    int moved = takeFormNavigation();
    if (done) {
      if (r == Request::Delete) refresh();
      else showRecord(fm_.held().position);
    } else {
      show();
    }
    if (!moved) return any;
    // The form ended on a navigation button: move, then go on there.
    switch (moved) {
      case nav::Down: page_.next(); break;
      case nav::Up: page_.prior(); break;
      case nav::PageDown: page_.pageDown(); break;
      case nav::PageUp: page_.pageUp(); break;
      case nav::Top: page_.first(); break;
      case nav::Bottom: page_.last(); break;
      case nav::Insert: r = Request::Insert; break;
      case nav::Change: r = Request::Change; break;
      case nav::Delete: r = Request::Delete; break;
      default: return any;
    }
    if (r == Request::Insert && moved != nav::Insert) r = Request::Change;
    show();
  }
}

bool Browse::deleteInPlace() {
  if (!page_.current()) return false;
  if (errorManager().show(Msg::ConfirmDelete) != ui::Yes) return false;
  if (fm_.reget(page_.current()->position) != Level::Benign) {
    refresh();
    return false;
  }
  bool done = rm_.remove() == Level::Benign;
  refresh();
  return done;
}

bool Browse::editRow(Request r) {
  if (eipFields_.empty() || (r != Request::Insert && r != Request::Change)) return false;
  ui::Window& w = *win_;
  const Layout& l = fm_.layout();
  const bool inserting = r == Request::Insert;
  HeldRecord held;
  if (inserting) {
    fm_.file().clear();
    view_.applyEqualLimits(fm_.buffer());
    beforeInsert();
    if (fm_.prime() != Level::Benign) return false;
  } else {
    if (!page_.current()) return false;
    if (fm_.reget(page_.current()->position) != Level::Benign) {
      refresh();
      return false;
    }
    held = fm_.held();
  }
  const std::string before = fm_.saveBuffer();
  for (size_t i = 0; i < eipFields_.size(); ++i)
    *eipTexts_[i] = valueText(l, l.fields[size_t(eipFields_[i])], fm_.buffer());

  // The cells of the row being edited: over the highlighted row, or below
  // the last one for a new record.
  ui::Rect lr = w.position(listName_);
  size_t row = page_.empty() ? 0 : page_.selected() + (inserting ? 1 : 0);
  int y = lr.y + kRowHeight + int(std::min(row, page_.size() - 1)) * kRowHeight;
  std::vector<ui::Rect> cellRects;
  int x = lr.x + 2;
  for (int f : eipFields_) {
    int cx = x, cw = 60;
    int at = lr.x + 2;
    for (auto& c : columns_) {
      if (c.field == &l.fields[size_t(f)]) {
        cx = at;
        cw = c.width;
      }
      at += c.width;
    }
    cellRects.push_back({cx, y, cw, kRowHeight});
    x = cx + cw;
  }
  auto entry = [](size_t i) { return "?EIP:" + std::to_string(i + 1); };
  auto edit = [&](size_t i) {
    for (size_t k = 0; k < eipFields_.size(); ++k) w.show(entry(k), k == i);
    w.setPosition(entry(i), cellRects[i]);
    w.display();
    w.focus(entry(i));
  };
  size_t cell = 0;
  bool written = false, cancelled = false;
  edit(0);
  while (!written && !cancelled) {
    ui::Event e = w.accept();
    if (!e) {
      cancelled = true;
      break;
    }
    if (e.kind == K::Accepted && ui::sameName(e.name, entry(cell))) {
      const FieldDesc& f = l.fields[size_t(eipFields_[cell])];
      try {
        setFieldText(f, fm_.buffer(), *eipTexts_[cell]);
      } catch (const FieldOverflow&) {
        edit(cell);
        continue;
      }
      if (++cell < eipFields_.size()) {
        edit(cell);
        continue;
      }
      Level lv = inserting ? fm_.insert() : fm_.update(held);
      if (lv == Level::Benign) {
        written = true;
      } else {
        // Refused (the message said why): edit the row again.
        for (size_t i = 0; i < eipFields_.size(); ++i)
          *eipTexts_[i] = valueText(l, l.fields[size_t(eipFields_[i])], fm_.buffer());
        cell = 0;
        edit(0);
      }
    } else if (e.kind == K::AlertKey && (e.key & 0xFFF) == ui::key::Esc) {
      cancelled = true;
    } else if (e.windowEvent(K::CloseWindow)) {
      savePlace();
      cancelled = true;
      closing_ = true;
    }
  }
  for (size_t k = 0; k < eipFields_.size(); ++k) w.hide(entry(k));
  if (cancelled) {
    if (inserting) fm_.cancelPrimed();
    else fm_.restoreBuffer(before);
  }
  if (written) showRecord(fm_.held().position);
  else refresh();
  return written;
}

void Browse::choose() {
  const Row* cur = page_.current();
  if (!cur) return;
  if (fm_.reget(cur->position) != Level::Benign) return refresh();
  loadRow(Row{fm_.saveBuffer(), cur->position});
  selected_ = true;
  savePlace();
  closing_ = true;
}

}  // namespace rt
