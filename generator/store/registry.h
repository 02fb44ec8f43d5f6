// The files mvek declares, in the order their file managers are registered
// at start-up. Each entry ties a layout to its program-wide record buffer and
// its disk name.
#pragma once

#include "runtime/data/layout.h"
#include "runtime/files/file.h"

#include <string>
#include <vector>

namespace mvek {

struct DeclaredFile {
  const rt::Layout* layout;
  void* record;          // the global buffer, layout->size bytes
  std::string diskName;  // without a directory: opened in the working directory
  rt::Driver driver;     // Native for the metafiles, Btrieve for the DDF files
  bool managed = true;   // false: no file manager (the generator defaults)
};

// DbMaster, DbFiles, DbFields, DDFDICT, DbKeys, DbKeyFields, FileDDF,
// IndexDDF, FieldDDF, VekMaster, VekDetail, VekHdgs, and last VekSetup,
// which the editor opens itself and no file manager serves.
const std::vector<DeclaredFile>& declaredFiles();

// The declared file with this label (case-insensitive), or nullptr.
const DeclaredFile* findDeclaredFile(std::string_view label);

}  // namespace mvek
