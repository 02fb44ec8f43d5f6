/*
 * Puts seven generator tables on screen, one list window per function. Each call builds a local
 * Browse on the table's relation manager, gives it columns, tabs with their keys and locators, and
 * an update form, then runs it; the setup has to be complete before run(). Tables, fields and keys
 * are named by text labels, so renaming one in the dictionary means changing the text here too.
 * selectDbFile reuses one of the windows as a picker, passing request and answer through the
 * runtime's globals.
 */
#include "generator/maintenance/browses.h"

#include "generator/maintenance/files.h"
#include "generator/maintenance/forms.h"
#include "runtime/app/browse.h"

namespace mvek {

using rt::Browse;
using rt::Locator;
using rt::ui::Align;

namespace {

// Goes with the @n pictures so that digits line up; text columns leave the alignment out.
constexpr Align R = Align::Right;

// The metafiles' locator: the "Search for:" entry, on the tab's leading key
// field.
Locator entry() { return Locator(Locator::Kind::Entry); }
// Accompanies entry() on every metafile tab; typed() tabs name no control because the list itself
// takes the keystrokes.
constexpr const char* kLocator = "?RECORDLOCATOR";
// The DDF files': each key typed in the list moves to the first record at
// or after it.
Locator typed() { return Locator(Locator::Kind::Step); }

}  // namespace

// Serves both plain browsing and selectDbFile. Nothing here tests the request, so the difference
// comes from the global request in force when this is called.
void BrowseFilesFile() {
  Browse b(relationManager("DbFiles"), "BrowseFilesFile", "Browse the DbFiles File");
  // The order of the sortOrder calls matters: the first is the opening tab, so this list starts by
  // name, not by number.
  b.column("File Name", 120, "@s40", "DBF:FileName")
      .column("No", 24, "@n3", "DBF:FileNo", R)
      .column("Driver", 60, "@s20", "DBF:Driver")
      .column("Keys", 24, "@n3", "DBF:NoOfKeys", R)
      .column("Keys w Dups", 44, "@n3", "DBF:NoOfKeysWithDuplicates", R)
      .column("Rec Length", 44, "@n7", "DBF:RecordLength", R)
      .column("Prefix", 60, "@s20", "DBF:Prefix")
      .sortOrder("By File Name", "DBF:ByFileName", entry(), kLocator)
      .sortOrder("By File No", "DBF:ByFileNo", entry(), kLocator)
      .updateForm(UpdateDbFiles);
  b.run();
}

void BrowseKeysFile() {
  // The first argument must be the dictionary's name for the table, DbKeys; the last is only the
  // window title.
  Browse b(relationManager("DbKeys"), "BrowseKeysFile", "Browse the Keys File");
  b.column("File Name", 120, "@s40", "KEY:FileName")
      .column("No", 24, "@n3", "KEY:No", R)
      .column("Name", 120, "@s40", "KEY:Name")
      .column("Unique", 30, "@n1", "KEY:Unique", R)
      .column("Length", 30, "@n3", "KEY:Length", R)
      .sortOrder("ByFileAndKeyNo", "KEY:ByFileAndKeyNo", entry(), kLocator)
      .updateForm(UpdateDbKeys);
  b.run();
}

void BrowseKeyFieldsFile() {
  Browse b(relationManager("DbKeyFields"), "BrowseKeyFieldsFile", "Browse the DbKeyFields File");
  // In sortOrder the first text is the tab's caption and the second the key's label, and here the
  // two differ.
  b.column("File Name", 100, "@s40", "KEYFLD:FileName")
      .column("Key No", 28, "@n3", "KEYFLD:KeyNo", R)
      .column("Key Name", 100, "@s40", "KEYFLD:KeyName")
      .column("Field No", 32, "@n3", "KEYFLD:FieldNo", R)
      .column("Field Name", 100, "@s40", "KEYFLD:FieldName")
      .column("Length", 30, "@n5", "KEYFLD:Length", R)
      .column("Start", 30, "@n5", "KEYFLD:StartingByte", R)
      .column("End", 30, "@n5", "KEYFLD:EndingByte", R)
      .sortOrder("ByFileAndKeyAndFldNo", "KEYFLD:ByKeyAndFldNo", entry(), kLocator)
      .updateForm(UpdateDbKeyFields);
  b.run();
}

void BrowseFieldsFile() {
  Browse b(relationManager("DbFields"), "BrowseFieldsFile", "Browse the DbFields File");
  // The narrower @s30 limits only what is shown: a 36-character name such as
  // CustomerCorrespondenceHistoryArchive appears as CustomerCorrespondenceHistoryA, while the
  // other metafile lists allow 40.
  b.column("File Name", 64, "@s30", "FLD:FileName")
      .column("No", 18, "@n5", "FLD:No", R)
      .column("Name", 56, "@s40", "FLD:Name")
      .column("Name With Prefix", 76, "@s60", "FLD:NameWithPrefix")
      .column("Type", 36, "@s20", "FLD:Type")
      .column("Digits Before", 48, "@n3", "FLD:DigitsBeforeDecimal", R)
      .column("Digits After", 44, "@n3", "FLD:DigitsAfterDecimal", R)
      .column("Bytes", 24, "@n5", "FLD:NoOfBytes", R)
      .column("Start", 22, "@n5", "FLD:StartingByte", R)
      .column("End", 22, "@n5", "FLD:EndingByte", R)
      .column("Screen Prompt", 48, "@s20", "FLD:ScreenPrompt")
      .column("Report Heading", 48, "@s20", "FLD:ReportHeading")
      .sortOrder("ByFileAndFieldNo", "FLD:ByDbFileAndFieldNo", entry(), kLocator)
      .sortOrder("ByName", "FLD:ByName", entry(), kLocator)
      .sortOrder("ByNameWithPrefix", "FLD:ByNameWithPrefix", entry(), kLocator)
      .updateForm(UpdateDbFields);
  b.run();
}

void BrowseFileDDF() {
  Browse b(relationManager("FileDDF"), "BrowseFileDDF", "Browse the FileDDF File");
  // The @n-6 picture leaves a place for a minus sign, which @n3 does not.
  b.column("File No", 32, "@n-6", "XF:FileNo", R)
      .column("Name", 80, "@s20", "XF:Name")
      .column("Location", 160, "@s64", "XF:Location")
      .column("Flags", 24, "@n3", "XF:Flags", R)
      .column("Reserved", 44, "@s10", "XF:Reserved")
      .sortOrder("XF:KeyFileIdNo", "XF:KeyFileIdNo", typed())
      .sortOrder("XF:KeyName", "XF:KeyName", typed())
      .updateForm(UpdateFileDDF);
  b.run();
}

void BrowseFieldsDDF() {
  Browse b(relationManager("FieldDDF"), "BrowseFieldsDDF", "Browse the FieldDDF File");
  // Locating follows the tab shown, so the same keystrokes can land on different records under
  // each of the five orders.
  b.column("Record No", 36, "@n-6", "XE:RecordNo", R)
      .column("File", 28, "@n-6", "XE:File", R)
      .column("Field Name", 80, "@s20", "XE:FieldName")
      .column("Data Type", 36, "@n3", "XE:DataType", R)
      .column("Offset", 30, "@n-6", "XE:Offset", R)
      .column("Length", 30, "@n-6", "XE:Length", R)
      .column("Decimal Places", 50, "@n3", "XE:DecimalPlaces", R)
      .column("Flags", 28, "@n-6", "XE:Flags", R)
      .sortOrder("ByRecordNo", "XE:KeyRecordNo", typed())
      .sortOrder("ByFile", "XE:KeyFile", typed())
      .sortOrder("ByFieldName", "XE:KeyFieldName", typed())
      .sortOrder("ByFileAndFieldName", "XE:KeyFileAndField", typed())
      .sortOrder("ByFileAndOffsetAndDec", "XE:KeyFileOffsetDec", typed())
      .updateForm(UpdateFieldDDF);
  b.run();
}

void BrowseIndexesDDF() {
  Browse b(relationManager("IndexDDF"), "BrowseIndexesDDF", "Browse the IndexDDF File");
  b.column("File", 30, "@n-6", "XI:File", R)
      .column("Field", 30, "@n-6", "XI:Field", R)
      .column("Number", 30, "@n-6", "XI:Number", R)
      .column("Part", 30, "@n-6", "XI:Part", R)
      .column("Flags", 30, "@n-6", "XI:Flags", R)
      .sortOrder("XI:KeyFile", "XI:KeyFile", typed())
      .sortOrder("XI:KeyField", "XI:KeyField", typed())
      .updateForm(UpdateIndexDDF);
  b.run();
}

rt::Response selectDbFile() {
  // Must come before the call: BrowseFilesFile takes no argument, so it would otherwise run under
  // whatever request the global still held.
  rt::globalRequest = rt::Request::Select;
  BrowseFilesFile();
  // Read as soon as the window has closed, since a later procedure may overwrite this shared
  // global.
  return rt::globalResponse;
}

}  // namespace mvek
