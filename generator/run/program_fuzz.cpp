// Fuzz target for the binder: any bytes, split at the first NUL byte into
// the declarations and the statements of a report program, read and bound
// against the generator's test dictionary, written once into a directory
// of its own that becomes the working directory (so give the corpus and
// -artifact_prefix as absolute paths). A source the language does not
// allow stops with a SourceError at a place inside its text, which is
// fine; an error at no place or any other exception is a fault. The
// programs are not run: one nobody wrote may name any file to write; the
// mutation test runs them with file names kept in its own directory
// (reader_fuzz_test.cpp).
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "generator/codegen/test_specs.h"
#include "generator/run/program.h"

namespace {

const mvek::run::Dictionary* dictionary = nullptr;
char dir[] = "/tmp/run-program-fuzz-XXXXXX";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!mkdtemp(dir) || chdir(dir) != 0) abort();
  atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  });
  mvek::codegentest::writeDictionary();
  dictionary = new mvek::run::Dictionary(mvek::run::Dictionary::fromMetafiles());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view all(reinterpret_cast<const char*>(data), size);
  size_t cut = all.find('\0');
  mvek::run::SourceSet src;
  src.add("REPORT1.MVN", std::string(all.substr(0, cut)));
  src.add("REPORT2.MVN", cut == std::string_view::npos ? std::string() : std::string(all.substr(cut + 1)));
  try {
    mvek::run::Program p(src, *dictionary);
  } catch (const mvek::run::SourceError& e) {
    if (e.loc.line < 1 || e.loc.col < 1 || size_t(e.loc.file) >= src.size()) {
      fprintf(stderr, "a fault at no place: %s\n", mvek::run::locatedMessage(src, e).c_str());
      abort();
    }
  }
  return 0;
}
