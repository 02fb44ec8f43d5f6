// The command-line jobs run the way `mvek` runs them: through the shell's
// command line, on the headless backend with messages printed.
#include "generator/ddf/commands.h"

#include "generator/ddf/dictionary_fixture.h"
#include "generator/shell/command_table.h"
#include "generator/store/ddf_records.h"
#include "runtime/files/btrieve/table.h"
#include "runtime/files/driver.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <functional>
#include <memory>
#include <sstream>

namespace mvek {
namespace {

struct Ran {
  int rc;
  std::string out, err;
};

Ran mvekRun(std::vector<std::string> argv) {
  std::ostringstream out, err;
  int rc = runCommandLine(commandTable(), argv, out, err);
  return {rc, out.str(), err.str()};
}

class DdfCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture::writeDictionary({
        {"Gamma", "GAM", "BTRIEVE", {{"Name", "STRING", 10}, {"Balance", "DECIMAL", 5, 2}}, {{"KeyName", false, {"Name"}}}},
        {"Alpha", "ALP", "BTRIEVE", {{"Code", "STRING", 4}}, {}},
        {"Ledger", "LED", "DOS", {{"Total", "DECIMAL", 7, 2}}, {}},
    });
  }
  fixture::InTempDir dir_;
};

TEST_F(DdfCommands, DdfForTheNamedFilesPrintsItsMessagesAndCounters) {
  Ran r = mvekRun({"ddf", "--location", "C:\\DATA\\", "--only", "Gamma"});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, "File=Gamma" + std::string(35, ' ') + "\n" +      //
                       "Field=Balance" + std::string(33, ' ') + "\n" +  //
                       "Invalid data type (33)\n"
                       "Finished.\nYour DDF files have\nbeen created.\n"
                       "File records written:   1\n"
                       "Index records written:  1\n"
                       "Field records written:  3\n");
  auto files = fixture::rawRecords(kFileDdfName, sizeof(FileDdfRec));
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(fixture::rawText(files[0], 22, 18), "C:\\DATA\\GAMMA.DAT ");

  // The dump reads the DDF file back through its declared layout.
  Ran dump = mvekRun({"dump", "FileDDF"});
  EXPECT_EQ(dump.rc, 0) << dump.err;
  EXPECT_EQ(dump.out, "XF:FileNo,XF:Name,XF:Location,XF:Flags,XF:Reserved\n1,\"Gamma\",\"C:\\DATA\\GAMMA.DAT\",0,\"\"\n");
}

TEST_F(DdfCommands, DdfRefusals) {
  struct Case {
    std::vector<std::string> argv;
    int rc;
    const char* printed;  // in out (messages) or err (usage)
  };
  const std::vector<Case> cases = {
      {{"ddf"}, kUsageError, "--location is required"},
      {{"ddf", "--location", "C:\\DATA", "--only", "Alpha,Ledger"}, kUsageError,
       "not a BTRIEVE file of the dictionary: Ledger"},
      {{"ddf", "--location", "\\"}, 1, "File location not specified\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argv.back());
    Ran r = mvekRun(c.argv);
    EXPECT_EQ(r.rc, c.rc);
    EXPECT_NE((r.out + r.err).find(c.printed), std::string::npos) << r.out << r.err;
    EXPECT_FALSE(std::filesystem::exists(kFileDdfName));
  }
}

// Any message that reports a failure makes the job fail, also when the
// window would still end on its closing message.
TEST_F(DdfCommands, DdfExitsNonZeroAfterAReportedFailure) {
  ASSERT_EQ(mvekRun({"ddf", "--location", "C:\\DATA"}).rc, 0);
  struct Case {
    const char* what;
    std::function<void()> arrange;
    const char* printed;
  };
  std::unique_ptr<rt::File> browse;
  FileDdfRec buffer;
  const Case cases[] = {
      {"FILE.DDF open in a browse",
       [&] {
         browse = std::make_unique<rt::File>(fileDdfLayout(), &buffer, rt::Driver::Btrieve, kFileDdfName);
         ASSERT_TRUE(browse->open(rt::ReadWriteDenyNone));
       },
       "While opening FILE.DDF ...\nAccess Denied\n"},
      {"a field refused by FIELD.DDF",
       [&] {
         browse.reset();
         fixture::writeDictionary({{"Customers", "CUS", "BTRIEVE",
                                    {{"CustomerMailingAddress1", "STRING", 30}, {"CustomerMailingAddress2", "STRING", 30}},
                                    {}}});
       },
       "DDF files limit dataname to 20 bytes.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    Ran r = mvekRun({"ddf", "--location", "C:\\DATA"});
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.out.find(c.printed), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Finished.\nYour DDF files have\nbeen created.\n"), std::string::npos) << r.out;
  }
}

TEST_F(DdfCommands, ChecksPrintTheirListOrTheEmptyMessage) {
  Ran types = mvekRun({"check", "types"});
  EXPECT_EQ(types.rc, 0) << types.err;
  EXPECT_EQ(types.out, "Q:FileNo,Q:FileName,Q:FieldNo,Q:FieldName,Q:DataType\n1,\"Gamma\",2,\"Balance\",\"DECIMAL\"\n");

  Ran names = mvekRun({"check", "names"});
  EXPECT_EQ(names.rc, 0) << names.err;
  EXPECT_EQ(names.out,
            "DDFs require that all field names\nbe unique within the first 20\ncharacters.\n\n"
            "There are no duplicate field\nnames in this dictionary.\n");

  fixture::writeDictionary({{"Customers", "CUS", "DOS",
                             {{"CustomerMailingAddress1", "STRING", 30}, {"CustomerMailingAddress2", "STRING", 30}},
                             {}}});
  names = mvekRun({"check", "names"});
  EXPECT_EQ(names.out,
            "Q:FileNo,Q:FileName,Q:FieldNo,Q:FieldName,Q:FieldName20\n"
            "1,\"Customers\",2,\"CustomerMailingAddress2\",\"CustomerMailingAddre\"\n");
  types = mvekRun({"check", "types"});
  EXPECT_EQ(types.out, "No fields with invalid\nBtrieve data types found.\n");
}

TEST_F(DdfCommands, ImportWithDdfWritesTheDdfFilesForEveryBtrieveFile) {
  const char* src = std::getenv("MVEK_SOURCE_DIR");
  ASSERT_NE(src, nullptr);
  Ran r = mvekRun({"import", (std::filesystem::path(src) / "samples" / "invoice.txd").string(), "--ddf", "D:\\INV"});
  // The sample's MailingList has two field names alike in 20 characters:
  // FIELD.DDF refuses the second, which makes the job fail; the set is
  // written all the same.
  EXPECT_EQ(r.rc, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("Field=CustomerMailingAddress2"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("> Yes\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Finished.\nYour DDF files have\nbeen created.\n"), std::string::npos) << r.out;
  EXPECT_EQ(fixture::rawRecords(kFileDdfName, sizeof(FileDdfRec)).size(), 6u);
}

// The DDF set of the sample dictionary, written as Btrieve files, holds
// record for record, in the order written, what the stand-in engine wrote
// before as plain records; and each file is sound to a reader of the format.
TEST_F(DdfCommands, TheSampleDdfSetHoldsWhatTheStandInWrote) {
  const char* src = std::getenv("MVEK_SOURCE_DIR");
  ASSERT_NE(src, nullptr);
  Ran imported = mvekRun({"import", (std::filesystem::path(src) / "samples" / "invoice.txd").string()});
  ASSERT_EQ(imported.rc, 0) << imported.out << imported.err;
  const std::pair<const char*, size_t> ddfs[] = {
      {kFileDdfName, sizeof(FileDdfRec)}, {kFieldDdfName, sizeof(FieldDdfRec)}, {kIndexDdfName, sizeof(IndexDdfRec)}};

  rt::setEngine(rt::Driver::Btrieve, &rt::btrieveStandinEngine());
  Ran before = mvekRun({"ddf", "--location", "D:\INV"});
  rt::setEngine(rt::Driver::Btrieve, nullptr);
  std::map<std::string, std::vector<std::string>> standin;
  for (auto [name, size] : ddfs) {
    std::ifstream in(name, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size() % size, 0u) << name;
    for (size_t at = 0; at < bytes.size(); at += size) standin[name].push_back(bytes.substr(at, size));
  }

  Ran after = mvekRun({"ddf", "--location", "D:\INV"});
  EXPECT_EQ(after.out, before.out);
  EXPECT_EQ(after.rc, before.rc);
  for (auto [name, size] : ddfs) {
    SCOPED_TRACE(name);
    std::vector<std::string> records = fixture::rawRecords(name, size);
    EXPECT_FALSE(records.empty());
    EXPECT_EQ(records, standin[name]);
    int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    rt::btrieve::Table t;
    rt::btrieve::Status s = t.load(fd);
    ::close(fd);
    if (s.ok()) s = t.check(true);
    EXPECT_TRUE(s.ok()) << s.detail;
  }
}

}  // namespace
}  // namespace mvek
