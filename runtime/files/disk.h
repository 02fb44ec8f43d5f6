// Creating and opening an engine's disk file under the sharing rules
// (sharing.h). Failures are recorded in the File.
#pragma once

#include "runtime/files/file.h"
#include "runtime/files/sharing.h"

#include <sys/stat.h>

#include <string>

namespace rt::disk {

// Replaces the file by an empty one; refused while anyone has it open. The
// file is left closed.
bool createEmpty(File& f, const std::string& path);

// Takes the file with the sharing of `mode` into `lock`; `st` receives the
// file's status.
bool open(File& f, const std::string& path, int mode, share::Lock& lock, struct stat& st);

}  // namespace rt::disk
