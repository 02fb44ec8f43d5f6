#include "invoice/shell/procedures.h"

#include "invoice/shell/frame.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/request.h"

namespace inv {

void startProcedure(std::string_view name, size_t stack) { rt::startProcedure(name, stack, kFrameTitle); }

void runProcedure(std::string_view name) {
  if (const rt::Procedure* p = rt::findProcedure(name)) {
    rt::Procedure run = *p;  // the table may change while it runs
    run();
  } else {
    rt::takeRequest();  // as the procedure would have on opening
    rt::ui::message(rt::notAvailableText(name), kFrameTitle, rt::ui::Icon::Information);
  }
}

}  // namespace inv
