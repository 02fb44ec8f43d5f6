/*
 * Turns an open report spec into two source files, then fills the clipboard, stores the line count
 * and saves the spec. The first file's pass runs the field layout and keeps the resulting fields,
 * which the second pass needs, so the two cannot be swapped. Both writers add to one line counter,
 * which gives the total for both files. The clipboard text is read back from the closed files.
 * Messages, the overwrite question and the save go through hooks, so the same path serves message
 * boxes and other callers.
 */
#include "generator/codegen/driver.h"

#include "generator/codegen/banner.h"
#include "generator/codegen/declarations.h"
#include "generator/codegen/field_layout.h"
#include "generator/codegen/routines.h"
#include "generator/specs/persistence.h"

#include "runtime/ui/dialogs.h"

#include <algorithm>
#include <filesystem>

namespace mvek {

namespace {

constexpr int64_t kLargestLineCount = 99999;  // RM:LinesOfGeneratedCode holds five digits

// Writes one file: its name is made, the pieces are written, it is closed.
template <class Pieces>
bool writeFile(SourceWriter& out, const std::string& name, const char* createFailed, const char* openFailed,
               Pieces&& pieces) {
  if (!out.create(name, createFailed, openFailed)) return false;
  pieces();
  out.close();
  return true;
}

// The first file runs the field layout; the fields as it left them serve
// both files.
bool writeFirst(SpecModel& m, SourceWriter& out, const std::string& name, const Say& say, Fields& fields) {
  return writeFile(out, name, "While attempting to create the 1st output source file...|",
                   "While opening the 1st output source file...|", [&] {
                     // Runs only after the file was created, so a failed create ends before the
                     // layout rules touch the model. The fields are taken after the layout and
                     // before Emit, which is built on them.
                     const LaidOut laidOut = runFieldLayout(m, say);
                     fields = fieldsOf(m, &laidOut);
                     Emit e{m, out, dictionaryKeyComponents(), fields};
                     writeBanner(e);
                     writeDeclarations(e);
                   });
}

// Needs the fields filled by writeFirst and does not run the layout again.
bool writeSecond(SpecModel& m, SourceWriter& out, const std::string& name, const Fields& fields) {
  return writeFile(out, name, "While creating the 2nd Source file...|", "While opening the 2nd Source file...|", [&] {
    Emit e{m, out, dictionaryKeyComponents(), fields};
    writeRoutines(e);
  });
}

}  // namespace

// The cut comes before the trim: a 45-character name loses its last five, and blanks left at the
// end of the 40 are then dropped.
std::string outputName(const rt::String<80>& fid) { return std::string(rt::trimRight(fid.raw().substr(0, 40))); }

// An empty result can mean an empty file or a failed open; only the latter gives a message. A
// failed close is reported, but the text is still returned.
std::string sourceFileText(const std::string& name, const Say& say) {
  SourceLine line;
  rt::File f(sourceLayout(), &line, rt::Driver::Ascii, name);
  std::string text;
  if (!f.open(rt::ReadOnlyDenyNone)) {
    say("While opening the Generated Source File (" + name + ")...|" + f.errorText());
    return text;
  }
  f.setRecordOrder();
  while (f.next()) {
    text += line.text();
    text += "\r\n";
  }
  if (!f.close()) say("While closing the Generated Source file...|" + f.errorText());
  return text;
}

// Takes the names as given, without defaults, the cut to 40 or the overwrite question. If the
// first file fails, the second is not tried.
int64_t writeSourceFiles(SpecModel& m, const std::string& first, const std::string& second, const Say& say) {
  int64_t lines = 0;
  SourceWriter a(lines, say), b(lines, say);
  Fields fields;
  if (!writeFirst(m, a, first, say, fields) || !writeSecond(m, b, second, fields)) return -1;
  return lines;
}

GenerateEnd generateReportSource(SpecModel& m, const GenerateHooks& hooks) {
  VekMasterRec& rm = m.hdr();
  const Say& say = hooks.say;
  int64_t lines = 0;
  if (rm.SourceFid1.blank()) rm.SourceFid1 = "REPORT1.MVN";
  const std::string first = outputName(rm.SourceFid1);
  std::error_code ec;
  // With the error code, a path that cannot be examined counts as absent instead of throwing, and
  // create then meets the problem.
  if (std::filesystem::exists(first, ec) && !hooks.overwrite(first)) return GenerateEnd::Declined;

  SourceWriter firstFile(lines, say);
  Fields fields;
  if (!writeFirst(m, firstFile, first, say, fields)) return GenerateEnd::FirstFailed;
  // Named only now, so a declined or failed first file leaves a blank second name blank in the
  // header.
  if (rm.SourceFid2.blank()) rm.SourceFid2 = "REPORT2.MVN";
  const std::string second = outputName(rm.SourceFid2);
  SourceWriter secondFile(lines, say);
  if (!writeSecond(m, secondFile, second, fields)) return GenerateEnd::SecondFailed;

  // The second file's text is on the clipboard only while the message below is shown; the later
  // copy replaces it, so the first file is what remains.
  rt::ui::setClipboard(sourceFileText(second, say));
  say("Wrote first file to clipboard.|" + num(lines) + " lines generated.|(This message is a M55 bug workaround)");
  rt::ui::setClipboard(sourceFileText(first, say));

  // Must come before the save, so that the stored spec has the count. 123456 lines are stored as
  // 99999, while the message gives the full number.
  rm.LinesOfGeneratedCode = std::min(lines, kLargestLineCount);
  // An empty save hook counts as not saved, and the closing message is given either way.
  const bool saved = hooks.save && hooks.save(m);
  say(num(lines) + " lines generated.|Output written to disk and|to the Clipboard (2 files).");
  return saved ? GenerateEnd::Done : GenerateEnd::NotSaved;
}

GenerateHooks interactiveHooks() {
  GenerateHooks hooks;
  hooks.say = [](const std::string& text) { rt::ui::message(text); };
  hooks.overwrite = [](const std::string& file) {
    return rt::ui::message("The output file you specified (" + file + ")|already exists.  OK to overwrite?",
                           "File Exists", rt::ui::Icon::Exclamation, rt::ui::Yes | rt::ui::No,
                           rt::ui::No) == rt::ui::Yes;
  };
  hooks.save = [](SpecModel& m) { return saveSpec(m); };
  return hooks;
}

GenerateEnd generateReportSource(SpecModel& m) { return generateReportSource(m, interactiveHooks()); }

}  // namespace mvek
