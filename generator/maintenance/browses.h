// The browses of the metafiles and DDF files, started from the frame's
// Browse menu: each lists its file in the order of its first tab, the
// other tabs re-read the list in their keys' orders, and Insert, Change and
// Delete call the file's update form (forms.h).
//
// The metafile browses locate with the "Search for:" entry
// (?RECORDLOCATOR) on the leading key field of the tab shown; in the DDF
// browses keys typed in the list locate. The frame's navigation buttons act
// on the active browse.
#pragma once

#include "runtime/ui/request.h"

namespace mvek {

void BrowseFilesFile();
void BrowseKeysFile();
void BrowseKeyFieldsFile();
void BrowseFieldsFile();
void BrowseFileDDF();
void BrowseFieldsDDF();
void BrowseIndexesDDF();

// BrowseFilesFile to pick a file, with its "&Select" button: Completed with
// the chosen record in the DbFiles buffer (DBF), or Cancelled when the
// window was closed without choosing. Runs on the caller's thread.
rt::Response selectDbFile();

}  // namespace mvek
