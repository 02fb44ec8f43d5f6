// The shipped sample export reads into the invoice dictionary.
#include "generator/import/completion.h"
#include "generator/import/reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace mvek {
namespace {

std::vector<std::string> sampleLines() {
  // The source tree: from ctest's environment, else from this file's place.
  const char* env = std::getenv("MVEK_SOURCE_DIR");
  std::filesystem::path src = env ? std::filesystem::path(env)
                                  : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
  std::ifstream in(src / "samples" / "invoice.txd");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  return lines;
}

TEST(SampleExport, ReadsIntoTheInvoiceDictionary) {
  auto lines = sampleLines();
  ASSERT_FALSE(lines.empty()) << "samples/invoice.txd not found";
  ImportLists l;
  ImportTotals t;
  VectorLineSource src(lines);
  ASSERT_TRUE(readTxd(src, l, t).ok);
  ASSERT_TRUE(completeLists(l).ok);

  EXPECT_EQ(t.Read.asInt(), int64_t(lines.size()));
  EXPECT_EQ(t.Files.asInt(), 9);
  EXPECT_EQ(t.Keys.asInt(), 18);
  EXPECT_EQ(t.KeyFields.asInt(), 28);
  EXPECT_EQ(t.Fields.asInt(), 76);

  struct Want {
    const char* driver;
    int length, keys, withDups;
  };
  // The invoice files' record sizes; MailingList and the archive file are
  // there for the dictionary checks.
  const std::map<std::string, Want> want = {
      {"Customers", {"BTRIEVE", 199, 5, 4}},
      {"Orders", {"QUARTZEL", 251, 2, 1}},
      {"Detail", {"BTRIEVE", 49, 1, 0}},
      {"Products", {"BTRIEVE", 129, 3, 1}},
      {"InvHist", {"QUARTZEL", 77, 3, 3}},
      {"Company", {"QUARTZEL", 102, 0, 0}},
      {"States", {"BTRIEVE", 27, 1, 0}},
      {"MailingList", {"BTRIEVE", 158, 2, 1}},
      {"CustomerCorrespondenceHistoryArchive", {"BTRIEVE", 48, 1, 1}},
  };
  ASSERT_EQ(l.FILEQ.records(), want.size());
  for (const auto& f : l.FILEQ) {
    SCOPED_TRACE(f.Name.str());
    auto it = want.find(f.Name.str());
    ASSERT_NE(it, want.end());
    EXPECT_EQ(f.Driver.view(), it->second.driver);
    EXPECT_EQ(f.Length.asInt(), it->second.length);
    EXPECT_EQ(f.NoOfKeys.asInt(), it->second.keys);
    EXPECT_EQ(f.KeysWithDups.asInt(), it->second.withDups);
  }
  // Every key component names a field of the export.
  for (const auto& c : l.KEYFLDQ) EXPECT_GT(c.Length.asInt(), 0) << c.FieldName.str();
  // Every field has its prompt and heading, except the group.
  for (const auto& f : l.FLDQ) {
    SCOPED_TRACE(f.NameWithPrefix.str());
    bool group = f.Type == "GROUP,PRE";
    EXPECT_EQ(f.ScreenPrompt.blank(), group);
    EXPECT_EQ(f.ReportHeading.blank(), group);
  }
}

}  // namespace
}  // namespace mvek
