// Turning a font dialog choice into the FONT attribute text a spec stores,
// for the editor's five font buttons and the defaults window's five.
//
//   lookupFont("Choose the detail band font", RM.DtlFont, RM.DtlFontSize);
//   // RM.DtlFont == "FONT('Arial',10,,FONT:bold,CHARSET:ANSI)", RM.DtlFontSize == 10
//
// The dialog opens with the last choice of the program run (fontWork,
// shared by every window), and leaves its choice there.
#pragma once

#include "generator/specs/model.h"
#include "runtime/ui/description.h"

#include <string>
#include <string_view>

namespace mvek {

// Style values of the work value: one weight or one effect alone names
// itself; any other value, a combination included, is "FONT:regular".
inline constexpr int kStyleThin = 100, kStyleRegular = 400, kStyleBold = 700, kStyleItalic = 4096,
                     kStyleUnderline = 8192, kStyleStrikeout = 16384;
std::string fontStyleText(int style);
// FONT('typeface',size,,style,CHARSET:ANSI); the colour is not part of it.
std::string fontText(const FontWork& w);

// The work values and the dialog's font, both ways. A normal weight adds
// nothing to the style value, so italic alone is 4096.
rt::ui::Font dialogFont(const FontWork& w);
FontWork workFrom(const rt::ui::Font& f);

// Shows the font dialog under `title`; on OK keeps the choice in fontWork,
// stores the FONT text (cut at 60 characters) in `font` and the size in
// `size`. A cancelled dialog changes neither.
void lookupFont(std::string_view title, rt::String<60>& font, rt::Decimal<3>& size);

}  // namespace mvek
