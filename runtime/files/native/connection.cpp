#include "runtime/files/native/connection.h"

#include "runtime/files/native/layout.h"
#include "runtime/files/native/waiting.h"
#include "runtime/files/stored_layout.h"

#include <unistd.h>

#include <vector>

namespace rt::native {

namespace {

// SQLite's page cache per connection, in KiB (a negative cache_size is
// KiB). An index entry takes some 40 bytes, so the default, 2 MB, holds the
// index of one key of only some 50,000 records; 16 MiB keeps every key's
// index of a file of 100,000 records in memory through a pass or a browse,
// so its pages are not read twice. The memory is taken only as pages are
// read, once per file and process. Pages are copied into it rather than
// read through a map of the file (SQLite's mmap_size), though a map takes a
// quarter off a list's locate on a file of a million records: under a map,
// a file cut short by another program during a read, or a disk's read
// error, ends the program with a signal instead of an error (see the test
// of a file cut short while open).
constexpr int kCacheKiB = 16384;

void configure(sqlite3* db) {
  sqlite3_busy_timeout(db, kBusyMs);
  sqlite3_extended_result_codes(db, 1);
}

// Idle connections kept at most, and for how long. A program's windows,
// reports and lookups go back to a few dozen files at most, most of them
// open meanwhile anyway; an idle connection costs its descriptors and its
// schema and statements (some tens of KB, its page cache let go). A window
// opened again or a report run again within a minute finds its files' idle
// connections; a file not opened again for a minute is likely done with,
// and its descriptors would keep a file replaced by another program on the
// disk.
constexpr size_t kIdleDbs = 16;
constexpr std::chrono::seconds kIdleFor{60};

// A connection a forked child inherited is forgotten, not closed: the
// engine's connections may not be used across fork() at all.
void closeDb(NativeDb* d) {
  openDbs().erase(d->key);
  if (d->process == ::getpid()) delete d;
}

// A layout read's wait: in the file's turn (waiting.h).
std::function<int(const std::function<int()>&)> patiently(NativeDb* d) {
  return [d](const std::function<int()>& step) { return readPatiently(d, step); };
}

// The engine's count of commits to the file by other connections, as a
// read transaction begins (so one read of the file's header): SQLITE_OK or
// the engine's code.
int readVersion(NativeDb* d, int64_t& v) {
  if (!d->version) {
    int rc = sqlite3_prepare_v3(d->db, "PRAGMA main.data_version", -1, SQLITE_PREPARE_PERSISTENT, &d->version, nullptr);
    if (rc != SQLITE_OK) return rc;
  }
  Resetter r{d->version};
  int rc = readStep(d, d->version);
  if (rc != SQLITE_ROW) return rc;
  v = sqlite3_column_int64(d->version, 0);
  return SQLITE_OK;
}

// Keeps a connection nobody uses for the next open: nothing of a read or a
// write is open on it, and its page cache goes back (SQLite would check
// those pages against the file at the next read anyway).
bool park(NativeDb* d) {
  if (d->host || !sqlite3_get_autocommit(d->db)) return false;
  if (d->holder) sqlite3_reset(d->holder);
  d->passHolds = 0;
  d->pin.reset();
  sqlite3_db_release_memory(d->db);
  d->idle = true;
  d->idleSince = std::chrono::steady_clock::now();
  NativeDb* oldest = nullptr;
  size_t idle = 0;
  for (auto& [key, x] : openDbs())
    if (x->idle) {
      ++idle;
      if (!oldest || x->idleSince < oldest->idleSince) oldest = x;
    }
  if (idle > kIdleDbs) closeDb(oldest);
  return true;
}

// Whether an idle connection may serve a new open of its file (`fits`): it
// is opened as a new one would be (read-write when the file may be
// written), its name still names the file (the engine looks for the file's
// journal beside that name), and the layout it read is still the file's:
// another program may have written the file meanwhile. The engine itself
// drops what it cached of pages changed by others when its next read
// begins. A file another program is committing to is waited for as by a
// new connection's first read (waiting.h), and fails the open after as
// long, instead of trying a new connection and waiting again.
Status checkIdle(NativeDb* d, bool& fits) {
  int64_t v = 0;
  if (int rc = readVersion(d, v); rc != SQLITE_OK) return isBusy(rc) ? sqlStatus(d->db, rc) : Status{};
  if (v != d->dataVersion) {
    Layout l;
    std::string why;
    Status st = loadLayoutAtOneMoment(d->db, l, patiently(d));
    if (!st.ok()) return st.code == err::AccessDenied ? st : Status{};
    if (!sameLayout(l, d->stored, why)) return {};
    d->stored = std::move(l);
    d->dataVersion = v;
  }
  fits = true;
  return {};
}
Status revive(NativeDb* d, const share::Lock& lock, bool& fits) {
  fits = false;
  if (d->process != ::getpid() || (sqlite3_db_readonly(d->db, "main") == 0) != lock.writable()) return {};
  struct stat now {};
  if (::stat(d->path().c_str(), &now) != 0 || now.st_dev != d->key.dev || now.st_ino != d->key.ino) return {};
  d->pin = share::Pin(lock);  // a wait for the file's turn needs it
  Status st = checkIdle(d, fits);
  if (fits) d->idle = false;
  else d->pin.reset();  // an idle connection keeps no pin
  return st;
}

}  // namespace

Status loadLayoutAtOneMoment(sqlite3* db, Layout& out, const std::function<int(const std::function<int()>&)>& wait) {
  // A statement kept at its row holds the read transaction while the
  // description's tables are read, so that only its first step can meet
  // another seat's commit: a busy file is never taken for a damaged one.
  sqlite3_stmt* hold = nullptr;
  int rc = wait([&] {
    int prc = hold ? SQLITE_OK : sqlite3_prepare_v2(db, "PRAGMA schema_version", -1, &hold, nullptr);
    if (prc != SQLITE_OK) return prc;
    sqlite3_reset(hold);
    return sqlite3_step(hold);
  });
  // Any other failure (not a database, say) is the description's to report.
  Status st = isBusy(rc) ? sqlStatus(db, SQLITE_BUSY) : loadLayout(db, "main", out);
  sqlite3_finalize(hold);
  return st;
}

NativeDb::~NativeDb() {
  routed.reset();
  own.reset();
  sqlite3_finalize(holder);
  sqlite3_finalize(version);
  if (db) sqlite3_close(db);
}

std::map<DbKey, NativeDb*>& openDbs() {
  static auto* m = new std::map<DbKey, NativeDb*>;  // outlives Files closed at exit
  return *m;
}

NativeDb* findDb(const DbKey& k) {
  auto it = openDbs().find(k);
  return it == openDbs().end() ? nullptr : it->second;
}

void releaseDb(NativeDb* d) {
  if (--d->users > 0) return;
  if (!park(d)) closeDb(d);
  closeIdleDbs(false);
}

void closeIdleDbs(bool all) {
  auto until = std::chrono::steady_clock::now() - kIdleFor;
  std::vector<NativeDb*> done;
  for (auto& [key, d] : openDbs())
    if (d->idle && (all || d->idleSince <= until)) done.push_back(d);
  for (NativeDb* d : done) closeDb(d);
}

void closeIfIdle(const DbKey& k) {
  if (NativeDb* d = findDb(k); d && d->idle) closeDb(d);
}

int exec(sqlite3* db, const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }

Status openSqlite(const std::string& path, bool writable, bool create, sqlite3*& db) {
  int flags = (writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX |
              (create ? SQLITE_OPEN_CREATE : 0);
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    Status st = sqlStatus(db, rc);
    sqlite3_close(db);
    db = nullptr;
    return st;
  }
  configure(db);
  return {};
}

Status useDb(const std::string& path, const share::Lock& lock, const struct stat& st, NativeDb*& out) {
  DbKey key{st.st_dev, st.st_ino};
  closeIdleDbs(false);
  if (NativeDb* d = findDb(key)) {
    bool fits = !d->idle;
    if (d->idle) {
      if (Status st = revive(d, lock, fits); !st.ok()) return st;
    }
    if (fits) {
      ++d->users;
      out = d;
      return {};
    }
    closeDb(d);
  }
  auto* d = new NativeDb;
  d->key = key;
  d->process = ::getpid();
  d->pin = share::Pin(lock);
  d->users = 1;
  Status s = openSqlite(path, lock.writable(), false, d->db);
  // The count first: a commit between it and the layout read makes the
  // next reuse read the layout again.
  if (s.ok()) {
    int rc = readVersion(d, d->dataVersion);
    if (rc != SQLITE_OK) d->dataVersion = -1;
    if (isBusy(rc)) s = sqlStatus(d->db, rc);  // waited for as long as any read
  }
  if (s.ok()) s = loadLayoutAtOneMoment(d->db, d->stored, patiently(d));
  if (!s.ok()) {
    delete d;
    return s;
  }
  // Once the schema is read: then setting the cache needs no lock, so a
  // file busy with a commit elsewhere cannot make it fail unnoticed.
  exec(d->db, "PRAGMA cache_size=-" + std::to_string(kCacheKiB));
  if (lock.writable()) exec(d->db, "PRAGMA journal_mode=DELETE");
  d->own = std::make_unique<Statements>(d->db, "main", d->stored);
  openDbs()[key] = d;
  out = d;
  return {};
}

std::string journalOf(const std::string& path) { return path + "-journal"; }

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

bool settle(NativeDb* d) {
  std::string journal = journalOf(d->path());
  if (!exists(journal)) return true;
  exec(d->db, "SELECT count(*) FROM sqlite_schema");
  return !exists(journal);
}

void settleJournal(const std::string& path) {
  if (!exists(journalOf(path))) return;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK)
    exec(db, "SELECT count(*) FROM sqlite_schema");
  sqlite3_close(db);
  if (exists(journalOf(path))) ::unlink(journalOf(path).c_str());
}

}  // namespace rt::native
