/*
 * Describes the three data definition files to the file layer and defines the one global record
 * buffer that belongs to each. A layout is built on the first call of its function and the same
 * object is returned from then on, so its address may be kept, as the registry does. The fields
 * are listed in struct order, which the store tests compare with offsets worked out by hand.
 */
#include "generator/store/ddf_records.h"

namespace mvek {

// Key flags as for the metafiles: case-sensitive, blank values kept. Two
// field names of one file that differ only in case are two fields, and the
// writer relies on XE:KeyFileAndField refusing exact duplicates only.

FileDdfRec XF;
FieldDdfRec XE;
IndexDdfRec XI;

const rt::Layout& fileDdfLayout() {
  static const rt::Layout l = rt::LayoutBuilder<FileDdfRec>("FileDDF", "XF")
      .field("FileNo", &FileDdfRec::FileNo)
      .field("Name", &FileDdfRec::Name)
      .field("Location", &FileDdfRec::Location)
      .field("Flags", &FileDdfRec::Flags)
      .field("Reserved", &FileDdfRec::Reserved)
      .key("KeyFileIdNo", {"FileNo"}, rt::KeyUnique)
      .key("KeyName", {"Name"}, rt::KeyUnique)
      .build();
  return l;
}

const rt::Layout& fieldDdfLayout() {
  // Records that name an index (DataType 255) are in the same keys as the fields, so within one
  // file an index cannot have exactly the name of a field.
  static const rt::Layout l = rt::LayoutBuilder<FieldDdfRec>("FieldDDF", "XE")
      .field("RecordNo", &FieldDdfRec::RecordNo)
      .field("File", &FieldDdfRec::File)
      .field("FieldName", &FieldDdfRec::FieldName)
      .field("DataType", &FieldDdfRec::DataType)
      .field("Offset", &FieldDdfRec::Offset)
      .field("Length", &FieldDdfRec::Length)
      .field("DecimalPlaces", &FieldDdfRec::DecimalPlaces)
      .field("Flags", &FieldDdfRec::Flags)
      .key("KeyRecordNo", {"RecordNo"}, rt::KeyUnique)
      .key("KeyFile", {"File"}, rt::KeyDup)
      .key("KeyFieldName", {"FieldName"}, rt::KeyDup)
      .key("KeyFileAndField", {"File", "FieldName"}, rt::KeyUnique)
      .key("KeyFileOffsetDec", {"File", "Offset", "DecimalPlaces"}, rt::KeyDup)
      .build();
  return l;
}

const rt::Layout& indexDdfLayout() {
  // An index over several fields has one record per field, with the same File and Number; Part
  // keeps them apart and in order.
  static const rt::Layout l = rt::LayoutBuilder<IndexDdfRec>("IndexDDF", "XI")
      .field("File", &IndexDdfRec::File)
      .field("Field", &IndexDdfRec::Field)
      .field("Number", &IndexDdfRec::Number)
      .field("Part", &IndexDdfRec::Part)
      .field("Flags", &IndexDdfRec::Flags)
      .key("KeyFile", {"File"}, rt::KeyDup)
      .key("KeyField", {"Field"}, rt::KeyDup)
      .key("KeyByFileKeyAndSegment", {"File", "Number", "Part"}, rt::KeyUnique)
      .build();
  return l;
}

}  // namespace mvek
