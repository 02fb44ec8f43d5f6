// Runtime threads as fibers on the GUI thread.
//
// Only the main context (the backend's loop) resumes fibers, and a fiber
// only ever switches back to the main context, so every switch is a
// main<->fiber pair. Around each switch we
// - tell the address sanitizer which stack we move to (it would otherwise
//   take the other stack for a stack overflow), and
// - swap the C++ runtime's per-thread exception globals, so a procedure
//   that waits inside a catch block (a message box about the error it
//   caught) does not mix its caught exception with another fiber's.
#include "runtime/ui/scheduler.h"

#include "runtime/ui/backend.h"
#include "runtime/ui/dialogs.h"

#include <boost/context/fiber.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>

#include <cxxabi.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#define RT_UI_ASAN 1
#endif

namespace ctx = boost::context;

namespace rt::ui {

namespace {

#if RT_UI_ASAN
constexpr size_t kMinStack = 1024 * 1024;
#else
constexpr size_t kMinStack = 256 * 1024;
#endif

// The layout of libstdc++'s and libc++abi's per-thread exception state.
struct EhGlobals {
  void* caughtExceptions = nullptr;
  unsigned int uncaughtExceptions = 0;
};
EhGlobals* ehGlobals() { return reinterpret_cast<EhGlobals*>(abi::__cxa_get_globals()); }

enum class Ready { No, Woken, Yielded };

struct Fiber {
  ThreadId id = 0;
  std::function<void()> proc;
  ctx::fiber self;   // the fiber while it is suspended
  ctx::fiber back;   // the main context while the fiber runs
  Ready ready = Ready::No;
  bool started = false, running = false, done = false, ending = false;
  EhGlobals eh;
  const void* stackBottom = nullptr;
  size_t stackSize = 0;
  void* fakeStack = nullptr;  // ASan's fake stack of this fiber while suspended
  std::chrono::steady_clock::time_point lastSwitch;
};

// Keeps the stack bounds for the sanitizer annotations.
class RecordingStack {
 public:
  RecordingStack(size_t size, Fiber* f) : alloc_(size), f_(f) {}
  ctx::stack_context allocate() {
    auto sc = alloc_.allocate();
    f_->stackBottom = static_cast<char*>(sc.sp) - sc.size;
    f_->stackSize = sc.size;
    return sc;
  }
  // The frames a fiber leaves by switching away for good (entry's own) keep
  // their redzones poisoned; unmapping does not clear that, so memory mapped
  // later at these addresses (a file's mapping) would read as a stack.
  void deallocate(ctx::stack_context& sc) noexcept {
#if RT_UI_ASAN
    __asan_unpoison_memory_region(static_cast<char*>(sc.sp) - sc.size, sc.size);
#endif
    alloc_.deallocate(sc);
  }

 private:
  ctx::protected_fixedsize_stack alloc_;
  Fiber* f_;
};

struct Scheduler {
  std::map<ThreadId, std::unique_ptr<Fiber>> fibers;
  std::map<ThreadId, std::vector<WindowId>> stacks;
  std::deque<ThreadId> readyQueue;
  Fiber* current = nullptr;
  ThreadId nextId = 1;
  bool pumpPosted = false;
  std::chrono::microseconds yieldInterval{20000};
  const void* mainBottom = nullptr;
  size_t mainSize = 0;
  std::vector<ThreadId> endWaiters;  // in endOtherThreads(): woken as threads end
};

Scheduler& S() {
  // Never destroyed: fibers still suspended at exit keep their stacks
  // rather than being unwound from a static destructor.
  static Scheduler* s = new Scheduler;
  return *s;
}

Fiber* find(ThreadId id) {
  auto it = S().fibers.find(id);
  return it == S().fibers.end() ? nullptr : it->second.get();
}

void schedulePump();

void markReady(Fiber& f, Ready why) {
  if (f.done) return;
  if (f.ready == Ready::No) {
    f.ready = why;
    S().readyQueue.push_back(f.id);
    schedulePump();
  } else if (why == Ready::Woken) {
    f.ready = Ready::Woken;
  }
}

void finishProc(Fiber& f, const std::string& failure) {
  if (!failure.empty()) {
    std::cerr << "runtime thread " << f.id << " ended by an error: " << failure << "\n";
    if (backend()) {
      try {
        message("The procedure was ended by an error.|" + failure, "Error", Icon::Hand);
      } catch (...) {
      }
    }
  }
}

ctx::fiber entry(Fiber& f, ctx::fiber&& back) {
  f.back = std::move(back);
#if RT_UI_ASAN
  __sanitizer_finish_switch_fiber(nullptr, &S().mainBottom, &S().mainSize);
#endif
  std::string failure;
  if (!f.ending) {
    try {
      f.proc();
    } catch (const ctx::detail::forced_unwind&) {
      throw;
    } catch (const ThreadEnd&) {
    } catch (const std::exception& e) {
      failure = e.what();
      if (failure.empty()) failure = "unknown error";
    } catch (...) {
      failure = "unknown error";
    }
  }
  // Outside the catch blocks: the report waits for the user.
  if (!failure.empty() && !f.ending) finishProc(f, failure);
  f.proc = nullptr;
  f.done = true;
#if RT_UI_ASAN
  __sanitizer_start_switch_fiber(nullptr, S().mainBottom, S().mainSize);
#endif
  return std::move(f.back);
}

void resume(Fiber& f) {
  auto& s = S();
  s.current = &f;
  f.running = true;
  f.lastSwitch = std::chrono::steady_clock::now();
  EhGlobals* g = ehGlobals();
  EhGlobals mainEh = *g;
  *g = f.eh;
#if RT_UI_ASAN
  void* fake = nullptr;
  __sanitizer_start_switch_fiber(&fake, f.stackBottom, f.stackSize);
#endif
  f.self = std::move(f.self).resume();
#if RT_UI_ASAN
  __sanitizer_finish_switch_fiber(fake, nullptr, nullptr);
#endif
  f.eh = *g;
  *g = mainEh;
  f.running = false;
  s.current = nullptr;
}

// From inside a fiber: back to the main context until resumed.
void suspend() {
  Fiber& f = *S().current;
#if RT_UI_ASAN
  __sanitizer_start_switch_fiber(&f.fakeStack, S().mainBottom, S().mainSize);
#endif
  f.back = std::move(f.back).resume();
#if RT_UI_ASAN
  __sanitizer_finish_switch_fiber(f.fakeStack, &S().mainBottom, &S().mainSize);
#endif
}

void reap(ThreadId id) {
  auto& s = S();
  auto it = s.fibers.find(id);
  if (it != s.fibers.end() && it->second->done && !it->second->running) s.fibers.erase(it);
}

void pump() {
  auto& s = S();
  s.pumpPosted = false;
  // One round: every thread ready now runs once; threads readied meanwhile
  // wait for the next round, so the backend handles its input in between.
  size_t n = s.readyQueue.size();
  for (size_t i = 0; i < n && !s.readyQueue.empty(); ++i) {
    ThreadId id = s.readyQueue.front();
    s.readyQueue.pop_front();
    Fiber* f = find(id);
    if (!f || f->done) continue;
    f->ready = Ready::No;
    resume(*f);
    if (f->done) {
      reap(id);
      for (ThreadId w : s.endWaiters) detail::wake(w);
    }
  }
  if (!s.readyQueue.empty()) schedulePump();
}

void schedulePump() {
  auto& s = S();
  if (s.pumpPosted) return;
  Backend* b = backend();
  if (!b) throw std::logic_error("runtime threads need a backend (setBackend)");
  s.pumpPosted = true;
  b->post(pump);
}

// At a wait point of a thread being ended.
bool endingCheck(Fiber& f) {
  if (!f.ending) return true;
  if (std::uncaught_exceptions() > 0) return false;
  throw ThreadEnd{};
}

}  // namespace

ThreadId start(std::function<void()> proc, size_t stackBytes) {
  auto& s = S();
  auto f = std::make_unique<Fiber>();
  f->id = s.nextId++;
  f->proc = std::move(proc);
  Fiber* raw = f.get();
  size_t size = std::max(stackBytes, kMinStack);
  f->self = ctx::fiber(std::allocator_arg, RecordingStack(size, raw),
                       [raw](ctx::fiber&& back) { return entry(*raw, std::move(back)); });
  s.fibers[raw->id] = std::move(f);
  markReady(*raw, Ready::Woken);
  return raw->id;
}

bool post(ThreadId thread, Event e) {
  WindowId w = detail::topWindow(thread);
  if (w == 0) return false;
  deliver(w, std::move(e));
  return true;
}

ThreadId thisThread() { return S().current ? S().current->id : 0; }

bool alive(ThreadId thread) {
  Fiber* f = find(thread);
  return f && !f->done;
}

int run(std::function<void()> main, size_t stackBytes) {
  Backend* b = backend();
  if (!b) throw std::logic_error("run() needs a backend (setBackend)");
  ThreadId first = start(std::move(main), stackBytes);
  b->runLoop([first] { return !alive(first); });
  endAllThreads();
  return 0;
}

void endAllThreads() {
  detail::endThreadsExcept(0);
  if (S().current || !backend()) return;
  backend()->runLoop([] { return !detail::anyAlive(); });
}

void endOtherThreads() {
  auto& s = S();
  const ThreadId self = thisThread();
  if (!self) return endAllThreads();
  detail::endThreadsExcept(self);
  s.endWaiters.push_back(self);
  struct Leave {
    ThreadId self;
    ~Leave() { std::erase(S().endWaiters, self); }
  } leave{self};
  detail::waitUntil([self] {
    for (auto& [id, f] : S().fibers)
      if (id != self && !f->done) return false;
    return true;
  });
}

void yieldNow() {
  auto& s = S();
  if (!s.current) return;
  Fiber& f = *s.current;
  if (!endingCheck(f)) return;
  detail::flushDisplays();
  markReady(f, Ready::Yielded);
  suspend();
  endingCheck(f);
}

void yieldIfDue() {
  auto& s = S();
  if (!s.current) return;
  if (std::chrono::steady_clock::now() - s.current->lastSwitch >= s.yieldInterval) yieldNow();
}

void setYieldInterval(std::chrono::microseconds interval) { S().yieldInterval = interval; }

// Not inlined, so the frame measured is this call's, just below the caller's.
__attribute__((noinline)) StackRoom stackRoom() {
  const Fiber* f = S().current;
  if (!f || !f->stackBottom) return {SIZE_MAX, SIZE_MAX};
  auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  auto bottom = reinterpret_cast<uintptr_t>(f->stackBottom) + ctx::stack_traits::page_size();
  return {here > bottom ? here - bottom : 0, f->stackSize};
}

namespace {
std::vector<std::function<void()>>& waitHooks() {
  static auto* hooks = new std::vector<std::function<void()>>;
  return *hooks;
}
void beforeWaiting() {
  for (auto& h : waitHooks()) h();
}
}  // namespace

void onWaitForUser(std::function<void()> hook) { waitHooks().push_back(std::move(hook)); }

namespace detail {

bool waitUntil(const std::function<bool()>& ready) {
  auto& s = S();
  if (!s.current) {
    flushDisplays();
    if (ready()) return true;
    Backend* b = backend();
    if (!b) throw std::logic_error("waiting for the user needs a backend (setBackend)");
    beforeWaiting();
    b->runLoop(ready);
    return true;
  }
  Fiber& f = *s.current;
  for (;;) {
    if (!endingCheck(f)) return false;
    if (ready()) return true;
    flushDisplays();
    beforeWaiting();
    suspend();
  }
}

void backendChanged() {
  auto& s = S();
  s.pumpPosted = false;
  if (!s.readyQueue.empty() && backend()) schedulePump();
}

void wake(ThreadId t) {
  if (Fiber* f = find(t)) markReady(*f, Ready::Woken);
}

void windowOpened(ThreadId t, WindowId w) { S().stacks[t].push_back(w); }

void windowClosed(ThreadId t, WindowId w) {
  auto& s = S();
  auto it = s.stacks.find(t);
  if (it == s.stacks.end()) return;
  auto& v = it->second;
  v.erase(std::remove(v.begin(), v.end(), w), v.end());
  if (v.empty()) s.stacks.erase(it);
  // The window below may have events that arrived meanwhile.
  wake(t);
}

WindowId topWindow(ThreadId t) {
  auto it = S().stacks.find(t);
  return it == S().stacks.end() || it->second.empty() ? 0 : it->second.back();
}

void endThreadsExcept(ThreadId keep) {
  for (auto& [id, f] : S().fibers) {
    if (id == keep || f->done) continue;
    f->ending = true;
    markReady(*f, Ready::Woken);
  }
}

std::vector<ThreadInfo> threads() {
  std::vector<ThreadInfo> out;
  for (auto& [id, f] : S().fibers) {
    if (f->done) continue;
    ThreadInfo i;
    i.id = id;
    i.state = f->running ? "running"
              : f->ending ? "ending"
              : f->ready == Ready::Yielded ? "yielding"
              : f->ready == Ready::Woken ? "ready"
                                         : "waiting";
    auto st = S().stacks.find(id);
    if (st != S().stacks.end()) i.windows = st->second;
    out.push_back(std::move(i));
  }
  return out;
}

bool pendingWork() {
  for (auto& [id, f] : S().fibers)
    if (!f->done && f->ready == Ready::Woken) return true;
  return false;
}

bool anyAlive() {
  for (auto& [id, f] : S().fibers)
    if (!f->done) return true;
  return false;
}

}  // namespace detail

}  // namespace rt::ui
