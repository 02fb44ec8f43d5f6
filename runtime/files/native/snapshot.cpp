#include "runtime/files/native/snapshot.h"

#include "runtime/files/file.h"
#include "runtime/files/native/transaction.h"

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
// member all are let go and taken again, so a writer committing over several
// files is never held up by half of them. Fails after kBusyMs.
Status holdSnapshot(Snapshot& s) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyMs);
  Status failed;
  for (int round = 0;; ++round) {
    letGoOfMembers(s);
    int rc = SQLITE_OK;
    for (auto& m : s.members) {
      rc = takeHold(m.d, false);
      if (rc != SQLITE_OK) break;
      m.held = true;
    }
    if (rc == SQLITE_OK) return {};
    if (!isBusy(rc)) {
      failed = Status::fail(err::AccessDenied, sqlite3_errstr(rc));
      break;
    }
    if (std::chrono::steady_clock::now() >= until) {
      failed = Status::fail(err::AccessDenied, "locked by another process");
      break;
    }
    // A commit is mostly over within a millisecond or two: the first retries
    // come soon, later ones every 20 ms, so that a long commit is not polled
    // hundreds of times a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(1 + round, 20)));
  }
  letGoOfMembers(s);
  return failed;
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

int takeHold(NativeDb* d, bool wait) {
  if (holding(d)) return SQLITE_OK;
  int rc = SQLITE_OK;
  if (!d->holder)
    rc = sqlite3_prepare_v3(d->db, "SELECT 1 FROM sqlite_schema", -1, SQLITE_PREPARE_PERSISTENT, &d->holder, nullptr);
  if (rc != SQLITE_OK) return rc;
  if (!wait) sqlite3_busy_timeout(d->db, 0);
  rc = sqlite3_step(d->holder);
  if (!wait) sqlite3_busy_timeout(d->db, kBusyMs);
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
