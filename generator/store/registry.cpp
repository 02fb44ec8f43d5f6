/*
 * Ties each declared file to its layout, record buffer, disk name and driver in one table, and
 * finds entries in it by label. The table is built on the first call and not changed afterwards,
 * so references and pointers into it stay valid until the program ends. The order of the entries
 * is part of the contract, as file managers are registered in it.
 */
#include "generator/store/registry.h"

#include "generator/store/ddf_records.h"
#include "generator/store/metafiles.h"
#include "generator/specs/spec_files.h"

#include <cctype>

namespace mvek {

const std::vector<DeclaredFile>& declaredFiles() {
  static const std::vector<DeclaredFile> files = [] {
    // The disk name comes from the layout's label; the DDF and Vek files have fixed names and pass
    // their own.
    auto native = [](const rt::Layout& l, void* rec) {
      return DeclaredFile{&l, rec, l.diskName(), rt::Driver::Native};
    };
    auto btrieve = [](const rt::Layout& l, void* rec, const char* name) {
      return DeclaredFile{&l, rec, name, rt::Driver::Btrieve};
    };
    return std::vector<DeclaredFile>{
        native(dbMasterLayout(), &DBM),
        native(dbFilesLayout(), &DBF),
        native(dbFieldsLayout(), &FLD),
        native(ddfDictLayout(), &DCT),
        native(dbKeysLayout(), &KEY),
        native(dbKeyFieldsLayout(), &KEYFLD),
        btrieve(fileDdfLayout(), &XF, kFileDdfName),
        btrieve(indexDdfLayout(), &XI, kIndexDdfName),
        btrieve(fieldDdfLayout(), &XE, kFieldDdfName),
        DeclaredFile{&vekMasterLayout(), &RM, kVekMasterName, rt::Driver::Native},
        DeclaredFile{&vekDetailLayout(), &RD, kVekDetailName, rt::Driver::Native},
        DeclaredFile{&vekHdgsLayout(), &RH, kVekHdgsName, rt::Driver::Native},
        DeclaredFile{&vekSetupLayout(), &SETUP, kVekSetupName, rt::Driver::Native, false},
    };
  }();
  return files;
}

const DeclaredFile* findDeclaredFile(std::string_view label) {
  auto same = [](std::string_view a, std::string_view b) {
    // Labels of different length cannot match, and the loop below relies on equal lengths when it
    // indexes both.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
        return false;
    return true;
  };
  for (const auto& f : declaredFiles())
    if (same(f.layout->label, label)) return &f;
  return nullptr;
}

}  // namespace mvek
