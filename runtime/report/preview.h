// The print preview of a report's pages, as a procedure calls it: the call
// returns when the preview is closed, and other windows stay live meanwhile.
//
// On the desktop the preview window shows the pages (page by page, zoom)
// and prints them on the printer chosen in Print Setup; a desktop program
// enables it with installDesktopPreview() (qt/desktop_preview.h). Elsewhere
// an installed previewer takes the pages: the command line writes them to a
// PDF file, tests keep them. With neither the pages are dropped.
#pragma once

#include "runtime/report/page.h"

#include <functional>

namespace rt::report {

using Previewer = std::function<void(const Document&)>;

// Takes precedence over the desktop's window; empty removes it.
void setPreviewer(Previewer p);

// The desktop's window; false when it cannot show the pages (another
// backend is in use).
using DesktopPreview = std::function<bool(Document&)>;
void setDesktopPreview(DesktopPreview p);

void previewReport(Document pages);

}  // namespace rt::report
