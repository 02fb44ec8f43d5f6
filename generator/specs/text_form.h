// The text form of a report spec: one JSON object, for version control and
// scripting.
//
//   {"VekMaster": {"RM:ReportId": "CUSTBAL", "RM:PaperWidth": 8.50, ...},
//    "AFQ": [{"AFQ:FileNo": 1, "AFQ:FileName": "Customers", ...}, ...],
//    "SFQ": [...], ... "RSQ": [...]}
//
// Text is written without its trailing blanks, numbers as JSON numbers with
// the field's decimal places, DATE as "YYYY-MM-DD" and TIME as
// "HH:MM:SS.hh" (zero as ""). Reading takes numbers or decimal strings; a
// missing field is blank or zero, a missing list empty; an unknown key, a
// value its field cannot hold or text that is not JSON is refused with a
// message naming the key, and the model is left as it was.
#pragma once

#include "generator/specs/model.h"

#include <string>
#include <string_view>

namespace mvek {

// The header and the eleven stored lists of m.
std::string specToJson(const SpecModel& m);

// Replaces m's header and stored lists with those of `text`. False with
// `error` set, and m unchanged, when the text is refused.
bool specFromJson(std::string_view text, SpecModel& m, std::string& error);

}  // namespace mvek
