// Fuzz target: any bytes, split at the first NUL byte into the declarations
// and the statements of a report program, go through the reader without a
// crash, a leak or undefined behaviour. A source the language does not
// allow stops the reader with a located SourceError, which is fine; any
// other exception is a fault.
#include <cstddef>
#include <cstdint>

#include "generator/run/fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mvek::run::readAnyBytes(reinterpret_cast<const char*>(data), size);
  return 0;
}
