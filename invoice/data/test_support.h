// Test fixture for code on the invoice files: a fresh working directory,
// the headless backend with a scripted user, the seven managers registered
// and every file open (created empty) for the test's length.
//
//   struct MyTest : inv::testing::InvoiceTest {};
//   TEST_F(MyTest, Something) {
//     addState("FL");
//     int no = addCustomer("Smith");                  // through the manager
//     run([&] { ... code that may show messages ... });
//     EXPECT_EQ(answered(rt::ui::Ok), "Title / text");
//   }
#pragma once

#include "invoice/data/files.h"
#include "runtime/core/datetime.h"
#include "runtime/ui/headless/headless.h"
#include "runtime/ui/thread.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace inv::testing {

struct InvoiceTest : ::testing::Test {
  std::filesystem::path dir, home;
  rt::ui::headless::HeadlessBackend ui;
  rt::ui::headless::ScriptedUser user{ui};

  InvoiceTest() {
    rt::ui::setYieldInterval(std::chrono::hours(1));
    home = std::filesystem::current_path();
    dir = std::filesystem::temp_directory_path() /
          ("inv_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    // A fixed today: 1 March 2024.
    rt::setTestClock([] { return std::pair<int64_t, int64_t>(rt::dayNumber(2024, 3, 1), rt::clockValue(9, 30, 0)); });
    registerFiles();
    for (rt::FileManager* f : fileManagers()) EXPECT_EQ(f->open(), rt::Level::Benign) << f->displayName();
  }
  ~InvoiceTest() override {
    rt::ui::endAllThreads();
    rt::shutDownFiles();
    // Whatever a test did to the managers, the next one starts alike.
    for (rt::FileManager* f : fileManagers()) {
      f->closeAll();
      f->openMode(rt::ReadWriteDenyNone);
    }
    rt::setTestClock(nullptr);
    std::filesystem::current_path(home);
    std::filesystem::remove_all(dir);
  }

  // Runs f on a runtime thread and lets it go as far as it can.
  void run(std::function<void()> f) {
    rt::ui::start(std::move(f));
    user.settle();
  }
  // Answers the message now waiting, returning "title / text".
  std::string answered(rt::ui::Button b) {
    const auto& m = user.message();
    std::string s = m.caption + " / " + m.text;
    user.answer(b);
    return s;
  }

  // Direct adds: no numbering, no checks.
  void addState(const char* code, const char* name = "") {
    STA = {};
    STA.StateCode = code;
    STA.Name = name;
    ASSERT_TRUE(states().file().add()) << states().file().errorText();
  }
  void addProduct(int no, const char* sku, const char* description = "Widget") {
    PRO = {};
    PRO.ProductNumber = no;
    PRO.ProductSKU = sku;
    PRO.Description = description;
    ASSERT_TRUE(products().file().add()) << products().file().errorText();
  }
  void addCustomer(int no, const char* last = "Smith", const char* state = "FL") {
    CUS = {};
    CUS.CustNumber = no;
    CUS.LastName = last;
    CUS.State = state;
    ASSERT_TRUE(customers().file().add()) << customers().file().errorText();
  }
  void addOrder(int cust, int order, int invoice) {
    ORD = {};
    ORD.CustNumber = cust;
    ORD.OrderNumber = order;
    ORD.InvoiceNumber = invoice;
    ORD.ShipState = "FL";
    ASSERT_TRUE(orders().file().add()) << orders().file().errorText();
  }
  void addLine(int cust, int order, int line, int product = 1, int qty = 1) {
    DTL = {};
    DTL.CustNumber = cust;
    DTL.OrderNumber = order;
    DTL.LineNumber = line;
    DTL.ProductNumber = product;
    DTL.QuantityOrdered = qty;
    ASSERT_TRUE(detail().file().add()) << detail().file().errorText();
  }
  int64_t count(rt::FileManager& fm) { return fm.file().records(); }
};

}  // namespace inv::testing
