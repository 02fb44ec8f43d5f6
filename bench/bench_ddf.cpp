// DDF writing for a generated dictionary, against raw SQLite inserts of
// records of the same sizes in the same run.
//
// The dictionary has FILES BTRIEVE files of FIELDS fields and KEYS keys each
// (two components per key, every other key with duplicates), written
// straight into the metafiles. The DDF run is timed whole, ROUNDS times:
// reading the metafiles and writing FILE.DDF, FIELD.DDF and INDEX.DDF. The
// baseline inserts the very records the run wrote into three SQLite tables
// of the same shape (record bytes, one indexed column per key, UNIQUE where
// the key is unique), in one transaction with prepared statements, as often.
//
// The default is 999 files: DBF:FileNo holds three digits, so no dictionary
// has more files, and 999 x (40 fields + 3 index names) identifiers still
// fit the 65,536 values of a 16-bit field identifier. Five rounds write as
// many records as a 5,000-file dictionary of that shape would.
//
// Prints the figures, then "records per second <v>" and "ratio ddf <v>"
// (DDF writing time per record / raw insert time per record).
#include "generator/ddf/dictionary_fixture.h"
#include "generator/ddf/writer.h"
#include "generator/store/ddf_records.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace mvek;

namespace {

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::vector<fixture::FileSpec> dictionary(int files, int fields, int keys) {
  static const std::pair<const char*, int> types[] = {{"STRING", 20}, {"LONG", 4},   {"PDECIMAL", 4}, {"SHORT", 2},
                                                      {"DATE", 4},    {"STRING", 8}, {"BYTE", 1},     {"TIME", 4}};
  std::vector<fixture::FileSpec> out;
  for (int f = 1; f <= files; ++f) {
    fixture::FileSpec s{"DataFile" + std::to_string(f), "P" + std::to_string(f), "BTRIEVE", {}, {}};
    for (int i = 1; i <= fields; ++i) {
      auto [type, bytes] = types[i % 8];
      s.fields.push_back({"Field" + std::to_string(i), type, bytes, std::string(type) == "PDECIMAL" ? 2 : 0});
    }
    for (int k = 1; k <= keys; ++k)
      s.keys.push_back({"Key" + std::to_string(k) + "Of" + std::to_string(f), k % 2 == 1,
                        {"Field" + std::to_string(k), "Field" + std::to_string(k % fields + 1)}});
    out.push_back(std::move(s));
  }
  return out;
}

// ------------------------------------------------------------ raw SQLite --

void check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "%s: %s\n", what, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    std::exit(1);
  }
}

void exec(sqlite3* db, const std::string& sql) {
  check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, sql.c_str());
}

struct Written {
  const rt::Layout* layout;
  std::vector<std::string> records;
};

std::string keyBytes(const rt::Layout& l, const rt::KeyDesc& k, const std::string& rec) {
  std::string v;
  for (auto c : k.components) {
    const auto& f = l.fields[size_t(c.field)];
    v.append(rec, f.offset, f.size);
  }
  return v;
}

// Inserts the records into a fresh database of three tables; returns the
// seconds taken.
double insertRaw(const std::vector<Written>& files, const std::string& path) {
  std::remove(path.c_str());
  double t0 = now();
  sqlite3* db = nullptr;
  check(sqlite3_open(path.c_str(), &db), db, "open");
  exec(db, "PRAGMA journal_mode=DELETE");
  for (size_t i = 0; i < files.size(); ++i) {
    const auto& l = *files[i].layout;
    std::string t = "t" + std::to_string(i);
    std::string cols = "pos INTEGER PRIMARY KEY, data BLOB";
    for (size_t k = 0; k < l.keys.size(); ++k) cols += ", k" + std::to_string(k) + " BLOB";
    exec(db, "CREATE TABLE " + t + "(" + cols + ")");
    for (size_t k = 0; k < l.keys.size(); ++k)
      exec(db, std::string("CREATE ") + (l.keys[k].unique() ? "UNIQUE " : "") + "INDEX " + t + "k" +
                   std::to_string(k) + " ON " + t + "(k" + std::to_string(k) + ")");
  }
  exec(db, "BEGIN");
  for (size_t i = 0; i < files.size(); ++i) {
    const auto& l = *files[i].layout;
    std::string sql = "INSERT INTO t" + std::to_string(i) + "(data", vals = "?1";
    for (size_t k = 0; k < l.keys.size(); ++k) {
      sql += ", k" + std::to_string(k);
      vals += ", ?" + std::to_string(k + 2);
    }
    sql += ") VALUES(" + vals + ")";
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), db, "prepare");
    for (const auto& rec : files[i].records) {
      sqlite3_bind_blob(st, 1, rec.data(), int(rec.size()), SQLITE_STATIC);
      for (size_t k = 0; k < l.keys.size(); ++k) {
        std::string kb = keyBytes(l, l.keys[k], rec);
        sqlite3_bind_blob(st, int(k + 2), kb.data(), int(kb.size()), SQLITE_TRANSIENT);
      }
      check(sqlite3_step(st), db, "insert");
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
  }
  exec(db, "COMMIT");
  sqlite3_close(db);
  return now() - t0;
}

}  // namespace

int main(int argc, char** argv) {
  int files = argc > 1 ? std::atoi(argv[1]) : 999;
  int fields = argc > 2 ? std::atoi(argv[2]) : 40;
  int keys = argc > 3 ? std::atoi(argv[3]) : 3;
  int rounds = argc > 4 ? std::atoi(argv[4]) : 5;
  if (files < 1 || files > 999 || fields < 2 || keys < 0 || rounds < 1) {
    std::fprintf(stderr, "usage: bench_ddf [FILES (1-999)] [FIELDS (2-)] [KEYS] [ROUNDS]\n");
    return 2;
  }

  fixture::InTempDir dir;
  fixture::writeDictionary(dictionary(files, fields, keys));

  SelectionList list;
  int64_t selected = 0;
  int messages = 0;
  DdfHooks hooks{[&messages](const std::string&) { ++messages; }, {}};
  if (!fillSelection(list, selected, hooks)) return 1;

  double ddfSeconds = 0;
  int64_t records = 0;
  DdfTotals totals;
  for (int r = 0; r < rounds; ++r) {
    double t0 = now();
    DdfRun run = writeDdfFiles(list, "C:\\DATA", totals, hooks);
    ddfSeconds += now() - t0;
    if (run != DdfRun::Finished) {
      std::fprintf(stderr, "the DDF run ended early\n");
      return 1;
    }
    records += totals.Files.asInt() + totals.Fields.asInt() + totals.Indexes.asInt();
  }
  if (messages != rounds) {  // the closing message only
    std::fprintf(stderr, "%d messages: records were refused\n", messages - rounds);
    return 1;
  }

  const std::vector<Written> written = {
      {&fileDdfLayout(), fixture::rawRecords(kFileDdfName, sizeof(FileDdfRec))},
      {&fieldDdfLayout(), fixture::rawRecords(kFieldDdfName, sizeof(FieldDdfRec))},
      {&indexDdfLayout(), fixture::rawRecords(kIndexDdfName, sizeof(IndexDdfRec))},
  };
  int64_t rawRecords = 0;
  double rawSeconds = 0;
  for (int r = 0; r < rounds; ++r) {
    rawSeconds += insertRaw(written, "RAW.db");
    for (const auto& w : written) rawRecords += int64_t(w.records.size());
  }

  std::printf("dictionary: %d files x %d fields x %d keys, %d rounds\n", files, fields, keys, rounds);
  std::printf("records per round: FILE.DDF %lld, FIELD.DDF %lld, INDEX.DDF %lld\n",
              static_cast<long long>(totals.Files.asInt()), static_cast<long long>(totals.Fields.asInt()),
              static_cast<long long>(totals.Indexes.asInt()));
  std::printf("ddf writing: %lld records in %.3f s\n", static_cast<long long>(records), ddfSeconds);
  std::printf("raw sqlite:  %lld records in %.3f s\n", static_cast<long long>(rawRecords), rawSeconds);
  std::printf("records per second %.0f\n", double(records) / ddfSeconds);
  std::printf("ratio ddf %.2f\n", (ddfSeconds / double(records)) / (rawSeconds / double(rawRecords)));
  return 0;
}
