// What the pieces of the generated source share: the spec they read, the
// file they write, and the lookups and texts several of them need.
//
//   const LaidOut laidOut = runFieldLayout(model, say);
//   const Fields fields = fieldsOf(model, &laidOut);
//   Emit e{model, out, dictionaryKeyComponents(), fields};
//   writeBanner(e);          // banner.h
//   writeDeclarations(e);    // declarations.h: the first file
//   writeRoutines(e);        // routines.h: the second file
//
// Names and texts go into the source clipped (trailing blanks cut). Text
// that lands inside a quoted literal is written as a Quoted part (its quotes
// doubled), so whatever a title, heading or caption holds, the literal stays
// one literal.
#pragma once

#include "generator/codegen/field_layout.h"
#include "generator/codegen/source_writer.h"
#include "generator/specs/model.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mvek {

// The components of a file's key (field labels without prefix, in key
// order), as the dictionary's DbKeyFields lists them; empty when unknown.
using KeyComponents = std::function<std::vector<std::string>(std::string_view file, int64_t keyNo)>;
// The lookup of one generation: it reads the metafile DbKeyFields of the
// working directory, opened at the first lookup and closed with the last
// copy of the function (a generation reads it once per linked file).
KeyComponents dictionaryKeyComponents();

// A selected or summary field as the pieces read it: the numbers the field
// layout found and its texts without their trailing blanks, worked out once
// for a generation (the texts are the entry's own bytes).
struct Field {
  const SFQEntry* entry;
  FieldNumbers numbers;
  int64_t fieldNo;
  std::string_view name, file, prefix, type, typeClause, picture, heading;
  bool hasDigits() const { return numbers.hasDigits(); }
};
struct Fields {
  std::vector<Field> selected, summary;
  // The character widths the detail and summary lines were laid out with
  // (LaidOut); 0 when not known.
  int64_t detailCharWidth = 0, summaryCharWidth = 0;
};
// The fields of the model's queues, with the numbers of its field layout
// (decoded from the entries without one). Valid while the queues are as
// they were: the pieces reorder neither.
Fields fieldsOf(const SpecModel& m, const LaidOut* laidOut);

struct Emit {
  SpecModel& m;
  SourceWriter& out;
  KeyComponents keyComponents;
  const Fields& fields;

  const std::vector<Field>& selected() const { return fields.selected; }
  const std::vector<Field>& summary() const { return fields.summary; }

  const VekMasterRec& rm() const { return m.hdr(); }
  bool exportOn() const { return m.hdr().SuppressExportOption.asInt() == 0; }
  bool hasSummary() const { return m.SummaryFieldsQ.records() > 0; }
  bool hasLevels() const { return m.TotalLevelsQ.records() > 0; }
  // The range limit field's name, "" when none is named.
  std::string rangeField() const { return m.hdr().RangeLimitFieldName.str(); }
};

// A number as the source writes it: plain decimal, no leading zeros.
inline std::string num(int64_t v) { return std::to_string(v); }

// A "Y" (totals taken) or "S" (summarized on) mark of a field.
inline bool marked(const SFQEntry& f, char mark) { return f.TakeTotals.b[0] == mark; }

// The selected field with this file and field name; when none matches, the
// last selected field, as the generated declarations have always taken it
// (nullptr only when nothing is selected).
const SFQEntry* selectedField(const SpecModel& m, std::string_view file, std::string_view field);

// The available field a named range limit refers to: the field of that
// name in the file of the chosen key's components (the main file when they
// are not listed). When none matches, `matched` is false and the last
// available field is taken, as the generated declarations have always done.
const AFQEntry* rangeLimitField(const SpecModel& m, bool& matched);

// The whole name of a total level's break field. The level keeps 30
// characters of the name; the selected field of that file and field number
// has all of it. The level's own text when no selected field matches.
std::string breakFieldName(const Emit& e, const rt::String<30>& file, int64_t fieldNo, const rt::String<30>& name);
// The selected field behind a break field, or nullptr.
const SFQEntry* breakField(const Emit& e, const rt::String<30>& file, int64_t fieldNo);

// An other file can be read only once its key and both linking fields are
// chosen; the generated program reads the others not at all and says so in
// a comment, rather than refer to names that do not exist.
bool linkSet(const OFQEntry& f);
std::string unlinkedComment(const OFQEntry& f);

// The type clause of a total: the first number inside its parentheses
// becomes digits before + digits after + 3 ("DECIMAL(7,2)" -> "DECIMAL(12,2)",
// "DECIMAL(5)" -> "DECIMAL(8)"); a clause without parentheses stays.
std::string widenedType(std::string_view typeClause, int64_t digitsBefore, int64_t digitsAfter);
// The picture a total prints with: the field's own picture rule applied to
// the digits of its widened type, so a total that outgrows the field still
// shows; the field's picture when its type is not widened.
std::string widenedPicture(const SFQEntry& f);
std::string widenedPicture(const Field& f);
// Where a total printed with `picture` starts so that, right-aligned, it
// ends where its column does: the column's position less the characters
// the picture has beyond the column's own, at the line's character width
// (ten-thousandths of an inch), as the layout steps positions; never left
// of the band. The column's position when the picture is no wider.
int64_t totalPosition(const Field& f, std::string_view picture, int64_t charWidth);

// The value a range or filter field's ending value starts with: 'ZZZZ' for
// text, the largest value of a numeric type (from its type clause), today
// and now for dates and times; a name holding DATE or TIME (any case) gives
// TODAY() or CLOCK() whatever the type.
std::string endingDefault(std::string_view fieldName, std::string_view type, std::string_view typeClause);

}  // namespace mvek
