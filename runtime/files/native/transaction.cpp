#include "runtime/files/native/transaction.h"

#include "runtime/files/driver.h"
#include "runtime/files/native/file.h"
#include "runtime/files/native/snapshot.h"
#include "runtime/files/native/waiting.h"

#include <algorithm>
#include <chrono>

namespace rt {

namespace native {

namespace {

Tx* g_tx = nullptr;

const char* kNotPlayedBack = "; a journal is left for the next open to play back";

// Ends the transaction: detaches the attached files and lets go of all;
// after a failure each file is settled first. False when one could not be.
bool finishTx(bool failed = false) {
  Tx* t = std::exchange(g_tx, nullptr);
  for (size_t i = t->members.size(); i-- > 0;) {
    NativeDb* d = t->members[i];
    ++d->changes;
    if (d->host) {
      d->routed.reset();
      exec(t->host->db, "DETACH DATABASE " + sqlName(d->alias));
      d->host = nullptr;
    }
  }
  bool settled = true;
  for (NativeDb* d : t->members) {
    if (failed) settled = settle(d) && settled;
    releaseDb(d);
  }
  delete t;
  return settled;
}

// Attaches the other members to the host's connection, each under an alias
// of its own; then every statement of theirs runs there.
Status attachMembers(Tx& t) {
  for (size_t i = 1; i < t.members.size(); ++i) {
    NativeDb* d = t.members[i];
    std::string alias = "tx" + std::to_string(i);
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(t.host->db, ("ATTACH DATABASE ?1 AS " + sqlName(alias)).c_str(), -1, &s, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_bind_text(s, 1, sqlite3_db_filename(d->db, "main"), -1, SQLITE_TRANSIENT);
      rc = sqlite3_step(s);
      rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_OK) {
      Status st = sqlStatus(t.host->db, rc);
      // Past the engine's limit of attached files.
      if ((rc & 0xFF) == SQLITE_ERROR) st.code = err::TooManyOpenFiles;
      return st;
    }
    d->alias = alias;
    d->host = t.host;
    d->routed = std::make_unique<Statements>(t.host->db, alias, d->stored);
  }
  return {};
}

// Takes the writer's turn of every member, in the order of their disk files.
// Before it waits, this program lets go of its read holds: the writer it
// waits for may be about to commit a file this program is reading.
Status takeTurns(Tx& t) {
  std::vector<NativeDb*> order = t.members;
  std::sort(order.begin(), order.end(), [](const NativeDb* a, const NativeDb* b) { return a->key < b->key; });
  auto until = longWaitFromNow();
  bool waited = false;
  for (NativeDb* d : order) {
    if (sqlite3_db_readonly(d->db, "main") == 1) continue;  // it cannot be written here: nothing to wait for
    share::Turn turn;
    std::string detail;
    int code = share::takeTurn(d->pin, 0, turn, detail);
    if (code) {
      if (!waited) releaseAllHolds();
      waited = true;
      code = share::takeTurn(d->pin, msLeft(until), turn, detail);
    }
    if (code) return Status::fail(code, detail);
    t.turns.push_back(std::move(turn));
  }
  return {};
}

Status begin(const std::vector<File*>& files) {
  if (g_tx) return Status::fail(err::TransactionFailed, "a transaction is already active");
  std::vector<NativeDb*> dbs;
  for (File* f : files) {
    if (!f || !f->isOpen()) return Status::fail(err::FileNotOpen, f ? f->name() : "");
    NativeDb* d = nativeDbOf(*f);
    if (!d) return Status::fail(err::NotSupported, f->name() + ": transactions need the native driver");
    if (std::find(dbs.begin(), dbs.end(), d) == dbs.end()) dbs.push_back(d);
  }
  if (dbs.empty()) return Status::fail(err::TransactionFailed, "no files");
  auto* t = new Tx;
  t->host = dbs[0];
  g_tx = t;
  for (NativeDb* d : dbs) {
    ++d->users;
    t->members.push_back(d);
    releaseForWrite(d);  // a read hold on a member would stop the commit
  }
  Status st = takeTurns(*t);
  if (st.ok()) st = attachMembers(*t);
  // In the turns only a program that takes none keeps the engine's write
  // lock from it; it is waited for as long.
  sqlite3* h = t->host->db;
  if (st.ok()) st = sqlStatus(h, untilNotBusy([h] { return exec(h, "BEGIN IMMEDIATE"); }, longWaitFromNow()));
  if (!st.ok()) finishTx();
  return st;
}

Status commit() {
  if (!g_tx) return Status::fail(err::TransactionFailed, "no transaction active");
  sqlite3* h = g_tx->host->db;
  if (g_tx->aborted) {
    if (!sqlite3_get_autocommit(h)) exec(h, "ROLLBACK");
    std::string detail = "the transaction was rolled back after an earlier failure";
    if (!finishTx(true)) detail += kNotPlayedBack;
    return Status::fail(err::TransactionFailed, detail);
  }
  // The commit waits for readers to finish the statement they are in, and
  // for their read holds (a pass over a file, a job's snapshot) to end: in
  // the turns nobody else can commit, and no new reader starts meanwhile.
  Status st = sqlStatus(h, untilNotBusy([h] { return exec(h, "COMMIT"); }, longWaitFromNow()));
  if (!st.ok() && !sqlite3_get_autocommit(h)) exec(h, "ROLLBACK");
  bool settled = finishTx(!st.ok());
  if (st.ok()) return st;
  st.detail = "not committed, rolled back: " + st.detail + (settled ? "" : kNotPlayedBack);
  return st;
}

Status rollback() {
  if (!g_tx) return Status::fail(err::TransactionFailed, "no transaction active");
  sqlite3* h = g_tx->host->db;
  Status st = sqlite3_get_autocommit(h) ? Status{} : sqlStatus(h, exec(h, "ROLLBACK"));
  // A rollback the engine could only leave to its journal is finished here.
  if (!finishTx(true)) return Status::fail(st.ok() ? err::FileSystemError : st.code, st.detail + kNotPlayedBack);
  return {};
}

}  // namespace

bool Tx::has(const NativeDb* d) const { return std::find(members.begin(), members.end(), d) != members.end(); }

Tx* currentTx() { return g_tx; }

}  // namespace native

bool beginTransaction(std::initializer_list<File*> files) { return beginTransaction(std::vector<File*>(files)); }

bool beginTransaction(const std::vector<File*>& files) {
  if (auto* t = transactionEngine()) return t->begin(files);
  return setError(native::begin(files));
}

bool commitTransaction() {
  if (auto* t = transactionEngine()) return t->commit();
  return setError(native::commit());
}

bool rollbackTransaction() {
  if (auto* t = transactionEngine()) return t->rollback();
  return setError(native::rollback());
}

bool inTransaction() {
  if (auto* t = transactionEngine()) return t->active();
  return native::g_tx != nullptr;
}

}  // namespace rt
