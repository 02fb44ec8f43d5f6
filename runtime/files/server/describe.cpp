/*
 * Turns a record layout into server tables and rows, and those rows back into a layout. Creation
 * goes through a fixed chain of steps: lock, description tables, ownership test, drop, forget, new
 * table, new description; the first failure skips the rest. Reading takes one sorted result and
 * rebuilds the layout from it, refusing rows that don't fit together. Both directions share the
 * column order of the description tables and count from 1 where the vectors in memory count from
 * 0, so a change to one side needs the same change to the other.
 */
#include "runtime/files/server/describe.h"

#include "runtime/files/errors.h"
#include "runtime/files/stored_layout.h"

namespace rt::server {

namespace {

// Written with each file's row and compared on reading; a row with another number is refused
// before its layout is interpreted.
constexpr int kFormat = 1;
// The same four names that descriptionDdl creates; a further description table needs its entry
// here too.
const char* const kReserved[] = {"layout_files", "layout_fields", "layout_keys", "layout_key_parts"};

// `s` must already be quoted, since it is pasted into the SQL. IF NOT EXISTS lets each createTable
// run this, whether or not the schema has the tables yet.
std::string descriptionDdl(const std::string& s) {
  return "CREATE TABLE IF NOT EXISTS " + s +
         ".layout_files(file text PRIMARY KEY, format int4 NOT NULL, label text NOT NULL, prefix text NOT NULL,"
         " record_size int4 NOT NULL);"
         "CREATE TABLE IF NOT EXISTS " +
         s +
         ".layout_fields(file text NOT NULL, no int4 NOT NULL, name text NOT NULL, type text NOT NULL,"
         " \"offset\" int4 NOT NULL, size int4 NOT NULL, places int4 NOT NULL, PRIMARY KEY(file, no));"
         "CREATE TABLE IF NOT EXISTS " +
         s +
         ".layout_keys(file text NOT NULL, no int4 NOT NULL, name text NOT NULL, flags int4 NOT NULL,"
         " PRIMARY KEY(file, no));"
         "CREATE TABLE IF NOT EXISTS " +
         s +
         ".layout_key_parts(file text NOT NULL, key_no int4 NOT NULL, part int4 NOT NULL, field_no int4 NOT NULL,"
         " descending int4 NOT NULL, PRIMARY KEY(file, key_no, part));";
}

std::string tableDdl(const Table& t, const Layout& l) {
  std::string s = "CREATE TABLE " + t.qualified +
                  "(pos int8 GENERATED ALWAYS AS IDENTITY PRIMARY KEY, version int8 NOT NULL DEFAULT 1,"
                  " data bytea NOT NULL";
  // Key columns are named by their place in l.keys, so the first is k1; file.cpp builds its
  // statements from the same numbering.
  for (size_t k = 0; k < l.keys.size(); ++k) s += ", k" + std::to_string(k + 1) + " bytea";
  s += ");";
  for (size_t k = 0; k < l.keys.size(); ++k) {
    std::string c = "k" + std::to_string(k + 1);
    // For table CUSTOMER, an optional second key that allows duplicates gets index "CUSTOMER_k2"
    // on (k2, pos) WHERE k2 IS NOT NULL; a unique, required one gets a UNIQUE index on (k2) alone.
    const KeyDesc& key = l.keys[k];
    // Duplicates are read in position order, so their index carries it.
    s += std::string("CREATE ") + (key.unique() ? "UNIQUE " : "") + "INDEX " + quoteIdent(t.name + "_" + c) +
         " ON " + t.qualified + "(" + c + (key.unique() ? "" : ", pos") + ")" +
         (key.optional() ? " WHERE " + c + " IS NOT NULL" : "") + ";";
  }
  return s;
}

// Plain inserts, so older rows of the file must be gone or the primary keys refuse them. A failure
// stops the loops and leaves earlier rows to the caller's rollback.
Status describe(Connection& c, const std::string& s, const std::string& file, const Layout& l) {
  Stmt f{"INSERT INTO " + s + ".layout_files VALUES($1,$2,$3,$4,$5)"};
  Status st = c.run(f, Params().text(file).int32(kFormat).text(l.label).text(l.prefix).int32(int32_t(l.size)));
  Stmt fl{"INSERT INTO " + s + ".layout_fields VALUES($1,$2,$3,$4,$5,$6,$7)"};
  for (size_t i = 0; st && i < l.fields.size(); ++i) {
    const auto& d = l.fields[i];
    st = c.run(fl, Params()
                       .text(file)
                       .int32(int32_t(i + 1))
                       .text(d.name)
                       .text(fieldTypeName(d.type))
                       .int32(int32_t(d.offset))
                       .int32(int32_t(d.size))
                       .int32(d.places));
  }
  Stmt k{"INSERT INTO " + s + ".layout_keys VALUES($1,$2,$3,$4)"};
  Stmt kp{"INSERT INTO " + s + ".layout_key_parts VALUES($1,$2,$3,$4,$5)"};
  for (size_t i = 0; st && i < l.keys.size(); ++i) {
    st = c.run(k, Params().text(file).int32(int32_t(i + 1)).text(l.keys[i].name).int32(int32_t(l.keys[i].flags)));
    // A key over fields 0 and 2 is stored as parts 1 and 2 with field_no 1 and 3.
    const auto& parts = l.keys[i].components;
    for (size_t p = 0; st && p < parts.size(); ++p)
      st = c.run(kp, Params()
                         .text(file)
                         .int32(int32_t(i + 1))
                         .int32(int32_t(p + 1))
                         .int32(parts[p].field + 1)
                         .int32(parts[p].descending ? 1 : 0));
  }
  return st;
}

}  // namespace

bool reservedName(std::string_view name) {
  for (const char* r : kReserved)
    if (name == r) return true;
  return false;
}

Status createTable(Connection& c, Table& t, const Layout& l) {
  const std::string s = quoteIdent(c.schema());
  // Taken before BEGIN. Inside a caller's transaction nothing is committed or rolled back here, so
  // after a failure the caller has to end it.
  bool own = !c.inTransaction();
  Status st;
  auto step = [&](auto&& f) {
    if (st) st = f();
  };
  if (own) st = c.exec("BEGIN");
  // Held until the transaction ends, hence after BEGIN. It makes creators in one schema take
  // turns, as simultaneous CREATE TABLE IF NOT EXISTS can still collide.
  Stmt schemaLock{"SELECT pg_advisory_xact_lock($1)"};
  step([&] { return c.run(schemaLock, Params().int64(schemaLockOf(c.schema()))); });
  step([&] { return c.exec(descriptionDdl(s)); });
  // Reads layout_files, so the description tables must exist by now. to_regclass gives NULL for an
  // unknown name instead of an error.
  Stmt exists{"SELECT to_regclass($1) IS NOT NULL, EXISTS(SELECT 1 FROM " + s + ".layout_files WHERE file=$2)"};
  Result r;
  step([&] { return c.run(exists, Params().text(t.qualified).text(t.name), r); });
  // Has to come before the DROP. The opposite case, a description without its table, passes and is
  // cleared below.
  if (st && r.boolean(0, 0) && !r.boolean(0, 1))
    st = {err::InvalidDataFile, t.name + " is a table of some other program: left as it is"};
  step([&] { return c.exec("DROP TABLE IF EXISTS " + t.qualified); });
  // The server carries out all the WITH deletes even though nothing selects from them, so one
  // statement clears the four tables.
  Stmt forget{"WITH a AS (DELETE FROM " + s + ".layout_fields WHERE file=$1), b AS (DELETE FROM " + s +
              ".layout_keys WHERE file=$1), p AS (DELETE FROM " + s + ".layout_key_parts WHERE file=$1) DELETE FROM " +
              s + ".layout_files WHERE file=$1"};
  step([&] { return c.run(forget, Params().text(t.name)); });
  step([&] { return c.exec(tableDdl(t, l)); });
  step([&] { return describe(c, s, t.name, l); });
  if (own) {
    step([&] { return c.exec("COMMIT"); });
    // The result of ROLLBACK is ignored so that the caller gets the failure that led here.
    if (!st && c.inTransaction()) c.exec("ROLLBACK");
  }
  return st;
}

// `out` is untouched until the format is accepted; a later "damaged" return leaves it partly
// filled.
Status describeTable(Connection& c, Table& t, Layout& out) {
  const std::string s = quoteIdent(c.schema());
  // Asked first because selecting from a missing layout_files would be a server error, which also
  // fails a transaction going on.
  Stmt exists{"SELECT to_regclass($1) IS NOT NULL, to_regclass($2) IS NOT NULL"};
  Result r;
  if (Status st = c.run(exists, Params().text(t.qualified).text(s + ".layout_files"), r); !st) return st;
  bool table = r.boolean(0, 0), descriptions = r.boolean(0, 1);
  const Status foreign{err::InvalidDataFile, t.name + ": not a data file of this system"};
  const Status missing{err::FileNotFound, t.name};
  if (!descriptions) return table ? foreign : missing;

  // The whole description in one round trip: kind -1 the file, 0 its
  // fields, 1 its keys, 2 their parts.
  Stmt all{"SELECT -1, format, record_size, 0, 0, label, prefix FROM " + s +
           ".layout_files WHERE file=$1"
           " UNION ALL SELECT 0, no, \"offset\", size, places, name, type FROM " +
           s +
           ".layout_fields WHERE file=$1"
           " UNION ALL SELECT 1, no, flags, 0, 0, name, '' FROM " +
           s +
           ".layout_keys WHERE file=$1"
           " UNION ALL SELECT 2, key_no, part, field_no, descending, '', '' FROM " +
           s + ".layout_key_parts WHERE file=$1 ORDER BY 1, 2, 3"};
  if (Status st = c.run(all, Params().text(t.name), r); !st) return st;
  // The sort puts kind -1 first, so any other first row means that layout_files has no entry for
  // this file, even if other description rows remain.
  if (r.rows() == 0 || r.int32(0, 0) != -1) return table ? foreign : missing;
  if (!table) return {err::InvalidDataFile, t.name + ": damaged, its records table is missing"};
  const Status damaged{err::InvalidDataFile, t.name + ": damaged layout description"};
  if (r.int32(0, 1) != kFormat) return {err::InvalidDataFile, t.name + ": unknown data file format"};
  out = Layout{};
  out.size = uint32_t(r.int32(0, 2));
  out.label = std::string(r.bytes(0, 5));
  out.prefix = std::string(r.bytes(0, 6));
  for (int i = 1; i < r.rows(); ++i) {
    // By kind, a, b, c3 and d are: field number, offset, size and places; key number and flags; or
    // key number, part, field number and descending.
    int kind = r.int32(i, 0), a = r.int32(i, 1), b = r.int32(i, 2), c3 = r.int32(i, 3), d = r.int32(i, 4);
    std::string name(r.bytes(i, 5));
    if (kind == 0) {
      FieldType type{};
      // Field numbers must run without gaps: after field 1, a row numbered 3 is damage. The sum is
      // 64-bit so it can't wrap; in a 40-byte record, offset 38 with size 2 fits and size 3
      // doesn't.
      if (a != int(out.fields.size()) + 1 || !fieldTypeNamed(std::string(r.bytes(i, 6)), type) || c3 <= 0 || b < 0 ||
          uint64_t(b) + uint64_t(c3) > out.size)
        return damaged;
      out.fields.push_back({name, type, uint32_t(b), uint32_t(c3), d});
    } else if (kind == 1) {
      if (a != int(out.keys.size()) + 1) return damaged;
      KeyDesc k;
      k.name = name;
      k.flags = unsigned(b);
      out.keys.push_back(std::move(k));
    } else {
      // Fields and keys sort before parts, so both lists are complete when these bounds are
      // tested.
      if (a < 1 || size_t(a) > out.keys.size() || c3 < 1 || size_t(c3) > out.fields.size()) return damaged;
      out.keys[size_t(a - 1)].components.push_back({c3 - 1, d != 0});
    }
  }
  return {};
}

}  // namespace rt::server
