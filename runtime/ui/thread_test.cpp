#include "runtime/ui/thread.h"

#include "runtime/ui/dialogs.h"
#include "runtime/ui/headless/headless.h"
#include "runtime/ui/scheduler.h"
#include "runtime/ui/window.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

using namespace rt::ui;
using rt::ui::headless::HeadlessBackend;
using rt::ui::headless::ScriptedUser;
using rt::ui::headless::ScriptFailure;

struct ThreadTest : ::testing::Test {
  HeadlessBackend ui;
  ScriptedUser user{ui};
};

// A window with a button that counts its presses in the window's text.
void counterWindow(const char* title, int* presses = nullptr) {
  WindowDesc d(title);
  d.add(ctl::button("?PING", "Ping")).add(ctl::string("?COUNT", "@n5", {}));
  Window w(d);
  w.open();
  int n = 0;
  while (auto e = w.accept())
    if (e.accepted("?PING")) {
      w.setText("?COUNT", std::to_string(++n));
      if (presses) *presses = n;
    }
}

// A command-line job scripts a form of another thread from its own
// thread: each step lets the form run by yielding.
TEST_F(ThreadTest, AJobScriptsAnotherThreadsWindowFromItsOwnThread) {
  std::string name = "          ";
  std::vector<std::string> log;
  bool done = false;
  start([&] {
    ScriptedUser job(ui);
    start([&] {
      WindowDesc d("Entry");
      d.add(ctl::entry("?NAME", "@s10", name)).add(ctl::button("?OK", "OK"));
      Window w(d);
      w.open();
      while (auto e = w.accept())
        if (e.accepted("?OK") && message("Sure?", "Question", Icon::Question, Yes | No) == Yes) break;
    });
    auto w = job.waitForWindow("Entry");
    w.type("?NAME", "Ada");
    w.press("?OK");
    log.push_back(job.message().text);
    job.answer(Yes);
    job.waitForClose("Entry");
    try {
      job.waitForWindow("Never");
    } catch (const ScriptFailure& f) {
      log.push_back(std::string(f.what()).substr(0, 47));
    }
    done = true;
  });
  user.waitUntil([&] { return done; }, "the job");
  EXPECT_EQ(name, "Ada");
  EXPECT_EQ(log, (std::vector<std::string>{"Sure?", "waiting for window \"Never\", but nothing can run"}));
  EXPECT_EQ(ui.windows().size(), 0u);
}

TEST_F(ThreadTest, ModalFormBlocksOnlyItsOwnThread) {
  std::vector<std::string> log;
  start([&] {
    WindowDesc d("Browse");
    d.add(ctl::button("?CHANGE", "&Change"));
    Window browse(d);
    browse.open();
    while (auto e = browse.accept()) {
      if (!e.accepted("?CHANGE")) continue;
      WindowDesc fd("Form");
      fd.add(ctl::button("?OK", "OK"));
      Window form(fd);
      form.open();
      while (auto f = form.accept())
        if (f.accepted("?OK")) break;
      log.push_back("form done");
    }
  });
  start([] { counterWindow("Other"); });
  auto browse = user.waitForWindow("Browse");
  auto other = user.waitForWindow("Other");
  browse.press("?CHANGE");
  auto form = user.waitForWindow("Form");
  EXPECT_THROW(browse.press("?CHANGE"), ScriptFailure);  // modal to its thread
  other.press("?PING");
  other.press("?PING");
  EXPECT_EQ(other.text("?COUNT"), "2");
  form.press("?OK");
  EXPECT_FALSE(user.isOpen("Form"));
  browse.press("?CHANGE");  // takes input again
  EXPECT_TRUE(user.isOpen("Form"));
  EXPECT_EQ(log, std::vector<std::string>{"form done"});
  user.finish();
}

// A thread that works without waiting, calling display() as it goes, lets
// the other threads' windows handle their events meanwhile; Cancel in its
// own window stops it.
TEST_F(ThreadTest, BusyThreadThatDisplaysLetsOthersRun) {
  int64_t lines = 0;
  start([&] {
    WindowDesc d("Importing");
    d.add(ctl::string("?READ", "@n9", lines)).add(ctl::button("?CANCEL", "Cancel"));
    Window w(d);
    w.open();
    while (lines < 1000000) {
      ++lines;
      w.display();
      if (w.poll().accepted("?CANCEL")) break;
    }
  });
  int presses = 0;
  start([&] { counterWindow("Other", &presses); });
  auto busy = user.waitForWindow("Importing");
  auto other = user.waitForWindow("Other");
  other.press("?PING");
  int64_t linesWhenPinged = lines;
  other.press("?PING");
  EXPECT_EQ(presses, 2);
  EXPECT_GT(lines, linesWhenPinged);  // it kept working between the presses
  // The screen shows the count as of the last yield.
  EXPECT_EQ(std::stoll(busy.text("?READ")), lines);
  busy.press("?CANCEL");
  user.waitForClose("Importing");
  EXPECT_LT(lines, 1000000);
  user.finish();
}

// An exception ends its own procedure: its windows close, the user is told,
// and the rest of the program goes on.
TEST_F(ThreadTest, ExceptionEndsOnlyItsProcedure) {
  start([] {
    Window w(WindowDesc("Faulty").timer(10));
    w.open();
    while (auto e = w.accept())
      if (e.windowEvent(EventKind::Timer)) throw std::runtime_error("record not found");
  });
  start([] { counterWindow("Other"); });
  auto faulty = user.waitForWindow("Faulty");
  auto other = user.waitForWindow("Other");
  faulty.tick();
  EXPECT_FALSE(user.isOpen("Faulty"));
  const auto& m = user.message();
  EXPECT_NE(m.text.find("record not found"), std::string::npos);
  EXPECT_EQ(m.icon, Icon::Hand);
  user.answer(Ok);
  other.press("?PING");
  EXPECT_EQ(other.text("?COUNT"), "1");
  user.finish();
}

// Two procedures each wait for an answer inside a catch block. Each must
// still see its own exception when it resumes, whatever order the answers
// come in.
TEST_F(ThreadTest, WaitingInsideCatchBlocksKeepsEachThreadsException) {
  std::vector<std::string> seen;
  auto proc = [&](std::string what) {
    return [&seen, what] {
      try {
        throw std::runtime_error(what);
      } catch (const std::runtime_error& e) {
        message(std::string("failed: ") + e.what());
        try {
          std::rethrow_exception(std::current_exception());
        } catch (const std::runtime_error& again) {
          seen.push_back(std::string(e.what()) + "/" + again.what());
        }
      }
    };
  };
  start(proc("first"));
  start(proc("second"));
  ASSERT_EQ(user.message().text, "failed: first");
  ASSERT_EQ(ui.dialogs().size(), 2u);
  user.answer(Ok);  // the first thread resumes while the second is still in its catch block
  user.answer(Ok);
  EXPECT_EQ(seen, (std::vector<std::string>{"first/first", "second/second"}));
  user.finish();
}

// Closing the frame ends the program: the other threads unwind (their
// locals' destructors run) and their windows close; the frame's thread
// can wait for that before it shuts down.
TEST_F(ThreadTest, ClosingTheFrameEndsEveryThread) {
  int unwound = 0, unwoundAtShutDown = -1;
  struct Guard {
    int* n;
    ~Guard() { ++*n; }
  };
  start([&] {
    Window frame(WindowDesc("Frame", WindowKind::Frame));
    frame.open();
    while (frame.accept()) {
    }
    endOtherThreads();
    unwoundAtShutDown = unwound;
  });
  start([&] {
    Guard g{&unwound};
    counterWindow("Browse");
  });
  start([&] {
    Guard g{&unwound};
    message("Sure?", "", Icon::Question, Yes | No);
  });
  auto frame = user.waitForWindow("Frame");
  user.waitForWindow("Browse");
  EXPECT_EQ(user.message().text, "Sure?");
  frame.close();
  user.settle();
  EXPECT_EQ(unwound, 2);
  EXPECT_EQ(unwoundAtShutDown, 2);
  EXPECT_TRUE(ui.windows().empty());
  EXPECT_FALSE(rt::ui::detail::anyAlive());
}

TEST_F(ThreadTest, ActiveThreadFollowsTheActiveWindow) {
  ThreadId a = start([] { counterWindow("A"); });
  ThreadId b = start([] { counterWindow("B"); });
  auto wa = user.waitForWindow("A");
  user.waitForWindow("B");
  EXPECT_EQ(activeThread(), b);  // the newest window comes up active
  wa.activate();
  EXPECT_EQ(activeThread(), a);
  wa.close();
  user.settle();
  EXPECT_EQ(activeThread(), b);
  user.finish();
}

// An ended thread's stack goes back clean: the frames it leaves by switching
// away for good keep their sanitizer redzones otherwise, and memory mapped
// there later (a file's mapping) is then taken for a stack and refused.
TEST_F(ThreadTest, AnEndedThreadsStackLeavesNoPoisonWhereMemoryIsMappedNext) {
#if defined(__SANITIZE_ADDRESS__)
  uintptr_t used = 0;
  run([&] {
    volatile char c = 0;
    used = reinterpret_cast<uintptr_t>(&c);
  });
  ASSERT_FALSE(rt::ui::detail::anyAlive());
  const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE)), at = used & ~(page - 1);
  int mapped = 0;
  for (uintptr_t p = at - (uintptr_t(1) << 20); p < at + (uintptr_t(1) << 20); p += page) {
    void* m = ::mmap(reinterpret_cast<void*>(p), page, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (m == MAP_FAILED) continue;  // in use again, or never the stack's
    ++mapped;
    EXPECT_EQ(__asan_region_is_poisoned(m, page), nullptr) << "at " << long(p - at) << " from the used page";
    ::munmap(m, page);
  }
  EXPECT_GT(mapped, 0) << "none of the stack's pages was free to map";
#else
  GTEST_SKIP() << "only the address sanitizer marks stacks";
#endif
}

}  // namespace
