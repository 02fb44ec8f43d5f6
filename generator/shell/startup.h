// Start-up and shut-down of mvek around its frame (or a command-line job).
//
// Start-up: the runtime (the backend in use), the help file, the error
// manager, one file manager per declared file in declaration order, the
// settings file "mvek.INI", the drag setting. Shut-down, in reverse: the
// settings update, the drag setting back on if it was on, then the settings
// file, the file managers and the error manager closed.
#pragma once

#include "generator/shell/drag_setting.h"

#include <functional>
#include <string>

namespace mvek {

//
// The runtime is started first (the backend is in place and the first
// runtime thread runs); the services live on that thread for as long as
// its procedure runs:
//
//   rt::ui::run(withServices(Main), kProcedureStack);
class Services {
 public:
  Services();   // start-up steps 2 to 6
  ~Services();  // shut-down
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

 private:
  DragRule drag_;
};

// `main` between start-up and shut-down.
std::function<void()> withServices(std::function<void()> main);

// The directory the program runs from (where mvek.html and mvek.INI live).
std::string programDirectory();

}  // namespace mvek
