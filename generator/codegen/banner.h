// The comment block that opens the first generated file: the main file and
// description, today's date and time, the author, one line per total level
// and the generator's notice.
#pragma once

#include "generator/codegen/emit.h"

namespace mvek {

// Where comments on generated programs go; a setting of this build.
inline constexpr const char* kContactAddress = "vek-support@example.org";

void writeBanner(Emit& e);

}  // namespace mvek
