#include "generator/shell/startup.h"

#include "generator/shell/file_managers.h"
#include "generator/shell/help.h"
#include "runtime/app/command_line.h"
#include "runtime/app/error_manager.h"
#include "runtime/app/file_manager.h"
#include "runtime/app/program_files.h"
#include "runtime/app/settings.h"
#include "runtime/ui/backend.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace mvek {

std::string programDirectory() { return rt::programDirectory(); }

Services::Services() {
  if (!rt::ui::backend()) throw std::logic_error("mvek needs a backend before start-up");
  installHelp();
  rt::errorManager();
  registerFileManagers();
  // Nothing of mvek's own is stored in the settings file; opening a missing
  // file does not create it.
  rt::settings().open(rt::settingsFile("mvek", "mvek.INI"));
  rt::setPlacementKept(false);  // nor are the positions of mvek's windows
  drag_.atStart();
}

Services::~Services() {
  // The settings file is written at every change, so its update has
  // nothing left to do; no window placement of mvek is kept there.
  drag_.atExit();
  rt::settings().close();
  rt::shutDownFiles();
  // The error manager holds nothing that needs releasing.
}

std::function<void()> withServices(std::function<void()> main) {
  return [main = std::move(main)] {
    Services s;
    main();
  };
}

}  // namespace mvek
