// The "MORVANE VEK" window as data: eight tabs over the spec header and
// lists, and the button row. The editor procedure (editor.cpp) fills the
// lists and reacts to the controls named here.
#pragma once

#include "generator/specs/model.h"
#include "runtime/ui/description.h"

namespace mvek {

inline constexpr const char* kEditorTitle = "MORVANE VEK";
inline constexpr const char* kEditorSheet = "?CurrentTab";

rt::ui::WindowDesc editorWindow(SpecModel& m);

}  // namespace mvek
