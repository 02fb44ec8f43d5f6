/*
 * Shows related records as a tree, one relation manager per level, kept in rows_ as a flat
 * pre-order list under a root row of depth 0. The level() calls go from the top down; load() then
 * reads the rows, descending only into the branches remembered in opened_ by depth and position. A
 * level's reads are limited by the record above it, so parent records must be in their file
 * buffers first, which loadRecords() sees to for a row already shown. Row numbers count from 1 and
 * levels_ from 0, and a negative level marks a closed branch with rows below it.
 */
#include "runtime/app/relation_tree.h"

#include "runtime/app/form.h"
#include "runtime/app/view.h"

#include <algorithm>
#include <stdexcept>

namespace rt {

using K = ui::EventKind;
namespace nav = ui::nav;

// ---------------------------------------------------------- description

RelationTree& RelationTree::root(TreeLook look) {
  rootLook_ = std::move(look);
  return *this;
}

RelationTree& RelationTree::level(RelationManager& rm, std::string_view key,
                                  std::vector<std::pair<std::string, std::string>> links,
                                  std::function<TreeLook()> look, std::function<void()> form) {
  const Layout& l = rm.file().layout();
  const int k = l.keyIndex(key);
  if (k < 0) throw std::invalid_argument("relation tree: no key " + std::string(key) + " in " + l.label);
  // With no level above there is no buffer to take link values from. configure() relies on this
  // when it gets a null file for the top level.
  if (!links.empty() && levels_.empty()) throw std::invalid_argument("relation tree: the top level has no level above");
  for (const auto& [mine, above] : links) {
    l.field(mine);                                     // throws when unknown
    levels_.back().rm->file().layout().field(above);  // likewise
  }
  // The position in levels_ fixes the depth: the entry at index 0 gives the rows of depth 1.
  levels_.push_back({&rm, k, std::move(links), std::move(look), std::move(form)});
  return *this;
}

ui::ControlDesc RelationTree::control(int x, int y, int w, int h) const {
  return ui::ctl::list(list_)
      .tree()
      .alert(ui::key::Ctrl | ui::key::Right)
      .alert(ui::key::Ctrl | ui::key::Left)
      .at(x, y, w, h);
}

// ---------------------------------------------------------------- reads

// The view of level `depth`'s records below the record of the level above,
// which is in its buffer.
static void configure(FileView& v, int key, const std::vector<std::pair<std::string, std::string>>& links,
                      const FileManager* above) {
  v.setOrder(key);
  // The limits take their values from the buffer of the file above, so its record must be loaded
  // before this runs.
  for (const auto& [mine, theirs] : links) v.limitEquals(mine, *above, theirs);
}

bool RelationTree::viewBelow(size_t depth, FileView& v) const {
  const LevelDesc& l = levels_[depth];
  configure(v, l.key, l.links, depth ? &levels_[depth - 1].rm->file() : nullptr);
  return true;
}

// Tells whether a closed row gets an expand mark by reading at most one record: 1 for yes, 0 for
// no or below the deepest level, -1 when the read failed, with the file noted in failed_.
int RelationTree::hasRowsBelow(size_t depth) {
  if (depth >= levels_.size()) return 0;
  FileView v(levels_[depth].rm->file());
  viewBelow(depth, v);
  std::vector<Row> first;
  v.readForward(nullptr, true, 1, first);
  read_ += int64_t(first.size());
  if (v.errorCode()) {
    failed_ = &v.file();
    return -1;
  }
  return first.empty() ? 0 : 1;
}

// The rows below a record of depth `depth` (in its buffer), in pre-order:
// remembered branches, or all while expanding all, with their own rows.
bool RelationTree::readBelow(size_t depth, std::vector<TreeRow>& out) {
  const LevelDesc& l = levels_[depth];
  const int d = int(depth) + 1;
  const bool leaves = depth + 1 == levels_.size();
  FileView v(l.rm->file());
  viewBelow(depth, v);
  bool ok = true;
  bool read = v.forEach([&](int64_t pos) {
    ++read_;
    // The look is composed now, while this record is in the buffer and before any deeper level is
    // read.
    TreeRow r{l.look ? l.look() : TreeLook{}, d, false, pos};
    if (leaves) {
      out.push_back(std::move(r));
      return true;
    }
    // While expanding all, each branch is also remembered, so it stays open in later loads.
    const bool open = expandAll_ ? (opened_.insert({d, pos}), true) : opened_.count({d, pos}) != 0;
    if (open) {
      r.loaded = true;
      // The row goes in before its children, which gives the pre-order that subtreeEnd() and
      // parentOf() depend on. Returning false stops the loop once a deeper read has failed.
      out.push_back(std::move(r));
      ok = readBelow(depth + 1, out);
      return ok;
    }
    int has = hasRowsBelow(depth + 1);
    if (has < 0) return ok = false;
    if (has) r.level = -d;
    out.push_back(std::move(r));
    return true;
  });
  // A failure noted by a deeper level is kept, so failed_ names the file where the trouble began.
  if (!read && !failed_) failed_ = &l.rm->file();
  return read && ok;
}

bool RelationTree::load() {
  // Must come before the rows are cleared, because current() is limited to the number of rows.
  const size_t at = current();
  failed_ = nullptr;
  rows_.clear();
  rows_.push_back(TreeRow{rootLook_, 0, true, 0});
  bool ok = levels_.empty() || readBelow(0, rows_);
  // Also done after a failed read, so the rows read up to then are shown.
  show(at);
  return ok;
}

// ------------------------------------------------------------ the shape

size_t RelationTree::current() const {
  // The user can move the highlight in the control without an event reaching this class, so an
  // attached window's value counts and current_ serves only without one.
  size_t at = win_ ? size_t(std::max<int64_t>(win_->value(list_), 0)) : current_;
  return std::min(at, rows_.size());
}

void RelationTree::select(size_t row) {
  current_ = std::min(row, rows_.size());
  if (win_) win_->select(list_, current_);
}

void RelationTree::show(size_t at) {
  // Needs at least one row, or the clamp's bounds would cross; load() adds the root row before it
  // calls this.
  current_ = std::clamp<size_t>(at, 1, rows_.size());
  if (!win_) return;
  std::vector<ui::ListRow> shown;
  shown.reserve(rows_.size());
  for (const TreeRow& r : rows_) {
    ui::ListRow lr{{r.look.text}};
    lr.fg = r.look.fg;
    lr.icon = r.look.icon;
    lr.level = r.level;
    shown.push_back(std::move(lr));
  }
  win_->setRows(list_, std::move(shown));
  win_->select(list_, current_);
}

void RelationTree::show() { show(current()); }

// The number of the first row after the branch at `row`. With depths 0, 1, 2, 2, 1 and row 2, rows
// 3 and 4 are deeper and the result is 5; for the childless row 3 it is 4.
size_t RelationTree::subtreeEnd(size_t row) const {
  const int d = rows_[row - 1].depth();
  size_t end = row;
  while (end < rows_.size() && rows_[end].depth() > d) ++end;
  return end + 1;
}

// The nearest row above with a smaller depth is the parent, because rows are in pre-order. The
// root and numbers out of range give 0.
size_t RelationTree::parentOf(size_t row) const {
  if (row < 1 || row > rows_.size()) return 0;
  const int d = rows_[row - 1].depth();
  for (size_t i = row - 1; i >= 1; --i)
    if (rows_[i - 1].depth() < d) return i;
  return 0;
}

// The records from the root down to `row` itself, as depth and position. Unlike row numbers, these
// still identify a record after the rows are read again.
std::vector<RelationTree::Branch> RelationTree::chainOf(size_t row) const {
  std::vector<Branch> chain;
  for (size_t r = row; r >= 1 && r <= rows_.size(); r = parentOf(r))
    chain.insert(chain.begin(), Branch{rows_[r - 1].depth(), rows_[r - 1].position});
  return chain;
}

// Highlights the deepest record of the chain that has a row; else the row
// numbered `fallback` (or the last).
void RelationTree::selectNearest(const std::vector<Branch>& chain, size_t fallback) {
  for (auto b = chain.rbegin(); b != chain.rend(); ++b) {
    // Positions are only distinct within one file, so the depth must match too.
    auto it = std::find_if(rows_.begin(), rows_.end(),
                           [&](const TreeRow& r) { return r.depth() == b->first && r.position == b->second; });
    if (it != rows_.end()) return select(size_t(it - rows_.begin()) + 1);
  }
  select(std::clamp<size_t>(fallback, 1, rows_.size()));
}

// Reads everything again and keeps the highlight on its record. If the record is gone, the row now
// at the same number is taken: after deleting row 5 of 8, that is the new row 5.
bool RelationTree::rebuild() {
  const size_t at = current();
  std::vector<Branch> chain = chainOf(at);
  bool ok = load();
  // The highlighted record only: its parents are where the search falls
  // back to only when it is gone and no row stands where it stood.
  auto found = std::find_if(rows_.begin(), rows_.end(), [&](const TreeRow& r) {
    return !chain.empty() && r.depth() == chain.back().first && r.position == chain.back().second;
  });
  if (found != rows_.end()) select(size_t(found - rows_.begin()) + 1);
  else if (at >= 1 && at <= rows_.size()) select(at);
  else selectNearest(chain, at);
  return ok;
}

bool RelationTree::expandAll() {
  std::vector<Branch> chain = chainOf(current());
  opened_.clear();
  // The flag is set only for this load. readBelow() fills opened_ again on the way, so later loads
  // show the same branches without it.
  expandAll_ = true;
  bool ok = load();
  expandAll_ = false;
  selectNearest(chain, 1);
  return ok;
}

bool RelationTree::contractAll() {
  std::vector<Branch> chain = chainOf(current());
  opened_.clear();
  bool ok = load();
  // Only top-level rows are left now, so a highlight deeper down moves to its parent at the top.
  selectNearest(chain, 1);
  return ok;
}

// Reads the row's record and its parents again from the top down, so each is in its own file's
// buffer for looks, limits and forms. On false the rows may have been rebuilt, and row numbers or
// references taken before no longer hold. The root has no record and succeeds without a read.
bool RelationTree::loadRecords(size_t row) {
  std::vector<Branch> chain = chainOf(row);
  for (const auto& [depth, pos] : chain) {
    if (depth == 0) continue;
    ++read_;
    if (levels_[size_t(depth) - 1].rm->file().reget(pos) != Level::Benign) {
      rebuild();
      return false;
    }
  }
  return !chain.empty();
}

bool RelationTree::open(size_t row) {
  if (row < 1 || row > rows_.size()) return true;
  TreeRow& r = rows_[row - 1];
  const size_t depth = size_t(r.depth());
  if (r.loaded || depth == 0 || depth >= levels_.size()) {
    show();  // a view that closed the root (or a leaf) shows it as it is
    return true;
  }
  if (!loadRecords(row)) return true;
  const LevelDesc& l = levels_[depth - 1];
  TreeRow& again = rows_[row - 1];
  again.level = int(depth);
  again.loaded = true;
  // The record was just read again, so its text may have changed since the row was first shown.
  if (l.look) again.look = l.look();
  opened_.insert({int(depth), again.position});
  // Collected apart and then inserted directly after the row, which keeps the pre-order. Branches
  // further down that are still in opened_ come back open.
  std::vector<TreeRow> below;
  bool ok = readBelow(depth, below);
  rows_.insert(rows_.begin() + std::ptrdiff_t(row), below.begin(), below.end());
  show(row);
  return ok;
}

void RelationTree::close(size_t row) {
  if (row < 1 || row > rows_.size()) return;
  TreeRow& r = rows_[row - 1];
  const size_t depth = size_t(r.depth());
  if (!r.loaded || depth == 0) {
    show();
    return;
  }
  // With row 2 and an end of 5, rows 3 and 4 are the ones to drop, which are indexes 2 and 3 of
  // rows_.
  const size_t end = subtreeEnd(row);
  const bool hadRows = end > row + 1;
  // Forgotten before the read: if the record is gone, loadRecords() rebuilds the tree and must not
  // open this branch again. Branches inside it stay remembered.
  opened_.erase({int(depth), r.position});
  if (!loadRecords(row)) return;
  TreeRow& again = rows_[row - 1];
  again.loaded = false;
  // A branch left empty shows no expand mark.
  again.level = hadRows ? -int(depth) : int(depth);
  if (levels_[depth - 1].look) again.look = levels_[depth - 1].look();
  rows_.erase(rows_.begin() + std::ptrdiff_t(row), rows_.begin() + std::ptrdiff_t(end - 1));
  show(row);
}

// --------------------------------------------------------------- events

bool RelationTree::handle(const ui::Event& e) {
  if (!win_ || e.control != win_->number(list_)) return false;
  if (e.kind == K::Expanded || e.kind == K::Contracted) {
    // Selected first, because open() and close() work on the current row.
    if (e.value >= 1) select(size_t(e.value));
    if (e.kind == K::Expanded) open(current());
    else close(current());
    return true;
  }
  if (e.kind == K::AlertKey && e.key == (ui::key::Ctrl | ui::key::Right)) {
    open(current());
    return true;
  }
  if (e.kind == K::AlertKey && e.key == (ui::key::Ctrl | ui::key::Left)) {
    close(current());
    return true;
  }
  if (e.kind == K::DoubleClick) {
    if (e.value >= 1) select(size_t(e.value));
    ask(Request::Change);
    return true;
  }
  return false;
}

// Moves the highlight, opening closed branches on the way. False when there is nowhere to go or
// the button is not a movement, which ends the loop in ask().
bool RelationTree::navigate(int button) {
  size_t cur = current();
  if (!cur) return false;
  const int d = rows_[cur - 1].depth();
  size_t to = 0;
  switch (button) {
    case nav::Down:
      // Opening first makes the next row the branch's first child and not its neighbour.
      if (rows_[cur - 1].level < 0) open(cur);
      if (cur < rows_.size()) to = cur + 1;
      break;
    case nav::Up:
      if (cur == 1) break;
      to = cur - 1;
      // Into a closed branch above: its last row, as deep as it goes.
      while (rows_[to - 1].level < 0) {
        // With the highlight on row 3 and a closed row 2 that gets 4 rows, the highlight's row
        // becomes 7 and the target 6, the last row of the branch.
        const size_t before = rows_.size();
        open(to);
        // Without new rows another pass would try the same branch again without end.
        if (rows_.size() == before) break;
        cur += rows_.size() - before;
        to = subtreeEnd(to) - 1;
      }
      break;
    // Goes to the next row of the same depth, even under another parent. Closed branches nearer
    // the root are opened as they are met, and the loop then runs on into their new rows.
    case nav::PageDown:
      for (size_t i = cur + 1; i <= rows_.size(); ++i) {
        if (rows_[i - 1].depth() == d) {
          to = i;
          break;
        }
        if (rows_[i - 1].depth() < d && rows_[i - 1].level < 0) open(i);
      }
      break;
    case nav::PageUp:
      for (size_t i = cur - 1; i >= 1; --i) {
        if (rows_[i - 1].depth() == d) {
          to = i;
          break;
        }
        if (rows_[i - 1].depth() < d && rows_[i - 1].level < 0) {
          const size_t before = rows_.size();
          open(i);
          // Look through the rows just read, from their last one up; the
          // highlighted row moved down by as many.
          const size_t added = rows_.size() - before;
          cur += added;
          // With i at 2 and 3 rows added, i becomes 6 and the loop's decrement makes it 5, the
          // last new row. Coming back up to row 2 finds it open, so it is not read twice.
          if (added) i += added + 1;
        }
      }
      break;
    // Goes to the next row one level nearer the root. Rows of depth 1 stay put, as the root is no
    // target.
    case nav::Bottom:
      if (d <= 1) break;
      for (size_t i = cur + 1; i <= rows_.size() && !to; ++i)
        if (rows_[i - 1].depth() == d - 1) to = i;
      break;
    case nav::Top:
      if (d <= 1) break;
      to = parentOf(cur);
      break;
    default:
      return false;
  }
  if (!to || to == cur) {
    // Opening branches moved the highlight, so it is put back on its row, whose number was
    // corrected for the rows added.
    select(cur);
    return false;
  }
  select(to);
  return true;
}

// ---------------------------------------------------------------- forms

bool RelationTree::ask(Request r) {
  bool any = false;
  for (;;) {
    size_t cur = current();
    if (!cur) return any;
    size_t depth = size_t(rows_[cur - 1].depth());
    size_t target;  // the level whose form runs (0-based)
    if (r == Request::Insert) {
      if (levels_.empty()) return any;
      // At the deepest level a new record goes beside the row.
      if (depth == levels_.size()) {
        // With two levels, an insert on a row of depth 2 is treated as one below its parent of
        // depth 1, so the new record gets the same parent.
        cur = parentOf(cur);
        depth = size_t(rows_[cur - 1].depth());
      }
      target = depth;
      // The parent's record must be in its buffer, because the link values for the new record are
      // taken from there.
      if (depth > 0 && !loadRecords(cur)) return any;
      FileManager& fm = levels_[target].rm->file();
      fm.file().clear();
      FileView v(fm);
      viewBelow(target, v);
      v.applyEqualLimits(fm.buffer());
    } else {
      if (depth == 0) return any;  // the root has no form
      target = depth - 1;
      if (!loadRecords(cur)) return any;
    }
    const LevelDesc& l = levels_[target];
    if (!l.form) return any;
    // Compared after an insert, so that a position held from before the form is not mistaken for
    // the new record's.
    const int64_t before = l.rm->file().held().position;
    globalRequest = r;
    l.form();
    globalRequest = Request::None;
    const bool done = globalResponse == Response::Completed;
    const int moved = takeFormNavigation();
    any = any || done;
    if (done) {
      if (r == Request::Insert) {
        // The new record's row: the branch it went into is opened.
        if (depth > 0) opened_.insert({int(depth), rows_[cur - 1].position});
        const int64_t pos = l.rm->file().held().position;
        // Taken before load() replaces the rows. The new record is added as the deepest entry, so
        // the highlight lands on it, or on its parent if it has no row.
        std::vector<Branch> chain = chainOf(cur);
        if (pos && pos != before) chain.push_back({int(target) + 1, pos});
        load();
        selectNearest(chain, cur);
      } else {
        // Otherwise the deleted record's branch would stay remembered, and a record found later at
        // that position would show as open.
        if (r == Request::Delete) opened_.erase({int(depth), rows_[cur - 1].position});
        rebuild();
      }
    } else {
      show();
    }
    if (!moved) return any;
    // The form ended on a navigation button: move, then go on there.
    if (moved == nav::Insert) {
      // Going to the parent makes the next insert add beside the current row; from the row itself
      // it would add a level below.
      if (size_t up = parentOf(current())) select(up);
      r = Request::Insert;
    } else if (moved == nav::Change) {
      r = Request::Change;
    } else if (moved == nav::Delete) {
      r = Request::Delete;
    } else if (navigate(moved)) {
      // Moving on after an insert leads to an existing record, so the form runs as a change there.
      if (r == Request::Insert) r = Request::Change;
    } else {
      return any;
    }
  }
}

}  // namespace rt
