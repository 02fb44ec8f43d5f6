#include "generator/ddf/checks.h"

#include "generator/ddf/writer.h"
#include "generator/store/metafiles.h"
#include "runtime/files/file.h"

namespace mvek {

namespace {

void tell(const CheckHooks& h, const std::string& text) {
  if (h.message) h.message(text);
}
void moved(const CheckHooks& h) {
  if (h.progress) h.progress();
}

// Opens DbFields and DbFiles shared for reading; on a failure shows its
// message and returns false (the list stays empty).
bool openBoth(rt::File& fields, rt::File& files, const CheckHooks& h) {
  if (!fields.open(rt::ReadOnlyDenyNone)) {
    tell(h, "While opening the Fields Metafile...|" + fields.errorText());
    return false;
  }
  if (!files.open(rt::ReadOnlyDenyNone)) {
    tell(h, "While opening the Files Metafile...|" + files.errorText());
    return false;
  }
  return true;
}

// A list number holds fewer digits than some metafile numbers (FLD:No has
// five, Q:FieldNo three); a larger one keeps its low digits rather than
// stopping the check.
template <size_t B>
void setWhole(rt::Decimal<B>& f, int64_t v) {
  int64_t limit = 1;
  for (int i = 0; i < rt::Decimal<B>::digits(); ++i) limit *= 10;
  f = rt::Dec(v % limit);
}

}  // namespace

const rt::Layout& invalidTypeLayout() {
  static const rt::Layout l = rt::LayoutBuilder<InvalidTypeEntry>("InvalidTypeQueue", "Q")
      .field("FileNo", &InvalidTypeEntry::FileNo)
      .field("FileName", &InvalidTypeEntry::FileName)
      .field("FieldNo", &InvalidTypeEntry::FieldNo)
      .field("FieldName", &InvalidTypeEntry::FieldName)
      .field("DataType", &InvalidTypeEntry::DataType)
      .build();
  return l;
}

const rt::Layout& duplicateNameLayout() {
  static const rt::Layout l = rt::LayoutBuilder<DuplicateNameEntry>("DuplicateNameQueue", "Q")
      .field("FileNo", &DuplicateNameEntry::FileNo)
      .field("FileName", &DuplicateNameEntry::FileName)
      .field("FieldNo", &DuplicateNameEntry::FieldNo)
      .field("FieldName", &DuplicateNameEntry::FieldName)
      .field("FieldName20", &DuplicateNameEntry::FieldName20)
      .build();
  return l;
}

bool isAcceptedBtrieveType(std::string_view type) {
  type = rt::trimRight(type);
  for (std::string_view t : {"DATE", "TIME", "STRING", "PDECIMAL", "SHORT", "LONG", "GROUP"})
    if (type == t) return true;
  return false;
}

void findInvalidTypes(InvalidTypeList& list, TypeScanTotals& totals, const CheckHooks& hooks) {
  list.free();
  totals = {};
  rt::File fields(dbFieldsLayout(), &FLD);
  rt::File files(dbFilesLayout(), &DBF);
  if (!openBoth(fields, files, hooks)) return;
  if (hooks.scanning) hooks.scanning();
  if (!files.set("ByFileName")) return;
  while (files.next()) {
    ++totals.filesScanned;
    moved(hooks);
    if (!isBtrieveDriver(DBF.Driver.raw())) continue;
    ++totals.btrieveFiles;
    moved(hooks);
    // FLD:FileName holds 30 characters: a longer label matches none.
    fields.clear();
    FLD.FileName = DBF.FileName.raw();
    if (!fields.setAt("ByDbFileAndFieldNo")) continue;
    while (fields.next() && FLD.FileName == DBF.FileName) {
      ++totals.fieldsScanned;
      moved(hooks);
      if (isAcceptedBtrieveType(FLD.Type.raw())) continue;
      auto& q = list.buf;
      q.FileNo = DBF.FileNo;
      q.FileName = FLD.FileName;
      setWhole(q.FieldNo, FLD.No.asInt());
      q.FieldName = FLD.Name.raw().substr(0, 30);
      q.DataType = FLD.Type;
      list.add();
    }
  }
}

namespace {

// The number of the file of the field in FLD. FLD:FileName keeps the first
// 30 characters of the label, so the file is the DbFiles record whose label
// begins with them, and among several such the one with the field's prefix.
// 0 when no record fits.
int64_t fileNumberOfField(rt::File& files) {
  const std::string_view label = FLD.FileName.view();
  files.clear();
  DBF.FileName = FLD.FileName.raw();
  if (!files.setAt("ByFileName")) return 0;
  int64_t first = 0;
  while (files.next()) {
    if (rt::trimRight(DBF.FileName.raw().substr(0, FLD.FileName.size())) != label) break;
    if (DBF.Prefix == FLD.Prefix) return DBF.FileNo.asInt();
    if (!first) first = DBF.FileNo.asInt();
  }
  return first;
}

}  // namespace

void findDuplicateNames(DuplicateNameList& list, const CheckHooks& hooks) {
  list.free();
  rt::File fields(dbFieldsLayout(), &FLD);
  rt::File files(dbFilesLayout(), &DBF);
  if (!openBoth(fields, files, hooks)) return;
  if (hooks.scanning) hooks.scanning();
  rt::String<20> prevPrefix, prev20;
  if (!fields.set("ByNameWithPrefix")) return;
  while (fields.next()) {
    rt::String<20> name20(FLD.Name.raw().substr(0, 20));
    if (FLD.Prefix == prevPrefix && name20 == prev20) {
      auto& q = list.buf;
      q.FileNo = fileNumberOfField(files);
      q.FileName = FLD.FileName;
      q.FieldNo = FLD.No;
      q.FieldName = FLD.Name;
      q.FieldName20 = name20;
      list.add();
    }
    prevPrefix = FLD.Prefix;
    prev20 = name20;
  }
}

}  // namespace mvek
