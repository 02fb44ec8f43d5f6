// The invoice program with its files on a database server, run as a user
// runs it: the server named on the command line, in the environment or in
// Invoice.ini, and one that cannot be used.
#include "runtime/files/server/test_store.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using rt::testing::Store;

class InvoiceOnServer : public rt::testing::StoreTest {
 protected:
  // Runs `[env] invoice --dir DIR ARGS` with stderr joined to stdout.
  int invoice(const std::string& args, std::string& out, const std::string& env = {}) {
    std::string cmd = env + " " + INVOICE_BINARY + " --dir " + dir_ + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    out.clear();
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // A word for the shell.
  static std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  }
  bool nativeFilesHere() const {
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().extension() == ".qzl") return true;
    return false;
  }
  static size_t lines(const std::string& s) { return size_t(std::count(s.begin(), s.end(), '\n')); }
};
INSTANTIATE_TEST_SUITE_P(Stores, InvoiceOnServer, ::testing::Values(Store::Server), rt::testing::storeName);

TEST_P(InvoiceOnServer, DemoDataAndDumpOnTheServerNamedAnyOfThreeWays) {
  std::string out, server = quoted(conninfo());
  ASSERT_EQ(invoice("demo-data --server " + server, out), 0) << out;
  EXPECT_NE(out.find("Customers  40"), std::string::npos) << out;
  EXPECT_FALSE(nativeFilesHere());
  EXPECT_EQ(invoice("demo-data --server " + server, out), 1);  // the same files, not empty now

  EXPECT_EQ(invoice("dump Customers --server " + server, out), 0) << out;
  EXPECT_EQ(lines(out), 41u);
  EXPECT_EQ(invoice("dump Orders", out, "MVEK_SERVER=" + server), 0) << out;
  EXPECT_EQ(lines(out), 101u);
  std::ofstream(fs::path(dir_) / "Invoice.ini") << "[Store]\nServer=" << conninfo() << "\n";
  EXPECT_EQ(invoice("dump States", out), 0) << out;
  EXPECT_EQ(lines(out), 52u);
  EXPECT_FALSE(nativeFilesHere());
  fs::remove(fs::path(dir_) / "Invoice.ini");
  EXPECT_EQ(invoice("dump States", out), 1);  // nothing on the embedded store here
}

TEST_P(InvoiceOnServer, AServerThatCannotBeUsedEndsTheJobAndSaysWhy) {
  struct Case {
    std::string server;
    const char* says;
  } cases[] = {{"'host=127.0.0.1 port=1'", "File System Error"},
               {"postgresql://mvek:pa55word@127.0.0.1/mvek_test", "keep it in the password file"}};
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(invoice("demo-data --server " + c.server, out), 1) << out;
    EXPECT_NE(out.find("While connecting to the data server..."), std::string::npos) << out;
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
    EXPECT_EQ(out.find("pa55word"), std::string::npos) << out;
    EXPECT_FALSE(nativeFilesHere());
  }
  std::string out;
  EXPECT_EQ(invoice("dump States --server", out), 2) << out;  // the option without its URL
}

}  // namespace
