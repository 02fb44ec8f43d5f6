// The desktop's drag setting, switched off for mvek's run (the runtime's
// rule, runtime/ui/drag_setting.h).
#pragma once

#include "runtime/ui/drag_setting.h"

namespace mvek {

using rt::ui::DragRule;
using rt::ui::DragSetting;
using rt::ui::dragSetting;
using rt::ui::MemoryDragSetting;
using rt::ui::useDragSetting;

}  // namespace mvek
