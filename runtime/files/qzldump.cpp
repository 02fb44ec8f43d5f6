// qzldump FILE: prints a native data file as CSV from the layout stored in it.
#include "runtime/files/dump.h"
#include "runtime/files/errors.h"

#include <iostream>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: qzldump FILE\n";
    return 2;
  }
  if (!rt::dumpCsv(argv[1], std::cout)) {
    std::cerr << "qzldump: " << argv[1] << ": " << rt::errorText();
    if (!rt::errorDetail().empty()) std::cerr << " (" << rt::errorDetail() << ")";
    std::cerr << "\n";
    return 1;
  }
  return 0;
}
