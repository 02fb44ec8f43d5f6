/*
 * Tests the command line both in process and as a real program. The fixture calls runCommandLine
 * with its own table, where the real import and dump stand beside stubs that record their
 * arguments, and works on a copy of the sample export in a temporary directory. The last test
 * starts the built program through a shell, which covers its own table and real exit codes. The
 * working directory and the installed procedures belong to the whole process, so the fixture
 * restores the one and clears the other after each test.
 */
#include "generator/shell/builtin_commands.h"
#include "generator/shell/commands.h"
#include "generator/shell/procedure_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace mvek {
namespace {

namespace fs = std::filesystem;

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    std::string tmpl = (fs::temp_directory_path() / "mvek-cli-XXXXXX").string();
    // mkdtemp replaces the X's in the string itself, so dir_ can be set only after this call.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    // A copy in the short temporary path: the path window takes 80 characters.
    fs::copy_file(std::string(MVEK_SOURCE) + "/samples/invoice.txd", dir_ / "invoice.txd");
    installProcedures(procedureTable());
  }
  void TearDown() override {
    installProcedures({});
    // Leaves dir_ before deleting it, since a test may have moved there and stopped early.
    fs::current_path(old_);
    fs::remove_all(dir_);
  }

  std::string sample() const { return (dir_ / "invoice.txd").string(); }

  struct Run {
    int rc;
    std::string out, err;
  };
  // Each call starts with empty streams and ends in the original directory. A test that needs
  // another starting directory must therefore set it again before every run.
  Run run(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int rc = runCommandLine(table, args, out, err);
    fs::current_path(old_);  // --dir changed it
    return {rc, out.str(), err.str()};
  }

  // The stub commands below write to ddfCalls and seen and read ddfResult, through the this
  // pointer they capture.
  std::vector<std::vector<std::string>> ddfCalls;
  std::vector<std::string> seen;
  int ddfResult = 0;
  // The table is an ordinary member, so a test can remove a command from it without affecting the
  // other tests.
  std::vector<Command> table = {
      {"import", "PATH [--ddf LOCATION]", "load", importCommand},
      {"dump", "LABEL", "dump", dumpCommand},
      {"ddf", "--location LOC", "ddf",
       [this](const CommandArgs& a) {
         ddfCalls.push_back(a.args);
         // The name is relative, so it is looked up in the directory given by --dir. Finding it
         // shows that the load had written the metafiles before the ddf step ran.
         seen.push_back(fs::exists("DBFILES.qzl") ? "metafiles there" : "no metafiles");
         return ddfResult;
       }},
      {"report", "X", "report", [this](const CommandArgs& a) { seen.push_back("report " + a.args.at(0)); return 0; }},
      {"report file-definition", "X", "fd",
       [this](const CommandArgs& a) { seen.push_back("fd " + a.args.at(0)); return 0; }},
  };
  fs::path old_, dir_;
};

TEST_F(CommandLineTest, ImportPrintsTheMessagesAndCountersAndAnswersNo) {
  Run r = run({"import", sample(), "--dir", dir_.string()});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_NE(r.out.find("The Morvane Dictionary file has\nbeen parsed, and metafiles created.\n"
                       "Do you wish to create DDFs now?\n> No\n"),
            std::string::npos)
      << r.out;
  // The label is padded to 18 columns and each count is right-aligned in 9. "Files:" takes 6, so
  // 12 blanks of padding and 8 of alignment make the 20 blanks before the first 9.
  EXPECT_NE(r.out.find("Files:                    9        9\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Fields:                  76       76\n"), std::string::npos) << r.out;
  EXPECT_TRUE(ddfCalls.empty());

  // Also covers the --dir=DIR form and a label typed in lower case.
  Run d = run({"--dir=" + dir_.string(), "dump", "dbfiles"});
  EXPECT_EQ(d.rc, 0) << d.err;
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(d.out.rfind("DBF:FileName,DBF:FileNo,DBF:Driver,", 0), 0u);
  EXPECT_NE(d.out.find("\"Customers\",1,\"BTRIEVE\",5,4,199,\"CUS\"\n"), std::string::npos) << d.out;
}

// --ddf answers Yes and runs the ddf command where CreateDDFFiles would
// run, after the metafiles are written; its failure is the import's.
TEST_F(CommandLineTest, ImportWithDdfRunsTheDdfJobAfterTheMetafiles) {
  Run r = run({"--dir", dir_.string(), "import", sample(), "--ddf", "C:\\DATA\\"});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_NE(r.out.find("Do you wish to create DDFs now?\n> Yes\n"), std::string::npos) << r.out;
  ASSERT_EQ(ddfCalls.size(), 1u);
  EXPECT_EQ(ddfCalls[0], (std::vector<std::string>{"--location", "C:\\DATA\\"}));
  EXPECT_EQ(seen, std::vector<std::string>{"metafiles there"});

  ddfResult = 3;
  EXPECT_EQ(run({"import", sample(), "--ddf", "X", "--dir", dir_.string()}).rc, 3);

  // A build without the ddf job says so, and the import does not claim success.
  table.erase(table.begin() + 2);
  // Index 2 held the ddf row, so findCommand now returns null and the override takes its message
  // branch.
  Run none = run({"import", sample(), "--ddf", "X", "--dir", dir_.string()});
  EXPECT_EQ(none.rc, 1);
  EXPECT_NE(none.out.find("> Yes\nCreateDDFFiles is not available yet in this build.\n"), std::string::npos)
      << none.out;
}

TEST_F(CommandLineTest, FailuresAndUsage) {
  Run missing = run({"import", (dir_ / "none.txd").string(), "--dir", dir_.string()});
  EXPECT_EQ(missing.rc, 1);
  // The comparison is exact, so it also proves that no table of totals follows a failed open.
  EXPECT_EQ(missing.out, "While attempting to open the TXD file...\nFile Not Found\n");

  // An empty string still counts as one argument, so this reaches the load and returns 1 instead
  // of ending as a usage error.
  Run blank = run({"import", "", "--dir", dir_.string()});
  EXPECT_EQ(blank.rc, 1);
  EXPECT_EQ(blank.out, "Nothing entered.  Aborting.\n");

  struct Usage {
    std::vector<std::string> args;
    const char* errHas;
  };
  // The NoSuchFile row needs no --dir, because dumpCommand looks up the label before it touches
  // the disk.
  const Usage usage[] = {
      {{}, "commands:"},
      {{"frobnicate"}, "unknown command 'frobnicate'"},
      {{"import"}, "usage: mvek import PATH [--ddf LOCATION]"},
      {{"import", "a.txd", "--ddf"}, "--ddf needs a value"},
      {{"dump", "NoSuchFile"}, "no file NoSuchFile"},
      {{"dump", "DbFiles", "--dir"}, "--dir needs a value"},
      {{"dump", "DbFiles", "--dir", "/no/such/dir"}, "cannot work in /no/such/dir"},
  };
  for (const auto& u : usage) {
    SCOPED_TRACE(u.errHas);
    Run r = run(u.args);
    EXPECT_EQ(r.rc, kUsageError);
    EXPECT_NE(r.err.find(u.errHas), std::string::npos) << r.err;
  }

  Run d = run({"dump", "FileDDF", "--dir", dir_.string()});  // never written here
  EXPECT_EQ(d.rc, 1);
  EXPECT_NE(d.err.find("File Not Found"), std::string::npos) << d.err;

  Run version = run({"--version"});
  EXPECT_EQ(version.rc, 0);
  EXPECT_TRUE(std::regex_match(version.out, std::regex("mvek [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << version.out;

  Run help = run({"--help"});
  EXPECT_EQ(help.rc, 0);
  for (const char* name : {"import PATH [--ddf LOCATION]", "dump LABEL", "report file-definition X"})
    EXPECT_NE(help.out.find(name), std::string::npos) << name;
}

// A relative path is the caller's, not --dir's, and is recorded whole; a
// path longer than DDFDICT keeps is refused, not cut into another name.
TEST_F(CommandLineTest, PathsAreTheCallersAndRefusedWhenTooLong) {
  fs::create_directory(dir_ / "work");
  fs::current_path(dir_);
  // Both relative paths start from dir_, where the process stands: the export is dir_/invoice.txd
  // although the command works in dir_/work. Afterwards run() returns to old_, so the dump needs
  // an absolute --dir.
  Run r = run({"import", "./invoice.txd", "--dir", "work"});
  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  Run d = run({"dump", "DDFDICT", "--dir", (dir_ / "work").string()});
  // sample() contains no "./", so the path was made absolute and tidied before it was recorded.
  EXPECT_EQ(d.out, "DCT:FileIDAndPath\n\"" + sample() + "\"\n");

  // The name fills up whatever dir_ leaves of 80 characters, and the separator takes the directory
  // to 81. With a dir_ of 20, that is 20 + 1 + 60 = 81, and "/invoice.txd" adds 12 for 93. This
  // needs dir_ to be shorter than 80.
  fs::path deep = dir_ / std::string(80 - dir_.string().size(), 'd');
  fs::create_directory(deep);
  fs::copy_file(sample(), deep / "invoice.txd");
  Run tooLong = run({"import", (deep / "invoice.txd").string(), "--dir", (dir_ / "work").string()});
  EXPECT_EQ(tooLong.rc, 1);
  EXPECT_EQ(tooLong.out, "While attempting to open the TXD file...\nThe path is longer than the 80 characters kept for it:\n" +
                             (deep / "invoice.txd").string() + "\n");
  // The refused import must leave the path recorded by the earlier one unchanged.
  d = run({"dump", "DDFDICT", "--dir", (dir_ / "work").string()});
  EXPECT_EQ(d.out, "DCT:FileIDAndPath\n\"" + sample() + "\"\n");
}

TEST_F(CommandLineTest, TheLongestCommandNameWins) {
  // "report" matches this line too, but the two-word name wins and leaves only "a" as an argument.
  // In the next run the second word is "b", so the shorter name applies.
  EXPECT_EQ(run({"report", "file-definition", "a"}).rc, 0);
  EXPECT_EQ(run({"report", "b"}).rc, 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"fd a", "report b"}));
}

// The program itself, as a user runs it.
TEST(MvekProgram, ImportsTheSampleAndDumpsIt) {
  std::string tmpl = (fs::temp_directory_path() / "mvek-exe-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  // Runs a shell command, collects its standard output in out and returns its exit code, or -1 if
  // it did not exit normally. Standard error is not captured unless the command redirects it.
  auto sh = [](const std::string& cmd, std::string& out) {
    FILE* p = popen(cmd.c_str(), "r");
    out.clear();
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::string mvek = MVEK_BINARY, out, txd = tmpl + "/invoice.txd";
  fs::copy_file(std::string(MVEK_SOURCE) + "/samples/invoice.txd", txd);
  EXPECT_EQ(sh(mvek + " import " + txd + " --dir " + tmpl, out), 0) << out;
  EXPECT_NE(out.find("> No\n"), std::string::npos) << out;
  EXPECT_EQ(sh(mvek + " --dir " + tmpl + " dump DbKeys", out), 0);
  EXPECT_EQ(out.rfind("KEY:FileName,KEY:No,KEY:Name,KEY:Unique,KEY:Length\n", 0), 0u) << out;
  // Counts line ends, so it relies on no value containing a line break.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 19);  // the header and 18 keys
  EXPECT_EQ(sh(mvek + " dump DDFDICT --dir " + tmpl, out), 0);
  EXPECT_EQ(out, "DCT:FileIDAndPath\n\"" + txd + "\"\n");
  EXPECT_NE(sh(mvek + " import " + tmpl + "/none.txd --dir " + tmpl + " 2>&1", out), 0);
  // An output path is the caller's too.
  fs::create_directory(tmpl + "/out");
  // The shell stands in tmpl/out while --dir .. points to tmpl, where the import above left the
  // metafiles. The two checks that follow tell which directory received the PDF.
  EXPECT_EQ(sh("cd " + tmpl + "/out && " + mvek + " report file-definition --pdf fd.pdf --dir ..", out), 0) << out;
  EXPECT_TRUE(fs::exists(tmpl + "/out/fd.pdf"));
  EXPECT_FALSE(fs::exists(tmpl + "/fd.pdf"));
  EXPECT_EQ(sh(mvek + " --version", out), 0);
  EXPECT_EQ(out.rfind("mvek ", 0), 0u) << out;
  EXPECT_EQ(sh(mvek + " --help", out), 0);
  EXPECT_NE(out.find("import PATH [--ddf LOCATION]"), std::string::npos);
  fs::remove_all(tmpl);
}

}  // namespace
}  // namespace mvek
