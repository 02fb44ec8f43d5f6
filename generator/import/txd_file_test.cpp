// The export read from disk through the ASCII driver: awkward files give
// what the reader makes of their lines, and no crash.
#include "generator/import/txd_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <regex>

namespace mvek {
namespace {

namespace fs = std::filesystem;

struct FromDisk {
  ImportLists lists;
  ImportTotals totals;
  ReadOutcome outcome;
};

FromDisk readFile(const std::string& bytes) {
  fs::path path = fs::temp_directory_path() / ("mvek-txd-" + std::to_string(::getpid()) + ".txd");
  std::ofstream(path, std::ios::binary) << bytes;
  FromDisk r;
  rt::File f(txdLayout(), &TXD, rt::Driver::Ascii, path.string());
  EXPECT_TRUE(f.open(rt::ReadWriteDenyWrite)) << f.errorText();
  TxdFileSource src(f, TXD);
  r.outcome = readTxd(src, r.lists, r.totals);
  f.close();
  fs::remove(path);
  return r;
}

TEST(TxdFile, AwkwardFiles) {
  std::mt19937 rng(7);
  std::string binary(256 * 1024, '\0');
  for (auto& c : binary) c = char(rng());
  // Lines of the binary file: each LF, CR or CR LF ends one; so does the end.
  int64_t binaryLines = 0;
  for (size_t i = 0; i < binary.size(); ++i) {
    if (binary[i] == '\r' && i + 1 < binary.size() && binary[i + 1] == '\n') ++i;
    if (binary[i] == '\r' || binary[i] == '\n') ++binaryLines;
  }
  if (binary.back() != '\n' && binary.back() != '\r') ++binaryLines;
  const std::string block =
      "[SCREENCONTROLS]\r\n! PROMPT('Id:')\r\n[REPORTCONTROLS]\r\nId LONG\r\n! HEADER('Id')\r\n";

  struct Case {
    const char* what;
    std::string bytes;
    int64_t lines, files, fields;
  };
  const Case cases[] = {
      {"empty file", "", 0, 0, 0},
      {"binary file", binary, binaryLines, 0, 0},
      // A 10 MB line is one record cut to 200 characters; the next line is
      // read as usual.
      {"10 MB line", "Huge" + std::string(10 << 20, 'x') + "\r\nF FILE,DRIVER('BTRIEVE'),PRE(F)\r\n" + block, 7, 1, 1},
      {"CR LF and LF lines, no last line end",
       "F FILE,DRIVER('BTRIEVE'),PRE(F)\n" + block + "[SCREENCONTROLS]\n! PROMPT('B')\n[REPORTCONTROLS]\nB SHORT\nHEADER('B')",
       11, 1, 2},
      // The mark some editors put first is not part of the file's label.
      {"UTF-8 byte-order mark", "\xEF\xBB\xBF" "F FILE,DRIVER('BTRIEVE'),PRE(F)\r\n" + block, 6, 1, 1},
      {"CR alone ends each line", "F FILE,DRIVER('BTRIEVE'),PRE(F)\r" + std::regex_replace(block, std::regex("\r\n"), "\r"),
       6, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = readFile(c.bytes);
    EXPECT_TRUE(r.outcome.ok) << r.outcome.problem;
    EXPECT_EQ(r.totals.Read.asInt(), c.lines);
    EXPECT_EQ(r.totals.Files.asInt(), c.files);
    EXPECT_EQ(r.totals.Fields.asInt(), c.fields);
    if (c.files > 0) {
      EXPECT_EQ(r.lists.FILEQ.at(1).Name.view(), "F");
    }
    if (c.fields > 0) {
      EXPECT_EQ(r.lists.FLDQ.at(1).ScreenPrompt.view(), "Id:");  // no CR left in the text
      EXPECT_EQ(r.lists.FLDQ.at(1).ReportHeading.view(), "Id");
    }
  }
}

}  // namespace
}  // namespace mvek
