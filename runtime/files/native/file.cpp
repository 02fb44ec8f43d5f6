// The native keyed driver: one SQLite database per file.
//
// A file holds
//   records(pos INTEGER PRIMARY KEY, data BLOB, k1 BLOB, k2 BLOB, ...)
// with the record bytes exactly, its position (never changed while the
// record lives), and one column per key holding the key's order-preserving
// encoding (keycodec.h), indexed (UNIQUE for unique keys; an optional key
// stores NULL for a blank value and its index leaves NULLs out); layout.h
// describes the layout beside it. Its parts:
//   layout.h       the schema and the layout description
//   statements.h   the statement cache of a file on a connection
//   connection.h   one connection per disk file and process
//   reading.h      sequential reading, with rows fetched ahead
//   snapshot.h     read snapshots of passes and jobs
//   transaction.h  transactions over several files
#include "runtime/files/native/file.h"

#include "runtime/files/disk.h"
#include "runtime/files/driver.h"
#include "runtime/files/keycodec.h"
#include "runtime/files/native.h"
#include "runtime/files/native/layout.h"
#include "runtime/files/native/reading.h"
#include "runtime/files/native/snapshot.h"
#include "runtime/files/native/transaction.h"
#include "runtime/files/native/waiting.h"
#include "runtime/files/stored_layout.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rt {

namespace native {

namespace {

class NativeFile final : public DriverFile {
 public:
  NativeFile(File& f, share::Lock lock, NativeDb* db)
      : DriverFile(f), lock_(std::move(lock)), db_(db), keyBuf_(f.layout().keys.size()), ahead_(f.layout()) {}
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
    ahead_.drop();
    place().setKey(layout(), key, atBuffer, rec());
    return true;
  }

  bool setRecordOrder(int64_t position) override {
    endPass();
    ahead_.drop();
    place().setRecordOrder(position);
    return true;
  }

  bool next() override { return step(true); }
  bool previous() override { return step(false); }
  void willRead(size_t records) override { ahead_.expect(records); }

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
    int rc = readStep(db_, s);
    if (rc == SQLITE_DONE) return fail(err::RecordNotFound);
    if (rc != SQLITE_ROW) return sqlFail(rc);
    if (!takeData(s, 1, sqlite3_column_int64(s, 0))) return false;
    ahead_.drop();
    place().foundKey(key, v);
    return true;
  }

  bool reget(int64_t position) override {
    endPass();
    if (!snapshotReady()) return false;
    sqlite3_stmt* s = stmts().fixed(ByPos);
    if (!s) return prepareFailed();
    Resetter r{s};
    sqlite3_bind_int64(s, 1, position);
    int rc = readStep(db_, s);
    if (rc == SQLITE_DONE) return fail(err::RecordNotFound, "no record at position " + std::to_string(position));
    if (rc != SQLITE_ROW) return sqlFail(rc);
    if (!takeData(s, 0, position)) return false;
    ahead_.drop();
    place().rekey(layout(), rec());
    return true;
  }

  int64_t records() override {
    if (!snapshotReady()) return -1;
    sqlite3_stmt* s = stmts().fixed(Count);
    if (!s) return prepareFailed(), -1;
    Resetter r{s};
    int rc = readStep(db_, s);
    if (rc != SQLITE_ROW) return sqlFail(rc), -1;
    return sqlite3_column_int64(s, 0);
  }

  bool add() override {
    Writing w;
    if (!writable(w)) return false;
    sqlite3_stmt* s = stmts().fixed(Insert);
    if (!s) return prepareFailed();
    Resetter r{s};
    bindRecord(s);
    int rc = w.step(s);
    if (rc != SQLITE_DONE) return writeFailed(rc);
    setCurrent(sqlite3_last_insert_rowid(db_->conn()));
    ++db_->changes;
    return true;
  }

  bool put() override {
    Writing w;
    if (!writable(w)) return false;
    bool watched = watchPos_ != 0 && watchPos_ == current();
    watchPos_ = 0;
    sqlite3_stmt* s = stmts().fixed(watched ? UpdateWatched : Update);
    if (!s) return prepareFailed();
    Resetter r{s};
    size_t nk = layout().keys.size();
    bindRecord(s);
    sqlite3_bind_int64(s, int(nk + 2), current());
    if (watched) sqlite3_bind_blob(s, int(nk + 3), watchCopy_.data(), int(watchCopy_.size()), SQLITE_STATIC);
    int rc = w.step(s);
    if (rc != SQLITE_DONE) return writeFailed(rc);
    if (sqlite3_changes(db_->conn()) == 0) {
      int found = watched ? lookAt(current()) : SQLITE_DONE;
      if (found == SQLITE_ROW) return fail(err::RecordChanged);
      if (found != SQLITE_DONE) return sqlFail(found);
      return fail(err::RecordNotAvailable, "the record was deleted");
    }
    ++db_->changes;
    return true;
  }

  bool del() override {
    Writing w;
    if (!writable(w)) return false;
    sqlite3_stmt* s = stmts().fixed(Delete);
    if (!s) return prepareFailed();
    Resetter r{s};
    sqlite3_bind_int64(s, 1, current());
    int rc = w.step(s);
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
    int rc = readStep(db_, s);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) sqlFail(rc);
    return false;
  }

  void watch() override { watchArmed_ = true; }

 private:
  Statements& stmts() { return db_->stmts(); }
  ReadPlace& place() { return ahead_.place(); }

  bool report(const Status& st) { return st.ok() || fail(st.code, st.detail); }
  bool sqlFail(int rc) { return report(sqlStatus(db_->conn(), rc)); }
  bool prepareFailed() { return report(stmts().lastFailure()); }

  // A write that failed: a duplicate names its key; a failure that made the
  // engine roll back the transaction marks it so that its commit fails.
  bool writeFailed(int rc) {
    Tx* tx = currentTx();
    bool inside = tx && tx->has(db_);
    if (inside && sqlite3_get_autocommit(tx->host->db)) tx->aborted = true;
    if (!inside && !isConstraint(rc)) settle(db_);
    if (isConstraint(rc)) {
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

  // A write under way. Outside a transaction it holds the file's writer
  // turn (waiting.h) for its one statement, and the statement runs again
  // while it meets busy (the engine rolled it back whole), up to the long
  // wait; inside, it runs once (a busy write there leaves the transaction
  // to roll back).
  struct Writing {
    share::Turn turn;
    bool outside = false;
    int step(sqlite3_stmt* s) {
      int rc = outside ? writeStep(s, longWaitFromNow()) : sqlite3_step(s);
      turn.release();  // what follows (a check, a settle) reads, in a reader's turn if need be
      return rc;
    }
  };
  // Before a write: inside this program's transaction, that it still
  // stands; outside, every read hold on the file ends and the write takes
  // its turn.
  bool writable(Writing& w) {
    Tx* tx = currentTx();
    bool inside = tx && tx->has(db_);
    if (inside && tx->aborted)
      return fail(err::TransactionFailed, "the transaction was rolled back after an earlier failure");
    if (inside) return true;
    releaseForWrite(db_);
    w.outside = true;
    return report(takeWriteTurn(db_, w.turn));
  }

  // ------------------------------------------------------ read snapshots
  bool snapshotReady() { return report(readyToRead(db_)); }

  // A pass holds the file's read snapshot from its first fetch to its end.
  bool holdPass() {
    if (!snapshotReady()) return false;
    if (passHeld_ && passEpoch_ == db_->passEpoch) return true;
    passHeld_ = false;
    if (inTx(db_)) return true;  // the transaction sees its own state
    int rc = readPatiently(db_, [this] { return takeHold(db_); });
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

  bool step(bool forward) {
    if (!ahead_.has(db_->conn(), db_->changes, forward) &&
        !(holdPass() && report(ahead_.fetch(stmts(), db_->conn(), db_->changes, forward)))) {
      endPass();  // the end of the file, or a failure: the pass is over
      return false;
    }
    ReadAhead::Row r = ahead_.next();
    takeBytes(r.bytes, r.pos);
    return true;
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

  // Whether a record is at pos: SQLITE_ROW, SQLITE_DONE or the failure.
  int lookAt(int64_t pos) {
    sqlite3_stmt* s = stmts().fixed(ByPos);
    if (!s) return SQLITE_ERROR;
    Resetter r{s};
    sqlite3_bind_int64(s, 1, pos);
    return readStep(db_, s);
  }

  // Copies a row's record into the buffer and makes it current.
  bool takeData(sqlite3_stmt* s, int dataCol, int64_t pos) {
    const void* p = sqlite3_column_blob(s, dataCol);
    if (uint32_t(sqlite3_column_bytes(s, dataCol)) != layout().size)
      return fail(err::InvalidDataFile, "damaged record at position " + std::to_string(pos));
    takeBytes(p, pos);
    return true;
  }
  void takeBytes(const void* p, int64_t pos) {
    std::memcpy(rec(), p, layout().size);
    setCurrent(pos);
    place().readAt(pos);
    if (watchArmed_) {
      watchArmed_ = false;
      watchPos_ = pos;
      watchCopy_.assign(static_cast<const char*>(p), layout().size);
    }
  }

  share::Lock lock_;
  NativeDb* db_;
  std::vector<std::string> keyBuf_;
  ReadAhead ahead_;
  bool watchArmed_ = false;
  int64_t watchPos_ = 0;
  std::string watchCopy_;
  bool passHeld_ = false;
  uint64_t passEpoch_ = 0;
};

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
      if (Status st = openSqlite(tmp, true, false, db); !st.ok()) return f.fail(st.code, st.detail);
      Status st = describeNew(db, f.layout());
      sqlite3_close(db);
      if (!st.ok()) {
        ::unlink(journalOf(tmp).c_str());
        return f.fail(st.code, path + ": " + st.detail);
      }
      return true;
    };
    return disk::replace(f, path, build, check);
  }

  std::unique_ptr<DriverFile> open(File& f, const std::string& path, int mode) override {
    share::Lock lock;
    struct stat st {};
    if (!disk::open(f, path, mode, lock, st)) return nullptr;
    NativeDb* d = nullptr;
    if (Status s = useDb(path, lock, st, d); !s.ok()) return f.fail(s.code, path + ": " + s.detail), nullptr;
    std::string why;
    if (!sameLayout(d->stored, f.layout(), why)) {
      releaseDb(d);
      return f.fail(err::InvalidRecordDeclaration, path + ": " + why), nullptr;
    }
    return std::make_unique<NativeFile>(f, std::move(lock), d);
  }
};

}  // namespace

NativeDb* nativeDbOf(File& f) {
  auto* nf = dynamic_cast<NativeFile*>(f.driverFile());
  return nf ? nf->db() : nullptr;
}

bool storedLayout(const std::string& path, Layout& out) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return setError(share::codeOfErrno(errno, path), path), false;
  if (!S_ISREG(st.st_mode)) return setError(err::InvalidFileName, path), false;
  sqlite3* db = nullptr;
  Status s = openSqlite(path, false, false, db);
  if (s.ok())
    s = loadLayoutAtOneMoment(db, out, [](const std::function<int()>& step) {
      return untilNotBusy(step, longWaitFromNow());  // no turns to wait in without an open
    });
  sqlite3_close(db);
  return setError(s.ok() ? s : named(s, path));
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
  NativeDb* d = nativeDbOf(f);
  if (!d) return f.fail(err::NotSupported);
  std::string schema = d->host ? d->alias : "main";
  // No limit: SQLite's own most, 2^30 - 1 pages (4 TiB of 4 KiB pages).
  int rc = exec(d->conn(), "PRAGMA " + sqlName(schema) + ".max_page_count=" +
                               std::to_string(pages > 0 ? pages : int64_t(1073741823)));
  return rc == SQLITE_OK ? f.ok() : f.fail(codeOf(rc));
}

bool traceStatementsForTest(File& f, std::vector<std::string>* seen) {
  NativeDb* d = nativeDbOf(f);
  if (!d) return f.fail(err::NotSupported);
  auto started = [](unsigned, void* into, void*, void* sql) {
    static_cast<std::vector<std::string>*>(into)->push_back(static_cast<const char*>(sql));
    return 0;
  };
  sqlite3_trace_v2(d->db, seen ? SQLITE_TRACE_STMT : 0, seen ? +started : nullptr, seen);
  return f.ok();
}

}  // namespace native

void releaseIdleFiles() { native::closeIdleDbs(false); }

Engine& nativeEngine() {
  static auto* e = new native::NativeEngine;
  return *e;
}

}  // namespace rt
