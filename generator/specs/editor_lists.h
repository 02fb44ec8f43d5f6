// The columns the editor's lists show of the spec lists, and how a list
// control is filled from its queue. The main window and the dialogs share
// them, so a list looks the same wherever it appears.
//
//   ControlDesc l = ctl::list("?SelectFieldList");
//   addColumns(l, ListColumns::SelectPick);
//   ...
//   showQueue(w, "?SelectFieldList", m.SelectedFieldsQ, sfqLayout(), ListColumns::SelectPick);
#pragma once

#include "runtime/ui/window.h"

#include <vector>

namespace mvek {

enum class ListColumns {
  Available,      // AvailableFieldsQ: file, field, type, digits, bytes, "Type Clause"
  Selected,       // SelectedFieldsQ: the above with totals, position, picture, size, prefix, type clause
  FileAndField,   // SelectedFieldsQ as the sort and summary tabs offer it
  Summary,        // SummaryFieldsQ: as Selected up to "Size"
  SelectPick,     // SelectedFieldsQ in the Select a field window: up to "Totals?"
  SortKeys,
  TotalLevels,
  OtherFiles,
  Filters,
  RuntimeSorts,
  Errors,
};

const std::vector<rt::ui::ListColumn>& columnsOf(ListColumns which);
rt::ui::ControlDesc& addColumns(rt::ui::ControlDesc& list, ListColumns which);

// Sets the list's rows from the queue, keeping the highlighted row where
// it still exists (the first row when `first` and nothing is highlighted).
template <class Q>
void showQueue(rt::ui::Window& w, rt::ui::Ctl list, const Q& q, const rt::Layout& l, ListColumns which,
               bool first = false) {
  const size_t keep = w.choice(list);
  w.setRows(list, rt::ui::rowsFrom(q, l, columnsOf(which)));
  const size_t rows = q.records();
  w.select(list, keep >= 1 && keep <= rows ? keep : (first && rows > 0 ? 1 : (keep > rows ? rows : 0)));
}

}  // namespace mvek
