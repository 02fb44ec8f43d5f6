// Small dictionaries written straight into the four metafiles, for the
// tests and the benchmark of the DDF writer and the checks: no TXD export
// and no import needed. Records are filled the way the import fills them
// (consecutive byte positions from 1, KEY:Unique 1 for a key with
// duplicates, key components matched to fields by prefixed name).
#pragma once

#include "generator/store/in_temp_dir.h"
#include "generator/store/metafiles.h"
#include "runtime/files/btrieve/dump.h"
#include "runtime/files/file.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace mvek::fixture {

struct FieldSpec {
  std::string name;
  std::string type;  // FLD:Type as the export writes it: STRING, GROUP, DECIMAL...
  int bytes = 0;
  int places = 0;    // FLD:DigitsAfterDecimal
  int digits = 0;    // FLD:DigitsBeforeDecimal: a DECIMAL's first number
};

struct KeySpec {
  std::string name;
  bool dup = false;                     // allows duplicates
  std::vector<std::string> components;  // field labels of the file
};

struct FileSpec {
  std::string name;
  std::string prefix;
  std::string driver = "BTRIEVE";
  std::vector<FieldSpec> fields;
  std::vector<KeySpec> keys;
};

inline void check(bool ok, rt::File& f, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + " " + f.name() + ": " + f.errorText() + " " + f.errorDetail());
}

// Re-creates DbFiles, DbFields, DbKeys and DbKeyFields in the working
// directory holding `files`, numbered from 1 in the order given.
inline void writeDictionary(const std::vector<FileSpec>& files) {
  rt::File dbFiles(dbFilesLayout(), &DBF), dbFields(dbFieldsLayout(), &FLD), dbKeys(dbKeysLayout(), &KEY),
      dbKeyFields(dbKeyFieldsLayout(), &KEYFLD);
  for (rt::File* f : {&dbFiles, &dbFields, &dbKeys, &dbKeyFields}) {
    check(f->create(), *f, "create");
    check(f->open(rt::ReadWriteDenyWrite), *f, "open");
  }
  if (!rt::beginTransaction({&dbFiles, &dbFields, &dbKeys, &dbKeyFields}))
    throw std::runtime_error("begin transaction: " + rt::errorText());
  int fileNo = 0;
  for (const auto& spec : files) {
    ++fileNo;
    struct Placed {
      int start, bytes;
    };
    std::vector<Placed> placed;
    int start = 1;
    for (size_t i = 0; i < spec.fields.size(); ++i) {
      const auto& fs = spec.fields[i];
      dbFields.clear();
      FLD.FileName = spec.name;
      FLD.No = int(i + 1);
      FLD.Prefix = spec.prefix;
      FLD.Name = fs.name;
      FLD.NameWithPrefix = spec.prefix + ":" + fs.name;
      FLD.Type = fs.type;
      FLD.DigitsBeforeDecimal = fs.digits;
      FLD.DigitsAfterDecimal = fs.places;
      FLD.NoOfBytes = fs.bytes;
      FLD.StartingByte = start;
      FLD.EndingByte = start + fs.bytes - 1;
      // A file whose label agrees with an earlier one in its first 30
      // characters has its fields refused by FLD:ByDbFileAndFieldNo, as in
      // an import: they are simply not there.
      dbFields.add();
      placed.push_back({start, fs.bytes});
      if (fs.type != "GROUP") start += fs.bytes;
    }
    int dups = 0;
    for (size_t k = 0; k < spec.keys.size(); ++k) {
      const auto& ks = spec.keys[k];
      int length = 0;
      for (size_t c = 0; c < ks.components.size(); ++c) {
        int len = 0, from = 0;
        for (size_t i = 0; i < spec.fields.size(); ++i)
          if (spec.fields[i].name == ks.components[c]) len = placed[i].bytes, from = placed[i].start;
        length += len;
        dbKeyFields.clear();
        KEYFLD.FileName = spec.name;
        KEYFLD.KeyNo = int(k + 1);
        KEYFLD.KeyName = ks.name;
        KEYFLD.FieldNo = int(c + 1);
        KEYFLD.FieldName = spec.prefix + ":" + ks.components[c];
        KEYFLD.Length = len;
        KEYFLD.StartingByte = from;
        KEYFLD.EndingByte = len ? from + len - 1 : 0;
        check(dbKeyFields.add(), dbKeyFields, "add");
      }
      dbKeys.clear();
      KEY.FileName = spec.name;
      KEY.No = int(k + 1);
      KEY.Name = ks.name;
      KEY.Unique = ks.dup ? 1 : 0;
      KEY.Length = length;
      check(dbKeys.add(), dbKeys, "add");
      dups += ks.dup;
    }
    dbFiles.clear();
    DBF.FileName = spec.name;
    DBF.FileNo = fileNo;
    DBF.Driver = spec.driver;
    DBF.NoOfKeys = int(spec.keys.size());
    DBF.NoOfKeysWithDuplicates = dups;
    DBF.RecordLength = start - 1;
    DBF.Prefix = spec.prefix;
    check(dbFiles.add(), dbFiles, "add");
  }
  if (!rt::commitTransaction()) throw std::runtime_error("commit: " + rt::errorText());
}

// The records of a DDF file in record order, each its bytes, as any reader
// of the Btrieve file format finds them (no declared layout involved).
inline std::vector<std::string> rawRecords(const std::string& path, size_t recordSize) {
  std::vector<std::string> out;
  rt::btrieve::Status s = rt::btrieve::readRecords(path, out);
  if (!s.ok()) throw std::runtime_error("cannot read " + path + ": " + s.detail);
  for (const auto& r : out)
    if (r.size() != recordSize) throw std::runtime_error(path + ": records of " + std::to_string(r.size()) + " bytes");
  return out;
}

// A SHORT of a raw record: 16 bits, low byte first.
inline int rawShort(const std::string& rec, size_t offset) {
  auto lo = uint8_t(rec.at(offset)), hi = uint8_t(rec.at(offset + 1));
  return int16_t(uint16_t(lo | (hi << 8)));
}
inline int rawByte(const std::string& rec, size_t offset) { return uint8_t(rec.at(offset)); }
inline std::string rawText(const std::string& rec, size_t offset, size_t size) { return rec.substr(offset, size); }

}  // namespace mvek::fixture
