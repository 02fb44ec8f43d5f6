// The desktop's help viewer: a window of its own showing the help page.
#pragma once

#include <string>

namespace mvek {

// Shows `page` scrolled to `anchor` in the viewer window (opened on first
// use, raised afterwards).
void helpViewerWindow(const std::string& page, const std::string& anchor);

}  // namespace mvek
