/*
 * Loads a report spec's two generated sources and runs them as a program. RunGeneratedCode starts
 * a runtime thread, where readSpecSources fills a SourceSet line by line through readText; the
 * program is then built from that set and the metafiles' dictionary. A failure on the way ends in
 * a message box on that thread.
 */
#include "generator/run/spec_run.h"

#include "generator/codegen/driver.h"
#include "generator/run/program.h"
#include "runtime/files/file.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/thread.h"

namespace mvek {

namespace run {

namespace {

// The one character past kMaxLineChars lets splitLines reject an overlong line: cut to 4097 it
// still exceeds 4096, while cut to 4096 it would pass as complete.
struct TextLine {
  rt::String<kMaxLineChars + 1> Text;
};

const rt::Layout& textLayout() {
  static const rt::Layout l = rt::LayoutBuilder<TextLine>("Source", "SRC").field("Text", &TextLine::Text).build();
  return l;
}

// The file's text through the ASCII driver, one line at a time; a line
// longer than the reader takes keeps enough of it to be told so.
bool readText(const std::string& name, std::string& text, std::string& error) {
  auto line = std::make_unique<TextLine>();
  rt::File f(textLayout(), line.get(), rt::Driver::Ascii, name);
  if (!f.open(rt::ReadOnlyDenyNone)) {
    error = f.errorText();
    return false;
  }
  f.setRecordOrder();
  while (f.next()) {
    text += line->Text.view();
    text += "\n";
  }
  f.close();
  return true;
}

}  // namespace

bool readSpecSources(const VekMasterRec& rm, SourceSet& out, std::string& message) {
  const char* which[] = {"first", "second"};
  const rt::String<80>* fids[] = {&rm.SourceFid1, &rm.SourceFid2};
  for (int i = 0; i < 2; ++i) {
    std::string name = outputName(*fids[i]), text, error;
    if (!readText(name, text, error)) {
      message = std::string("While opening the ") + which[i] + " source code file (" + name + ")...|" + error;
      return false;
    }
    // With an empty set passed in, the files get indexes 0 and 1, readModule's defaults for
    // declarations and statements.
    out.add(name, std::move(text));
  }
  return true;
}

}  // namespace run

void RunGeneratedCode(const VekMasterRec& rm) {
  // The thread works on its own copy, since the caller's record may change or go once this
  // returns.
  VekMasterRec spec = rm;
  rt::ui::start([spec] {
    run::SourceSet src;
    std::string why;
    if (!run::readSpecSources(spec, src, why)) {
      rt::ui::message(why, kRunCaption, rt::ui::Icon::Exclamation);
      return;
    }
    // SourceError derives from std::runtime_error, so its handler comes first; otherwise the
    // message would lose its file, line and column.
    try {
      run::Dictionary dict = run::Dictionary::fromMetafiles();
      run::Program p(src, dict);
      p.run();
    } catch (const run::SourceError& e) {
      rt::ui::message(run::locatedMessage(src, e), kRunCaption, rt::ui::Icon::Exclamation);
    } catch (const std::runtime_error& e) {
      rt::ui::message(e.what(), kRunCaption, rt::ui::Icon::Exclamation);
    }
  });
}

}  // namespace mvek
