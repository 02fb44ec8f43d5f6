/*
 * Runs a small frame and a browse window in runtime threads and checks where toolbar presses end
 * up and when the clock changes. Both procedures append to one log, so its order shows which
 * window received each press. The clock test replaces the system clock with two local variables
 * and ticks the timer by hand.
 */
#include "runtime/ui/frame.h"

#include "runtime/core/datetime.h"
#include "runtime/ui/headless/headless.h"

#include <gtest/gtest.h>

namespace {

using namespace rt::ui;
using rt::ui::headless::HeadlessBackend;
using rt::ui::headless::ScriptedUser;

struct FrameTest : ::testing::Test {
  HeadlessBackend ui;
  ScriptedUser user{ui};
  // The test clock refers to local variables of the test that set it, so it must be removed before
  // later code asks for the time.
  void TearDown() override { rt::setTestClock(nullptr); }
};

WindowDesc frameDesc(int timer = 0) {
  WindowDesc d("MORVANE UTILITY SYSTEM", WindowKind::Frame);
  d.status({-1, 80, 120, 45}).timer(timer);
  for (int n : {nav::Top, nav::Down, nav::Insert}) d.tool(ctl::navButton(n));
  // Number 3014 lies just past the navigation range, so frameEvent() leaves this press to the
  // frame's own loop.
  d.tool(ctl::button("?BUTTON16", "Process Dict.").num(3014));
  return d;
}

// A null log means accepted events are not recorded.
void runFrame(int timer, std::vector<std::string>* log = nullptr) {
  Window w(frameDesc(timer));
  w.open();
  frameOpened(w);
  while (auto e = w.accept()) {
    if (frameEvent(w, e)) continue;
    if (log && e.kind == EventKind::Accepted) log->push_back("frame " + std::to_string(e.control));
  }
}

// A browse that records the accepted events it gets, and opens a form on
// its own thread when asked.
void browse(std::vector<std::string>& log) {
  WindowDesc d("Browse the DbFiles File");
  d.add(ctl::button("?CHANGE:3", "&Change"));
  Window w(d);
  w.open();
  while (auto e = w.accept()) {
    if (e.kind != EventKind::Accepted) continue;
    log.push_back("browse " + std::to_string(e.control));
    if (e.accepted("?CHANGE:3")) {
      // Opened on the browse's thread, so events for that thread now arrive in the inner loop
      // until the form closes.
      Window form(WindowDesc("Update the DbFiles File"));
      form.open();
      while (auto f = form.accept())
        if (f.kind == EventKind::Accepted) log.push_back("form " + std::to_string(f.control));
    }
  }
}

TEST_F(FrameTest, NavigationButtonsGoToTheActiveChild) {
  std::vector<std::string> log;
  start([&] { runFrame(0, &log); });
  auto frame = user.waitForWindow("MORVANE UTILITY SYSTEM");
  // The active thread is the frame's own, so frameEvent() swallows the press and the log stays
  // empty.
  frame.press("?TOOLBAR:DOWN");  // only the frame is open: no effect
  EXPECT_TRUE(log.empty());

  start([&] { browse(log); });
  auto b = user.waitForWindow("Browse the DbFiles File");
  frame.press("?TOOLBAR:DOWN");
  frame.press("?TOOLBAR:INSERT");
  frame.press("?BUTTON16");  // not a navigation button: the frame's own
  // Down carries number 3009 and Insert 3001; both reach the browse with their numbers unchanged.
  EXPECT_EQ(log, (std::vector<std::string>{"browse 3009", "browse 3001", "frame 3014"}));

  log.clear();
  b.press("?CHANGE:3");
  user.waitForWindow("Update the DbFiles File");
  frame.press("?TOOLBAR:TOP");  // the thread's top window gets it
  frame.activate();
  frame.press("?TOOLBAR:TOP");  // the frame itself is active: no effect
  // The Change button was given no number and got 1. The press of Top made while the frame was
  // active left no entry.
  EXPECT_EQ(log, (std::vector<std::string>{"browse 1", "form 3006"}));
  user.finish();
}

TEST_F(FrameTest, TimerPeriodRule) {
  const std::pair<int, int> cases[] = {{0, 100}, {-5, 100}, {101, 100}, {500, 100}, {1, 1}, {50, 50}, {100, 100}};
  for (auto [given, used] : cases) EXPECT_EQ(clockTimerPeriod(given), used) << given;
  start([] { runFrame(50); });
  EXPECT_EQ(user.waitForWindow("MORVANE UTILITY SYSTEM").timer(), 50);
}

TEST_F(FrameTest, ClockChangesDateOnTheFirstTickAfterMidnight) {
  int64_t day = rt::dayNumber(2026, 10, 4);  // a Sunday
  int64_t clock = rt::clockValue(23, 59, 59, 99);
  // Captures by reference, so changing day and clock below moves the time the program sees.
  rt::setTestClock([&] { return std::make_pair(day, clock); });
  start([] { runFrame(0); });
  auto frame = user.waitForWindow("MORVANE UTILITY SYSTEM");
  EXPECT_EQ(frame.timer(), 100);
  EXPECT_EQ(frame.status(3), "Sunday, October 4, 2026");
  EXPECT_EQ(frame.status(4), "11:59PM");
  day += 1;
  clock = rt::clockValue(0, 0, 0);
  EXPECT_EQ(frame.status(3), "Sunday, October 4, 2026");  // until the timer ticks
  // Only the Timer event redraws the zones, and both are redrawn together, so date and time change
  // on the same tick.
  frame.tick();
  EXPECT_EQ(frame.status(3), "Monday, October 5, 2026");
  EXPECT_EQ(frame.status(4), "12:00AM");
  user.finish();
}

}  // namespace
