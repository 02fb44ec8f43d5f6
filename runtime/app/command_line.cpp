#include "runtime/app/command_line.h"

#include "runtime/app/file_manager.h"
#include "runtime/core/version.h"
#include "runtime/files/file.h"
#include "runtime/ui/headless/headless.h"
#include "runtime/ui/thread.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace rt {

namespace {

const std::vector<Command>* current = nullptr;
MessageRule rule;
std::filesystem::path callerDir;  // where the command line was typed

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
  std::optional<ui::Button> b;
  if (rule) b = rule(r);
  if (!b) b = r.buttons == ui::Ok || r.buttons == 0 ? ui::Ok : r.defaultButton;
  if (r.buttons != ui::Ok && r.buttons != 0) out << "> " << ui::buttonName(*b) << "\n";
  return *b;
}

}  // namespace

std::string programDirectory() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::filesystem::current_path().string();
  return exe.parent_path().string();
}

std::string callerPath(std::string_view typed) {
  if (typed.find_first_not_of(' ') == std::string_view::npos) return std::string(typed);  // nothing typed
  namespace fs = std::filesystem;
  fs::path p(typed);
  if (p.is_relative()) {
    std::error_code ec;
    fs::path base = callerDir.empty() ? fs::current_path(ec) : callerDir;
    // Only "." is dropped: "dir/.." is left to the file system, which knows
    // where a link named "dir" leads.
    fs::path joined = base;
    for (const auto& part : p)
      if (part != ".") joined /= part;
    p = joined;
  }
  return p.string();
}

std::optional<std::string> takeOption(std::vector<std::string>& args, std::string_view name) {
  std::string eq = std::string(name) + "=";
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == name) {
      if (i + 1 >= args.size()) throw std::invalid_argument(std::string(name) + " needs a value");
      std::string v = args[i + 1];
      args.erase(args.begin() + std::ptrdiff_t(i), args.begin() + std::ptrdiff_t(i) + 2);
      return v;
    }
    if (args[i].rfind(eq, 0) == 0) {
      std::string v = args[i].substr(eq.size());
      args.erase(args.begin() + std::ptrdiff_t(i));
      return v;
    }
  }
  return std::nullopt;
}

bool takeFlag(std::vector<std::string>& args, std::string_view name) {
  auto it = std::find(args.begin(), args.end(), name);
  if (it == args.end()) return false;
  args.erase(it);
  return true;
}

std::string commandHelp(const CommandLine& program, const std::vector<Command>& table) {
  const std::string& p = program.program;
  // The desktop line's words start where the commands' summaries do.
  const size_t column = 33;
  std::string first = "usage: " + p;
  std::ostringstream o;
  o << first << std::string(first.size() < column ? column - first.size() : 1, ' ') << "the desktop program\n"
    << "       " << p << " COMMAND ARGS... [--dir DIR]\n"
    << "       " << p << " --version\n"
    << "\n"
    << "--dir DIR selects " << program.dirMeaning << ".\n"
    << program.options << "\n"
    << "commands:\n";
  for (const auto& c : table) {
    std::string head = "  " + c.name + (c.usage.empty() ? "" : " " + c.usage);
    o << head;
    if (head.size() < 40) o << std::string(40 - head.size(), ' ');
    else o << "\n" << std::string(40, ' ');
    o << c.summary << "\n";
  }
  return o.str();
}

const Command* findCommand(std::string_view name) {
  if (!current) return nullptr;
  for (const auto& c : *current)
    if (c.name == name) return &c;
  return nullptr;
}

void answerMessages(MessageRule r) { rule = std::move(r); }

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
    callerDir = std::filesystem::current_path(ec);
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
  current = &table;
  rule = nullptr;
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
  current = nullptr;
  rule = nullptr;
  out.flush();
  return rc;
}

}  // namespace rt
