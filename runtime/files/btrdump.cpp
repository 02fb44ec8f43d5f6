// btrdump FILE [--key N]: prints a pre-6.x Btrieve file, any such file, from
// what the file itself holds: its page size, lengths, record count and keys,
// then every record as hex and text, in record order or in key N's order.
#include "runtime/files/btrieve/dump.h"
#include "runtime/files/errors.h"

#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  std::string file;
  int key = 0;
  bool usage = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--key" && i + 1 < argc) {
      char* end = nullptr;
      long n = std::strtol(argv[++i], &end, 10);
      if (*end || n < 1 || n > 1000) usage = true;
      key = int(n);
    } else if (file.empty() && !a.starts_with("--")) {
      file = a;
    } else {
      usage = true;
    }
  }
  if (usage || file.empty()) {
    std::cerr << "usage: btrdump FILE [--key N]   (N from 1)\n";
    return 2;
  }
  rt::btrieve::Status s = rt::btrieve::dump(file, std::cout, key);
  if (!s.ok()) {
    std::cerr << "btrdump: " << file << ": " << rt::errorTextOf(s.code);
    if (!s.detail.empty()) std::cerr << " (" << s.detail << ")";
    std::cerr << "\n";
    return 1;
  }
  return 0;
}
