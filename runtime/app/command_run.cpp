// The runner of command lines: each job on a runtime thread of the
// headless backend (command_line.h). Its own library, rt_command_line, so
// that a program's desktop parts link no headless backend.
#include "runtime/app/command_job.h"
#include "runtime/app/command_line.h"
#include "runtime/app/file_manager.h"
#include "runtime/core/version.h"
#include "runtime/files/file.h"
#include "runtime/ui/headless/headless.h"
#include "runtime/ui/thread.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace rt {

namespace {

std::vector<std::string> words(std::string_view name) {
  std::vector<std::string> w;
  std::istringstream in{std::string(name)};
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

// The command whose name the arguments begin with, longest name first;
// `used` gets the number of words its name took.
const Command* match(const std::vector<Command>& table, const std::vector<std::string>& args, size_t& used) {
  const Command* best = nullptr;
  used = 0;
  for (const auto& c : table) {
    auto w = words(c.name);
    if (w.empty() || w.size() > args.size() || w.size() <= used) continue;
    bool same = true;
    for (size_t i = 0; i < w.size() && same; ++i) same = w[i] == args[i];
    if (same) best = &c, used = w.size();
  }
  return best;
}

ui::Button answer(const ui::MessageRequest& r, std::ostream& out) {
  std::optional<ui::Button> b = command_job::ruleAnswer(r);
  if (!b) b = r.buttons == ui::Ok || r.buttons == 0 ? ui::Ok : r.defaultButton;
  if (r.buttons != ui::Ok && r.buttons != 0) out << "> " << ui::buttonName(*b) << "\n";
  return *b;
}

}  // namespace

int runCommandLine(const CommandLine& program, const std::vector<Command>& table,
                   const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
  const std::string& name = program.program;
  std::vector<std::string> args = argv;
  std::optional<std::string> dir;
  try {
    dir = takeOption(args, "--dir");
  } catch (const std::invalid_argument& e) {
    err << name << ": " << e.what() << "\n";
    return kUsageError;
  }
  if (args.size() == 1 && isVersionFlag(args[0])) {
    out << versionText(name);
    return 0;
  }
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    (args.empty() ? err : out) << commandHelp(program, table);
    return args.empty() ? kUsageError : 0;
  }
  size_t used = 0;
  const Command* cmd = match(table, args, used);
  if (!cmd) {
    err << name << ": unknown command '" << args[0] << "'\n\n" << commandHelp(program, table);
    return kUsageError;
  }
  {
    std::error_code ec;
    command_job::typedIn(std::filesystem::current_path(ec));
  }
  if (dir) {
    std::error_code ec;
    std::filesystem::current_path(*dir, ec);
    if (ec) {
      err << name << ": cannot work in " << *dir << ": " << ec.message() << "\n";
      return kUsageError;
    }
  }
  CommandArgs ca{std::vector<std::string>(args.begin() + std::ptrdiff_t(used), args.end()), out, err};

  ui::headless::HeadlessBackend backend;
  backend.answerOnConsole({[&out](const ui::MessageRequest& r) { return answer(r, out); },
                           [](const ui::FileRequest&) { return std::optional<std::string>(); }},
                          out);
  command_job::started(table);
  int rc = 1;  // stays so when the job ends on an exception
  std::function<void()> job = [&] {
    // The job reads the program's files as they are at one moment: an import
    // committing meanwhile elsewhere waits for it (file.h, ReadSnapshot). A
    // job entering records reads them as its forms go, as the windows do.
    std::vector<std::string> native;
    for (FileManager* fm : registeredFiles())
      if (fm->file().driver() == Driver::Native) native.push_back(fm->file().name());
    std::optional<ReadSnapshot> snapshot;
    if (!cmd->entersRecords) snapshot.emplace(native);
    if (snapshot && !snapshot->ok()) {
      err << name << ": the files cannot be read now: " << errorDetail() << "\n";
      return;
    }
    try {
      rc = cmd->run(ca);
    } catch (const std::invalid_argument& e) {
      err << name << " " << cmd->name << ": " << e.what() << "\n"
          << "usage: " << name << " " << cmd->name << " " << cmd->usage << "\n";
      rc = kUsageError;
    }
  };
  ui::run(program.withServices ? program.withServices(job) : job, program.stack);
  command_job::ended();
  out.flush();
  return rc;
}

}  // namespace rt
