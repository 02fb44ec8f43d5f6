// Runtime threads: each procedure runs on a fiber of its own, all on the
// GUI thread, so procedural code can wait in accept() while other windows
// stay live.
//
// A fiber gets a real stack of at least 256 KiB (1 MiB under the address
// sanitizer) whatever size its starter asks for: the sizes the programs ask
// for (25000, 50000 bytes) were enough for the old runtime but not for ours,
// with ASan's larger frames and the toolkit's deep call chains.
#pragma once

#include "runtime/ui/event.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace rt::ui {

using ThreadId = int;  // 0: none (or outside any runtime thread)

// Starts proc on a new runtime thread and returns at once; the thread first
// runs when the calling thread next waits or yields. An exception escaping
// proc ends that thread only; it is reported (stderr and a message box with
// the Hand icon) and its windows are closed.
ThreadId start(std::function<void()> proc, size_t stackBytes = 0);

// Delivers an event to the top window of a thread (the one its procedure is
// accepting on). False when the thread has no open window.
bool post(ThreadId thread, Event e);

// The thread whose window is active; 0 when none is.
ThreadId activeThread();
// The calling runtime thread; 0 outside runtime threads.
ThreadId thisThread();
bool alive(ThreadId thread);

// Runs a program: main on the first runtime thread, then the backend's loop
// until main has returned and every other thread has ended. Closing the
// frame window ends the other threads. Returns 0.
int run(std::function<void()> main, size_t stackBytes = 0);

// Ends every runtime thread: each is resumed with its waits throwing
// ThreadEnd, so its stack unwinds and its windows close. Used when the
// frame closes and by test fixtures.
void endAllThreads();

// From a runtime thread: ends every other runtime thread and waits until
// each has unwound (its windows closed, its files let go), so a program's
// shut-down closes its files after, not under, the windows still open when
// its frame closed. Outside runtime threads it is endAllThreads().
void endOtherThreads();

// Thrown at a thread's wait points while the thread is being ended. Do not
// swallow it (catch (...) must rethrow).
struct ThreadEnd {};

// Long-running work: lets the backend and the other threads run when
// yieldInterval has passed since this thread last waited or yielded.
// display() and progress updates call it. Outside runtime threads it does
// nothing.
void yieldIfDue();
void yieldNow();
// 20 ms by default; 0 yields at every call (deterministic tests).
void setYieldInterval(std::chrono::microseconds interval);

// The calling runtime thread's stack: the bytes still free below the
// caller's frame (its guard page not counted) and the stack's whole size.
// An interpreter of nested statements stops before it runs out. Outside
// runtime threads both are SIZE_MAX: the process's own stack is not
// measured.
struct StackRoom {
  size_t left, size;
};
StackRoom stackRoom();

// Runs `hook` each time a runtime thread (or the program outside one) is
// about to wait for the user or another thread, not at yields: what must not
// be held across such a wait (a file's read snapshot) is let go there.
void onWaitForUser(std::function<void()> hook);

}  // namespace rt::ui
