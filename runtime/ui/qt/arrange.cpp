/*
 * Computes rectangles and growth rules for a window's controls, in dialog units and without
 * touching a widget. It works in two passes over the description tree: contentSize() and natural()
 * call each other to measure from the leaves up, then place(), put() and inside() assign
 * rectangles from the body down. Both passes split a container's children with rows(), so they
 * agree on which controls share a line. The results collect in out_ by control number, and
 * Arranged::at() later applies a concrete growth to them without a new layout.
 */
#include "runtime/ui/qt/arrange.h"

#include <algorithm>

namespace rt::ui::qt {
namespace {

constexpr int kMargin = 6;     // around the body
constexpr int kGap = 4;        // between rows and between a prompt and its field
constexpr int kBoxSide = 6;    // inside groups and options
constexpr int kBoxTop = 13;
constexpr int kBoxBottom = 6;
constexpr int kSheetSide = 6;  // inside a sheet, below its tab bar
constexpr int kSheetTop = 18;
constexpr int kSheetBottom = 6;

// A control described at exactly (0, 0) counts as having no position and joins the flow.
bool positioned(const ControlDesc& c) { return c.rect.x != 0 || c.rect.y != 0; }

bool isBox(ControlKind k) { return k == ControlKind::Group || k == ControlKind::Option; }

bool fillsWidth(ControlKind k) {
  switch (k) {
    case ControlKind::List: case ControlKind::Sheet: case ControlKind::Group:
    case ControlKind::Option: case ControlKind::Line: case ControlKind::Progress:
      return true;
    default:
      return false;
  }
}

bool isField(ControlKind k) {
  switch (k) {
    case ControlKind::String: case ControlKind::Entry: case ControlKind::DropList:
    case ControlKind::Combo: case ControlKind::List: case ControlKind::Progress:
    case ControlKind::Check:
      return true;
    default:
      return false;
  }
}

bool holdsList(const ControlDesc& c) {
  if (c.kind == ControlKind::List) return true;
  if (positioned(c)) return false;
  return std::any_of(c.children.begin(), c.children.end(), holdsList);
}

struct Size {
  int w = 0, h = 0;
};

// The member order differs from Arranged, which lists growW before growH; both are filled by
// position, so swapping them compiles and silently turns height growth into width growth.
struct Flags {
  bool moveY = false, growH = false, growW = false;
};

// Good for one run(): the result is moved out at the end. The measure is held by reference and has
// to outlive the object.
class Arranger {
 public:
  explicit Arranger(const MeasureText& m) : measure_(m) {}

  Arrangement run(const WindowDesc& d) {
    Size content = contentSize(d.controls);
    // A described width of 200 leaves 188 between the margins; content that needs more than that
    // wins.
    int avail = std::max(content.w, d.rect.w - 2 * kMargin);
    place(d.controls, kMargin, kMargin, avail, Flags{false, true, true});
    int right = 0, bottom = 0;
    // Taken over the finished rectangles, so positioned controls outside the flow enlarge the body
    // too.
    for (const auto& [n, a] : out_.controls) {
      right = std::max(right, a.rect.x + a.rect.w);
      bottom = std::max(bottom, a.rect.y + a.rect.h);
    }
    out_.width = right + kMargin;
    out_.height = bottom + kMargin;
    return std::move(out_);
  }

 private:
  int text(const std::string& t) const { return measure_(withoutMnemonic(t)); }

  // The natural size of one control, its children included.
  Size natural(const ControlDesc& c) const {
    Size s = kindSize(c);
    if (c.rect.w > 0) s.w = c.rect.w;
    if (c.rect.h > 0) s.h = c.rect.h;
    return s;
  }

  Size kindSize(const ControlDesc& c) const {
    const int chars = c.picture.width();
    switch (c.kind) {
      case ControlKind::Prompt:
        return {text(c.text), 10};
      case ControlKind::String:
        return {std::max({text(c.text), chars * 4, 20}), 10};
      case ControlKind::Entry:
        // A picture 20 characters wide gives 20 * 4 + 8 = 88 units; from 58 characters on the
        // width stays at 240.
        return {chars > 0 ? std::clamp(chars * 4 + 8, 24, 240) : 80, 12};
      case ControlKind::Button: {
        bool icon = !c.iconFile.empty();
        if (c.text.empty()) return {icon ? 24 : 50, icon ? 18 : 14};
        return {std::max(text(c.text) + (icon ? 30 : 16), 50), icon ? 18 : 14};
      }
      case ControlKind::Check:
      case ControlKind::Radio:
        return {text(c.text) + 16, 10};
      case ControlKind::DropList:
      case ControlKind::Combo: {
        int w = std::max(chars * 4, 36);
        for (const auto& it : c.items) w = std::max(w, text(it));
        return {std::min(w + 24, 240), 14};
      }
      case ControlKind::List: {
        int w = 0;
        for (const auto& col : c.columns) w += col.width;
        return {w > 0 ? std::max(w + 12, 80) : 160, 100};
      }
      case ControlKind::Image:
        return {80, 60};
      case ControlKind::Line:
        return {100, 2};
      case ControlKind::Box:
        return {60, 40};
      case ControlKind::Progress:
        return {150, 10};
      case ControlKind::Group:
      case ControlKind::Option: {
        // Content of 100 by 30 becomes a box of 112 by 49, or wider if the title needs it.
        Size in = contentSize(c.children);
        int title = text(c.text) + 2 * kBoxSide;
        return {std::max(in.w + 2 * kBoxSide, title), in.h + kBoxTop + kBoxBottom};
      }
      case ControlKind::Sheet: {
        // The tabs share one area, so the sheet takes the widest and the tallest page, which may
        // be different ones, and at least the summed width of its tab titles.
        Size in;
        int tabs = 0;
        for (const auto& t : c.children) {
          Size s = contentSize(t.children);
          in.w = std::max(in.w, s.w);
          in.h = std::max(in.h, s.h);
          tabs += text(t.text) + 12;
        }
        return {std::max(in.w + 2 * kSheetSide, tabs), in.h + kSheetTop + kSheetBottom};
      }
      default:
        return {0, 0};
    }
  }

  struct Row {
    enum Kind { Single, Pair, Buttons } kind = Single;
    std::vector<const ControlDesc*> items;
  };

  // The rows hold pointers into cs, which must stay unchanged while they are in use. A positioned
  // control is skipped without ending a run of buttons, but one standing between a prompt and its
  // field keeps the two from pairing.
  static std::vector<Row> rows(const std::vector<ControlDesc>& cs) {
    std::vector<Row> out;
    for (size_t i = 0; i < cs.size(); ++i) {
      const ControlDesc& c = cs[i];
      if (positioned(c)) continue;
      if (c.kind == ControlKind::Prompt && i + 1 < cs.size() && !positioned(cs[i + 1]) &&
          isField(cs[i + 1].kind)) {
        out.push_back({Row::Pair, {&c, &cs[i + 1]}});
        ++i;
      } else if (c.kind == ControlKind::Button) {
        if (out.empty() || out.back().kind != Row::Buttons) out.push_back({Row::Buttons, {}});
        out.back().items.push_back(&c);
      } else {
        out.push_back({Row::Single, {&c}});
      }
    }
    return out;
  }

  // Prompts 20 and 64 units wide give 64, so with the body margin both fields start at 6 + 64 + 4
  // = 74. Without pairs the column is 0.
  int promptColumn(const std::vector<Row>& rs) const {
    int w = 0;
    for (const auto& r : rs)
      if (r.kind == Row::Pair) w = std::max(w, natural(*r.items[0]).w);
    return w;
  }

  // The flow's natural size (positioned children do not take part).
  Size contentSize(const std::vector<ControlDesc>& cs) const {
    auto rs = rows(cs);
    int col = promptColumn(rs);
    Size s;
    for (const auto& r : rs) {
      Size row;
      if (r.kind == Row::Pair) {
        Size f = natural(*r.items[1]);
        row = {col + kGap + f.w, std::max(natural(*r.items[0]).h, f.h)};
      } else {
        for (const auto* c : r.items) {
          Size n = natural(*c);
          row.w += (row.w ? kGap : 0) + n.w;
          row.h = std::max(row.h, n.h);
        }
      }
      s.w = std::max(s.w, row.w);
      // The gap is added before every row but the first, as s.h is still 0 there.
      s.h += (s.h ? kGap : 0) + row.h;
    }
    return s;
  }

  void put(const ControlDesc& c, Rect r, bool moveX, const Flags& f, bool growH) {
    out_.controls[c.number] = Arranged{r, moveX, f.moveY, fillsWidth(c.kind) && f.growW, growH};
    // Children may widen only if this control itself does; otherwise they would grow out of a box
    // of fixed width.
    inside(c, r, Flags{f.moveY, growH, fillsWidth(c.kind) && f.growW});
  }

  // The children of a container, once the container's rectangle is known.
  void inside(const ControlDesc& c, const Rect& r, const Flags& f) {
    if (isBox(c.kind)) {
      place(c.children, r.x + kBoxSide, r.y + kBoxTop, r.w - 2 * kBoxSide, f);
    } else if (c.kind == ControlKind::Sheet) {
      // Every page starts at the same origin since one tab shows at a time. The tab itself is
      // recorded with the sheet's rectangle.
      for (const auto& t : c.children) {
        out_.controls[t.number] = Arranged{r, false, f.moveY, f.growW, f.growH};
        place(t.children, r.x + kSheetSide, r.y + kSheetTop, r.w - 2 * kSheetSide, f);
      }
    }
  }

  void place(const std::vector<ControlDesc>& cs, int x, int y, int avail, const Flags& f) {
    // Positioned controls keep their place; their children may still flow.
    for (const auto& c : cs) {
      if (!positioned(c)) continue;
      Size n = natural(c);
      // The position is in window body coordinates even for a child of a container. The default
      // flags keep the control and its children fixed when the window grows.
      Rect r{c.rect.x, c.rect.y, n.w, n.h};
      out_.controls[c.number] = Arranged{r};
      inside(c, r, Flags{});
    }
    auto rs = rows(cs);
    int col = promptColumn(rs);
    // One row at most takes the extra height. If two did, each would add the full growth and the
    // second would run past the container.
    int stretch = -1;
    for (size_t i = 0; i < rs.size() && stretch < 0; ++i)
      if (rs[i].kind != Row::Buttons)
        for (const auto* c : rs[i].items)
          if (holdsList(*c)) stretch = int(i);
    int top = y;
    for (size_t i = 0; i < rs.size(); ++i) {
      const Row& r = rs[i];
      // Rows below the stretching one move down by the growth; when the container itself moves,
      // its rows move with it.
      Flags rf{f.moveY || (f.growH && stretch >= 0 && int(i) > stretch), f.growH && int(i) == stretch,
               f.growW};
      int h = 0;
      if (r.kind == Row::Pair) {
        const ControlDesc& p = *r.items[0];
        const ControlDesc& fld = *r.items[1];
        Size ps = natural(p), fs = natural(fld);
        if (fillsWidth(fld.kind)) fs.w = std::max(fs.w, avail - col - kGap);
        h = std::max(ps.h, fs.h);
        // The prompt sits level with the field's text.
        put(p, Rect{x, top + (fs.h > ps.h ? (fs.h - ps.h) / 2 : 0), ps.w, ps.h}, false,
            Flags{rf.moveY, false, false}, false);
        put(fld, Rect{x + col + kGap, top, fs.w, fs.h}, false, Flags{rf.moveY, rf.growH, rf.growW},
            rf.growH && holdsList(fld));
      } else if (r.kind == Row::Buttons) {
        int w = 0;
        for (const auto* c : r.items) {
          Size n = natural(*c);
          w += (w ? kGap : 0) + n.w;
          h = std::max(h, n.h);
        }
        // With 156 units available, two buttons of 50 and a gap of 4 start at 6 + 52 = 58 and end
        // at 162. A row too wide for the container starts at its left edge.
        int bx = x + std::max(0, avail - w);
        for (const auto* c : r.items) {
          Size n = natural(*c);
          // One height for the row unless the description gives its own.
          if (c->rect.h <= 0) n.h = h;
          // Buttons follow the right edge only where the container widens; in a fixed box they
          // stay put.
          put(*c, Rect{bx, top, n.w, n.h}, f.growW, Flags{rf.moveY, false, false}, false);
          bx += n.w + kGap;
        }
      } else {
        const ControlDesc& c = *r.items[0];
        Size n = natural(c);
        if (fillsWidth(c.kind)) n.w = std::max(n.w, avail);
        h = n.h;
        put(c, Rect{x, top, n.w, n.h}, false, rf, rf.growH && holdsList(c));
      }
      top += h + kGap;
    }
  }

  const MeasureText& measure_;
  Arrangement out_;
};

}  // namespace

Rect Arranged::at(int dw, int dh) const {
  // A body smaller than its natural size does not shrink the controls; they keep their natural
  // rectangles and may be cut off.
  dw = std::max(dw, 0);
  dh = std::max(dh, 0);
  return Rect{rect.x + (moveX ? dw : 0), rect.y + (moveY ? dh : 0), rect.w + (growW ? dw : 0),
              rect.h + (growH ? dh : 0)};
}

Arrangement arrange(const WindowDesc& desc, const MeasureText& measure) {
  return Arranger(measure).run(desc);
}

std::string withoutMnemonic(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      // The second '&' is skipped along with the first, so "A && B" gives "A & B"; a single '&' at
      // the end is dropped.
      if (i + 1 < text.size() && text[i + 1] == '&') out += '&', ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

}  // namespace rt::ui::qt
