/*
 * Moves a font choice between three forms: the packed work value, the dialog's font and the FONT
 * attribute text. dialogFont splits the style number into a weight and three flags, and workFrom
 * joins them again. lookupFont runs the round trip on the shared fontWork, which stays untouched
 * unless the dialog is confirmed.
 */
#include "generator/specs/font_lookup.h"

#include "runtime/ui/dialogs.h"

namespace mvek {

namespace {
// Effects live above the weights; the weight is what is left below them.
constexpr int kEffects = kStyleItalic | kStyleUnderline | kStyleStrikeout;
}  // namespace

std::string fontStyleText(int style) {
  switch (style) {
    case kStyleThin: return "FONT:thin";
    case kStyleBold: return "FONT:bold";
    case kStyleItalic: return "FONT:italic";
    case kStyleUnderline: return "FONT:underline";
    case kStyleStrikeout: return "FONT:strikeout";
    default: return "FONT:regular";
  }
}

std::string fontText(const FontWork& w) {
  return "FONT('" + w.Typeface.str() + "'," + std::to_string(w.Size) + ",," + fontStyleText(w.Style) +
         ",CHARSET:ANSI)";
}

rt::ui::Font dialogFont(const FontWork& w) {
  rt::ui::Font f;
  f.typeface = w.Typeface.str();
  f.size = w.Size;
  f.colour = w.Colour;
  // Bold italic is 700 + 4096 = 4796; clearing the effect bits leaves 700. Nothing left means a
  // normal weight.
  const int weight = w.Style & ~kEffects;
  f.weight = weight == 0 ? kStyleRegular : weight;
  f.italic = (w.Style & kStyleItalic) != 0;
  f.underline = (w.Style & kStyleUnderline) != 0;
  f.strikeout = (w.Style & kStyleStrikeout) != 0;
  return f;
}

FontWork workFrom(const rt::ui::Font& f) {
  FontWork w;
  w.Typeface = f.typeface;
  w.Size = f.size;
  w.Colour = f.colour;
  // Keeping the 400 would make italic alone 4496, a value fontStyleText does not match.
  w.Style = (f.weight == kStyleRegular ? 0 : f.weight) | (f.italic ? kStyleItalic : 0) |
            (f.underline ? kStyleUnderline : 0) | (f.strikeout ? kStyleStrikeout : 0);
  return w;
}

void lookupFont(std::string_view title, rt::String<60>& font, rt::Decimal<3>& size) {
  rt::ui::Font f = dialogFont(fontWork);
  if (!rt::ui::chooseFont(f, title)) return;
  fontWork = workFrom(f);
  font = fontText(fontWork);
  size.trySet(rt::Dec(fontWork.Size));
}

}  // namespace mvek
