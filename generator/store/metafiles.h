// Record layouts of the metafiles: one imported dictionary (files, keys, key
// components, fields), the list of loaded exports and the master names file.
//
// Every struct is made of byte-exact field types, so sizeof is the record
// size on disk and a record moves byte for byte between buffer and file.
#pragma once

#include "runtime/data/fields.h"
#include "runtime/data/layout.h"

namespace mvek {

struct DbFilesRec {
  rt::String<40> FileName;
  rt::Decimal<2> FileNo;
  rt::String<20> Driver;
  rt::Decimal<2> NoOfKeys;
  rt::Decimal<2> NoOfKeysWithDuplicates;
  rt::Decimal<4> RecordLength;
  rt::String<20> Prefix;
};
static_assert(sizeof(DbFilesRec) == 90);

struct DbKeysRec {
  rt::String<40> FileName;
  rt::Decimal<2> No;
  rt::String<40> Name;
  rt::Decimal<1> Unique;  // 1 when the key allows duplicates
  rt::Decimal<2> Length;
};
static_assert(sizeof(DbKeysRec) == 85);

struct DbKeyFieldsRec {
  rt::String<40> FileName;
  rt::Decimal<2> KeyNo;
  rt::String<40> KeyName;
  rt::Decimal<2> FieldNo;
  rt::String<40> FieldName;
  rt::Decimal<3> Length;
  rt::Decimal<3> StartingByte;
  rt::Decimal<3> EndingByte;
};
static_assert(sizeof(DbKeyFieldsRec) == 133);

struct DbFieldsRec {
  rt::String<30> FileName;  // the file's label cut to 30 characters
  rt::Decimal<3> No;
  rt::String<20> Prefix;
  rt::String<40> Name;
  rt::String<60> NameWithPrefix;
  rt::String<20> Type;
  rt::Decimal<2> DigitsBeforeDecimal;
  rt::Decimal<2> DigitsAfterDecimal;
  rt::Decimal<3> NoOfBytes;
  rt::Decimal<3> StartingByte;
  rt::Decimal<3> EndingByte;
  rt::String<20> ScreenPrompt;
  rt::String<20> ReportHeading;
};
static_assert(sizeof(DbFieldsRec) == 226);

struct DdfDictRec {
  rt::String<80> FileIDAndPath;
};
static_assert(sizeof(DdfDictRec) == 80);

struct DbMasterRec {
  rt::String<8> Name;
  rt::String<30> Desc;
};
static_assert(sizeof(DbMasterRec) == 38);

// Descriptors (label, prefix, fields, keys). Disk names follow the label rule
// of Layout::diskName: DBFILES, DBKEYS, DBKEYFIE, DBFIELDS, DDFDICT, DBMASTER.
const rt::Layout& dbFilesLayout();
const rt::Layout& dbKeysLayout();
const rt::Layout& dbKeyFieldsLayout();
const rt::Layout& dbFieldsLayout();
const rt::Layout& ddfDictLayout();
const rt::Layout& dbMasterLayout();

// The program-wide record buffers, one per file.
extern DbFilesRec DBF;
extern DbKeysRec KEY;
extern DbKeyFieldsRec KEYFLD;
extern DbFieldsRec FLD;
extern DdfDictRec DCT;
extern DbMasterRec DBM;

}  // namespace mvek
