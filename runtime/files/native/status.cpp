/*
 * Turns SQLite result codes into the runtime's error codes, with a detail text for failures.
 */
#include "runtime/files/native/status.h"

namespace rt::native {

int codeOf(int rc) {
  // The low byte is the primary code, so an extended code such as SQLITE_BUSY_SNAPSHOT (517 = 2 *
  // 256 + 5) is treated as SQLITE_BUSY.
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

Status sqlStatus(sqlite3* db, int rc) {
  int code = codeOf(rc);
  if (code == err::None) return {};
  if ((rc & 0xFF) == SQLITE_BUSY) return Status::fail(code, "locked by another process");
  // The connection's message describes its latest call, so call this before using db again;
  // without a connection only the code's general text is available.
  return Status::fail(code, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
}

}  // namespace rt::native
