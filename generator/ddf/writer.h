// Writing FILE.DDF, FIELD.DDF and INDEX.DDF from the metafiles for the
// BTRIEVE files the user selected.
//
// The window of CreateDDFFiles (procedures.h) and the `mvek ddf` command
// both use these functions; they differ only in how messages and progress
// are shown (the hooks).
//
// Numbering in the written files: file identifiers are DBF:FileNo, index
// numbers KEY:No, segment numbers KEYFLD:FieldNo, offsets 0-based. Field
// identifiers run from 1 over the whole run, across files; a GROUP field
// uses one up without a record, and a file's index-name records (type 255)
// take the identifiers after its fields.
#pragma once

#include "runtime/data/fields.h"
#include "runtime/data/layout.h"
#include "runtime/data/queue.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace mvek {

// The selection list: one entry per BTRIEVE file, in file-name order.
struct SelectionEntry {
  rt::String<1> Selected;   // "Y" or "N"
  rt::String<40> FileName;  // DBF:FileName
};
static_assert(sizeof(SelectionEntry) == 41);
const rt::Layout& selectionLayout();  // prefix Q: Q:Selected, Q:FileName
using SelectionList = rt::Queue<SelectionEntry>;

// The progress counters TOTAL:Files, TOTAL:Indexes, TOTAL:Fields: records
// added to FILE.DDF, INDEX.DDF and FIELD.DDF.
struct DdfTotals {
  rt::Decimal<3> Files;
  rt::Decimal<3> Indexes;
  rt::Decimal<4> Fields;
};

struct DdfHooks {
  // A plain message box: the text only, an OK button, "|" a new line.
  std::function<void(const std::string& text)> message;
  // After every counter change (the progress window is redisplayed).
  std::function<void()> progress;
};

inline constexpr const char* kDdfFinished = "Finished.|Your DDF files have|been created.";
inline constexpr const char* kNoLocation = "File location not specified";

// "BTRIEVE" or "Btrieve" exactly (trailing blanks aside).
bool isBtrieveDriver(std::string_view driver);

// Empties the list and fills it from DbFiles in DBF:ByFileName order with
// every BTRIEVE file, selected; `selected` becomes their count. False when
// DbFiles cannot be opened (after its message): the procedure ends then.
bool fillSelection(SelectionList& list, int64_t& selected, const DdfHooks& hooks);

// What accepting the location entry does: when the text up to its first
// blank ends in a backslash, that backslash becomes a blank ("C:\DATA\" is
// stored as "C:\DATA"; a path containing a blank is left alone).
void acceptLocation(rt::String<64>& location);

// XF:Location of a data file: the location without trailing blanks, "\",
// the first eight characters of the file's label and ".DAT", upper case,
// cut at 64 characters.
std::string dataFileLocation(std::string_view location, std::string_view fileName);

// The Btrieve data type code written for a FLD:Type (compared whole, case
// included). `known` is false for a type without a code (DECIMAL, USHORT,
// REAL...): it is written as 0 after a message. GROUP gets no record at all
// and is not asked for here.
int btrieveTypeCode(std::string_view type, bool& known);

enum class DdfRun {
  Finished,  // all three steps ran to their end and the closing message was shown
  Ended,     // a failure ended the run (its message shown); later steps not done
};

struct DdfOutcome {
  DdfRun run = DdfRun::Ended;
  bool replaced = false;  // the new set took the names of the old one
  int failures = 0;       // messages that reported a failure (not the invalid-type notice)
  // All three written and in place, and nothing went wrong on the way.
  bool clean() const { return run == DdfRun::Finished && replaced && failures == 0; }
};

// Writes the three DDF files in the working directory in the order
// FILE.DDF, FIELD.DDF, INDEX.DDF from the entries not marked "N", then
// shows kDdfFinished. `totals` start at 0 and count the records added.
//
// The three are written as one set (file_set.h): each under a temporary
// name, and they replace the previous three only when all of them are
// complete. A DDF file open elsewhere (a browse of it) cannot be replaced
// and is reported with its step's open message; that, a metafile that
// cannot be opened, a metafile record that cannot be read, or a run that
// ends, leaves the previous set as it was, byte for byte. A record a DDF
// file refuses for its key (two names alike in 20 characters) is reported
// and the set is still replaced: the rest of it is sound. A record that
// could not be added for any other reason (a full disk) leaves the new set
// short: the previous one is kept.
DdfOutcome writeDdfFiles(const SelectionList& list, std::string_view location, DdfTotals& totals,
                         const DdfHooks& hooks);

}  // namespace mvek
