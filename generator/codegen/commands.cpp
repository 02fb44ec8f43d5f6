/*
 * Loads a saved spec by its ID, then either generates its source files or prints the source
 * viewer's lines for them. Both commands take the ID from the arguments first, where bad usage
 * throws std::invalid_argument, and then fill a local SpecModel that the later steps share.
 * Generation lays out the fields before it checks the spec, and a failing check ends the command
 * before the generator is called.
 */
#include "generator/codegen/commands.h"

#include "generator/codegen/driver.h"
#include "generator/codegen/source_viewer.h"
#include "generator/codegen/field_layout.h"
#include "generator/specs/persistence.h"
#include "generator/specs/validation.h"
#include "runtime/ui/dialogs.h"

#include <ostream>
#include <stdexcept>

namespace mvek {

namespace {

// The one argument, the spec's ID, and the flags the command knows.
std::string specId(std::vector<std::string> args, bool* overwrite) {
  std::string id;
  for (const std::string& a : args) {
    // When overwrite is null, as showSourceCommand passes it, --overwrite falls through to the
    // next branch and is refused as an unknown option.
    if (overwrite && a == "--overwrite") *overwrite = true;
    else if (!a.empty() && a[0] == '-') throw std::invalid_argument("unknown option " + a);
    else if (id.empty()) id = a;
    else throw std::invalid_argument("unexpected argument " + a);
  }
  if (id.empty()) throw std::invalid_argument("the spec's ID is required");
  if (id.size() > 12) throw std::invalid_argument("a spec ID has at most 12 characters: " + id);
  return id;
}

// Reads the spec into m (its header is RM); false after the load's message.
bool load(SpecModel& m, const std::string& id) {
  MetafileSet meta;
  const bool metafiles = meta.open();
  m.hdr() = VekMasterRec{};
  m.hdr().ReportId = id;
  const MetaFiles files = meta.files();
  // A failed open does not stop the load: loadSpec then gets a null pointer instead of the
  // metafiles.
  const bool loaded = loadSpec(m, metafiles ? &files : nullptr);
  meta.close();
  return loaded;
}

}  // namespace

int generateCommand(const CommandArgs& a) {
  bool overwrite = false;
  const std::string id = specId(a.args, &overwrite);
  SpecModel m;
  if (!load(m, id)) return 1;
  runFieldLayout(m, [](const std::string& text) { rt::ui::message(text); });
  if (validateSpec(m) > 0) {
    for (const ERREntry& e : m.ErrorsQ) a.out << e.Desc.view() << "\n";
    return 1;
  }

  // Set before generateReportSource so that the answers are in place when it asks. The caption
  // picks the answer; nullopt means this handler has none for the message.
  answerMessages([overwrite](const rt::ui::MessageRequest& r) -> std::optional<rt::ui::Button> {
    if (r.caption == "File Exists") return overwrite ? rt::ui::Yes : rt::ui::No;
    if (r.caption == kSpecExistsTitle) return rt::ui::Yes;
    return std::nullopt;
  });
  return generateReportSource(m) == GenerateEnd::Done ? 0 : 1;
}

int showSourceCommand(const CommandArgs& a) {
  const std::string id = specId(a.args, nullptr);
  SpecModel m;
  if (!load(m, id)) return 1;
  if (!fillSourceView(m, [](const std::string& text) { rt::ui::message(text); })) return 1;
  for (const SCQEntry& e : m.SourceCodeQ) a.out << e.SourceCode.view() << "\n";
  return 0;
}

}  // namespace mvek
