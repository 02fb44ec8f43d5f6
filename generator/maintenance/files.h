// The relation manager of each maintained file. The metafiles and the DDF
// files have no relations between them (the windows enforce nothing beyond
// each file's keys), so each manager is just its file's manager, shared by
// every browse and form of that file.
#pragma once

#include "runtime/app/relation_manager.h"

#include <string_view>

namespace mvek {

// By file label ("DbFiles", "FieldDDF", any case); throws
// std::invalid_argument for a label that is not declared.
rt::RelationManager& relationManager(std::string_view label);

}  // namespace mvek
