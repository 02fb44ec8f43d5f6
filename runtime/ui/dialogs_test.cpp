/*
 * Drives the dialog functions through the headless backend, with a scripted user answering on one
 * side and program code running in runtime threads on the other. A test starts a procedure,
 * inspects the request waiting at the head of the dialog queue, answers it, and then checks what
 * the procedure got back. The console test replaces the scripted user by a policy, and the last
 * test covers the global request variable.
 */
#include "runtime/ui/dialogs.h"

#include "runtime/ui/headless/headless.h"
#include "runtime/ui/request.h"
#include "runtime/ui/window.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace rt::ui;
using rt::ui::headless::HeadlessBackend;
using rt::ui::headless::ScriptedUser;
using rt::ui::headless::ScriptFailure;

// The user keeps a reference to the backend, so the backend must be declared first; it is then
// also destroyed last.
struct DialogTest : ::testing::Test {
  HeadlessBackend ui;
  ScriptedUser user{ui};
};

TEST_F(DialogTest, MessageBoxReturnsTheButtonPressed) {
  struct Case {
    unsigned buttons;
    Button def;
    Button expectedDefault;
    Button press;
  };
  const Case cases[] = {
      {Ok, NoButton, Ok, Ok},
      {Yes | No, No, No, Yes},
      {Yes | No, No, No, No},
      {Yes | No | Cancel, NoButton, Yes, Cancel},   // no default given: the first offered
      {Abort | Retry | Ignore, Retry, Retry, Abort},
      {Abort | Retry | Ignore, Retry, Retry, Retry},
      {Abort | Retry | Ignore, Retry, Retry, Ignore},
      {Ok | Cancel, Yes, Ok, Cancel},               // a default not offered falls back
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(buttonName(c.press)) + " of " + std::to_string(c.buttons));
    Button got = NoButton;
    // The lambda's thread stops inside message(), so got is still NoButton here and changes only
    // once user.answer() has let the thread go on.
    start([&] { got = message("Delete this record?|It cannot be undone.", "Confirm", Icon::Exclamation, c.buttons, c.def); });
    const MessageRequest& m = user.message();
    EXPECT_EQ(m.lines(), (std::vector<std::string>{"Delete this record?", "It cannot be undone."}));
    EXPECT_EQ(m.caption, "Confirm");
    EXPECT_EQ(m.icon, Icon::Exclamation);
    EXPECT_EQ(m.buttons, c.buttons);
    EXPECT_EQ(m.defaultButton, c.expectedDefault);
    user.answer(c.press);
    EXPECT_EQ(got, c.press);
  }
  start([] { message("Saved."); });
  // The offer is checked before the dialog leaves the queue, so the box is still waiting
  // afterwards and the Ok below can answer it.
  EXPECT_THROW(user.answer(Yes), ScriptFailure);  // a button the box does not offer
  user.answer(Ok);
}

TEST_F(DialogTest, FileDialogStartsFromTheValueAndCancelLeavesItUnchanged) {
  rt::String<80> path("C:\\DICT\\OLD.TXD");
  std::vector<bool> results;
  // The second call is reached only after the first is cancelled, so one thread shows both
  // outcomes in turn on the same value.
  start([&] {
    results.push_back(openFile("Select TXD file", "*.txd", path));
    results.push_back(openFile("Select TXD file", "*.txd", path));
  });
  // Refers to the request inside the queue, so it has to be read before cancelFileDialog() removes
  // that entry.
  const auto& r = user.fileDialog();
  EXPECT_EQ(r.title, "Select TXD file");
  EXPECT_EQ(r.patterns, "*.txd");
  EXPECT_EQ(r.startIn, "C:\\DICT\\OLD.TXD");
  EXPECT_FALSE(r.save);
  user.cancelFileDialog();
  EXPECT_EQ(path.str(), "C:\\DICT\\OLD.TXD");
  user.chooseFile("/data/INVOICE.TXD");
  EXPECT_EQ(path.str(), "/data/INVOICE.TXD");
  EXPECT_EQ(results, (std::vector<bool>{false, true}));
  user.finish();
}

TEST_F(DialogTest, FontPrinterPopupAndClipboard) {
  Font font{"Arial", 10};
  // The starting values are the opposite of the expected results, so a call that never stored its
  // result would show.
  bool fontOk = false, printerOk = true;
  int chosen = -1;
  std::string pasted;
  start([&] {
    fontOk = chooseFont(font, "Report font");
    printerOk = printerSetup();
    chosen = popup("Insert|Change|Delete|-|&Expand All|Co&ntract All");
    setClipboard("REPORT1.MVN");
    pasted = clipboard();
  });
  EXPECT_EQ(user.fontDialog().font.typeface, "Arial");
  user.chooseFont(Font{"Courier New", 12, 255, 700});
  user.answerPrinterSetup(false);
  // Six entries because the separator is counted here. The answer 5 below skips it: Insert 1,
  // Change 2, Delete 3, Expand All 4, Contract All 5.
  EXPECT_EQ(user.popupMenu().size(), 6u);
  user.choosePopup(5);
  EXPECT_TRUE(fontOk);
  EXPECT_EQ(font, (Font{"Courier New", 12, 255, 700}));
  EXPECT_FALSE(printerOk);
  EXPECT_EQ(chosen, 5);
  EXPECT_EQ(pasted, "REPORT1.MVN");
  user.finish();
}

// What a script reports when the program does not do what it expects.
TEST_F(DialogTest, ScriptFailuresReportWhatIsOnScreen) {
  start([] {
    WindowDesc d("Get The Morvane Dictionary");
    d.add(ctl::button("?OKBUTTON", "Next"));
    Window w(d);
    w.open();
    while (auto e = w.accept())
      if (e.accepted("?OKBUTTON")) message("File not found|C:\\X.TXD", "", Icon::Hand);
  });
  // Bounds how long the wait for a missing window may run before it is reported as a failure.
  user.stepLimit = 10000;
  auto w = user.waitForWindow("Get The Morvane Dictionary");
  try {
    user.waitForWindow("Enter Dictionary Path and File ID");
    FAIL() << "waiting for a window that never opens must fail";
  } catch (const ScriptFailure& f) {
    std::string s = f.what();
    EXPECT_NE(s.find("\"Enter Dictionary Path and File ID\""), std::string::npos) << s;
    EXPECT_NE(s.find("\"Get The Morvane Dictionary\""), std::string::npos) << s;
    EXPECT_NE(s.find("?OKBUTTON"), std::string::npos) << s;
  }
  w.press("?OKBUTTON");
  try {
    // The window never comes because the program stands in message(); the failure text carries the
    // screen report, which lists the waiting dialog.
    user.waitForWindow("Enter Dictionary Path and File ID");
    FAIL() << "an unexpected message box must fail the wait";
  } catch (const ScriptFailure& f) {
    std::string s = f.what();
    EXPECT_NE(s.find("message box of thread"), std::string::npos) << s;
    EXPECT_NE(s.find("File not found|C:\\X.TXD"), std::string::npos) << s;
  }
  EXPECT_THROW(w.press("?OKBUTTON"), ScriptFailure);  // its thread waits for the answer
  // finish() fails before it ends any thread, so the box survives and can be answered next.
  EXPECT_THROW(user.finish(), ScriptFailure);         // unanswered at the end
  user.answer(Ok, "File not found");
  user.finish();
}

// Command-line jobs: message boxes go to the console, one line per "|",
// and a policy answers them; run() returns when the procedure ends.
TEST(ConsoleTest, MessagesArePrintedAndAnsweredByPolicy) {
  HeadlessBackend ui;
  std::ostringstream out;
  std::vector<std::string> asked;
  // The first member answers message boxes, the second file dialogs. With no file policy,
  // openFile() behaves as if cancelled, so picked becomes false and path keeps its text.
  ui.answerOnConsole({[&](const MessageRequest& m) {
                        asked.push_back(m.text);
                        return m.buttons & Yes ? Yes : Ok;
                      },
                      nullptr},
                     out);
  Button second = NoButton;
  rt::String<20> path("unchanged");
  bool picked = true;
  EXPECT_EQ(run([&] {
              message("Import complete.|1200 lines read.");
              second = message("Create the DDF files?", "", Icon::Question, Yes | No, No);
              picked = openFile("Select TXD file", "*.txd", path);
            }),
            0);
  EXPECT_EQ(out.str(), "Import complete.\n1200 lines read.\nCreate the DDF files?\n");
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(second, Yes);
  EXPECT_FALSE(picked);
  EXPECT_EQ(path.str(), "unchanged");
}

// Taking the request also resets the global to None, so a later call cannot see it a second time.
TEST(RequestTest, TheCalledProcedureTakesTheRequest) {
  rt::globalRequest = rt::Request::Change;
  EXPECT_EQ(rt::takeRequest(), rt::Request::Change);
  EXPECT_EQ(rt::globalRequest, rt::Request::None);
}

}  // namespace
