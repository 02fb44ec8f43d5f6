#include "runtime/files/native/snapshot.h"

#include "runtime/files/file.h"
#include "runtime/files/native/transaction.h"
#include "runtime/files/native/waiting.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace rt {

namespace native {

namespace {

struct Snapshot {
  struct Member {
    NativeDb* d;
    share::Lock lock;  // read-only, denying nothing: as a reader's open
    bool held = false;
  };
  std::vector<Member> members;
};
Snapshot* g_snap = nullptr;

bool holding(const NativeDb* d) { return d->holder && sqlite3_stmt_busy(d->holder); }

Snapshot::Member* snapshotMember(const NativeDb* d) {
  if (!g_snap || !d->inSnapshot) return nullptr;
  for (auto& m : g_snap->members)
    if (m.d == d) return &m;
  return nullptr;
}

void letGoOfMembers(Snapshot& s) {
  for (auto& m : s.members)
    if (m.held) {
      m.held = false;
      maybeLetGo(m.d);
    }
}

// Takes the job snapshot's holds on all its members at one moment: on a busy
// member all are let go, so a writer committing over several files is never
// held up by half of them, and taken again in a reader's turn on every
// member (in the order of their disk files, as transactions take theirs).
// Reports the files locked after kLongWaitMs.
Status holdSnapshot(Snapshot& s) {
  auto until = longWaitFromNow();
  for (bool inLine = false;; inLine = true) {
    letGoOfMembers(s);
    std::vector<share::Turn> turns;
    if (inLine && !currentTx()) {
      releaseAllHolds();
      std::vector<NativeDb*> order;
      for (auto& m : s.members) order.push_back(m.d);
      std::sort(order.begin(), order.end(), [](const NativeDb* a, const NativeDb* b) { return a->key < b->key; });
      for (NativeDb* d : order) {
        std::string detail;
        if (share::takeTurn(d->pin, msLeft(until), turns.emplace_back(), detail, share::TurnFor::Reading))
          return Status::fail(err::AccessDenied, detail);
      }
    }
    int rc = SQLITE_OK;
    for (auto& m : s.members) {
      // The first round does not wait: a busy member sends it in line.
      if (!inLine) sqlite3_busy_timeout(m.d->db, 0);
      rc = takeHold(m.d);
      if (!inLine) sqlite3_busy_timeout(m.d->db, kBusyMs);
      if (rc != SQLITE_OK) break;
      m.held = true;
    }
    if (rc == SQLITE_OK) return {};
    letGoOfMembers(s);
    if (!isBusy(rc)) return Status::fail(err::AccessDenied, sqlite3_errstr(rc));
    if (Clock::now() >= until) return Status::fail(err::AccessDenied, "locked by another process");
    if (inLine) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Lets go of a job snapshot and its members.
void dissolve(Snapshot* s) {
  if (g_snap == s) g_snap = nullptr;
  for (auto& m : s->members) {
    m.d->inSnapshot = false;
    maybeLetGo(m.d);
    m.lock.release();
    releaseDb(m.d);
  }
  delete s;
}

// A file to be replaced or moved that only the job snapshot has open leaves
// the snapshot.
void leaveSnapshot(NativeDb* d) {
  if (!snapshotMember(d)) return;
  auto& ms = g_snap->members;
  for (auto it = ms.begin(); it != ms.end(); ++it)
    if (it->d == d) {
      it->held = false;
      d->inSnapshot = false;
      maybeLetGo(d);
      it->lock.release();
      ms.erase(it);
      releaseDb(d);
      return;
    }
}

}  // namespace

int takeHold(NativeDb* d) {
  if (holding(d)) return SQLITE_OK;
  int rc = SQLITE_OK;
  if (!d->holder)
    rc = sqlite3_prepare_v3(d->db, "SELECT 1 FROM sqlite_schema", -1, SQLITE_PREPARE_PERSISTENT, &d->holder, nullptr);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(d->holder);
  if (rc == SQLITE_ROW) return SQLITE_OK;
  sqlite3_reset(d->holder);
  return rc == SQLITE_DONE ? SQLITE_CORRUPT : rc;
}

void maybeLetGo(NativeDb* d) {
  const Snapshot::Member* m = snapshotMember(d);
  if (d->passHolds == 0 && !(m && m->held) && d->holder) sqlite3_reset(d->holder);
}

void dropPassHolds(NativeDb* d) {
  if (d->passHolds == 0) return;
  d->passHolds = 0;
  ++d->passEpoch;
  maybeLetGo(d);
}

void releaseForWrite(NativeDb* d) {
  if (Snapshot::Member* m = snapshotMember(d)) m->held = false;
  d->passHolds = 0;
  ++d->passEpoch;
  maybeLetGo(d);
}

Status readyToRead(NativeDb* d) {
  const Snapshot::Member* m = snapshotMember(d);
  if (!m || m->held || currentTx()) return {};
  return holdSnapshot(*g_snap);
}

void releaseAllHolds() {
  for (auto& [key, d] : openDbs()) releaseForWrite(d);
}

bool openHere(const struct stat& st) {
  DbKey key{st.st_dev, st.st_ino};
  NativeDb* d = findDb(key);
  if (d && d->users == 1 && d->inSnapshot) leaveSnapshot(d);
  closeIfIdle(key);
  return findDb(key) != nullptr;
}

}  // namespace native

using namespace native;

void releaseReadPasses() {
  for (auto& [key, d] : openDbs()) dropPassHolds(d);
}

ReadSnapshot::ReadSnapshot(const std::vector<std::string>& paths) {
  if (g_snap) {
    setError(err::AccessDenied, "a read snapshot is already taken");
    return;
  }
  auto* s = new Snapshot;
  for (const auto& path : paths) {
    struct stat st {};
    share::Lock lock;
    std::string detail;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (share::acquire(path, ReadOnlyDenyNone, lock, detail) || ::fstat(lock.fd(), &st) != 0) continue;
    NativeDb* d = nullptr;
    if (!useDb(path, lock, st, d).ok()) continue;  // not a native file: its own open says so
    if (d->inSnapshot) {                            // named twice
      releaseDb(d);
      continue;
    }
    d->inSnapshot = true;
    s->members.push_back({d, std::move(lock)});
  }
  g_snap = s;
  Status held = holdSnapshot(*s);
  if (!held.ok()) {
    dissolve(s);
    setError(held);
    return;
  }
  state_ = s;
  clearError();
}

ReadSnapshot::~ReadSnapshot() {
  if (state_) dissolve(static_cast<Snapshot*>(state_));
}

}  // namespace rt
