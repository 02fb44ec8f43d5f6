/*
 * Hands report pages to the installed previewer or, without one, to the desktop's; each is kept in
 * a function-local static.
 */
#include "runtime/report/preview.h"

#include <utility>

namespace rt::report {

namespace {
Previewer& installed() {
  static Previewer p;
  return p;
}
DesktopPreview& desktop() {
  static DesktopPreview p;
  return p;
}
}  // namespace

void setPreviewer(Previewer p) { installed() = std::move(p); }
void setDesktopPreview(DesktopPreview p) { desktop() = std::move(p); }

void previewReport(Document pages) {
  if (installed()) {
    installed()(pages);
    return;
  }
  // The desktop function may change or empty pages, which is this call's own copy.
  if (desktop()) desktop()(pages);
}

}  // namespace rt::report
