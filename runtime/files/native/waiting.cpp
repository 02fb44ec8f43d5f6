#include "runtime/files/native/waiting.h"

#include "runtime/files/native/snapshot.h"
#include "runtime/files/native/transaction.h"

#include <algorithm>
#include <thread>

namespace rt::native {

namespace {

// Between tries of a step that met busy at once, without the engine's wait
// (a lock it cannot wait for): as often as the turn's own poll.
constexpr auto kRetryPause = std::chrono::milliseconds(1);

}  // namespace

int msLeft(Clock::time_point until) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
  return int(std::max<int64_t>(0, left));
}

int readAfterWaiting(NativeDb* d, const std::function<int()>& step) {
  auto until = longWaitFromNow();
  for (bool released = false;;) {
    share::Turn turn;
    std::string detail;
    // With a transaction of this program running, a turn could be held by a
    // seat that waits for one of its files: the step is only tried again.
    const bool inLine = !currentTx();
    if (!inLine || share::takeTurn(d->pin, 0, turn, detail, share::TurnFor::Reading)) {
      // The seat this one waits for may be about to commit a file this
      // program holds a read on: those holds go first.
      if (!released) releaseAllHolds();
      released = true;
      if (inLine && share::takeTurn(d->pin, msLeft(until), turn, detail, share::TurnFor::Reading))
        return SQLITE_BUSY;
    }
    int rc = step();
    if (!isBusy(rc) || Clock::now() >= until) return rc;
    turn.release();
    std::this_thread::sleep_for(kRetryPause);
  }
}

int readStep(NativeDb* d, sqlite3_stmt* s) {
  sqlite3* c = d->conn();
  sqlite3_busy_timeout(c, 0);
  int rc = sqlite3_step(s);
  sqlite3_busy_timeout(c, kBusyMs);
  if (!isBusy(rc)) return rc;
  return readAfterWaiting(d, [s] {
    sqlite3_reset(s);
    return sqlite3_step(s);
  });
}

Status takeWriteTurn(NativeDb* d, share::Turn& out) {
  if (currentTx() || sqlite3_db_readonly(d->db, "main") == 1) return {};
  std::string detail;
  if (share::takeTurn(d->pin, 0, out, detail) == 0) return {};
  // The writer ahead may be about to commit a file this program reads.
  releaseAllHolds();
  if (int code = share::takeTurn(d->pin, kLongWaitMs, out, detail)) return Status::fail(code, detail);
  return {};
}

int untilNotBusy(const std::function<int()>& step, Clock::time_point until) {
  for (;;) {
    auto started = Clock::now();
    int rc = step();
    if (!isBusy(rc) || Clock::now() >= until) return rc;
    if (Clock::now() - started < kRetryPause) std::this_thread::sleep_for(kRetryPause);
  }
}

int writeStep(sqlite3_stmt* s, Clock::time_point until) {
  int rc = sqlite3_step(s);
  if (!isBusy(rc)) return rc;
  // A write outside a transaction that met busy was rolled back whole by the
  // engine: running it again writes it once.
  return untilNotBusy(
      [s] {
        sqlite3_reset(s);
        return sqlite3_step(s);
      },
      until);
}

}  // namespace rt::native
