/*
 * Shows a page of a file's records in a list control and runs the update form on the highlighted
 * one. Field columns are looked up in the joins made so far, so a join comes before the columns
 * that use it, and attach() before anything is shown. Scrolling, selection and finished forms move
 * the Page; show() then formats its rows through loadRow() and cells() and leaves the highlighted
 * record in the file buffers. The form and the window's controls share those buffers, so the order
 * of saving, filling and restoring them matters.
 */
#include "runtime/app/record_list.h"

#include "runtime/app/form.h"
#include "runtime/core/datetime.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace rt {

using K = ui::EventKind;

namespace {

constexpr int kRowHeight = 10;  // dialog units per list row

std::string trimmed(std::string s) {
  // trimRight's result is measured before the erase, so its length is the position where the
  // trailing blanks start.
  s.erase(trimRight(s).size());
  return s;
}

}  // namespace

// view_ is built on fm_ and page_ on view_, so the members must stay declared in that order. The
// page size of 10 holds until attach() sets it from rows_.
RecordList::RecordList(RelationManager& rm, std::string listName)
    : rm_(rm), fm_(rm.file()), name_(std::move(listName)), view_(fm_), page_(view_, 10) {}

RecordList& RecordList::column(std::string heading, int width, std::string_view picture, std::string field,
                               ui::Align align) {
  Column c{std::move(heading), width, Picture(picture), align, nullptr, nullptr, {}, {}};
  // This file is searched first, then the joined files in the order they were joined, so a name
  // without a prefix goes to the first file that has it.
  std::vector<const FileManager*> owners{&fm_};
  for (auto& j : joins_) owners.push_back(j.other);
  auto colon = field.find(':');
  for (const FileManager* o : owners) {
    const Layout& l = o->layout();
    // For "PRO:Description" only files with the prefix PRO, in either case, are asked for the
    // field; without a colon every file in the list qualifies.
    bool samePrefix = colon == std::string::npos ||
                      compareTextNoCase(std::string_view(field).substr(0, colon), l.prefix) == 0;
    int f = samePrefix ? l.fieldIndex(field) : -1;
    if (f >= 0) {
      c.owner = o;
      // The column keeps a pointer into the layout's field list, so that list must not change
      // while the column exists.
      c.field = &l.fields[size_t(f)];
      break;
    }
  }
  if (!c.field) throw std::invalid_argument("list column: no field " + field + " (join its file first)");
  columns_.push_back(std::move(c));
  return *this;
}

RecordList& RecordList::column(std::string heading, int width, std::string_view picture,
                               std::function<std::string()> text, ui::Align align) {
  columns_.push_back(
      Column{std::move(heading), width, Picture(picture), align, nullptr, nullptr, std::move(text), {}});
  return *this;
}

RecordList& RecordList::columnGroup(std::string heading, size_t first, size_t count) {
  // Columns are counted from 1: of 4 columns, first 2 and count 3 end at 4 and pass, while first 3
  // would end at 5 and throws. Testing first for 0 comes first because the unsigned sum could
  // wrap.
  if (first == 0 || first + count - 1 > columns_.size())
    throw std::invalid_argument("list column group " + heading + ": no such columns");
  for (size_t i = first; i < first + count; ++i) columns_[i - 1].group = heading;
  return *this;
}

RecordList& RecordList::join(FileManager& other, std::string_view key,
                             std::vector<std::pair<std::string, std::string>> links) {
  Join j{&other, other.layout().keyIndex(key), {}};
  if (j.key < 0) throw std::invalid_argument("list join: no key " + std::string(key));
  for (auto& [mine, theirs] : links) {
    // Names are turned into field indexes once here, so loadRow() can copy link values for each
    // row without looking names up.
    int a = fm_.layout().fieldIndex(mine), b = other.layout().fieldIndex(theirs);
    if (a < 0 || b < 0) throw std::invalid_argument("list join: no link field " + mine + " = " + theirs);
    j.links.push_back({a, b});
  }
  joins_.push_back(std::move(j));
  return *this;
}

RecordList& RecordList::updateForm(std::function<void()> form, std::string insert, std::string change,
                                   std::string del) {
  form_ = std::move(form);
  insert_ = std::move(insert);
  change_ = std::move(change);
  delete_ = std::move(del);
  return *this;
}

RecordList& RecordList::rows(int n) {
  rows_ = std::max(1, n);
  return *this;
}

int RecordList::columnsWidth() const {
  int w = 8;
  for (auto& c : columns_) w += c.width;
  return w;
}

// Ten rows take 10 * 10 + 12 = 112 dialog units.
int RecordList::height() const { return rows_ * kRowHeight + 12; }

ui::ControlDesc RecordList::control(int x, int y, int w) const {
  ui::ControlDesc list = ui::ctl::list(name_).paged().at(x, y, w, height());
  for (auto [k, button] : {std::pair{ui::key::Enter, &change_}, {ui::key::Insert, &insert_}, {ui::key::Delete, &delete_}})
    if (!button->empty()) list.onKey(k, *button);
  for (auto& c : columns_) {
    list.column(c.heading, c.width, c.picture.spec(), c.align);
    list.columns.back().group = c.group;
  }
  return list;
}

// ------------------------------------------------------------ showing

void RecordList::attach(ui::Window& w) {
  win_ = &w;
  page_.setSize(size_t(rows_));
}

void RecordList::setPageRows(size_t n) { page_.setSize(n); }

// Puts the row's saved record back into the file buffer, then reads each joined record by key from
// it. The hook runs last, so composed values can use the joined fields as well.
void RecordList::loadRow(const Row& r) {
  fm_.restoreBuffer(r.record);
  for (auto& j : joins_) {
    FileManager& o = *j.other;
    // Cleared first, so key components that no link fills are blank and not left from the previous
    // row.
    o.file().clear();
    bool ok = true;
    try {
      for (auto& [mine, theirs] : j.links)
        copyField(fm_.layout(), fm_.layout().fields[size_t(mine)], fm_.buffer(), o.layout().fields[size_t(theirs)],
                  o.buffer());
    } catch (const FieldOverflow&) {
      // A link value too large for the other file's field cannot match a record there, so it
      // counts as a missing one.
      ok = false;
    }
    // The read is skipped when the key could not be filled. Clearing again removes the link values
    // already copied, so a missing record shows as blank.
    if (!ok || !o.file().get(j.key)) o.file().clear();
  }
  if (onRowLoaded) onRowLoaded();
}

namespace {

// A numeric field's value as mantissa / 10^scale, read without building a
// Dec; false for values that need one (DECIMALs of more than 17 digits,
// numbers kept as text).
bool scaledValue(const FieldDesc& f, const uint8_t* rec, int64_t& mantissa, int& scale) {
  const uint8_t* p = rec + f.offset;
  scale = 0;
  switch (f.type) {
    case FieldType::Decimal:
      // Nine bytes of packed decimal hold 17 digits and a sign, which fit in 64 bits. A value of
      // 123.45 with two places gives mantissa 12345 and scale 2.
      if (f.size > 9) return false;
      mantissa = bcd::decodeInt(p, f.size);
      scale = f.places;
      return true;
    case FieldType::Long: mantissa = reinterpret_cast<const Long*>(p)->get(); return true;
    case FieldType::Short: mantissa = reinterpret_cast<const Short*>(p)->get(); return true;
    case FieldType::UShort: mantissa = int64_t(reinterpret_cast<const UShort*>(p)->get()); return true;
    case FieldType::Byte: mantissa = *p; return true;
    case FieldType::Date: mantissa = fromDateField(*reinterpret_cast<const Date*>(p)); return true;
    case FieldType::Time: mantissa = fromTimeField(*reinterpret_cast<const Time*>(p)); return true;
    default: return false;
  }
}

std::string trimmedView(std::string_view s) { return std::string(trimRight(s)); }

}  // namespace

// Every row of every page goes through here: fields are read and shown
// straight from the buffers, numbers in 64 bits, text without copies.
std::vector<std::string> RecordList::cells() {
  std::vector<std::string> out;
  out.reserve(columns_.size());
  for (auto& c : columns_) {
    const Picture& pic = c.picture;
    // Composed columns have no owner or field, so they must be dealt with before c.field is used.
    if (c.text) {
      out.push_back(trimmed(pic.format(std::string_view(c.text()))));
      continue;
    }
    const FieldDesc& f = *c.field;
    const auto* rec = static_cast<const uint8_t*>(c.owner->buffer());
    if (f.type == FieldType::String || f.type == FieldType::Group) {
      std::string_view text(reinterpret_cast<const char*>(rec) + f.offset, f.size);
      // A text picture clips to its width and pads with blanks, which the
      // cell trims again; no picture shows the text as it is.
      if (pic.kind() == Picture::Kind::Text)
        out.push_back(trimmedView(pic.width() > 0 ? text.substr(0, size_t(pic.width())) : text));
      else
        out.push_back(trimmed(pic.format(trimRight(text))));
      continue;
    }
    int64_t mantissa;
    int scale;
    if (scaledValue(f, rec, mantissa, scale))
      out.push_back(trimmed(pic.formatScaled(mantissa, scale)));
    else
      out.push_back(trimmed(pic.format(fieldNumber(c.owner->layout(), f, rec))));
  }
  return out;
}

void RecordList::show() {
  if (!win_) return;
  ui::Window& w = *win_;
  // Formatting the rows leaves every buffer as it was; then the
  // highlighted record goes into them.
  std::vector<std::string> saved{fm_.saveBuffer()};
  for (auto& j : joins_) saved.push_back(j.other->saveBuffer());
  std::vector<ui::ListRow> rows;
  for (const Row& r : page_.rows()) {
    loadRow(r);
    rows.push_back(ui::ListRow{cells()});
  }
  fm_.restoreBuffer(saved[0]);
  for (size_t i = 0; i < joins_.size(); ++i) joins_[i].other->restoreBuffer(saved[i + 1]);
  w.setRows(name_, std::move(rows));
  // The page counts its rows from 0 and the list from 1, with 0 for no highlight.
  w.select(name_, page_.empty() ? 0 : page_.selected() + 1);
  // A page between the ends never shows its thumb at either end.
  const double place = page_.place();
  // Rounding alone could put a place just above 0 or just below 1 on an end of the range, hence
  // the clamp.
  int64_t thumb = std::llround(place * double(ui::kThumbRange));
  if (place > 0 && place < 1) thumb = std::clamp<int64_t>(thumb, 1, ui::kThumbRange - 1);
  w.setThumb(name_, thumb);
  // On an empty page the buffers keep what they held before the rows were formatted, and
  // onHighlighted is not called.
  if (const Row* cur = page_.current()) {
    loadRow(*cur);
    if (onHighlighted) onHighlighted();
  }
  const bool any = !page_.empty();
  // Change and delete need a row to work on, insert does not, so the insert button is left alone.
  // Buttons the window lacks or has hidden are skipped.
  for (const std::string* b : {&change_, &delete_})
    if (!b->empty() && w.desc().find(*b) && !w.control(*b).hidden) w.enable(*b, any);
  w.display();
}

void RecordList::reset() {
  page_.first();
  show();
}

void RecordList::refresh() {
  page_.refresh();
  show();
}

void RecordList::showRecord(int64_t position) {
  // The row is made from the buffer as it stands, so this must run before anything else replaces
  // the record there.
  Row r{fm_.saveBuffer(), position};
  page_.locate(r, true, page_.empty() ? 0 : page_.selected());
  show();
}

// ------------------------------------------------------------- events

bool RecordList::navigate(int nav) {
  namespace n = ui::nav;
  switch (nav) {
    case n::Top: page_.first(); break;
    case n::Bottom: page_.last(); break;
    case n::PageUp: page_.pageUp(); break;
    case n::PageDown: page_.pageDown(); break;
    case n::Up: page_.prior(); break;
    case n::Down: page_.next(); break;
    // Insert, change and delete end here without a redraw; ask() handles those itself before
    // calling this.
    default: return false;
  }
  show();
  return true;
}

bool RecordList::handle(const ui::Event& e) {
  if (!win_) return false;
  ui::Window& w = *win_;
  // Window-wide events carry control 0 and must not be taken for the list's own.
  if (e.control != 0 && e.control == w.number(name_)) {
    switch (e.kind) {
      case K::NewSelection:
        // The event counts rows from 1 and the page from 0. A value below 1 keeps the highlight,
        // but the list is still shown again.
        if (e.value >= 1) page_.select(size_t(e.value - 1));
        show();
        return true;
      case K::ScrollUp: return navigate(ui::nav::Up);
      case K::ScrollDown: return navigate(ui::nav::Down);
      case K::PageUp: return navigate(ui::nav::PageUp);
      case K::PageDown: return navigate(ui::nav::PageDown);
      case K::ScrollTop: return navigate(ui::nav::Top);
      case K::ScrollBottom: return navigate(ui::nav::Bottom);
      case K::ScrollDrag:
        // Only the page the thumb lands on is read.
        page_.seek(double(e.value) / double(ui::kThumbRange));
        show();
        return true;
      default: return false;
    }
  }
  if (e.kind == K::Accepted && e.control > 0) {
    // The comma drops ask()'s result: the button press is handled even when the form was cancelled
    // or could not run.
    if (!insert_.empty() && ui::sameName(e.name, insert_)) return ask(Request::Insert), true;
    if (!change_.empty() && ui::sameName(e.name, change_)) return ask(Request::Change), true;
    if (!delete_.empty() && ui::sameName(e.name, delete_)) return ask(Request::Delete), true;
  }
  return false;
}

// -------------------------------------------------------------- forms

bool RecordList::loadCurrent() {
  const Row* cur = page_.current();
  if (!cur) return false;
  // Another user may have deleted the record since the page was read, so a failed read also brings
  // the page up to date.
  if (fm_.reget(cur->position) != Level::Benign) {
    refresh();
    return false;
  }
  return true;
}

bool RecordList::ask(Request r) {
  namespace nav = ui::nav;
  if (!form_) return false;
  bool any = false;
  // Each pass runs the form once; a navigation button that ended the form starts another pass on
  // the row it leads to.
  for (;;) {
    if (r != Request::Insert) {
      if (!loadCurrent()) return any;
    } else {
      fm_.file().clear();
      // The order matters: clearing last would wipe the limit values, and the hook comes after
      // them so that it can add to or replace them.
      view_.applyEqualLimits(fm_.buffer());
      if (onBeforeInsert) onBeforeInsert();
    }
    // The form learns what to do from globalRequest and answers in globalResponse. The request is
    // reset at once so that it does not leak into a later form.
    globalRequest = r;
    form_();
    globalRequest = Request::None;
    bool done = globalResponse == Response::Completed;
    any = any || done;
    int moved = takeFormNavigation();
    // A deleted record has no position to go to, so the page is read again around the highlight. A
    // saved one is located by position, since it may now belong on another page. After a cancel,
    // show() puts the highlighted record back over whatever the form left in the buffers.
    if (done && r == Request::Delete) refresh();
    else if (done) showRecord(fm_.held().position);
    else show();
    if (!moved) return any;
    // The form ended on a navigation button: move, then go on there.
    if (moved == nav::Insert) r = Request::Insert;
    else if (moved == nav::Change) r = Request::Change;
    else if (moved == nav::Delete) r = Request::Delete;
    else if (navigate(moved)) r = r == Request::Insert ? Request::Change : r;
    else return any;
  }
}

}  // namespace rt
