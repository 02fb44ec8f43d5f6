/*
 * Loads a stored spec, its sources and the dictionary, then runs the program with its windows
 * answered from the command-line options. A load that fails shows a message and ends the command
 * with 1. Printed reports are caught by a previewer set for the run, while exports are recognised
 * afterwards by a changed write time. Refusals, the PDF and the exports are reported after the
 * run, and each shortfall turns the exit code to 1.
 */
#include "generator/run/commands.h"

#include <QString>
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <tuple>

#include "generator/run/pilot.h"
#include "generator/run/spec_run.h"
#include "generator/specs/persistence.h"
#include "runtime/report/preview.h"
#include "runtime/report/qt/print.h"
#include "runtime/report/qt/render.h"

namespace mvek {

namespace {

// When the file was last written; nullopt when there is none.
std::optional<std::filesystem::file_time_type> writtenAt(const std::string& path) {
  // The error_code form keeps a missing file from throwing; any other error, such as that of an
  // empty path, also gives nullopt.
  std::error_code ec;
  auto t = std::filesystem::last_write_time(path, ec);
  if (ec) return std::nullopt;
  return t;
}

}  // namespace

int runCommand(const CommandArgs& a) {
  std::vector<std::string> args = a.args;
  auto data = takeOption(args, "--data"), from = takeOption(args, "--from"), to = takeOption(args, "--to");
  auto pdf = takeOption(args, "--pdf"), csv = takeOption(args, "--csv"), summaryCsv = takeOption(args, "--summary-csv");
  bool sample = rt::takeFlag(args, "--sample"), overwrite = rt::takeFlag(args, "--overwrite");
  // The known options were taken out above, so only the ID may be left: a second word or an
  // unknown option such as --foo is refused.
  if (args.size() != 1 || args[0].rfind("--", 0) == 0) throw std::invalid_argument("expects one spec ID");
  const std::string id = args[0];
  if (id.size() > 12) throw std::invalid_argument("a spec ID has at most 12 characters: " + id);

  SpecModel m;
  m.hdr() = VekMasterRec{};
  m.hdr().ReportId = id;
  std::string error;
  if (!readStoredSpec(m, error)) {
    rt::ui::message(error);
    return 1;
  }
  run::SourceSet src;
  if (!run::readSpecSources(m.hdr(), src, error)) {
    rt::ui::message(error);
    return 1;
  }
  run::Dictionary dict;
  try {
    dict = run::Dictionary::fromMetafiles();
  } catch (const std::runtime_error& e) {
    rt::ui::message(e.what());
    return 1;
  }

  run::Answers answers;
  answers.from = from.value_or("");
  answers.to = to.value_or("");
  answers.sample = sample;
  answers.print = pdf.has_value();
  if (csv) answers.csv = callerPath(*csv);
  if (summaryCsv) answers.summaryCsv = callerPath(*summaryCsv);
  auto pilot = run::answering(answers);
  // Only the overwrite question is decided here; nullopt leaves every other message without an
  // answer from this handler.
  answerMessages([overwrite](const rt::ui::MessageRequest& r) -> std::optional<rt::ui::Button> {
    if (r.caption == "EXPORT FILE EXISTS") return overwrite ? rt::ui::Yes : rt::ui::No;
    return std::nullopt;
  });
  // The first report printed is the report; the summary's comes after it.
  std::vector<rt::report::Document> printed;
  rt::report::setPreviewer([&](const rt::report::Document& d) { printed.push_back(d); });
  // Taken before the run, to tell a file it writes from one that was already there.
  const auto csvBefore = writtenAt(answers.csv), summaryBefore = writtenAt(answers.summaryCsv);
  int rc = 0;
  try {
    run::Program p(src, dict, {data ? callerPath(*data) : std::string(), pilot});
    p.run();
    for (const std::string& n : p.notes()) a.out << n << "\n";
  } catch (const run::SourceError& e) {
    // The previewer refers to the local list of printed reports, so it must be removed on this way
    // out too.
    rt::report::setPreviewer(nullptr);
    a.out << run::locatedMessage(src, e) << "\n";
    return 1;
  }
  rt::report::setPreviewer(nullptr);
  for (const std::string& r : pilot->refused()) {
    a.out << r << "\n";
    rc = 1;
  }
  if (pdf) {
    std::string path = callerPath(*pdf);
    QString why;
    rt::report::OffscreenGui gui;
    if (printed.empty()) {
      a.out << "nothing printed: no PDF written\n";
      rc = 1;
    } else if (!rt::report::writePdf(printed[0], QString::fromStdString(path), &why,
                                     QString::fromStdString(m.hdr().ReportTitle.str()))) {
      a.err << "mvek run: " << why.toStdString() << "\n";
      rc = 1;
    } else {
      a.out << printed[0].pages.size() << " pages written to " << *pdf << "\n";
    }
  }
  for (const auto& [asked, path, before] :
       {std::tuple{csv, answers.csv, csvBefore}, std::tuple{summaryCsv, answers.summaryCsv, summaryBefore}}) {
    if (!asked) continue;
    auto now = writtenAt(path);
    // A new file has no earlier time and counts as exported; one kept by answering No has its old
    // time and does not.
    if (now && now != before) {
      a.out << "exported to " << *asked << "\n";
    } else {
      a.out << "nothing exported to " << *asked << "\n";
      rc = 1;
    }
  }
  return rc;
}

}  // namespace mvek
