// Pictures the window descriptions name by file: toolbar and button icons,
// list row icons, cursors, wallpapers and images.
//
// The programs name icon files of the old desktop ("VCRFIRST.ICO",
// "~Order.ico"); we ship none of them. A file that exists on disk is used as
// it is; a known name without a file gets our own artwork, drawn here; the
// table of known names lives in icons.cpp and nowhere else.
#pragma once

#include <QCursor>
#include <QIcon>
#include <QPixmap>

#include <string_view>
#include <vector>

namespace rt::ui::qt {

// The icon for a file name (any case, with or without a leading '~'). A null
// icon when the name is neither a file nor a known name.
QIcon iconFor(std::string_view file);
// True when the name has artwork of its own here (no file needed).
bool knownIcon(std::string_view file);
// Every name the table knows, as written in the table.
std::vector<std::string_view> knownIconNames();

// An image to show (GIF, BMP, PNG, ...) or a wallpaper: the file when it can
// be read, else the artwork for a known name, else a null pixmap.
QPixmap pictureFor(std::string_view file);

// The icon windows show when the program names none: a plain window.
QIcon defaultWindowIcon();

// The cursor for a cursor file name; the arrow for names we do not know.
QCursor cursorFor(std::string_view file);

}  // namespace rt::ui::qt
