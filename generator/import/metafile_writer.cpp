/*
 * Replaces the contents of the four metafiles with the records collected in the import lists, in
 * one transaction, so that a failure leaves the old records in place. The files are first opened
 * with writing denied to others, and created or replaced where needed; then the old records are
 * deleted and the new ones added through the global record buffers. Damage that shows only during
 * the writing sends the run back to replace that file and write again. Messages and progress go
 * out through the hooks, and the return value says whether the commit succeeded.
 */
#include "generator/import/metafile_writer.h"

#include "generator/store/metafiles.h"
#include "runtime/files/file.h"
#include "runtime/files/native.h"

#include <algorithm>
#include <array>

namespace mvek {

namespace {

template <size_t To, size_t From>
void copyWhole(rt::Decimal<To>& to, const rt::Decimal<From>& from, const char* field) {
  // Equal sizes can be assigned directly. Different sizes go through storeWhole, which gets the
  // field's name so that a value that does not fit can be reported by it.
  if constexpr (To == From) to = from;
  else storeWhole(to, from.asInt(), field);
}

// One metafile with the name used in messages and the mark that limits its replacement to one
// time.
struct Target {
  rt::File file;
  const char* title;  // as the messages name it: "Files", "Key Fields" ...
  bool replaced = false;  // found damaged, set aside and created anew
};

class Writer {
 public:
  // Only references are kept, so the lists, totals and hooks must outlive the writer.
  Writer(ImportLists& lists, ImportTotals& totals, const MetafileWriterHooks& hooks)
      : q_(lists), totals_(totals), hooks_(hooks) {}

  bool run() {
    bool allReady = true;
    // prepare stands before allReady on purpose: the other way round, the first failure would skip
    // the remaining files and their messages.
    for (auto& t : targets_) allReady = prepare(t) && allReady;
    bool done = false;
    while (allReady && !done) {
      Target* damaged = nullptr;
      done = write(damaged);
      // A damage that shows only when the file is read: that file is
      // replaced and the writing starts again, once per file at most.
      if (done || !damaged) break;
      // The file must be closed before it can be set aside under another name.
      damaged->file.close();
      allReady = replaceDamaged(*damaged) && openForWriting(*damaged);
    }
    for (auto& t : targets_) t.file.close();
    // A replaced file is not brought back by a rollback, so the closing message differs when one
    // was set aside.
    if (!done) say(anyReplaced() ? kDictionaryKeptButDamaged : kDictionaryKept);
    return done;
  }

 private:
  void say(const std::string& text) {
    // Both hooks may be left empty; the messages are then dropped and only the result tells of a
    // failure.
    if (hooks_.message) hooks_.message(text);
  }
  void shown() {
    if (hooks_.progress) hooks_.progress(totals_);
  }
  bool anyReplaced() const {
    return std::any_of(targets_.begin(), targets_.end(), [](const Target& t) { return t.replaced; });
  }

  bool openForWriting(Target& t) {
    // Others may still read the file while it is held, but not write to it.
    if (t.file.open(rt::ReadWriteDenyWrite)) return true;
    say(std::string("While opening the ") + t.title + " file...|" + t.file.errorText());
    return false;
  }
  bool create(Target& t) {
    if (t.file.create()) return true;
    say(std::string("While creating the ") + t.title + " file...|" + t.file.errorText());
    return false;
  }

  // Opens a metafile for rewriting. A missing file, or one of another
  // layout, is created first: it holds nothing of the old dictionary that
  // could be kept. A damaged one (or one that is no data file of ours) is
  // kept beside the new one.
  bool prepare(Target& t) {
    if (t.file.open(rt::ReadWriteDenyWrite)) return true;
    int code = t.file.errorCode();
    if (code == rt::err::InvalidDataFile) return replaceDamaged(t) && openForWriting(t);
    if (code == rt::err::FileNotFound || code == rt::err::InvalidRecordDeclaration)
      return create(t) && openForWriting(t);
    say(std::string("While opening the ") + t.title + " file...|" + t.file.errorText());
    return false;
  }

  bool replaceDamaged(Target& t) {
    std::string kept;
    // A file already replaced is not set aside a second time; its own error is reported instead.
    if (t.replaced || !rt::native::setAside(t.file.name(), "damaged", kept)) {
      say(std::string("While creating the ") + t.title + " file...|" +
          (t.replaced ? t.file.errorText() : rt::errorText()));
      return false;
    }
    // Marked before the new file is created, so that even a failed create leads to the closing
    // message about damage.
    t.replaced = true;
    say(std::string("The ") + t.title + " file was damaged.|It is kept as " + kept + "|and replaced by a new one.");
    return create(t);
  }

  // `damaged` is set, with nothing said, when a file not yet replaced turns
  // out to be damaged.
  bool write(Target*& damaged) {
    // The names are bound by position and depend on the order of targets_.
    auto& [files, keys, keyFields, fields] = targets_;
    if (!rt::beginTransaction({&files.file, &keys.file, &keyFields.file, &fields.file})) {
      say(std::string("While writing the metafiles...|") + rt::errorText());
      return false;
    }
    // Follows the file being worked on. The comma expressions below move it before each step, so
    // when adding a key fails, the message and the damage check concern Keys.
    Target* current = &files;
    try {
      bool ok = empty(files) && writeFiles(files);
      ok = ok && (current = &keys, empty(keys) && writeKeys(keys));
      ok = ok && (current = &keyFields, empty(keyFields) && writeKeyFields(keyFields));
      ok = ok && (current = &fields, empty(fields) && writeFields(fields));
      if (!ok) {
        rt::rollbackTransaction();
        // Only the first damage of a file is handed back for replacement. That bounds the loop in
        // run.
        if (current->file.errorCode() == rt::err::InvalidDataFile && !current->replaced) {
          damaged = current;
          return false;
        }
        say(std::string("While writing the ") + current->title + " file...|" + current->file.errorText());
        return false;
      }
    } catch (const ImportOverflow& e) {
      say(std::string("While writing the ") + current->title + " file...|" + e.what());
      rt::rollbackTransaction();
      return false;
    }
    if (!rt::commitTransaction()) {
      // The error text is taken before the rollback, so it is the commit's own.
      say(std::string("While writing the metafiles...|") + rt::errorText());
      rt::rollbackTransaction();
      return false;
    }
    return true;
  }

  // Removes the old dictionary's records (inside the transaction).
  static bool empty(Target& t) {
    if (!t.file.setRecordOrder()) return false;
    while (t.file.next())
      if (!t.file.del()) return false;
    // Running out of records is the good ending, also for a file that was empty from the start.
    // Any other error means the file could not be read through.
    return t.file.errorCode() == rt::err::RecordNotAvailable;
  }

  // Adds the buffer; only a duplicate on a unique key is passed over.
  static bool add(Target& t) { return t.file.add() || t.file.errorCode() == rt::err::DuplicateKey; }

  bool writeFiles(Target& t) {
    for (const auto& e : q_.FILEQ) {
      // The buffer is cleared for each record, so a field not set here cannot carry over from the
      // one before.
      DBF = DbFilesRec{};
      DBF.FileName = e.Name;
      DBF.Driver = e.Driver;
      DBF.Prefix = e.Prefix;
      copyWhole(DBF.RecordLength, e.Length, "DBF:RecordLength");
      DBF.NoOfKeys = e.NoOfKeys;
      DBF.NoOfKeysWithDuplicates = e.KeysWithDups;
      DBF.FileNo = e.No;
      if (!add(t)) return false;
      addOne(totals_.Files2, "TOTAL:Files2");
      // Reported inside the transaction, so the counts shown may belong to records that are rolled
      // back later.
      shown();
    }
    return true;
  }

  bool writeKeys(Target& t) {
    for (const auto& e : q_.KEYQ) {
      KEY = DbKeysRec{};
      KEY.FileName = e.FileName;
      KEY.Name = e.Name;
      KEY.No = e.No;
      copyWhole(KEY.Length, e.Length, "KEY:Length");
      KEY.Unique = e.WithDups;  // 1: duplicates allowed
      if (!add(t)) return false;
      addOne(totals_.Keys2, "TOTAL:Keys2");
      shown();
    }
    return true;
  }

  bool writeKeyFields(Target& t) {
    // FileName and KeyNo tie each of these records to its key.
    for (const auto& e : q_.KEYFLDQ) {
      KEYFLD = DbKeyFieldsRec{};
      KEYFLD.FileName = e.FileName;
      KEYFLD.KeyNo = e.KeyNo;
      KEYFLD.KeyName = e.KeyName;
      KEYFLD.FieldNo = e.FieldNo;
      KEYFLD.FieldName = e.FieldName;
      KEYFLD.Length = e.Length;
      KEYFLD.StartingByte = e.StartingByte;
      KEYFLD.EndingByte = e.EndingByte;
      if (!add(t)) return false;
      addOne(totals_.KeyFields2, "TOTAL:KeyFields2");
      shown();
    }
    return true;
  }

  bool writeFields(Target& t) {
    for (const auto& e : q_.FLDQ) {
      FLD = DbFieldsRec{};
      FLD.FileName = e.FileName;  // cut to 30 characters
      // The one number here that goes through copyWhole; the others are assigned as they are.
      copyWhole(FLD.No, e.No, "FLD:No");
      FLD.Prefix = e.Prefix;
      FLD.Name = e.Name;
      FLD.NameWithPrefix = e.NameWithPrefix;
      FLD.Type = e.Type;
      FLD.DigitsBeforeDecimal = e.DigitsBeforeDecimal;
      FLD.DigitsAfterDecimal = e.DigitsAfterDecimal;
      FLD.NoOfBytes = e.NoOfBytes;
      FLD.StartingByte = e.StartingByte;
      FLD.EndingByte = e.EndingByte;
      FLD.ScreenPrompt = e.ScreenPrompt;
      FLD.ReportHeading = e.ReportHeading;
      if (!add(t)) return false;
      addOne(totals_.Fields2, "TOTAL:Fields2");
      shown();
    }
    return true;
  }

  ImportLists& q_;
  ImportTotals& totals_;
  const MetafileWriterHooks& hooks_;
  // Each file is tied to the global buffer that its write method fills, and add stores what that
  // buffer holds.
  std::array<Target, 4> targets_{{
      {rt::File(dbFilesLayout(), &DBF), "Files"},
      {rt::File(dbKeysLayout(), &KEY), "Keys"},
      {rt::File(dbKeyFieldsLayout(), &KEYFLD), "Key Fields"},
      {rt::File(dbFieldsLayout(), &FLD), "Fields"},
  }};
};

}  // namespace

bool writeMetafiles(ImportLists& lists, ImportTotals& totals, const MetafileWriterHooks& hooks) {
  // The writer lives for this one call, and run closes the files before it returns.
  return Writer(lists, totals, hooks).run();
}

}  // namespace mvek
