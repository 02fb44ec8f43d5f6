/*
 * Makes a file's relation manager on first request and keeps it under the file manager's address,
 * so later calls return the same object.
 */
#include "generator/maintenance/files.h"

#include "generator/shell/file_managers.h"

#include <map>
#include <memory>
#include <string>

namespace mvek {

rt::RelationManager& relationManager(std::string_view label) {
  static std::map<const rt::FileManager*, std::unique_ptr<rt::RelationManager>> all;
  rt::FileManager& fm = fileManager(label);
  auto& rm = all[&fm];
  if (!rm) rm = std::make_unique<rt::RelationManager>(fm);
  return *rm;
}

}  // namespace mvek
