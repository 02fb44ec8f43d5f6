/*
 * Describes the metafiles of an imported dictionary to the file layer and defines their global
 * record buffers. The layouts are built once, on first use, and returned by reference, so callers
 * share one object per file. The records refer to each other by value: the file name leads from a
 * file to its keys, key components and fields, and the key number leads from a key to its
 * components.
 */
#include "generator/store/metafiles.h"

namespace mvek {

// Key flags: every key compares letters with their case (field names such as
// "CUS:Name" and "CUS:name" are different fields, and the import matches key
// components to fields case-sensitively too) and keeps records with blank key
// values (a file or field with a blank label is still part of the dictionary).

DbFilesRec DBF;
// Code that reads or writes one of these files works on its buffer, so a read replaces whatever
// another routine left there.
DbKeysRec KEY;
DbKeyFieldsRec KEYFLD;
DbFieldsRec FLD;
DdfDictRec DCT;
DbMasterRec DBM;

// Names are unique but file numbers may repeat, so ByFileName is the key that identifies a file.
// FileNo has two packed bytes, which hold three digits: 999 is the largest number.
const rt::Layout& dbFilesLayout() {
  static const rt::Layout l = rt::LayoutBuilder<DbFilesRec>("DbFiles", "DBF")
      .field("FileName", &DbFilesRec::FileName)
      .field("FileNo", &DbFilesRec::FileNo)
      .field("Driver", &DbFilesRec::Driver)
      .field("NoOfKeys", &DbFilesRec::NoOfKeys)
      .field("NoOfKeysWithDuplicates", &DbFilesRec::NoOfKeysWithDuplicates)
      .field("RecordLength", &DbFilesRec::RecordLength)
      .field("Prefix", &DbFilesRec::Prefix)
      .key("ByFileName", {"FileName"}, rt::KeyUnique)
      .key("ByFileNo", {"FileNo"}, rt::KeyDup)
      .build();
  return l;
}

// Key numbers are unique within a file only; two files may each have a key 1.
const rt::Layout& dbKeysLayout() {
  static const rt::Layout l = rt::LayoutBuilder<DbKeysRec>("DbKeys", "KEY")
      .field("FileName", &DbKeysRec::FileName)
      .field("No", &DbKeysRec::No)
      .field("Name", &DbKeysRec::Name)
      .field("Unique", &DbKeysRec::Unique)
      .field("Length", &DbKeysRec::Length)
      .key("ByFileAndKeyNo", {"FileName", "No"}, rt::KeyUnique)
      .build();
  return l;
}

// FieldNo is the last component, so reading along this key gives the components of one key in
// ascending number.
const rt::Layout& dbKeyFieldsLayout() {
  static const rt::Layout l = rt::LayoutBuilder<DbKeyFieldsRec>("DbKeyFields", "KEYFLD")
      .field("FileName", &DbKeyFieldsRec::FileName)
      .field("KeyNo", &DbKeyFieldsRec::KeyNo)
      .field("KeyName", &DbKeyFieldsRec::KeyName)
      .field("FieldNo", &DbKeyFieldsRec::FieldNo)
      .field("FieldName", &DbKeyFieldsRec::FieldName)
      .field("Length", &DbKeyFieldsRec::Length)
      .field("StartingByte", &DbKeyFieldsRec::StartingByte)
      .field("EndingByte", &DbKeyFieldsRec::EndingByte)
      .key("ByKeyAndFldNo", {"FileName", "KeyNo", "FieldNo"}, rt::KeyUnique)
      .build();
  return l;
}

// FileName is 30 characters here and 40 in the other metafiles. A longer label has to be cut to 30
// before it is looked up, and ByDbFileAndFieldNo is unique for the cut label.
const rt::Layout& dbFieldsLayout() {
  static const rt::Layout l = rt::LayoutBuilder<DbFieldsRec>("DbFields", "FLD")
      .field("FileName", &DbFieldsRec::FileName)
      .field("No", &DbFieldsRec::No)
      .field("Prefix", &DbFieldsRec::Prefix)
      .field("Name", &DbFieldsRec::Name)
      .field("NameWithPrefix", &DbFieldsRec::NameWithPrefix)
      .field("Type", &DbFieldsRec::Type)
      .field("DigitsBeforeDecimal", &DbFieldsRec::DigitsBeforeDecimal)
      .field("DigitsAfterDecimal", &DbFieldsRec::DigitsAfterDecimal)
      .field("NoOfBytes", &DbFieldsRec::NoOfBytes)
      .field("StartingByte", &DbFieldsRec::StartingByte)
      .field("EndingByte", &DbFieldsRec::EndingByte)
      .field("ScreenPrompt", &DbFieldsRec::ScreenPrompt)
      .field("ReportHeading", &DbFieldsRec::ReportHeading)
      .key("ByDbFileAndFieldNo", {"FileName", "No"}, rt::KeyUnique)
      .key("ByName", {"Name"}, rt::KeyDup)
      .key("ByNameWithPrefix", {"NameWithPrefix"}, rt::KeyDup)
      .build();
  return l;
}

// The whole 80-character text is the key, so the same entry cannot be listed twice.
const rt::Layout& ddfDictLayout() {
  static const rt::Layout l = rt::LayoutBuilder<DdfDictRec>("DDFDICT", "DCT")
      .field("FileIDAndPath", &DdfDictRec::FileIDAndPath)
      .key("ByDesc", {"FileIDAndPath"}, rt::KeyUnique)
      .build();
  return l;
}

const rt::Layout& dbMasterLayout() {
  static const rt::Layout l = rt::LayoutBuilder<DbMasterRec>("DbMaster", "DBM")
      .field("Name", &DbMasterRec::Name)
      .field("Desc", &DbMasterRec::Desc)
      .key("KeyName", {"Name"}, rt::KeyUnique)
      .build();
  return l;
}

}  // namespace mvek
