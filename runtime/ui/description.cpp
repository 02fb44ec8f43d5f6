/*
 * Builds control descriptions and gives a finished window its control numbers and lookups. The ctl
 * functions return a ControlDesc by value, which callers extend with chained setters and nest as
 * children. numberControls then walks the body, menu bar and toolbar twice, first gathering the
 * numbers already given and then filling in the rest, so controls added afterwards stay at 0 until
 * it runs again. Both find functions search the same three trees and return a pointer into their
 * vectors, which adding controls can invalidate.
 */
#include "runtime/ui/description.h"

#include <cctype>
#include <set>
#include <stdexcept>

namespace rt::ui {

const char* controlKindName(ControlKind k) {
  switch (k) {
    case ControlKind::Prompt: return "Prompt";
    case ControlKind::String: return "String";
    case ControlKind::Entry: return "Entry";
    case ControlKind::Button: return "Button";
    case ControlKind::Check: return "Check";
    case ControlKind::Option: return "Option";
    case ControlKind::Radio: return "Radio";
    case ControlKind::DropList: return "DropList";
    case ControlKind::Combo: return "Combo";
    case ControlKind::List: return "List";
    case ControlKind::Sheet: return "Sheet";
    case ControlKind::Tab: return "Tab";
    case ControlKind::Group: return "Group";
    case ControlKind::Image: return "Image";
    case ControlKind::Line: return "Line";
    case ControlKind::Box: return "Box";
    case ControlKind::Progress: return "Progress";
    case ControlKind::Menu: return "Menu";
    case ControlKind::Item: return "Item";
    case ControlKind::Separator: return "Separator";
    case ControlKind::WindowList: return "WindowList";
  }
  // Reached only by a value that matches no enumerator. With no default case above, compilers can
  // warn when a new kind lacks a name.
  return "?";
}

const char* windowKindName(WindowKind k) {
  switch (k) {
    case WindowKind::Frame: return "Frame";
    case WindowKind::MdiChild: return "MdiChild";
    case WindowKind::Dialog: return "Dialog";
    case WindowKind::Captionless: return "Captionless";
  }
  return "?";
}

bool sameName(std::string_view a, std::string_view b) {
  if (!a.empty() && a[0] == '?') a.remove_prefix(1);
  if (!b.empty() && b[0] == '?') b.remove_prefix(1);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

ControlDesc& ControlDesc::column(std::string heading, int width, std::string_view pic, Align align,
                                 std::string field) {
  ListColumn c;
  c.heading = std::move(heading);
  c.width = width;
  // With no picture given, the column keeps its default Picture and its text is shown as it is.
  if (!pic.empty()) c.picture = Picture(pic);
  c.align = align;
  c.field = std::move(field);
  columns.push_back(std::move(c));
  return *this;
}

namespace ctl {
namespace {
// Shared start of the builders. The number stays 0, which marks the control as still to be
// numbered.
ControlDesc make(ControlKind k, std::string name, std::string text = {}) {
  ControlDesc d;
  d.kind = k;
  d.name = std::move(name);
  d.text = std::move(text);
  return d;
}
// Gives a caption as the user sees it: a single '&' is dropped and a doubled one becomes one, so
// "Save && E&xit" gives "Save & Exit". A lone '&' at the end is dropped too.
std::string withoutAmpersand(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&') {
      // The extra increment steps over the second '&' of the pair, which would otherwise be
      // examined again.
      if (i + 1 < s.size() && s[i + 1] == '&') out += '&', ++i;
      continue;
    }
    out += s[i];
  }
  return out;
}
}  // namespace

// Prompts start without a name, so a lookup by name passes over them until named() is used; they
// still receive a number.
ControlDesc prompt(std::string text) { return make(ControlKind::Prompt, {}, std::move(text)); }
ControlDesc string(std::string text) { return make(ControlKind::String, {}, std::move(text)); }
ControlDesc string(std::string name, std::string_view picture, Binding value) {
  auto d = make(ControlKind::String, std::move(name));
  if (!picture.empty()) d.picture = Picture(picture);
  d.binding = value;
  return d;
}
ControlDesc entry(std::string name, std::string_view picture, Binding value) {
  auto d = make(ControlKind::Entry, std::move(name));
  if (!picture.empty()) d.picture = Picture(picture);
  d.binding = value;
  return d;
}
ControlDesc button(std::string name, std::string text) {
  return make(ControlKind::Button, std::move(name), std::move(text));
}
ControlDesc check(std::string name, std::string text, Binding value) {
  auto d = make(ControlKind::Check, std::move(name), std::move(text));
  d.binding = value;
  return d;
}
ControlDesc option(std::string name, std::string text, Binding value) {
  auto d = make(ControlKind::Option, std::move(name), std::move(text));
  d.binding = value;
  return d;
}
ControlDesc radio(std::string text, std::string value) {
  auto d = make(ControlKind::Radio, {}, std::move(text));
  // Reads d.text because text has already been moved from. A radio made from "&Paper" with no
  // value stores "Paper".
  d.radioValue = value.empty() ? withoutAmpersand(d.text) : std::move(value);
  return d;
}
ControlDesc dropList(std::string name, Binding value) {
  auto d = make(ControlKind::DropList, std::move(name));
  d.binding = value;
  return d;
}
ControlDesc combo(std::string name, std::string_view picture, Binding value) {
  auto d = make(ControlKind::Combo, std::move(name));
  if (!picture.empty()) d.picture = Picture(picture);
  d.binding = value;
  return d;
}
ControlDesc list(std::string name) { return make(ControlKind::List, std::move(name)); }
ControlDesc sheet(std::string name) { return make(ControlKind::Sheet, std::move(name)); }
ControlDesc tab(std::string text) { return make(ControlKind::Tab, {}, std::move(text)); }
ControlDesc group(std::string text) { return make(ControlKind::Group, {}, std::move(text)); }
// The file name travels in the text member, not in iconFile.
ControlDesc image(std::string file) { return make(ControlKind::Image, {}, std::move(file)); }
ControlDesc line() { return make(ControlKind::Line, {}); }
ControlDesc box() { return make(ControlKind::Box, {}); }
ControlDesc progress(std::string name, Binding value) {
  auto d = make(ControlKind::Progress, std::move(name));
  d.binding = value;
  return d;
}
// The caption comes first here and in item, while make takes the name first, hence the swapped
// arguments.
ControlDesc menu(std::string text, std::string name) {
  return make(ControlKind::Menu, std::move(name), std::move(text));
}
ControlDesc item(std::string text, std::string name) {
  return make(ControlKind::Item, std::move(name), std::move(text));
}
ControlDesc separator() { return make(ControlKind::Separator, {}); }
ControlDesc windowList() { return make(ControlKind::WindowList, {}); }

ControlDesc navButton(int number) {
  struct Nav {
    const char* name;
    const char* tip;
    const char* icon;
  };
  // The rows must stay in the order of the nav enumerators, because the number is turned directly
  // into an index: 3006 minus 3001 is 5, the TOP row.
  static const Nav navs[] = {
      {"?TOOLBAR:INSERT", "Insert a New Record", "INSERT.ICO"},
      {"?TOOLBAR:CHANGE", "Edit This Record", "EDIT.ICO"},
      {"?TOOLBAR:DELETE", "Delete This Record", "DELETE.ICO"},
      {"?TOOLBAR:SELECT", "Select This Record", "MARK.ICO"},
      {"?TOOLBAR:BOTTOM", "Go to the Last Page", "VCRLAST.ICO"},
      {"?TOOLBAR:TOP", "Go to the First Page", "VCRFIRST.ICO"},
      {"?TOOLBAR:PAGEDOWN", "Go to the Next Page", "VCRNEXT.ICO"},
      {"?TOOLBAR:PAGEUP", "Go to the Prior Page", "VCRPRIOR.ICO"},
      {"?TOOLBAR:DOWN", "Go to the Next Record", "VCRDOWN.ICO"},
      {"?TOOLBAR:UP", "Go to the Prior Record", "VCRUP.ICO"},
      {"?TOOLBAR:LOCATE", "Locate record", "FIND.ICO"},
      {"?TOOLBAR:HISTORY", "Previous value", "DITTO.ICO"},
      {"?TOOLBAR:HELP", "Get Help", "HELP.ICO"},
  };
  // Must come before the lookup, as any other number would index outside the table.
  if (!isNavigation(number)) throw std::invalid_argument("not a navigation button number");
  const Nav& n = navs[number - nav::First];
  auto d = make(ControlKind::Button, n.name);
  // A number set here is kept by numberControls, which fills in only zeros.
  d.number = number;
  d.tipText = n.tip;
  d.iconFile = n.icon;
  return d;
}
}  // namespace ctl

namespace {

// Menu headings without a name, separators and the window list are not
// addressable, so they take no number.
bool numbered(const ControlDesc& c) {
  switch (c.kind) {
    case ControlKind::Separator:
    case ControlKind::WindowList: return false;
    case ControlKind::Menu: return !c.name.empty();
    default: return true;
  }
}

void collectUsed(const std::vector<ControlDesc>& v, std::set<int>& used) {
  for (const auto& c : v) {
    // Zero means not numbered yet, so many controls may share it. The set spans all three trees,
    // so a body control and a toolbar control with the same number also clash.
    if (c.number != 0 && !used.insert(c.number).second)
      throw std::invalid_argument("two controls share number " + std::to_string(c.number));
    collectUsed(c.children, used);
  }
}

// Numbers a parent before its children and carries next through the recursion. With given numbers
// 0, 2, 0 and a step of 1, the first control gets 1 and the third skips the used 2 and gets 3.
void assign(std::vector<ControlDesc>& v, std::set<int>& used, int& next, int step) {
  for (auto& c : v) {
    if (c.number == 0 && numbered(c)) {
      while (used.count(next)) next += step;
      c.number = next;
      used.insert(next);
      next += step;
    }
    // Runs even when the parent takes no number, so the items of an unnamed menu are still
    // numbered.
    assign(c.children, used, next, step);
  }
}

// Tests a control before its children and stops at the first match, so the earliest in declaration
// order wins.
template <class Pred>
const ControlDesc* findIn(const std::vector<ControlDesc>& v, Pred& p) {
  for (const auto& c : v) {
    if (p(c)) return &c;
    if (auto* r = findIn(c.children, p)) return r;
  }
  return nullptr;
}

}  // namespace

void WindowDesc::numberControls() {
  std::set<int> used;
  // All three trees are collected before any number is handed out. Otherwise an automatic number
  // could take one given further on, and a clash would be reported after some controls had already
  // changed.
  collectUsed(controls, used);
  collectUsed(menuBar, used);
  collectUsed(toolbar, used);
  int pos = 1, neg = -1;
  assign(controls, used, pos, 1);
  // The menu bar and toolbar share one counter: after menu numbers -1 to -3, the toolbar continues
  // at -4.
  assign(menuBar, used, neg, -1);
  assign(toolbar, used, neg, -1);
}

const ControlDesc* WindowDesc::find(std::string_view n) const {
  // Neither form names a control, so both end the search at once.
  if (n.empty() || n == "?") return nullptr;
  auto p = [&](const ControlDesc& c) { return !c.name.empty() && sameName(c.name, n); };
  for (auto* v : {&controls, &menuBar, &toolbar})
    if (auto* r = findIn(*v, p)) return r;
  return nullptr;
}

const ControlDesc* WindowDesc::find(int number) const {
  // Zero would otherwise match the first control without a number, such as a separator.
  if (number == 0) return nullptr;
  auto p = [&](const ControlDesc& c) { return c.number == number; };
  for (auto* v : {&controls, &menuBar, &toolbar})
    if (auto* r = findIn(*v, p)) return r;
  return nullptr;
}

}  // namespace rt::ui
