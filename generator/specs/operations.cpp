/*
 * Turns dictionary records into list entries and edits those entries by position, counted from 1.
 * A lookup loads one of the shared record buffers DBF, FLD, KEY or KEYFLD, and a scan then copies
 * the matching records into a list, so what a buffer holds at the call matters as much as the
 * arguments. Edits either change an entry in place through at() or take it through the list's buf
 * with get() and put(). Sort keys and total levels are renumbered after a delete or move, and the
 * layout rules run after a report field is selected or moved.
 */
#include "generator/specs/operations.h"

#include "generator/store/metafiles.h"
#include "runtime/files/errors.h"
#include "runtime/ui/dialogs.h"

#include <utility>

namespace mvek {

namespace {

void show(const std::string& text) { rt::ui::message(text); }
void showError(const char* context, const rt::File& f) { show(std::string(context) + f.errorText()); }

// Swaps entry pos with its neighbour; the new position, or pos when there
// is no neighbour on that side (or no entry at pos).
template <class Q>
size_t swapEntry(Q& q, size_t pos, bool up) {
  // Testing for 0 first keeps pos - 1 from wrapping round, since size_t is unsigned. With three
  // entries, 3 up gives 2, while 1 up and 3 down return unchanged, which callers read as "nothing
  // moved".
  if (pos == 0 || pos > q.records()) return pos;
  size_t other = up ? pos - 1 : pos + 1;
  if (other == 0 || other > q.records()) return pos;
  std::swap(q.at(pos), q.at(other));
  return other;
}

template <class Q>
bool valid(const Q& q, size_t pos) {
  return pos != 0 && pos <= q.records();
}

// Appends to AvailableFieldsQ every DbFields record of `fileName` in
// FLD:ByDbFileAndFieldNo order. The field records keep 30 characters of the
// file name, so a longer name matches none of them.
template <class FileName>
void appendFields(SpecModel& m, const MetaFiles& meta, std::string_view fileName, FileName&& entryFileName) {
  // DBF must already hold the file's record, because the file number and prefix of each entry come
  // from there and not from FLD. Field number 0 starts the scan ahead of field 1.
  meta.fields.clear();
  FLD.FileName = fileName;
  FLD.No = 0;
  if (!meta.fields.setAt("ByDbFileAndFieldNo")) return;
  while (meta.fields.next()) {
    // The order groups fields by file, so the first record of another file ends the scan. The
    // comparison uses the full fileName, not the shortened copy put into FLD.
    if (rt::compareText(FLD.FileName.raw(), fileName) != 0) break;
    auto& e = m.AvailableFieldsQ.buf;
    // The buffer still holds the entry added last, so it is reset before each record is copied in.
    e = AFQEntry{};
    e.FileNo = DBF.FileNo;
    e.FilePrefix = DBF.Prefix;
    e.FileName = entryFileName();
    e.FieldNo = FLD.No;
    e.FieldName = FLD.Name;
    e.Type = FLD.Type.view();
    e.DigitsBefore = FLD.DigitsBeforeDecimal;
    e.DigitsAfter = FLD.DigitsAfterDecimal;
    e.NoOfBytes = FLD.NoOfBytes;
    m.AvailableFieldsQ.add();
  }
}

// RangeLimitFieldsQ from the components of the main file's key keyNo.
void rebuildRangeLimits(SpecModel& m, const MetaFiles& meta, int64_t keyNo) {
  // Emptied before the scan, so a key without components leaves no limits from the previous key.
  // Key number 0 is how callers ask for an empty list when no key applies: the first record found
  // has another key number and the loop stops.
  m.RangeLimitFieldsQ.free();
  const auto mainFile = m.hdr().MainFile.str();
  meta.keyFields.clear();
  KEYFLD.FileName = mainFile;
  KEYFLD.KeyNo = int(keyNo);
  KEYFLD.FieldNo = 0;
  if (!meta.keyFields.setAt("ByKeyAndFldNo")) return;
  while (meta.keyFields.next()) {
    if (!(KEYFLD.FileName == mainFile) || KEYFLD.KeyNo.asInt() != keyNo) break;
    auto& e = m.RangeLimitFieldsQ.buf;
    e.FieldName = withoutPrefix(KEYFLD.FieldName.view());
    e.FileName = KEYFLD.FileName;
    m.RangeLimitFieldsQ.add();
  }
}

}  // namespace

// ------------------------------------------------------------ metafiles

MetafileSet::MetafileSet()
    : files_(std::make_unique<rt::File>(dbFilesLayout(), &DBF)),
      fields_(std::make_unique<rt::File>(dbFieldsLayout(), &FLD)),
      keys_(std::make_unique<rt::File>(dbKeysLayout(), &KEY)),
      keyFields_(std::make_unique<rt::File>(dbKeyFieldsLayout(), &KEYFLD)) {}

// The four files read into global buffers that outlive this object; only the file objects end
// here.
MetafileSet::~MetafileSet() { close(); }

bool MetafileSet::open() {
  const std::pair<rt::File*, const char*> order[] = {
      {files_.get(), "While opening the Files metafile...|"},
      {fields_.get(), "While opening the Fields metafile...|"},
      {keys_.get(), "While opening the Keys metafile...|"},
      {keyFields_.get(), "While opening the Key Fields metafile...|"},
  };
  int failed = 0;
  // A failure does not stop the loop, so the user sees a message for each file that would not
  // open. Files that did open stay open until close() or the destructor.
  for (const auto& [f, context] : order) {
    if (f->open(rt::ReadOnlyDenyNone)) continue;
    showError(context, *f);
    ++failed;
  }
  return failed == 0;
}

void MetafileSet::close() {
  for (auto* f : {files_.get(), fields_.get(), keys_.get(), keyFields_.get()}) f->close();
}

// The result holds references into this set, so it must not be used after the set is gone.
MetaFiles MetafileSet::files() { return {*files_, *fields_, *keys_, *keyFields_}; }

std::string withoutPrefix(std::string_view name) {
  // "CUS:CustNo" has its colon at 3, so the text from 4 on, "CustNo", is returned. Later colons
  // stay: "A:B:C" gives "B:C".
  auto colon = name.find(':');
  return std::string(colon == std::string_view::npos ? name : name.substr(colon + 1));
}

// ---------------------------------------------------------------- files

bool chooseMainFile(SpecModel& m, const MetaFiles& meta) {
  auto& rm = m.hdr();
  const std::string mainFile = rm.MainFile.str();
  // This lookup comes first because it loads DBF, which supplies the prefix below and the file
  // number in appendFields.
  meta.files.clear();
  DBF.FileName = mainFile;
  bool found = meta.files.get("ByFileName");
  if (!found) {
    showError("While getting the file...|", meta.files);
    // Clearing DBF makes the prefix blank below, so the header does not keep the prefix of the
    // previous main file. IndexesQ and RangeLimitFieldsQ are left alone on this path.
    meta.files.clear();
  } else {
    m.IndexesQ.free();
    meta.keys.clear();
    KEY.FileName = mainFile;
    KEY.No = 0;
    if (meta.keys.setAt("ByFileAndKeyNo")) {
      while (meta.keys.next() && KEY.FileName == mainFile) {
        m.IndexesQ.buf.Name = KEY.Name;
        m.IndexesQ.buf.No = KEY.No;
        m.IndexesQ.add();
      }
    }
    // The keys were added in key number order, so entry 1 is the lowest-numbered key. A file
    // without keys gives 0 and so an empty range limit list.
    int64_t first = m.IndexesQ.get(1) ? m.IndexesQ.buf.No.asInt() : 0;
    rebuildRangeLimits(m, meta, first);
  }
  rm.MainFilePrefix = DBF.Prefix;
  m.AvailableFieldsQ.free();
  // Runs for an unknown file too; the old fields are already gone by then. Entries take the file
  // name as DBF has it, while addOtherFile takes it from FLD.
  appendFields(m, meta, mainFile, [] { return DBF.FileName.str(); });
  return found;
}

void addOtherFile(SpecModel& m, const MetaFiles& meta) {
  auto& e = m.OtherFilesQ.buf;
  // Starts from an empty entry so that no key or linking field carries over from the entry last
  // held in the buffer. A file may be added twice, and its fields are then appended twice.
  e = OFQEntry{};
  e.FileName = DBF.FileName;
  e.LinkWhenReadingMainFile = "N";
  e.FilePrefix = DBF.Prefix;
  m.OtherFilesQ.add();
  appendFields(m, meta, DBF.FileName.view(), [] { return FLD.FileName.str(); });
}

void deleteOtherFile(SpecModel& m, size_t pos) {
  if (!m.OtherFilesQ.get(pos)) return;
  // A copy, needed for the comparisons while the fields are being deleted.
  const auto name = m.OtherFilesQ.buf.FileName;
  // Going from the end down keeps the positions still to be visited unchanged by a deletion. The
  // match is by name, so a file added twice loses both sets of fields at once. Selected fields are
  // not touched.
  for (size_t i = m.AvailableFieldsQ.records(); i >= 1; --i)
    if (m.AvailableFieldsQ.at(i).FileName == name) m.AvailableFieldsQ.del(i);
  m.OtherFilesQ.del(pos);
}

bool otherFileHighlighted(const SpecModel& m, size_t pos) {
  if (valid(m.OtherFilesQ, pos)) return true;
  show(kSelectFileFirst);
  return false;
}

bool prepareOtherFileKeyPick(SpecModel& m, const MetaFiles& meta, size_t pos) {
  if (!otherFileHighlighted(m, pos)) return false;
  // Copied out so the scan compares against a fixed name while KEY is overwritten by each record
  // read.
  const auto file = m.OtherFilesQ.at(pos).FileName.str();
  m.OtherFileIndexesQ.free();
  meta.keys.clear();
  KEY.FileName = file;
  KEY.No = 0;
  if (meta.keys.setAt("ByFileAndKeyNo")) {
    while (meta.keys.next() && KEY.FileName == file) {
      m.OtherFileIndexesQ.buf.Name = KEY.Name;
      m.OtherFileIndexesQ.buf.No = KEY.No;
      m.OtherFileIndexesQ.add();
    }
  }
  // A blank pick means nothing chosen, so setOtherFileKey cannot apply a choice made earlier for
  // another file.
  m.OtherFileIndex.clear();
  return true;
}

void setOtherFileKey(SpecModel& m, size_t pos) {
  // Reads the whole entry into the buffer, so the put at the end changes just the key name and
  // number. Call prepareOtherFileKeyPick first: the name is looked up in the list it fills.
  if (!m.OtherFilesQ.get(pos)) return;
  auto& e = m.OtherFilesQ.buf;
  e.KeyName = m.OtherFileIndex.view();
  // A blank or unmatched pick names no key: number 0, not the last one listed.
  e.KeyNo = 0;
  if (!m.OtherFileIndex.blank())
    for (const auto& k : m.OtherFileIndexesQ)
      if (k.Name == m.OtherFileIndex) {
        e.KeyNo = k.No;
        break;
      }
  m.OtherFilesQ.put();
}

bool prepareLinkingFieldPick(SpecModel& m, const MetaFiles& meta, size_t pos) {
  if (!otherFileHighlighted(m, pos)) return false;
  const auto& of = m.OtherFilesQ.at(pos);
  const auto file = of.FileName.str();
  // An entry without a key has number 0, which matches no component, so the pick list comes out
  // empty.
  const int64_t keyNo = of.KeyNo.asInt();
  m.OtherFileIndexFieldsQ.free();
  meta.keyFields.clear();
  KEYFLD.FileName = file;
  KEYFLD.KeyNo = int(keyNo);
  KEYFLD.FieldNo = 0;
  if (meta.keyFields.setAt("ByKeyAndFldNo")) {
    while (meta.keyFields.next() && KEYFLD.FileName == file && KEYFLD.KeyNo.asInt() == keyNo) {
      auto& e = m.OtherFileIndexFieldsQ.buf;
      e.Name = withoutPrefix(KEYFLD.FieldName.view());
      e.No = KEYFLD.FieldNo;
      e.FileName = KEYFLD.FileName;
      m.OtherFileIndexFieldsQ.add();
    }
  }
  m.OtherFileIndexField.clear();
  return true;
}

void setOtherFileLinkingField(SpecModel& m, size_t pos) {
  if (!m.OtherFilesQ.get(pos)) return;
  auto& e = m.OtherFilesQ.buf;
  e.LinkingFieldName = m.OtherFileIndexField.view();
  // The number stored is the component's place in the key, not its field number in the file. For a
  // key of CustNo and OrderNo, picking OrderNo gives 2; a blank or unmatched pick leaves 0.
  e.LinkingFieldNo = 0;
  if (!m.OtherFileIndexField.blank())
    for (const auto& k : m.OtherFileIndexFieldsQ)
      if (k.Name == m.OtherFileIndexField) {
        e.LinkingFieldNo = k.No;
        break;
      }
  m.OtherFilesQ.put();
}

void setMainFileLinkingField(SpecModel& m, size_t pos) {
  if (!m.OtherFilesQ.get(pos)) return;
  // The pick is whatever SelectedFieldsQ was last read into its buffer, so the caller must get()
  // the chosen field first. A field of another file is refused and the entry stays as it was.
  const auto& pick = m.SelectedFieldsQ.buf;
  if (!(pick.FileName == m.hdr().MainFile)) {
    show(kMustBeMainFile);
    return;
  }
  m.OtherFilesQ.buf.MainFileLinkingFieldName = pick.FieldName;
  m.OtherFilesQ.put();
}

void toggleReadWithMain(SpecModel& m, size_t pos) {
  if (!m.OtherFilesQ.get(pos)) return;
  auto& flag = m.OtherFilesQ.buf.LinkWhenReadingMainFile;
  // Anything other than "N", a blank included, becomes "N".
  flag = flag == "N" ? "Y" : "N";
  m.OtherFilesQ.put();
}

// --------------------------------------------------------------- fields

void selectField(SpecModel& m, size_t pos) {
  if (!valid(m.AvailableFieldsQ, pos)) return;
  const auto& a = m.AvailableFieldsQ.at(pos);
  auto& s = m.SelectedFieldsQ.buf;
  // Clears totals, print position and the rest, so the new field starts plain. The same available
  // field may be selected more than once.
  s = SFQEntry{};
  s.FileNo = a.FileNo;
  s.FileName = a.FileName;
  s.FilePrefix = a.FilePrefix;
  s.FieldNo = a.FieldNo;
  s.FieldName = a.FieldName;
  s.Type = a.Type;
  s.DigitsBefore = a.DigitsBefore;
  s.DigitsAfter = a.DigitsAfter;
  s.NoOfBytes = a.NoOfBytes;
  // The heading starts out as the field name.
  s.Hdg = a.FieldName.view();
  m.SelectedFieldsQ.add();
  // After the add, so that the rules see the new field as well.
  runFieldLayoutRules(m);
}

// The layout rules do not run here, so the remaining fields keep their print positions until the
// next run.
void deleteSelectedField(SpecModel& m, size_t pos) { m.SelectedFieldsQ.del(pos); }

size_t moveSelectedField(SpecModel& m, size_t pos, bool up) {
  size_t to = swapEntry(m.SelectedFieldsQ, pos, up);
  // Print positions depend on order, so a real swap needs a new layout; a move past either end
  // changes nothing and skips it.
  if (to != pos) runFieldLayoutRules(m);
  return to;
}

void toggleTotals(SpecModel& m, size_t pos) {
  if (!valid(m.SelectedFieldsQ, pos)) return;
  auto& t = m.SelectedFieldsQ.at(pos).TakeTotals;
  t = t == "Y" ? "" : "Y";
}

// ---------------------------------------------------------- sort fields

namespace {
// Makes SortLevel equal to the position, 1 up. After deleting 2 from levels 1, 2, 3 the last entry
// goes from 3 to 2.
void renumberSortFields(SpecModel& m) {
  size_t i = 0;
  for (auto& e : m.SortKeysQ) e.SortLevel = int(++i);
}
}  // namespace

void addSortField(SpecModel& m, size_t selectedPos) {
  if (!valid(m.SelectedFieldsQ, selectedPos)) return;
  const auto& s = m.SelectedFieldsQ.at(selectedPos);
  auto& e = m.SortKeysQ.buf;
  // The entry copies the field's number and name, not its position, so moving selected fields
  // later does not disturb the sort.
  e.FieldNo = s.FieldNo;
  e.FieldName = s.FieldName;
  e.SortLevel = int(m.SortKeysQ.records() + 1);
  m.SortKeysQ.add();
}

void deleteSortField(SpecModel& m, size_t pos) {
  if (!m.SortKeysQ.del(pos)) return;
  renumberSortFields(m);
}

size_t moveSortField(SpecModel& m, size_t pos, bool up) {
  size_t to = swapEntry(m.SortKeysQ, pos, up);
  // The swap carries each entry's old SortLevel with it, so the levels are out of order until this
  // runs.
  renumberSortFields(m);
  return to;
}

// --------------------------------------------------------- total levels

void renumberTotalLevels(SpecModel& m) {
  // Numbering must come before the sort. After a swap the levels read 1, 3, 2; numbering by
  // position makes them 1, 2, 3 and the sort keeps the new order, while sorting first would undo
  // the move.
  size_t i = 0;
  for (auto& e : m.TotalLevelsQ) e.TotalLevel = int(++i);
  m.TotalLevelsQ.sort(tlqLayout(), {"TotalLevel"});
}

void beginAddTotalLevel(SpecModel& m) { m.TotalLevelsQ.buf = TLQEntry{}; }

void finishAddTotalLevel(SpecModel& m, bool ok) {
  // An entry is kept when it has a description, a break field number or a break field description;
  // one of them is enough. A cancelled or empty one is dropped without a message.
  const auto& e = m.TotalLevelsQ.buf;
  if (ok && (!e.Description.blank() || e.ChgInFieldNo.asInt() != 0 || !e.ChgInFieldNoDesc.blank()))
    m.TotalLevelsQ.add();
  renumberTotalLevels(m);
}

bool beginEditTotalLevel(SpecModel& m, size_t pos) {
  // The window edits the buffer and not the list, so a cancelled edit has nothing to restore.
  if (m.TotalLevelsQ.get(pos)) return true;
  show(std::string("While getting the Total Levels Q entry...|") + rt::errorTextOf(rt::err::EntryNotFound));
  return false;
}

void finishEditTotalLevel(SpecModel& m, size_t pos, bool ok) {
  if (ok) {
    // The window may have read other entries meanwhile: write to pos.
    if (valid(m.TotalLevelsQ, pos)) m.TotalLevelsQ.at(pos) = m.TotalLevelsQ.buf;
    else show(std::string("While putting back the Total Levels Q entry...|") + rt::errorTextOf(rt::err::EntryNotFound));
  }
  // Replaces whatever level number came back in the buffer, so the entry stays at its position.
  renumberTotalLevels(m);
}

void deleteTotalLevel(SpecModel& m, size_t pos) {
  if (!valid(m.TotalLevelsQ, pos)) return;
  m.TotalLevelsQ.del(pos);
  renumberTotalLevels(m);
}

size_t moveTotalLevel(SpecModel& m, size_t pos, bool up) {
  size_t to = swapEntry(m.TotalLevelsQ, pos, up);
  renumberTotalLevels(m);
  return to;
}

// -------------------------------------------------------------- summary

void addSummaryField(SpecModel& m, size_t selectedPos) {
  if (!valid(m.SelectedFieldsQ, selectedPos)) return;
  // Copies the whole selected field, so later changes to either one do not reach the other. The
  // totals flag and print position belong to the detail report and are reset for the summary.
  m.SummaryFieldsQ.buf = m.SelectedFieldsQ.at(selectedPos);
  m.SummaryFieldsQ.buf.TakeTotals.clear();
  m.SummaryFieldsQ.buf.PrtPos = 0;
  m.SummaryFieldsQ.add();
}

void deleteSummaryField(SpecModel& m, size_t pos) { m.SummaryFieldsQ.del(pos); }

size_t moveSummaryField(SpecModel& m, size_t pos, bool up) { return swapEntry(m.SummaryFieldsQ, pos, up); }

void toggleSummaryTotals(SpecModel& m, size_t pos) {
  if (!valid(m.SummaryFieldsQ, pos)) return;
  // TakeTotals holds both summary choices, "Y" here and "S" in toggleSummarizeOn, so setting one
  // replaces the other: blank, then "Y", then "S" with the other toggle, then blank with that
  // toggle again.
  auto& t = m.SummaryFieldsQ.at(pos).TakeTotals;
  t = t == "Y" ? "" : "Y";
}

void toggleSummarizeOn(SpecModel& m, size_t pos) {
  if (!valid(m.SummaryFieldsQ, pos)) return;
  auto& t = m.SummaryFieldsQ.at(pos).TakeTotals;
  t = t == "S" ? "" : "S";
}

// ----------------------------------------------- index, limits, filters

void chooseIndex(SpecModel& m, const MetaFiles& meta) {
  const auto& rm = m.hdr();
  // Stays 0 when the name is not in IndexesQ. The lookup below then reports the failure and the
  // rebuild empties the range limits.
  int64_t keyNo = 0;
  for (const auto& ix : m.IndexesQ)
    if (ix.Name == rm.IndexName) {
      keyNo = ix.No.asInt();
      break;
    }
  meta.keys.clear();
  KEY.FileName = rm.MainFile;
  KEY.No = int(keyNo);
  if (!meta.keys.get("ByFileAndKeyNo"))
    show("While getting the Key record for key " + std::to_string(keyNo) + "...|" + meta.keys.errorText());
  rebuildRangeLimits(m, meta, keyNo);
}

bool canPickSelectedField(const SpecModel& m) {
  if (m.SelectedFieldsQ.records() > 0) return true;
  show(kSelectFieldsFirst);
  return false;
}

void addFilter(SpecModel& m) {
  // Takes the field last read into the SelectedFieldsQ buffer, so the caller must get() it first.
  // Just three members are set; the rest of the filter buffer goes into the new entry as it
  // stands.
  const auto& s = m.SelectedFieldsQ.buf;
  auto& e = m.FiltersQ.buf;
  e.FilePrefix = s.FilePrefix.view();
  e.FileName = s.FileName;
  e.FieldName = s.FieldName;
  m.FiltersQ.add();
}

void deleteFilter(SpecModel& m, size_t pos) { m.FiltersQ.del(pos); }

void addRuntimeSort(SpecModel& m) {
  const auto& s = m.SelectedFieldsQ.buf;
  auto& e = m.RuntimeSortsQ.buf;
  e.FileName = s.FileName;
  e.FieldName = s.FieldName;
  m.RuntimeSortsQ.add();
}

void deleteRuntimeSort(SpecModel& m, size_t pos) { m.RuntimeSortsQ.del(pos); }

// ---------------------------------------------------------------- clear

void clearSpec(SpecModel& m, const VekSetupRec& setup) {
  // Must come before applyDefaults, which keeps an author, size or font that is already filled in.
  m.hdr() = VekMasterRec{};
  m.AvailableFieldsQ.free();
  m.SelectedFieldsQ.free();
  m.OtherFilesQ.free();
  m.SummaryFieldsQ.free();
  m.SummarySortFieldsQ.free();
  m.SourceCodeQ.free();
  m.SortKeysQ.free();
  m.TotalLevelsQ.free();
  applyDefaults(m.hdr(), setup);
}

void applyDefaults(VekMasterRec& rm, const VekSetupRec& s) {
  // The source names, GenForUlm and ReportFormat are replaced whatever the header holds; the other
  // values are filled in only where the header has none.
  rm.SourceFid1 = s.DefaultSourceFid1.blank() ? std::string_view("REPORT1.MVN") : s.DefaultSourceFid1.view();
  rm.SourceFid2 = s.DefaultSourceFid2.blank() ? std::string_view("REPORT2.MVN") : s.DefaultSourceFid2.view();
  if (rm.Author.blank()) rm.Author = s.DefaultAuthor;
  if (rm.ReportOrientation.asInt() == 0) rm.ReportOrientation = s.DefaultReportOrientation;
  auto zeroTakes = [](auto& field, const auto& dflt) {
    if (field.get().isZero()) field = dflt;
  };
  zeroTakes(rm.PaperWidth, s.DefaultPaperWidth);
  zeroTakes(rm.PaperLength, s.DefaultPaperLength);
  zeroTakes(rm.ReportWidth, s.DefaultReportWidth);
  zeroTakes(rm.ReportLength, s.DefaultReportLength);
  if (rm.MaxFieldLength.asInt() == 0) rm.MaxFieldLength = s.DefaultMaxFieldLength;
  // Caps a value from either source: a default of 45 becomes 30, and so would 45 in the header,
  // while a header value of 25 stays.
  if (rm.MaxFieldLength.asInt() > 30) rm.MaxFieldLength = 30;
  rm.GenForUlm = s.DefaultGenForUlm;
  rm.ReportFormat = s.DefaultReportFormat;
  // Font and size travel as a pair. A header that names a font keeps its own size, even a zero
  // one.
  auto blankTakes = [](auto& font, auto& size, const auto& dfltFont, const auto& dfltSize) {
    if (!font.blank()) return;
    font = dfltFont;
    size = dfltSize;
  };
  blankTakes(rm.HdgFont, rm.HdgFontSize, s.DefaultHdgFont, s.DefaultHdgFontSize);
  blankTakes(rm.HdgTitleFont, rm.HdgTitleFontSize, s.DefaultHdgTitleFont, s.DefaultHdgTitleFontSize);
  blankTakes(rm.DtlFont, rm.DtlFontSize, s.DefaultDtlFont, s.DefaultDtlFontSize);
  blankTakes(rm.TtlFont, rm.TtlFontSize, s.DefaultTtlFont, s.DefaultTtlFontSize);
  blankTakes(rm.DefaultFont, rm.DefaultFontSize, s.DefaultFont, s.DefaultFontSize);
  // A second pass for fonts still blank after their own defaults, so it must follow the calls
  // above. It draws on the setup's general font, not the header's, and leaves out the title font,
  // which may stay blank.
  blankTakes(rm.HdgFont, rm.HdgFontSize, s.DefaultFont, s.DefaultFontSize);
  blankTakes(rm.DtlFont, rm.DtlFontSize, s.DefaultFont, s.DefaultFontSize);
  blankTakes(rm.TtlFont, rm.TtlFontSize, s.DefaultFont, s.DefaultFontSize);
}

}  // namespace mvek
