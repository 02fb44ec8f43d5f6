// `invoice report` on the demonstration data, run as a user runs it: the
// PDFs' totals read back from the PDF text and checked against sums taken
// straight from the files.
#include "invoice/data/records.h"
#include "runtime/files/file.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs a command line with stderr joined to stdout; returns the exit code.
int shell(const std::string& cmd, std::string& out) {
  // Joining stderr lets the tests look for refusals and normal output in the same string.
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  out.clear();
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  int status = pclose(p);
  // A program ended by a signal has no exit code; -1 keeps it from matching the 0, 1 or 2 a test
  // expects.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Fixture that makes the demonstration data once for the suite and drives the built program
// through the shell. dir is static, so files one test leaves there are still there for the next;
// out belongs to a single test.
struct ReportCommand : ::testing::Test {
  static inline fs::path dir;
  std::string out;

  static void SetUpTestSuite() {
    std::string tmpl = (fs::temp_directory_path() / "invoice-reports-XXXXXX").string();
    // mkdtemp replaces the XXXXXX inside the string it is given, which is why tmpl is a writable
    // std::string and is copied to dir afterwards.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    std::string o;
    ASSERT_EQ(shell(std::string(INVOICE_BINARY) + " demo-data --dir " + dir.string(), o), 0) << o;
  }
  static void TearDownTestSuite() { fs::remove_all(dir); }

  // shell clears out first, so it holds the latest run's output; check it before starting another
  // run.
  int invoice(const std::string& args) { return shell(std::string(INVOICE_BINARY) + " " + args, out); }
  // The PDF's text, laid out as printed.
  std::string pdfText(const fs::path& pdf) {
    std::string text;
    // The final "-" sends the text to stdout, where shell collects it. With -layout a label and
    // its amounts stay on one line, which numbersOn relies on.
    EXPECT_EQ(shell("pdftotext -layout " + pdf.string() + " -", text), 0) << text;
    return text;
  }
  // The numbers on the first line of `text` holding `label`, commas dropped.
  static std::vector<std::string> numbersOn(const std::string& text, const std::string& label) {
    // Gives amounts as text, left to right: a line "Final Totals $12,345.67" yields "12345.67".
    // The pattern needs exactly two decimals after the point, so a plain page or order number is
    // passed over.
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
      if (l.find(label) == std::string::npos) continue;
      std::vector<std::string> v;
      static const std::regex number(R"(-?[0-9][0-9,]*\.[0-9]{2})");
      // The default-constructed e is the end iterator of the search.
      for (std::sregex_iterator i(l.begin(), l.end(), number), e; i != e; ++i) {
        std::string s = i->str();
        s.erase(std::remove(s.begin(), s.end(), ','), s.end());
        v.push_back(s);
      }
      return v;
    }
    // With no such line the result is empty and so differs from an expected list that has amounts
    // in it.
    return {};
  }
  // Sums straight from DETAIL.qzl, through its layout and nothing else.
  struct Sums {
    rt::Dec quantity, total;
    int64_t lines = 0;
  };
  // Both bounds are included, as in the report's own range: detailSums(9, 10) adds customers 9 and
  // 10. The defaults, 0 to 1073741824, serve as the whole file.
  static Sums detailSums(int fromCustomer = 0, int toCustomer = 1 << 30) {
    Sums s;
    inv::DetailRec rec;
    rt::File f(inv::detailLayout(), &rec, rt::Driver::Native, (dir / "DETAIL.qzl").string());
    EXPECT_TRUE(f.open(rt::ReadOnlyDenyNone)) << f.errorText();
    f.setRecordOrder();
    // Each successful next() fills rec, the buffer f was given above, so the fields are read
    // straight from it.
    while (f.next()) {
      if (rec.CustNumber < fromCustomer || rec.CustNumber > toCustomer) continue;
      s.quantity += rec.QuantityOrdered.get();
      s.total += rec.TotalCost.get();
      ++s.lines;
    }
    return s;
  }
  static int64_t records(const rt::Layout& l, const char* disk) {
    // A raw buffer of the layout's size is enough here, as no field is looked at. It is declared
    // before f so that it outlives the file using it.
    std::string rec(l.size, ' ');
    rt::File f(l, rec.data(), rt::Driver::Native, (dir / disk).string());
    EXPECT_TRUE(f.open(rt::ReadOnlyDenyNone)) << f.errorText();
    return f.records();
  }
};

TEST_F(ReportCommand, EachReportWritesItsPdfWhoseTotalsAreTheFilesSums) {
  const Sums all = detailSums();
  // A nearly empty data set could make the totals agree by accident, so more than 100 order lines
  // are required first.
  ASSERT_GT(all.lines, 100);
  // One report and what its run must show. Amounts in totals stand in the order they are printed
  // on the line, since numbersOn keeps that order; the quantity comes before the total cost for
  // the orders report. The menu text carries its own quotes so that the shell passes it as one
  // argument.
  struct Case {
    const char* name;
    int64_t entries;
    const char* totalsLabel;  // the line of the final totals; "" none
    std::vector<std::string> totals;
  } cases[] = {
      {"CustomerListReport", records(inv::customersLayout(), "CUSTOMER.qzl"), "", {}},
      {"\"Orders By Customer\"", all.lines, "***", {all.quantity.str(2), all.total.str(2)}},
      {"ProductListReport", records(inv::productsLayout(), "PRODUCTS.qzl"), "", {}},
      {"FourTotalLevelsReport", all.lines, "Final Totals", {all.total.str(2)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path pdf = dir / "report.pdf";
    // The reports share one file name, so the last PDF is removed; otherwise the existence check
    // below could be met by the previous report's file.
    fs::remove(pdf);
    ASSERT_EQ(invoice(std::string("report ") + c.name + " --pdf " + pdf.string() + " --dir " + dir.string()), 0)
        << out;
    EXPECT_NE(out.find(std::to_string(c.entries) + " entries gathered"), std::string::npos) << out;
    ASSERT_TRUE(fs::exists(pdf));
    std::string text = pdfText(pdf);
    EXPECT_NE(text.find("Page:"), std::string::npos);
    if (*c.totalsLabel) {
      EXPECT_EQ(numbersOn(text, c.totalsLabel), c.totals) << text.substr(text.size() - 2000);
    }
  }
}

TEST_F(ReportCommand, RangeSampleExportAndSummaryAsAsked) {
  fs::path csv = dir / "four.csv";
  // Starts without the file, so that the first export is not met by the overwrite question.
  fs::remove(csv);
  ASSERT_EQ(invoice("report FourTotalLevelsReport --from 9 --to 10 --csv " + csv.string() + " --summary --dir " +
                    dir.string()),
            0)
      << out;
  const Sums nineTen = detailSums(9, 10);
  EXPECT_NE(out.find(std::to_string(nineTen.lines) + " entries gathered"), std::string::npos) << out;
  std::ifstream in(csv);
  std::string heading;
  std::getline(in, heading);
  // getline drops the line feed but keeps the carriage return, and the heading has a comma after
  // its last name too; both are part of the expected text.
  EXPECT_EQ(heading,
            "OrderDate,CustNumber,LastName,City,State,OrderNumber,ProductNumber,Description,QuantityOrdered,Price,"
            "Cost,TotalCost,\r");
  // The heading has been read already, so this counts the exported records.
  int64_t lines = 0;
  for (std::string l; std::getline(in, l);) ++lines;
  EXPECT_EQ(lines, nineTen.lines);
  // The summary list: one CSV line per product after its heading; its
  // total costs add up to the range's.
  size_t at = out.find("SQ:ProductNumber,SQ:Description,SQ:QuantityOrdered,SQ:Price,SQ:Cost,SQ:TotalCost,SQ:Records");
  ASSERT_NE(at, std::string::npos) << out;
  std::istringstream summary(out.substr(at));
  std::string l;
  std::getline(summary, l);
  rt::Dec total;
  int64_t records = 0;
  // Summary rows start with a quoted field, so the first line that is empty or starts otherwise
  // ends the list.
  while (std::getline(summary, l) && !l.empty() && l[0] == '"') {
    // Takes the last two fields from the right, because a description may hold commas of its own.
    // A row ending in "6.00,20.00,4" adds 20.00 to the total and 4 to the records.
    size_t last = l.rfind(','), before = l.rfind(',', last - 1);
    total += rt::Dec::parse(l.substr(before + 1, last - before - 1));
    records += std::stoll(l.substr(last + 1));
  }
  EXPECT_EQ(total, nineTen.total);
  EXPECT_EQ(records, nineTen.lines);

  // The existing export is kept unless --overwrite says otherwise.
  EXPECT_EQ(invoice("report FourTotalLevelsReport --from 9 --to 10 --csv " + csv.string() + " --dir " + dir.string()), 1);
  // The file from the first run is still there, so this run is answered No and returns 1; the next
  // one repeats it with --overwrite and must return 0.
  EXPECT_NE(out.find("OK to overwrite?\n> No"), std::string::npos) << out;
  EXPECT_EQ(invoice("report FourTotalLevelsReport --from 9 --to 10 --overwrite --csv " + csv.string() + " --dir " +
                    dir.string()),
            0)
      << out;

  EXPECT_EQ(invoice("report FourTotalLevelsReport --sample --dir " + dir.string()), 0) << out;
  EXPECT_NE(out.find("31 entries gathered"), std::string::npos) << out;
}

// Code 1 belongs to runs that got past their arguments and then stopped at the range or at an
// empty gather. Code 2 belongs to arguments refused by reportCommand before the report program is
// made.
TEST_F(ReportCommand, RefusalsAndNothingGathered) {
  struct Case {
    const char* args;
    int code;
    const char* says;
  } cases[] = {
      {"report FourTotalLevelsReport --from 10 --to 9", 1, "Error.  Starting value > ending value."},
      {"report FourTotalLevelsReport --from 900 --to 990", 1, "No data available"},
      {"report CustomerListReport --from 1", 2, "CustomerListReport takes no range"},
      {"report CustomerListReport --csv x.csv", 2, "CustomerListReport has no export"},
      {"report ProductListReport --summary", 2, "ProductListReport has no summary"},
      {"report Nothing", 2, "no report Nothing (reports: CustomerListReport, OrdersByCustomerReport, "
                            "ProductListReport, FourTotalLevelsReport)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(invoice(std::string(c.args) + " --dir " + dir.string()), c.code);
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
  }
}

}  // namespace
