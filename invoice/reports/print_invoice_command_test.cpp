// invoice print-invoice, run as a user runs it, on the demonstration data.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Returns the exit code, or -1 when the program did not exit normally. Standard error is merged
// into out, so tests can look for error messages there.
int run(const std::string& args, std::string& out) {
  std::string cmd = std::string(INVOICE_BINARY) + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  out.clear();
  char buf[4096];
  // Reads to the end before pclose, so the child cannot stall on a full pipe.
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PrintInvoiceCommand, WritesThePdfOfAnInvoiceOnFileAndRefusesOneThatIsNot) {
  // mkdtemp fills in the X characters in place, so dir is taken from tmpl afterwards.
  std::string tmpl = (fs::temp_directory_path() / "print-invoice-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const fs::path dir = tmpl;
  std::string out;
  ASSERT_EQ(run("demo-data --dir " + dir.string(), out), 0) << out;

  const fs::path pdf = dir / "inv.pdf";
  EXPECT_EQ(run("print-invoice 1 --pdf " + pdf.string() + " --dir " + dir.string(), out), 0) << out;
  EXPECT_NE(out.find("invoice 1: "), std::string::npos) << out;
  std::ifstream f(pdf, std::ios::binary);
  // Starts as five zero bytes, so a missing or empty file fails the comparison.
  std::string head(5, '\0');
  f.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");

  const fs::path none = dir / "none.pdf";
  EXPECT_EQ(run("print-invoice 999999 --pdf " + none.string() + " --dir " + dir.string(), out), 1);
  EXPECT_NE(out.find("no order with invoice number 999999 is on file"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(none));
  // Exit code 2 marks a malformed argument, 1 an invoice that is not on file.
  EXPECT_EQ(run("print-invoice twelve --pdf " + none.string() + " --dir " + dir.string(), out), 2) << out;
  fs::remove_all(dir);
}

}  // namespace
