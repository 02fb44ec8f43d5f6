// File dialog patterns as the procedures write them and as Qt reads them.
#pragma once

#include <QStringList>

#include <string_view>

namespace rt::ui::qt {

// "*.txd" stays one filter; pairs "TXD files|*.txd|All files|*.*" become
// "TXD files (*.txd)" and "All files (*.*)"; several patterns of one pair
// ("*.gif;*.bmp") are separated by spaces for Qt. Empty: no filters.
QStringList nameFilters(std::string_view patterns);

}  // namespace rt::ui::qt
