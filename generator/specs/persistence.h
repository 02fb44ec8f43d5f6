// Storing a spec: one VekMaster record for the header and one VekDetail
// record per list entry (RD:QueueNo the list's number, RD:RecordNo its
// position, RD:Data the entry's bytes then spaces).
//
//   SpecModel m;                 // header RM, lists filled by the editor
//   RM.ReportId = "CUSTLIST";
//   if (saveSpec(m)) ...         // asks before replacing a stored spec
//   loadSpec(m, &meta.files());  // the ID in the header: header and lists back
//
// A save writes the header, removes the old detail records and adds the new
// ones in one transaction: when any step fails (or the process dies) the
// stored spec stays as it was before the save.
#pragma once

#include "generator/specs/model.h"
#include "generator/specs/operations.h"

namespace mvek {

inline constexpr const char* kNoReportId = "No report ID.|Cannot save.";
inline constexpr const char* kFilesNotFoundTitle = "VEK files not found";
inline constexpr const char* kFilesNotFoundText = "OK to create?";
inline constexpr const char* kSpecExistsTitle = "SPEC EXISTS";
inline constexpr const char* kSpecExistsText = "There is already a report|spec on file with that ID.|OK to replace?";

struct SaveOptions {
  // Stamps: a zero created date gets today and now; the modified stamp is
  // set at every save, or with keepModified only when it is zero (a text
  // form being stored back as it was exported).
  bool keepModified = false;
};

// Writes the header and the eleven lists under RM:ReportId. Shows its
// messages itself; true when the spec was stored.
bool saveSpec(SpecModel& m, const SaveOptions& options = {});

// Reads the spec whose ID is in the header into the header and the lists,
// then runs the field layout rules. `meta` gives the main file's prefix
// when the header has none (nullptr: the metafiles are not open).
bool loadSpec(SpecModel& m, const MetaFiles* meta);

// The header and lists of the spec whose ID is in the header, exactly as
// stored: no messages, no layout rules, no fields filled in. False with
// `error` when the spec files cannot be read or the ID is not on file.
bool readStoredSpec(SpecModel& m, std::string& error);

// The Load Report Spec button: the spec browse in select mode, then
// loadSpec. A browse left without a choice keeps the header as it was.
bool loadReportSpec(SpecModel& m, const MetaFiles* meta);

// Editor start: a missing master or detail file is created empty, a missing
// setup file gets its record 1; silently, as the files simply begin empty.
void createMissingSpecFiles();

}  // namespace mvek
