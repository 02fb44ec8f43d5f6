/*
 * Turns a short description into a list window and runs it until the user closes it or picks a
 * record. The describing calls store what they are given; build() makes one window description
 * from it, and run() works on a copy. run() passes its events to handle(), which sets up the first
 * page, then offers later events to takeEvent() before turning them into moves, changes of order,
 * locator steps or updates. Order and filters live in list_'s view, the highlight in its page.
 * closing_ ends the loop from inside, and selected_ decides the response.
 */
#include "runtime/app/browse.h"


#include "runtime/app/form.h"
#include "runtime/app/qbe.h"
#include "runtime/app/settings.h"
#include "runtime/ui/help.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <stdexcept>

namespace rt {

namespace ctl = ui::ctl;
using K = ui::EventKind;

namespace {

constexpr int kRowHeight = 10;  // dialog units per list row

// A field's value as an entry bound to text takes it.
std::string valueText(const Layout& l, const FieldDesc& f, const void* rec) {
  // Text goes into the entry as it stands. Other types, dates and times included, go as plain
  // numbers, not as a list column's picture would show them.
  if (f.type == FieldType::String || f.type == FieldType::Group) return fieldText(l, f, rec);
  return fieldNumber(l, f, rec).str();
}

// A picture that shows and takes any value of the field.
std::string pictureFor(const FieldDesc& f) {
  switch (f.type) {
    case FieldType::String:
    case FieldType::Group: return "@s" + std::to_string(f.size);
    case FieldType::Decimal: {
      // A decimal of n bytes has 2n - 1 digits. Size 5 with 2 places gives 9 digits and the
      // picture "@n-11.2".
      int digits = int(2 * f.size - 1);
      return "@n-" + std::to_string(digits + 2) + (f.places ? "." + std::to_string(f.places) : "");
    }
    // The integer widths fit the longest value: -2147483648 takes 11 characters, -32768 takes 6,
    // 65535 takes 5 and 255 takes 3.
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
    : rm_(rm), fm_(rm.file()), procedure_(std::move(procedure)), title_(std::move(title)), list_(rm, "?BROWSE:1") {
  // The lambdas call the virtual hooks, so a derived class's overrides run. They keep this, which
  // is one reason a Browse must not be copied.
  list_.onRowLoaded = [this] { rowLoaded(); };
  list_.onHighlighted = [this] { highlighted(); };
  list_.onBeforeInsert = [this] { beforeInsert(); };
}

Browse::~Browse() = default;

// ------------------------------------------------------------ description

Browse& Browse::column(std::string heading, int width, std::string_view picture, std::string field,
                       ui::Align align) {
  list_.column(std::move(heading), width, picture, std::move(field), align);
  return *this;
}

Browse& Browse::column(std::string heading, int width, std::string_view picture, std::function<std::string()> text,
                       ui::Align align) {
  list_.column(std::move(heading), width, picture, std::move(text), align);
  return *this;
}

Browse& Browse::columnGroup(std::string heading, size_t first, size_t count) {
  list_.columnGroup(std::move(heading), first, count);
  return *this;
}

Browse& Browse::sortOrder(std::string tab, std::string_view key, Locator locator, std::string entry,
                          std::string label, std::string_view picture) {
  // An empty key means record order and skips the check. A wrong name throws here, while the
  // browse is being described, before a window opens.
  if (!key.empty() && fm_.layout().keyIndex(key) < 0)
    throw std::invalid_argument("browse sort order: no key " + std::string(key));
  // The order of these calls is the order of the tabs: tab n belongs to orders_[n - 1], and
  // handle() relies on it.
  orders_.push_back({std::move(tab), std::string(key), locator, std::move(entry), std::move(label),
                     std::string(picture)});
  return *this;
}

Browse& Browse::join(FileManager& other, std::string_view key,
                     std::vector<std::pair<std::string, std::string>> links) {
  list_.join(other, key, std::move(links));
  return *this;
}

Browse& Browse::updateForm(std::function<void()> form) {
  list_.updateForm(std::move(form));
  return *this;
}

// A second call replaces the fields of the first. Call it before window() or run(), as build()
// binds the entries to the strings made here; they are held by pointer so that their addresses
// stay put while the vector grows.
Browse& Browse::editInPlace(std::vector<std::string> fields, bool buttons) {
  eipButtons_ = buttons;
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
  // Kept as a pointer, so the query must outlive the browse.
  query_ = &q;
  queryButton_ = std::move(button);
  queryText_ = std::move(text);
  return *this;
}

Browse& Browse::rows(int n) {
  rows_ = std::max(1, n);
  list_.rows(rows_);
  return *this;
}

Browse& Browse::openAtBuffer(bool on) {
  openAtBuffer_ = on;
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

Browse& Browse::sheet(std::string name) {
  sheetName_ = std::move(name);
  return *this;
}

// Makes the text at the first request for a control. Orders that name the same control get the
// same string, and its address stays good while others are added, as the entry bound to it needs.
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
  // The description is built once. Columns, orders, fields or sizes set after the first window()
  // or run() do not reach it.
  if (desc_) return;
  // The list counts as at least 200 units wide, and the window is 16 wider for a margin of 8 on
  // both sides: columns of 124 give listW 200 and w 216.
  int listW = std::max(list_.columnsWidth(), 200);
  int w = std::max(width_, listW + 16);
  int listH = list_.height();

  ui::WindowDesc d(title_, ui::WindowKind::MdiChild);
  d.resizable().help(help_.empty() ? procedure_ : help_);
  if (!icon_.empty()) d.icon(icon_);

  std::map<std::string, int> uses;
  // Counts the orders that name each entry. One use puts the entry inside its tab; two or more put
  // a single one above the sheet, so that no control is made twice.
  for (auto& o : orders_)
    if (!o.entry.empty()) ++uses[o.entry];
  int y = 4;
  // An entry shared by several orders stands above the sheet.
  std::set<std::string> placed;
  for (auto& o : orders_) {
    if (o.entry.empty() || uses[o.entry] < 2 || placed.count(o.entry)) continue;
    // The label and picture of a shared entry are those of the first order that names it.
    placed.insert(o.entry);
    d.add(ctl::prompt(o.label).at(8, y + 2, 60, 10));
    d.add(ctl::entry(o.entry, o.picture, *entryText(o.entry)).at(70, y, std::min(w - 80, 160), 12));
    y += 16;
  }
  bool perTabEntry = std::any_of(orders_.begin(), orders_.end(),
                                 [&](auto& o) { return !o.entry.empty() && uses[o.entry] == 1; });
  // Two orders sharing an entry move y from 4 to 20, and the tab headings put the list at 36.
  // Orders with entries of their own also give 36: 4, plus 16 for the headings, plus 16 for the
  // entry line.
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
  ui::ControlDesc list = list_.control(8, listY, w - 16);
  if (std::any_of(orders_.begin(), orders_.end(), [](auto& o) { return o.locator.takesKeys(); })) {
    // A letter key carries its capital's code, with Shift added when a capital is typed. So the
    // lower-case codes are left out and the capitals are alerted both ways; locatorKey() turns
    // them back into characters.
    for (int ch = ' '; ch <= '~'; ++ch)
      if (!std::islower(ch)) list.alert(ch);
    for (int ch = 'A'; ch <= 'Z'; ++ch) list.alert(ch | ui::key::Shift);
    list.alert(ui::key::Backspace);
  }
  // Enter does what a double click does; Insert and Delete press the buttons.
  list.onKey(ui::key::Enter, "?SELECT:2").onKey(ui::key::Enter, "?CHANGE:3");
  list.onKey(ui::key::Insert, "?INSERT:3").onKey(ui::key::Delete, "?DELETE:3");
  d.add(std::move(list));
  // The cells for editing in place start hidden; editRow() moves them over the row and shows them
  // in turn. Esc is alerted because editRow() takes it as giving up.
  for (size_t i = 0; i < eipFields_.size(); ++i) {
    const FieldDesc& f = fm_.layout().fields[size_t(eipFields_[i])];
    d.add(ctl::entry("?EIP:" + std::to_string(i + 1), pictureFor(f), *eipTexts_[i]).hide().alert(ui::key::Esc));
  }

  // The sheet ends 6 units below the list, so with tabs the buttons start 12 below the list, which
  // leaves the same gap of 6.
  int by = listY + listH + (orders_.empty() ? 6 : 12);
  int bx = 8;
  // Places go from left to right, 48 units apart. A button that run() hides later keeps its place,
  // as the request is not known here.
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
  // The window is at least wide enough for the buttons: six of them bring bx to 296 and the width
  // to 300 or more. The opening size is also the smallest.
  d.at(0, 0, std::max(w, bx + 4), h).minSize(std::max(w, bx + 4), h);
  d.centred = true;
  desc_ = std::move(d);
}

// ------------------------------------------------------------------- run

void Browse::run() {
  ProcedureScope scope(procedure_);
  request_ = takeRequest();
  selected_ = closing_ = false;
  // Copied before the list reads its first page into the same buffer; openAtBuffer() needs the
  // values the caller left there.
  startBuffer_ = fm_.saveBuffer();
  // Set before the files are opened, so that the early return on a failed open leaves a cancelled
  // response. That return also comes before release exists, so nothing is closed that did not
  // open.
  globalResponse = Response::Cancelled;
  if (rm_.open() != Level::Benign) return;
  // A thread ended while the window is open (the frame closing) unwinds
  // through here: the files must still be released.
  struct Release {
    Browse& b;
    ~Release() {
      // The window is declared after release and so is destroyed before this runs, whether the
      // loop ended or the thread was unwound.
      b.list_.detach();
      b.win_ = nullptr;
      b.rm_.close();
    }
  } release{*this};
  build();
  // A copy, so that the buttons hidden for this request are not hidden in desc_ for a later run.
  ui::WindowDesc d = *desc_;
  // Update buttons need something to do the update, a form or the editing in place with its
  // buttons, and a request other than View.
  const bool updates = (list_.hasForm() || (!eipFields_.empty() && eipButtons_)) && request_ != Request::View;
  auto hide = [&](const char* name, bool off) {
    for (auto& c : d.controls)
      if (off && ui::sameName(c.name, name)) c.hidden = true;
  };
  hide("?SELECT:2", !selecting());
  for (auto* b : {"?INSERT:3", "?CHANGE:3", "?DELETE:3"}) hide(b, !updates);
  ui::Window w(d);
  win_ = &w;
  list_.attach(w);
  w.open();
  while (auto e = w.accept()) {
    handle(e);
    if (closing_) break;
  }
  w.close();
  // Set again after the loop, since a form called meanwhile leaves its own response in the same
  // global.
  globalResponse = selected_ ? Response::Completed : Response::Cancelled;
}

// Takes 12 units off the list's height and counts whole rows: 52 gives 4, and so does 55. A very
// low list still has one row.
size_t Browse::pageRows() const {
  int h = win_->position(list_.name()).h;
  return size_t(std::max(1, (h - 12) / kRowHeight));
}

void Browse::savePlace() {
  if (win_) keepPlacement(*win_, procedure_);
}

void Browse::handle(const ui::Event& e) {
  ui::Window& w = *win_;
  if (e.windowEvent(K::OpenWindow)) {
    std::vector<std::string> growing{list_.name()};
    if (!orders_.empty()) growing.push_back(sheetName_);
    resizer_.attach(w, growing);
    // The desktop may open the window larger than described (to show the
    // columns' headings whole): the list and sheet take that size too.
    resizer_.resized();
    if (restorePlacement(w, procedure_)) resizer_.resized();
    // The page length is set after the last resizing and before the first read, so the first page
    // fits the list.
    list_.setPageRows(pageRows());
    if (!orders_.empty()) {
      // Done here and not through setOrder(), which would read and show a page before the place to
      // open at is settled.
      view().setOrder(orders_[0].key);
      order_ = 0;
    }
    if (openAtBuffer_) {
      page().locate(view().probeOf(startBuffer_.data()), true, 0);
      list_.show();
    } else {
      list_.reset();
    }
    // The opening event ends here: a derived class learns of it through opened(), not through
    // takeEvent().
    opened();
    return;
  }
  // A true answer skips all the handling below, the saving of the placement on CloseWindow
  // included.
  if (takeEvent(e)) return;
  if (e.windowEvent(K::CloseWindow)) {
    savePlace();
    return;
  }
  if (e.windowEvent(K::Sized)) {
    resizer_.resized();
    list_.setPageRows(pageRows());
    list_.show();
    return;
  }
  const int list = w.number(list_.name());
  if (e.control == list && e.kind == K::DoubleClick) {
    // Rows count from 1 in events and from 0 in the page. With a value below 1 the highlight stays
    // where it is.
    if (e.value >= 1) page().select(size_t(e.value - 1));
    list_.show();
    if (selecting()) choose();
    else ask(Request::Change);
    return;
  }
  if (e.control == list && e.kind == K::AlertKey) return locatorKey(e.key);
  if (list_.handle(e)) return;
  if (!orders_.empty() && e.kind == K::NewSelection && e.control == w.number(sheetName_)) {
    // Choosing the tab that is already in front does nothing, so the page and highlight stay.
    if (e.value >= 1 && size_t(e.value) <= orders_.size() && size_t(e.value - 1) != order_) {
      setOrder(size_t(e.value - 1), true);
      sortChanged();
    }
    return;
  }
  if (e.kind != K::Accepted) return;
  if (!orders_.empty() && !orders_[order_].entry.empty() && ui::sameName(e.name, orders_[order_].entry)) {
    Order& o = orders_[order_];
    // An order described with an entry but no locator gets an entry locator the first time its
    // entry is accepted.
    if (o.locator.kind() == Locator::Kind::None) o.locator = Locator(Locator::Kind::Entry);
    if (o.locator.setText(*entryText(o.entry))) applyLocator();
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
      // The query has a filter name of its own, apart from the locator's. If its window is given
      // up, the filter stays as it was.
      view().setFilter("QBE", query_->filter());
      reset();
    }
  } else if (n == nav::Help) {
    ui::showHelp(ui::StdAction::Help, w.desc().helpContext);
  } else if (n == nav::Locate) {
    if (!orders_.empty() && !orders_[order_].entry.empty()) w.focus(orders_[order_].entry);
    else w.focus(list);
  } else {
    list_.navigate(n);
  }
}

void Browse::reset() { list_.reset(); }

void Browse::refresh() { list_.refresh(); }

void Browse::showRecord(int64_t position) { list_.showRecord(position); }

// ---------------------------------------------------------- sort orders

void Browse::setOrder(size_t i, bool keepRecord) {
  FileView& v = view();
  Page& p = page();
  std::optional<Row> anchor;
  // The row is copied before the order and filter change, because the page is read anew below.
  if (keepRecord && p.current()) anchor = *p.current();
  // The locator filter belongs to the order being left. It goes first; the new order's own text,
  // if its locator filters, sets it again below.
  v.removeFilter(std::string(Locator::kFilterName));
  order_ = i;
  Order& o = orders_[i];
  v.setOrder(o.key);
  if (!o.entry.empty()) *entryText(o.entry) = o.locator.text();
  if (o.locator.kind() == Locator::Kind::Filter && !o.locator.text().empty()) {
    if (const FieldDesc* f = v.locatorField())
      v.setFilter(std::string(Locator::kFilterName),
                  o.locator.filterText(fm_.layout().qualified(*f), v.key() && v.key()->noCase()));
  }
  // The highlighted record stays highlighted if the new order shows it.
  if (anchor) p.locate(*anchor, true, 0);
  // locate() may land on a later record when a filter hides the old one. With Young highlighted
  // and a filter on "jo", the positions differ and the list starts at the top, on Johns.
  if (!anchor || !p.current() || p.current()->position != anchor->position) p.first();
  list_.show();
}

void Browse::applyLocator() {
  if (orders_.empty()) return;
  FileView& v = view();
  Order& o = orders_[order_];
  const FieldDesc* f = v.locatorField();
  // The locator may change what was typed, so its text goes back to the entry: "sm" shows as "SM"
  // with a locator that uses capitals.
  if (!o.entry.empty()) *entryText(o.entry) = o.locator.text();
  if (o.locator.kind() == Locator::Kind::Filter) {
    // Without a field or a text there is no condition, so the filter is removed and the whole list
    // returns.
    std::string t = f ? o.locator.filterText(fm_.layout().qualified(*f), v.key() && v.key()->noCase()) : std::string();
    if (t.empty()) v.removeFilter(std::string(Locator::kFilterName));
    else v.setFilter(std::string(Locator::kFilterName), t);
    page().first();
  } else if (f) {
    // A date or time typed as its picture shows it ("03/10/2026") locates
    // on the value it stands for.
    std::string text = o.locator.text();
    if (f->type == FieldType::Date || f->type == FieldType::Time) {
      Picture p(o.picture);
      Dec value;
      // Text that the picture cannot read is left as typed and looked up in that form.
      if (p.numeric() && p.parse(text, value)) text = value.str(0);
    }
    page().locate(v.probe(text), true, 0);
  }
  list_.show();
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
    // Plain 'S' means the letter typed without Shift and becomes 's'; with Shift it stays 'S'.
    if (c >= 'A' && c <= 'Z' && !(key & ui::key::Shift)) c = char(std::tolower(c));
    changed = l.key(c);
  }
  if (changed) applyLocator();
}

// ------------------------------------------------------------ updates

bool Browse::ask(Request r) {
  // The buttons are hidden for View, but the frame's navigation buttons still lead here.
  if (request_ == Request::View) return false;
  if (!eipFields_.empty() && eipButtons_) return r == Request::Delete ? deleteInPlace() : editRow(r);
  return list_.ask(r);
}

bool Browse::deleteInPlace() {
  if (!page().current()) return false;
  if (errorManager().show(Msg::ConfirmDelete) != ui::Yes) return false;
  // The highlighted record must be in the buffer for rm_.remove() to act on it; if it cannot be
  // loaded, nothing is deleted.
  if (!list_.loadCurrent()) return false;
  bool done = rm_.remove() == Level::Benign;
  refresh();
  return done;
}

// Runs an event loop of its own until the row is written or given up, so handle() sees none of the
// events in between. Accepting a cell moves on to the next, and accepting the last writes the
// record.
bool Browse::editRow(Request r) {
  if (eipFields_.empty() || (r != Request::Insert && r != Request::Change)) return false;
  ui::Window& w = *win_;
  const Layout& l = fm_.layout();
  const bool inserting = r == Request::Insert;
  HeldRecord held;
  Page& page = this->page();
  if (inserting) {
    // The order matters: clear, then the limits' values, then the procedure's link values, then
    // prime(), which numbers the record and must find those values in place.
    fm_.file().clear();
    view().applyEqualLimits(fm_.buffer());
    beforeInsert();
    if (fm_.prime() != Level::Benign) return false;
  } else {
    if (!list_.loadCurrent()) return false;
    held = fm_.held();
  }
  const std::string before = fm_.saveBuffer();
  for (size_t i = 0; i < eipFields_.size(); ++i)
    *eipTexts_[i] = valueText(l, l.fields[size_t(eipFields_[i])], fm_.buffer());

  // The cells of the row being edited: over the highlighted row, or below
  // the last one for a new record.
  ui::Rect lr = w.position(list_.name());
  size_t row = page.empty() ? 0 : page.selected() + (inserting ? 1 : 0);
  // The first row lies one row height below the list's top. The row is capped at the last one:
  // with four rows and the fourth highlighted, an insert gives 4, capped to 3. On an empty page
  // size() - 1 wraps to a huge number and row 0 stands.
  int y = lr.y + kRowHeight + int(std::min(row, page.size() - 1)) * kRowHeight;
  std::vector<ui::Rect> cellRects;
  const auto& columns = w.control(list_.name()).columns;
  for (int f : eipFields_) {
    // Over the column of the field when the list shows it, else in turn.
    int cx = cellRects.empty() ? lr.x + 2 : cellRects.back().x + cellRects.back().w, cw = 60;
    int at = lr.x + 2;
    for (size_t c = 0; c < columns.size(); ++c) {
      // With the list at x 8 and columns 20 and 80 wide, the first column's cell starts at 10 and
      // the second's at 30.
      if (list_.columnField(c) == &l.fields[size_t(f)]) cx = at, cw = columns[c].width;
      at += columns[c].width;
    }
    cellRects.push_back({cx, y, cw, kRowHeight});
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
        // The value does not fit the field: the same cell is edited again and nothing moves on.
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
      // This loop takes the close event in handle()'s place, so it saves the placement itself, and
      // closing_ makes run() stop as well.
      savePlace();
      cancelled = true;
      closing_ = true;
    }
  }
  for (size_t k = 0; k < eipFields_.size(); ++k) w.hide(entry(k));
  if (cancelled) {
    // prime() has already reserved a record for an insert, which must be given back. A change just
    // puts the buffer back as loaded.
    if (inserting) fm_.cancelPrimed();
    else fm_.restoreBuffer(before);
  }
  // A written row may belong elsewhere in the order, so the list goes to it: a new AL stands
  // before FL.
  if (written) showRecord(fm_.held().position);
  else refresh();
  return written;
}

void Browse::choose() {
  const Row* cur = page().current();
  if (!cur) return;
  // The position is taken before loadCurrent(), while cur still points at the highlighted row.
  int64_t pos = cur->position;
  if (!list_.loadCurrent()) return;
  list_.loadRow(Row{fm_.saveBuffer(), pos});
  selected_ = true;
  // run() closes the window itself after this, and no close event reaches handle(), so the
  // placement is saved here.
  savePlace();
  closing_ = true;
}

}  // namespace rt
