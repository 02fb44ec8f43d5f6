// DDF writing for a generated dictionary, by the BTRIEVE driver's engine and
// by its stand-in, against the same run writing the same records with plain
// buffered writes.
//
// The dictionary has FILES BTRIEVE files of FIELDS fields and KEYS keys each
// (two components per key, every other key with duplicates), written
// straight into the metafiles. One run is a whole DDF run: reading the
// metafiles and writing FILE.DDF, FIELD.DDF and INDEX.DDF. The baseline is
// the very same run with an engine that only appends each added record to a
// buffered stream (no keys, no checks), so what the run costs beyond writing
// its records is the engine's own work. The three kinds run in turn, ROUNDS
// times each, and each is counted by its fastest run: the machine's other
// work only ever adds time. The files of every kind hold the same records.
//
// The default is 999 files: DBF:FileNo holds three digits, so no dictionary
// has more files, and 999 x (40 fields + 3 index names) identifiers still
// fit the 65,536 values of a 16-bit field identifier.
//
// Prints the figures, then "records per second <v>" (the engine's),
// "ratio ddf <v>" (engine / buffered writes) and "ratio ddf_standin <v>"
// (stand-in / buffered writes).
#include "bench/raw_sqlite.h"
#include "generator/ddf/dictionary_fixture.h"
#include "generator/ddf/writer.h"
#include "generator/store/ddf_records.h"
#include "runtime/files/driver.h"
#include "runtime/files/errors.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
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

// The baseline: each added record appended to a buffered stream, nothing
// else. Only what a DDF run asks of its files is offered.
class BufferedFile final : public rt::DriverFile {
 public:
  BufferedFile(rt::File& f, std::FILE* out) : DriverFile(f), out_(out) {
    if (out_) std::setvbuf(out_, nullptr, _IOFBF, 1 << 16);
  }
  ~BufferedFile() override { close(); }
  bool close() override {
    if (!out_) return true;
    bool ok = std::fclose(out_) == 0;
    out_ = nullptr;
    return ok || fail(rt::err::FileSystemError, std::strerror(errno));
  }
  bool setRecordOrder(int64_t) override { return unsupported(); }
  bool next() override { return unsupported(); }
  int64_t records() override { return added_; }
  bool add() override {
    if (!out_) return fail(rt::err::AccessDenied, "opened for reading");
    if (std::fwrite(rec(), layout().size, 1, out_) != 1) return fail(rt::err::FileSystemError, std::strerror(errno));
    setCurrent(++added_);
    return true;
  }

 private:
  std::FILE* out_;
  int64_t added_ = 0;
};

class BufferedEngine final : public rt::Engine {
 public:
  bool create(rt::File& f, const std::string& path) override {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return f.fail(rt::err::FileSystemError, path + ": " + std::strerror(errno));
    std::fclose(out);
    return true;
  }
  std::unique_ptr<rt::DriverFile> open(rt::File& f, const std::string& path, int mode) override {
    std::FILE* out = nullptr;
    if ((mode & 0x0F) != 0 && !(out = std::fopen(path.c_str(), "ab"))) {
      f.fail(rt::err::FileSystemError, path + ": " + std::strerror(errno));
      return nullptr;
    }
    return std::make_unique<BufferedFile>(f, out);
  }
};

struct Kind {
  const char* name;
  rt::Engine* engine;
  double best = 1e9;
  std::vector<std::vector<std::string>> records;  // of FILE.DDF, FIELD.DDF, INDEX.DDF, sorted
};

const char* const kDdfNames[] = {kFileDdfName, kFieldDdfName, kIndexDdfName};
const size_t kDdfSizes[] = {sizeof(FileDdfRec), sizeof(FieldDdfRec), sizeof(IndexDdfRec)};

// A flat file's records: its bytes cut into records of `size`.
std::vector<std::string> flatRecords(const char* path, size_t size) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> out;
  for (size_t at = 0; at + size <= bytes.size(); at += size) out.push_back(bytes.substr(at, size));
  return out;
}

// One DDF run with the kind's engine; false when it did not write the whole
// set.
bool runOnce(Kind& k, const SelectionList& list, int64_t& records) {
  for (const char* name : kDdfNames) std::remove(name);
  rt::setEngine(rt::Driver::Btrieve, k.engine);
  int messages = 0;
  DdfHooks hooks{[&messages](const std::string&) { ++messages; }, {}};
  DdfTotals totals;
  double t0 = bench::now();
  DdfOutcome outcome = writeDdfFiles(list, "C:\\DATA", totals, hooks);
  double t = bench::now() - t0;
  if (outcome.run != DdfRun::Finished || !outcome.replaced || messages != 1) {  // the closing message only
    std::fprintf(stderr, "%s: the DDF run ended early or refused records (%d messages)\n", k.name, messages);
    return false;
  }
  k.best = std::min(k.best, t);
  records = totals.Files.asInt() + totals.Fields.asInt() + totals.Indexes.asInt();
  if (k.records.empty()) {
    for (size_t i = 0; i < 3; ++i) {
      auto r = k.engine == &rt::btrieveEngine() ? fixture::rawRecords(kDdfNames[i], kDdfSizes[i])
                                                : flatRecords(kDdfNames[i], kDdfSizes[i]);
      std::sort(r.begin(), r.end());
      k.records.push_back(std::move(r));
    }
  }
  return true;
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
  DdfHooks quiet{[](const std::string& m) { std::fprintf(stderr, "%s\n", m.c_str()); }, {}};
  if (!fillSelection(list, selected, quiet)) return 1;

  BufferedEngine buffered;
  Kind kinds[] = {{"buffered writes", &buffered, 1e9, {}},
                  {"stand-in", &rt::btrieveStandinEngine(), 1e9, {}},
                  {"engine", &rt::btrieveEngine(), 1e9, {}}};
  int64_t records = 0;
  for (int r = 0; r < rounds; ++r)
    for (Kind& k : kinds)
      if (!runOnce(k, list, records)) return 1;
  rt::setEngine(rt::Driver::Btrieve, nullptr);
  for (const Kind& k : kinds)
    if (k.records != kinds[0].records) {
      std::fprintf(stderr, "%s wrote other records than the buffered writes\n", k.name);
      return 1;
    }

  std::printf("dictionary: %d files x %d fields x %d keys, %d rounds\n", files, fields, keys, rounds);
  std::printf("records per run: FILE.DDF %zu, FIELD.DDF %zu, INDEX.DDF %zu\n", kinds[0].records[0].size(),
              kinds[0].records[1].size(), kinds[0].records[2].size());
  for (const Kind& k : kinds)
    std::printf("%-16s %.3f s, %.0f records per second\n", k.name, k.best, double(records) / k.best);
  std::printf("records per second %.0f\n", double(records) / kinds[2].best);
  std::printf("ratio ddf %.2f\n", kinds[2].best / kinds[0].best);
  std::printf("ratio ddf_standin %.2f\n", kinds[1].best / kinds[0].best);
  return 0;
}
