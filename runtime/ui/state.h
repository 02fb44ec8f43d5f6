// The state of a window and its controls as the runtime keeps it and sends
// it to the backend.
#pragma once

#include "runtime/ui/description.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace rt::ui {

// One row of a list, drop list or combo: the cells as shown.
//
// A list shows exactly the rows its procedure gives it. A paged list
// (ControlDesc::paged) holds only the visible page of a larger set: moving
// past its first or last row, or using the scroll bar, does not move the
// highlight but arrives as a Scroll... / Page... event, and the procedure
// gives the next page.
struct ListRow {
  std::vector<std::string> cells;
  Colour fg = kDefaultColour, bg = kDefaultColour;
  Colour selectedFg = kDefaultColour, selectedBg = kDefaultColour;
  int icon = 0;   // 1-based index into the list's icons; 0 none
  // Tree level: rows follow in pre-order. A negative level is a closed
  // branch with rows under it not shown (or not loaded); rows are shown
  // while no closed branch precedes them at a lower level.
  int level = 0;
  friend bool operator==(const ListRow&, const ListRow&) = default;
};

struct ControlState {
  std::string text;       // shown text: entry and string values as formatted, captions
  bool enabled = true;
  bool visible = true;
  // check 1/0; option: radio 1.. (0 none); list, drop list, combo: highlighted
  // row 1.. (0 none); sheet: tab 1..; progress: value
  int64_t value = 0;
  std::vector<ListRow> rows;
  Rect rect;
  // paged list: where its page lies, 0..kThumbRange (event.h)
  int64_t thumb = 0;
};

// What changed, for update calls.
namespace changed {
enum : unsigned {
  Text = 1, Enabled = 2, Visible = 4, Value = 8, Rows = 16, Rect = 32, Thumb = 64,
  Title = 0x100, Timer = 0x200, Status = 0x400, Icon = 0x800, Cursor = 0x1000,
  All = ~0u,
};
}  // namespace changed

struct WindowState {
  std::string title;
  int timerPeriod = 0;                // hundredths of a second; 0 none
  std::vector<std::string> status;    // one text per status zone
  std::string iconFile, cursorFile;
  std::map<int, ControlState> controls;  // by control number
};

// Where a window is, as the settings file keeps it.
struct Placement {
  int x = 0, y = 0, w = 0, h = 0;  // dialog units
  bool maximized = false, minimized = false;
};

}  // namespace rt::ui
