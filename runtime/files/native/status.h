// The engine's result codes as the driver's Status (errors.h): every step of
// the native driver returns a Status, and the File or the program-wide last
// error takes it at the driver's edge.
//
//   Status st = loadLayout(db, "main", layout);
//   if (!st.ok()) return f.fail(st.code, path + ": " + st.detail);
#pragma once

#include "runtime/files/errors.h"

#include <sqlite3.h>

#include <string>

namespace rt::native {

// A lock that another connection holds: worth waiting for.
inline bool isBusy(int rc) { return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED; }
inline bool isConstraint(int rc) { return (rc & 0xFF) == SQLITE_CONSTRAINT; }

// errors.h's code for an engine result (0 for OK, ROW and DONE).
int codeOf(int rc);

// An engine result as a status: the code and the connection's own message;
// a lock another process holds reads "locked by another process".
Status sqlStatus(sqlite3* db, int rc);

// The same failure with `prefix` (a path) before its detail.
inline Status named(Status st, const std::string& prefix) {
  st.detail = prefix + ": " + st.detail;
  return st;
}

}  // namespace rt::native
