/*
 * Builds the report program's view of its data files from the dictionary's metafiles and finds
 * those files on disk. fromMetafiles reads the four metafiles whole, then joins fields, keys and
 * key components to their file by name and key number. Lookups by label or prefix hand out one of
 * the resulting entries, and locate turns it into a path, a driver and a layout of its own,
 * leaving the dictionary unchanged. Names are compared without regard to case throughout.
 */
#include "generator/run/dictionary.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "generator/store/metafiles.h"
#include "runtime/files/native.h"

namespace mvek::run {

namespace {

// The size test keeps texts of different length apart even where the runtime's comparison calls
// them equal.
bool same(std::string_view a, std::string_view b) { return rt::compareTextNoCase(a, b) == 0 && a.size() == b.size(); }

// Every record of a metafile, in the order of one of its keys.
template <class Rec>
std::vector<Rec> readAll(const rt::Layout& l, Rec& buffer, const char* key) {
  // next() fills the caller's buffer, so each record is copied out before the following read
  // replaces it.
  rt::File f(l, &buffer);
  if (!f.open(rt::ReadOnlyDenyNone))
    throw std::runtime_error("While opening the " + l.label + " metafile...|" + f.errorText());
  std::vector<Rec> out;
  if (f.set(key))
    while (f.next()) out.push_back(buffer);
  // RecordNotAvailable is how the loop normally ends, so it is no failure; another error here also
  // covers a set() that did not succeed.
  if (f.errorCode() != 0 && f.errorCode() != rt::err::RecordNotAvailable)
    throw std::runtime_error("While reading the " + l.label + " metafile...|" + f.errorText());
  f.close();
  return out;
}

// An unknown driver word gives no value; locate then treats the file as native.
std::optional<rt::Driver> driverNamed(std::string_view d) {
  if (same(d, "QUARTZEL")) return rt::Driver::Native;
  if (same(d, "BTRIEVE")) return rt::Driver::Btrieve;
  if (same(d, "ASCII")) return rt::Driver::Ascii;
  if (same(d, "BASIC")) return rt::Driver::Basic;
  return std::nullopt;
}

// The runtime type of a dictionary type word; false for one it cannot read.
bool typeOf(std::string_view t, uint32_t bytes, rt::FieldType& out) {
  struct Word {
    const char* word;
    rt::FieldType type;
  };
  static const Word words[] = {
      {"STRING", rt::FieldType::String},   {"CSTRING", rt::FieldType::String},   {"PSTRING", rt::FieldType::String},
      {"DECIMAL", rt::FieldType::Decimal}, {"PDECIMAL", rt::FieldType::Decimal}, {"LONG", rt::FieldType::Long},
      {"SHORT", rt::FieldType::Short},     {"USHORT", rt::FieldType::UShort},    {"BYTE", rt::FieldType::Byte},
      {"DATE", rt::FieldType::Date},       {"TIME", rt::FieldType::Time},        {"GROUP", rt::FieldType::Group}};
  for (const Word& w : words)
    if (same(t, w.word)) {
      out = w.type;
      // A known word with no bytes still counts as unreadable, although out has been set by then.
      return bytes > 0;
    }
  return false;
}

}  // namespace

Dictionary Dictionary::fromMetafiles() {
  std::vector<DbFilesRec> files = readAll(dbFilesLayout(), DBF, "ByFileName");
  std::vector<DbKeysRec> keys = readAll(dbKeysLayout(), KEY, "ByFileAndKeyNo");
  // Components are added to a key in the order read here, so this key order decides the order of
  // the components in the layout.
  std::vector<DbKeyFieldsRec> comps = readAll(dbKeyFieldsLayout(), KEYFLD, "ByKeyAndFldNo");
  std::vector<DbFieldsRec> fields = readAll(dbFieldsLayout(), FLD, "ByDbFileAndFieldNo");
  Dictionary d;
  for (const DbFilesRec& f : files) {
    DictFile df;
    df.label = f.FileName.str();
    df.prefix = f.Prefix.str();
    df.driverName = f.Driver.str();
    df.driver = driverNamed(df.driverName);
    rt::Layout& l = df.layout;
    l.label = df.label;
    l.prefix = df.prefix;
    // Negative lengths become 0 before the conversion, which would otherwise turn them into huge
    // unsigned sizes.
    l.size = uint32_t(std::max<int64_t>(0, f.RecordLength.asInt()));
    // Field records carry the label cut to 30 characters.
    const std::string cut = df.label.substr(0, 30);
    for (const DbFieldsRec& fr : fields) {
      if (!same(fr.FileName.view(), cut)) continue;
      rt::FieldDesc fd;
      fd.name = fr.Name.str();
      fd.size = uint32_t(std::max<int64_t>(0, fr.NoOfBytes.asInt()));
      int64_t start = fr.StartingByte.asInt();
      // Starting bytes count from 1 and offsets from 0: starting byte 5 is offset 4.
      fd.offset = uint32_t(std::max<int64_t>(0, start - 1));
      fd.places = int(fr.DigitsAfterDecimal.asInt());
      if (!typeOf(fr.Type.view(), fd.size, fd.type) || fd.offset + fd.size > l.size) {
        df.unreadable.push_back(fd.name);
        fd.type = rt::FieldType::Group;
        // A field reaching past the record is cut to what is left: in a record of 100 bytes, 8
        // bytes at offset 96 become a group of 4. One that starts at or after the end has nothing
        // left and gets no place in the layout, though its name stays in unreadable.
        if (fd.offset + fd.size > l.size) fd.size = fd.offset < l.size ? l.size - fd.offset : 0;
        if (fd.size == 0) continue;
      }
      if (fd.type != rt::FieldType::Decimal) fd.places = 0;
      l.fields.push_back(std::move(fd));
    }
    for (const DbKeysRec& k : keys) {
      if (!same(k.FileName.view(), df.label)) continue;
      rt::KeyDesc kd;
      kd.name = k.Name.str();
      kd.flags = k.Unique.asInt() == 1 ? rt::KeyDup : rt::KeyUnique;  // 1: duplicates allowed
      bool whole = true;
      for (const DbKeyFieldsRec& c : comps) {
        if (!same(c.FileName.view(), df.label) || c.KeyNo.asInt() != k.No.asInt()) continue;
        int i = l.fieldIndex(c.FieldName.view());
        // This also catches a component whose field was left out of the layout above.
        if (i < 0)
          whole = false;
        else
          kd.components.push_back({i, false});
      }
      // A key whose components are not all fields cannot be read by; its
      // name is kept out so that a program using it is told so.
      if (whole && !kd.components.empty()) l.keys.push_back(std::move(kd));
    }
    d.add(std::move(df));
  }
  return d;
}

// The first match wins; null when there is none. The entry is held by shared_ptr, so the pointer
// outlasts later calls of add and is good while the dictionary or a copy of it lives.
const DictFile* Dictionary::byLabel(std::string_view label) const {
  for (const auto& f : files_)
    if (same(f->label, label)) return f.get();
  return nullptr;
}

const DictFile* Dictionary::byPrefix(std::string_view prefix) const {
  for (const auto& f : files_)
    if (same(f->prefix, prefix)) return f.get();
  return nullptr;
}

namespace {

// The entry of `dir` named `name`, compared without regard to case when no
// entry has exactly that name; "" when none.
std::string findIn(const std::string& dir, const std::string& name) {
  namespace fs = std::filesystem;
  // With an error code, a directory that is missing or cannot be read gives "" instead of an
  // exception.
  std::error_code ec;
  fs::path base = dir.empty() ? fs::path(".") : fs::path(dir);
  if (fs::exists(base / name, ec)) return (base / name).string();
  for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec))
    if (same(it->path().filename().string(), name)) return it->path().string();
  return {};
}

// The native file's own key attributes, when its fields and key components
// are the dictionary's.
void takeKeyAttributes(rt::Layout& l, const std::string& path) {
  // Everything is compared before anything is changed, so a mismatch leaves the layout exactly as
  // the dictionary gave it. The counts are checked first because the loops index both layouts
  // together.
  rt::Layout stored;
  if (!rt::native::storedLayout(path, stored)) return;
  if (stored.size != l.size || stored.fields.size() != l.fields.size() || stored.keys.size() != l.keys.size()) return;
  for (size_t i = 0; i < l.fields.size(); ++i) {
    const auto &a = stored.fields[i], &b = l.fields[i];
    if (a.type != b.type || a.offset != b.offset || a.size != b.size || a.places != b.places) return;
  }
  for (size_t i = 0; i < l.keys.size(); ++i) {
    const auto &a = stored.keys[i], &b = l.keys[i];
    if (a.components.size() != b.components.size() || a.unique() != b.unique()) return;
    for (size_t c = 0; c < a.components.size(); ++c)
      if (a.components[c].field != b.components[c].field) return;
  }
  for (size_t i = 0; i < l.keys.size(); ++i) {
    l.keys[i].flags = stored.keys[i].flags;
    for (size_t c = 0; c < l.keys[i].components.size(); ++c)
      l.keys[i].components[c].descending = stored.keys[i].components[c].descending;
  }
}

}  // namespace

DataFile locate(const DictFile& f, const std::string& dir) {
  DataFile d;
  d.layout = f.layout;
  d.driver = f.driver.value_or(rt::Driver::Native);
  const std::string native = f.layout.diskName(".qzl"), other = f.layout.diskName("");
  std::string name = d.driver == rt::Driver::Native ? native : other;
  d.path = findIn(dir, name);
  // Only a Btrieve file has this second chance. The driver changes along with the path, so the
  // native file is read as native and its key attributes are taken below.
  if (d.path.empty() && d.driver == rt::Driver::Btrieve) {
    std::string stand = findIn(dir, native);
    if (!stand.empty()) {
      d.path = stand;
      d.driver = rt::Driver::Native;
      d.note = f.label + ": no Btrieve file " + other + ", read from the native file " +
               std::filesystem::path(stand).filename().string();
    }
  }
  // When nothing was found, the path is still filled with the name first looked for, so the caller
  // has a file to name or try to open.
  if (d.path.empty()) d.path = (std::filesystem::path(dir.empty() ? "." : dir) / name).string();
  if (d.driver == rt::Driver::Native) takeKeyAttributes(d.layout, d.path);
  return d;
}

}  // namespace mvek::run
