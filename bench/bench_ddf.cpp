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
#include "bench/raw_sqlite.h"
#include "generator/ddf/dictionary_fixture.h"
#include "generator/ddf/writer.h"
#include "generator/store/ddf_records.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace mvek;

namespace {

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

// Inserts the records into a fresh database of three tables; returns the
// seconds taken.
double insertRaw(const std::vector<bench::RawFile>& files, const std::string& path) {
  std::remove(path.c_str());
  double t0 = bench::now();
  sqlite3* db = nullptr;
  bench::check(sqlite3_open(path.c_str(), &db), db, "open");
  bench::exec(db, "PRAGMA journal_mode=DELETE");
  for (size_t i = 0; i < files.size(); ++i) bench::createTable(db, "main", "t" + std::to_string(i), *files[i].layout);
  bench::exec(db, "BEGIN");
  for (size_t i = 0; i < files.size(); ++i)
    if (int64_t refused = bench::insertAll(db, "t" + std::to_string(i), files[i])) {
      std::fprintf(stderr, "raw sqlite refused %lld records of a unique key\n", static_cast<long long>(refused));
      std::exit(1);
    }
  bench::exec(db, "COMMIT");
  sqlite3_close(db);
  return bench::now() - t0;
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
    double t0 = bench::now();
    DdfOutcome outcome = writeDdfFiles(list, "C:\\DATA", totals, hooks);
    ddfSeconds += bench::now() - t0;
    if (outcome.run != DdfRun::Finished || !outcome.replaced) {
      std::fprintf(stderr, "the DDF run ended early\n");
      return 1;
    }
    records += totals.Files.asInt() + totals.Fields.asInt() + totals.Indexes.asInt();
  }
  if (messages != rounds) {  // the closing message only
    std::fprintf(stderr, "%d messages: records were refused\n", messages - rounds);
    return 1;
  }

  const std::vector<bench::RawFile> written = {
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
