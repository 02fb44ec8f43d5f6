/*
 * Runs the DDF writer and the two dictionary checks as command-line jobs. Each job first takes its
 * options and throws std::invalid_argument on a bad command line, then calls the same routines the
 * windows use, with hooks that print their messages. Results go to the command's output stream,
 * and the return value is the exit code. The selection list is filled, narrowed by name and only
 * then handed to the writer.
 */
#include "generator/ddf/commands.h"

#include "generator/ddf/checks.h"
#include "generator/ddf/writer.h"
#include "runtime/data/csv.h"
#include "runtime/ui/dialogs.h"

#include <iomanip>
#include <ostream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace mvek {

namespace {

// The messages of a job are the procedures' message boxes; the command
// line prints them. `shown` tells a check whether anything went wrong.
struct Messages {
  int shown = 0;
  void operator()(const std::string& text) {
    ++shown;
    rt::ui::message(text);
  }
};

// Empty items are dropped, so "A,,B" gives A and B; spaces around a name are kept as part of it.
std::vector<std::string> splitNames(const std::string& list) {
  std::vector<std::string> out;
  std::istringstream in(list);
  for (std::string name; std::getline(in, name, ',');)
    if (!name.empty()) out.push_back(name);
  return out;
}

// Call it after takeOption has removed the known options, since whatever is left counts as an
// error.
void rejectExtra(const std::vector<std::string>& args) {
  if (!args.empty()) throw std::invalid_argument("unexpected argument " + args.front());
}

// The check's list in the form of the file dumps.
template <class Q>
void printCsv(std::ostream& out, const Q& list, const rt::Layout& l) {
  out << rt::csv::header(l) << "\n";
  for (const auto& e : list) out << rt::csv::record(l, &e) << "\n";
}

}  // namespace

int ddfCommand(const CommandArgs& a) {
  std::vector<std::string> args = a.args;
  std::optional<std::string> location = takeOption(args, "--location");
  std::optional<std::string> only = takeOption(args, "--only");
  if (!location) throw std::invalid_argument("--location is required");
  rejectExtra(args);

  Messages messages;
  DdfHooks hooks{std::ref(messages), {}};
  SelectionList list;
  int64_t selected = 0;
  if (!fillSelection(list, selected, hooks)) return 1;
  if (only) {
    std::vector<std::string> names = splitNames(*only);
    // Starts with every requested name and loses each one found in the list; what remains matched
    // no file. The throw below comes before the writer runs, so a misspelled name writes nothing.
    std::set<std::string> unknown(names.begin(), names.end());
    for (auto& e : list) {
      bool named = false;
      for (const auto& n : names) named = named || e.FileName == n;
      e.Selected = named ? "Y" : "N";
      if (named) unknown.erase(e.FileName.str());
    }
    if (!unknown.empty()) throw std::invalid_argument("not a BTRIEVE file of the dictionary: " + *unknown.begin());
  }

  rt::String<64> loc(*location);
  acceptLocation(loc);
  // Tested after acceptLocation, which can leave nothing of an entry such as a lone backslash.
  if (loc.blank()) {
    rt::ui::message(kNoLocation);
    return 1;
  }
  DdfTotals totals;
  DdfOutcome run = writeDdfFiles(list, loc.raw(), totals, hooks);
  auto row = [&](const char* label, int64_t n) { a.out << std::left << std::setw(24) << label << n << "\n"; };
  row("File records written:", totals.Files.asInt());
  row("Index records written:", totals.Indexes.asInt());
  row("Field records written:", totals.Fields.asInt());
  return run.clean() ? 0 : 1;
}

int checkTypesCommand(const CommandArgs& a) {
  rejectExtra(a.args);
  Messages messages;
  InvalidTypeList list;
  TypeScanTotals totals;
  // std::ref is needed because std::function copies its callable, and the count would otherwise
  // grow in the copy.
  findInvalidTypes(list, totals, {std::ref(messages), {}, {}});
  const bool failed = messages.shown > 0;
  if (list.records() == 0) rt::ui::message(kNoInvalidTypes);
  else printCsv(a.out, list, invalidTypeLayout());
  return failed ? 1 : 0;
}

int checkNamesCommand(const CommandArgs& a) {
  rejectExtra(a.args);
  Messages messages;
  DuplicateNameList list;
  findDuplicateNames(list, {std::ref(messages), {}, {}});
  const bool failed = messages.shown > 0;
  if (list.records() == 0) rt::ui::message(kNoDuplicateNames);
  else printCsv(a.out, list, duplicateNameLayout());
  return failed ? 1 : 0;
}

}  // namespace mvek
