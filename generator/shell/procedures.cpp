/*
 * Starts procedures with mvek's stack size and frame title.
 */
#include "generator/shell/procedures.h"

#include "generator/shell/frame.h"

namespace mvek {

void startProcedure(std::string_view name) { rt::startProcedure(name, kProcedureStack, kFrameTitle); }

}  // namespace mvek
