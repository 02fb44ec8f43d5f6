#include "generator/maintenance/report_preview.h"

#include <utility>

namespace mvek {

// The desktop's preview window, where the build has the desktop backend
// (report_preview_qt.cpp): false when the backend in use is another.
bool previewOnDesktop(rt::report::Document& pages);

namespace {
Previewer& installed() {
  static Previewer p;
  return p;
}
}  // namespace

void setPreviewer(Previewer p) { installed() = std::move(p); }

void previewReport(rt::report::Document pages) {
  if (installed()) {
    installed()(pages);
    return;
  }
  previewOnDesktop(pages);
}

#ifndef MVEK_MAINTENANCE_DESKTOP
bool previewOnDesktop(rt::report::Document&) { return false; }
#endif

}  // namespace mvek
