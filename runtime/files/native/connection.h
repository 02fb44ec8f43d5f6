// Connections: one per disk file and process, shared by every File object
// on it (and by the job's read snapshot), with the file's stored layout and
// its statements. A file's connection is made when this program first opens
// the file. When the last user lets go it is kept, idle, for the next open
// of the same disk file, which then costs a check instead of the engine's
// connection, schema and layout reads and the statements' preparation: a
// report, a process or a window opening a file another has just closed.
// An idle connection holds no lock and no transaction, and its page cache
// is let go; it is closed once idle for a minute (looked at on every open
// and close and whenever the program waits for its user), beyond the most
// kept, and before this program replaces or moves its file (openHere).
//
//   NativeDb* d = nullptr;
//   Status st = useDb(path, lock, st_of_lock, d);   // one user more
//   ...
//   releaseDb(d);                                   // one user less
#pragma once

#include "runtime/data/layout.h"
#include "runtime/files/native/statements.h"
#include "runtime/files/native/status.h"
#include "runtime/files/sharing.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace rt::native {

// How long one engine call waits for another process's lock (the engine
// sleeps and tries again) before it returns busy. The steps that wait for
// other seats (waiting.h) try again after it, in their turn, up to their
// long wait. A commit over several files with their journals takes well
// under a second even on a slow, busy disk, so 3 s covers a loaded machine.
constexpr int kBusyMs = 3000;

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
  int users = 0;   // open File objects, the job snapshot, and a transaction using it
  uint64_t changes = 0;  // moves with every write of this program (rows read ahead are stale then)
  Layout stored;
  std::unique_ptr<Statements> own, routed;
  NativeDb* host = nullptr;  // while attached to another file's transaction
  std::string alias;         // its schema name there
  // Read snapshots (snapshot.h): a statement kept at its first row holds the
  // connection's read transaction open, so every read on the connection sees
  // the file as it was when it was taken.
  sqlite3_stmt* holder = nullptr;
  int passHolds = 0;        // sequential passes of Files on this connection
  uint64_t passEpoch = 0;   // moves when the passes' holds are let go at once
  bool inSnapshot = false;  // a member of the program's job snapshot
  // Kept without users for the next open, since then. An idle connection
  // keeps no pin: the file's descriptors of the sharing rules close, and
  // a process forked meanwhile inherits none of them.
  bool idle = false;
  std::chrono::steady_clock::time_point idleSince;
  pid_t process = 0;  // that made it: a forked child never uses it
  // The engine's count of commits by other connections when the layout was
  // read (PRAGMA data_version): an idle connection whose file was written
  // since reads the layout again before it serves.
  int64_t dataVersion = 0;
  sqlite3_stmt* version = nullptr;

  // The connection its statements run on: its own, or the transaction's host.
  sqlite3* conn() const { return host ? host->db : db; }
  Statements& stmts() { return host ? *routed : *own; }
  std::string path() const { return sqlite3_db_filename(db, "main"); }
  ~NativeDb();
};

// This program's connection of a disk file, or nullptr.
NativeDb* findDb(const DbKey& k);
// The connection of the disk file `lock` holds (st: its stat), one user
// more; made, with the layout read, when this program has none yet or the
// idle one no longer fits the file.
Status useDb(const std::string& path, const share::Lock& lock, const struct stat& st, NativeDb*& out);
// One user less; after the last the connection is kept idle.
void releaseDb(NativeDb* d);
// Closes the idle connections, all of them or those idle for a minute.
void closeIdleDbs(bool all);
// Closes the connection of the disk file if it is idle.
void closeIfIdle(const DbKey& k);
// Every connection of this program, by disk file.
std::map<DbKey, NativeDb*>& openDbs();

// Reads the stored layout of the connection's main file as of one moment.
// `wait` runs the step that starts the read until no other seat keeps the
// file busy (readPatiently, or untilNotBusy where there is no NativeDb).
Status loadLayoutAtOneMoment(sqlite3* db, Layout& out, const std::function<int(const std::function<int()>&)>& wait);

// Opens an SQLite connection configured for this driver.
Status openSqlite(const std::string& path, bool writable, bool create, sqlite3*& db);

int exec(sqlite3* db, const std::string& sql);

// The name SQLite gives a database's rollback journal.
std::string journalOf(const std::string& path);
bool exists(const std::string& path);

// After a failure the engine may leave a file's journal on disk for its next
// reader to play back (a write that ran out of room while it spilled pages
// into the file puts the connection in an error state; its rollback then
// only marks the journal hot). That reader is made now, so the file on disk
// is whole at once: a copy of the files alone is the files as they were.
// False when a journal is still there.
bool settle(NativeDb* d);

// Before the file at path is replaced: a journal it left behind is played
// back, or removed when it cannot be, so that it is never applied to the new
// file that takes the name.
void settleJournal(const std::string& path);

// A file to be replaced or moved: true while this program has it open;
// a file only the job snapshot has open leaves the snapshot instead, and
// an idle connection of it is closed.
bool openHere(const struct stat& st);

}  // namespace rt::native
