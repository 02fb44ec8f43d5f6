// One file manager per declared file (generator/store/registry.h), for the
// windows of the program: browses and forms use these, so every window of
// a file shares its File object and its program-wide record buffer.
#pragma once

#include "runtime/app/file_manager.h"

#include <string_view>

namespace mvek {

// The manager of a declared file by label ("DbFiles", "FileDDF", any case).
// Throws std::invalid_argument for a label that is not declared.
rt::FileManager& fileManager(std::string_view label);

// Start-up: registers every manager with the class library, in the order
// of the declarations.
void registerFileManagers();

}  // namespace mvek
