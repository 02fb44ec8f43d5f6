// How every update form of the maintained files is built: one "General" tab
// with a prompt and an entry per edited field, OK, Cancel and Help below.
//
//   runForm("DbKeys", "UpdateDbKeys", "DbKeys",
//           formWindow("Update the DbKeys File", "UpdateDbKeys",
//                      {{"&No:", "?KEY:NO", "@n3", KEY.No}, ...}));
#pragma once

#include "runtime/ui/binding.h"
#include "runtime/ui/description.h"

#include <initializer_list>

namespace mvek {

struct FormEntry {
  const char* prompt;
  const char* control;
  const char* picture;  // the characters or digits the entry shows and takes
  rt::ui::Binding value;
};

rt::ui::WindowDesc formWindow(const char* title, const char* procedure, std::initializer_list<FormEntry> entries);

// Runs the form of the declared file `label`; `what` names the records in
// the titles: "Adding a DbFiles Record", "Changing a DbFiles Record".
void runForm(const char* label, const char* procedure, const char* what, rt::ui::WindowDesc d);

}  // namespace mvek
