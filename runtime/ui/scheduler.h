// Internals shared by the runtime's window code and its backends: how
// runtime threads wait and wake, and what the scheduler can tell about them.
// Procedures use thread.h and window.h instead.
#pragma once

#include "runtime/ui/thread.h"

#include <functional>
#include <string>
#include <vector>

namespace rt::ui {
using WindowId = int;
}

namespace rt::ui::detail {

// Suspends the calling runtime thread until ready() holds; ready() is
// checked again whenever the thread is woken. Outside runtime threads it
// runs the backend's loop until then. Screen updates are flushed first.
// While the thread is being ended it throws ThreadEnd, or, when an
// exception is already unwinding the thread, returns false at once.
bool waitUntil(const std::function<bool()>& ready);
// Makes a waiting thread check its condition again soon.
void wake(ThreadId t);

// The windows each thread has open, newest last.
void windowOpened(ThreadId t, WindowId w);
void windowClosed(ThreadId t, WindowId w);
WindowId topWindow(ThreadId t);
// Ends every thread but `keep` (the frame's, when the frame closes).
void endThreadsExcept(ThreadId keep);

// A new backend took over: tasks posted to the old one are gone.
void backendChanged();

// Defined by the window code: send the coalesced screen updates; deliver an
// event to a window; the thread that opened a window.
void flushDisplays();
ThreadId threadOfWindow(WindowId w);

struct ThreadInfo {
  ThreadId id;
  std::string state;       // "waiting", "ready", "yielding", "ending", "running"
  std::vector<WindowId> windows;
};
std::vector<ThreadInfo> threads();
// True when a thread is ready to run for a reason other than having
// yielded (an event, an answer, a fresh start): there is work to settle.
bool pendingWork();
// True while some runtime thread is alive.
bool anyAlive();

}  // namespace rt::ui::detail
