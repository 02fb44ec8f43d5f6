// `mvek run` through the program's command line: a spec generated and run
// on the small data set, and hand-broken sources refused at their place.
#include "generator/run/commands.h"

#include "generator/run/run_fixture_test.h"
#include "generator/shell/command_table.h"
#include "generator/specs/persistence.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace mvek::run::test {
namespace {

// What one command line gave: its exit code, and its output and error text kept apart.
struct Ran {
  int rc;
  std::string out, err;
};

// Runs the command line inside the test process through the real command table, so option parsing
// is tested too. The arguments start at the command's name, without the program's.
Ran mvek(std::vector<std::string> argv) {
  std::ostringstream out, err;
  int rc = runCommandLine(commandTable(), argv, out, err);
  return {rc, out.str(), err.str()};
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Binary mode keeps the CR LF pairs of the sources as given, so the expected line and column
// numbers hold. An existing file is replaced.
void writeFile(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
}

// Each test starts with the sample data, the saved spec BYCUST and the sources generated from it,
// all under relative names.
class RunCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    writeSampleData();
    createMissingSpecFiles();
    {
      // This backend serves only to build and save the spec; the block ends it before the generate
      // command is run.
      rt::ui::headless::HeadlessBackend ui;
      codegentest::SpecBuilder b;
      b.main("Orders").index("KeyBillTo", "BillTo").other("Customers");
      // The order of the selects is the order of the CSV columns: BillTo, LastName, OrderNumber,
      // TotalCost.
      b.select("Orders", "BillTo").select("Customers", "LastName").select("Orders", "OrderNumber");
      b.select("Orders", "TotalCost", true);
      b.link(1, "KeyCustNumber", "CustNumber", "BillTo", true);
      b.level("Customer", {{"Orders", "BillTo"}}, "Customer:");
      b.level("Final", {}, "All:");
      b.m.hdr().ReportId = "BYCUST";
      ASSERT_TRUE(saveSpec(b.m));
    }
    // The sources come from the generate command itself, so the tests run what it really writes. A
    // failure here keeps the test body from running.
    Ran g = mvek({"generate", "BYCUST"});
    ASSERT_EQ(g.rc, 0) << g.out << g.err;
  }
  // As a member it is built before SetUp runs and outlives it, so the files written there and in
  // the test share one directory.
  fixture::InTempDir dir;
};

TEST_F(RunCommand, RunsTheSpecsProgramIntoPdfAndCsv) {
  fs::create_directory("data");
  // With the data files moved away, the run can find them only through --data; the generated
  // sources stay in the working directory.
  for (const char* f : {"CUSTOMER.qzl", "ORDERS.qzl"}) fs::rename(f, fs::path("data") / f);
  Ran r = mvek({"run", "BYCUST", "--data", "data", "--from", "1", "--to", "2", "--pdf", "out.pdf", "--csv", "out.csv"});
  ASSERT_EQ(r.rc, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "1 pages written to out.pdf")) << r.out;
  // A rough lower bound, enough to rule out an empty file.
  EXPECT_GT(fs::file_size("out.pdf"), 1000u);
  // Customers 1 and 2 only: four orders.
  EXPECT_EQ(fileLines("out.csv"), (std::vector<std::string>{"BillTo,LastName,OrderNumber,TotalCost",
                                                            "1,\"Smith\",101,20.00", "1,\"Smith\",103,16.50",
                                                            "1,\"Smith\",105,40.00", "2,\"Jones\",102,5.50"}));
  // A second export answers "OK to overwrite?" with No unless told.
  r = mvek({"run", "BYCUST", "--data", "data", "--csv", "out.csv"});
  // The file from the first run is still there and keeps its write time after No, so the command
  // reports nothing exported and ends with 1.
  EXPECT_EQ(r.rc, 1) << r.out;
  EXPECT_TRUE(has(r.out, "OK to overwrite?\n> No")) << r.out;
  EXPECT_EQ(mvek({"run", "BYCUST", "--data", "data", "--csv", "out.csv", "--overwrite"}).rc, 0);
  // The spec has no summary to export.
  r = mvek({"run", "BYCUST", "--data", "data", "--summary-csv", "summary.csv"});
  EXPECT_EQ(r.rc, 1);
  // The first line is the refusal for the missing button, the second comes from the check of the
  // file after the run; either one alone sets exit code 1.
  EXPECT_TRUE(has(r.out, "the program has no ?SummaryButton in its preview: its spec has no summary\n"
                         "nothing exported to summary.csv"))
      << r.out;
}

// No order falls in the range 7 to 9, so no report reaches the previewer and the PDF step ends
// with 1 without creating a file. The data is read from the working directory here, as --data is
// left out.
TEST_F(RunCommand, NothingGatheredEndsWithoutOutput) {
  Ran r = mvek({"run", "BYCUST", "--from", "7", "--to", "9", "--pdf", "none.pdf"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_TRUE(has(r.out, "No data available")) << r.out;
  EXPECT_FALSE(fs::exists("none.pdf"));
}

TEST_F(RunCommand, BrokenSourcesAreRefusedAtTheirPlace) {
  // Both generated sources are kept in memory first, because the cases overwrite the files.
  const std::string good1 = readText("REPORT1.MVN"), good2 = readText("REPORT2.MVN");
  // Places count from 1. In the text that does not end, two spaces and the eight characters of
  // MESSAGE( put the open quote at column 11; the 1 MB line is refused at 4097, the first
  // character past the limit.
  struct Case {
    const char* what;
    std::string data, code;  // "" keeps the generated file
    std::string message;
  } cases[] = {
      {"a missing END", "", "  LOOP\r\n    BREAK\r\n", "REPORT2.MVN:2:10: expected END of the LOOP begun at line 1"},
      {"a missing END of a group", "Totals GROUP,PRE(TOTAL)\r\nRecords DECIMAL(9)\r\n", "",
       "REPORT1.MVN:2:19: expected END of the GROUP Totals begun at line 1"},
      {"an unknown statement", "", "  FROBNICATE(X)\r\n", "REPORT2.MVN:1:3: unknown statement FROBNICATE"},
      {"a text that does not end", "", "  MESSAGE('No end)\r\n",
       "REPORT2.MVN:1:11: text not closed: expected ' before the end of the line"},
      {"a file the dictionary does not hold", "", "  OPEN(Suppliers,40h)\r\n",
       "REPORT2.MVN:1:8: unknown name Suppliers: not declared, and the dictionary has no file of that name"},
      {"a field the file does not have", "", "  CUS:Shoesize = 1\r\n",
       "REPORT2.MVN:1:3: unknown name CUS:Shoesize: the file Customers of the dictionary has no field or key "
       "Shoesize"},
      // A name both the program and the dictionary give: refused where the program declares it.
      {"a declaration taking a file's name", "Customers LONG\r\n", "  Customers:Record = 1\r\n",
       "REPORT1.MVN:1:1: Customers is declared here, but Customers:Record at REPORT2.MVN:1:3 names the "
       "dictionary's file Customers"},
      {"a declaration after the file was taken in",
       "F FILE,DRIVER('ASCII'),NAME(CUS:LastName)\r\nRecord RECORD\r\nData STRING(9)\r\n END\r\n END\r\n"
       "Customers LONG\r\n",
       "  CLEAR(F:Data)\r\n",
       "REPORT1.MVN:6:1: Customers is declared here, but that name is the dictionary's, taken in for its use at "
       "REPORT1.MVN:1:29"},
      {"a 1 MB line", "", "  X = '" + std::string(1 << 20, 'a') + "'\r\n",
       "REPORT2.MVN:1:4097: line longer than 4096 characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both files are written anew for each case, so the fault of one case never reaches the next.
    writeFile("REPORT1.MVN", c.data.empty() ? good1 : c.data);
    writeFile("REPORT2.MVN", c.code.empty() ? good2 : c.code);
    Ran r = mvek({"run", "BYCUST"});
    EXPECT_EQ(r.rc, 1);
    // The whole output is compared, not a part of it: a fault in the sources must give its one
    // located line and nothing else.
    EXPECT_EQ(r.out, c.message + "\n");
  }
}

}  // namespace
}  // namespace mvek::run::test
