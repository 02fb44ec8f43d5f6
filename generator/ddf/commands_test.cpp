// The command-line jobs run the way `mvek` runs them: through the shell's
// command line, on the headless backend with messages printed.
#include "generator/ddf/commands.h"

#include "generator/ddf/checks.h"
#include "generator/ddf/dictionary_fixture.h"
#include "generator/import/test_txd.h"
#include "generator/shell/command_table.h"
#include "generator/store/ddf_records.h"
#include "runtime/files/btrieve/table.h"
#include "runtime/files/driver.h"
#include "runtime/files/dump.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>

namespace mvek {
namespace {

// What one command left behind: its exit code and the text of both streams.
struct Ran {
  int rc;
  std::string out, err;
};

// Runs the command inside the test process, so it sees the test's working directory and any engine
// set with rt::setEngine.
Ran mvekRun(std::vector<std::string> argv) {
  std::ostringstream out, err;
  int rc = runCommandLine(commandTable(), argv, out, err);
  return {rc, out.str(), err.str()};
}

class DdfCommands : public ::testing::Test {
 protected:
  // Gamma has a key and a DECIMAL field, which brings up the invalid-type notice; Alpha has
  // neither; Ledger uses another driver and so is no candidate for DDF files.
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
  // The names in the message are padded to 40 characters: 5 for Gamma plus 35 blanks, 7 for
  // Balance plus 33. The notice about the type leaves the exit code at 0.
  EXPECT_EQ(r.out, "File=Gamma" + std::string(35, ' ') + "\n" +      //
                       "Field=Balance" + std::string(33, ' ') + "\n" +  //
                       "Invalid data type (33)\n"
                       "Finished.\nYour DDF files have\nbeen created.\n"
                       "File records written:   1\n"
                       "Index records written:  1\n"
                       "Field records written:  3\n");
  auto files = fixture::rawRecords(kFileDdfName, sizeof(FileDdfRec));
  ASSERT_EQ(files.size(), 1u);
  // The location starts at byte 22 of the record. Reading 18 characters for a path of 17 also
  // shows that the field is filled up with blanks. The trailing backslash of the option is not
  // doubled in the path.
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
  // Ledger exists in the dictionary but is a DOS file, so naming it is a usage error even beside
  // the valid Alpha. The lone backslash passes as an argument and is refused later as an empty
  // location, with exit code 1.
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
    // Usage errors go to one stream and messages to the other, so the two are searched together.
    EXPECT_NE((r.out + r.err).find(c.printed), std::string::npos) << r.out << r.err;
    EXPECT_FALSE(std::filesystem::exists(kFileDdfName));
  }
}

// Any message that reports a failure makes the job fail, also when the
// window would still end on its closing message.
TEST_F(DdfCommands, DdfExitsNonZeroAfterAReportedFailure) {
  // The first case opens an existing FILE.DDF, so one successful run has to come before it.
  ASSERT_EQ(mvekRun({"ddf", "--location", "C:\\DATA"}).rc, 0);
  struct Case {
    const char* what;
    std::function<void()> arrange;
    const char* printed;
  };
  // Lives outside the cases so that the file opened by an arrange step stays open while the
  // command runs. The second case closes it first; the cases therefore depend on their order.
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
  // Both runs still end with the closing message, which leaves the exit code as the sign that
  // something failed on the way.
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
  // Alpha has no field of an unaccepted type, and Ledger's DECIMAL is passed over because of its
  // driver, which leaves the one row for Balance.
  Ran types = mvekRun({"check", "types"});
  EXPECT_EQ(types.rc, 0) << types.err;
  EXPECT_EQ(types.out, "Q:FileNo,Q:FileName,Q:FieldNo,Q:FieldName,Q:DataType\n1,\"Gamma\",2,\"Balance\",\"DECIMAL\"\n");

  Ran names = mvekRun({"check", "names"});
  EXPECT_EQ(names.rc, 0) << names.err;
  EXPECT_EQ(names.out,
            "DDFs require that all field names\nbe unique within the first 20\ncharacters.\n\n"
            "There are no duplicate field\nnames in this dictionary.\n");

  // Replaces the dictionary with one that reverses both results. The name check looks at files of
  // every driver, so it lists the second field; the type check finds no BTRIEVE file and prints
  // its message for an empty list.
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

// A check's list prints as the dumps print the same records: names with
// quotes and commas quoted the one way, numbers plain.
TEST_F(DdfCommands, CheckListsPrintAsTheDumpsPrintTheSameRecords) {
  fixture::writeDictionary({{"Odd \"One\", Ltd", "ODD", "BTRIEVE", {{"Say \"Hi\", Now", "DECIMAL", 5, 2}}, {}}});
  Ran types = mvekRun({"check", "types"});
  ASSERT_EQ(types.rc, 0) << types.err;

  InvalidTypeEntry e;
  rt::File list(invalidTypeLayout(), &e, rt::Driver::Native, "LIST.qzl");
  ASSERT_TRUE(list.create() && list.open()) << list.errorText();
  e.FileNo = 1;
  e.FileName = "Odd \"One\", Ltd";
  e.FieldNo = 1;
  e.FieldName = "Say \"Hi\", Now";
  e.DataType = "DECIMAL";
  ASSERT_TRUE(list.add() && list.close()) << list.errorText();
  std::ostringstream dump;
  ASSERT_TRUE(rt::dumpCsv("LIST.qzl", dump)) << rt::errorText();
  EXPECT_EQ(types.out, dump.str());
  EXPECT_NE(types.out.find("\"Odd \"\"One\"\", Ltd\""), std::string::npos) << types.out;
}

TEST_F(DdfCommands, ImportWithDdfWritesTheDdfFilesForEveryBtrieveFile) {
  const char* src = std::getenv("MVEK_SOURCE_DIR");
  // Stops the test before the path below is built from a null pointer.
  ASSERT_NE(src, nullptr);
  Ran r = mvekRun({"import", (std::filesystem::path(src) / "samples" / "invoice.txd").string(), "--ddf", "D:\\INV"});
  // The sample's MailingList has two field names alike in 20 characters:
  // FIELD.DDF refuses the second, which makes the job fail; the set is
  // written all the same.
  EXPECT_EQ(r.rc, 1) << r.out << r.err;
  // The refusal, the answered question and the closing message must all appear: the job goes on
  // after the refused field and still writes a record for each of the six files.
  EXPECT_NE(r.out.find("Field=CustomerMailingAddress2"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("> Yes\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Finished.\nYour DDF files have\nbeen created.\n"), std::string::npos) << r.out;
  EXPECT_EQ(fixture::rawRecords(kFileDdfName, sizeof(FileDdfRec)).size(), 6u);
}

// The records btrdump lists of a file, in record order, read back from the
// hex columns of its listing.
std::vector<std::string> btrdumpRecords(const std::string& file) {
  std::vector<std::string> out;
  FILE* p = ::popen((std::string(MVEK_BTRDUMP) + " " + file).c_str(), "r");
  if (!p) return out;
  std::string listing;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) listing.append(buf, n);
  if (::pclose(p) != 0) ADD_FAILURE() << "btrdump " << file << " failed:\n" << listing;
  std::istringstream in(listing);
  std::string line;
  bool records = false;
  size_t width = 0;  // of the record's position, which opens its first line
  while (std::getline(in, line)) {
    if (!records) {
      records = line.starts_with("records in record order: ");
      continue;
    }
    if (line.empty()) continue;
    if (line[0] != ' ') {
      width = line.find(' ');
      out.emplace_back();
    }
    for (size_t i = 0; i < 16; ++i) {
      std::string byte = line.substr(width + 1 + 3 * i, 2);
      if (byte == "  ") break;
      out.back() += char(std::stoi(byte, nullptr, 16));
    }
  }
  return out;
}

// The DDF set of the sample dictionary, written as Btrieve files, holds
// record for record, in the order written, what the stand-in engine wrote
// before as plain records, as btrdump lists them; and each file is sound to
// a reader of the format.
TEST_F(DdfCommands, TheSampleDdfSetHoldsWhatTheStandInWrote) {
  const char* src = std::getenv("MVEK_SOURCE_DIR");
  ASSERT_NE(src, nullptr);
  Ran imported = mvekRun({"import", (std::filesystem::path(src) / "samples" / "invoice.txd").string()});
  ASSERT_EQ(imported.rc, 0) << imported.out << imported.err;
  const std::pair<const char*, size_t> ddfs[] = {
      {kFileDdfName, sizeof(FileDdfRec)}, {kFieldDdfName, sizeof(FieldDdfRec)}, {kIndexDdfName, sizeof(IndexDdfRec)}};

  rt::setEngine(rt::Driver::Btrieve, &rt::btrieveStandinEngine());
  Ran before = mvekRun({"ddf", "--location", "D:\\INV"});
  rt::setEngine(rt::Driver::Btrieve, nullptr);
  std::map<std::string, std::vector<std::string>> standin;
  for (auto [name, size] : ddfs) {
    std::ifstream in(name, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size() % size, 0u) << name;
    for (size_t at = 0; at < bytes.size(); at += size) standin[name].push_back(bytes.substr(at, size));
  }

  Ran after = mvekRun({"ddf", "--location", "D:\\INV"});
  EXPECT_EQ(after.out, before.out);
  EXPECT_EQ(after.rc, before.rc);
  for (auto [name, size] : ddfs) {
    SCOPED_TRACE(name);
    std::vector<std::string> records = btrdumpRecords(name);
    EXPECT_FALSE(records.empty());
    EXPECT_EQ(records, standin[name]);
    EXPECT_EQ(records, fixture::rawRecords(name, size));
    int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    rt::btrieve::Table t;
    rt::btrieve::Status s = t.load(fd);
    ::close(fd);
    if (s.ok()) s = t.check(true);
    EXPECT_TRUE(s.ok()) << s.detail;
  }
}

// Jobs read the metafiles as they were at one moment while another process
// imports again and again: every dump is one dictionary whole, every DDF set
// is written from one dictionary, and no import fails: each commit waits for
// the job reading.
TEST_F(DdfCommands, JobsReadOneDictionaryWhileImportsCommitElsewhere) {
  using testtxd::append;
  auto writeExport = [](const std::string& name, int files, int fields) {
    testtxd::Lines l;
    for (int f = 0; f < files; ++f) {
      std::string p = name + std::to_string(f);
      append(l, {p + " FILE,DRIVER('BTRIEVE'),PRE(" + p + ")", p + "Key KEY(" + p + ":F0)"});
      for (int i = 0; i < fields; ++i) append(l, testtxd::field("F" + std::to_string(i) + " LONG"));
    }
    std::ofstream out(name + ".txd", std::ios::binary);
    for (const auto& line : l) out << line << "\r\n";
    return std::filesystem::absolute(name + ".txd").string();
  };
  const std::string exports[] = {writeExport("A", 4, 150), writeExport("B", 3, 250)};
  auto ddfSet = [] {
    std::string set;
    for (const char* n : {kFileDdfName, kFieldDdfName, kIndexDdfName}) {
      std::ifstream in(n, std::ios::binary);
      set += std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()) + "|";
    }
    return set;
  };
  std::string dumps[2], sets[2];
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(mvekRun({"import", exports[i]}).rc, 0);
    Ran d = mvekRun({"dump", "DbFields"});
    ASSERT_EQ(d.rc, 0) << d.err;
    dumps[i] = d.out;
    ASSERT_EQ(mvekRun({"ddf", "--location", "C:\\X"}).rc, 0);
    sets[i] = ddfSet();
  }

  // The importer goes on until the jobs have had their rounds, however slow
  // the machine: it reports each import it finishes by a byte on `imported`
  // and stops once `stop` is closed.
  int stop[2], imported[2];
  ASSERT_EQ(::pipe(stop), 0);
  ASSERT_EQ(::pipe(imported), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(stop[1]);
    ::close(imported[0]);
    int failed = 0;
    for (int i = 0;; ++i) {
      pollfd closed{stop[0], POLLIN, 0};
      if (::poll(&closed, 1, 0) != 0) break;
      if (mvekRun({"import", exports[i % 2]}).rc != 0) ++failed;
      if (::write(imported[1], "i", 1) != 1) break;
    }
    ::_exit(std::min(failed, 100));
  }
  ::close(stop[0]);
  ::close(imported[1]);
  ::fcntl(imported[0], F_SETFL, O_NONBLOCK);
  int status = 0, imports = 0, rounds = 0, dumped = 0, written = 0, refused = 0;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  for (; rounds < 8 || imports < 4; ++rounds) {
    if (std::chrono::steady_clock::now() > giveUp) {
      ADD_FAILURE() << imports << " imports finished in " << rounds << " rounds of the jobs";
      break;
    }
    Ran d = mvekRun({"dump", "DbFields"});
    if (d.rc == 0) {
      ++dumped;
      EXPECT_TRUE(d.out == dumps[0] || d.out == dumps[1]) << "a dump of neither dictionary, "
                                                           << std::count(d.out.begin(), d.out.end(), '\n') << " lines";
    } else {
      ++refused;
      EXPECT_FALSE(d.err.empty());
    }
    Ran w = mvekRun({"ddf", "--location", "C:\\X"});
    if (w.rc == 0) {
      ++written;
      std::string set = ddfSet();
      EXPECT_TRUE(set == sets[0] || set == sets[1]) << "a DDF set of neither dictionary";
    }
    char bytes[64];
    for (ssize_t n; (n = ::read(imported[0], bytes, sizeof bytes)) > 0;) imports += int(n);
  }
  ::close(stop[1]);
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ::close(imported[0]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status) << " imports failed";
  EXPECT_GT(dumped, 3);
  EXPECT_GT(written, 3);
  EXPECT_EQ(refused, 0);
}

}  // namespace
}  // namespace mvek
