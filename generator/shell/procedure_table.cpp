// One line per procedure; see procedures.h for how they are started.
#include "generator/shell/procedure_table.h"

#include "generator/ddf/procedures.h"
#include "generator/import/load_dictionary.h"
#include "generator/maintenance/browses.h"
#include "generator/maintenance/report_fields.h"
#include "generator/specs/browses.h"
#include "generator/specs/editor.h"

namespace mvek {

// Built on the first call and shared by reference afterwards, so callers see one list. The names
// have to be those procedureOf() returns: ?BUTTON16 gives "LoadDictionary", which finds the first
// entry. A name that is not here still starts a thread, but only to show the not-available
// message. The help test also walks this list and expects a page section for each name.
const std::vector<ProcedureEntry>& procedureTable() {
  static const std::vector<ProcedureEntry> table = {
      {"LoadDictionary", LoadDictionary},
      {"CreateDDFFiles", CreateDDFFiles},
      {"FindInvalidBtrieveTypes", FindInvalidBtrieveTypes},
      {"FindDuplicateFieldNames", FindDuplicateFieldNames},
      {"BrowseFilesFile", BrowseFilesFile},
      {"BrowseKeysFile", BrowseKeysFile},
      {"BrowseKeyFieldsFile", BrowseKeyFieldsFile},
      {"BrowseFieldsFile", BrowseFieldsFile},
      {"BrowseFileDDF", BrowseFileDDF},
      {"BrowseFieldsDDF", BrowseFieldsDDF},
      {"BrowseIndexesDDF", BrowseIndexesDDF},
      {"ReportFields", ReportFields},
      {"BrowseReportSpecs", BrowseReportSpecs},
      {"BrowseReportDetails", BrowseReportDetails},
      {"ReportSpecEditor", ReportSpecEditor},
  };
  return table;
}

}  // namespace mvek
