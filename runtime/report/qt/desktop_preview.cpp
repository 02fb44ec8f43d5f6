// The desktop's print preview: the report runtime's preview window over the
// frame, printing on the backend's printer. The calling runtime thread
// waits for the window to close the way it waits for a message box, so the
// frame and the other windows stay live.
#include "runtime/report/qt/desktop_preview.h"

#include "runtime/report/preview.h"
#include "runtime/report/qt/preview.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/qt/qt_backend.h"

#include <QMainWindow>
#include <QPointer>

namespace rt::report {

namespace {
bool previewOnDesktop(Document& pages) {
  rt::ui::qt::QtBackend* desktop = rt::ui::qt::desktop();
  if (!desktop) return false;
  // Ending the thread (the frame closing) unwinds through the wait: the
  // window goes with it.
  struct CloseOnExit {
    QPointer<PreviewWindow> w;
    ~CloseOnExit() {
      if (w) w->deleteLater();
    }
  } open;
  rt::ui::waitForClose([&](std::function<void()> closed) {
    auto* preview = new PreviewWindow(std::move(pages), &desktop->printer(), desktop->frameWindow());
    preview->setWindowTitle("Print Preview");
    preview->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(preview, &QDialog::finished, closed);
    QObject::connect(preview, &QObject::destroyed, closed);
    open.w = preview;
    preview->show();
  });
  return true;
}
}  // namespace

void installDesktopPreview() { setDesktopPreview(previewOnDesktop); }

}  // namespace rt::report
