// The native driver's files: the DriverFile of an open native file and the
// engine that creates and opens them (driver.h's nativeEngine()).
//
//   NativeDb* d = nativeDbOf(file);   // nullptr when not a native file
#pragma once

#include "runtime/files/file.h"
#include "runtime/files/native/connection.h"

namespace rt::native {

// The connection an open native File works on, or nullptr.
NativeDb* nativeDbOf(File& f);

}  // namespace rt::native
