// The statement cache: the statements of one file on one connection, under
// one schema name ("main", or the name the file is attached under in a
// transaction), each prepared the first time it is used and kept.
//
//   sqlite3_stmt* s = stmts.key(k, Eq);
//   if (!s) return report(stmts.lastFailure());
//   Resetter r{s};
//   sqlite3_bind_blob(s, 1, value.data(), int(value.size()), SQLITE_STATIC);
#pragma once

#include "runtime/data/layout.h"
#include "runtime/files/native/status.h"

#include <sqlite3.h>

#include <string>
#include <vector>

namespace rt::native {

// The statements every file has, and those every key has.
enum Slot { Insert, Update, UpdateWatched, Delete, ByPos, Count, FwdPos, BwdPos, FixedSlots };
// SameFwd/After (SameBwd/Before) go on from a row: its equal keys past its
// position, then the greater (smaller) keys. From (UpTo) starts at a value:
// the rows at and after (before) it in one statement.
enum KeySlot { Eq, SameFwd, After, SameBwd, Before, From, UpTo, Dup, KeySlots };

// A name quoted for SQL.
std::string sqlName(const std::string& s);

// Resets a statement when leaving the scope, so no statement keeps a read
// lock between operations.
struct Resetter {
  sqlite3_stmt* s;
  ~Resetter() {
    if (s) sqlite3_reset(s);
  }
};

class Statements {
 public:
  Statements(sqlite3* db, std::string schema, const Layout& l);
  ~Statements();
  Statements(const Statements&) = delete;
  Statements& operator=(const Statements&) = delete;

  sqlite3* db() const { return db_; }
  const std::string& schema() const { return schema_; }
  // nullptr when the statement cannot be prepared: lastFailure() says why.
  sqlite3_stmt* fixed(Slot s) { return get(int(s)); }
  sqlite3_stmt* key(int k, KeySlot s) { return get(FixedSlots + KeySlots * k + int(s)); }
  Status lastFailure() const { return sqlStatus(db_, rc_); }

 private:
  sqlite3_stmt* get(int slot);
  std::string sql(int slot) const;

  sqlite3* db_;
  std::string schema_;
  const Layout& l_;
  std::vector<sqlite3_stmt*> st_;
  int rc_ = SQLITE_OK;
};

}  // namespace rt::native
