#include "generator/shell/builtin_commands.h"

#include "generator/import/load_dictionary.h"
#include "generator/shell/procedures.h"
#include "generator/store/registry.h"
#include "runtime/files/dump.h"
#include "runtime/files/file.h"

#include <iomanip>
#include <ostream>
#include <stdexcept>

namespace mvek {

using rt::ui::Button;

namespace {

void printTotals(std::ostream& out, const ImportTotals& t) {
  // A null written count leaves the last column out, as for the TXD records, which are only read.
  auto row = [&](const char* label, int64_t found, const int64_t* written) {
    out << std::left << std::setw(18) << label << std::right << std::setw(9) << found;
    if (written) out << std::setw(9) << *written;
    out << "\n";
  };
  int64_t f2 = t.Files2.asInt(), k2 = t.Keys2.asInt(), kf2 = t.KeyFields2.asInt(), fl2 = t.Fields2.asInt();
  out << std::left << std::setw(18) << "" << std::right << std::setw(9) << "Found" << std::setw(9) << "Written"
      << "\n";
  row("TXD records read:", t.Read.asInt(), nullptr);
  row("Files:", t.Files.asInt(), &f2);
  row("Record keys:", t.Keys.asInt(), &k2);
  row("Key fields:", t.KeyFields.asInt(), &kf2);
  row("Fields:", t.Fields.asInt(), &fl2);
}

}  // namespace

int importCommand(const CommandArgs& a) {
  std::vector<std::string> args = a.args;
  std::optional<std::string> ddf = takeOption(args, "--ddf");
  // takeOption has already removed --ddf and its value, so exactly one argument must remain.
  // Refusing a leading "--" keeps a mistyped option from being taken for the path. An empty path
  // passes this check and is turned down by the load itself.
  if (args.size() != 1 || args[0].rfind("--", 0) == 0) throw std::invalid_argument("expects the export's PATH");

  answerMessages([ddf = ddf.has_value()](const rt::ui::MessageRequest& r) -> std::optional<Button> {
    if (r.caption == "FINISHED PARSING") return ddf ? rt::ui::Yes : rt::ui::No;
    return std::nullopt;
  });
  // The desktop's CreateDDFFiles waits for a user; the command line runs
  // the ddf job in its place, or says that this build has none.
  int ddfResult = 0;
  const Command* job = findCommand("ddf");
  ProcedureOverride ddfStep("CreateDDFFiles", [&] {
    if (job) {
      ddfResult = job->run(CommandArgs{{"--location", ddf.value_or("")}, a.out, a.err});
    } else {
      rt::ui::message(notAvailableText("CreateDDFFiles"), "FINISHED PARSING", rt::ui::Icon::Information);
      ddfResult = 1;
    }
  });
  // ddfStep and the locals it captures by reference must outlive this call, since the override
  // runs inside it and sets ddfResult.
  LoadResult r = loadDictionaryFrom(callerPath(args[0]));
  // A load that never began reading, as when the export is not found, has no totals to print.
  if (r.reading) printTotals(a.out, r.totals);
  if (r.end != LoadEnd::Finished) return 1;
  return ddfResult;
}

int dumpCommand(const CommandArgs& a) {
  if (a.args.size() != 1) throw std::invalid_argument("expects one file label");
  const DeclaredFile* d = findDeclaredFile(a.args[0]);
  if (!d) {
    std::string labels;
    for (const auto& f : declaredFiles()) labels += (labels.empty() ? "" : ", ") + f.layout->label;
    throw std::invalid_argument("no file " + a.args[0] + " (files: " + labels + ")");
  }
  rt::File f(*d->layout, d->record, d->driver, d->diskName);
  // A declared file that cannot be read returns 1 here, whereas an unknown label throws above and
  // becomes a usage error.
  if (!rt::dumpCsv(f, a.out)) {
    a.err << "mvek dump: " << d->layout->label << " (" << d->diskName << "): " << f.errorText() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace mvek
