// Programs generated from specs on samples/invoice.txd that express
// invoice's reports, run on invoice's demonstration data, against
// invoice's own descriptions of those reports. The differences invoice's
// reports are documented to have (their layouts, fonts and pictures,
// numbers held as text, 604-high total bands, the export heading's
// comma) are undone in invoice's descriptions first; what remains must be
// equal: the pages, each page's header texts and body lines, and the CSV
// export.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>

#include "generator/codegen/driver.h"
#include "generator/codegen/field_layout.h"
#include "generator/codegen/test_specs.h"
#include "generator/run/run_fixture_test.h"
#include "generator/specs/text_form.h"
#include "invoice/data/files.h"
#include "invoice/reports/reports.h"
#include "runtime/app/report_program.h"

namespace mvek::run::test {
namespace {

// Runs the command through the platform's shell with its error output merged into its standard
// output, and replaces out with all it wrote. Returns the exit code, or -1 when the command did
// not exit normally, for example when a signal ended it. The pipe is read to its end before pclose
// collects the status.
int shell(const std::string& cmd, std::string& out) {
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  out.clear();
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What a page shows, fonts and x positions aside: the header's texts (in
// any order, empty ones left out) and the body's lines, each the band's
// place down the page and its texts from left to right.
struct PageText {
  std::vector<std::string> header, body;
  friend bool operator==(const PageText&, const PageText&) = default;
};

// Blanks go from both ends; a text of nothing but blanks gives "", which pageTexts uses to drop
// empty header texts.
std::string trimmed(std::string_view t) {
  t = rt::trimRight(t);
  size_t b = t.find_first_not_of(' ');
  return b == std::string_view::npos ? "" : std::string(t.substr(b));
}

// Groups a page's text items into lines by their y and band, so items printed in a different order
// along a line still compare equal. A line with 12 and Smith at y 500 of the detail band becomes
// "Detail@500: 12 | Smith |".
std::vector<PageText> pageTexts(const rt::report::Document& doc) {
  std::vector<PageText> out;
  for (const rt::report::Page& p : doc.pages) {
    PageText pt;
    std::map<std::pair<int, std::string>, std::vector<std::pair<int, std::string>>> lines;  // (y, band) -> (x, text)
    // The map sorts its keys by y and band name, so this list remembers the order in which the
    // lines first appeared; the body follows it, and a line printed out of turn shows up as a
    // difference.
    std::vector<std::pair<int, std::string>> order;
    for (const rt::report::PageItem& it : p.items) {
      if (it.kind != rt::report::PageItem::Kind::Text) continue;
      std::string t = trimmed(it.text);
      if (it.band == "Header") {
        if (!t.empty()) pt.header.push_back(t);
        continue;
      }
      // Footer and form texts take no part in the comparison. Empty texts in the remaining bands
      // are kept, unlike those in the header, so a blank column still counts.
      if (it.band == "Footer" || it.band == "Form") continue;
      // The two names for the detail band are made one, since the band name is part of both the
      // key and the finished line.
      std::string band = it.band == "DetailLine" ? "Detail" : it.band;
      auto key = std::make_pair(it.box.y, band);
      if (!lines.count(key)) order.push_back(key);
      lines[key].push_back({it.box.x, t});
    }
    std::sort(pt.header.begin(), pt.header.end());
    for (const auto& key : order) {
      auto items = lines[key];
      // Only x is compared, and the sort is stable: items at the same x stay in the order they
      // were printed.
      std::stable_sort(items.begin(), items.end(), [](auto& a, auto& b) { return a.first < b.first; });
      std::string line = key.second + "@" + std::to_string(key.first) + ":";
      for (const auto& [x, t] : items) line += " " + t + " |";
      pt.body.push_back(line);
    }
    out.push_back(std::move(pt));
  }
  return out;
}

// Counts are checked with EXPECT, which does not stop the test, so the loops run only to the
// shorter of the two sizes. On each page just the first differing line is shown, because one
// missing line would shift all that follow it.
void expectSamePages(const rt::report::Document& generated, const rt::report::Document& described) {
  std::vector<PageText> g = pageTexts(generated), d = pageTexts(described);
  EXPECT_EQ(g.size(), d.size()) << "pages";
  for (size_t i = 0; i < std::min(g.size(), d.size()); ++i) {
    EXPECT_EQ(g[i].header, d[i].header) << "page " << i + 1;
    EXPECT_EQ(g[i].body.size(), d[i].body.size()) << "page " << i + 1;
    for (size_t k = 0; k < std::min(g[i].body.size(), d[i].body.size()); ++k)
      if (g[i].body[k] != d[i].body[k]) {
        ADD_FAILURE() << "page " << i + 1 << " line " << k + 1 << "\n  generated: " << g[i].body[k]
                      << "\n  invoice:   " << d[i].body[k];
        break;
      }
  }
}

// The suite shares one directory holding the imported dictionary and the demonstration data. Each
// test works inside it, prints the same report once through generated source and once through
// invoice's description, and compares the two documents. Files written by a test stay there for
// the next one, so tests need file names of their own.
class InvoiceReports : public ::testing::Test {
 protected:
  static inline fs::path dir;

  static void SetUpTestSuite() {
    // mkdtemp writes the chosen name over the six X characters in place, so dir may be taken from
    // tmpl only after the call.
    std::string tmpl = (fs::temp_directory_path() / "mvek-compare-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    std::string o;
    // The import must go to the directory that SetUp enters, since Dictionary::fromMetafiles reads
    // the metafiles of the working directory. Both commands have to exit with 0; otherwise their
    // output is shown with the failure.
    ASSERT_EQ(shell(std::string(MVEK_BINARY) + " import " + (sourceDir() / "samples/invoice.txd").string() + " --dir " +
                        dir.string(),
                    o),
              0)
        << o;
    ASSERT_EQ(shell(std::string(INVOICE_BINARY) + " demo-data --dir " + dir.string(), o), 0) << o;
  }
  static void TearDownTestSuite() {
    // By now the last TearDown has left the directory. The error code keeps a failed removal from
    // throwing; with MVEK_KEEP set, the directory stays and its path is printed.
    std::error_code ec;
    if (!std::getenv("MVEK_KEEP"))
      fs::remove_all(dir, ec);
    else
      std::cout << "kept " << dir << "\n";
  }

  void SetUp() override {
    old = fs::current_path();
    fs::current_path(dir);
    // A function-local static, so the registration happens once per process and not once per test.
    static bool registered = false;
    if (!registered) inv::registerFiles();
    registered = true;
    installFieldLayoutRules();
    // Both runs must see the same day and time, or anything on a page that is taken from the clock
    // could differ between them.
    rt::setTestClock([] { return std::make_pair(rt::dayNumber(2026, 10, 5), rt::clockValue(14, 5, 0)); });
    // The previewer holds this fixture's address, so TearDown has to clear it before the fixture
    // is destroyed. Documents are copied into printed, where runGenerated picks them up.
    rt::report::setPreviewer([this](const rt::report::Document& d) { printed.push_back(d); });
  }
  void TearDown() override {
    rt::report::setPreviewer(nullptr);
    rt::setTestClock(nullptr);
    setFieldLayoutRules(nullptr);
    fs::current_path(old);
  }

  // The spec's two files generated and run, printing and exporting.
  rt::report::Document runGenerated(codegentest::SpecBuilder& b, const std::string& name, const std::string& csv) {
    // Writes the two source files, reads them back from disk and runs them against a freshly read
    // dictionary. The document comes from the previewer, and notes keeps what the run reported for
    // the test to check.
    const std::string f1 = name + "1.MVN", f2 = name + "2.MVN";
    std::vector<std::string> said;
    EXPECT_GT(writeSourceFiles(b.m, f1, f2, [&](const std::string& t) { said.push_back(t); }), 0);
    // With the data set kept, the spec goes with it (`mvek spec import`).
    if (std::getenv("MVEK_KEEP")) {
      // Set after the source files are written, so these header values cannot affect the generated
      // code under test.
      b.m.hdr().ReportId = name;
      b.m.hdr().SourceFid1 = f1;
      b.m.hdr().SourceFid2 = f2;
      std::ofstream(name + ".json") << specToJson(b.m);
    }
    EXPECT_EQ(said, std::vector<std::string>{});
    SourceSet src;
    src.add(f1, readText(f1));
    src.add(f2, readText(f2));
    Dictionary dict = Dictionary::fromMetafiles();
    // An empty result means the program ran without a fault. The scripted answers carry the CSV
    // name, which is empty for a report without an export.
    EXPECT_EQ(runProgram(user, src, dict, answering({.csv = csv}), &notes), "");
    EXPECT_EQ(printed.size(), 1u);
    rt::report::Document doc = printed.empty() ? rt::report::Document{} : printed[0];
    // Emptied so that a further run in the same test would again find exactly one document.
    printed.clear();
    return doc;
  }

  // Invoice's description with its documented differences undone: numbers
  // held as LONG, the generated pictures, total bands 600 high with their
  // items at y 190, the export heading without its last comma.
  rt::ReportProgramDesc undone(rt::ReportProgramDesc d, const SpecModel& m) {
    // Keyed by the bare field name without its file, so a spec passed here needs distinct names
    // among its selected fields: a later entry replaces an earlier one.
    std::map<std::string, std::string> picture;
    for (const SFQEntry& e : m.SelectedFieldsQ) picture[e.FieldName.str()] = e.PictureClause.str();
    for (rt::RpMember& mem : d.members)
      if (mem.type == rt::FieldType::String && mem.size == 4) {
        // longInt builds a new member that replaces the old one, so the totaled flag is saved
        // first and put back after.
        bool totaled = mem.totaled;
        mem = rt::RpMember::longInt(mem.name, mem.from);
        mem.totaled = totaled;
      }
    auto pictures = [&](rt::RpBand& band) {
      for (rt::RpItem& it : band.items) {
        // A use is split at its first colon and the rest is looked up: X:City takes the picture of
        // City. Uses starting with RPT: keep their own picture. A field the spec does not select
        // makes at() throw, which fails the test.
        size_t colon = it.use.find(':');
        if (it.kind == rt::RpItem::Kind::Field && colon != std::string::npos && it.use.substr(0, 4) != "RPT:")
          it.picture = picture.at(it.use.substr(colon + 1));
      }
    };
    pictures(d.report.detail);
    for (rt::RpLevel& l : d.levels) {
      l.band.height = 600;
      for (rt::RpItem& it : l.band.items) it.at.y = 190;
      pictures(l.band);
    }
    // Removes one comma at most: "A,B," becomes "A,B".
    if (d.exportTo && d.exportTo->heading.ends_with(",")) d.exportTo->heading.pop_back();
    return d;
  }

  // Runs invoice's description directly, without generated source, and takes the document from
  // print(). If gather() finds no entries, doc stays unset, the expectation below fails and an
  // empty document is returned.
  rt::report::Document runDescribed(const rt::ReportProgramDesc& d, const std::string& csv) {
    std::optional<rt::report::Document> doc;
    bool done = false;
    rt::ui::start([&] {
      rt::ReportProgram rp(d);
      rp.values().csvFid = csv;
      if (rp.gather() == rt::Gathered::Entries) {
        doc = rp.print();
        if (!csv.empty()) {
          EXPECT_TRUE(rp.exportEntries());
        }
      }
      rp.closeFiles();
      done = true;
    });
    // The lambda refers to doc, done, csv and d in this call, so the function must not return
    // before it has finished.
    user.waitUntil([&] { return done; }, "the described report's end");
    EXPECT_TRUE(doc.has_value());
    return doc.value_or(rt::report::Document{});
  }

  static void titled(codegentest::SpecBuilder& b, const char* title) {
    b.m.hdr().ReportTitle = title;
    b.m.hdr().ReportLength = 10;
  }

  fs::path old;
  // Declared before user, which is built from it: members are initialised in the order of their
  // declaration.
  rt::ui::headless::HeadlessBackend ui;
  rt::ui::headless::ScriptedUser user{ui};
  std::vector<rt::report::Document> printed;
  std::vector<std::string> notes;
};

TEST_F(InvoiceReports, CustomerList) {
  codegentest::SpecBuilder b;
  titled(b, "Customer Name And Address List");
  b.main("Customers").index("KeyCustNumber");
  const std::pair<const char*, const char*> fields[] = {{"CustNumber", "No"},     {"FirstName", "FirstName"},
                                                        {"LastName", "LastName"}, {"Address1", "Address"},
                                                        {"City", "City"},         {"State", "ST"},
                                                        {"ZipCode", "Zip"},       {"PhoneNumber", "Phone"}};
  for (const auto& [f, h] : fields) b.select("Customers", f).heading("Customers", f, h);
  // No export is asked for, so both runs get an empty CSV name.
  b.m.hdr().SuppressExportOption = 1;
  rt::report::Document g = runGenerated(b, "CUSTLIST", "");
  // The dictionary calls Customers a BTRIEVE file; invoice keeps it native.
  EXPECT_EQ(notes, (std::vector<std::string>{"Customers: no Btrieve file CUSTOMER, read from the native file "
                                             "CUSTOMER.qzl"}));
  rt::report::Document d = runDescribed(undone(inv::customerListDesc(), b.m), "");
  expectSamePages(g, d);
  // Two documents without pages would compare equal, so at least one page is required as well.
  EXPECT_GE(g.pages.size(), 1u);
}

TEST_F(InvoiceReports, ProductListWithItsExport) {
  codegentest::SpecBuilder b;
  titled(b, "Product Price List");
  b.main("Products").index("KeyProductNumber");
  const std::pair<const char*, const char*> fields[] = {
      {"ProductNumber", "No"}, {"ProductSKU", "SKU"},          {"Description", "Description"},
      {"Price", "Price"},      {"QuantityInStock", "On Hand"}, {"ReorderQuantity", "Reorder Qty"},
      {"Cost", "Cost"}};
  for (const auto& [f, h] : fields) b.select("Products", f).heading("Products", f, h);
  // The two runs export under different names, since they share a directory and the second would
  // otherwise overwrite the first.
  rt::report::Document g = runGenerated(b, "PRODLIST", "generated.csv");
  rt::report::Document d = runDescribed(undone(inv::productListDesc(), b.m), "described.csv");
  expectSamePages(g, d);
  std::vector<std::string> gl = fileLines("generated.csv"), dl = fileLines("described.csv");
  EXPECT_EQ(gl, dl);
  EXPECT_EQ(gl.size(), 31u);  // the heading and 30 products
}

TEST_F(InvoiceReports, OrdersByCustomerWithTotalLevels) {
  codegentest::SpecBuilder b;
  titled(b, "Orders by Customer In Date");
  // The order of the other files matters: the links below refer to them by position, 1 for Orders,
  // 2 for Products and 3 for Customers.
  b.main("Detail").index("KeyDetails").other("Orders").other("Products").other("Customers");
  b.select("Orders", "OrderDate").heading("Orders", "OrderDate", "Date");
  b.select("Detail", "CustNumber").heading("Detail", "CustNumber", "Customer");
  b.select("Customers", "LastName").heading("Customers", "LastName", "");
  b.select("Detail", "OrderNumber").heading("Detail", "OrderNumber", "Order");
  b.select("Detail", "ProductNumber").heading("Detail", "ProductNumber", "Product");
  b.select("Products", "Description").heading("Products", "Description", "");
  b.select("Detail", "QuantityOrdered", true).heading("Detail", "QuantityOrdered", "Qty Ordered");
  b.select("Detail", "TotalCost", true).heading("Detail", "TotalCost", "TotalCost");
  b.link(1, "KeyCustOrderNumber", "OrderNumber", "OrderNumber", true);
  b.link(2, "KeyProductNumber", "ProductNumber", "ProductNumber", false);
  b.link(3, "KeyCustNumber", "CustNumber", "CustNumber", false);
  // Sort fields are emitted from the last to the first.
  b.sortOn("Orders", "OrderDate").sortOn("Detail", "CustNumber");
  // Levels go from the innermost outwards: customer within date, then Final, which has no field to
  // break on.
  b.level("Customer", {{"Detail", "CustNumber"}}, "", "4.5");
  b.level("Date", {{"Orders", "OrderDate"}}, "**", "4.5");
  b.level("Final", {}, "***", "4.5");
  rt::report::Document g = runGenerated(b, "BYCUST", "bycust-generated.csv");
  rt::ReportProgramDesc d = undone(inv::ordersByCustomerDesc(), b.m);
  rt::report::Document dd = runDescribed(d, "bycust-described.csv");
  expectSamePages(g, dd);
  EXPECT_EQ(fileLines("bycust-generated.csv"), fileLines("bycust-described.csv"));
}

}  // namespace
}  // namespace mvek::run::test
