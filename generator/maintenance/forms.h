// The update forms of the metafiles and DDF files, one per file, each
// opened only from its own browse. A form reads its request (insert,
// change, delete; view is never asked for) from rt::globalRequest, works on
// the file's program-wide record buffer and leaves rt::globalResponse
// completed after a save, cancelled otherwise.
//
// Each form has one tab, "General", with a prompt and an entry per edited
// field; fields left off the form are kept on a change and blank or zero
// on an insert. Numeric entries show and take only their listed digits.
// OK saves through the file manager (a duplicate key or file error is
// reported by the error manager and the form stays open), Cancel leaves
// without saving, the frame's "Previous value" button (or Ctrl+') fills the
// focused entry from the last record saved from the form. The titles say
// what the request is: "Adding a DbFiles Record", "Changing a DbFiles
// Record", ...; a delete opens the form under its own title ("Update the
// DbFiles File"), and OK removes the record after the standard
// confirmation.
#pragma once

namespace mvek {

void UpdateDbFiles();
void UpdateDbKeys();
void UpdateDbKeyFields();
void UpdateDbFields();
void UpdateFileDDF();
void UpdateFieldDDF();
void UpdateIndexDDF();

}  // namespace mvek
