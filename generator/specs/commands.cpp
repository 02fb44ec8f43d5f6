/*
 * Each job works from its argument list: a wrong count throws std::invalid_argument, any other
 * failure goes to err with return value 1, and success returns 0. Listing reads the master file
 * record by record. Export fills a SpecModel from the spec files and writes it as JSON, while
 * import parses JSON into a SpecModel and hands it to saveSpec.
 */
#include "generator/specs/commands.h"

#include "generator/specs/persistence.h"
#include "generator/specs/text_form.h"

#include <fstream>
#include <ostream>
#include <sstream>
#include <stdexcept>

namespace mvek {

int specListCommand(const CommandArgs& a) {
  if (!a.args.empty()) throw std::invalid_argument("takes no arguments");
  VekMasterRec h;
  rt::File master(vekMasterLayout(), &h, rt::Driver::Native, kVekMasterName);
  if (!master.open(rt::ReadOnlyDenyNone) || !master.set("KeyReportId")) {
    a.err << "mvek spec list: " << kVekMasterName << ": " << master.errorText() << "\n";
    return 1;
  }
  // The loop stops on the end of the file and on a read error alike; the error code tested after
  // it tells the two apart.
  while (master.next())
    a.out << h.ReportId.view() << '\t' << h.Application.view() << '\t' << h.MainFile.view() << '\t'
          << h.Description.view() << '\t' << h.LinesOfGeneratedCode.asInt() << '\n';
  if (master.errorCode() != rt::err::RecordNotAvailable) {
    a.err << "mvek spec list: " << kVekMasterName << ": " << master.errorText() << "\n";
    return 1;
  }
  return 0;
}

int specExportCommand(const CommandArgs& a) {
  if (a.args.size() != 2) throw std::invalid_argument("expects ID FILE.json");
  SpecModel m;
  VekMasterRec header;
  m.header = &header;
  // The ID goes into the local header that the model points to, which is how readStoredSpec learns
  // which spec to read.
  header.ReportId = a.args[0];
  std::string error;
  if (!readStoredSpec(m, error)) {
    a.err << "mvek spec export: " << error << "\n";
    return 1;
  }
  const std::string path = callerPath(a.args[1]);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << specToJson(m);
  out.close();
  // One test covers a failed open, write and close, since the stream keeps its failure state.
  // Closing first matters because buffered text may fail only when flushed.
  if (!out) {
    a.err << "mvek spec export: cannot write " << a.args[1] << "\n";
    return 1;
  }
  size_t entries = 0;
  for (int n = 1; n <= kStoredLists; ++n) entries += listCount(m, n);
  a.out << header.ReportId.view() << ": header and " << entries << " list entries written to " << a.args[1] << "\n";
  return 0;
}

int specImportCommand(const CommandArgs& a) {
  std::vector<std::string> args = a.args;
  bool replace = false;
  for (auto it = args.begin(); it != args.end();)
    if (*it == "--replace") {
      replace = true;
      // erase returns the element after the removed one, so only the other branch advances. The
      // switch may stand before or after the file name.
      it = args.erase(it);
    } else {
      ++it;
    }
  if (args.size() != 1) throw std::invalid_argument("expects FILE.json [--replace]");
  std::ifstream in(callerPath(args[0]), std::ios::binary);
  if (!in) {
    a.err << "mvek spec import: cannot read " << args[0] << "\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  SpecModel m;
  std::string error;
  if (!specFromJson(text.str(), m, error)) {
    a.err << "mvek spec import: " << args[0] << ": " << error << "\n";
    return 1;
  }
  answerMessages([replace](const rt::ui::MessageRequest& r) -> std::optional<rt::ui::Button> {
    if (r.caption == kSpecExistsTitle) return replace ? rt::ui::Yes : rt::ui::No;
    return std::nullopt;
  });
  // Runs only once the text has parsed, so a malformed JSON file creates no spec files.
  createMissingSpecFiles();
  SaveOptions keep;
  keep.keepModified = true;
  if (!saveSpec(m, keep)) return 1;
  a.out << m.hdr().ReportId.view() << " stored\n";
  return 0;
}

}  // namespace mvek
