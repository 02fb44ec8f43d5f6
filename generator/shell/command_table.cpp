// One line per command; see commands.h for how they run.
#include "generator/shell/command_table.h"

#include "generator/codegen/commands.h"
#include "generator/ddf/commands.h"
#include "generator/maintenance/commands.h"
#include "generator/run/commands.h"
#include "generator/shell/builtin_commands.h"
#include "generator/specs/commands.h"

namespace mvek {

// Running a command and printing the help both take a table like this one, so a row added here
// serves both. The rows are built on the first call and live until the program ends, which keeps
// the returned reference valid.
const std::vector<Command>& commandTable() {
  // A row holds the name as typed, its argument pattern, the help sentence and the handler. Names
  // of several words share a first word, as "spec list" and "spec export" do, and the longest
  // match decides, not the row order. The ddf row also serves `import PATH --ddf LOCATION`, which
  // runs it by name with --location.
  static const std::vector<Command> table = {
      {"import", "PATH [--ddf LOCATION]", "load a dictionary export into the metafiles", importCommand},
      {"dump", "LABEL", "print a metafile or DDF file as CSV", dumpCommand},
      {"ddf", "--location LOC [--only NAME[,NAME...]]", "write FILE.DDF, FIELD.DDF and INDEX.DDF", ddfCommand},
      {"check types", "", "list the fields whose types DDF files cannot hold", checkTypesCommand},
      {"check names", "", "list the field names alike in their first 20 characters", checkNamesCommand},
      {"report file-definition", "--pdf OUT.pdf", "write the file definition report as PDF", reportFileDefinitionCommand},
      {"spec list", "", "one line per report spec: ID, application, main file, description, lines of code", specListCommand},
      {"spec export", "ID FILE.json", "write a report spec as JSON", specExportCommand},
      {"spec import", "FILE.json [--replace]", "store a report spec written as JSON", specImportCommand},
      {"generate", "ID [--overwrite]", "generate a report spec's two source files", generateCommand},
      {"show-source", "ID", "print a spec's generated source as the viewer lists it", showSourceCommand},
      {"run", "ID [--data DIR] [--from A --to B] [--sample] [--pdf OUT.pdf] [--csv OUT.csv] [--summary-csv OUT.csv] [--overwrite]",
       "run a spec's generated program on the data in DIR", runCommand},
  };
  return table;
}

}  // namespace mvek
