/*
 * Writes a file's records as CSV lines, reading them one by one into the File's own record buffer;
 * the form taking a path first builds a layout, a buffer and a File from what the native file
 * stores.
 */
#include "runtime/files/dump.h"

#include "runtime/data/csv.h"
#include "runtime/files/file.h"
#include "runtime/files/native.h"

#include <ostream>
#include <vector>

namespace rt {

bool dumpCsv(File& f, std::ostream& out) {
  bool opened = !f.isOpen();
  if (opened && !f.open(ReadOnlyDenyNone)) return false;
  const Layout& l = f.layout();
  auto* rec = static_cast<const uint8_t*>(f.record());
  out << csv::header(l) << '\n';
  bool positioned = l.keys.empty() ? f.setRecordOrder() : f.set(0);
  std::string line;
  while (positioned && f.next()) {
    line.clear();
    csv::appendRecord(line, l, rec);
    line += '\n';
    out << line;
  }
  // The loop also ends when positioning or reading fails. Only RecordNotAvailable means the end
  // was reached; any other code stays in the File as the reason for returning false.
  if (f.errorCode() != err::RecordNotAvailable) return false;
  if (opened && !f.close()) return false;
  if (!out) return f.fail(err::FileSystemError, "writing the dump failed");
  return f.ok();
}

bool dumpCsv(const std::string& path, std::ostream& out) {
  Layout l;
  if (!native::storedLayout(path, l)) return false;
  std::vector<uint8_t> buf(l.size);
  File f(l, buf.data(), Driver::Native, path);
  return dumpCsv(f, out);
}

}  // namespace rt
