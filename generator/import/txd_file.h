// The export file as the import reads it: through the ASCII driver, one
// line per record into TXD:Data.
#pragma once

#include "generator/import/reader.h"
#include "runtime/files/file.h"

namespace mvek {

const rt::Layout& txdLayout();  // label "TXD", prefix TXD, the one field Data
extern TxdRec TXD;              // the export's record buffer

// Lines of an open ASCII file whose record buffer is a TxdRec (normally
// TXD); reading ends at the end of the file or at the first read error.
class TxdFileSource : public LineSource {
 public:
  TxdFileSource(rt::File& file, TxdRec& rec) : file_(file), rec_(rec) {}
  bool next(std::string_view& line) override {
    if (!file_.next()) return false;
    line = rec_.Data.raw();
    return true;
  }

 private:
  rt::File& file_;
  TxdRec& rec_;
};

}  // namespace mvek
