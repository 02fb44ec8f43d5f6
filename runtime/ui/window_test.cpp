/*
 * Drives window procedures through the headless backend and checks both what the program stored
 * and what the screen shows. Apart from the numbering test, which only needs a description, a test
 * hands start() a lambda that opens a window and loops on accept(), then picks that window up by
 * title with waitForWindow() and plays the user. The lambda captures the test's locals by
 * reference, and these bound values and logs are how the two sides meet. The window therefore has
 * to be finished with before those locals leave scope, which is why the scripts end by closing it
 * or calling finish().
 */
#include "runtime/ui/window.h"

#include "runtime/core/datetime.h"
#include "runtime/data/fields.h"
#include "runtime/ui/headless/headless.h"

#include <gtest/gtest.h>

namespace {

using namespace rt::ui;
using rt::ui::headless::HeadlessBackend;
using rt::ui::headless::ScriptedUser;
using rt::ui::headless::ScriptFailure;

// The backend is declared before the user because members are built in declaration order and the
// user takes a reference to it; destruction runs the other way, so the backend outlives the user.
struct WindowTest : ::testing::Test {
  HeadlessBackend ui;
  ScriptedUser user{ui};
};

TEST_F(WindowTest, NumbersControlsLikeTheFrameTables) {
  WindowDesc d("Frame", WindowKind::Frame);
  d.menu(ctl::menu("&File").add(ctl::item("&Print Setup ...", "?PRINTSETUP")).add(ctl::separator())
             .add(ctl::item("E&xit", "?EXIT")))
      .menu(ctl::menu("&MVEK Examples", "?MVEKEXAMPLES").add(ctl::item("Customer List", "?CL")))
      .menu(ctl::menu("&Window").add(ctl::item("T&ile", "?TILE")).add(ctl::windowList()))
      .tool(ctl::button("?EXIT:2", "").icon("EXITS.ICO"))
      .tool(ctl::navButton(nav::Help))
      .tool(ctl::button("?CLOSEBUTTON", "Close").num(3016))
      .add(ctl::list("?RELTREE"))
      .add(ctl::sheet("?SHEET").add(ctl::tab("General").add(ctl::entry("?A", "@s5", {}))))
      .add(ctl::button("?INSERT", "Insert"));
  d.numberControls();
  // Menu items and toolbar buttons share one sequence counting down from -1, while window controls
  // count up from 1. Unnamed menus, the separator and the window list use no number, so ?EXIT
  // follows ?PRINTSETUP directly. The unnamed tab does use one: ?SHEET is 2, the tab takes 3 and
  // ?A gets 4. The two toolbar buttons with numbers of their own stay outside the sequence.
  const std::pair<const char*, int> expected[] = {
      {"?PRINTSETUP", -1}, {"?EXIT", -2}, {"?MVEKEXAMPLES", -3}, {"?CL", -4}, {"?TILE", -5},
      {"?EXIT:2", -6},     {"?TOOLBAR:HELP", 3013}, {"?CLOSEBUTTON", 3016},
      {"?RELTREE", 1},     {"?SHEET", 2},  {"?A", 4},  {"?INSERT", 5},
  };
  for (const auto& [name, number] : expected) {
    // ASSERT rather than EXPECT, since the next line dereferences the pointer.
    ASSERT_NE(d.find(name), nullptr) << name;
    EXPECT_EQ(d.find(name)->number, number) << name;
  }
  EXPECT_EQ(d.find("reltree"), d.find(1));  // names without '?' and in any case
  EXPECT_EQ(d.find("?TOOLBAR:HELP")->tipText, "Get Help");

  // Two controls may not claim the same explicit number; the clash is reported when numbers are
  // assigned, not when the controls are added.
  WindowDesc dup("Dup");
  dup.add(ctl::button("?A", "A").num(7)).add(ctl::button("?B", "B").num(7));
  EXPECT_THROW(dup.numberControls(), std::invalid_argument);
}

// What an entry accepts: the typed text goes through the entry's picture
// into the bound value before the accepted event; text the picture or the
// field refuses holds the event back.
TEST_F(WindowTest, EntryTextIsParsedIntoItsBoundValueOnAccept) {
  struct Case {
    const char* picture;
    const char* typed;
    bool accepted;
    const char* stored;  // the bound value afterwards, as text
  };
  // Refused cases expect 7.00 because that is the value each case starts with. The 4 in Decimal<4,
  // 2> is not a count of digits: 1234.50 fits, 123456 does not.
  const Case cases[] = {
      {"@n-10.2", "1,234.5", true, "1234.50"},
      {"@n-10.2", "-12", true, "-12.00"},
      {"@n-10.2", "12a", false, "7.00"},
      {"@n6", "123456", false, "7.00"},       // the picture takes it, DECIMAL(4,2) cannot hold it
      {"@n$10.2", "$9.99", true, "9.99"},
      {"@n10.2", "-1", false, "7.00"},         // unsigned picture
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.picture) + " '" + c.typed + "'");
    rt::Decimal<4, 2> amount = rt::Dec(7);
    std::vector<std::string> log;
    start([&] {
      WindowDesc d("Amount");
      d.add(ctl::entry("?AMOUNT", c.picture, amount));
      Window w(d);
      w.open();
      while (auto e = w.accept())
        if (e.accepted("?AMOUNT")) log.push_back("accepted " + amount.get().str(2));
    });
    auto w = user.waitForWindow("Amount");
    // The backend, and so its beep count, is shared by the whole table, so a case compares against
    // the count taken before typing.
    int beeps = ui.beeps();
    w.type("?AMOUNT", c.typed);
    // Reading amount here without further waiting relies on type() returning only after the
    // procedure has dealt with the text.
    EXPECT_EQ(amount.get().str(2), c.stored);
    EXPECT_EQ(log.size(), c.accepted ? 1u : 0u);
    if (!c.accepted) {
      EXPECT_EQ(ui.beeps(), beeps + 1);
      EXPECT_EQ(w.focus(), w.info().desc.find("?AMOUNT")->number);
      EXPECT_EQ(w.text("?AMOUNT"), c.typed);  // the typed text stays for correcting
    }
    // Closing works even while the entry holds refused text, as window events are not held back.
    // Waiting for the close matters because amount and log end with this pass of the loop while
    // the procedure still refers to them.
    w.close();
    user.waitForClose("Amount");
  }
}

TEST_F(WindowTest, TextDateAndPatternEntriesStoreIntoRecordFields) {
  struct Rec {
    rt::String<10> name;
    rt::Date since;
    rt::Decimal<6> phone;
  } rec{};
  start([&] {
    WindowDesc d("Customer");
    d.add(ctl::entry("?NAME", "@s5", rec.name))
        .add(ctl::entry("?SINCE", "@d1", rec.since))
        .add(ctl::entry("?PHONE", "@P(###) ###-####PB", rec.phone));
    Window w(d);
    w.open();
    // The body is empty because accept() itself parses and stores the typed text.
    while (w.accept()) {
    }
  });
  auto w = user.waitForWindow("Customer");
  // The picture, not the field, sets the limit here: @s5 keeps five characters although the field
  // has room for ten.
  w.type("?NAME", "Hello world");
  w.type("?SINCE", "10/5/2026");
  // The typed punctuation differs from the picture's; only the ten digits reach the field, and the
  // picture puts its own punctuation back for display.
  w.type("?PHONE", "305-555-1212");
  EXPECT_EQ(rec.name.str(), "Hello");
  EXPECT_EQ(rt::fromDateField(rec.since), rt::dayNumber(2026, 10, 5));
  EXPECT_EQ(rec.phone.get(), rt::Dec(3055551212LL));
  // What the entries show afterwards is the stored value in the picture.
  EXPECT_EQ(w.text("?SINCE"), "10/05/26");
  EXPECT_EQ(w.text("?PHONE"), "(305) 555-1212");
  user.finish();
}

// A rejected entry must not let the OK press through (the form would save
// the old value); a cancel button still works.
TEST_F(WindowTest, RejectedEntryHoldsBackOtherPressesButNotCancel) {
  rt::Dec qty = 1;
  std::vector<std::string> log;
  start([&] {
    WindowDesc d("Line");
    d.add(ctl::entry("?QTY", "@n5", qty))
        .add(ctl::button("?OK", "OK").defaultButton())
        .add(ctl::button("?CANCEL", "Cancel").cancelButton());
    Window w(d);
    w.open();
    while (auto e = w.accept()) {
      if (e.accepted("?OK")) log.push_back("ok " + qty.str());
      if (e.accepted("?CANCEL")) log.push_back("cancel " + qty.str());
    }
  });
  auto w = user.waitForWindow("Line");
  // The x is refused, so qty stays 1. Pressing ?OK tries the entry again and is held back, leaving
  // the log empty; ?CANCEL gets through and logs the old 1. The loop does not break on cancel, so
  // the same window then takes 3 and logs it.
  w.type("?QTY", "x");
  w.press("?OK");
  EXPECT_TRUE(log.empty());
  w.press("?CANCEL");
  w.type("?QTY", "3");
  w.press("?OK");
  EXPECT_EQ(log, (std::vector<std::string>{"cancel 1", "ok 3"}));
  user.finish();
}

TEST_F(WindowTest, ChecksOptionsAndDropListsStoreTheirValues) {
  rt::Byte backOrdered = 0;
  rt::String<10> terms("COD");
  std::string state = "FL";
  start([&] {
    WindowDesc d("Order");
    d.add(ctl::check("?BACK", "Back ordered", backOrdered))
        .add(ctl::option("?TERMS", "Terms", terms).add(ctl::radio("&Cash", "CASH")).add(ctl::radio("COD")))
        .add(ctl::dropList("?STATE", state).rows({"AL", "FL", "GA"}));
    Window w(d);
    w.open();
    while (w.accept()) {
    }
  });
  auto w = user.waitForWindow("Order");
  // The starting positions are looked up from the bound values: COD matches the second radio,
  // which has no separate value and so uses its caption, and FL is the second row.
  EXPECT_EQ(w.value("?BACK"), 0);
  EXPECT_EQ(w.value("?TERMS"), 2);
  EXPECT_EQ(w.value("?STATE"), 2);
  w.check("?BACK", true);
  // Stores the radio's value CASH, not its caption &Cash.
  w.chooseRadio("?TERMS", 1);
  w.chooseRow("?STATE", 3);
  EXPECT_EQ(int(backOrdered), 1);
  EXPECT_EQ(terms.str(), "CASH");
  EXPECT_EQ(state, "GA");
  user.finish();
}

// display() shows the bound values as they are now; without it the screen
// keeps what it showed.
TEST_F(WindowTest, DisplayShowsBoundValuesAgain) {
  int64_t count = 0;
  std::string phase = "start";
  start([&] {
    WindowDesc d("Progress");
    d.add(ctl::string("?COUNT", "@n5", count)).add(ctl::button("?GO", "Go")).add(ctl::button("?SHOW", "Show"));
    Window w(d);
    w.open();
    while (auto e = w.accept()) {
      if (e.accepted("?GO")) count += 5;
      if (e.accepted("?SHOW")) w.display();
    }
  });
  auto w = user.waitForWindow("Progress");
  EXPECT_EQ(w.text("?COUNT"), "    0");
  // Changes count only; the screen keeps the old text until ?SHOW runs display().
  w.press("?GO");
  EXPECT_EQ(w.text("?COUNT"), "    0");
  w.press("?SHOW");
  EXPECT_EQ(w.text("?COUNT"), "    5");
  user.finish();
}

TEST_F(WindowTest, CloseCanBeRefusedOnce) {
  int closeEvents = 0;
  bool ended = false;
  start([&] {
    Window w(WindowDesc("Form"));
    w.open();
    while (auto e = w.accept()) {
      // The kind is tested first so that OpenWindow does not raise the count. The first close
      // makes it 1 and is refused; the second makes it 2, and the next accept() ends the loop.
      if (e.windowEvent(EventKind::CloseWindow) && ++closeEvents == 1) w.refuseClose();
    }
    ended = true;
  });
  auto w = user.waitForWindow("Form");
  w.close();
  EXPECT_TRUE(user.isOpen("Form"));
  w.close();
  EXPECT_FALSE(user.isOpen("Form"));
  EXPECT_EQ(closeEvents, 2);
  EXPECT_TRUE(ended);
}

// Lists show the rows the procedure gives; the procedure learns the
// highlighted row, double clicks and tab changes from events.
TEST_F(WindowTest, ListRowsSelectionDoubleClickAndTabs) {
  std::vector<std::string> log;
  start([&] {
    WindowDesc d("Browse");
    d.add(ctl::sheet("?CURRENTTAB").add(ctl::tab("By Name")).add(ctl::tab("By No")))
        .add(ctl::list("?LIST").column("Name", 80).column("No", 20));
    Window w(d);
    w.open();
    // Rows are set after open() but before the first accept(), and the script counts on finding
    // both when waitForWindow() returns.
    w.setRows("?LIST", {ListRow{{"Alpha", "1"}}, ListRow{{"Beta", "2"}}});
    while (auto e = w.accept()) {
      if (e.newSelection("?CURRENTTAB")) {
        log.push_back("tab " + std::to_string(w.value("?CURRENTTAB")));
        w.setRows("?LIST", {ListRow{{"Beta", "2"}}});
      }
      if (e.newSelection("?LIST")) log.push_back("row " + std::to_string(w.choice("?LIST")));
      if (e.doubleClicked("?LIST")) log.push_back("double " + std::to_string(e.row()));
    }
  });
  auto w = user.waitForWindow("Browse");
  ASSERT_EQ(w.rows("?LIST").size(), 2u);
  w.chooseRow("?LIST", 2);
  // Row 2 is highlighted at this point, so double-clicking row 1 first reports a new selection and
  // then the double click, giving "row 1" before "double 1".
  w.doubleClick("?LIST", 1);
  w.selectTab("?CURRENTTAB", 2);
  EXPECT_EQ(w.rows("?LIST").size(), 1u);
  EXPECT_EQ(w.value("?LIST"), 1);  // the highlight stays within the new rows
  EXPECT_EQ(log, (std::vector<std::string>{"row 2", "row 1", "double 1", "tab 2"}));
  user.finish();
}

TEST_F(WindowTest, DisabledAndHiddenControlsRefuseTheUser) {
  start([&] {
    WindowDesc d("Form");
    d.add(ctl::button("?SELECT", "&Select").hide()).add(ctl::button("?DELETE", "&Delete"));
    Window w(d);
    w.open();
    w.disable("?DELETE");
    while (w.accept()) {
    }
  });
  auto w = user.waitForWindow("Form");
  // Three separate reasons to refuse: hidden in the description, disabled after opening, and no
  // such control. The script reports an unknown name as ScriptFailure, whereas Window itself
  // throws std::invalid_argument.
  EXPECT_THROW(w.press("?SELECT"), ScriptFailure);
  EXPECT_THROW(w.press("?DELETE"), ScriptFailure);
  EXPECT_THROW(w.press("?NOSUCH"), ScriptFailure);
  user.finish();
}

}  // namespace
