// Generating a large report spec's two source files, against writing the
// same bytes with plain buffered file writes in the same run.
//
// The dictionary has 999 files (DBF:FileNo holds three digits, so no
// dictionary has more) of FIELDS fields each. The spec reads the first
// file, with 20 other files linked to it, half read with the main file and
// half after gathering; it prints 300 fields (all of the main file's, then
// the others'), sorts on three, breaks on five total levels, totals every
// numeric field, has a summary of ten fields, three filters and three
// runtime sorts. A round is what the generation does to make the files: the
// field layout rules, then both files written through the ASCII driver. The
// baseline writes the very bytes of the two files with fopen/fwrite/fclose.
//
// Like for like: a generation replaces the files of the one before with new
// ones (an empty file under a temporary name renamed over the old, then
// written), so the baseline too removes each old file and writes a new one.
// Both sides first write their files once, untimed, so that every timed
// round of either replaces files of the same size. Writing over a file in
// place is not the baseline: ext4 forces a file truncated and written again
// back to the disk at its close, which takes up to milliseconds and which
// the generation never pays; it is printed for information only. Each side
// is timed ROUNDS times and the best round of each is compared, so a busy
// moment of the machine counts against neither.
//
// Prints the figures, then "ratio generate <v>" (generation / plain writes).
#include "bench/raw_sqlite.h"
#include "generator/codegen/driver.h"
#include "generator/codegen/test_specs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace mvek;

namespace {

constexpr int kOtherFiles = 20;
constexpr int kSelected = 300;

std::vector<fixture::FileSpec> dictionary(int files, int fields, int mainFields) {
  struct Type {
    const char* type;
    int bytes, places, digits;
  };
  static const Type types[] = {{"STRING", 20, 0, 0}, {"LONG", 4, 0, 0},   {"DECIMAL", 5, 2, 9}, {"DATE", 4, 0, 0},
                               {"STRING", 40, 0, 0}, {"PDECIMAL", 4, 0, 7}, {"TIME", 4, 0, 0},  {"SHORT", 2, 0, 0}};
  std::vector<fixture::FileSpec> out;
  for (int f = 1; f <= files; ++f) {
    fixture::FileSpec s{"DataFile" + std::to_string(f), "P" + std::to_string(f), "QUARTZEL", {}, {}};
    const int n = f == 1 ? mainFields : fields;
    for (int i = 1; i <= n; ++i) {
      const Type& t = types[i % 8];
      s.fields.push_back({"Field" + std::to_string(i) + "Of" + std::to_string(f), t.type, t.bytes, t.places, t.digits});
    }
    // Every file has a key on its first field; the main file's fields
    // 1 to kOtherFiles hold the links to the others' keys.
    s.keys.push_back({"KeyFirst" + std::to_string(f), false, {"Field1Of" + std::to_string(f)}});
    out.push_back(std::move(s));
  }
  return out;
}

std::string field(int i, int file) { return "Field" + std::to_string(i) + "Of" + std::to_string(file); }
std::string file(int f) { return "DataFile" + std::to_string(f); }

void buildSpec(codegentest::SpecBuilder& b, int fields, int mainFields) {
  b.main("DataFile1").index("KeyFirst1", "Field1Of1");
  for (int f = 2; f <= kOtherFiles + 1; ++f) b.other(file(f).c_str());
  int selected = 0;
  for (int i = 1; i <= mainFields && selected < kSelected; ++i, ++selected) b.select(file(1), field(i, 1), i % 8 == 2);
  for (int f = 2; selected < kSelected; ++f)
    for (int i = 1; i <= fields && selected < kSelected; ++i, ++selected) b.select(file(f), field(i, f), i % 8 == 2);
  for (int f = 2; f <= kOtherFiles + 1; ++f) {
    const std::string key = "KeyFirst" + std::to_string(f), component = field(1, f), link = field(f - 1, 1);
    b.link(size_t(f - 1), key.c_str(), component.c_str(), link.c_str(), f % 2 == 0);
  }
  b.sortOn(file(1), field(1, 1)).sortOn(file(1), field(4, 1)).sortOn(file(1), field(5, 1));
  b.level("Day", {{file(1), field(3, 1)}, {file(1), field(6, 1)}}, "Day", "0.5");
  b.level("Name", {{file(1), field(4, 1)}}, "Name", "0.5");
  b.level("Code", {{file(1), field(1, 1)}}, "Code", "0.5");
  b.level("Group", {{file(1), field(9, 1)}});
  b.level("Final", {});
  for (int i = 1; i <= 10; ++i) b.summary(file(1), field(i, 1), i == 1 ? 'S' : (i % 8 == 2 ? 'Y' : ' '));
  b.filter(file(1), field(4, 1)).filter(file(1), field(2, 1)).filter(file(1), field(3, 1));
  b.runtimeSort(file(1), field(1, 1)).runtimeSort(file(1), field(4, 1)).runtimeSort(file(1), field(12, 1));
}

std::string readAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool overwrite(const char* path, const std::string& bytes) {
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// A new file in place of the old one.
bool writePlain(const char* path, const std::string& bytes) {
  std::remove(path);
  return overwrite(path, bytes);
}

}  // namespace

int main(int argc, char** argv) {
  const int fields = argc > 1 ? std::atoi(argv[1]) : 10;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 20;
  const int mainFields = 100;
  if (fields < 10 || rounds < 1) {
    std::fprintf(stderr, "usage: bench_generate [FIELDS per file (10-)] [ROUNDS]\n");
    return 2;
  }

  fixture::InTempDir dir;
  fixture::writeDictionary(dictionary(999, fields, mainFields));
  codegentest::SpecBuilder builder;
  buildSpec(builder, fields, mainFields);
  SpecModel& m = builder.m;

  int messages = 0;
  const Say say = [&messages](const std::string& text) {
    ++messages;
    std::fprintf(stderr, "message: %s\n", text.c_str());
  };
  int64_t lines = writeSourceFiles(m, "REPORT1.MVN", "REPORT2.MVN", say);
  if (lines < 0 || messages) return 1;
  const std::string first = readAll("REPORT1.MVN"), second = readAll("REPORT2.MVN");
  if (!writePlain("PLAIN1.MVN", first) || !writePlain("PLAIN2.MVN", second)) return 1;
  std::vector<double> generation, plain;
  for (int r = 0; r < rounds; ++r) {
    const double t0 = bench::now();
    lines = writeSourceFiles(m, "REPORT1.MVN", "REPORT2.MVN", say);
    generation.push_back(bench::now() - t0);
    if (lines < 0 || messages) return 1;
  }
  for (int r = 0; r < rounds; ++r) {
    const double t0 = bench::now();
    if (!writePlain("PLAIN1.MVN", first) || !writePlain("PLAIN2.MVN", second)) return 1;
    plain.push_back(bench::now() - t0);
  }
  if (readAll("REPORT1.MVN") != first || readAll("REPORT2.MVN") != second) return 1;
  std::vector<double> inPlace;
  for (int r = 0; r < rounds; ++r) {
    const double t0 = bench::now();
    if (!overwrite("PLAIN1.MVN", first) || !overwrite("PLAIN2.MVN", second)) return 1;
    inPlace.push_back(bench::now() - t0);
  }
  // What the runtime's file handling alone costs: both files made and
  // closed through the ASCII driver with nothing in them.
  std::vector<double> empty;
  for (int r = 0; r < rounds; ++r) {
    const double t0 = bench::now();
    int64_t none = 0;
    for (const char* name : {"EMPTY1.MVN", "EMPTY2.MVN"}) {
      SourceWriter w(none, say);
      if (!w.create(name, "", "")) return 1;
      w.close();
    }
    empty.push_back(bench::now() - t0);
  }
  const double best = *std::min_element(generation.begin(), generation.end());
  const double bestPlain = *std::min_element(plain.begin(), plain.end());
  auto median = [](std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
  };

  std::printf("spec: %zu selected fields, %zu total levels, %zu summary fields, %zu other files\n",
              m.SelectedFieldsQ.records(), m.TotalLevelsQ.records(), m.SummaryFieldsQ.records(),
              m.OtherFilesQ.records());
  std::printf("output: %lld lines, %zu + %zu bytes\n", static_cast<long long>(lines), first.size(), second.size());
  std::printf("generation:  best of %d rounds %.3f ms, median %.3f ms\n", rounds, best * 1000,
              median(generation) * 1000);
  std::printf("plain write: best of %d rounds %.3f ms, median %.3f ms\n", rounds, bestPlain * 1000,
              median(plain) * 1000);
  std::printf("plain write over the old files in place (not compared): best %.3f ms, median %.3f ms\n",
              *std::min_element(inPlace.begin(), inPlace.end()) * 1000, median(inPlace) * 1000);
  std::printf("empty files through the driver: best of %d rounds %.3f ms\n", rounds,
              *std::min_element(empty.begin(), empty.end()) * 1000);
  std::printf("ratio generate %.2f\n", best / bestPlain);
  return 0;
}
