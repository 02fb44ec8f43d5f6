// Writing the completed import lists into the four metafiles DbFiles,
// DbKeys, DbKeyFields and DbFields (in the working directory, under their
// disk names, through the program-wide record buffers).
//
// The new dictionary replaces the old one as a whole or not at all: all four
// files are rewritten inside one transaction of the native driver, so a
// crash, a full disk or a file that cannot be opened leaves the previous
// dictionary whole. (Re-creating the files one after the other would leave
// them a mixture of old and new when the run stops in between.)
//
// A metafile that is damaged (or is no data file of ours, a link to some
// other file, say) is moved aside as NAME.damaged, with a message saying so,
// and a new one takes its name: the import replaces the whole dictionary
// anyway, and nothing of the old file is lost.
#pragma once

#include "generator/import/lists.h"
#include "generator/import/reader.h"

#include <functional>
#include <string>

namespace mvek {

struct MetafileWriterHooks {
  // A plain message box (text only, OK button; "|" starts a new line).
  std::function<void(const std::string& text)> message;
  // After every record written (the "Written" counters of `totals`).
  ImportProgress progress;
};

// Message shown when the new dictionary could not be stored.
inline constexpr const char* kDictionaryKept =
    "The previous dictionary was kept:|the metafiles are unchanged.";
// The same after a damaged metafile was set aside and replaced by an empty one.
inline constexpr const char* kDictionaryKeptButDamaged =
    "The new dictionary was not stored:|the damaged metafiles are replaced by empty ones,|the others are unchanged.";

// Writes the lists in their current order and counts each record in the
// file's "Written" counter of `totals` (TOTAL:Files2 ...). A record that a
// unique key refuses is skipped without a message and still counted, as the
// import has always done. Returns true when the new dictionary is in place;
// false after the messages saying why not, with the old metafiles intact.
bool writeMetafiles(ImportLists& lists, ImportTotals& totals, const MetafileWriterHooks& hooks);

}  // namespace mvek
