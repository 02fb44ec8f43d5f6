// Test helpers of the Btrieve engine: the field-definition layout of the
// DDF files, the engine plugged into the BTRIEVE driver for a test, and the
// strict structure check of a file on disk.
#pragma once

#include "runtime/files/btrieve/table.h"
#include "runtime/files/driver.h"
#include "runtime/files/test_support.h"

#include <fcntl.h>
#include <unistd.h>

namespace rt::btrieve::testing {

#pragma pack(push, 1)
struct FieldDef {
  Short RecordNo;
  Short File;
  String<20> FieldName;
  Byte DataType;
  Short Offset;
  Short Length;
  Byte DecimalPlaces;
  Short Flags;
};
#pragma pack(pop)
static_assert(sizeof(FieldDef) == 32);

// The FIELD.DDF layout: five keys, eight segments, three with duplicates.
inline const Layout& fieldDefLayout() {
  static const Layout l = LayoutBuilder<FieldDef>("FieldDDF", "XE")
                              .field("RecordNo", &FieldDef::RecordNo)
                              .field("File", &FieldDef::File)
                              .field("FieldName", &FieldDef::FieldName)
                              .field("DataType", &FieldDef::DataType)
                              .field("Offset", &FieldDef::Offset)
                              .field("Length", &FieldDef::Length)
                              .field("DecimalPlaces", &FieldDef::DecimalPlaces)
                              .field("Flags", &FieldDef::Flags)
                              .key("KeyRecordNo", {"RecordNo"}, KeyUnique)
                              .key("KeyFile", {"File"})
                              .key("KeyFieldName", {"FieldName"})
                              .key("KeyFileAndField", {"File", "FieldName"}, KeyUnique)
                              .key("KeyFileOffsetDec", {"File", "Offset", "DecimalPlaces"})
                              .build();
  return l;
}

inline FieldDef def(int no, int file, const char* name, int offset) {
  FieldDef d;
  d.RecordNo = no;
  d.File = file;
  d.FieldName = name;
  d.Offset = offset;
  d.Length = 4;
  return d;
}

// The Btrieve file engine behind the BTRIEVE driver while it lives.
struct UseEngine {
  UseEngine() { setEngine(Driver::Btrieve, &btrieveFileEngine()); }
  ~UseEngine() { setEngine(Driver::Btrieve, nullptr); }
};

// The strict structure check of the file as it is on disk.
inline Status checkOnDisk(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Status::fail(2, path);
  Table t;
  Status s = t.load(fd);
  ::close(fd);
  return s.ok() ? t.check(true) : s;
}

}  // namespace rt::btrieve::testing
