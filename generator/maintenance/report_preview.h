// The print preview of a report's pages, as a procedure calls it: the call
// returns when the preview is closed, and other windows stay live meanwhile.
//
// On the desktop the preview window shows the pages (page by page, zoom)
// and prints them on the printer chosen in Print Setup. Elsewhere an
// installed previewer takes the pages: the command line writes them to a
// PDF file, tests keep them. With neither the pages are dropped.
#pragma once

#include "runtime/report/page.h"

#include <functional>

namespace mvek {

using Previewer = std::function<void(const rt::report::Document&)>;

// Takes precedence over the desktop's window; empty removes it.
void setPreviewer(Previewer p);

void previewReport(rt::report::Document pages);

}  // namespace mvek
