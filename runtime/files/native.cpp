// The native keyed driver: one SQLite database per file.
//
// A file holds
//   records(pos INTEGER PRIMARY KEY, data BLOB, k1 BLOB, k2 BLOB, ...)
// with the record bytes exactly, its position (never changed while the
// record lives), and one column per key holding the key's order-preserving
// encoding (keycodec.h), indexed (UNIQUE for unique keys; an optional key
// stores NULL for a blank value and its index leaves NULLs out). The tables
// layout_file, layout_fields, layout_keys and layout_key_parts describe the
// layout, so the file can be read without the program that wrote it.
//
// Connections: one per disk file and process, shared by every File object
// on it; statements are prepared once per connection and kept.
//
// Transactions: a transaction over several files runs on the connection of
// its first file, with the other files attached to it for the duration.
// SQLite commits attached databases in rollback-journal mode atomically
// through a super-journal: after a crash at any point, the next open rolls
// every file back to where it was before the transaction, or finds all of
// them committed. Journals are kept in rollback mode (never WAL) for this.
//
// Sequential reads fetch a few rows ahead (growing to 256) and hand them out
// one by one. Any write to the file in this process drops the rows fetched
// ahead; a write by another process is seen from the next fetch on.
#include "runtime/files/native.h"

#include "runtime/files/disk.h"
#include "runtime/files/driver.h"
#include "runtime/files/keycodec.h"
#include "runtime/files/read_place.h"
#include "runtime/files/sharing.h"
#include "runtime/files/stored_layout.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

namespace rt {

namespace {

constexpr int kFormat = 1;
constexpr int kBusyMs = 3000;
constexpr int kMaxBatch = 256;

int codeOf(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE: return err::None;
    case SQLITE_CONSTRAINT: return err::DuplicateKey;
    case SQLITE_FULL: return err::DiskFull;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return err::AccessDenied;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_SCHEMA:
    case SQLITE_MISMATCH: return err::InvalidDataFile;
    case SQLITE_CANTOPEN: return err::FileNotFound;
    case SQLITE_NOMEM: return err::NoMemory;
    default: return err::FileSystemError;
  }
}

std::string sqlName(const std::string& s) {
  std::string q = "\"";
  for (char c : s) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

// Resets a statement when leaving the scope, so no statement keeps a read
// lock between operations.
struct Resetter {
  sqlite3_stmt* s;
  ~Resetter() {
    if (s) sqlite3_reset(s);
  }
};

// ------------------------------------------------------------ statements

enum Slot { Insert, Update, UpdateWatched, Delete, ByPos, Count, FwdPos, BwdPos, FixedSlots };
enum KeySlot { Eq, SameFwd, After, SameBwd, Before, Dup, KeySlots };

// The statements of one file on one connection, under one schema name.
class Statements {
 public:
  Statements(sqlite3* db, std::string schema, const Layout& l)
      : db_(db), schema_(std::move(schema)), l_(l), st_(FixedSlots + KeySlots * l.keys.size(), nullptr) {}
  ~Statements() {
    for (auto* s : st_) sqlite3_finalize(s);
  }
  Statements(const Statements&) = delete;

  sqlite3* db() const { return db_; }
  const std::string& schema() const { return schema_; }
  sqlite3_stmt* fixed(Slot s) { return get(int(s)); }
  sqlite3_stmt* key(int k, KeySlot s) { return get(FixedSlots + KeySlots * k + int(s)); }
  int lastRc() const { return rc_; }

 private:
  sqlite3_stmt* get(int slot) {
    if (!st_[size_t(slot)]) {
      std::string q = sql(slot);
      rc_ = sqlite3_prepare_v3(db_, q.c_str(), int(q.size()), SQLITE_PREPARE_PERSISTENT, &st_[size_t(slot)], nullptr);
      if (rc_ != SQLITE_OK) {
        sqlite3_finalize(st_[size_t(slot)]);
        st_[size_t(slot)] = nullptr;
      }
    }
    return st_[size_t(slot)];
  }

  std::string sql(int slot) const {
    std::string t = sqlName(schema_) + ".records";
    size_t nk = l_.keys.size();
    auto col = [](size_t k) { return "k" + std::to_string(k + 1); };
    std::string keyCols, keyParams, keySet;
    for (size_t k = 0; k < nk; ++k) {
      keyCols += "," + col(k);
      keyParams += ",?" + std::to_string(k + 2);
      keySet += "," + col(k) + "=?" + std::to_string(k + 2);
    }
    std::string posParam = "?" + std::to_string(nk + 2), oldParam = "?" + std::to_string(nk + 3);
    switch (slot) {
      case Insert: return "INSERT INTO " + t + "(data" + keyCols + ") VALUES(?1" + keyParams + ")";
      case Update: return "UPDATE " + t + " SET data=?1" + keySet + " WHERE pos=" + posParam;
      case UpdateWatched:
        return "UPDATE " + t + " SET data=?1" + keySet + " WHERE pos=" + posParam + " AND data=" + oldParam;
      case Delete: return "DELETE FROM " + t + " WHERE pos=?1";
      case ByPos: return "SELECT data FROM " + t + " WHERE pos=?1";
      case Count: return "SELECT count(*) FROM " + t;
      case FwdPos: return "SELECT pos,data FROM " + t + " WHERE pos>?1 ORDER BY pos LIMIT ?2";
      case BwdPos: return "SELECT pos,data FROM " + t + " WHERE pos<?1 ORDER BY pos DESC LIMIT ?2";
      default: break;
    }
    int k = (slot - FixedSlots) / KeySlots;
    std::string c = col(size_t(k));
    switch ((slot - FixedSlots) % KeySlots) {
      case Eq: return "SELECT pos,data FROM " + t + " WHERE " + c + "=?1 ORDER BY pos LIMIT 1";
      case SameFwd:
        return "SELECT pos,data FROM " + t + " WHERE " + c + "=?1 AND pos>?2 ORDER BY pos LIMIT ?3";
      case After:
        return "SELECT pos,data FROM " + t + " WHERE " + c + " IS NOT NULL AND " + c + ">?1 ORDER BY " + c +
               ",pos LIMIT ?2";
      case SameBwd:
        return "SELECT pos,data FROM " + t + " WHERE " + c + "=?1 AND pos<?2 ORDER BY pos DESC LIMIT ?3";
      case Before:
        return "SELECT pos,data FROM " + t + " WHERE " + c + " IS NOT NULL AND " + c + "<?1 ORDER BY " + c +
               " DESC,pos DESC LIMIT ?2";
      case Dup: return "SELECT 1 FROM " + t + " WHERE " + c + "=?1 AND pos<>?2 LIMIT 1";
    }
    return {};
  }

  sqlite3* db_;
  std::string schema_;
  const Layout& l_;
  std::vector<sqlite3_stmt*> st_;
  int rc_ = SQLITE_OK;
};

// --------------------------------------------------------- open databases

struct DbKey {
  dev_t dev;
  ino_t ino;
  bool operator<(const DbKey& o) const { return dev != o.dev ? dev < o.dev : ino < o.ino; }
};

// One disk file as this process has it open.
struct NativeDb {
  DbKey key{};
  sqlite3* db = nullptr;
  share::Pin pin;  // keeps the file's descriptors open while db is
  int users = 0;   // open File objects, and a transaction using it
  uint64_t changes = 0;
  Layout stored;
  std::unique_ptr<Statements> own, routed;
  NativeDb* host = nullptr;  // while attached to another file's transaction
  std::string alias;
  // Read snapshots (below): a statement kept at its first row holds the
  // connection's read transaction open, so every read on the connection sees
  // the file as it was when it was taken.
  sqlite3_stmt* holder = nullptr;
  int passHolds = 0;        // sequential passes of Files on this connection
  uint64_t passEpoch = 0;   // moves when the passes' holds are let go at once
  bool inSnapshot = false;  // a member of the program's job snapshot

  sqlite3* conn() const { return host ? host->db : db; }
  Statements& stmts() { return host ? *routed : *own; }
  ~NativeDb() {
    routed.reset();
    own.reset();
    sqlite3_finalize(holder);
    if (db) sqlite3_close(db);
  }
};

std::map<DbKey, NativeDb*>& openDbs() {
  static auto* m = new std::map<DbKey, NativeDb*>;  // outlives Files closed at exit
  return *m;
}

void releaseDb(NativeDb* d) {
  if (--d->users > 0) return;
  openDbs().erase(d->key);
  delete d;
}

bool settle(NativeDb* d);  // plays back a journal a failure left (below)

struct Tx {
  NativeDb* host = nullptr;
  std::vector<NativeDb*> members;  // host first
  bool aborted = false;            // the engine rolled it back after a failure
};
Tx* g_tx = nullptr;

bool inTx(const NativeDb* d) {
  return g_tx && std::find(g_tx->members.begin(), g_tx->members.end(), d) != g_tx->members.end();
}

// ------------------------------------------------------------ snapshots
//
// A sequential pass (from set() to the end of the file) and a job's
// ReadSnapshot read the files as they were at one moment: they hold a read
// transaction open on the file's connection. With the rollback journal a
// writer elsewhere cannot commit while it is held; it waits (its busy time)
// and goes on once the pass or the job is done, and while it waits for that
// no new reader starts, so readers cannot starve it.
//
// A hold is let go when the pass ends (the end of the file, a new set, get
// or reget, close), when this program writes the file (its own write ends
// what it sees of the old state, and a read hold would make the engine
// refuse that write at once instead of waiting for another writer), and,
// for passes, whenever a runtime thread waits for the user
// (releaseReadPasses), so a pass left half-way never stops other programs.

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

// Opens the connection's read transaction: SQLITE_OK or the engine's code
// (SQLITE_BUSY while a writer commits). Without `wait`, BUSY comes at once.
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

Snapshot::Member* snapshotMember(const NativeDb* d) {
  if (!g_snap || !d->inSnapshot) return nullptr;
  for (auto& m : g_snap->members)
    if (m.d == d) return &m;
  return nullptr;
}

// Closes the read transaction once neither a pass nor the job holds it.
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

// Before this program writes the file: every hold on it ends.
void releaseForWrite(NativeDb* d) {
  if (Snapshot::Member* m = snapshotMember(d)) m->held = false;
  d->passHolds = 0;
  ++d->passEpoch;
  maybeLetGo(d);
}

// Takes the job snapshot's holds on all its members at one moment: on a busy
// member all are let go and taken again, so a writer committing over several
// files is never held up by half of them. False after kBusyMs.
bool holdSnapshot(Snapshot& s, std::string& detail) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyMs);
  for (int round = 0;; ++round) {
    for (auto& m : s.members)
      if (m.held) {
        m.held = false;
        maybeLetGo(m.d);
      }
    int rc = SQLITE_OK;
    for (auto& m : s.members) {
      rc = takeHold(m.d, false);
      if (rc != SQLITE_OK) break;
      m.held = true;
    }
    if (rc == SQLITE_OK) return true;
    if ((rc & 0xFF) != SQLITE_BUSY && (rc & 0xFF) != SQLITE_LOCKED) {
      detail = sqlite3_errstr(rc);
      break;
    }
    if (std::chrono::steady_clock::now() >= until) {
      detail = "locked by another process";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(1 + round, 20)));
  }
  for (auto& m : s.members)
    if (m.held) {
      m.held = false;
      maybeLetGo(m.d);
    }
  return false;
}

// Before a read: a job snapshot that this program's writes broke is taken
// again, all members at one new moment, once no transaction is running.
bool readyToRead(NativeDb* d, std::string& detail) {
  const Snapshot::Member* m = snapshotMember(d);
  if (!m || m->held || g_tx) return true;
  return holdSnapshot(*g_snap, detail);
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

// The text of sqlite's last error on a connection, for details.
std::string sqlDetail(sqlite3* db, int rc) {
  std::string s = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  return s;
}

int exec(sqlite3* db, const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }

void configure(sqlite3* db) {
  sqlite3_busy_timeout(db, kBusyMs);
  sqlite3_extended_result_codes(db, 1);
  exec(db, "PRAGMA cache_size=-16384");
}

// Reads the layout tables of schema `s`. Returns 0 or an error code.
int loadLayout(sqlite3* db, const std::string& s, Layout& out, std::string& detail) {
  auto run = [&](const std::string& q, auto&& row) -> int {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, q.c_str(), -1, &st, nullptr);
    if (rc != SQLITE_OK) {
      detail = sqlite3_errmsg(db);
      sqlite3_finalize(st);
      return rc;
    }
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
      if (!row(st)) {
        rc = SQLITE_CORRUPT;
        break;
      }
    if (rc != SQLITE_DONE && detail.empty()) detail = sqlite3_errmsg(db);
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  };
  auto text = [](sqlite3_stmt* st, int c) {
    auto p = sqlite3_column_text(st, c);
    return p ? std::string(reinterpret_cast<const char*>(p)) : std::string();
  };
  std::string q = sqlName(s) + ".";
  int format = 0;
  out = Layout{};
  int rc = run("SELECT format,label,prefix,record_size FROM " + q + "layout_file", [&](sqlite3_stmt* st) {
    format = sqlite3_column_int(st, 0);
    out.label = text(st, 1);
    out.prefix = text(st, 2);
    out.size = uint32_t(sqlite3_column_int64(st, 3));
    return true;
  });
  if ((rc & 0xFF) == SQLITE_ERROR) {  // no such table: some other SQLite database
    detail = "not a data file of this system";
    return err::InvalidDataFile;
  }
  if (rc != SQLITE_OK) {
    if (codeOf(rc) == err::InvalidDataFile) detail = "not a data file or damaged (" + detail + ")";
    return codeOf(rc);
  }
  if (format != kFormat) {
    detail = "unknown data file format " + std::to_string(format);
    return err::InvalidDataFile;
  }
  bool ok = true;
  rc = run("SELECT name,type,offset,size,places FROM " + q + "layout_fields ORDER BY no", [&](sqlite3_stmt* st) {
    FieldType type{};
    ok = ok && fieldTypeNamed(text(st, 1), type);
    FieldDesc f{text(st, 0), type, uint32_t(sqlite3_column_int64(st, 2)),
                uint32_t(sqlite3_column_int64(st, 3)), sqlite3_column_int(st, 4)};
    ok = ok && f.size > 0 && uint64_t(f.offset) + f.size <= out.size;
    out.fields.push_back(std::move(f));
    return ok;
  });
  if (rc == SQLITE_OK)
    rc = run("SELECT name,flags FROM " + q + "layout_keys ORDER BY no", [&](sqlite3_stmt* st) {
      KeyDesc k;
      k.name = text(st, 0);
      k.flags = unsigned(sqlite3_column_int(st, 1));
      out.keys.push_back(std::move(k));
      return true;
    });
  if (rc == SQLITE_OK)
    rc = run("SELECT key_no,field_no,descending FROM " + q + "layout_key_parts ORDER BY key_no,part",
             [&](sqlite3_stmt* st) {
               int k = sqlite3_column_int(st, 0) - 1, f = sqlite3_column_int(st, 1) - 1;
               if (k < 0 || size_t(k) >= out.keys.size() || f < 0 || size_t(f) >= out.fields.size()) return false;
               out.keys[size_t(k)].components.push_back({f, sqlite3_column_int(st, 2) != 0});
               return true;
             });
  if (rc != SQLITE_OK || !ok) {
    detail = "damaged layout description" + (detail.empty() ? "" : " (" + detail + ")");
    return err::InvalidDataFile;
  }
  return 0;
}

// ------------------------------------------------------------- the driver

class NativeFile final : public DriverFile {
 public:
  NativeFile(File& f, share::Lock lock, NativeDb* db)
      : DriverFile(f), lock_(std::move(lock)), db_(db), keyBuf_(f.layout().keys.size()) {}
  ~NativeFile() override { close(); }

  NativeDb* db() const { return db_; }

  bool close() override {
    if (!db_) return true;
    endPass();
    lock_.release();
    releaseDb(std::exchange(db_, nullptr));
    return true;
  }

  bool set(int key, bool atBuffer) override {
    endPass();
    dropBatch();
    place_.setKey(layout(), key, atBuffer, rec());
    return true;
  }

  bool setRecordOrder(int64_t position) override {
    endPass();
    dropBatch();
    place_.setRecordOrder(position);
    return true;
  }

  bool next() override { return step(true); }
  bool previous() override { return step(false); }

  bool get(int key) override {
    endPass();
    if (!snapshotReady()) return false;
    const KeyDesc& k = layout().keys[size_t(key)];
    std::string& v = keyBuf_[size_t(key)];
    encodeKey(layout(), k, rec(), v);
    if (k.optional() && keyBlank(layout(), k, rec())) return fail(err::RecordNotFound, "blank value");
    sqlite3_stmt* s = stmts().key(key, Eq);
    if (!s) return prepareFailed();
    Resetter r{s};
    sqlite3_bind_blob(s, 1, v.data(), int(v.size()), SQLITE_STATIC);
    int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) return fail(err::RecordNotFound);
    if (rc != SQLITE_ROW) return sqlFail(rc);
    if (!takeColumns(s, 0, 1)) return false;
    dropBatch();
    place_.foundKey(key, v);
    return true;
  }

  bool reget(int64_t position) override {
    endPass();
    if (!snapshotReady()) return false;
    sqlite3_stmt* s = stmts().fixed(ByPos);
    if (!s) return prepareFailed();
    Resetter r{s};
    sqlite3_bind_int64(s, 1, position);
    int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) return fail(err::RecordNotFound, "no record at position " + std::to_string(position));
    if (rc != SQLITE_ROW) return sqlFail(rc);
    if (!takeData(s, 0, position)) return false;
    dropBatch();
    place_.rekey(layout(), rec());
    return true;
  }

  int64_t records() override {
    if (!snapshotReady()) return -1;
    sqlite3_stmt* s = stmts().fixed(Count);
    if (!s) return prepareFailed(), -1;
    Resetter r{s};
    int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW) return sqlFail(rc), -1;
    return sqlite3_column_int64(s, 0);
  }

  bool add() override {
    if (!writable()) return false;
    sqlite3_stmt* s = stmts().fixed(Insert);
    if (!s) return prepareFailed();
    Resetter r{s};
    bindRecord(s);
    int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE) return writeFailed(rc);
    setCurrent(sqlite3_last_insert_rowid(db_->conn()));
    ++db_->changes;
    return true;
  }

  bool put() override {
    if (!writable()) return false;
    bool watched = watchPos_ != 0 && watchPos_ == current();
    watchPos_ = 0;
    sqlite3_stmt* s = stmts().fixed(watched ? UpdateWatched : Update);
    if (!s) return prepareFailed();
    Resetter r{s};
    size_t nk = layout().keys.size();
    bindRecord(s);
    sqlite3_bind_int64(s, int(nk + 2), current());
    if (watched) sqlite3_bind_blob(s, int(nk + 3), watchCopy_.data(), int(watchCopy_.size()), SQLITE_STATIC);
    int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE) return writeFailed(rc);
    if (sqlite3_changes(db_->conn()) == 0) {
      if (watched && exists(current())) return fail(err::RecordChanged);
      return fail(err::RecordNotAvailable, "the record was deleted");
    }
    ++db_->changes;
    return true;
  }

  bool del() override {
    if (!writable()) return false;
    sqlite3_stmt* s = stmts().fixed(Delete);
    if (!s) return prepareFailed();
    Resetter r{s};
    sqlite3_bind_int64(s, 1, current());
    int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE) return writeFailed(rc);
    if (sqlite3_changes(db_->conn()) == 0) return fail(err::RecordNotAvailable, "the record was deleted");
    ++db_->changes;
    setCurrent(0);
    return true;
  }

  bool duplicateExists(int key) override {
    const KeyDesc& k = layout().keys[size_t(key)];
    if (k.optional() && keyBlank(layout(), k, rec())) return false;
    std::string& v = keyBuf_[size_t(key)];
    encodeKey(layout(), k, rec(), v);
    sqlite3_stmt* s = stmts().key(key, Dup);
    if (!s) return prepareFailed();
    Resetter r{s};
    sqlite3_bind_blob(s, 1, v.data(), int(v.size()), SQLITE_STATIC);
    sqlite3_bind_int64(s, 2, current());
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) sqlFail(rc);
    return false;
  }

  void watch() override { watchArmed_ = true; }

 private:
  Statements& stmts() { return db_->stmts(); }

  bool sqlFail(int rc) {
    sqlite3* c = db_->conn();
    int code = codeOf(rc);
    if (code == err::AccessDenied && (rc & 0xFF) == SQLITE_BUSY) return fail(code, "locked by another process");
    return fail(code, sqlDetail(c, rc));
  }
  bool prepareFailed() { return sqlFail(stmts().lastRc()); }

  // A write that failed: a duplicate names its key; a failure that made the
  // engine roll back the transaction marks it so that its commit fails.
  bool writeFailed(int rc) {
    if (g_tx && inTx(db_) && sqlite3_get_autocommit(g_tx->host->db)) g_tx->aborted = true;
    if (!inTx(db_) && (rc & 0xFF) != SQLITE_CONSTRAINT) settle(db_);
    if ((rc & 0xFF) == SQLITE_CONSTRAINT) {
      std::string m = sqlite3_errmsg(db_->conn());
      auto p = m.rfind(".k");
      int k = p == std::string::npos ? 0 : std::atoi(m.c_str() + p + 2);
      if (k >= 1 && size_t(k) <= layout().keys.size()) {
        setFailedKey(k - 1);
        return fail(err::DuplicateKey, layout().keys[size_t(k - 1)].name);
      }
      return fail(err::DuplicateKey, m);
    }
    return sqlFail(rc);
  }

  bool writable() {
    if (g_tx && g_tx->aborted && inTx(db_))
      return fail(err::TransactionFailed, "the transaction was rolled back after an earlier failure");
    if (!inTx(db_)) releaseForWrite(db_);
    return true;
  }

  // ------------------------------------------------------ read snapshots
  bool snapshotReady() {
    std::string detail;
    return readyToRead(db_, detail) || fail(err::AccessDenied, detail);
  }

  // A pass holds the file's read snapshot from its first fetch to its end.
  bool holdPass() {
    if (!snapshotReady()) return false;
    if (passHeld_ && passEpoch_ == db_->passEpoch) return true;
    passHeld_ = false;
    if (inTx(db_)) return true;  // the transaction sees its own state
    int rc = takeHold(db_, false);
    if ((rc & 0xFF) == SQLITE_BUSY) {
      // A writer is committing: other passes of this program let go first,
      // so that it never waits for one of them while this one waits for it.
      releaseReadPasses();
      rc = takeHold(db_, true);
    }
    if (rc != SQLITE_OK) return sqlFail(rc);
    ++db_->passHolds;
    passHeld_ = true;
    passEpoch_ = db_->passEpoch;
    return true;
  }
  void endPass() {
    if (passHeld_ && passEpoch_ == db_->passEpoch && db_->passHolds > 0) {
      --db_->passHolds;
      maybeLetGo(db_);
    }
    passHeld_ = false;
  }

  void bindRecord(sqlite3_stmt* s) {
    const Layout& l = layout();
    sqlite3_bind_blob(s, 1, rec(), int(l.size), SQLITE_STATIC);
    for (size_t k = 0; k < l.keys.size(); ++k) {
      if (l.keys[k].optional() && keyBlank(l, l.keys[k], rec())) {
        sqlite3_bind_null(s, int(k + 2));
        continue;
      }
      encodeKey(l, l.keys[k], rec(), keyBuf_[k]);
      sqlite3_bind_blob(s, int(k + 2), keyBuf_[k].data(), int(keyBuf_[k].size()), SQLITE_STATIC);
    }
  }

  bool exists(int64_t pos) {
    sqlite3_stmt* s = stmts().fixed(ByPos);
    if (!s) return false;
    Resetter r{s};
    sqlite3_bind_int64(s, 1, pos);
    return sqlite3_step(s) == SQLITE_ROW;
  }

  // Copies a row's record into the buffer and makes it current.
  bool takeData(sqlite3_stmt* s, int dataCol, int64_t pos) {
    const void* p = sqlite3_column_blob(s, dataCol);
    if (uint32_t(sqlite3_column_bytes(s, dataCol)) != layout().size)
      return fail(err::InvalidDataFile, "damaged record at position " + std::to_string(pos));
    return takeBytes(p, pos);
  }
  bool takeColumns(sqlite3_stmt* s, int posCol, int dataCol) {
    return takeData(s, dataCol, sqlite3_column_int64(s, posCol));
  }
  bool takeBytes(const void* p, int64_t pos) {
    std::memcpy(rec(), p, layout().size);
    setCurrent(pos);
    place_.readAt(pos);
    if (watchArmed_) {
      watchArmed_ = false;
      watchPos_ = pos;
      watchCopy_.assign(static_cast<const char*>(p), layout().size);
    }
    return true;
  }

  // ----------------------------------------------------- reading ahead
  struct Batch {
    std::vector<int64_t> pos;
    std::string data;
    size_t next = 0;
    bool forward = true;
    uint64_t stamp = 0;
    sqlite3* conn = nullptr;
    void clear() {
      pos.clear();
      data.clear();
      next = 0;
    }
  };

  // The key value of the last row handed out is worked out only when it is
  // needed (to fetch more, or before the rows are dropped): from the row's
  // bytes, which encode to exactly what the key column holds.
  void settleAnchor() {
    if (anchorRow_ == SIZE_MAX) return;
    encodeKey(layout(), layout().keys[size_t(place_.key)], batch_.data.data() + anchorRow_ * layout().size,
              place_.anchorKey);
    anchorRow_ = SIZE_MAX;
  }

  void dropBatch() {
    settleAnchor();
    batch_.clear();
    batch_.conn = nullptr;
    batchSize_ = 4;
  }

  bool step(bool forward) {
    Batch& b = batch_;
    bool valid = b.conn == db_->conn() && b.stamp == db_->changes && b.forward == forward && b.next < b.pos.size();
    if (!valid && !(holdPass() && fetch(forward))) {
      endPass();  // the end of the file, or a failure: the pass is over
      return false;
    }
    size_t i = b.next++;
    takeBytes(b.data.data() + i * layout().size, b.pos[i]);
    if (place_.keyOrder) anchorRow_ = i;
    return true;
  }

  // Reads rows after (or before) the anchor into the batch.
  bool fetch(bool forward) {
    Batch& b = batch_;
    settleAnchor();
    b.clear();
    b.forward = forward;
    b.conn = db_->conn();
    b.stamp = db_->changes;
    int want = batchSize_;
    batchSize_ = std::min(batchSize_ * 4, kMaxBatch);
    b.pos.reserve(size_t(want));
    b.data.reserve(size_t(want) * layout().size);
    using At = ReadPlace::At;
    const ReadPlace& p = place_;
    if (!p.keyOrder) {
      int64_t a = p.anchorPos;
      if (p.at == At::Start) a = forward ? 0 : INT64_MAX;
      else if (p.at == At::Value && forward) a = p.anchorPos - 1;
      sqlite3_stmt* s = stmts().fixed(forward ? FwdPos : BwdPos);
      if (!s) return prepareFailed();
      sqlite3_bind_int64(s, 1, a);
      sqlite3_bind_int(s, 2, want);
      if (!collect(s)) return false;
    } else {
      const KeyDesc& k = layout().keys[size_t(p.key)];
      if (p.at != At::Start) {
        sqlite3_stmt* s = stmts().key(p.key, forward ? SameFwd : SameBwd);
        if (!s) return prepareFailed();
        int64_t from = p.at == At::Row ? p.anchorPos : (forward ? 0 : INT64_MAX);
        sqlite3_bind_blob(s, 1, p.anchorKey.data(), int(p.anchorKey.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(s, 2, from);
        sqlite3_bind_int(s, 3, want);
        if (!collect(s)) return false;
      }
      int rest = want - int(b.pos.size());
      if (rest > 0) {
        sqlite3_stmt* s = stmts().key(p.key, forward ? After : Before);
        if (!s) return prepareFailed();
        std::string bound = p.at == At::Start ? (forward ? std::string() : keyAboveAll(layout(), k)) : p.anchorKey;
        sqlite3_bind_blob(s, 1, bound.data(), int(bound.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 2, rest);
        if (!collect(s)) return false;
      }
    }
    if (b.pos.empty()) return fail(err::RecordNotAvailable, "end of file");
    return true;
  }

  bool collect(sqlite3_stmt* s) {
    Resetter r{s};
    Batch& b = batch_;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      int64_t pos = sqlite3_column_int64(s, 0);
      if (uint32_t(sqlite3_column_bytes(s, 1)) != layout().size) {
        b.clear();
        return fail(err::InvalidDataFile, "damaged record at position " + std::to_string(pos));
      }
      b.pos.push_back(pos);
      b.data.append(static_cast<const char*>(sqlite3_column_blob(s, 1)), layout().size);
    }
    if (rc != SQLITE_DONE) {
      b.clear();
      return sqlFail(rc);
    }
    return true;
  }

  share::Lock lock_;
  NativeDb* db_;
  std::vector<std::string> keyBuf_;
  ReadPlace place_;
  Batch batch_;
  size_t anchorRow_ = SIZE_MAX;  // row of batch_ whose key is the anchor, not yet worked out
  int batchSize_ = 4;
  bool watchArmed_ = false;
  int64_t watchPos_ = 0;
  std::string watchCopy_;
  bool passHeld_ = false;
  uint64_t passEpoch_ = 0;
};

NativeDb* findDb(const DbKey& k) {
  auto it = openDbs().find(k);
  return it == openDbs().end() ? nullptr : it->second;
}

int openSqlite(const std::string& path, bool writable, bool create, sqlite3*& db, std::string& detail) {
  int flags = (writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX |
              (create ? SQLITE_OPEN_CREATE : 0);
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    detail = sqlDetail(db, rc);
    sqlite3_close(db);
    db = nullptr;
    return codeOf(rc);
  }
  configure(db);
  return 0;
}

std::string schemaSql(const Layout& l) {
  std::string s = "CREATE TABLE records(pos INTEGER PRIMARY KEY, data BLOB NOT NULL";
  for (size_t k = 0; k < l.keys.size(); ++k) s += ", k" + std::to_string(k + 1) + " BLOB";
  s += ");\n";
  for (size_t k = 0; k < l.keys.size(); ++k) {
    std::string c = "k" + std::to_string(k + 1);
    s += std::string("CREATE ") + (l.keys[k].unique() ? "UNIQUE " : "") + "INDEX records_" + c + " ON records(" +
         c + ")" + (l.keys[k].optional() ? " WHERE " + c + " IS NOT NULL" : "") + ";\n";
  }
  s += "CREATE TABLE layout_file(format INTEGER NOT NULL, label TEXT NOT NULL, prefix TEXT NOT NULL, "
       "record_size INTEGER NOT NULL);\n"
       "CREATE TABLE layout_fields(no INTEGER PRIMARY KEY, name TEXT NOT NULL, type TEXT NOT NULL, "
       "offset INTEGER NOT NULL, size INTEGER NOT NULL, places INTEGER NOT NULL);\n"
       "CREATE TABLE layout_keys(no INTEGER PRIMARY KEY, name TEXT NOT NULL, flags INTEGER NOT NULL);\n"
       "CREATE TABLE layout_key_parts(key_no INTEGER NOT NULL, part INTEGER NOT NULL, field_no INTEGER NOT NULL, "
       "descending INTEGER NOT NULL, PRIMARY KEY(key_no, part));\n";
  return s;
}

// Writes the layout description rows.
int describe(sqlite3* db, const Layout& l) {
  sqlite3_stmt* s = nullptr;
  auto prep = [&](const char* q) {
    sqlite3_finalize(s);
    s = nullptr;
    return sqlite3_prepare_v2(db, q, -1, &s, nullptr);
  };
  auto text = [&](int i, const std::string& v) { sqlite3_bind_text(s, i, v.data(), int(v.size()), SQLITE_TRANSIENT); };
  auto done = [&]() {
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  };
  int rc = prep("INSERT INTO layout_file VALUES(?1,?2,?3,?4)");
  if (rc == SQLITE_OK) {
    sqlite3_bind_int(s, 1, kFormat);
    text(2, l.label);
    text(3, l.prefix);
    sqlite3_bind_int64(s, 4, l.size);
    rc = done();
  }
  if (rc == SQLITE_OK) rc = prep("INSERT INTO layout_fields VALUES(?1,?2,?3,?4,?5,?6)");
  for (size_t i = 0; rc == SQLITE_OK && i < l.fields.size(); ++i) {
    const auto& f = l.fields[i];
    sqlite3_bind_int64(s, 1, int64_t(i + 1));
    text(2, f.name);
    text(3, fieldTypeName(f.type));
    sqlite3_bind_int64(s, 4, f.offset);
    sqlite3_bind_int64(s, 5, f.size);
    sqlite3_bind_int(s, 6, f.places);
    rc = done();
  }
  if (rc == SQLITE_OK) rc = prep("INSERT INTO layout_keys VALUES(?1,?2,?3)");
  for (size_t i = 0; rc == SQLITE_OK && i < l.keys.size(); ++i) {
    sqlite3_bind_int64(s, 1, int64_t(i + 1));
    text(2, l.keys[i].name);
    sqlite3_bind_int(s, 3, int(l.keys[i].flags));
    rc = done();
  }
  if (rc == SQLITE_OK) rc = prep("INSERT INTO layout_key_parts VALUES(?1,?2,?3,?4)");
  for (size_t i = 0; rc == SQLITE_OK && i < l.keys.size(); ++i)
    for (size_t c = 0; rc == SQLITE_OK && c < l.keys[i].components.size(); ++c) {
      sqlite3_bind_int64(s, 1, int64_t(i + 1));
      sqlite3_bind_int64(s, 2, int64_t(c + 1));
      sqlite3_bind_int64(s, 3, l.keys[i].components[c].field + 1);
      sqlite3_bind_int(s, 4, l.keys[i].components[c].descending ? 1 : 0);
      rc = done();
    }
  sqlite3_finalize(s);
  return rc;
}

// Writes the schema and the layout description into a new, empty database.
int describeNew(sqlite3* db, const Layout& l) {
  int rc = exec(db, "BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) return rc;
  rc = exec(db, schemaSql(l));
  if (rc == SQLITE_OK) rc = describe(db, l);
  if (rc == SQLITE_OK) rc = exec(db, "COMMIT");
  if (rc != SQLITE_OK && !sqlite3_get_autocommit(db)) exec(db, "ROLLBACK");
  return rc;
}

// The name SQLite gives a database's rollback journal.
std::string journalOf(const std::string& path) { return path + "-journal"; }

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// A URI that opens the file as it lies on disk: no locks, no journal played.
std::string rawUri(const std::string& path) {
  std::string u = "file:";
  for (unsigned char c : path) {
    if (c == '%' || c == '?' || c == '#' || c < 0x21 || c >= 0x7F) {
      static const char hex[] = "0123456789ABCDEF";
      u += '%';
      u += hex[c >> 4];
      u += hex[c & 15];
    } else {
      u += char(c);
    }
  }
  return u + "?immutable=1";
}

// What the regular file at path is: one of our data files, a database of
// some other program (it has tables, none of them ours), or anything else
// (not a database, damaged, empty).
enum class Kind { Ours, OtherDatabase, Other };

Kind kindOf(const std::string& path) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(rawUri(path).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  Kind k = Kind::Other;
  if (rc == SQLITE_OK) {
    Layout l;
    std::string detail;
    int c = loadLayout(db, "main", l, detail);
    if (c == 0) {
      k = Kind::Ours;
    } else if (c == err::InvalidDataFile) {
      sqlite3_stmt* s = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema WHERE name='layout_file'", -1, &s, nullptr) ==
              SQLITE_OK &&
          sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int(s, 0) == 0) {
        sqlite3_finalize(s);
        s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_schema WHERE type='table' LIMIT 1", -1, &s, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
          k = Kind::OtherDatabase;
      }
      sqlite3_finalize(s);
    }
  }
  sqlite3_close(db);
  return k;
}

// Before the file at path is replaced: a journal it left behind is played
// back, or removed when it cannot be, so that it is never applied to the new
// file that takes the name.
void settleJournal(const std::string& path) {
  if (!exists(journalOf(path))) return;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK)
    exec(db, "SELECT count(*) FROM sqlite_schema");
  sqlite3_close(db);
  if (exists(journalOf(path))) ::unlink(journalOf(path).c_str());
}

// The open connection of the disk file `lock` holds, counted one user more;
// made when this program has none yet. nullptr with code and detail.
NativeDb* useDb(const std::string& path, const share::Lock& lock, const struct stat& st, int& code,
                std::string& detail) {
  DbKey key{st.st_dev, st.st_ino};
  if (NativeDb* d = findDb(key)) {
    ++d->users;
    return d;
  }
  auto* d = new NativeDb;
  d->key = key;
  d->pin = share::Pin(lock);
  d->users = 1;
  code = openSqlite(path, lock.writable(), false, d->db, detail);
  if (!code) code = loadLayout(d->db, "main", d->stored, detail);
  if (code) {
    delete d;
    return nullptr;
  }
  if (lock.writable()) exec(d->db, "PRAGMA journal_mode=DELETE");
  d->own = std::make_unique<Statements>(d->db, "main", d->stored);
  openDbs()[key] = d;
  return d;
}

// A file to be replaced or moved: refused while this program has it open,
// unless only the job snapshot has (the file then leaves it).
bool openHere(const struct stat& st) {
  NativeDb* d = findDb(DbKey{st.st_dev, st.st_ino});
  if (d && d->users == 1 && d->inSnapshot) {
    leaveSnapshot(d);
    d = nullptr;
  }
  return d != nullptr;
}

class NativeEngine final : public Engine {
 public:
  // The new file is built under a temporary name and renamed over the name
  // (disk.h). A database of another program under the name is refused, not
  // replaced.
  bool create(File& f, const std::string& path) override {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && openHere(st))
      return f.fail(err::AccessDenied, path + " is open in this program");
    auto check = [&](const std::string& old) {
      if (kindOf(old) == Kind::OtherDatabase)
        return f.fail(err::InvalidDataFile, path + ": a database of another program, not replaced");
      settleJournal(old);
      return true;
    };
    auto build = [&](const std::string& tmp, int) {
      sqlite3* db = nullptr;
      std::string detail;
      if (int c = openSqlite(tmp, true, false, db, detail)) return f.fail(c, detail);
      int rc = describeNew(db, f.layout());
      if (rc != SQLITE_OK) detail = sqlDetail(db, rc);
      sqlite3_close(db);
      if (rc != SQLITE_OK) {
        ::unlink(journalOf(tmp).c_str());
        return f.fail(codeOf(rc), path + ": " + detail);
      }
      return true;
    };
    return disk::replace(f, path, build, check);
  }

  std::unique_ptr<DriverFile> open(File& f, const std::string& path, int mode) override {
    share::Lock lock;
    struct stat st {};
    if (!disk::open(f, path, mode, lock, st)) return nullptr;
    std::string detail;
    int code = 0;
    NativeDb* d = useDb(path, lock, st, code, detail);
    if (!d) return f.fail(code, path + ": " + detail), nullptr;
    std::string why;
    if (!sameLayout(d->stored, f.layout(), why)) {
      releaseDb(d);
      return f.fail(err::InvalidRecordDeclaration, path + ": " + why), nullptr;
    }
    return std::make_unique<NativeFile>(f, std::move(lock), d);
  }
};

// After a failure the engine may leave a file's journal on disk for its next
// reader to play back (a write that ran out of room while it spilled pages
// into the file puts the connection in an error state; its rollback then
// only marks the journal hot). That reader is made now, so the file on disk
// is whole at once: a copy of the files alone is the files as they were.
// False when a journal is still there.
bool settle(NativeDb* d) {
  std::string journal = std::string(sqlite3_db_filename(d->db, "main")) + "-journal";
  if (!exists(journal)) return true;
  exec(d->db, "SELECT count(*) FROM sqlite_schema");
  return !exists(journal);
}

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

const char* kNotPlayedBack = "; a journal is left for the next open to play back";

}  // namespace

Engine& nativeEngine() {
  static auto* e = new NativeEngine;
  return *e;
}

bool beginTransaction(std::initializer_list<File*> files) { return beginTransaction(std::vector<File*>(files)); }

bool beginTransaction(const std::vector<File*>& files) {
  if (auto* t = transactionEngine()) return t->begin(files);
  if (g_tx) return setError(err::TransactionFailed, "a transaction is already active"), false;
  std::vector<NativeDb*> dbs;
  for (File* f : files) {
    if (!f || !f->isOpen()) return setError(err::FileNotOpen, f ? f->name() : ""), false;
    auto* nf = dynamic_cast<NativeFile*>(f->driverFile());
    if (!nf) return setError(err::NotSupported, f->name() + ": transactions need the native driver"), false;
    if (std::find(dbs.begin(), dbs.end(), nf->db()) == dbs.end()) dbs.push_back(nf->db());
  }
  if (dbs.empty()) return setError(err::TransactionFailed, "no files"), false;
  auto* t = new Tx;
  t->host = dbs[0];
  g_tx = t;
  for (NativeDb* d : dbs) {
    ++d->users;
    t->members.push_back(d);
    releaseForWrite(d);  // a read hold on a member would stop the commit
  }
  int rc = SQLITE_OK;
  std::string detail;
  for (size_t i = 1; rc == SQLITE_OK && i < dbs.size(); ++i) {
    NativeDb* d = dbs[i];
    std::string alias = "tx" + std::to_string(i);
    sqlite3_stmt* s = nullptr;
    rc = sqlite3_prepare_v2(t->host->db, ("ATTACH DATABASE ?1 AS " + sqlName(alias)).c_str(), -1, &s, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_bind_text(s, 1, sqlite3_db_filename(d->db, "main"), -1, SQLITE_TRANSIENT);
      rc = sqlite3_step(s);
      rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_OK) {
      detail = sqlite3_errmsg(t->host->db);
      break;
    }
    d->alias = alias;
    d->host = t->host;
    d->routed = std::make_unique<Statements>(t->host->db, alias, d->stored);
  }
  if (rc == SQLITE_OK) {
    rc = exec(t->host->db, "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) detail = (rc & 0xFF) == SQLITE_BUSY ? "locked by another process" : sqlite3_errmsg(t->host->db);
  }
  if (rc != SQLITE_OK) {
    finishTx();
    int code = (rc & 0xFF) == SQLITE_ERROR ? err::TooManyOpenFiles : codeOf(rc);
    return setError(code, detail), false;
  }
  clearError();
  return true;
}

bool commitTransaction() {
  if (auto* t = transactionEngine()) return t->commit();
  if (!g_tx) return setError(err::TransactionFailed, "no transaction active"), false;
  sqlite3* h = g_tx->host->db;
  if (g_tx->aborted) {
    if (!sqlite3_get_autocommit(h)) exec(h, "ROLLBACK");
    std::string detail = "the transaction was rolled back after an earlier failure";
    if (!finishTx(true)) detail += kNotPlayedBack;
    return setError(err::TransactionFailed, detail), false;
  }
  int rc = exec(h, "COMMIT");
  std::string detail;
  if (rc != SQLITE_OK) {
    detail = (rc & 0xFF) == SQLITE_BUSY ? "locked by another process" : sqlite3_errmsg(h);
    if (!sqlite3_get_autocommit(h)) exec(h, "ROLLBACK");
  }
  if (!finishTx(rc != SQLITE_OK)) detail += kNotPlayedBack;
  if (rc != SQLITE_OK) return setError(codeOf(rc), "not committed, rolled back: " + detail), false;
  clearError();
  return true;
}

bool rollbackTransaction() {
  if (auto* t = transactionEngine()) return t->rollback();
  if (!g_tx) return setError(err::TransactionFailed, "no transaction active"), false;
  sqlite3* h = g_tx->host->db;
  int rc = sqlite3_get_autocommit(h) ? SQLITE_OK : exec(h, "ROLLBACK");
  std::string detail = rc == SQLITE_OK ? "" : sqlite3_errmsg(h);
  // A rollback the engine could only leave to its journal is finished here.
  if (!finishTx(true)) return setError(rc == SQLITE_OK ? err::FileSystemError : codeOf(rc), detail + kNotPlayedBack), false;
  clearError();
  return true;
}

bool inTransaction() {
  if (auto* t = transactionEngine()) return t->active();
  return g_tx != nullptr;
}

void releaseReadPasses() {
  for (auto& [key, d] : openDbs()) dropPassHolds(d);
}

namespace {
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
}  // namespace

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
    int code = 0;
    NativeDb* d = useDb(path, lock, st, code, detail);
    if (!d) continue;  // not a native file: its own open says so
    if (d->inSnapshot) {  // named twice
      releaseDb(d);
      continue;
    }
    d->inSnapshot = true;
    s->members.push_back({d, std::move(lock)});
  }
  g_snap = s;
  std::string detail;
  if (!holdSnapshot(*s, detail)) {
    dissolve(s);
    setError(err::AccessDenied, detail);
    return;
  }
  state_ = s;
  clearError();
}

ReadSnapshot::~ReadSnapshot() {
  if (state_) dissolve(static_cast<Snapshot*>(state_));
}

namespace native {

bool storedLayout(const std::string& path, Layout& out) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return setError(share::codeOfErrno(errno, path), path), false;
  if (!S_ISREG(st.st_mode)) return setError(err::InvalidFileName, path), false;
  sqlite3* db = nullptr;
  std::string detail;
  int c = openSqlite(path, false, false, db, detail);
  if (!c) c = loadLayout(db, "main", out, detail);
  sqlite3_close(db);
  if (c) return setError(c, path + ": " + detail), false;
  clearError();
  return true;
}

bool setAside(const std::string& path, const std::string& tag, std::string& keptAs) {
  keptAs.clear();
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return setError(share::codeOfErrno(errno, path), path), false;
  share::Lock lock;  // nobody may have it open while it moves
  if (S_ISREG(st.st_mode)) {
    if (openHere(st)) return setError(err::AccessDenied, path + " is open in this program"), false;
    std::string detail;
    if (int c = share::acquireExclusive(path, lock, detail)) return setError(c, detail), false;
  } else if (!S_ISLNK(st.st_mode)) {
    return setError(err::InvalidFileName, path + " is not a regular file"), false;
  }
  std::string to = disk::setAside(path, tag);
  if (to.empty()) return setError(share::codeOfErrno(errno, path), path + ": " + std::strerror(errno)), false;
  // A journal it left goes with it, so that it is played back into that file
  // alone.
  if (exists(journalOf(path))) ::rename(journalOf(path).c_str(), journalOf(to).c_str());
  keptAs = to;
  clearError();
  return true;
}

bool setPageLimitForTest(File& f, int64_t pages) {
  auto* nf = dynamic_cast<NativeFile*>(f.driverFile());
  if (!nf) return f.fail(err::NotSupported);
  NativeDb* d = nf->db();
  std::string schema = d->host ? d->alias : "main";
  int rc = exec(d->conn(), "PRAGMA " + sqlName(schema) + ".max_page_count=" +
                               std::to_string(pages > 0 ? pages : int64_t(1073741823)));
  return rc == SQLITE_OK ? f.ok() : f.fail(codeOf(rc));
}

}  // namespace native
}  // namespace rt
