#include "runtime/files/native/connection.h"

#include "runtime/files/native/layout.h"

#include <unistd.h>

namespace rt::native {

namespace {

// SQLite's page cache per connection, in KiB (a negative cache_size is
// KiB). An index entry takes some 40 bytes, so the default, 2 MB, holds the
// index of one key of only some 50,000 records; 16 MiB keeps every key's
// index of a file of 100,000 records in memory through a pass or a browse,
// so its pages are not read twice. The memory is taken only as pages are
// read, once per file and process.
constexpr int kCacheKiB = 16384;

void configure(sqlite3* db) {
  sqlite3_busy_timeout(db, kBusyMs);
  sqlite3_extended_result_codes(db, 1);
  exec(db, "PRAGMA cache_size=-" + std::to_string(kCacheKiB));
}

}  // namespace

NativeDb::~NativeDb() {
  routed.reset();
  own.reset();
  sqlite3_finalize(holder);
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
  openDbs().erase(d->key);
  delete d;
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
  if (NativeDb* d = findDb(key)) {
    ++d->users;
    out = d;
    return {};
  }
  auto* d = new NativeDb;
  d->key = key;
  d->pin = share::Pin(lock);
  d->users = 1;
  Status s = openSqlite(path, lock.writable(), false, d->db);
  if (s.ok()) s = loadLayout(d->db, "main", d->stored);
  if (!s.ok()) {
    delete d;
    return s;
  }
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
