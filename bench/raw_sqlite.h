// The raw SQLite baseline the benchmarks measure against: the very records
// a run wrote, inserted with prepared statements into tables of the native
// driver's shape (record bytes, one indexed column per key, UNIQUE where the
// key is unique), each key column holding what the driver stores in it: the
// key's encoding (text without its trailing blanks), NULL for a blank value
// of an optional key.
#pragma once

#include "runtime/data/layout.h"
#include "runtime/files/keycodec.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

inline double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A benchmark cannot go on after a failed statement: says what failed and exits.
inline void check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "%s: %s\n", what, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    std::exit(1);
  }
}

inline void exec(sqlite3* db, const std::string& sql) {
  check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, sql.c_str());
}

// The records of one file, each its layout's bytes.
struct RawFile {
  const rt::Layout* layout;
  std::vector<std::string> records;
};

// Creates table `name` in `schema` with an index per key of the layout.
inline void createTable(sqlite3* db, const std::string& schema, const std::string& name, const rt::Layout& l) {
  std::string cols = "pos INTEGER PRIMARY KEY, data BLOB";
  for (size_t k = 0; k < l.keys.size(); ++k) cols += ", k" + std::to_string(k) + " BLOB";
  exec(db, "CREATE TABLE " + schema + "." + name + "(" + cols + ")");
  for (size_t k = 0; k < l.keys.size(); ++k)
    exec(db, std::string("CREATE ") + (l.keys[k].unique() ? "UNIQUE " : "") + "INDEX " + schema + "." + name +
                 "_k" + std::to_string(k) + " ON " + name + "(k" + std::to_string(k) + ")");
}

// Inserts the records into `table` (schema-qualified); returns how many a
// unique key refused.
inline int64_t insertAll(sqlite3* db, const std::string& table, const RawFile& f) {
  const rt::Layout& l = *f.layout;
  std::string sql = "INSERT INTO " + table + "(data", vals = "?1";
  for (size_t k = 0; k < l.keys.size(); ++k) {
    sql += ", k" + std::to_string(k);
    vals += ", ?" + std::to_string(k + 2);
  }
  sql += ") VALUES(" + vals + ")";
  sqlite3_stmt* st = nullptr;
  check(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), db, "prepare");
  int64_t refused = 0;
  std::vector<std::string> keys(l.keys.size());
  for (const auto& rec : f.records) {
    sqlite3_bind_blob(st, 1, rec.data(), int(rec.size()), SQLITE_STATIC);
    for (size_t k = 0; k < l.keys.size(); ++k) {
      if (l.keys[k].optional() && rt::keyBlank(l, l.keys[k], rec.data())) {
        sqlite3_bind_null(st, int(k + 2));
        continue;
      }
      rt::encodeKey(l, l.keys[k], rec.data(), keys[k]);
      sqlite3_bind_blob(st, int(k + 2), keys[k].data(), int(keys[k].size()), SQLITE_STATIC);
    }
    int rc = sqlite3_step(st);
    if ((rc & 0xFF) == SQLITE_CONSTRAINT) ++refused;
    else check(rc, db, "insert");
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  return refused;
}

// A key's bytes as the native driver stores them, for baselines that look records up.
inline std::string keyBytes(const rt::Layout& l, const rt::KeyDesc& k, const std::string& rec) {
  std::string v;
  rt::encodeKey(l, k, rec.data(), v);
  return v;
}

}  // namespace bench
