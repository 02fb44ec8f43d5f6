// Whatever a spec holds, the generated text is well formed: every line fits
// 149 columns and ends without blanks, and every statement (its continuation
// lines joined) closes its literals and parentheses.
#include "generator/codegen/driver.h"
#include "generator/store/in_temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>

namespace mvek {
namespace {

// firstLine is the number of the statement's first physical line, kept for the failure messages.
struct Statement {
  std::string text;
  size_t firstLine;
};

// The statements of a file: lines ending in "|" continue on the next one.
std::vector<Statement> statements(const std::string& path) {
  // Binary mode keeps the CR, which the loop checks and removes before it measures the line.
  std::ifstream in(path, std::ios::binary);
  std::vector<Statement> out;
  std::string pending;
  size_t n = 0, first = 0;
  for (std::string l; std::getline(in, l);) {
    ++n;
    EXPECT_TRUE(!l.empty() && l.back() == '\r') << path << ":" << n << " not ended by CR LF";
    l.pop_back();
    EXPECT_LE(l.size(), 149u) << path << ":" << n;
    EXPECT_TRUE(l.empty() || l.back() != ' ') << path << ":" << n << " trailing blank";
    if (pending.empty()) first = n;
    if (!l.empty() && l.back() == '|') {
      l.pop_back();
      pending += l;
      continue;
    }
    out.push_back({pending + l, first});
    pending.clear();
  }
  // Text left over means the last line ended in "|".
  EXPECT_TRUE(pending.empty()) << path << ": ends inside a statement";
  return out;
}

// Literals closed and parentheses balanced outside them; a comment ("!"
// outside a literal) ends the check.
void expectBalanced(const Statement& s, const std::string& where) {
  bool literal = false;
  int depth = 0;
  for (char c : s.text) {
    // A doubled quote flips the flag twice and leaves it as it was, so 'it''s' passes as one
    // literal. The quote is tested first, since the other branches depend on the flag.
    if (c == '\'') literal = !literal;
    else if (!literal && c == '!') break;
    else if (!literal && c == '(') ++depth;
    else if (!literal && c == ')') --depth;
    // Checked at each character, because ")(" would end at depth 0. The assert leaves only this
    // function, so the caller goes on with the next statement.
    ASSERT_GE(depth, 0) << where << ":" << s.firstLine << " " << s.text;
  }
  EXPECT_FALSE(literal) << where << ":" << s.firstLine << " " << s.text;
  EXPECT_EQ(depth, 0) << where << ":" << s.firstLine << " " << s.text;
}

// Makes random names, typed text and field records. The seed is fixed, so each run draws the same
// specs and a round number in a failure finds the same one again. pick(n) gives 0 to n - 1 and
// needs n above 0.
class WellFormed : public ::testing::Test {
 protected:
  fixture::InTempDir dir;
  std::mt19937 rng{1616};
  size_t pick(size_t n) { return rng() % n; }
  std::string name(size_t longest = 40) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // One capital, then 0 to longest - 1 more characters, so the length is 1 to longest; sizeof
    // less 1 leaves out the terminating null.
    std::string s(1, letters[pick(26)]);
    for (size_t n = pick(longest); n > 0; --n) s += letters[pick(sizeof letters - 1)];
    return s;
  }
  // What a user may type: quotes, tildes, parentheses, commas, bars.
  std::string typed(size_t longest) {
    static const char chars[] = "ab XY'~(),|&!.-";
    std::string s;
    for (size_t n = 1 + pick(longest); n > 0; --n) s += chars[pick(sizeof chars - 1)];
    return s;
  }
  SFQEntry field(const std::string& file, const std::string& prefix) {
    static const char* types[] = {"STRING", "LONG", "DECIMAL", "PDECIMAL", "DATE", "TIME", "SHORT", "CSTRING", "REAL"};
    SFQEntry f;
    f.FileName = file;
    f.FilePrefix = prefix;
    f.FieldName = name();
    // The 9 is the number of entries in types and has to change with it.
    f.Type = types[pick(9)];
    if (f.Type == "DECIMAL" || f.Type == "PDECIMAL") {
      f.DigitsBefore = int(1 + pick(15));
      f.DigitsAfter = int(pick(4));
    }
    f.NoOfBytes = int(1 + pick(200));
    f.TakeTotals = pick(3) == 0 ? "Y" : " ";
    f.Hdg = typed(30);
    f.FieldNo = int(1 + pick(99));
    return f;
  }
};

TEST_F(WellFormed, RandomSpecsGiveWellFormedSource) {
  for (int round = 0; round < 40; ++round) {
    SpecModel m;
    VekMasterRec rm;
    // The model uses this round's record through the pointer, so rm has to live until the source
    // is written.
    m.header = &rm;
    const std::string main = name(30), mainPrefix = name(8);
    rm.MainFile = main;
    rm.MainFilePrefix = mainPrefix;
    rm.Description = typed(30);
    rm.ReportTitle = typed(80);
    // Widths run from 1.00 to 13.99.
    rm.ReportWidth = rt::Dec(int64_t(100 + pick(1300))) / 100;
    rm.ReportLength = 10;
    rm.ReportOrientation = int(1 + pick(2));
    rm.SuppressExportOption = int(pick(2));
    rm.GenForUlm = int(pick(2));
    rm.IndexName = name();
    rm.Author = typed(20);
    for (rt::String<60>* f : {&rm.DefaultFont, &rm.HdgFont, &rm.DtlFont, &rm.TtlFont, &rm.HdgTitleFont})
      *f = pick(4) ? "FONT('Arial Narrow Condensed',10,,FONT:bold,CHARSET:ANSI)" : "";
    // The main file comes first, so the fields below can come from it as well as from the others.
    std::vector<std::pair<std::string, std::string>> files{{main, mainPrefix}};
    for (size_t n = pick(4); n > 0; --n) {
      OFQEntry& o = m.OtherFilesQ.buf;
      // The buffer would otherwise still hold the values of the entry added before.
      o = OFQEntry{};
      o.FileName = name(30);
      o.FilePrefix = name(8);
      o.KeyName = pick(5) ? name() : "";
      o.LinkingFieldName = name();
      o.MainFileLinkingFieldName = pick(5) ? name() : "";
      o.LinkWhenReadingMainFile = pick(2) ? "Y" : "N";
      m.OtherFilesQ.add();
      files.push_back({o.FileName.str(), o.FilePrefix.str()});
    }
    // At least one field is selected, since some() below takes a remainder by their number.
    for (size_t n = 1 + pick(40); n > 0; --n) {
      const auto& [file, prefix] = files[pick(files.size())];
      m.SelectedFieldsQ.buf = field(file, prefix);
      m.SelectedFieldsQ.add();
      AFQEntry& a = m.AvailableFieldsQ.buf;
      a.FileName = file;
      a.FieldName = m.SelectedFieldsQ.buf.FieldName.view();
      a.Type = m.SelectedFieldsQ.buf.Type.view();
      m.AvailableFieldsQ.add();
    }
    const auto& sfq = m.SelectedFieldsQ;
    // Queue positions run from 1 to records(), hence the 1 added.
    auto some = [&]() -> const SFQEntry& { return sfq.at(1 + pick(sfq.records())); };
    if (pick(2)) {
      rm.RangeLimitFieldName = some().FieldName.view();
      if (pick(2)) {
        m.RangeLimitFieldsQ.buf.FieldName = rm.RangeLimitFieldName.view();
        m.RangeLimitFieldsQ.buf.FileName = main;
        m.RangeLimitFieldsQ.add();
      }
    }
    for (size_t n = pick(5); n > 0; --n) {
      const SFQEntry& f = some();
      m.FiltersQ.buf.FileName = f.FileName.view();
      m.FiltersQ.buf.FieldName = f.FieldName.view();
      m.FiltersQ.buf.FilePrefix = f.FilePrefix.raw().substr(0, 15);
      m.FiltersQ.add();
      if (pick(2)) {
        m.RuntimeSortsQ.buf.FieldName = f.FieldName.view();
        m.RuntimeSortsQ.add();
      }
      m.SortKeysQ.buf.FieldName = f.FieldName.view();
      // n counts down, so three keys are added with levels 3, 2 and 1, and the queue is not in
      // level order.
      m.SortKeysQ.buf.SortLevel = int(n);
      m.SortKeysQ.add();
    }
    for (size_t n = pick(6); n > 0; --n) {
      TLQEntry& t = m.TotalLevelsQ.buf;
      t = TLQEntry{};
      t.TotalLevel = int(n);
      t.Description = typed(20);
      t.Caption = pick(2) ? typed(30) : "";
      t.CaptionPrtPos = rt::Dec(int64_t(pick(800))) / 100;
      // About one level in three has no break field, and about half of the others have a second
      // one.
      if (pick(3)) {
        const SFQEntry& f = some();
        t.ChgInFile = f.FileName.raw().substr(0, 30);
        t.ChgInFieldNo = f.FieldNo.get();
        t.ChgInFieldNoDesc = f.FieldName.raw().substr(0, 30);
        if (pick(2)) {
          const SFQEntry& g = some();
          t.ChgInFile2 = g.FileName.raw().substr(0, 30);
          t.ChgInFieldNo2 = g.FieldNo.get();
          t.ChgInFieldNo2Desc = g.FieldName.raw().substr(0, 30);
        }
      }
      m.TotalLevelsQ.add();
    }
    if (pick(2))
      for (size_t n = 1 + pick(6); n > 0; --n) {
        m.SummaryFieldsQ.buf = some();
        // S, Y and blank come out about equally often, so a summary can also have no field to
        // group on.
        m.SummaryFieldsQ.buf.TakeTotals = pick(3) == 0 ? "S" : (pick(2) ? "Y" : " ");
        m.SummaryFieldsQ.add();
      }

    std::vector<std::string> said;
    ASSERT_GT(writeSourceFiles(m, "R1.MVN", "R2.MVN", [&](const std::string& t) { said.push_back(t); }), 0);
    for (const char* file : {"R1.MVN", "R2.MVN"})
      for (const Statement& s : statements(file)) expectBalanced(s, "round " + std::to_string(round) + " " + file);
    // A failed check in a helper does not stop the test, so it ends here after the first failing
    // round.
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace mvek
