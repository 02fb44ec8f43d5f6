#include "generator/ddf/writer.h"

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

// A counter that reaches the largest value it can show stays there.
template <size_t B>
void count(rt::Decimal<B>& c) {
  c.trySet(c.get() + 1);
}

bool selected(const SelectionEntry& e) { return !(e.Selected == "N"); }

std::string number(int64_t v) { return std::to_string(v); }

// Opens a metafile shared for reading; on failure shows `context` plus the
// error text and leaves it closed, so later reads fail in turn.
void openShared(rt::File& f, std::string_view context, const DdfHooks& h) {
  if (!f.open(rt::ReadOnlyDenyNone)) failed(h, context, f);
}
// Creates a DDF file anew and opens it. Whether the create worked is not
// examined: the open that follows reports the failure.
void createAndOpen(rt::File& f, std::string_view context, const DdfHooks& h) {
  f.create();
  if (!f.open(rt::ReadWriteDenyNone)) failed(h, context, f);
}

// Reads the DbFiles record of a selected entry into DBF.
bool getFileRecord(rt::File& files, const SelectionEntry& e) {
  files.clear();
  DBF.FileName = e.FileName;
  return files.get("ByFileName");
}

void writeFileDdf(const SelectionList& list, std::string_view location, DdfTotals& totals,
                  const DdfHooks& h) {
  rt::File fileDdf(fileDdfLayout(), &XF, rt::Driver::Btrieve, kFileDdfName);
  rt::File files(dbFilesLayout(), &DBF);
  createAndOpen(fileDdf, "While opening FILE.DDF ...|", h);
  openShared(files, "While opening Files Metafile...|", h);
  for (const auto& e : list) {
    if (!selected(e)) continue;
    if (!getFileRecord(files, e)) {
      failed(h, "While getting File Metafile record...|", files);
      continue;
    }
    fileDdf.clear();
    setShort(XF.FileNo, DBF.FileNo.asInt());
    XF.Location = dataFileLocation(location, e.FileName.raw());
    XF.Name = e.FileName.raw().substr(0, 20);
    XF.Flags = 0;
    XF.Reserved.clear();
    if (fileDdf.add()) {
      count(totals.Files);
      moved(h);
    } else {
      failed(h, "While adding a record to the Files file...|", fileDdf);
    }
  }
}

bool writeFieldDdf(const SelectionList& list, DdfTotals& totals, const DdfHooks& h) {
  rt::File fieldDdf(fieldDdfLayout(), &XE, rt::Driver::Btrieve, kFieldDdfName);
  rt::File fields(dbFieldsLayout(), &FLD);
  rt::File files(dbFilesLayout(), &DBF);
  rt::File keys(dbKeysLayout(), &KEY);
  createAndOpen(fieldDdf, "While opening FIELD.DDF ...|", h);
  openShared(fields, "While opening Fields Metafile...|", h);
  openShared(files, "While opening Files Metafile...|", h);
  openShared(keys, "While opening Keys Metafile...|", h);

  int64_t id = 1;  // the running field identifier, shared by all files
  for (const auto& e : list) {
    if (!selected(e)) continue;
    if (!getFileRecord(files, e)) {
      failed(h, "While getting the Files Metafile...|", files);
      return false;
    }
    if (e.FileName.blank()) {
      tell(h, "File name is blank");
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
        tell(h, text);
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
          tell(h, "While adding an index record to the Fields file...|File no=" + number(fileNo) +
                      "|Index=" + std::string(KEY.Name.raw()) + "|" + fieldDdf.errorText());
        }
      }
    }
  }
  return true;
}

bool writeIndexDdf(const SelectionList& list, DdfTotals& totals, const DdfHooks& h) {
  rt::File indexDdf(indexDdfLayout(), &XI, rt::Driver::Btrieve, kIndexDdfName);
  rt::File keys(dbKeysLayout(), &KEY);
  rt::File keyFields(dbKeyFieldsLayout(), &KEYFLD);
  rt::File files(dbFilesLayout(), &DBF);
  createAndOpen(indexDdf, "While opening INDEX.DDF ...|", h);
  openShared(keys, "While opening Keys Metafile...|", h);
  openShared(keyFields, "While opening the Key Fields Metafile...|", h);
  openShared(files, "While opening the Files Metafile...|", h);

  // No key record in hand yet: each key is read for its own file, so a
  // key left in the buffer from elsewhere never lends its flags.
  keys.clear();
  for (const auto& e : list) {
    if (!selected(e)) continue;
    if (!getFileRecord(files, e)) {
      failed(h, "While getting the Files Metafile...|", files);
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
          failed(h, "While getting the Key Metafile record for an index field...|", keys);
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
        count(totals.Indexes);
        moved(h);
      } else {
        failed(h, "While adding a record to the Index file...|", indexDdf);
      }
    }
  }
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

DdfRun writeDdfFiles(const SelectionList& list, std::string_view location, DdfTotals& totals,
                     const DdfHooks& hooks) {
  totals.Files = 0;
  totals.Indexes = 0;
  totals.Fields = 0;
  moved(hooks);
  writeFileDdf(list, location, totals, hooks);
  if (!writeFieldDdf(list, totals, hooks)) return DdfRun::Ended;
  if (!writeIndexDdf(list, totals, hooks)) return DdfRun::Ended;
  tell(hooks, kDdfFinished);
  return DdfRun::Finished;
}

}  // namespace mvek
