// The print preview on the desktop backend: previewReport() then opens the
// preview window over the frame, printing on the backend's printer.
#pragma once

namespace rt::report {

void installDesktopPreview();

}  // namespace rt::report
