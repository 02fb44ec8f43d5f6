#include "runtime/files/dump.h"

#include "runtime/data/fields.h"
#include "runtime/files/file.h"
#include "runtime/files/native.h"

#include <ostream>
#include <vector>

namespace rt {

namespace {
void csvText(std::ostream& out, std::string_view s) {
  out << '"';
  for (char c : s) {
    if (c == '"') out << '"';
    out << c;
  }
  out << '"';
}

void csvValue(std::ostream& out, const Layout& l, const FieldDesc& f, const uint8_t* rec) {
  const uint8_t* p = rec + f.offset;
  switch (f.type) {
    case FieldType::String:
    case FieldType::Group: csvText(out, fieldText(l, f, rec)); return;
    case FieldType::Date: out << fromDateField(*reinterpret_cast<const Date*>(p)); return;
    case FieldType::Time: out << fromTimeField(*reinterpret_cast<const Time*>(p)); return;
    default: out << fieldNumber(l, f, rec).str(f.places);
  }
}
}  // namespace

void csvHeader(const Layout& l, std::ostream& out) {
  for (size_t i = 0; i < l.fields.size(); ++i) out << (i ? "," : "") << l.qualified(l.fields[i]);
  out << "\n";
}

void csvRecord(const Layout& l, const void* rec, std::ostream& out) {
  for (size_t i = 0; i < l.fields.size(); ++i) {
    if (i) out << ',';
    csvValue(out, l, l.fields[i], static_cast<const uint8_t*>(rec));
  }
  out << "\n";
}

bool dumpCsv(File& f, std::ostream& out) {
  bool opened = !f.isOpen();
  if (opened && !f.open(ReadOnlyDenyNone)) return false;
  const Layout& l = f.layout();
  auto* rec = static_cast<const uint8_t*>(f.record());
  csvHeader(l, out);
  bool positioned = l.keys.empty() ? f.setRecordOrder() : f.set(0);
  while (positioned && f.next()) {
    csvRecord(l, rec, out);
  }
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
