// The road from an import to the DDF files: the sample export is loaded,
// the closing question answered Yes, and CreateDDFFiles runs on the
// import's own thread.
#include "generator/ddf/dictionary_fixture.h"
#include "generator/ddf/procedures.h"
#include "generator/ddf/writer.h"
#include "generator/import/load_dictionary.h"
#include "generator/shell/procedures.h"
#include "generator/store/ddf_records.h"
#include "runtime/ui/headless/headless.h"
#include "runtime/ui/thread.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace mvek {
namespace {

using namespace rt::ui;
using rt::ui::headless::HeadlessBackend;
using rt::ui::headless::ScriptedUser;

std::string sampleExport() {
  const char* src = std::getenv("MVEK_SOURCE_DIR");
  return (std::filesystem::path(src ? src : MVEK_SOURCE_FALLBACK) / "samples" / "invoice.txd").string();
}

TEST(ImportThenDdf, TheImportsYesWritesTheDdfFilesOnItsThread) {
  fixture::InTempDir dir;
  installProcedures({{"CreateDDFFiles", CreateDDFFiles}});
  HeadlessBackend ui;
  ScriptedUser user(ui);
  const std::string path = sampleExport();
  ThreadId importThread = start([path] { loadDictionaryFrom(path); }, kProcedureStack);

  EXPECT_EQ(user.waitForMessage().caption, "FINISHED PARSING");
  user.answer(Yes);
  auto w = user.waitForWindow("Create DDF Files");
  EXPECT_EQ(w.info().thread, importThread);
  EXPECT_EQ(w.rows("?FILESELECTLIST").size(), 6u);  // the sample's BTRIEVE files
  w.type("?FILELOCATION", "C:\\INVOICE\\");
  w.press("?OKBUTTON");

  // The sample's DECIMAL fields and its 20-character clash are reported on
  // the way; every message is answered until the closing one.
  std::vector<std::string> messages;
  while (messages.empty() || messages.back() != kDdfFinished) {
    messages.push_back(user.waitForMessage().text);
    user.answer(Ok);
  }
  user.waitForClose("Create DDF Files");
  user.finish();
  installProcedures({});

  auto count = [&](std::string_view part) {
    return std::count_if(messages.begin(), messages.end(),
                         [&](const std::string& m) { return m.find(part) != std::string::npos; });
  };
  EXPECT_GT(count("|Invalid data type (33)"), 0);
  EXPECT_EQ(count("DDF files limit dataname to 20 bytes."), 1);
  EXPECT_EQ(fixture::rawRecords(kFileDdfName, sizeof(FileDdfRec)).size(), 6u);
  EXPECT_FALSE(fixture::rawRecords(kFieldDdfName, sizeof(FieldDdfRec)).empty());
  EXPECT_FALSE(fixture::rawRecords(kIndexDdfName, sizeof(IndexDdfRec)).empty());
  for (const auto& rec : fixture::rawRecords(kFileDdfName, sizeof(FileDdfRec)))
    EXPECT_EQ(fixture::rawText(rec, 22, 11), "C:\\INVOICE\\");
}

}  // namespace
}  // namespace mvek
