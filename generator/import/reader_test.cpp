/*
 * Feeds readTxd short exports written as lists of lines and checks the list entries, counters and
 * outcome it leaves. Most tests go through ReadRun, which performs one complete reading in its
 * constructor; the progress and second-run tests call readTxd themselves because they need a
 * callback or the same lists twice. Many expected values look odd on purpose: the reader cuts text
 * at fixed substrings and does not parse, and these tests pin down what that gives for unclosed,
 * misplaced or missing lines. A change to the search order or the cutting positions in the reader
 * shows up here first.
 */
#include "generator/import/reader.h"
#include "generator/import/test_txd.h"

#include <gtest/gtest.h>

namespace mvek {
namespace {

using testtxd::append;
using testtxd::field;
using testtxd::Lines;

// The reading is over when the constructor returns, so a test only inspects results. A failed
// reading does not stop the test by itself; outcome has to be checked where it matters.
struct ReadRun {
  ImportLists lists;
  ImportTotals totals;
  ReadOutcome outcome;
  explicit ReadRun(Lines lines) {
    VectorLineSource src(std::move(lines));
    outcome = readTxd(src, lists, totals);
  }
  // The lists count from 1, so file(1) is the first entry; the same goes for the three accessors
  // below.
  const FileQEntry& file(size_t i) { return lists.FILEQ.at(i); }
  const KeyQEntry& key(size_t i) { return lists.KEYQ.at(i); }
  const KeyFldQEntry& comp(size_t i) { return lists.KEYFLDQ.at(i); }
  const FldQEntry& fld(size_t i) { return lists.FLDQ.at(i); }
};

TEST(TxdReaderFile, StatementsCutIntoNameDriverPrefix) {
  struct Case {
    const char* line;
    const char* name;  // raw, so leading blanks show
    const char* driver;
    const char* prefix;
  };
  // The driver and prefix are cut independently, each needing its own closing character. Without
  // the closing quote the driver stays blank though PRE(OP) is still found, and without the
  // closing parenthesis the prefix stays blank. The name is everything before FILE,DRIVER( and is
  // cut to the 40 characters its field holds; leading blanks remain, trailing ones do not show in
  // view().
  const Case cases[] = {
      {"Customers            FILE,DRIVER('BTRIEVE'),PRE(CUS),CREATE,THREAD", "Customers", "BTRIEVE", "CUS"},
      {"  Indented FILE,DRIVER('QUARTZEL'),PRE(IND)", "  Indented", "QUARTZEL", "IND"},
      {"NoPrefix FILE,DRIVER('ASCII'),NAME('X.TXT')", "NoPrefix", "ASCII", ""},
      {"Open FILE,DRIVER('BTRIEVE,PRE(OP)", "Open", "", "OP"},
      {"NoParen FILE,DRIVER('BASIC'),PRE(NP", "NoParen", "BASIC", ""},
      // FILE and KEY on one line: a FILE statement only.
      {"Both FILE,DRIVER('BTRIEVE'),PRE(BO) KEY(BO:A)", "Both", "BTRIEVE", "BO"},
      {"AVeryLongFileLabelThatRunsPastFortyCharactersOfText FILE,DRIVER('BTRIEVE'),PRE(LNG)",
       "AVeryLongFileLabelThatRunsPastFortyChara", "BTRIEVE", "LNG"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ReadRun r({c.line});
    ASSERT_TRUE(r.outcome.ok);
    ASSERT_EQ(r.lists.FILEQ.records(), 1u);
    EXPECT_EQ(r.file(1).Name.view(), c.name);
    EXPECT_EQ(r.file(1).Driver.view(), c.driver);
    EXPECT_EQ(r.file(1).Prefix.view(), c.prefix);
    EXPECT_EQ(r.file(1).No.asInt(), 1);
    // FILE,DRIVER( is looked for before KEY(, and a line is taken as one statement at most, so the
    // KEY( in the "Both" line adds nothing.
    EXPECT_EQ(r.lists.KEYQ.records(), 0u);
    EXPECT_EQ(r.totals.Files.asInt(), 1);
    EXPECT_EQ(r.totals.Keys.asInt(), 0);
  }
}

TEST(TxdReaderKey, ComponentsAndDuplicates) {
  struct Case {
    const char* line;
    const char* name;
    int withDups;
    std::vector<std::string> components;
  };
  // A component ends at a comma, or at the closing parenthesis when that comes first, so the
  // commas of ",DUP,NOCASE" yield none. In "Unclosed" the comma completes X:A, but X:B has no end
  // and is dropped; "Bare" loses its only component the same way. "Empty" has a parenthesis to
  // stop at and therefore gets one blank component.
  const Case cases[] = {
      {"KeyName KEY(PRE:A,PRE:B),DUP,NOCASE", "KeyName", 1, {"PRE:A", "PRE:B"}},
      {"ByNumber             KEY(CUS:Number),NOCASE,OPT,PRIMARY", "ByNumber", 0, {"CUS:Number"}},
      // Blanks and a leading '-' stay as written.
      {"  ByDate KEY(-ORD:Date, ORD:No)", "  ByDate", 0, {"-ORD:Date", " ORD:No"}},
      // ",DUP" inside a component name marks the key as allowing duplicates.
      {"ByStamp KEY(X:A,DUPDATE)", "ByStamp", 1, {"X:A", "DUPDATE"}},
      {"Empty KEY()", "Empty", 0, {""}},
      {"Unclosed KEY(X:A,X:B", "Unclosed", 0, {"X:A"}},
      {"Bare KEY(X:A", "Bare", 0, {}},
      {"Three KEY(A,B,C),DUP", "Three", 1, {"A", "B", "C"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ReadRun r({"Owner FILE,DRIVER('BTRIEVE'),PRE(OW)", c.line});
    ASSERT_TRUE(r.outcome.ok);
    // The key is stored before its components are cut, so it is there even when it ends up with
    // none.
    ASSERT_EQ(r.lists.KEYQ.records(), 1u);
    EXPECT_EQ(r.key(1).Name.view(), c.name);
    EXPECT_EQ(r.key(1).FileName.view(), "Owner");
    EXPECT_EQ(r.key(1).No.asInt(), 1);
    EXPECT_EQ(r.key(1).WithDups.asInt(), c.withDups);
    // The reader leaves the length at zero; it can only be worked out once the fields are known.
    EXPECT_EQ(r.key(1).Length.asInt(), 0);
    ASSERT_EQ(r.lists.KEYFLDQ.records(), c.components.size());
    for (size_t i = 0; i < c.components.size(); ++i) {
      const auto& k = r.comp(i + 1);
      EXPECT_EQ(k.FieldName.view(), c.components[i]);
      EXPECT_EQ(k.FieldNo.asInt(), int64_t(i + 1));
      EXPECT_EQ(k.KeyName.view(), c.name);
      EXPECT_EQ(k.KeyNo.asInt(), 1);
      EXPECT_EQ(k.FileName.view(), "Owner");
    }
    EXPECT_EQ(r.totals.KeyFields.asInt(), int64_t(c.components.size()));
  }
}

TEST(TxdReaderKey, AnyLineWithKeyParenIsAKey) {
  // Before any FILE statement the key belongs to a blank file and is
  // numbered 0; a comment naming KEY( is taken as a key too.
  ReadRun r({"! exported dictionary: see KEY(X) below", "Owner FILE,DRIVER('BTRIEVE'),PRE(OW)",
         "  ! the index uses KEY(OW:Id)"});
  ASSERT_EQ(r.lists.KEYQ.records(), 2u);
  EXPECT_TRUE(r.key(1).FileName.blank());
  EXPECT_EQ(r.key(1).No.asInt(), 0);
  EXPECT_EQ(r.key(1).Name.view(), "! exported dictionary: see");
  EXPECT_EQ(r.key(2).FileName.view(), "Owner");
  EXPECT_EQ(r.key(2).No.asInt(), 1);
  // The first component in the list is the X of the comment line, so the second one belongs to the
  // key of Owner.
  EXPECT_EQ(r.comp(2).FieldName.view(), "OW:Id");
}

TEST(TxdReader, RunningNumbersAndCounters) {
  Lines lines = {"  ! header comment",
                 "First FILE,DRIVER('BTRIEVE'),PRE(FI)",
                 "FiA KEY(FI:A),DUP",
                 "FiB KEY(FI:B,FI:A)",
                 "RECORD"};
  // Key and field numbers restart with each FILE statement and component numbers with each KEY
  // statement, while the file number runs on. The lines between the statements, such as RECORD and
  // END, are counted as read and otherwise ignored.
  append(lines, field("A STRING(4)"));
  append(lines, field("B LONG"));
  append(lines, {"END", "Second FILE,DRIVER('QUARTZEL'),PRE(SE)", "SeA KEY(SE:A)"});
  append(lines, field("A SHORT"));
  append(lines, {"END", "END"});
  ReadRun r(lines);
  ASSERT_TRUE(r.outcome.ok);

  ASSERT_EQ(r.lists.FILEQ.records(), 2u);
  EXPECT_EQ(r.file(2).No.asInt(), 2);
  ASSERT_EQ(r.lists.KEYQ.records(), 3u);
  EXPECT_EQ(r.key(2).No.asInt(), 2);
  EXPECT_EQ(r.key(3).No.asInt(), 1);  // restarts with each file
  ASSERT_EQ(r.lists.KEYFLDQ.records(), 4u);
  // The third component is FI:A, the second of key FiB: component 2 of key 2. The fourth belongs
  // to SeA and starts at 1 again.
  EXPECT_EQ(r.comp(3).FieldNo.asInt(), 2);
  EXPECT_EQ(r.comp(3).KeyNo.asInt(), 2);
  EXPECT_EQ(r.comp(4).FieldNo.asInt(), 1);
  ASSERT_EQ(r.lists.FLDQ.records(), 3u);
  EXPECT_EQ(r.fld(2).No.asInt(), 2);
  EXPECT_EQ(r.fld(3).No.asInt(), 1);
  EXPECT_EQ(r.fld(3).FileName.view(), "Second");
  EXPECT_EQ(r.fld(3).NameWithPrefix.view(), "SE:A");

  EXPECT_EQ(r.totals.Read.asInt(), int64_t(lines.size()));
  EXPECT_EQ(r.totals.Files.asInt(), 2);
  EXPECT_EQ(r.totals.Keys.asInt(), 3);
  EXPECT_EQ(r.totals.KeyFields.asInt(), 4);
  EXPECT_EQ(r.totals.Fields.asInt(), 3);
  // The counters ending in 2 are for written records, so reading leaves them at zero.
  EXPECT_EQ(r.totals.Files2.asInt(), 0);
}

TEST(TxdReaderField, DeclarationsGiveTypeAndSize) {
  struct Case {
    const char* declaration;
    const char* name;
    const char* type;
    int before, after, bytes;
  };
  // The type word is shortened to a known type when it begins with one, so DATETIME becomes DATE
  // with 4 bytes, whereas USHORT begins with none and keeps its name with 0 bytes. DECIMAL takes
  // (digits + 1) / 2 bytes with a half rounded up: (7,2) gives 10 / 2 = 5, (8,2) gives 11 / 2 =
  // 5.5 and so 6. In DECIMAL(11),NAME('a,b') the comma found lies behind the parenthesis, but the
  // text after it starts with no digit and counts as 0 decimals.
  const Case cases[] = {
      {"Name                 STRING(20),PICTURE(@s20)", "Name", "STRING", 0, 0, 20},
      {"Code CSTRING(21)", "Code", "CSTRING", 0, 0, 21},
      {"Amount DECIMAL(7,2)", "Amount", "DECIMAL", 7, 2, 5},
      {"Whole DECIMAL(9)", "Whole", "DECIMAL", 9, 0, 5},
      {"Packed PDECIMAL(8,2)", "Packed", "PDECIMAL", 8, 2, 6},  // 5.5 rounds up
      {"Attr DECIMAL(11),NAME('a,b')", "Attr", "DECIMAL", 11, 0, 6},
      {"When DATE", "When", "DATE", 0, 0, 4},
      {"At TIME,NAME('AT')", "At", "TIME", 0, 0, 4},
      {"Number LONG,NAME('NUMBER')", "Number", "LONG", 0, 0, 4},
      {"Count SHORT !how many", "Count", "SHORT", 0, 0, 2},
      {"Flag BYTE", "Flag", "BYTE", 0, 0, 1},
      {"Small USHORT", "Small", "USHORT", 0, 0, 0},
      {"Rate REAL", "Rate", "REAL", 0, 0, 0},
      {"Notes MEMO(200)", "Notes", "MEMO", 0, 0, 0},
      {"Address GROUP,PRE(ADR)", "Address", "GROUP,PRE", 0, 0, 0},
      // An indented declaration has a blank label; its type is still read,
      // and a label after the indent becomes part of the type word.
      {"      STRING(5)", "", "STRING", 0, 0, 5},
      {"   Indented STRING(5)", "", "Indented STRING", 0, 0, 0},
      {"Padded STRING( 30 )", "Padded", "STRING", 0, 0, 30},
      {"Pictured STRING(@s20)", "Pictured", "STRING", 0, 0, 0},
      // The digits at the start count; a decimal point ends them.
      {"Half STRING(5.5)", "Half", "STRING", 0, 0, 5},
      {"Odd DECIMAL(7.5,2)", "Odd", "DECIMAL", 7, 2, 5},
      {"Signed STRING(+8)", "Signed", "STRING", 0, 0, 8},
      {"Stamp DATETIME", "Stamp", "DATE", 0, 0, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.declaration);
    Lines lines = {"F FILE,DRIVER('BTRIEVE'),PRE(PF)"};
    // Prompt and heading are the same in every case, so the checks on them show that no form of
    // declaration disturbs the lines around it.
    append(lines, field(c.declaration, "&Label:", "Col Head"));
    ReadRun r(lines);
    ASSERT_TRUE(r.outcome.ok);
    ASSERT_EQ(r.lists.FLDQ.records(), 1u);
    const auto& f = r.fld(1);
    EXPECT_EQ(f.Name.view(), c.name);
    EXPECT_EQ(f.Type.view(), c.type);
    EXPECT_EQ(f.DigitsBeforeDecimal.asInt(), c.before);
    EXPECT_EQ(f.DigitsAfterDecimal.asInt(), c.after);
    EXPECT_EQ(f.NoOfBytes.asInt(), c.bytes);
    EXPECT_EQ(f.ScreenPrompt.view(), "&Label:");
    EXPECT_EQ(f.ReportHeading.view(), "Col Head");
    EXPECT_EQ(f.Prefix.view(), "PF");
    EXPECT_EQ(f.NameWithPrefix.view(), std::string("PF:") + c.name);
    EXPECT_EQ(f.FileName.view(), "F");
  }
}

TEST(TxdReaderField, DeclarationsThatAddNoField) {
  // The three lines fail at different points: no blank ends the label, the type begins in column
  // 101 (5 + 95 + 1), or the search for a type runs through blanks to the end of the stored line.
  // The limit is column 100.
  const std::string cases[] = {
      std::string(200, 'X'),                                    // no blank in TXD:Data
      "Label" + std::string(95, ' ') + "LONG",                  // type starts past column 100
      "Blank",                                                  // nothing after the label
  };
  for (const auto& decl : cases) {
    SCOPED_TRACE(decl.substr(0, 20));
    Lines lines = {"F FILE,DRIVER('BTRIEVE'),PRE(PF)"};
    append(lines, field(decl));
    lines.push_back("Next FILE,DRIVER('BTRIEVE'),PRE(NX)");
    ReadRun r(lines);
    EXPECT_EQ(r.lists.FLDQ.records(), 0u);
    EXPECT_EQ(r.totals.Fields.asInt(), 0);
    // No heading line is read for a field that is not added: the line after
    // the declaration goes back to the main loop, so the next FILE is seen.
    EXPECT_EQ(r.lists.FILEQ.records(), 2u);
  }
  // A type starting in column 100 is still read.
  Lines lines = {"F FILE,DRIVER('BTRIEVE'),PRE(PF)"};
  // Five letters and 94 blanks put the type in column 100, the last one accepted.
  append(lines, field("Label" + std::string(94, ' ') + "LONG"));
  ReadRun r(lines);
  ASSERT_EQ(r.lists.FLDQ.records(), 1u);
  EXPECT_EQ(r.fld(1).Type.view(), "LONG");
}

TEST(TxdReaderField, PromptAndHeadingCuts) {
  struct Case {
    Lines block;
    const char* prompt;
    const char* heading;
  };
  // The prompt is cut from behind PROMPT(' to two characters before the next parenthesis, which
  // normally drops the closing quote. In 'Rate (pct)' that parenthesis is the one after pct, so
  // the t is dropped instead. For an empty prompt the end lies before the start and the result is
  // empty. Only the first line that is neither OPTION nor RADIO is searched for a prompt, which is
  // why 'Lost' is not found.
  const Case cases[] = {
      // Option and radio lines come before the prompt line.
      {{"[SCREENCONTROLS]", "! OPTION('Kind'),USE(?K)", "! RADIO('A'),USE(?R1)", "! RADIO('B')",
        "! PROMPT('Kind:'),USE(?P)", "[REPORTCONTROLS]", "Kind BYTE", "! HEADER('K')"},
       "Kind:", "K"},
      // A ")" inside the prompt ends it early.
      {{"[SCREENCONTROLS]", "! PROMPT('Rate (pct)'),USE(?P)", "[REPORTCONTROLS]", "Rate BYTE",
        "HEADER('Rate')"},
       "Rate (pc", "Rate"},
      // The prompt line holds no prompt; a further [SCREENC line is skipped.
      {{"[SCREENCONTROLS]", "! ENTRY(@s2)", "[SCREENCONTROLS]", "! PROMPT('Lost')", "[REPORTCONTROLS]",
        "Kind BYTE", "! no heading"},
       "", ""},
      // At most two comment lines before the declaration; a third "!" line is
      // taken as the declaration itself (label "!").
      {{"[SCREENCONTROLS]", "! PROMPT('P')", "[REPORTCONTROLS]", "! one", "! two", "! STRING(10)",
        "HEADER('H')"},
       "P", "H"},
      {{"[SCREENCONTROLS]", "! PROMPT('')", "[REPORTC]", "Kind BYTE", "HEADER('')"}, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block[1]);
    Lines lines = {"F FILE,DRIVER('BTRIEVE'),PRE(PF)"};
    append(lines, c.block);
    ReadRun r(lines);
    ASSERT_EQ(r.lists.FLDQ.records(), 1u);
    EXPECT_EQ(r.fld(1).ScreenPrompt.view(), c.prompt);
    EXPECT_EQ(r.fld(1).ReportHeading.view(), c.heading);
    // The block is read to its last line, and no line is read twice or put back.
    EXPECT_EQ(r.totals.Read.asInt(), int64_t(lines.size()));
  }
  // Reads the fourth block again to look at the field made from its third "!" line: the label is
  // the text before the first blank, and the size still comes from STRING(10).
  Lines lines = {"F FILE,DRIVER('BTRIEVE'),PRE(PF)"};
  append(lines, cases[3].block);
  ReadRun r(lines);
  EXPECT_EQ(r.fld(1).Name.view(), "!");
  EXPECT_EQ(r.fld(1).Type.view(), "STRING");
  EXPECT_EQ(r.fld(1).NoOfBytes.asInt(), 10);
}

TEST(TxdReaderField, NextFieldLostWhenNoHeadingLineFollows) {
  Lines lines = {"F FILE,DRIVER('BTRIEVE'),PRE(PF)",
                 "[SCREENCONTROLS]", "! PROMPT('A')", "[REPORTCONTROLS]", "A LONG",
                 // The declaration is followed directly by the next block,
                 // whose header line is consumed as A's heading line.
                 "[SCREENCONTROLS]", "! PROMPT('B')", "[REPORTCONTROLS]", "B LONG", "HEADER('B')"};
  append(lines, field("C SHORT"));
  ReadRun r(lines);
  ASSERT_EQ(r.lists.FLDQ.records(), 2u);
  // With its header line used up, the rest of B's block reaches the main loop, where none of its
  // lines starts a statement.
  EXPECT_EQ(r.fld(1).Name.view(), "A");
  EXPECT_EQ(r.fld(2).Name.view(), "C");
  EXPECT_EQ(r.fld(2).No.asInt(), 2);  // B never got a number
  EXPECT_EQ(r.totals.Fields.asInt(), 2);
}

TEST(TxdReaderField, StatementsInsideABlockAreNotTaken) {
  Lines lines = {"F FILE,DRIVER('BTRIEVE'),PRE(PF)", "[SCREENCONTROLS]",
                 "G FILE,DRIVER('BTRIEVE'),PRE(G)",  // the prompt line
                 "K KEY(PF:A)", "[REPORTCONTROLS]", "A LONG", "B KEY(PF:A)"};
  // Inside a block the lines go by position: G stands where the prompt is expected, K is passed
  // over in the search for the report section, and the B line is consumed as the heading line of
  // A.
  ReadRun r(lines);
  EXPECT_EQ(r.lists.FILEQ.records(), 1u);
  EXPECT_EQ(r.lists.KEYQ.records(), 0u);
  EXPECT_EQ(r.lists.FLDQ.records(), 1u);
  EXPECT_EQ(r.totals.Read.asInt(), 7);
}

TEST(TxdReaderField, EndOfFileInsideABlockDropsTheField) {
  Lines whole = {"F FILE,DRIVER('BTRIEVE'),PRE(PF)"};
  append(whole, field("A LONG"));
  append(whole, field("B LONG"));
  // Cut the export after every line of the second block but its last.
  for (size_t keep = whole.size() - 7; keep < whole.size(); ++keep) {
    SCOPED_TRACE(keep);
    // Even a cut directly behind B's declaration drops the field, because it is added only after
    // the line that follows has been read. An export that ends early is not an error, so the
    // outcome stays ok.
    Lines cut(whole.begin(), whole.begin() + std::ptrdiff_t(keep));
    ReadRun r(cut);
    ASSERT_TRUE(r.outcome.ok);
    ASSERT_EQ(r.lists.FLDQ.records(), 1u);
    EXPECT_EQ(r.fld(1).Name.view(), "A");
    EXPECT_EQ(r.totals.Read.asInt(), int64_t(keep));
    EXPECT_EQ(r.totals.Fields.asInt(), 1);
  }
  ReadRun r(whole);
  EXPECT_EQ(r.lists.FLDQ.records(), 2u);
}

TEST(TxdReaderField, MissingReportSectionTakesTheNextFieldsDeclaration) {
  Lines lines = {"F FILE,DRIVER('BTRIEVE'),PRE(PF)", "[SCREENCONTROLS]", "! PROMPT('A:')", "A LONG",
                 "HEADER('A')"};
  append(lines, field("B STRING(3)", "B:", "B"));
  // The search for the report section runs on through A's remaining lines and into B's block. The
  // single field that results has the prompt of the first block and the name, size and heading of
  // the second.
  ReadRun r(lines);
  ASSERT_EQ(r.lists.FLDQ.records(), 1u);
  EXPECT_EQ(r.fld(1).ScreenPrompt.view(), "A:");
  EXPECT_EQ(r.fld(1).Name.view(), "B");
  EXPECT_EQ(r.fld(1).NoOfBytes.asInt(), 3);
  EXPECT_EQ(r.fld(1).ReportHeading.view(), "B");
}

TEST(TxdReader, OnlyTheFirst200CharactersAreSeen) {
  const std::string pad(190, ' ');
  // A substring must fit completely into the stored 200 characters. FILE,DRIVER( would need
  // columns 195 to 206 here, and of KEY( only the K is kept. The section header, in contrast,
  // counts only when it begins in column 1.
  Lines lines = {pad + "Far FILE,DRIVER('BTRIEVE'),PRE(FA)",  // FILE,DRIVER( starts past 200
                 " [SCREENCONTROLS]",                        // not in column 1
                 std::string(199, 'x') + "KEY(A)"};          // cut inside KEY(
  ReadRun r(lines);
  EXPECT_EQ(r.lists.FILEQ.records(), 0u);
  EXPECT_EQ(r.lists.KEYQ.records(), 0u);
  EXPECT_EQ(r.lists.FLDQ.records(), 0u);

  // A FILE statement cut between its prefix and the closing parenthesis.
  ReadRun cut({std::string(185, 'N') + " FILE,DRIVER('B'),PRE(ABCDEFG)"});
  // FILE,DRIVER( ends in column 198 and is still recognised. The driver's name begins in column
  // 200 and its closing quote would be in 201, so the driver stays blank; PRE( lies beyond the end
  // altogether.
  ASSERT_EQ(cut.lists.FILEQ.records(), 1u);
  EXPECT_EQ(cut.file(1).Name.view(), std::string(40, 'N'));
  EXPECT_EQ(cut.file(1).Driver.view(), "");  // the closing quote is past 200
  EXPECT_TRUE(cut.file(1).Prefix.blank());
}

TEST(TxdReader, NoPrefixGivesNamesBeginningWithColon) {
  Lines lines = {"Plain FILE,DRIVER('QUARTZEL')"};
  append(lines, field("Id LONG"));
  ReadRun r(lines);
  ASSERT_EQ(r.lists.FLDQ.records(), 1u);
  // The colon is put between prefix and name even when the prefix is blank.
  EXPECT_EQ(r.fld(1).NameWithPrefix.view(), ":Id");
  EXPECT_TRUE(r.fld(1).Prefix.blank());
}

TEST(TxdReader, ProgressAfterEveryLineAndStatement) {
  Lines lines = {"F FILE,DRIVER('BTRIEVE'),PRE(PF)", "K KEY(PF:A,PF:B)"};
  append(lines, field("A LONG"));
  std::vector<int64_t> reads;
  int64_t lastFields = 0, lastKeyFields = 0;
  ImportLists lists;
  ImportTotals totals;
  VectorLineSource src(lines);
  readTxd(src, lists, totals, [&](const ImportTotals& t) {
    // Each call notes the line counter, so a value that repeats comes from a statement, component
    // or field taken from the same line.
    reads.push_back(t.Read.asInt());
    lastFields = t.Fields.asInt();
    lastKeyFields = t.KeyFields.asInt();
  });
  // One call per line, one per FILE/KEY statement, one per component and
  // one per field added; never a counter going back.
  EXPECT_EQ(reads.size(), lines.size() + 1 + 1 + 2 + 1);
  EXPECT_TRUE(std::is_sorted(reads.begin(), reads.end()));
  // The last call reports the added field, after its heading line has already been counted.
  EXPECT_EQ(reads.back(), int64_t(lines.size()));
  EXPECT_EQ(lastFields, 1);
  EXPECT_EQ(lastKeyFields, 2);
}

TEST(TxdReader, SecondRunStartsEmpty) {
  ImportLists lists;
  ImportTotals totals;
  Lines first = {"F FILE,DRIVER('BTRIEVE'),PRE(PF)", "K KEY(PF:A)"};
  append(first, field("A LONG"));
  VectorLineSource a(first);
  readTxd(a, lists, totals);
  VectorLineSource b(Lines{"K2 KEY(X:Y)"});
  // The second export has no FILE statement, so its key takes the file name from whatever the list
  // buffer holds. Emptying the lists alone would not do: without clearing the buffers too, K2
  // would be filed under F.
  readTxd(b, lists, totals);
  EXPECT_EQ(lists.FILEQ.records(), 0u);
  EXPECT_EQ(lists.FLDQ.records(), 0u);
  ASSERT_EQ(lists.KEYQ.records(), 1u);
  EXPECT_TRUE(lists.KEYQ.at(1).FileName.blank());  // no current file left over
  EXPECT_EQ(lists.KEYFLDQ.records(), 1u);
  EXPECT_EQ(totals.Read.asInt(), 1);
}

TEST(TxdReader, NumbersTooBigForTheirFieldStopTheReading) {
  struct Case {
    Lines lines;
    // The number of the line being read when the value was refused, counted from 1.
    int64_t line;
    const char* field;
  };
  Lines thousandFiles;
  for (int i = 1; i <= 1000; ++i) thousandFiles.push_back("F" + std::to_string(i) + " FILE,DRIVER('B'),PRE(P)");
  Lines bigString = {"F FILE,DRIVER('BTRIEVE'),PRE(PF)"};
  append(bigString, field("Huge STRING(100000)"));
  Lines bigDigits = {"F FILE,DRIVER('BTRIEVE'),PRE(PF)"};
  // The comma is 7 characters from the first digit and only up to 6 are accepted, so the whole
  // text is read as digits before the decimal point, 1234567, which the field cannot hold.
  append(bigDigits, field("Huge DECIMAL(1234567,2)"));  // comma too far: all digits before
  const Case cases[] = {
      {thousandFiles, 1000, "FILEQ:No"},
      {bigString, 7, "FLDQ:NoOfBytes"},
      {bigDigits, 7, "FLDQ:DigitsBeforeDecimal"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    ReadRun r(c.lines);
    EXPECT_FALSE(r.outcome.ok);
    EXPECT_EQ(r.outcome.line, c.line);
    EXPECT_NE(r.outcome.problem.find(c.field), std::string::npos) << r.outcome.problem;
  }
  // One file fewer is accepted, which fixes the limit at exactly 999.
  ReadRun fits(Lines(thousandFiles.begin(), thousandFiles.end() - 1));
  EXPECT_TRUE(fits.outcome.ok);
  EXPECT_EQ(fits.lists.FILEQ.records(), 999u);
}

}  // namespace
}  // namespace mvek
