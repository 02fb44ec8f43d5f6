/*
 * Builds and runs the update forms. Each Update procedure lists its entries as prompt, control,
 * picture and bound field of the file's program-wide record buffer. formWindow turns that list
 * into a window description sized to its contents, and runForm hands the description to a form
 * over the file's relation manager. The entries are bound to the buffer itself, so no procedure
 * here copies values in or out.
 */
#include "generator/maintenance/forms.h"
#include "generator/maintenance/form_window.h"

#include "generator/maintenance/files.h"
#include "generator/store/ddf_records.h"
#include "generator/store/metafiles.h"
#include "runtime/app/form.h"

#include <algorithm>
#include <initializer_list>
#include <string>

namespace mvek {

using namespace rt::ui;

namespace {
// Dialog units an entry of this picture needs, within what a form holds.
int entryWidth(const rt::Picture& p) { return std::clamp(p.width() * 4 + 8, 20, 220); }
}  // namespace

// Lays out one row per entry, all in dialog units. With a longest prompt of 11 characters, a
// widest picture of 40 and five entries, the prompts get 11 * 4 + 4 = 48, the entries start at 12
// + 48 = 60, and the window is 60 + 168 + 14 = 242 wide. The rows end at y = 22 + 5 * 16 = 102, so
// the height is 102 + 12 + 20 = 134.
WindowDesc formWindow(const char* title, const char* procedure, std::initializer_list<FormEntry> entries) {
  size_t longest = 0;
  // The length counts the ampersand that marks the shortcut letter, though it takes no room on the
  // screen.
  for (const FormEntry& e : entries) longest = std::max(longest, std::string(e.prompt).size());
  const int promptW = int(longest) * 4 + 4;
  const int entryX = 12 + promptW;
  int widest = 0;
  // The widths are clamped: a picture one character wide would need 12 and gets 20, one of 64
  // would need 264 and gets 220.
  for (const FormEntry& e : entries) widest = std::max(widest, entryWidth(rt::Picture(e.picture)));

  ControlDesc tab = ctl::tab("General");
  int y = 22;
  for (const FormEntry& e : entries) {
    // The prompt is 10 high and the entry 12, so starting 2 lower puts their bottom edges level.
    tab.add(ctl::prompt(e.prompt).at(10, y + 2, promptW, 10));
    tab.add(ctl::entry(e.control, e.picture, e.value).at(entryX, y, entryWidth(rt::Picture(e.picture)), 12));
    y += 16;
  }
  const int w = entryX + widest + 14;
  WindowDesc d(title, WindowKind::MdiChild);
  d.help(procedure);
  // The tab is moved into the sheet, so every row must have been added before this. By now y
  // stands one row below the last entry.
  d.add(ctl::sheet("?CURRENTTAB").at(4, 4, w - 8, y + 2).add(std::move(tab)));
  const int by = y + 12;
  d.add(ctl::button("?OK", "OK").defaultButton().at(w - 152, by, 45, 14));
  d.add(ctl::button("?CANCEL", "Cancel").cancelButton().at(w - 102, by, 45, 14));
  d.add(ctl::button("?HELP", "Help").standard(StdAction::Help).at(w - 52, by, 45, 14));
  d.size(w, by + 20);
  return d;
}

// `what` names the records in the titles: "Adding a DbFiles Record".
void runForm(const char* label, const char* procedure, const char* what, WindowDesc d) {
  // An undeclared label throws here, before any window opens.
  rt::Form f(relationManager(label), procedure, std::move(d));
  const std::string record = std::string(what) + " Record";
  // The window tests wait for these titles word for word, so a change of wording here must be made
  // there too.
  f.titles("Adding a " + record, "Changing a " + record);
  f.cancelQuestion(rt::CancelQuestion::None);  // Cancel leaves without saving
  // A delete shows the record under the window's own title; OK asks and
  // removes it.
  f.deleteInWindow();
  f.run();
}

// The file's number and prefix have no entry here: an insert stores them as zero and blank, a
// change keeps them.
void UpdateDbFiles() {
  runForm("DbFiles", "UpdateDbFiles", "DbFiles",
          formWindow("Update the DbFiles File", "UpdateDbFiles",
                     {{"&File Name:", "?DBF:FILENAME", "@s30", DBF.FileName},
                      {"Driver:", "?DBF:DRIVER", "@s20", DBF.Driver},
                      {"No Of Keys:", "?DBF:NOOFKEYS", "@n3", DBF.NoOfKeys},
                      {"No Of Keys With Duplicates:", "?DBF:NOOFKEYSWITHDUPLICATES", "@n3", DBF.NoOfKeysWithDuplicates},
                      {"Record Length:", "?DBF:RECORDLENGTH", "@n6", DBF.RecordLength}}));
}

void UpdateDbKeys() {
  runForm("DbKeys", "UpdateDbKeys", "DbKeys",
          formWindow("Update the DbKeys File", "UpdateDbKeys",
                     {{"&File Name:", "?KEY:FILENAME", "@s40", KEY.FileName},
                      {"&No:", "?KEY:NO", "@n3", KEY.No},
                      {"&Name:", "?KEY:NAME", "@s40", KEY.Name},
                      {"&Unique:", "?KEY:UNIQUE", "@n1", KEY.Unique},
                      {"&Length:", "?KEY:LENGTH", "@n3", KEY.Length}}));
}

void UpdateDbKeyFields() {
  runForm("DbKeyFields", "UpdateDbKeyFields", "DbKeyFields",
          formWindow("Update the DbKeyFields File", "UpdateDbKeyFields",
                     {{"&File Name:", "?KEYFLD:FILENAME", "@s40", KEYFLD.FileName},
                      {"&Key No:", "?KEYFLD:KEYNO", "@n3", KEYFLD.KeyNo},
                      {"&Field No:", "?KEYFLD:FIELDNO", "@n2", KEYFLD.FieldNo},
                      {"&Field Name:", "?KEYFLD:FIELDNAME", "@s40", KEYFLD.FieldName},
                      {"&Length:", "?KEYFLD:LENGTH", "@n3", KEYFLD.Length}}));
}

// The starting and ending bytes are not on the form, so a new size leaves them as they were: a
// field at bytes 5 to 24 changed from 20 to 30 bytes still reads 5 and 24 in the browse.
void UpdateDbFields() {
  runForm("DbFields", "UpdateDbFields", "DbFields",
          formWindow("Update the DbFields File", "UpdateDbFields",
                     {{"&File Name:", "?FLD:FILENAME", "@s30", FLD.FileName},
                      {"&No:", "?FLD:NO", "@n4", FLD.No},
                      {"&Name:", "?FLD:NAME", "@s40", FLD.Name},
                      {"Name With Prefix:", "?FLD:NAMEWITHPREFIX", "@s40", FLD.NameWithPrefix},
                      {"&Type:", "?FLD:TYPE", "@s20", FLD.Type},
                      {"Digits Before Decimal:", "?FLD:DIGITSBEFOREDECIMAL", "@n2", FLD.DigitsBeforeDecimal},
                      {"Digits After Decimal:", "?FLD:DIGITSAFTERDECIMAL", "@n2", FLD.DigitsAfterDecimal},
                      {"&No Of Bytes:", "?FLD:NOOFBYTES", "@n4", FLD.NoOfBytes},
                      {"Screen Prompt:", "?FLD:SCREENPROMPT", "@s20", FLD.ScreenPrompt},
                      {"Report Heading:", "?FLD:REPORTHEADING", "@s20", FLD.ReportHeading}}));
}

// The 64 characters of the location go past the width limit, so its entry is 220 wide and its text
// scrolls within that.
void UpdateFileDDF() {
  runForm("FileDDF", "UpdateFileDDF", "FileDDF",
          formWindow("Update the FileDDF File", "UpdateFileDDF",
                     {{"&File Id No:", "?XF:FILENO", "@n2", XF.FileNo},
                      {"&Name:", "?XF:NAME", "@s20", XF.Name},
                      {"&Location:", "?XF:LOCATION", "@s64", XF.Location},
                      {"&Flags:", "?XF:FLAGS", "@n1", XF.Flags},
                      {"&Reserved:", "?XF:RESERVED", "@s10", XF.Reserved}}));
}

// A stored number can be wider than its entry. A record number of 150 shows as "##" in the two
// digits here, and is saved unchanged unless the user types over it.
void UpdateFieldDDF() {
  runForm("FieldDDF", "UpdateFieldDDF", "FieldDDF",
          formWindow("Update the FieldDDF File", "UpdateFieldDDF",
                     {{"&Record No:", "?XE:RECORDNO", "@n2", XE.RecordNo},
                      {"&File:", "?XE:FILE", "@n2", XE.File},
                      {"&Field Name:", "?XE:FIELDNAME", "@s20", XE.FieldName},
                      {"&Data Type:", "?XE:DATATYPE", "@n1", XE.DataType},
                      {"&Offset:", "?XE:OFFSET", "@n2", XE.Offset},
                      {"&Length:", "?XE:LENGTH", "@n2", XE.Length},
                      {"&Decimal Places:", "?XE:DECIMALPLACES", "@n1", XE.DecimalPlaces},
                      {"&Flags:", "?XE:FLAGS", "@n2", XE.Flags}}));
}

void UpdateIndexDDF() {
  runForm("IndexDDF", "UpdateIndexDDF", "IndexDDF",
          formWindow("Update the IndexDDF File", "UpdateIndexDDF",
                     {{"&File:", "?XI:FILE", "@n2", XI.File},
                      {"&Field:", "?XI:FIELD", "@n2", XI.Field},
                      {"&Number:", "?XI:NUMBER", "@n2", XI.Number},
                      {"&Part:", "?XI:PART", "@n2", XI.Part},
                      {"&Flags:", "?XI:FLAGS", "@n2", XI.Flags}}));
}

}  // namespace mvek
