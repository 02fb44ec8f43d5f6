/*
 * Turns a Layout into the SQL tables and description rows of a new database, and reads those rows
 * back into a Layout. On the way out, describeNew runs the schema and then the description rows
 * inside one transaction. On the way in, loadLayout reads the file row first, then fields, keys
 * and key parts, because each later step is checked against what the earlier ones filled in.
 * kindOf uses the same reader on a database opened without locks to classify a file.
 */
#include "runtime/files/native/layout.h"

#include "runtime/files/native/statements.h"
#include "runtime/files/stored_layout.h"

namespace rt::native {

namespace {

// The version of this description; a file of another is refused, not guessed at.
constexpr int kFormat = 1;

// Runs every statement of a semicolon-separated string and stops at the first failure, so the
// whole schema can go in as one string.
int exec(sqlite3* db, const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }

// Key columns are numbered from 1: keys[0] is k1. The write path in file.cpp finds the failed key
// by reading the number after ".k" in SQLite's constraint message, so a change to this naming must
// be made there too.
std::string schemaSql(const Layout& l) {
  std::string s = "CREATE TABLE records(pos INTEGER PRIMARY KEY, data BLOB NOT NULL";
  for (size_t k = 0; k < l.keys.size(); ++k) s += ", k" + std::to_string(k + 1) + " BLOB";
  s += ");\n";
  for (size_t k = 0; k < l.keys.size(); ++k) {
    std::string c = "k" + std::to_string(k + 1);
    // For a unique, optional second key this gives CREATE UNIQUE INDEX records_k2 ON records(k2)
    // WHERE k2 IS NOT NULL.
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

// Writes the layout description rows; an engine result.
int describe(sqlite3* db, const Layout& l) {
  sqlite3_stmt* s = nullptr;
  // Finalizes the previous statement first, so one variable serves all four inserts; finalizing
  // null does nothing. The other two lambdas work on whatever statement s holds at that moment.
  auto prep = [&](const char* q) {
    sqlite3_finalize(s);
    s = nullptr;
    return sqlite3_prepare_v2(db, q, -1, &s, nullptr);
  };
  // SQLITE_TRANSIENT makes SQLite copy the text, since v may be a temporary that is gone before
  // the step.
  auto text = [&](int i, const std::string& v) { sqlite3_bind_text(s, i, v.data(), int(v.size()), SQLITE_TRANSIENT); };
  // The reset makes the statement ready for the next row. Bindings survive a reset, so each loop
  // binds every parameter again.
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
      // Fields count from 0 in memory and from 1 in the tables: field 2 is stored as field_no 3,
      // matching the i + 1 written to layout_fields.
      sqlite3_bind_int64(s, 3, l.keys[i].components[c].field + 1);
      sqlite3_bind_int(s, 4, l.keys[i].components[c].descending ? 1 : 0);
      rc = done();
    }
  sqlite3_finalize(s);
  return rc;
}

// A URI that opens the file as it lies on disk: no locks, no journal played.
std::string rawUri(const std::string& path) {
  std::string u = "file:";
  // The byte is unsigned so that values from 0x80 up compare and index hex correctly. The path "a
  // b#1" becomes "file:a%20b%231?immutable=1"; an unescaped # or ? would end the path early, and a
  // bare % would be read as an escape.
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

}  // namespace

Status describeNew(sqlite3* db, const Layout& l) {
  int rc = exec(db, "BEGIN IMMEDIATE");
  if (rc == SQLITE_OK) rc = exec(db, schemaSql(l));
  if (rc == SQLITE_OK) rc = describe(db, l);
  if (rc == SQLITE_OK) rc = exec(db, "COMMIT");
  // Taken before the rollback, which would replace the connection's error message.
  Status st = sqlStatus(db, rc);
  // SQLite rolls back by itself on some failures, and a failed BEGIN opens nothing; autocommit is
  // then on and there is no transaction to end.
  if (rc != SQLITE_OK && !sqlite3_get_autocommit(db)) exec(db, "ROLLBACK");
  return st;
}

// Clears out before reading and fills it step by step, so after a failure it may hold part of a
// layout; use it only when the status is ok.
Status loadLayout(sqlite3* db, const std::string& s, Layout& out) {
  std::string detail;
  // Runs one query and hands each row to the callback. A callback that returns false stops the
  // reading, and the result becomes SQLITE_CORRUPT; reading to the last row gives SQLITE_OK.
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
  // The mask drops the extended part of the result code and leaves the primary one.
  if ((rc & 0xFF) == SQLITE_ERROR)  // no such table: some other SQLite database
    return Status::fail(err::InvalidDataFile, "not a data file of this system");
  if (rc != SQLITE_OK) {
    int code = codeOf(rc);
    return Status::fail(code, code == err::InvalidDataFile ? "not a data file or damaged (" + detail + ")" : detail);
  }
  if (format != kFormat) return Status::fail(err::InvalidDataFile, "unknown data file format " + std::to_string(format));
  bool ok = true;
  rc = run("SELECT name,type,offset,size,places FROM " + q + "layout_fields ORDER BY no", [&](sqlite3_stmt* st) {
    FieldType type{};
    ok = ok && fieldTypeNamed(text(st, 1), type);
    FieldDesc f{text(st, 0), type, uint32_t(sqlite3_column_int64(st, 2)), uint32_t(sqlite3_column_int64(st, 3)),
                sqlite3_column_int(st, 4)};
    // The sum is done in 64 bits: offset 4294967295 with size 2 would wrap to 1 in 32 bits and
    // pass. A field must lie wholly inside the record, since keys are encoded from the bytes it
    // points at.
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
               // Back to counting from 0: key_no 2 with field_no 3 means keys[1] and fields[2].
               // The range check keeps a damaged row from indexing past either vector, and the
               // ORDER BY lets push_back restore the components in their order.
               int k = sqlite3_column_int(st, 0) - 1, f = sqlite3_column_int(st, 1) - 1;
               if (k < 0 || size_t(k) >= out.keys.size() || f < 0 || size_t(f) >= out.fields.size()) return false;
               out.keys[size_t(k)].components.push_back({f, sqlite3_column_int(st, 2) != 0});
               return true;
             });
  if (rc != SQLITE_OK || !ok)
    return Status::fail(err::InvalidDataFile, "damaged layout description" + (detail.empty() ? "" : " (" + detail + ")"));
  return {};
}

Kind kindOf(const std::string& path) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(rawUri(path).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  Kind k = Kind::Other;
  if (rc == SQLITE_OK) {
    Layout l;
    Status st = loadLayout(db, "main", l);
    if (st.ok()) {
      // This code also covers a damaged description or an unknown format. A file that has a
      // layout_file table therefore stays Other; only one without it, and with at least one table,
      // is OtherDatabase. An empty database has no tables and stays Other.
      k = Kind::Ours;
    } else if (st.code == err::InvalidDataFile) {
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
  // Needed after a failed open too, as SQLite usually hands back a handle even then; closing null
  // does nothing.
  sqlite3_close(db);
  return k;
}

}  // namespace rt::native
