// Creating and opening an engine's disk file under the sharing rules
// (sharing.h). Failures are recorded in the File.
//
// A file is created or replaced by building the new one under a temporary
// name in the same directory and renaming it over the name:
//
//   return disk::replace(f, path, [&](const std::string& tmp, int fd) {
//     return writeTheNewFile(f, tmp, fd);   // records its own failure in f
//   });
//
// So a symbolic link at the name is replaced by the new file and its target
// is never touched, and a failure part-way (a full disk, say) leaves the old
// file whole.
#pragma once

#include "runtime/files/file.h"
#include "runtime/files/sharing.h"

#include <sys/stat.h>

#include <functional>
#include <string>

namespace rt::disk {

// Makes the new file at `tmp` (it exists, empty, opened read-write as fd).
using Build = std::function<bool(const std::string& tmp, int fd)>;
// Looks at the regular file now at the name (held exclusively) and may refuse
// to replace it by recording a failure and returning false.
using Check = std::function<bool(const std::string& path)>;

// Replaces the file at path (or creates it) with what build makes. Refused
// while anyone has the old file open. The new file keeps the old one's
// permission bits. The file is left closed. With `wait`, the new file and
// its name are on the disk when it returns; without, they reach it at the
// system's pace, like any write, and a system crash may leave the old file.
bool replace(File& f, const std::string& path, const Build& build, const Check& check = {}, bool wait = true);

// Replaces the file by an empty one.
bool createEmpty(File& f, const std::string& path);

// Replaces the file by an empty one and opens it with the sharing of `mode`
// into `lock` in the same step: the new file is held before it takes the
// name, so nobody opens or replaces it in between. `st` receives the new
// file's status; `created` tells whether the file was made (on failure:
// only its open failed).
bool createOpen(File& f, const std::string& path, int mode, share::Lock& lock, struct stat& st, bool& created);

// Takes the file with the sharing of `mode` into `lock`; `st` receives the
// file's status.
bool open(File& f, const std::string& path, int mode, share::Lock& lock, struct stat& st);

// Renames the name (the file, or the link itself) to `path + "." + tag`, or
// `path + "." + tag + "-N"` when that is taken, never over another file.
// Returns the name it got, empty on failure (errno set).
std::string setAside(const std::string& path, const std::string& tag);

}  // namespace rt::disk
