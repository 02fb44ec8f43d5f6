// The files mvek declares, in the order their file managers are registered
// at start-up. Each entry ties a layout to its program-wide record buffer and
// its disk name.
#pragma once

#include "runtime/data/layout.h"

#include <string>
#include <vector>

namespace mvek {

enum class StoreDriver {
  Native,   // the native keyed driver (.qzl files)
  Btrieve,  // the DDF files
};

struct DeclaredFile {
  const rt::Layout* layout;
  void* record;          // the global buffer, layout->size bytes
  std::string diskName;  // without a directory: opened in the working directory
  StoreDriver driver;
};

// DbMaster, DbFiles, DbFields, DDFDICT, DbKeys, DbKeyFields, FileDDF,
// IndexDDF, FieldDDF.
const std::vector<DeclaredFile>& declaredFiles();

// The declared file with this label (case-insensitive), or nullptr.
const DeclaredFile* findDeclaredFile(std::string_view label);

}  // namespace mvek
