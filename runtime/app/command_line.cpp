/*
 * Takes options out of a command's arguments, formats the help text and holds what a running
 * command's calls depend on. That state is three variables shared by the functions here: the table
 * in use, the message rule and the directory the line was typed in. started() and ended() both
 * drop the rule, so one set through answerMessages() does not carry over to the next command.
 * callerPath() needs typedIn() to have been called with the directory as it was before --dir moved
 * it.
 */
#include "runtime/app/command_line.h"

#include "runtime/app/command_job.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace rt {

namespace {

// Borrowed from the caller of started(), so the table must outlive the command; null when no
// command runs.
const std::vector<Command>* current = nullptr;
MessageRule rule;
std::filesystem::path callerDir;  // where the command line was typed

}  // namespace

// Reads the link Linux keeps to the running executable, which does not depend on the working
// directory; if that fails, the working directory is the answer.
std::string programDirectory() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::filesystem::current_path().string();
  return exe.parent_path().string();
}

std::string callerPath(std::string_view typed) {
  // Joined like other relative paths, an empty one would turn into the base directory itself.
  if (typed.find_first_not_of(' ') == std::string_view::npos) return std::string(typed);  // nothing typed
  namespace fs = std::filesystem;
  fs::path p(typed);
  if (p.is_relative()) {
    std::error_code ec;
    fs::path base = callerDir.empty() ? fs::current_path(ec) : callerDir;
    // Only "." is dropped: "dir/.." is left to the file system, which knows
    // where a link named "dir" leads.
    fs::path joined = base;
    // "./a/../b" typed in /w becomes /w/a/../b.
    for (const auto& part : p)
      if (part != ".") joined /= part;
    p = joined;
  }
  return p.string();
}

// Takes the first occurrence only; a repeated option stays in args. The word after the name is the
// value whatever it looks like, so "--dir --help" yields "--help".
std::optional<std::string> takeOption(std::vector<std::string>& args, std::string_view name) {
  std::string eq = std::string(name) + "=";
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == name) {
      if (i + 1 >= args.size()) throw std::invalid_argument(std::string(name) + " needs a value");
      std::string v = args[i + 1];
      args.erase(args.begin() + std::ptrdiff_t(i), args.begin() + std::ptrdiff_t(i) + 2);
      return v;
    }
    // rfind() from position 0 is a prefix test. "--dir=" yields an empty value, not an error.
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
    // A head of 12 characters gets 28 blanks; one of 40 or more keeps its line and the summary
    // starts at the same column on the next.
    if (head.size() < 40) o << std::string(40 - head.size(), ' ');
    else o << "\n" << std::string(40, ' ');
    o << c.summary << "\n";
  }
  return o.str();
}

// Compares the whole name, inner blanks included. The pointer leads into the caller's table.
const Command* findCommand(std::string_view name) {
  if (!current) return nullptr;
  for (const auto& c : *current)
    if (c.name == name) return &c;
  return nullptr;
}

void answerMessages(MessageRule r) { rule = std::move(r); }

namespace command_job {

void typedIn(std::filesystem::path dir) { callerDir = std::move(dir); }

void started(const std::vector<Command>& table) {
  current = &table;
  rule = nullptr;
}

void ended() {
  current = nullptr;
  rule = nullptr;
}

// Empty both when no rule is set and when the rule leaves this box alone; the runner then picks
// the default answer.
std::optional<ui::Button> ruleAnswer(const ui::MessageRequest& r) {
  if (!rule) return std::nullopt;
  return rule(r);
}

}  // namespace command_job

}  // namespace rt
