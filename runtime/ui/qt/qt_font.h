// Fonts of window descriptions and their Qt counterparts.
#pragma once

#include "runtime/ui/description.h"

#include <QFont>

namespace rt::ui::qt {

// The description's font over `base`: what it leaves at its default
// (empty typeface, size 0) stays as in base. The colour is not a font
// property in Qt; callers set it on the palette.
QFont toQFont(const Font& f, const QFont& base);
// The chosen font back, keeping `colour` (font dialogs have no colour).
Font fromQFont(const QFont& f, Colour colour);

}  // namespace rt::ui::qt
