#include "runtime/files/test_support.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace rt {
namespace {

using testing::readAll;

#pragma pack(push, 1)
// A record is 8 characters: a shorter line is blank padded and a longer one is cut.
struct Line {
  String<8> Data;
};
struct Row {
  String<6> Name;
  Long Count;
  Decimal<4, 2> Amount;
  Date When;
};
#pragma pack(pop)

const Layout& lineLayout() {
  static const Layout l = LayoutBuilder<Line>("Source", "SRC").field("Data", &Line::Data).build();
  return l;
}
const Layout& rowLayout() {
  static const Layout l = LayoutBuilder<Row>("Rows", "ROW")
                              .field("Name", &Row::Name)
                              .field("Count", &Row::Count)
                              .field("Amount", &Row::Amount)
                              .field("When", &Row::When)
                              .build();
  return l;
}

class TextFileTest : public testing::ScratchDir {};

// A byte-order mark is not text of the first line; CR alone ends a line as
// CR LF and LF do.
TEST_F(TextFileTest, AsciiReadsEveryLineEndAndCutsLongLines) {
  std::ofstream(path("in.txt"), std::ios::binary)
      << "\xEF\xBB\xBF" "first\r\nsecond\n\nmuch too long line\r\nlone\rlast";
  Line buf;
  File f(lineLayout(), &buf, Driver::Ascii, path("in.txt"));
  ASSERT_TRUE(f.open(ReadOnlyDenyNone));
  f.setRecordOrder();
  std::vector<std::pair<std::string, int64_t>> got;
  while (f.next()) got.emplace_back(std::string(buf.Data.raw()), f.position());
  EXPECT_EQ(f.errorCode(), err::RecordNotAvailable);
  // Positions are byte offsets plus 1. The mark takes bytes 0 to 2, so "first" starts at 3 and has
  // position 4; its CR LF ends at byte 9, so "second" has position 11. The cut line still counts
  // in full: 18 characters and CR LF lead from 19 to 39.
  std::vector<std::pair<std::string, int64_t>> want = {{"first   ", 4},  {"second  ", 11}, {"        ", 18},
                                                       {"much too", 19}, {"lone    ", 39},  {"last    ", 44}};
  EXPECT_EQ(got, want);
  EXPECT_EQ(f.records(), 6);
  ASSERT_TRUE(f.reget(1));  // the start of the file: its first line
  EXPECT_EQ(buf.Data.str(), "first");
  // A read by position also moves the sequential read: the line after position 11 is the empty one
  // at 18.
  ASSERT_TRUE(f.reget(11));
  EXPECT_EQ(buf.Data.str(), "second");
  ASSERT_TRUE(f.next());
  EXPECT_EQ(buf.Data.str(), "");
  EXPECT_FALSE(f.get(0));  // no keys
}

TEST_F(TextFileTest, AsciiWritesClippedLinesEndedByCrLf) {
  Line buf;
  File f(lineLayout(), &buf, Driver::Ascii, path("out.txt"));
  ASSERT_TRUE(f.create());
  ASSERT_TRUE(f.open(ReadWriteDenyNone));
  // Leading blanks stay in the file and trailing ones go, so the all-blank record becomes an empty
  // line.
  for (const char* s : {"  X = 1 ", " ", "END"}) {
    buf.Data = s;
    ASSERT_TRUE(f.add());
  }
  // Reading the same file flushes what was written first.
  f.setRecordOrder();
  ASSERT_TRUE(f.next());
  EXPECT_EQ(buf.Data.str(), "  X = 1");
  ASSERT_TRUE(f.close());
  EXPECT_EQ(readAll(path("out.txt")), "  X = 1\r\n\r\nEND\r\n");
  // Create replaces the file with an empty one.
  ASSERT_TRUE(f.create());
  EXPECT_EQ(readAll(path("out.txt")), "");
}

// Lines made by the caller go out as they are, in order with lines added
// through the record, whether they fill a chunk (written at once) or not.
TEST_F(TextFileTest, AsciiTakesWholeLinesMadeByTheCaller) {
  Line buf;
  File f(lineLayout(), &buf, Driver::Ascii, path("lines.txt"));
  ASSERT_TRUE(f.create());
  ASSERT_TRUE(f.open(ReadWriteDenyNone));
  std::string big;
  while (big.size() < 100000) big += "  line " + std::to_string(big.size()) + "\r\n";
  ASSERT_TRUE(f.addLines(big));
  buf.Data = "x";
  ASSERT_TRUE(f.add());
  ASSERT_TRUE(f.addLines("a\r\n\r\nlast\r\n"));
  EXPECT_EQ(f.position(), int64_t(big.size()) + 9);  // "last" is the current record
  ASSERT_TRUE(f.reget(f.position()));
  EXPECT_EQ(buf.Data.str(), "last");
  // Text that would run into the next line, and the BASIC driver, refuse.
  EXPECT_FALSE(f.addLines("open end"));
  EXPECT_EQ(f.errorCode(), err::NotSupported);
  ASSERT_TRUE(f.close());
  EXPECT_EQ(readAll(path("lines.txt")), big + "x\r\na\r\n\r\nlast\r\n");

  Row row;
  File csv(rowLayout(), &row, Driver::Basic, path("out.csv"));
  ASSERT_TRUE(csv.create());
  ASSERT_TRUE(csv.open(ReadWriteDenyNone));
  EXPECT_FALSE(csv.addLines("\"a\",1,0,0\r\n"));
  EXPECT_EQ(csv.errorCode(), err::NotSupported);
}

TEST_F(TextFileTest, BasicWritesAndReadsCommaSeparatedColumns) {
  Row buf;
  File f(rowLayout(), &buf, Driver::Basic, path("out.csv"));
  ASSERT_TRUE(f.create());
  ASSERT_TRUE(f.open(ReadWriteDenyNone));
  struct Case {
    const char* name;
    int count;
    const char* amount;
    int64_t day;
  } rows[] = {{"Smith", 3, "-12.5", 0}, {"a\"b,c", -7, "0.05", 730120}, {"", 0, "0", 1}};
  for (const auto& r : rows) {
    buf.Name = r.name;
    buf.Count = r.count;
    buf.Amount = Dec::parse(r.amount);
    setFieldNumber(rowLayout().fields[3], &buf, Dec(r.day));
    ASSERT_TRUE(f.add());
  }
  ASSERT_TRUE(f.close());
  // Amount has two decimal places, so -12.5 is written as -12.50 and 0 as 0.00.
  EXPECT_EQ(readAll(path("out.csv")),
            "\"Smith\",3,-12.50,0\r\n\"a\"\"b,c\",-7,0.05,730120\r\n\"\",0,0.00,1\r\n");

  ASSERT_TRUE(f.open(ReadOnlyDenyNone));
  f.setRecordOrder();
  for (const auto& r : rows) {
    ASSERT_TRUE(f.next()) << f.errorDetail();
    EXPECT_EQ(buf.Name.str(), r.name);
    EXPECT_EQ(buf.Count.get(), r.count);
    EXPECT_EQ(buf.Amount.get(), Dec::parse(r.amount));
    EXPECT_EQ(fieldNumber(rowLayout(), rowLayout().fields[3], &buf), Dec(r.day));
  }
  EXPECT_FALSE(f.next());
}

TEST_F(TextFileTest, BasicReadsQuotedLineEndsBareColumnsAndShortLines) {
  // Four lines but three records: the first line end stands inside quotes and belongs to the name.
  // The first and last records have fewer columns than the layout has fields.
  std::ofstream(path("in.csv"), std::ios::binary) << "\"two\nlines\",5\nbare,6,1.5\n\"x\"\r\n";
  Row buf;
  File f(rowLayout(), &buf, Driver::Basic, path("in.csv"));
  ASSERT_TRUE(f.open(ReadOnlyDenyNone));
  f.setRecordOrder();
  ASSERT_TRUE(f.next());
  EXPECT_EQ(buf.Name.str(), "two\nli");  // cut to the field
  EXPECT_EQ(buf.Count.get(), 5);
  ASSERT_TRUE(f.next());
  EXPECT_EQ(buf.Name.str(), "bare");
  EXPECT_EQ(buf.Amount.get(), Dec::parse("1.5"));
  ASSERT_TRUE(f.next());
  EXPECT_EQ(buf.Name.str(), "x");
  EXPECT_EQ(buf.Count.get(), 0);  // missing columns are cleared
  EXPECT_FALSE(f.next());
}

TEST_F(TextFileTest, MissingTextFilesAndUnsupportedOperations) {
  Line buf;
  File f(lineLayout(), &buf, Driver::Ascii, path("none.txt"));
  EXPECT_FALSE(f.open());
  EXPECT_EQ(f.errorCode(), err::FileNotFound);
  File g(lineLayout(), &buf, Driver::Ascii, path("missing/dir.txt"));
  EXPECT_FALSE(g.create());
  EXPECT_EQ(g.errorCode(), err::PathNotFound);
  ASSERT_TRUE(f.create());
  ASSERT_TRUE(f.open());
  buf.Data = "x";
  ASSERT_TRUE(f.add());
  EXPECT_FALSE(f.put());
  EXPECT_EQ(f.errorCode(), err::NotSupported);
}

// The peak memory a child process gains while it runs `work`, in bytes; the
// child's output comes back in `said`.
int64_t peakGrowth(const std::function<std::string()>& work, std::string& said) {
  // The work runs in a child because ru_maxrss is a high-water mark that does not fall: in one
  // process, an earlier peak would hide the growth of a later case.
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    struct rusage before {}, after {};
    ::getrusage(RUSAGE_SELF, &before);
    std::string out = work();
    ::getrusage(RUSAGE_SELF, &after);
    // ru_maxrss counts kilobytes on Linux. The number goes first, on a line of its own, so the
    // text after it may hold line ends.
    out = std::to_string((after.ru_maxrss - before.ru_maxrss) * 1024) + "\n" + out;
    (void)!::write(fds[1], out.data(), out.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string all;
  char b[256];
  // Reads to the end of the pipe before waiting for the child: one with more output than the pipe
  // holds would block in its write while the parent waited.
  for (ssize_t n; (n = ::read(fds[0], b, sizeof b)) > 0;) all.append(b, size_t(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child that crashed or sent no number gives -1.
  if (!WIFEXITED(status) || all.find('\n') == std::string::npos) return -1;
  said = all.substr(all.find('\n') + 1);
  return std::stoll(all.substr(0, all.find('\n')));
}

// A line of a gigabyte (a sparse file: no disk used) is read through while
// only the record's worth of it is kept; for BASIC, each column keeps what its
// field holds, so the column after the long one is still read right.
TEST_F(TextFileTest, AGigabyteLineIsReadWithoutHoldingIt) {
  const int64_t kLong = int64_t(1) << 30;
  // The ASCII record keeps 8 bytes, AB and 6 zeros. The BASIC name keeps 6, AB and 4 zeros, and
  // the 7 after the closing quote lands in Count.
  struct Case {
    Driver driver;
    std::string head, tail;  // the long line: head, kLong zero bytes, tail
    std::string want;        // the records read, one per line
  } cases[] = {
      {Driver::Ascii, "AB", "yz", "first   |AB" + std::string(6, '\0') + "|last    |"},
      {Driver::Basic, "\"AB", "\",7", "first,0|AB" + std::string(4, '\0') + ",7|last,0|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.driver));
    std::string name = path("long.txt");
    {
      std::ofstream out(name, std::ios::binary | std::ios::trunc);
      out << "first\r\n" << c.head;
    }
    // The block above has closed its stream, so the size counts the whole head: 7 + 2 bytes for
    // ASCII. The range added by the resize reads as zeros, and the tail is appended after it.
    int64_t at = int64_t(std::filesystem::file_size(name)) + kLong;
    std::filesystem::resize_file(name, uintmax_t(at));
    {
      std::ofstream out(name, std::ios::binary | std::ios::app);
      out << c.tail << "\r\nlast\r\n";
    }
    std::string said;
    int64_t grown = peakGrowth(
        [&] {
          Line line;
          Row row;
          bool ascii = c.driver == Driver::Ascii;
          File f(ascii ? lineLayout() : rowLayout(), ascii ? static_cast<void*>(&line) : &row, c.driver, name);
          std::string got;
          if (!f.open(ReadOnlyDenyNone)) return "open: " + f.errorText();
          f.setRecordOrder();
          while (f.next())
            got += ascii ? std::string(line.Data.raw()) + "|"
                         : row.Name.str() + "," + std::to_string(row.Count.get()) + "|";
          // An error other than the end of the file goes into the text, so the parent's comparison
          // fails and shows the reason.
          if (f.errorCode() != err::RecordNotAvailable) got += "error " + f.errorText();
          got += "records " + std::to_string(f.records());
          return got;
        },
        said);
    EXPECT_EQ(said, c.want + "records 3");
    // Rejects the -1 of a failed child, which would pass the upper limit.
    EXPECT_GE(grown, 0);
    EXPECT_LT(grown, 50 << 20) << "bytes more at the peak while reading";
    std::filesystem::remove(name);
  }
}

}  // namespace
}  // namespace rt
