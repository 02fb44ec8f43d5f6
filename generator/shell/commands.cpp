#include "generator/shell/commands.h"

#include "generator/shell/procedures.h"
#include "generator/shell/startup.h"
#include "runtime/core/version.h"
#include "runtime/ui/headless/headless.h"
#include "runtime/ui/thread.h"

#include <filesystem>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace mvek {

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

rt::ui::Button answer(const rt::ui::MessageRequest& r, std::ostream& out) {
  std::optional<rt::ui::Button> b;
  if (rule) b = rule(r);
  if (!b) b = r.buttons == rt::ui::Ok || r.buttons == 0 ? rt::ui::Ok : r.defaultButton;
  if (r.buttons != rt::ui::Ok && r.buttons != 0) out << "> " << rt::ui::buttonName(*b) << "\n";
  return *b;
}

}  // namespace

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

std::string commandHelp(const std::vector<Command>& table) {
  std::ostringstream o;
  o << "usage: mvek                      the desktop program\n"
       "       mvek COMMAND ARGS... [--dir DIR]\n"
       "       mvek --version\n"
       "\n"
       "--dir DIR selects the working directory, where the metafiles live.\n"
       "\n"
       "commands:\n";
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

int runCommandLine(const std::vector<Command>& table, const std::vector<std::string>& argv, std::ostream& out,
                   std::ostream& err) {
  std::vector<std::string> args = argv;
  std::optional<std::string> dir;
  try {
    dir = takeOption(args, "--dir");
  } catch (const std::invalid_argument& e) {
    err << "mvek: " << e.what() << "\n";
    return kUsageError;
  }
  if (args.size() == 1 && rt::isVersionFlag(args[0])) {
    out << rt::versionText("mvek");
    return 0;
  }
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    (args.empty() ? err : out) << commandHelp(table);
    return args.empty() ? kUsageError : 0;
  }
  size_t used = 0;
  const Command* cmd = match(table, args, used);
  if (!cmd) {
    err << "mvek: unknown command '" << args[0] << "'\n\n" << commandHelp(table);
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
      err << "mvek: cannot work in " << *dir << ": " << ec.message() << "\n";
      return kUsageError;
    }
  }
  CommandArgs ca{std::vector<std::string>(args.begin() + std::ptrdiff_t(used), args.end()), out, err};

  rt::ui::headless::HeadlessBackend ui;
  ui.answerOnConsole({[&out](const rt::ui::MessageRequest& r) { return answer(r, out); },
                      [](const rt::ui::FileRequest&) { return std::optional<std::string>(); }},
                     out);
  current = &table;
  rule = nullptr;
  int rc = 1;  // stays so when the job ends on an exception
  rt::ui::run(withServices([&] {
                try {
                  rc = cmd->run(ca);
                } catch (const std::invalid_argument& e) {
                  err << "mvek " << cmd->name << ": " << e.what() << "\n"
                      << "usage: mvek " << cmd->name << " " << cmd->usage << "\n";
                  rc = kUsageError;
                }
              }),
              kProcedureStack);
  current = nullptr;
  rule = nullptr;
  out.flush();
  return rc;
}

}  // namespace mvek
