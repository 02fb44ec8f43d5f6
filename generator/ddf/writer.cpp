#include "generator/ddf/writer.h"

#include "generator/ddf/file_set.h"
#include "generator/store/ddf_records.h"
#include "generator/store/metafiles.h"
#include "runtime/files/errors.h"
#include "runtime/files/file.h"

#include <cctype>
#include <utility>

namespace mvek {

namespace {

// The DDF number fields are 16 and 8 bits wide. A larger value (an offset
// past 32767 in a very long record, identifiers of a dictionary with more
// than 32767 fields) keeps its low bits, as an assignment to such an integer
// does, so the run goes on and reports what the driver refuses instead of
// stopping half-way.
void setShort(rt::Short& f, int64_t v) { f = int16_t(uint16_t(uint64_t(v))); }
void setByte(rt::Byte& f, int64_t v) { f = int(uint8_t(uint64_t(v))); }

void tell(const DdfHooks& h, const std::string& text) {
  if (h.message) h.message(text);
}
void moved(const DdfHooks& h) {
  if (h.progress) h.progress();
}
// The plain message of a failed operation: its context sentence, then the
// runtime's text of the last error.
void failed(const DdfHooks& h, std::string_view context, const rt::File& f) {
  tell(h, std::string(context) + f.errorText());
}

// One run: its hooks, the new set of files and what went wrong on the way.
struct Run {
  const DdfHooks& h;
  DdfTotals& totals;
  FileSet set;
  DdfOutcome outcome;

  // A record the DDF file refused: reported. Refused for its key, the set
  // is still whole; for any other reason (a full disk) it is short, and the
  // previous set is kept.
  void refused(const std::string& text, const rt::File& f) {
    ++outcome.failures;
    if (f.errorCode() != rt::err::DuplicateKey) whole = false;
    tell(h, text);
  }
  // A failure that leaves the new set short of what it should hold (a file
  // not opened, a metafile record not read): reported, and the previous
  // set is kept.
  void broken(std::string_view context, const rt::File& f) {
    ++outcome.failures;
    whole = false;
    failed(h, context, f);
  }
  void broken(const std::string& text) {
    ++outcome.failures;
    whole = false;
    tell(h, text);
  }
  bool whole = true;
};

// A counter that reaches the largest value it can show stays there.
template <size_t B>
void count(rt::Decimal<B>& c) {
  c.trySet(c.get() + 1);
}

bool selected(const SelectionEntry& e) { return !(e.Selected == "N"); }

std::string number(int64_t v) { return std::to_string(v); }

// Opens a metafile shared for reading; on failure shows `context` plus the
// error text and leaves it closed, so later reads fail in turn.
void openShared(rt::File& f, std::string_view context, Run& run) {
  if (!f.open(rt::ReadOnlyDenyNone)) run.broken(context, f);
}
// Takes the DDF file `target` for replacing (refused while it is open
// elsewhere) and opens its new version, built under a temporary name, in
// the default mode: others may read it but not write it, so the engine need
// not look for their changes at each add. Nobody uses the new file before
// the set is replaced: its creation does not wait for the disk, and its
// changes are held and written together. Each failure shows the step's open
// message; the step goes on either way.
void createAndOpen(rt::File& f, const char* target, std::string_view context, Run& run) {
  if (!run.set.hold(f, target)) run.broken(context, f);
  f.holdChanges();
  if (!run.set.create(f, target) || !f.open(rt::ReadWriteDenyWrite)) run.broken(context, f);
}
// Closes a new DDF file, writing what it holds; a failure keeps the
// previous set.
void closeNew(rt::File& f, std::string_view context, Run& run) {
  if (f.isOpen() && !f.close()) run.broken(context, f);
}

// Reads the DbFiles record of a selected entry into DBF.
bool getFileRecord(rt::File& files, const SelectionEntry& e) {
  files.clear();
  DBF.FileName = e.FileName;
  return files.get("ByFileName");
}

void writeFileDdf(const SelectionList& list, std::string_view location, Run& run) {
  const DdfHooks& h = run.h;
  rt::File fileDdf(fileDdfLayout(), &XF, rt::Driver::Btrieve);
  rt::File files(dbFilesLayout(), &DBF);
  createAndOpen(fileDdf, kFileDdfName, "While opening FILE.DDF ...|", run);
  openShared(files, "While opening Files Metafile...|", run);
  for (const auto& e : list) {
    if (!selected(e)) continue;
    if (!getFileRecord(files, e)) {
      run.broken("While getting File Metafile record...|", files);
      continue;
    }
    fileDdf.clear();
    setShort(XF.FileNo, DBF.FileNo.asInt());
    XF.Location = dataFileLocation(location, e.FileName.raw());
    XF.Name = e.FileName.raw().substr(0, 20);
    XF.Flags = 0;
    XF.Reserved.clear();
    if (fileDdf.add()) {
      count(run.totals.Files);
      moved(h);
    } else {
      run.refused("While adding a record to the Files file...|" + fileDdf.errorText(), fileDdf);
    }
  }
  closeNew(fileDdf, "While opening FILE.DDF ...|", run);
}

bool writeFieldDdf(const SelectionList& list, Run& run) {
  const DdfHooks& h = run.h;
  DdfTotals& totals = run.totals;
  rt::File fieldDdf(fieldDdfLayout(), &XE, rt::Driver::Btrieve);
  rt::File fields(dbFieldsLayout(), &FLD);
  rt::File files(dbFilesLayout(), &DBF);
  rt::File keys(dbKeysLayout(), &KEY);
  createAndOpen(fieldDdf, kFieldDdfName, "While opening FIELD.DDF ...|", run);
  openShared(fields, "While opening Fields Metafile...|", run);
  openShared(files, "While opening Files Metafile...|", run);
  openShared(keys, "While opening Keys Metafile...|", run);

  int64_t id = 1;  // the running field identifier, shared by all files
  for (const auto& e : list) {
    if (!selected(e)) continue;
    if (!getFileRecord(files, e)) {
      run.broken("While getting the Files Metafile...|", files);
      return false;
    }
    if (e.FileName.blank()) {
      run.broken("File name is blank");
      return false;
    }
    const int64_t fileNo = DBF.FileNo.asInt();

    // Fields: FLD:FileName holds 30 characters, so a longer label matches
    // none of them and its file gets no field records.
    fields.clear();
    FLD.FileName = e.FileName.raw();
    if (fields.setAt("ByDbFileAndFieldNo")) {
      while (fields.next() && FLD.FileName == e.FileName) {
        const int64_t taken = id++;
        if (FLD.Type == "GROUP") continue;  // its identifier stays used up
        bool known = true;
        const int type = btrieveTypeCode(FLD.Type.view(), known);
        if (!known) {
          tell(h, "File=" + std::string(DBF.FileName.raw()) + "|Field=" + std::string(FLD.Name.raw()) +
                      "|Invalid data type (33)");
        }
        fieldDdf.clear();
        setShort(XE.RecordNo, taken);
        setShort(XE.File, fileNo);
        XE.FieldName = FLD.Name.raw().substr(0, 20);
        setByte(XE.DataType, type);
        setShort(XE.Offset, FLD.StartingByte.asInt() - 1);
        setShort(XE.Length, FLD.NoOfBytes.asInt());
        setByte(XE.DecimalPlaces, FLD.DigitsAfterDecimal.asInt());
        setShort(XE.Flags, 0);
        if (fieldDdf.add()) {
          count(totals.Fields);
          moved(h);
          continue;
        }
        std::string text = "While adding a record to the Fields file...|File no=" + number(fileNo) +
                           "|Field=" + std::string(FLD.Name.raw()) + "|" + fieldDdf.errorText();
        if (fieldDdf.errorCode() == rt::err::DuplicateKey)
          text += "|This is most often caused by the fact|DDF files limit dataname to 20 bytes.|"
                  "Cut down the size of the data name.";
        run.refused(text, fieldDdf);
      }
    }

    // Index names, one record per key of the file.
    keys.clear();
    KEY.FileName = e.FileName;
    if (keys.setAt("ByFileAndKeyNo")) {
      while (keys.next() && KEY.FileName == e.FileName) {
        fieldDdf.clear();
        setShort(XE.RecordNo, id++);
        setShort(XE.File, fileNo);
        XE.FieldName = KEY.Name.raw().substr(0, 20);
        setByte(XE.DataType, 255);
        setShort(XE.Offset, KEY.No.asInt());
        setShort(XE.Length, 0);
        setByte(XE.DecimalPlaces, 0);
        setShort(XE.Flags, 0);
        if (fieldDdf.add()) {
          count(totals.Fields);
          moved(h);
        } else {
          run.refused("While adding an index record to the Fields file...|File no=" + number(fileNo) +
                      "|Index=" + std::string(KEY.Name.raw()) + "|" + fieldDdf.errorText(),
                      fieldDdf);
        }
      }
    }
  }
  closeNew(fieldDdf, "While opening FIELD.DDF ...|", run);
  return true;
}

bool writeIndexDdf(const SelectionList& list, Run& run) {
  const DdfHooks& h = run.h;
  rt::File indexDdf(indexDdfLayout(), &XI, rt::Driver::Btrieve);
  rt::File keys(dbKeysLayout(), &KEY);
  rt::File keyFields(dbKeyFieldsLayout(), &KEYFLD);
  rt::File files(dbFilesLayout(), &DBF);
  createAndOpen(indexDdf, kIndexDdfName, "While opening INDEX.DDF ...|", run);
  openShared(keys, "While opening Keys Metafile...|", run);
  openShared(keyFields, "While opening the Key Fields Metafile...|", run);
  openShared(files, "While opening the Files Metafile...|", run);

  // No key record in hand yet: each key is read for its own file, so a
  // key left in the buffer from elsewhere never lends its flags.
  keys.clear();
  for (const auto& e : list) {
    if (!selected(e)) continue;
    if (!getFileRecord(files, e)) {
      run.broken("While getting the Files Metafile...|", files);
      return false;
    }
    const int64_t fileNo = DBF.FileNo.asInt();
    keyFields.clear();
    KEYFLD.FileName = e.FileName;
    if (!keyFields.setAt("ByKeyAndFldNo")) continue;
    while (keyFields.next() && KEYFLD.FileName == e.FileName) {
      if (!(KEY.FileName == KEYFLD.FileName) || KEY.No.asInt() != KEYFLD.KeyNo.asInt()) {
        keys.clear();
        KEY.FileName = KEYFLD.FileName;
        KEY.No = KEYFLD.KeyNo;
        if (!keys.get("ByFileAndKeyNo")) {
          run.broken("While getting the Key Metafile record for an index field...|", keys);
          // Go on with a key that holds only the file and number: no flags.
          keys.clear();
          KEY.FileName = KEYFLD.FileName;
          KEY.No = KEYFLD.KeyNo;
        }
      }
      indexDdf.clear();
      setShort(XI.File, fileNo);
      setShort(XI.Field, KEY.No.asInt());
      setShort(XI.Number, KEYFLD.KeyNo.asInt());
      setShort(XI.Part, KEYFLD.FieldNo.asInt());
      setShort(XI.Flags, KEY.Unique.asInt() != 0 ? 1 : 0);
      if (indexDdf.add()) {
        count(run.totals.Indexes);
        moved(h);
      } else {
        run.refused("While adding a record to the Index file...|" + indexDdf.errorText(), indexDdf);
      }
    }
  }
  closeNew(indexDdf, "While opening INDEX.DDF ...|", run);
  return true;
}

}  // namespace

const rt::Layout& selectionLayout() {
  static const rt::Layout l = rt::LayoutBuilder<SelectionEntry>("SelectionQueue", "Q")
      .field("Selected", &SelectionEntry::Selected)
      .field("FileName", &SelectionEntry::FileName)
      .build();
  return l;
}

bool isBtrieveDriver(std::string_view driver) {
  driver = rt::trimRight(driver);
  return driver == "BTRIEVE" || driver == "Btrieve";
}

bool fillSelection(SelectionList& list, int64_t& selectedCount, const DdfHooks& hooks) {
  list.free();
  selectedCount = 0;
  rt::File files(dbFilesLayout(), &DBF);
  if (!files.open(rt::ReadOnlyDenyNone)) {
    failed(hooks, "While opening the Files file...|", files);
    return false;
  }
  if (files.set("ByFileName")) {
    while (files.next()) {
      if (!isBtrieveDriver(DBF.Driver.raw())) continue;
      list.buf.Selected = "Y";
      list.buf.FileName = DBF.FileName;
      list.add();
      ++selectedCount;
    }
  }
  files.close();
  return true;
}

void acceptLocation(rt::String<64>& location) {
  std::string_view raw = location.raw();
  size_t end = raw.find(' ');
  if (end == std::string_view::npos) end = raw.size();
  if (end > 0 && raw[end - 1] == '\\') location.b[end - 1] = ' ';
}

std::string dataFileLocation(std::string_view location, std::string_view fileName) {
  std::string s(rt::trimRight(location));
  s += '\\';
  s += rt::trimRight(fileName.substr(0, 8));
  s += ".DAT";
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (s.size() > 64) s.resize(64);
  return s;
}

int btrieveTypeCode(std::string_view type, bool& known) {
  static const std::pair<std::string_view, int> codes[] = {
      {"STRING", 0}, {"BYTE", 0},      {"SHORT", 1},    {"LONG", 1},     {"DATE", 3},
      {"TIME", 4},   {"PDECIMAL", 5},  {"PSTRING", 10}, {"CSTRING", 11}, {"MEMO", 12},
  };
  type = rt::trimRight(type);
  for (const auto& [name, code] : codes) {
    if (type == name) {
      known = true;
      return code;
    }
  }
  known = false;
  return 0;
}

DdfOutcome writeDdfFiles(const SelectionList& list, std::string_view location, DdfTotals& totals,
                         const DdfHooks& hooks) {
  totals.Files = 0;
  totals.Indexes = 0;
  totals.Fields = 0;
  moved(hooks);
  Run run{hooks, totals, {}, {}};
  writeFileDdf(list, location, run);
  if (!writeFieldDdf(list, run) || !writeIndexDdf(list, run)) return run.outcome;  // the new files go
  if (run.whole) {
    std::string why;
    run.outcome.replaced = run.set.replace(why);
    if (!run.outcome.replaced) run.broken(std::string("While opening FILE.DDF ...|") + why);
  }
  tell(hooks, kDdfFinished);
  run.outcome.run = DdfRun::Finished;
  return run.outcome;
}

}  // namespace mvek
