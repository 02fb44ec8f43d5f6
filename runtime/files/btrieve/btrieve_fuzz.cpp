// libFuzzer target over the Btrieve file reader and, for the files it
// accepts, the engine's changes: configure a separate build with clang and
// -DMVEK_FUZZ=ON; `btrieve_fuzz -seeds DIR` writes sound files to start from.
#include "runtime/files/btrieve/fuzz_entry.h"

#include <cstdio>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rt::btrieve::fuzzOne(data, size);
  return 0;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  for (int i = 1; i + 1 < *argc; ++i) {
    if (std::strcmp((*argv)[i], "-seeds") != 0) continue;
    int n = 0;
    for (const auto& seed : rt::btrieve::fuzzSeeds()) {
      std::string name = std::string((*argv)[i + 1]) + "/seed" + std::to_string(++n);
      if (FILE* f = std::fopen(name.c_str(), "wb")) {
        std::fwrite(seed.data(), 1, seed.size(), f);
        std::fclose(f);
      }
    }
  }
  return 0;
}
