// Import of a generated dictionary export, against the same records written
// with raw SQLite in the same run.
//
// The export has FILES files of FIELDS fields and KEYS keys each (two
// components per key). The import is timed by its phases: reading the
// export through the ASCII driver, completing the lists, writing the four
// metafiles. The baseline writes the very records the import wrote, into
// four SQLite databases of the same shape (record bytes, one indexed column
// per key holding the key as the native driver stores it, the files
// attached into one transaction), with prepared statements.
//
// Import and baseline run ROUNDS times in turn, each round in a fresh
// directory, and each figure is its fastest round: the machine's other work
// only ever adds time.
//
// Prints the figures, then "lines per second <v>", "ratio import <v>"
// (whole import / raw writing) and "ratio import_write <v>" (the import's
// write phase / raw writing of the same records).
#include "bench/raw_sqlite.h"
#include "generator/import/completion.h"
#include "generator/import/metafile_writer.h"
#include "generator/import/reader.h"
#include "generator/import/txd_file.h"
#include "generator/store/in_temp_dir.h"
#include "generator/store/metafiles.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace mvek;

namespace {

const char* kTypes[] = {"STRING(20)", "LONG", "DECIMAL(7,2)", "SHORT", "DATE", "STRING(8)", "BYTE", "PDECIMAL(5,2)"};

size_t writeExport(const std::string& path, int files, int fields, int keys) {
  std::ofstream out(path, std::ios::binary);
  size_t lines = 0;
  auto w = [&](const std::string& s) {
    out << s << "\r\n";
    ++lines;
  };
  w("[DICTIONARY]");
  w("[FILES]");
  for (int f = 1; f <= files; ++f) {
    std::string pre = "P" + std::to_string(f);
    w("DataFile" + std::to_string(f) + "            FILE,DRIVER('" + (f % 2 ? "BTRIEVE" : "QUARTZEL") +
      "'),PRE(" + pre + "),CREATE,THREAD");
    w("! DESCRIPTION('generated file')");
    for (int k = 1; k <= keys; ++k)
      w("Key" + std::to_string(k) + "Of" + std::to_string(f) + "        KEY(" + pre + ":Field" +
        std::to_string(k) + "," + pre + ":Field" + std::to_string(k % fields + 1) + ")" +
        (k % 2 ? ",DUP,NOCASE" : ",NOCASE,OPT"));
    w("Record               RECORD");
    for (int i = 1; i <= fields; ++i) {
      std::string name = "Field" + std::to_string(i);
      w("[SCREENCONTROLS]");
      w("! PROMPT('" + name + ":'),USE(?" + pre + ":" + name + ":Prompt)");
      w("! ENTRY(@s20),USE(" + pre + ":" + name + ")");
      w("[REPORTCONTROLS]");
      w("! STRING(@s20),USE(" + pre + ":" + name + ")");
      w(name + "               " + kTypes[i % 8] + ",NAME('" + name + "')");
      w("! HEADER('" + name + "'),USE(?" + pre + ":" + name + ":Header)");
    }
    w("                     END");
    w("                     END");
  }
  return lines;
}

double writeRaw(const std::vector<bench::RawFile>& files) {
  double t0 = bench::now();
  // The first file is the connection's own database, the others attached
  // to it, as the native driver runs a transaction over several files.
  sqlite3* db = nullptr;
  bench::check(sqlite3_open("RAW1.db", &db), db, "open");
  bench::exec(db, "PRAGMA cache_size=-16384");
  bench::exec(db, "PRAGMA journal_mode=DELETE");
  std::vector<std::string> schema;
  for (size_t i = 0; i < files.size(); ++i) {
    std::string s = i == 0 ? "main" : "f" + std::to_string(i);
    schema.push_back(s);
    if (i > 0) bench::exec(db, "ATTACH DATABASE 'RAW" + std::to_string(i + 1) + ".db' AS " + s);
    bench::createTable(db, s, "records", *files[i].layout);
  }
  bench::exec(db, "BEGIN");
  // As in the import, a record a unique key refuses is passed over.
  for (size_t i = 0; i < files.size(); ++i) bench::insertAll(db, schema[i] + ".records", files[i]);
  bench::exec(db, "COMMIT");
  sqlite3_close(db);
  return bench::now() - t0;
}

// The records as the import stored them, read back from the metafiles.
template <class Rec>
bench::RawFile readBack(const rt::Layout& l, Rec& buf) {
  bench::RawFile raw{&l, {}};
  rt::File f(l, &buf);
  if (!f.open(rt::ReadOnlyDenyNone) || !f.setRecordOrder()) {
    std::fprintf(stderr, "reading back %s: %s\n", l.label.c_str(), f.errorText().c_str());
    std::exit(1);
  }
  while (f.next()) raw.records.emplace_back(reinterpret_cast<const char*>(&buf), sizeof(Rec));
  return raw;
}

struct Phases {
  double read = 1e9, complete = 1e9, write = 1e9, whole = 1e9, raw = 1e9;
};

// One import of the export at `txdPath` into the working directory, then
// the baseline writing what it wrote; keeps the faster figures in `best`.
bool runRound(const std::string& txdPath, Phases& best, ImportTotals& totals, size_t& records) {
  fixture::InTempDir dir;
  double t0 = bench::now();
  rt::File txd(txdLayout(), &TXD, rt::Driver::Ascii, txdPath);
  if (!txd.open(rt::ReadWriteDenyWrite)) {
    std::fprintf(stderr, "open export: %s\n", txd.errorText().c_str());
    return false;
  }
  ImportLists lists;
  totals = ImportTotals{};
  TxdFileSource src(txd, TXD);
  auto read = readTxd(src, lists, totals);
  txd.close();
  double t1 = bench::now();
  auto done = completeLists(lists);
  double t2 = bench::now();
  MetafileWriterHooks hooks;
  hooks.message = [](const std::string& m) { std::fprintf(stderr, "message: %s\n", m.c_str()); };
  bool written = read.ok && done.ok && writeMetafiles(lists, totals, hooks);
  double t3 = bench::now();
  if (!written) {
    std::fprintf(stderr, "import failed: %s%s\n", read.problem.c_str(), done.problem.c_str());
    return false;
  }

  std::vector<bench::RawFile> raw = {readBack(dbFilesLayout(), DBF), readBack(dbKeysLayout(), KEY),
                                     readBack(dbKeyFieldsLayout(), KEYFLD), readBack(dbFieldsLayout(), FLD)};
  records = 0;
  for (const auto& r : raw) records += r.records.size();
  best.raw = std::min(best.raw, writeRaw(raw));
  best.read = std::min(best.read, t1 - t0);
  best.complete = std::min(best.complete, t2 - t1);
  best.write = std::min(best.write, t3 - t2);
  best.whole = std::min(best.whole, t3 - t0);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // The defaults give some 200,000 fields in 999 files: the file ordinal
  // (DBF:FileNo) holds three digits, so an export of more files cannot be
  // imported.
  int files = argc > 1 ? std::atoi(argv[1]) : 999;
  int fields = argc > 2 ? std::atoi(argv[2]) : 200;
  int keys = argc > 3 ? std::atoi(argv[3]) : 15;
  int rounds = argc > 4 ? std::atoi(argv[4]) : 3;
  if (files < 1 || files > 999 || fields < 1 || keys < 0 || rounds < 1) {
    std::fprintf(stderr, "usage: bench_import [FILES (1-999)] [FIELDS] [KEYS] [ROUNDS]\n");
    return 2;
  }

  fixture::InTempDir dir;
  const std::string txdPath = (dir.path() / "BENCH.TXD").string();
  size_t lines = writeExport(txdPath, files, fields, keys);

  Phases best;
  ImportTotals totals;
  size_t records = 0;
  for (int r = 0; r < rounds; ++r)
    if (!runRound(txdPath, best, totals, records)) return 1;

  std::printf("export: %d files x %d fields x %d keys, %zu lines, %d rounds\n", files, fields, keys, lines, rounds);
  std::printf("records written: %zu (files %lld, keys %lld, key fields %lld, fields %lld)\n", records,
              (long long)totals.Files2.asInt(), (long long)totals.Keys2.asInt(),
              (long long)totals.KeyFields2.asInt(), (long long)totals.Fields2.asInt());
  std::printf("import: %.3f s (read %.3f, complete %.3f, write %.3f)\n", best.whole, best.read, best.complete,
              best.write);
  std::printf("raw sqlite: %.3f s\n", best.raw);
  std::printf("lines per second %.0f\n", double(lines) / best.whole);
  std::printf("ratio import %.2f\n", best.whole / best.raw);
  std::printf("ratio import_write %.2f\n", best.write / best.raw);
  return 0;
}
