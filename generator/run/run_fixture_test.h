// The generator's test dictionary with a few records in each of its files,
// and what the tests read back from a program's run: the printed lines
// and the files it wrote.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "generator/codegen/test_specs.h"
#include "generator/run/pilot.h"
#include "generator/run/program.h"
#include "runtime/core/datetime.h"
#include "runtime/report/preview.h"
#include "runtime/ui/headless/headless.h"
#include "runtime/ui/thread.h"

namespace mvek::run::test {

namespace fs = std::filesystem;

inline std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline fs::path sourceDir() {
  const char* src = std::getenv("MVEK_SOURCE_DIR");
  return src ? fs::path(src) : fs::path(".");
}

// The two files of a golden case.
inline SourceSet goldenSources(const std::string& name) {
  fs::path dir = sourceDir() / "generator/codegen/testdata" / name;
  SourceSet s;
  s.add("REPORT1.MVN", readText(dir / "REPORT1.MVN"));
  s.add("REPORT2.MVN", readText(dir / "REPORT2.MVN"));
  return s;
}

// Lines of a file, CR LF or LF ended.
inline std::vector<std::string> fileLines(const fs::path& p) {
  std::vector<std::string> out;
  std::istringstream in(readText(p));
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
  }
  return out;
}

// Writes records into a file of the dictionary, each a list of field and
// value ("CustNumber", "1"), under the file's disk name.
inline void writeRecords(const Dictionary& d, const std::string& label,
                         const std::vector<std::vector<std::pair<std::string, std::string>>>& records) {
  const DictFile* f = d.byLabel(label);
  ASSERT_NE(f, nullptr) << label;
  std::string buf(f->layout.size, ' ');
  rt::File file(f->layout, buf.data());
  ASSERT_TRUE(file.create()) << file.errorText();
  ASSERT_TRUE(file.open(rt::ReadWriteDenyWrite)) << file.errorText();
  for (const auto& r : records) {
    file.clear();
    for (const auto& [field, value] : r) {
      const rt::FieldDesc& fd = f->layout.field(field);
      if (fd.type != rt::FieldType::String)
        rt::setFieldNumber(fd, buf.data(), rt::Dec::parse(value));
      else
        rt::setFieldText(fd, buf.data(), value);
    }
    ASSERT_TRUE(file.add()) << file.errorText();
  }
  file.close();
}

// Day numbers and clock values as the records hold them.
inline std::string day(int y, int m, int d) { return std::to_string(rt::dayNumber(y, m, d)); }
inline std::string at(int h, int m) { return std::to_string(rt::clockValue(h, m, 0)); }

// The body lines of printed pages: the texts of each band printed, in
// order, joined by " | ", headed by the band's name.
inline std::vector<std::string> bodyLines(const rt::report::Document& doc) {
  std::vector<std::string> out;
  for (const rt::report::Page& p : doc.pages) {
    std::string band, line;
    int y = -1;
    auto flush = [&] {
      if (!band.empty()) out.push_back(band + ": " + line);
      band.clear();
      line.clear();
    };
    for (const rt::report::PageItem& it : p.items) {
      if (it.kind != rt::report::PageItem::Kind::Text) continue;
      if (it.band == "Header" || it.band == "Footer" || it.band == "Form") continue;
      if (it.band != band || it.box.y != y) {
        flush();
        band = it.band;
        y = it.box.y;
      } else {
        line += " | ";
      }
      std::string t(rt::trimRight(it.text));
      t.erase(0, t.find_first_not_of(' '));
      line += t;
    }
    flush();
  }
  return out;
}

// Runs a program on a runtime thread with the pilot's answers, as the user
// waits: the located message of a fault, or "". `notes` takes the program's.
inline std::string runProgram(rt::ui::headless::ScriptedUser& user, const SourceSet& src, const Dictionary& dict,
                              std::shared_ptr<AnsweringPilot> pilot, std::vector<std::string>* notes = nullptr) {
  std::string fault;
  bool done = false;
  rt::ui::start([&] {
    try {
      Program p(src, dict, {"", pilot});
      p.run();
      if (notes) *notes = p.notes();
    } catch (const SourceError& e) {
      fault = locatedMessage(src, e);
    }
    done = true;
  });
  user.waitUntil([&] { return done; }, "the program's end");
  EXPECT_EQ(pilot->refused(), std::vector<std::string>{});
  return fault;
}

// The generator's dictionary in the working directory with a few records:
// three customers, five orders of two products, three shipments.
inline Dictionary writeSampleData() {
  codegentest::writeDictionary();
  Dictionary dict = Dictionary::fromMetafiles();
  writeRecords(dict, "Customers",
               {{{"CustNumber", "1"},
                 {"LastName", "Smith"},
                 {"FirstName", "John"},
                 {"State", "FL"},
                 {"Balance", "100.50"},
                 {"SinceDate", day(2020, 1, 5)},
                 {"CallTime", at(9, 30)}},
                {{"CustNumber", "2"},
                 {"LastName", "Jones"},
                 {"FirstName", "Mary"},
                 {"State", "GA"},
                 {"Balance", "20"},
                 {"SinceDate", day(2021, 3, 1)},
                 {"CallTime", at(14, 0)}},
                {{"CustNumber", "3"},
                 {"LastName", "Brown"},
                 {"FirstName", "Ann"},
                 {"State", "FL"},
                 {"Balance", "-5.25"},
                 {"SinceDate", day(2019, 7, 4)},
                 {"CallTime", at(11, 15)}}});
  auto order = [](const char* no, const char* billTo, const std::string& date, const std::string& time,
                  const char* product, const char* qty, const char* cost) {
    return std::vector<std::pair<std::string, std::string>>{
        {"OrderNumber", no},        {"BillTo", billTo}, {"OrderDate", date}, {"ShipTime", time},
        {"ProductNumber", product}, {"Quantity", qty},  {"TotalCost", cost}};
  };
  const std::string d1 = day(2026, 9, 1), d2 = day(2026, 9, 2);
  writeRecords(dict, "Orders",
               {order("101", "1", d1, at(10, 0), "7", "2", "20"), order("102", "2", d1, at(11, 0), "8", "1", "5.50"),
                order("103", "1", d2, at(9, 0), "8", "3", "16.50"), order("104", "3", d2, at(9, 0), "7", "1", "10"),
                order("105", "1", d2, at(15, 0), "7", "4", "40")});
  writeRecords(dict, codegentest::kLongFile,
               {{{"ProductNumber", "7"}, {"Description", "Widget"}, {"Price", "10"}},
                {{"ProductNumber", "8"}, {"Description", "Gadget"}, {"Price", "5.50"}}});
  writeRecords(dict, codegentest::kShipments,
               {{{"ConsignmentReferenceNumberOfCarrier", "C-1"},
                 {"TotalDeclaredValueInLocalCurrency", "1000"},
                 {"DispatchedToRegionalWarehouseOn", d1}},
                {{"ConsignmentReferenceNumberOfCarrier", "C-2"},
                 {"TotalDeclaredValueInLocalCurrency", "250.50"},
                 {"DispatchedToRegionalWarehouseOn", d2}},
                {{"ConsignmentReferenceNumberOfCarrier", "C-3"},
                 {"TotalDeclaredValueInLocalCurrency", "99.99"},
                 {"DispatchedToRegionalWarehouseOn", d1}}});
  return dict;
}

// The generator's dictionary in the working directory with a few records:
// three customers, five orders of two products, three shipments.
class RunFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dict = writeSampleData();
    rt::report::setPreviewer([this](const rt::report::Document& d) { printed.push_back(d); });
    rt::setTestClock([] { return std::make_pair(rt::dayNumber(2026, 10, 5), rt::clockValue(14, 5, 0)); });
  }
  void TearDown() override {
    rt::report::setPreviewer(nullptr);
    rt::setTestClock(nullptr);
  }

  // Runs the program on a runtime thread with the answers; the located
  // message of a fault, or "".
  std::string run(const SourceSet& src, Answers a, std::shared_ptr<AnsweringPilot>* pilotOut = nullptr) {
    auto pilot = answering(std::move(a));
    if (pilotOut) *pilotOut = pilot;
    return runProgram(user, src, dict, pilot);
  }

  fixture::InTempDir tmp;
  Dictionary dict;
  rt::ui::headless::HeadlessBackend ui;
  rt::ui::headless::ScriptedUser user{ui};
  std::vector<rt::report::Document> printed;
};

}  // namespace mvek::run::test
