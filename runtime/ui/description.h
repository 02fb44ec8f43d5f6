// Window descriptions: what a window shows, as plain data.
//
// A procedure builds its window once, in builder style:
//
//   WindowDesc d("Enter Dictionary Path and File ID", WindowKind::MdiChild);
//   d.at(0, 0, 300, 180)
//    .add(ctl::prompt("Full path and file ID:").named("?PROMPT1").at(8, 8, 80, 10))
//    .add(ctl::entry("?TXDPATHANDFILEID", "@s80", path).at(90, 8, 200, 10))
//    .add(ctl::list("?DICTIONARYLIST").column("Path And File ID", 200).at(8, 24, 280, 100))
//    .add(ctl::button("?NEXTBUTTON", "Next").defaultButton().at(200, 150, 40, 14));
//
// Sizes and positions are in dialog units. Fields are public so a backend
// can read them; procedures use the chainable setters.
//
// Control numbers: a control given no number is numbered when its window is
// built: controls of the window body 1, 2, 3 ... in order of declaration
// (depth first through sheets, tabs, groups and options); menu items, named
// menus and toolbar controls -1, -2, -3 ... in order of declaration (menu
// bar first, then toolbar); separators, unnamed menu headings and the window
// list get no number. The frame's navigation buttons carry their fixed
// numbers 3001-3013 (ctl::navButton).
#pragma once

#include "runtime/core/picture.h"
#include "runtime/ui/binding.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rt::ui {

// Colour values as red + 256*green + 65536*blue; -1 is the default colour.
using Colour = int32_t;
constexpr Colour kDefaultColour = -1;

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Font {
  std::string typeface;      // "" = the default face
  int size = 0;              // points; 0 = default
  Colour colour = kDefaultColour;
  int weight = 400;          // 400 normal, 700 bold
  bool italic = false, underline = false, strikeout = false;
  friend bool operator==(const Font&, const Font&) = default;
};

// Key codes for alerted keys: a base key plus modifier bits. Letters and
// digits are their upper-case characters.
namespace key {
enum : int {
  Backspace = 8, Tab = 9, Enter = 13, Esc = 27, Space = 32,
  PageUp = 0x101, PageDown, End, Home, Left, Up, Right, Down, Insert, Delete,
  F1 = 0x111, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  MouseLeft = 0x201, MouseRight, MouseCenter, MouseLeft2, MouseRight2, MouseCenter2,
  Shift = 0x1000, Ctrl = 0x2000, Alt = 0x4000,
};
}  // namespace key

// The frame's navigation buttons and their fixed control numbers.
namespace nav {
enum : int {
  Insert = 3001, Change, Delete, Select, Bottom, Top, PageDown, PageUp, Down, Up, Locate,
  History, Help,
  First = Insert, Last = Help,
};
}  // namespace nav
inline bool isNavigation(int control) { return control >= nav::First && control <= nav::Last; }

// What a button or menu item does by itself, without the procedure. The
// backend performs these; only Close reaches the procedure, as a
// close-window event of the window.
enum class StdAction {
  None, Close, Cut, Copy, Paste, PrintSetup, Tile, Cascade, Arrange,
  Help,        // the help file at the window's help context
  HelpIndex, HelpSearch, HelpOnHelp,
};

enum class ControlKind {
  Prompt, String, Entry, Button, Check, Option, Radio, DropList, Combo, List, Sheet, Tab,
  Group, Image, Line, Box, Progress,
  Menu, Item, Separator, WindowList,  // menu bar contents
};
const char* controlKindName(ControlKind k);

enum class Align { Left, Right, Center };

struct ListColumn {
  std::string heading;
  int width = 0;        // dialog units
  Picture picture;      // how rowsFrom() formats the field; no picture: text as is
  Align align = Align::Left;
  std::string field;    // entry field ("FLDQ:Name") for rowsFrom(); may be empty
  // A heading over this column and the next ones of the same group
  // ("Paper" over " Width" and "Length"); "" for none.
  std::string group;
};

struct ControlDesc {
  ControlKind kind = ControlKind::Prompt;
  std::string name;          // "?OKBUTTON"; may be empty
  int number = 0;            // 0 until the window numbers it
  std::string text;          // caption, prompt text, tab heading, item text with '&'
  Rect rect;
  std::string tipText;
  std::string iconFile;
  std::string statusText;    // shown in status zone 1 while the pointer is on it
  std::optional<Font> textFont;
  bool hidden = false, disabled = false;
  std::vector<int> alertKeys;
  // A key that presses it (button, menu item) wherever the focus is in its
  // window, or in a child window of its frame when the child has no use
  // for the key; menus show it beside the item. 0 none.
  int hotKey = 0;
  // list: keys that press another control while the list has the focus
  // (Insert: the browse's "&Insert"); of several controls for one key, the
  // first one shown and enabled.
  std::vector<std::pair<int, std::string>> keyPresses;

  // entry, string, check, option, drop list, combo, progress
  Picture picture;
  Binding binding;
  bool isReadOnly = false;
  // button, item
  bool isDefault = false;
  bool isCancel = false;     // presses are not held back by a rejected entry
  StdAction action = StdAction::None;
  // check box: values stored for on and off; radio: value stored when chosen
  std::string onValue = "1", offValue = "0", radioValue;
  // list, drop list, combo
  std::vector<ListColumn> columns;
  std::vector<std::string> items;     // fixed rows of a drop list or combo
  std::vector<std::string> iconList;  // row icons; ListRow::icon 1 is the first
  bool isTree = false;
  bool isPaged = false;      // rows are a page of a larger set: see ListRow
  // progress
  int64_t rangeLo = 0, rangeHi = 100;
  // sheet (tabs), tab, group, option (radios), menu (items)
  std::vector<ControlDesc> children;

  ControlDesc& named(std::string n) { name = std::move(n); return *this; }
  ControlDesc& num(int n) { number = n; return *this; }
  ControlDesc& at(int x, int y, int w = 0, int h = 0) { rect = {x, y, w, h}; return *this; }
  ControlDesc& tip(std::string t) { tipText = std::move(t); return *this; }
  ControlDesc& icon(std::string f) { iconFile = std::move(f); return *this; }
  ControlDesc& msg(std::string m) { statusText = std::move(m); return *this; }
  ControlDesc& font(Font f) { textFont = std::move(f); return *this; }
  ControlDesc& hide() { hidden = true; return *this; }
  ControlDesc& disable() { disabled = true; return *this; }
  ControlDesc& alert(int k) { alertKeys.push_back(k); return *this; }
  ControlDesc& shortcut(int k) { hotKey = k; return *this; }
  ControlDesc& onKey(int k, std::string control) { keyPresses.emplace_back(k, std::move(control)); return *this; }
  ControlDesc& use(Binding b) { binding = b; return *this; }
  ControlDesc& pic(std::string_view spec) { picture = Picture(spec); return *this; }
  ControlDesc& readOnly() { isReadOnly = true; return *this; }
  ControlDesc& defaultButton() { isDefault = true; return *this; }
  ControlDesc& cancelButton() { isCancel = true; return *this; }
  ControlDesc& standard(StdAction a) { action = a; if (a == StdAction::Close) isCancel = true; return *this; }
  ControlDesc& values(std::string on, std::string off) { onValue = std::move(on); offValue = std::move(off); return *this; }
  ControlDesc& column(std::string heading, int width, std::string_view picture = {},
                      Align align = Align::Left, std::string field = {});
  ControlDesc& rows(std::vector<std::string> fixed) { items = std::move(fixed); return *this; }
  ControlDesc& icons(std::vector<std::string> files) { iconList = std::move(files); return *this; }
  ControlDesc& tree() { isTree = true; return *this; }
  ControlDesc& paged() { isPaged = true; return *this; }
  ControlDesc& range(int64_t lo, int64_t hi) { rangeLo = lo; rangeHi = hi; return *this; }
  ControlDesc& add(ControlDesc child) { children.push_back(std::move(child)); return *this; }
};

// Builders, one per kind.
namespace ctl {
ControlDesc prompt(std::string text);
ControlDesc string(std::string text);                                   // fixed text
ControlDesc string(std::string name, std::string_view picture, Binding value);  // shows a value
ControlDesc entry(std::string name, std::string_view picture, Binding value);
ControlDesc button(std::string name, std::string text);
ControlDesc check(std::string name, std::string text, Binding value);
ControlDesc option(std::string name, std::string text, Binding value);  // add radios
ControlDesc radio(std::string text, std::string value = {});            // value: text without '&'
ControlDesc dropList(std::string name, Binding value);                  // choose one of the rows
ControlDesc combo(std::string name, std::string_view picture, Binding value);  // type or choose
ControlDesc list(std::string name);
ControlDesc sheet(std::string name);                                    // add tabs
ControlDesc tab(std::string text);                                      // add the tab's controls
ControlDesc group(std::string text);
ControlDesc image(std::string file);
ControlDesc line();
ControlDesc box();
ControlDesc progress(std::string name, Binding value = {});
ControlDesc menu(std::string text, std::string name = {});             // add items
ControlDesc item(std::string text, std::string name);
ControlDesc separator();
ControlDesc windowList();                                               // the open child windows
// A navigation button with its fixed number, name ("?TOOLBAR:TOP"), tip and icon.
ControlDesc navButton(int number);
}  // namespace ctl

enum class WindowKind {
  Frame,        // the program's multiple-document frame; closing it ends the program
  MdiChild,     // a child window inside the frame
  Dialog,       // a window of its own with a dialog border
  Captionless,  // a window of its own without caption (splash, about)
};
const char* windowKindName(WindowKind k);

struct WindowDesc {
  std::string title;
  WindowKind kind = WindowKind::MdiChild;
  Rect rect;
  bool centred = true;        // until at() places it
  std::optional<Font> textFont;
  int timerPeriod = 0;        // hundredths of a second; 0 = no timer
  std::string iconFile, cursorFile, wallpaperFile;
  std::string helpContext;
  bool isResizable = false;
  int minW = 0, minH = 0;
  std::vector<int> alertKeys;
  std::vector<ControlDesc> controls;
  std::vector<ControlDesc> menuBar;   // menus
  std::vector<ControlDesc> toolbar;   // buttons (and other controls)
  std::vector<int> statusZones;       // widths in dialog units; -1 takes what is left

  WindowDesc() = default;
  explicit WindowDesc(std::string t, WindowKind k = WindowKind::MdiChild) : title(std::move(t)), kind(k) {}

  WindowDesc& at(int x, int y, int w, int h) { rect = {x, y, w, h}; centred = false; return *this; }
  WindowDesc& size(int w, int h) { rect.w = w; rect.h = h; return *this; }
  WindowDesc& font(Font f) { textFont = std::move(f); return *this; }
  WindowDesc& timer(int hundredths) { timerPeriod = hundredths; return *this; }
  WindowDesc& icon(std::string f) { iconFile = std::move(f); return *this; }
  WindowDesc& cursor(std::string f) { cursorFile = std::move(f); return *this; }
  WindowDesc& wallpaper(std::string f) { wallpaperFile = std::move(f); return *this; }
  WindowDesc& help(std::string context) { helpContext = std::move(context); return *this; }
  WindowDesc& resizable() { isResizable = true; return *this; }
  WindowDesc& minSize(int w, int h) { minW = w; minH = h; return *this; }
  WindowDesc& alert(int k) { alertKeys.push_back(k); return *this; }
  WindowDesc& add(ControlDesc c) { controls.push_back(std::move(c)); return *this; }
  WindowDesc& menu(ControlDesc m) { menuBar.push_back(std::move(m)); return *this; }
  WindowDesc& tool(ControlDesc c) { toolbar.push_back(std::move(c)); return *this; }
  WindowDesc& status(std::vector<int> widths) { statusZones = std::move(widths); return *this; }

  // Numbers every control that has none (see the top of this file).
  // Throws std::invalid_argument when two controls share a number.
  void numberControls();
  // Finds a control by name (case-insensitive, with or without the '?')
  // or number, anywhere in the body, menu bar or toolbar; nullptr if none.
  const ControlDesc* find(std::string_view name) const;
  const ControlDesc* find(int number) const;
  // The same, to change a control of a description built elsewhere (a
  // browse's buttons: their tips and icons).
  ControlDesc* find(std::string_view name) {
    return const_cast<ControlDesc*>(static_cast<const WindowDesc*>(this)->find(name));
  }
  // Calls f for every control, depth first (body, menu bar, toolbar).
  template <class F>
  void forEach(F&& f) const {
    for (auto* v : {&controls, &menuBar, &toolbar}) forEachIn(*v, f);
  }

 private:
  template <class F>
  static void forEachIn(const std::vector<ControlDesc>& v, F& f) {
    for (const auto& c : v) {
      f(c);
      forEachIn(c.children, f);
    }
  }
};

// Control names compare without regard to case or to a leading '?'.
bool sameName(std::string_view a, std::string_view b);

}  // namespace rt::ui
