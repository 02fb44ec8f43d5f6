// The invoice command line, run as a user runs the program.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Every test gets a fresh directory of its own, removed with all its contents afterwards. The
// program runs as a separate process, so the tests see only its exit code, its output and the
// files it leaves.
struct InvoiceProgram : ::testing::Test {
  fs::path dir;
  InvoiceProgram() {
    std::string tmpl = (fs::temp_directory_path() / "invoice-exe-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, which is why it gets the string's own
    // writable buffer and why dir is set only afterwards.
    EXPECT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
  }
  ~InvoiceProgram() override { fs::remove_all(dir); }
  // Runs `invoice ARGS` with stderr joined to stdout; returns the exit code.
  int invoice(const std::string& args, std::string& out) {
    // The line goes through the shell, so args is split at blanks and may hold several arguments.
    std::string cmd = std::string(INVOICE_BINARY) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    out.clear();
    char buf[4096];
    // Reading goes on until fread returns 0, that is, until the program closes its output. Only
    // then does pclose wait for it and collect the status.
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    int status = pclose(p);
    // A program ended by a signal has no exit code and gives -1, which no expected code matches.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static size_t lines(const std::string& s) { return size_t(std::count(s.begin(), s.end(), '\n')); }
};

TEST_F(InvoiceProgram, HelpVersionAndUsageErrors) {
  std::string out;
  EXPECT_EQ(invoice("--help", out), 0);
  for (const char* c : {"invoice COMMAND ARGS... [--dir DIR]", "demo-data", "dump LABEL", "--version"})
    EXPECT_NE(out.find(c), std::string::npos) << c;
  EXPECT_EQ(invoice("--version", out), 0);
  // Searching backwards from position 0 can only match at the very start, so this tests the
  // prefix.
  EXPECT_EQ(out.rfind("invoice ", 0), 0u) << out;
  EXPECT_EQ(lines(out), 1u);
  EXPECT_EQ(invoice("frobnicate", out), 2);
  EXPECT_NE(out.find("invoice: unknown command 'frobnicate'"), std::string::npos) << out;
  // An unknown label is a usage error with code 2, while a known label whose file does not exist
  // fails with code 1 below.
  EXPECT_EQ(invoice("dump Nothing --dir " + dir.string(), out), 2);
  EXPECT_NE(out.find("no file Nothing (files: States, Company, Products, InvHist, Detail, Orders, Customers)"),
            std::string::npos)
      << out;
  EXPECT_EQ(invoice("dump Customers --dir " + dir.string(), out), 1);  // nothing there yet
  EXPECT_NE(out.find("File Not Found"), std::string::npos) << out;
  EXPECT_TRUE(fs::is_empty(dir));  // a job creates nothing it does not need
}

TEST_F(InvoiceProgram, DemoDataFillsTheFilesOnceAndDumpShowsThem) {
  std::string out;
  ASSERT_EQ(invoice("demo-data --dir " + dir.string(), out), 0) << out;
  EXPECT_NE(out.find("Customers  40"), std::string::npos) << out;
  EXPECT_NE(out.find("Products   30 (6 with pictures)"), std::string::npos) << out;
  EXPECT_TRUE(fs::exists(dir / "pictures" / "hammer.gif"));

  // The second run meets filled files and must refuse; the record counts below show that nothing
  // was added twice.
  EXPECT_EQ(invoice("demo-data --dir " + dir.string(), out), 1);
  EXPECT_NE(out.find("demonstration data goes only into empty files"), std::string::npos) << out;

  // The label "products" is in lower case on purpose: labels are found whatever their case.
  const std::pair<const char*, size_t> dumps[] = {{"States", 51}, {"Company", 1}, {"Customers", 40},
                                                  {"products", 30}, {"Orders", 100}};
  for (auto [label, records] : dumps) {
    SCOPED_TRACE(label);
    EXPECT_EQ(invoice(std::string("dump ") + label + " --dir " + dir.string(), out), 0) << out;
    EXPECT_EQ(lines(out), records + 1);  // the header line first
  }
  EXPECT_EQ(invoice("dump Company --dir " + dir.string(), out), 0);
  EXPECT_EQ(out,
            "COM:Name,COM:Address,COM:City,COM:State,COM:ZipCode,COM:Phone\n"
            "\"Harbor Point Supply\",\"1200 Bayshore Drive\",\"Tampa\",\"FL\",\"33606\",\"8135550100\"\n");
}

}  // namespace
