// The desktop's print preview: the report runtime's preview window over the
// frame, printing on the backend's printer. The calling runtime thread
// waits for the window to close the way it waits for a message box, so the
// frame and the other windows stay live.
#include "runtime/report/qt/desktop_preview.h"

#include "runtime/report/preview.h"
#include "runtime/report/qt/preview.h"
#include "runtime/ui/backend.h"
#include "runtime/ui/qt/qt_backend.h"
#include "runtime/ui/scheduler.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>

namespace rt::report {

namespace {
bool previewOnDesktop(Document& pages) {
  auto* desktop = dynamic_cast<rt::ui::qt::QtBackend*>(rt::ui::backend());
  if (!desktop) return false;
  auto* preview = new PreviewWindow(std::move(pages), &desktop->printer(), desktop->frameWindow());
  preview->setWindowTitle("Print Preview");
  preview->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<PreviewWindow> alive(preview);
  auto closed = std::make_shared<bool>(false);
  rt::ui::ThreadId me = rt::ui::thisThread();
  QObject::connect(preview, &QDialog::finished, [closed, me] {
    *closed = true;
    rt::ui::detail::wake(me);
  });
  QObject::connect(preview, &QObject::destroyed, [closed, me] {
    *closed = true;
    rt::ui::detail::wake(me);
  });
  preview->show();
  // Ending the thread (the frame closing) unwinds through here: the
  // window goes with it.
  struct CloseOnExit {
    QPointer<PreviewWindow>& w;
    ~CloseOnExit() {
      if (w) w->deleteLater();
    }
  } guard{alive};
  rt::ui::detail::waitUntil([closed] { return *closed; });
  return true;
}
}  // namespace

void installDesktopPreview() { setDesktopPreview(previewOnDesktop); }

}  // namespace rt::report
