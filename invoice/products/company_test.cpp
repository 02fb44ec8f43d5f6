// The company form driven by the scripted user: the first start-up's
// insert, the menu's change of the record read at start-up, the refused
// delete.
#include "invoice/data/test_support.h"
#include "invoice/products/company.h"
#include "invoice/shell/startup.h"
#include "runtime/app/procedures.h"
#include "runtime/files/file.h"
#include "runtime/ui/request.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace inv::testing {
namespace {

using rt::Request;
using rt::ui::Ok;

// The tests find the form's window by this text, so it must match the string that UpdateCompany
// hands to titles() character for character, with its two spaces and its doubled apostrophe.
constexpr const char* kInsertTitle = "Enter  your Company''s Information";
constexpr const char* kChangeTitle = "Change your Company''s Information";

// Runs the company form against a COMPANY file that starts out closed, so each test decides for
// itself whether the file is removed, left empty or given one record before the form opens it.
struct CompanyForm : InvoiceTest {
  CompanyForm() {
    // Start-up can reach the form by this name. The destructor puts an empty list back, so the
    // entry does not outlive the test.
    rt::installProcedures({{"UpdateCompany", UpdateCompany}});
    company().closeAll();
  }
  ~CompanyForm() override { rt::installProcedures({}); }

  // Reads the file through a File and a buffer of its own, so COM keeps what the form left in it
  // and can be checked separately. A file that cannot be opened gives an empty vector, the same as
  // a file with no records.
  std::vector<CompanyRec> stored() {
    CompanyRec r{};
    rt::File f(companyLayout(), &r, rt::Driver::Native, "COMPANY.qzl");
    std::vector<CompanyRec> out;
    if (!f.open(rt::ReadOnlyDenyNone)) return out;
    f.setRecordOrder();
    while (f.next()) out.push_back(r);
    return out;
  }
  // COM is cleared before the two fields are set, so nothing from an earlier record gets into the
  // new one. The file is closed again because the code under test opens it itself. A failed ASSERT
  // here leaves only this helper; the calling test goes on.
  void storeCompany(const char* name) {
    ASSERT_EQ(company().open(), rt::Level::Benign);
    COM = {};
    COM.Name = name;
    COM.City = "Miami";
    ASSERT_TRUE(company().file().add());
    company().close();
  }
  // The request has to be set before the run starts, since UpdateCompany reads rt::globalRequest
  // to choose between changing the record and adding one.
  void change() {
    rt::globalRequest = Request::Change;
    run(UpdateCompany);
  }
};

TEST_F(CompanyForm, TheFirstStartAsksForTheCompanyAndKeepsWhatWasTyped) {
  std::filesystem::remove("COMPANY.qzl");
  bool loaded = false;
  // The flag is set only after loadCompany has returned. Waiting for it later shows that start-up
  // was held up by the form and went on once OK was pressed.
  run([&] {
    loadCompany(true);
    loaded = true;
  });
  auto f = user.waitForWindow(kInsertTitle);
  EXPECT_EQ(f.info().desc.helpContext, "~UpdateCompany");
  EXPECT_EQ(f.text("?COM:NAME"), "");  // an empty record: no defaults
  EXPECT_EQ(f.text("?COM:CITY"), "");
  f.type("?COM:NAME", "Seaside Supplies");
  f.type("?COM:STATE", "FL");
  f.type("?COM:ZIPCODE", "331011234");
  f.type("?COM:PHONE", "3055551212");
  EXPECT_EQ(f.text("?COM:PHONE"), "(305) 555-1212");
  f.press("?OK");
  user.waitUntil([&] { return loaded; }, "start-up going on");
  EXPECT_FALSE(user.isOpen(kInsertTitle));  // a single record: no "add another"
  // Stops the test when the count is wrong, because the next lines index the vector and element 0
  // must exist.
  ASSERT_EQ(stored().size(), 1u);
  EXPECT_EQ(stored()[0].Name.str(), "Seaside Supplies");
  EXPECT_EQ(stored()[0].Phone.str(), "3055551212");
  // Start-up reads what was saved into COM for the rest of the run.
  EXPECT_EQ(COM.Name.str(), "Seaside Supplies");
  // The two pictures keep different things: the typed 331011234 reaches the record with its dash,
  // while the phone shows as (305) 555-1212 but is stored as the bare digits 3055551212.
  EXPECT_EQ(COM.ZipCode.str(), "33101-1234");
  EXPECT_EQ(rt::globalResponse, rt::Response::Completed);
}

TEST_F(CompanyForm, TheMenusChangeShowsTheRecordReadAtStartUpAndWritesItBack) {
  storeCompany("Seaside Supplies");
  run([] { loadCompany(true); });
  change();
  auto f = user.waitForWindow(kChangeTitle);
  EXPECT_EQ(f.text("?COM:NAME"), "Seaside Supplies");
  // Compares just the first five characters, the length of "Miami", so blanks that fill up the
  // field do not matter.
  EXPECT_EQ(f.text("?COM:CITY").substr(0, 5), "Miami");
  f.type("?COM:NAME", "Harbour Goods");
  f.press("?OK");
  user.waitForClose(kChangeTitle);
  ASSERT_EQ(stored().size(), 1u);  // written over, not added
  EXPECT_EQ(stored()[0].Name.str(), "Harbour Goods");
  EXPECT_EQ(stored()[0].City.str(), "Miami");
  EXPECT_EQ(COM.Name.str(), "Harbour Goods");  // what later reports print
}

TEST_F(CompanyForm, ChangeWithNoRecordYetAddsIt) {
  // The first start's form was cancelled: the file is there and empty.
  change();
  // The request was Change, yet the insert title appears: UpdateCompany found no record to read,
  // cleared COM and turned the request into Insert before it built the form.
  auto f = user.waitForWindow(kInsertTitle);
  f.type("?COM:NAME", "Late Start Ltd");
  f.press("?OK");
  user.waitForClose(kInsertTitle);
  ASSERT_EQ(stored().size(), 1u);
  EXPECT_EQ(stored()[0].Name.str(), "Late Start Ltd");
}

TEST_F(CompanyForm, ADeleteIsRefusedBeforeAnyWindowOpens) {
  storeCompany("Seaside Supplies");
  run([] { loadCompany(true); });
  rt::globalRequest = Request::Delete;
  run(UpdateCompany);
  // answered() gives the message as caption and text joined by " / ", and presses OK, without
  // which the run would stay in the message.
  EXPECT_EQ(answered(Ok), "Invalid Request / This form cannot be used to delete a record");
  // Lets pending work finish first; a window that was still on its way would otherwise be missed
  // by the two checks below.
  user.settle();
  EXPECT_FALSE(user.isOpen(kInsertTitle));
  EXPECT_FALSE(user.isOpen(kChangeTitle));
  EXPECT_EQ(stored().size(), 1u);
  EXPECT_EQ(rt::globalResponse, rt::Response::Cancelled);
  // The refused request is used up as well, so it cannot carry over into the next form that reads
  // the global.
  EXPECT_EQ(rt::globalRequest, Request::None);
}

}  // namespace
}  // namespace inv::testing
