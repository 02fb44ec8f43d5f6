/*
 * Runs a dictionary import from the choice of a path to the written metafiles. Both entry points
 * fill the list of known paths first, then hand one path to readAndBuild; the interactive one gets
 * it from two windows, the other from its argument. From there the order is fixed: open the
 * export, remember its path, read it into the lists, complete the lists, write them, and offer the
 * next procedure. Each stage starts only if the one before it succeeded. The counters live in the
 * returned result and are also what the progress window displays.
 */
#include "generator/import/load_dictionary.h"

#include "generator/import/completion.h"
#include "generator/import/metafile_writer.h"
#include "generator/import/reader.h"
#include "generator/import/txd_file.h"
#include "generator/shell/procedures.h"
#include "generator/store/metafiles.h"
#include "runtime/app/error_manager.h"
#include "runtime/files/file.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

#include <string>

namespace mvek {

using namespace rt::ui;

namespace {

constexpr const char* kFirstTitle = "Get The Morvane Dictionary";
constexpr const char* kPathTitle = "Enter Dictionary Path and File ID";
constexpr const char* kProgressTitle = "Loading Dictionary TXD file";

// ------------------------------------------------------------ windows --

const rt::Layout& dqLayout() {
  static const rt::Layout l =
      rt::LayoutBuilder<DQEntry>("DQ", "DQ").field("PathAndFileID", &DQEntry::PathAndFileID).build();
  return l;
}

WindowDesc firstWindow() {
  static const char* const lines[] = {
      "You must first export the desired Morvane dictionary.  If it has",
      "not been exported to a TXD file, you must cancel this program,",
      "go to Morvane, open the dictionary, and select Export Text from",
      "the File menu. ",
      "Click on Next to begin processing the desired dictionary if",
      "you know the full path and file ID.",
      "If you have already processed the TXD file, and wish to",
      "browse the Metafiles, or create DDFs, you may cancel.",
  };
  WindowDesc d(kFirstTitle, WindowKind::MdiChild);
  d.size(260, 134);
  int y = 8;
  for (size_t i = 0; i < std::size(lines); ++i) {
    d.add(ctl::string(lines[i]).at(10, y, 244, 10));
    // The line indexes 3 and 5 are the last lines of the first two paragraphs, so they must move
    // when text is inserted. The tops run 8, 18, 28, 38, then 54, 64, then 80, 90, which ends the
    // text at 100, above the buttons at 112.
    y += (i == 3 || i == 5) ? 16 : 10;  // three paragraphs
  }
  d.add(ctl::button("?OKBUTTON", "Next").defaultButton().at(150, 112, 48, 14));
  d.add(ctl::button("?CANCELBUTTON", "Cancel").cancelButton().at(204, 112, 48, 14));
  return d;
}

// The entry is bound to the caller's string, so that string must outlive the window, and a change
// made to it in code shows only after a display call. The list has no rows until choosePath sets
// them.
WindowDesc pathWindow(rt::String<80>& path) {
  WindowDesc d(kPathTitle, WindowKind::MdiChild);
  d.size(340, 184);
  d.add(ctl::prompt("Full path and file ID:").named("?PROMPT1").at(8, 10, 78, 10));
  d.add(ctl::entry("?TXDPATHANDFILEID", "@s80", path).at(88, 8, 228, 12));
  d.add(ctl::button("?BROWSEFILESBUTTON", "...").at(320, 8, 14, 12));
  d.add(ctl::string("If the file you need is shown below, double click to select it.").at(8, 28, 324, 10));
  d.add(ctl::list("?DICTIONARYLIST").column("Path And File ID", 320, {}, Align::Left, "DQ:PathAndFileID")
            .at(8, 40, 326, 116));
  d.add(ctl::button("?NEXTBUTTON", "Next").defaultButton().at(232, 164, 48, 14));
  d.add(ctl::button("?CLOSESECONDWINDOW", "Cancel").cancelButton().at(286, 164, 48, 14));
  return d;
}

WindowDesc progressWindow(ImportTotals& t) {
  // Top left, so the closing question does not hide the counts.
  WindowDesc d(kProgressTitle, WindowKind::MdiChild);
  d.at(8, 8, 210, 96);
  constexpr int label = 10, found = 92, written = 150, w = 48;
  // Headings end over the right-aligned numbers.
  d.add(ctl::string("Found").named("?STRING11").at(found + w - 22, 6, 24, 10));
  // Starts at 170 and ends at 200, two units past the right edge of its numbers at 198; the other
  // heading likewise ends at 142 against 140.
  d.add(ctl::string("Written").named("?STRING12").at(written + w - 28, 6, 30, 10));
  struct Row {
    const char* text;
    const char* foundName;
    const char* foundPic;
    Binding foundValue;
    const char* writtenName;
    Binding writtenValue;
  };
  // Records read have no written counterpart, so that row carries a null name and an empty binding
  // in the last two places.
  const Row rows[] = {
      {"TXD records read:", "?TOTAL:READ", "@n7", t.Read, nullptr, {}},
      {"Files:", "?TOTAL:FILES", "@n3", t.Files, "?TOTAL:FILES2", t.Files2},
      {"Record keys:", "?TOTAL:KEYS", "@n6", t.Keys, "?TOTAL:KEYS2", t.Keys2},
      {"Key fields:", "?TOTAL:KEYFIELDS", "@n6", t.KeyFields, "?TOTAL:KEYFIELDS2", t.KeyFields2},
      {"Fields:", "?TOTAL:FIELDS", "@n7", t.Fields, "?TOTAL:FIELDS2", t.Fields2},
  };
  int y = 20;
  for (const auto& r : rows) {
    d.add(ctl::string(r.text).at(label, y, 80, 10));
    d.add(ctl::string(r.foundName, r.foundPic, r.foundValue).at(found, y, w, 10));
    if (r.writtenName) d.add(ctl::string(r.writtenName, r.foundPic, r.writtenValue).at(written, y, w, 10));
    y += 14;
  }
  return d;
}

// ------------------------------------------------------------ messages --

void plain(std::string_view context, std::string_view errorText) {
  rt::errorManager().plain(context, errorText);
}

// DDFDICT and the path window keep a path in 80 characters; a longer one
// is refused whole, never cut into the name of some other file.
constexpr size_t kPathWidth = sizeof(rt::String<80>);
// Trailing blanks do not count, so 80 characters followed by blanks still fit.
bool fitsPathWidth(std::string_view path) { return rt::trimRight(path).size() <= kPathWidth; }
void pathTooLong(std::string_view path) {
  plain("While attempting to open the TXD file...|",
        "The path is longer than the " + std::to_string(kPathWidth) + " characters kept for it:|" + std::string(path));
}

// A value of the export that its field cannot hold ends the run before any
// metafile is touched.
void stopped(std::string_view context, const std::string& problem) {
  plain(context, problem + "|" + kDictionaryKept);
}

// ------------------------------------------------------------ the steps --

// The first window: true on Next.
bool askToBegin() {
  Window w(firstWindow());
  w.open();
  while (auto e = w.accept()) {
    if (e.accepted("?OKBUTTON")) return true;
    if (e.accepted("?CANCELBUTTON")) return false;
  }
  // The event loop ended without either button, which counts as Cancel.
  return false;
}

// Fills DQ from DDFDICT in record order. False after the message when the
// file cannot be opened.
bool readDictionaryList(rt::Queue<DQEntry>& dq) {
  rt::File dict(ddfDictLayout(), &DCT);
  if (!dict.open(rt::ReadWriteDenyWrite)) {
    // Only a missing file is created and opened again; other errors go straight to the check
    // below, which also catches a failed create or second open.
    if (dict.errorCode() == rt::err::FileNotFound) {
      dict.close();
      dict.create();
      dict.open(rt::ReadWriteDenyWrite);
    }
    if (!dict.isOpen()) {
      plain("While opening Dictionarys file...|", dict.errorText());
      return false;
    }
  }
  dq.free();
  dict.setRecordOrder();
  while (dict.next()) {
    dq.buf.PathAndFileID = DCT.FileIDAndPath;
    dq.add();
  }
  // Closed before any path is chosen, because recordPath opens the same file again through its own
  // File object, also denying others write access.
  dict.close();
  return true;
}

enum class PathChoice { Next, Cancel };

// The path window over a filled DQ; `path` holds its first entry.
PathChoice choosePath(rt::Queue<DQEntry>& dq, rt::String<80>& path) {
  Window w(pathWindow(path));
  w.open();
  w.setRows("?DICTIONARYLIST", rowsFrom(dq, dqLayout(), w.control("?DICTIONARYLIST").columns));
  while (auto e = w.accept()) {
    if (e.doubleClicked("?DICTIONARYLIST")) {
      // Without a positive row in the event, the list's current choice is used. If no entry has
      // that position, the get fails and the path stays as it was.
      size_t row = size_t(e.row() > 0 ? e.row() : int64_t(w.choice("?DICTIONARYLIST")));
      if (dq.get(row)) {
        // A double click only fills the entry; the user still has to press Next.
        path = dq.buf.PathAndFileID;
        w.display();
      }
    } else if (e.accepted("?BROWSEFILESBUTTON")) {
      // The dialog works on a copy, so cancelling it or choosing too long a path leaves the entry
      // unchanged.
      std::string chosen = path.str();
      if (!openFile("Select TXD file", "*.txd", chosen)) continue;
      if (!fitsPathWidth(chosen)) {
        pathTooLong(chosen);
        continue;
      }
      path = chosen;
      w.display();
    } else if (e.accepted("?CLOSESECONDWINDOW")) {
      return PathChoice::Cancel;
    } else if (e.accepted("?NEXTBUTTON")) {
      // The path is not checked here; readAndBuild refuses a blank one for both entry points.
      return PathChoice::Next;
    }
  }
  return PathChoice::Cancel;
}

// Remembers a path that opened: a path already in the list is refused by
// the key and simply not added again.
void recordPath(const rt::String<80>& path) {
  rt::File dict(ddfDictLayout(), &DCT);
  DCT.FileIDAndPath = path;
  // A failed open is passed over silently: the import goes on, and the path is just not
  // remembered.
  if (dict.open(rt::ReadWriteDenyWrite)) dict.add();
  dict.close();
}

void offerDdfFiles() {
  Button b = message("The Morvane Dictionary file has|been parsed, and metafiles created.|Do you wish to create DDFs now?",
                     "FINISHED PARSING", Icon::Exclamation, Yes | No, Yes);
  if (b != Yes) return;
  // Looked up by name, so a procedure that is not found leads to a message instead of a call.
  if (const Procedure* ddf = findProcedure("CreateDDFFiles")) {
    Procedure run = *ddf;
    run();
  } else {
    message(notAvailableText("CreateDDFFiles"), "FINISHED PARSING", Icon::Information);
  }
}

// From "Next" of the path window to the end of the procedure.
LoadResult readAndBuild(const rt::String<80>& path) {
  LoadResult r;
  // Set first so that every early return below reports failure; only the last step changes it to
  // Finished.
  r.end = LoadEnd::Failed;
  if (path.blank()) {
    message("Nothing entered.  Aborting.");
    return r;
  }
  rt::File txd(txdLayout(), &TXD, rt::Driver::Ascii, path.str());
  if (!txd.open(rt::ReadWriteDenyWrite)) {
    plain("While attempting to open the TXD file...|", txd.errorText());
    return r;
  }
  // Done before reading, so the path stays in the list even when the export turns out to be
  // unreadable.
  recordPath(path);
  // Results returned from here on, failures included, say that reading was reached.
  r.reading = true;

  ImportLists lists;
  // A reference into the result, so the caller gets the counts reached even when a later stage
  // fails.
  ImportTotals& t = r.totals;
  Window progress(progressWindow(t));
  progress.open();
  // The argument is ignored because the window is already bound to the same counters.
  auto redisplay = [&](const ImportTotals&) { progress.display(); };

  TxdFileSource source(txd, TXD);
  ReadOutcome read = readTxd(source, lists, t, redisplay);
  // The source reads through this file, so it closes only after readTxd returns, but before the
  // outcome is checked, so no return leaves it open.
  txd.close();
  progress.display();
  if (!read.ok) {
    stopped("While reading the TXD file...|", "Line " + std::to_string(read.line) + ": " + read.problem);
    return r;
  }
  // Must come between reading and writing: it fills in lengths, counts and byte positions and
  // sorts the lists into the order in which they are written.
  CompletionOutcome completed = completeLists(lists);
  if (!completed.ok) {
    stopped("While completing the dictionary...|", completed.problem);
    return r;
  }
  MetafileWriterHooks hooks;
  hooks.message = [](const std::string& text) { message(text); };
  hooks.progress = redisplay;
  bool written = writeMetafiles(lists, t, hooks);
  progress.display();
  // The question says the metafiles were created: it is not asked when the
  // writer kept the previous dictionary.
  if (!written) return r;
  // The answer does not affect the result: the import counts as finished even if the user
  // declines.
  offerDdfFiles();
  r.end = LoadEnd::Finished;
  return r;
}

}  // namespace

LoadResult loadDictionary() {
  rt::ProcedureScope scope("LoadDictionary");
  // Leaving either window gives a default result, while an unreadable path list gives an explicit
  // Failed.
  if (!askToBegin()) return {};
  rt::Queue<DQEntry> dq;
  if (!readDictionaryList(dq)) return {LoadEnd::Failed, false, {}};
  rt::String<80> path;
  // With no remembered paths the get fails and the entry starts blank.
  if (dq.get(1)) path = dq.buf.PathAndFileID;
  if (choosePath(dq, path) == PathChoice::Cancel) return {};
  return readAndBuild(path);
}

LoadResult loadDictionaryFrom(std::string_view typed) {
  rt::ProcedureScope scope("LoadDictionary");
  rt::Queue<DQEntry> dq;
  // The entries are not used here, but the call creates the path file when it is missing, which
  // recordPath does not do itself.
  if (!readDictionaryList(dq)) return {LoadEnd::Failed, false, {}};
  // Checked on the typed text, before it goes into the 80-character string.
  if (!fitsPathWidth(typed)) {
    pathTooLong(typed);
    return {LoadEnd::Failed, false, {}};
  }
  rt::String<80> path(typed);
  return readAndBuild(path);
}

// Same run with the result dropped.
void LoadDictionary() { loadDictionary(); }

}  // namespace mvek
