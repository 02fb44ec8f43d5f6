// Checks shared by the drivers that keep a description of the layout with
// the data (native files, server tables): a stored layout read back must
// match the declared one before the file may be used.
#pragma once

#include "runtime/data/layout.h"

#include <string>

namespace rt {

// Same bytes and the same keys: names may differ, the bytes may not. On a
// difference, `why` says which ("field 3 (Amount) differs").
bool sameLayout(const Layout& stored, const Layout& declared, std::string& why);

// The field type a stored description names (fieldTypeName's inverse);
// false for a name that is none.
bool fieldTypeNamed(const std::string& name, FieldType& out);

}  // namespace rt
