// The reader's fuzz entry on thousands of mutations of the generated
// programs: every input ends either read or with a located message; those
// that read are bound and run on the small data set, and end either at
// their end or with a located fault. The sanitizers catch anything worse.
#include <gtest/gtest.h>

#include <random>
#include <regex>

#include "generator/run/fuzz_entry.h"
#include "generator/run/run_fixture_test.h"

namespace mvek::run::test {
namespace {

// Mutations of the golden pairs (REPORT1, a NUL byte, REPORT2), the same
// for every run of the test.
class Mutants {
 public:
  Mutants() {
    for (const auto& d : fs::directory_iterator(sourceDir() / "generator/codegen/testdata"))
      if (d.is_directory())
        seeds_.push_back(readText(d.path() / "REPORT1.MVN") + '\0' + readText(d.path() / "REPORT2.MVN"));
    std::sort(seeds_.begin(), seeds_.end());
  }
  size_t seeds() const { return seeds_.size(); }

  std::string next() {
    // Pieces that move the reader into other paths than random bytes do.
    static const char* pieces[] = {
        "END", "IF ",  " THEN", "LOOP",    "CASE ",  "OF ", "ELSE", "'", "''",  "|", "(",      ")",
        ",",   "\r\n", "\n",    " NOT = ", "@n-9.2", "?X",  "!",    "&", "42h", ".", "ACCEPT", "ROUTINE"};
    std::string s = seeds_[rng_() % seeds_.size()];
    for (int k = 1 + int(rng_() % 4); k > 0; --k) {
      size_t at = rng_() % (s.size() + 1);
      switch (rng_() % 4) {
        case 0:
          s.insert(at, pieces[rng_() % std::size(pieces)]);
          break;
        case 1:
          s.erase(at, rng_() % 40);
          break;
        case 2:
          if (at < s.size()) s[at] = char(rng_() % 256);
          break;
        default: {
          size_t from = rng_() % s.size(), len = rng_() % 200;
          s.insert(at, s.substr(from, len));
        }
      }
    }
    return s;
  }

 private:
  std::vector<std::string> seeds_;
  std::mt19937 rng_{2424};
};

const std::regex& located() {
  static const std::regex r(R"(^REPORT[12]\.MVN:\d+:\d+: .+)");
  return r;
}

TEST(ReaderFuzz, MutatedProgramsEndReadOrLocated) {
  Mutants mutants;
  ASSERT_GE(mutants.seeds(), 6u);
  int read = 0, refused = 0;
  for (int n = 0; n < 3000; ++n) {
    std::string s = mutants.next(), message;
    ASSERT_NO_THROW(message = readAnyBytes(s.data(), s.size())) << "input " << n;
    if (message.empty())
      ++read;
    else {
      ++refused;
      EXPECT_TRUE(std::regex_match(message, located())) << message;
    }
  }
  // Both outcomes are reached: the mutations are neither all harmless nor all fatal.
  EXPECT_GT(read, 30);
  EXPECT_GT(refused, 300);
}

// Mutants that read, bound against the test dictionary and run with the
// answers of a whole session (print, export, summary): each ends at its
// end or with a located fault, within a bound on the statements it runs.
TEST_F(RunFixture, MutatedProgramsRunToTheirEndOrALocatedFault) {
  Mutants mutants;
  std::ostringstream console;
  ui.answerOnConsole({[](const rt::ui::MessageRequest& r) { return r.defaultButton; },
                      [](const rt::ui::FileRequest&) { return std::optional<std::string>(); }},
                     console);
  int ran = 0, bindFaults = 0, runFaults = 0;
  for (int n = 0; ran + bindFaults + runFaults < 400 && n < 20000; ++n) {
    std::string s = mutants.next();
    // No separator of directories, so whatever file name a mutant makes
    // up names a file in the test's own directory.
    std::replace_if(s.begin(), s.end(), [](char c) { return c == '/' || c == '\\'; }, '_');
    size_t cut = s.find('\0');
    SourceSet src;
    src.add("REPORT1.MVN", s.substr(0, cut));
    src.add("REPORT2.MVN", cut == std::string::npos ? std::string() : s.substr(cut + 1));
    try {
      readModule(src);
    } catch (const SourceError&) {
      continue;
    }
    std::string fault;
    bool bound = false, done = false;
    auto pilot = answering({.csv = "orders.csv", .summary = true, .printSummary = true, .summaryCsv = "summary.csv"});
    rt::ui::start([&] {
      try {
        Program p(src, dict, {.dataDir = "", .pilot = pilot, .statementLimit = 200'000});
        bound = true;
        p.run();
      } catch (const SourceError& e) {
        fault = locatedMessage(src, e);
      }
      done = true;
    });
    user.waitUntil([&] { return done; }, "the mutant's end");
    if (fault.empty())
      ++ran;
    else {
      ++(bound ? runFaults : bindFaults);
      EXPECT_TRUE(std::regex_match(fault, located())) << "input " << n << ": " << fault;
    }
    printed.clear();
  }
  // Mutants reach the interpreter, and the binder refuses others.
  EXPECT_GT(ran, 30);
  EXPECT_GT(bindFaults, 10);
  std::cout << ran << " ran to their end, " << bindFaults << " refused when bound, " << runFaults
            << " stopped while running\n";
}

}  // namespace
}  // namespace mvek::run::test
