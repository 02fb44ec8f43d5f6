// LoadDictionary: choosing a dictionary export (TXD), reading it with the
// progress window open, completing the lists and replacing the four
// metafiles, then offering to create the DDF files.
//
// Windows, in order: "Get The Morvane Dictionary", "Enter Dictionary Path
// and File ID" (with the list of exports loaded before, kept in DDFDICT),
// "Loading Dictionary TXD file", and the closing question "FINISHED
// PARSING". On Yes it runs CreateDDFFiles on its own thread when this
// build has it (generator/shell/procedures.h).
#pragma once

#include "generator/import/lists.h"

#include <string_view>

namespace mvek {

enum class LoadEnd {
  Finished,   // the metafiles were replaced and the closing question answered
  Cancelled,  // the user cancelled one of the first two windows
  Failed,     // it ended on a message saying why
};

struct LoadResult {
  LoadEnd end = LoadEnd::Cancelled;
  bool reading = false;  // the export was opened and the progress window shown
  ImportTotals totals;   // the progress counters as they ended
};

// The procedure as the frame starts it.
void LoadDictionary();

// The same procedure, telling how it ended.
LoadResult loadDictionary();

// The procedure from the path window on, as if `path` had been typed into
// it and Next pressed: the list is filled from DDFDICT first (its failure
// ends the run), then the export is read. A path longer than the 80
// characters the entry and DDFDICT keep is refused with a message. The
// command line runs this.
LoadResult loadDictionaryFrom(std::string_view path);

}  // namespace mvek
