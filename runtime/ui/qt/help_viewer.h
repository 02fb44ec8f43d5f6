// The desktop's help viewer: a window of its own showing a program's help
// page (runtime/app/help_page.h):
//
//   rt::setHelpPageViewer([](const std::string& page, const std::string& anchor) {
//     rt::ui::qt::showHelpWindow(page, anchor, "invoice Help");
//   });
#pragma once

#include <string>

namespace rt::ui::qt {

// Shows `page` scrolled to `anchor` in the viewer window titled `title`
// (opened on first use, raised afterwards).
void showHelpWindow(const std::string& page, const std::string& anchor, const std::string& title);

}  // namespace rt::ui::qt
