/*
 * Builds the column sets shown by the editor's list controls and hands them out by ListColumns
 * value. Small helpers assemble one column, then the four file and field columns, then the longer
 * run that several sets share, so a change in a helper reaches each set built on it. addColumns
 * puts a set into a control description while a window is being described, and showQueue asks for
 * a set again when it turns queue records into rows. Both must be given the same ListColumns value
 * for one control, or cells and headings no longer agree.
 */
#include "generator/specs/editor_lists.h"

namespace mvek {

using rt::ui::Align;
using rt::ui::ListColumn;

namespace {

// `field` is the member name in the queue entry, such as "PrtPos" in SFQEntry, while `heading` is
// free text. Renaming an entry member calls for the same change here, since the compiler cannot
// check a name held in a string.
ListColumn col(const char* heading, int width, const char* picture, const char* field, Align a = Align::Left) {
  return ListColumn{heading, width, rt::Picture(picture), a, field, {}};
}
ListColumn num(const char* heading, int width, const char* picture, const char* field) {
  return col(heading, width, picture, field, Align::Right);
}

std::vector<ListColumn> fileAndField() {
  return {num("File No", 28, "@n3", "FileNo"), col("File Name", 70, "@s40", "FileName"),
          num("Field No", 30, "@n3", "FieldNo"), col("Field Name", 80, "@s40", "FieldName")};
}

// File and field, then type, digits and bytes, then `more`.
std::vector<ListColumn> fieldColumns(std::initializer_list<ListColumn> more) {
  auto v = fileAndField();
  v.push_back(col("Type", 40, "@s12", "Type"));
  v.push_back(num("Digits Before", 46, "@n3", "DigitsBefore"));
  v.push_back(num("Digits After", 42, "@n3", "DigitsAfter"));
  v.push_back(num("Bytes", 26, "@n5", "NoOfBytes"));
  // The extra columns go after the eight shared ones: Available and SelectPick end up with nine,
  // Summary with twelve and Selected with fourteen.
  v.insert(v.end(), more);
  return v;
}

}  // namespace

const std::vector<ListColumn>& columnsOf(ListColumns which) {
  // The sets are function statics, all built on the first call whichever one it asks for, and they
  // live until the program ends. That is why a reference can be returned.
  static const std::vector<ListColumn> available =
      fieldColumns({col("Type Clause", 50, "@s20", "FilePrefix")});  // the entry's ninth field
  static const std::vector<ListColumn> selected = fieldColumns(
      {col("Totals?", 30, "@s1", "TakeTotals", Align::Center), num("Prt Pos", 30, "@n5", "PrtPos"),
       col("Pic", 50, "@s20", "PictureClause"), num("Size", 24, "@n5", "PrtPositionsReqd"),
       col("Prefix", 40, "@s20", "FilePrefix"), col("Type Clause", 60, "@s20", "TypeClause")});
  static const std::vector<ListColumn> summary =
      fieldColumns({col("Totals?", 30, "@s1", "TakeTotals", Align::Center), num("Prt Pos", 30, "@n5", "PrtPos"),
                    col("Pic", 50, "@s20", "PictureClause"), num("Size", 24, "@n5", "PrtPositionsReqd")});
  static const std::vector<ListColumn> pick = fieldColumns({col("Totals?", 30, "@s1", "TakeTotals", Align::Center)});
  static const std::vector<ListColumn> names = fileAndField();
  static const std::vector<ListColumn> sortKeys = {num("Field No", 30, "@n3", "FieldNo"),
                                                   col("Name", 90, "@s40", "FieldName")};
  static const std::vector<ListColumn> levels = {
      num("Level", 24, "@n3", "TotalLevel"),         col("Description", 70, "@s20", "Description"),
      col("Field 1 File", 60, "@s30", "ChgInFile"),  num("Field 1 No", 40, "@n5", "ChgInFieldNo"),
      col("Field 1 Name", 70, "@s30", "ChgInFieldNoDesc"), col("Field 2 File", 60, "@s30", "ChgInFile2"),
      num("Field 2 No", 40, "@n5", "ChgInFieldNo2"), col("Field 2 Name", 70, "@s30", "ChgInFieldNo2Desc"),
      col("Caption", 80, "@s30", "Caption"),         num("Prt Pos", 34, "@n8.2", "CaptionPrtPos"),
      col("Chg Page?", 38, "@s1", "PageBreak", Align::Center)};
  static const std::vector<ListColumn> others = {
      col("Other File Name", 80, "@s40", "FileName"), col("Index Name", 80, "@s40", "KeyName"),
      col("Linking Field Name", 80, "@s40", "LinkingFieldName"),
      col("Read With Main File?", 76, "@s1", "LinkWhenReadingMainFile", Align::Center),
      col("Main File Linking Field Name", 110, "@s40", "MainFileLinkingFieldName")};
  static const std::vector<ListColumn> filters = {col("Prefix", 40, "@s15", "FilePrefix"),
                                                  col("File", 80, "@s80", "FileName"),
                                                  col("Field", 90, "@s80", "FieldName")};
  static const std::vector<ListColumn> sorts = {col("File", 80, "@s40", "FileName"),
                                                col("Field", 90, "@s40", "FieldName")};
  static const std::vector<ListColumn> errors = {col("", 170, "@s40", "Desc")};
  switch (which) {
    case ListColumns::Available: return available;
    case ListColumns::Selected: return selected;
    case ListColumns::FileAndField: return names;
    case ListColumns::Summary: return summary;
    case ListColumns::SelectPick: return pick;
    case ListColumns::SortKeys: return sortKeys;
    case ListColumns::TotalLevels: return levels;
    case ListColumns::OtherFiles: return others;
    case ListColumns::Filters: return filters;
    case ListColumns::RuntimeSorts: return sorts;
    case ListColumns::Errors: return errors;
  }
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler that
  // warns about unhandled enumerators can point out a new one.
  return errors;
}

rt::ui::ControlDesc& addColumns(rt::ui::ControlDesc& list, ListColumns which) {
  // Assigns rather than appends, so a second call replaces the first set.
  list.columns = columnsOf(which);
  return list;
}

}  // namespace mvek
