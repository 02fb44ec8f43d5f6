/*
 * Builds the descriptors that tie field names to the members of the list entry structs, and the
 * table that numbers the stored lists. Each layout function builds its descriptor on the first
 * call and hands out that same object from then on. The table holds the functions and not their
 * results, so filling it builds no descriptor. findStoredList calls them one after another, so a
 * search may build several on its way. The queue numbers have to agree with the switch in
 * model.cpp that picks the queue.
 */
#include "generator/specs/lists.h"

#include <cctype>

namespace mvek {

namespace {
// SFQ and SDFQ share the entry struct; only the prefix differs.
rt::Layout selectedLayout(const char* label, const char* prefix) {
  using E = SFQEntry;
  // The calls follow the member order of the struct, which is the order the layout test expects. A
  // new member needs a call here, a new size in the struct's static_assert and a new row in that
  // test.
  return rt::LayoutBuilder<E>(label, prefix)
      .field("FileNo", &E::FileNo)
      .field("FileName", &E::FileName)
      .field("FieldNo", &E::FieldNo)
      .field("FieldName", &E::FieldName)
      .field("Type", &E::Type)
      .field("DigitsBefore", &E::DigitsBefore)
      .field("DigitsAfter", &E::DigitsAfter)
      .field("NoOfBytes", &E::NoOfBytes)
      .field("TakeTotals", &E::TakeTotals)
      .field("PrtPos", &E::PrtPos)
      .field("PictureClause", &E::PictureClause)
      .field("PrtPositionsReqd", &E::PrtPositionsReqd)
      .field("FilePrefix", &E::FilePrefix)
      .field("TypeClause", &E::TypeClause)
      .field("Hdg", &E::Hdg)
      .build();
}
}  // namespace

const rt::Layout& afqLayout() {
  using E = AFQEntry;
  // A function-local static is initialised once, even with several threads calling, and lives
  // until the program ends, so callers may keep the returned reference.
  static const rt::Layout l = rt::LayoutBuilder<E>("AvailableFieldsQ", "AFQ")
      .field("FileNo", &E::FileNo)
      .field("FileName", &E::FileName)
      .field("FieldNo", &E::FieldNo)
      .field("FieldName", &E::FieldName)
      .field("Type", &E::Type)
      .field("DigitsBefore", &E::DigitsBefore)
      .field("DigitsAfter", &E::DigitsAfter)
      .field("NoOfBytes", &E::NoOfBytes)
      .field("FilePrefix", &E::FilePrefix)
      .field("TypeClause", &E::TypeClause)
      .build();
  return l;
}

const rt::Layout& sfqLayout() {
  static const rt::Layout l = selectedLayout("SelectedFieldsQ", "SFQ");
  return l;
}

const rt::Layout& sdfqLayout() {
  static const rt::Layout l = selectedLayout("SummaryFieldsQ", "SDFQ");
  return l;
}

const rt::Layout& skqLayout() {
  using E = SKQEntry;
  static const rt::Layout l = rt::LayoutBuilder<E>("SortKeysQ", "SKQ")
      .field("FieldNo", &E::FieldNo)
      .field("FieldName", &E::FieldName)
      .field("SortLevel", &E::SortLevel)
      .build();
  return l;
}

const rt::Layout& tlqLayout() {
  using E = TLQEntry;
  static const rt::Layout l = rt::LayoutBuilder<E>("TotalLevelsQ", "TLQ")
      .field("TotalLevel", &E::TotalLevel)
      .field("Description", &E::Description)
      .field("ChgInFile", &E::ChgInFile)
      .field("ChgInFieldNo", &E::ChgInFieldNo)
      .field("ChgInFieldNoDesc", &E::ChgInFieldNoDesc)
      .field("ChgInFile2", &E::ChgInFile2)
      .field("ChgInFieldNo2", &E::ChgInFieldNo2)
      .field("ChgInFieldNo2Desc", &E::ChgInFieldNo2Desc)
      .field("Caption", &E::Caption)
      .field("CaptionPrtPos", &E::CaptionPrtPos)
      .field("PageBreak", &E::PageBreak)
      .build();
  return l;
}

const rt::Layout& ixqLayout() {
  using E = IXQEntry;
  static const rt::Layout l = rt::LayoutBuilder<E>("IndexesQ", "IXQ")
      .field("Name", &E::Name)
      .field("No", &E::No)
      .build();
  return l;
}

const rt::Layout& ofqLayout() {
  using E = OFQEntry;
  static const rt::Layout l = rt::LayoutBuilder<E>("OtherFilesQ", "OFQ")
      .field("FileName", &E::FileName)
      .field("KeyName", &E::KeyName)
      .field("LinkingFieldName", &E::LinkingFieldName)
      .field("LinkWhenReadingMainFile", &E::LinkWhenReadingMainFile)
      .field("MainFileLinkingFieldName", &E::MainFileLinkingFieldName)
      .field("KeyNo", &E::KeyNo)
      .field("LinkingFieldNo", &E::LinkingFieldNo)
      .field("FilePrefix", &E::FilePrefix)
      .build();
  return l;
}

const rt::Layout& rlqLayout() {
  using E = RLQEntry;
  static const rt::Layout l = rt::LayoutBuilder<E>("RangeLimitFieldsQ", "RLQ")
      .field("FieldName", &E::FieldName)
      .field("FileName", &E::FileName)
      .build();
  return l;
}

const rt::Layout& ssfqLayout() {
  using E = SSFQEntry;
  static const rt::Layout l = rt::LayoutBuilder<E>("SummarySortFieldsQ", "SSFQ")
      .field("FieldName", &E::FieldName)
      .build();
  return l;
}

const rt::Layout& fqLayout() {
  using E = FQEntry;
  // FilePrefix takes 15 bytes here against 20 in AFQ, SFQ and OFQ, and the names take 80 against
  // 40. Values must move between these lists field by field, not as raw bytes.
  static const rt::Layout l = rt::LayoutBuilder<E>("FiltersQ", "FQ")
      .field("FilePrefix", &E::FilePrefix)
      .field("FileName", &E::FileName)
      .field("FieldName", &E::FieldName)
      .build();
  return l;
}

const rt::Layout& rsqLayout() {
  using E = RSQEntry;
  // File name first, the reverse of RLQ, and 40 bytes each instead of 80.
  static const rt::Layout l = rt::LayoutBuilder<E>("RuntimeSortsQ", "RSQ")
      .field("FileName", &E::FileName)
      .field("FieldName", &E::FieldName)
      .build();
  return l;
}

const StoredList* storedLists() {
  // Entry n - 1 must carry queueNo n, because callers index by number minus one: list 8 is at
  // index 7.
  static const StoredList lists[kStoredLists] = {
      {1, "AvailableFieldsQ", afqLayout},   {2, "SelectedFieldsQ", sfqLayout},
      {3, "SortKeysQ", skqLayout},          {4, "TotalLevelsQ", tlqLayout},
      {5, "IndexesQ", ixqLayout},           {6, "OtherFilesQ", ofqLayout},
      {7, "RangeLimitFieldsQ", rlqLayout},  {8, "SummaryFieldsQ", sdfqLayout},
      {9, "SummarySortFieldsQ", ssfqLayout}, {10, "FiltersQ", fqLayout},
      {11, "RuntimeSortsQ", rsqLayout},
  };
  return lists;
}

const StoredList* findStoredList(std::string_view prefix) {
  for (int i = 0; i < kStoredLists; ++i) {
    const auto& p = storedLists()[i].layout().prefix;
    // Equal length comes first, as the loop below reads prefix[k] up to the length of p. An empty
    // prefix matches nothing, since every stored prefix has letters.
    if (p.size() != prefix.size()) continue;
    bool same = true;
    // The casts matter because toupper is undefined for negative values, which a plain char above
    // 127 can give. The loop ends at the first difference.
    for (size_t k = 0; k < p.size() && same; ++k)
      same = std::toupper(static_cast<unsigned char>(p[k])) == std::toupper(static_cast<unsigned char>(prefix[k]));
    if (same) return &storedLists()[i];
  }
  return nullptr;
}

}  // namespace mvek
