// Waiting for other seats. The files keep SQLite's rollback journal (never
// WAL: commits over several files must be atomic), so a commit holds its
// files' lock alone while it writes and syncs them, and anyone who starts
// to read then meets "busy". The engine's own answer, sleeping and trying
// again, loses under load: while seats commit one after another, a reader
// that sleeps wakes up in the next commit again and again until its wait
// runs out. So every step here that meets busy waits its turn in the file's
// queue of writers (sharing.h): a read takes a reader's turn, a write
// outside a transaction a writer's turn, as a transaction does for its
// whole length; only after kLongWaitMs is the file reported locked
// (err::AccessDenied, "locked by another process"), never as a record not
// found or a damaged file.
//
//   int rc = readStep(d, stmt);                 // SQLITE_ROW, SQLITE_DONE ...
//   share::Turn t;
//   if (Status st = takeWriteTurn(d, t); !st.ok()) return report(st);
//   rc = writeStep(d, stmt);                    // holding t
#pragma once

#include "runtime/files/native/connection.h"

#include <chrono>
#include <functional>

namespace rt::native {

// How long a seat waits for the others before it reports the file locked.
// The seats ahead of it hold a file for one transaction each, well under a
// second even over several files on a slow disk, so half a minute lets a
// queue of many seats through; a program that stopped inside its
// transaction (held in a debugger, say) is reported instead of waited for
// without end.
constexpr int kLongWaitMs = 30000;

using Clock = std::chrono::steady_clock;
inline Clock::time_point longWaitFromNow() { return Clock::now() + std::chrono::milliseconds(kLongWaitMs); }
// Milliseconds left until `until`, 0 when past.
int msLeft(Clock::time_point until);

// A read: runs `step` (an engine call returning its result code) once
// without the engine's own wait, and while another seat keeps the file busy,
// waits for a reader's turn on it and runs it again. Returns the step's last
// code: SQLITE_BUSY only after kLongWaitMs.
int readAfterWaiting(NativeDb* d, const std::function<int()>& step);
template <class Step>
int readPatiently(NativeDb* d, Step&& step) {
  sqlite3* c = d->conn();
  sqlite3_busy_timeout(c, 0);
  int rc = step();
  sqlite3_busy_timeout(c, kBusyMs);
  return isBusy(rc) ? readAfterWaiting(d, step) : rc;
}

// The first step of a reading statement (bound, not yet stepped).
int readStep(NativeDb* d, sqlite3_stmt* s);

// Before a write outside a transaction: takes the file's writer turn into
// `out`, waiting behind the transactions and writes ahead of it (this
// program's read holds are let go first). Takes none while this program
// runs a transaction (the file is not in it): a turn it waited for could be
// held by a seat that waits for one of the transaction's files.
Status takeWriteTurn(NativeDb* d, share::Turn& out);

// Runs `step` again while it meets busy, until `until` (each run waits the
// engine's own busy time): for a write or a commit in the writer's turn,
// where only readers finishing their statement, or a program that takes no
// turns, can keep the file busy.
int untilNotBusy(const std::function<int()>& step, Clock::time_point until);
// The same for a statement that writes.
int writeStep(sqlite3_stmt* s, Clock::time_point until);

}  // namespace rt::native
