#include "generator/shell/file_managers.h"

#include "generator/store/registry.h"

#include <deque>
#include <stdexcept>
#include <string>

namespace mvek {

namespace {
// Built once, in declaration order; a deque keeps the managers in place.
// They live to the end of the process: shut-down closes their files, and
// destroying them among the other statics at exit would reach the
// runtime's error state after it is gone.
std::deque<rt::FileManager>& managers() {
  static auto* all = [] {
    auto* m = new std::deque<rt::FileManager>;
    for (const auto& f : declaredFiles()) m->emplace_back(*f.layout, f.record, f.driver, f.diskName);
    return m;
  }();
  return *all;
}
}  // namespace

rt::FileManager& fileManager(std::string_view label) {
  const DeclaredFile* f = findDeclaredFile(label);
  if (!f) throw std::invalid_argument("no declared file " + std::string(label));
  return managers()[size_t(f - declaredFiles().data())];
}

void registerFileManagers() {
  const auto& files = declaredFiles();
  for (size_t i = 0; i < files.size(); ++i)
    if (files[i].managed) rt::registerFile(managers()[i]);
}

}  // namespace mvek
