// The procedures of the DDF subsystem, as the frame's Functions menu starts
// them (each on its own runtime thread; no arguments, no result).
//
// CreateDDFFiles: the window "Create DDF Files" with the BTRIEVE files of
// the dictionary, all selected; a double click flips an entry, Select All
// and Select None set them all; "Create DDFs" writes FILE.DDF, FIELD.DDF
// and INDEX.DDF (writer.h) with the progress window "Caption" open.
// LoadDictionary calls it on its own thread at the end of an import.
//
// FindInvalidBtrieveTypes and FindDuplicateFieldNames: the checks of
// checks.h, each showing its list in a window with a Close button, or a
// message when the list is empty.
#pragma once

namespace mvek {

void CreateDDFFiles();
void FindInvalidBtrieveTypes();
void FindDuplicateFieldNames();

}  // namespace mvek
