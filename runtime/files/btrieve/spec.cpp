/*
 * Translates a record layout into the file specification its keys need, and tests whether an
 * opened table fits such a layout. Both directions share one translation: matchLayout calls
 * specOf, has newFile build an empty model file from the result and parses that model's header, so
 * two parsed headers are compared. The first difference ends the comparison with a refusal that
 * names it. Page sizes are not compared.
 */
#include "runtime/files/btrieve/spec.h"

#include "runtime/files/btrieve/table.h"
#include "runtime/files/errors.h"

#include <cstring>

namespace rt::btrieve {

namespace {

Status refuse(std::string d) { return Status::fail(err::InvalidRecordDeclaration, std::move(d)); }

// The segment a field is as part of a key. False when the format has no
// null value that means what "blank" means for the field.
bool segmentOf(const FieldDesc& f, bool noCase, SegmentSpec& g, bool& nullable) {
  // Narrowing keeps the value as long as the field lies within the record, because specOf refuses
  // records over 0xFFFF bytes before it gets here.
  g.position = uint16_t(f.offset);
  g.length = uint16_t(f.size);
  // For the binary numbers, dates and times below, a blank field is all zero bytes; strings and
  // groups replace this with a space.
  g.null = 0;
  nullable = true;
  switch (f.type) {
    case FieldType::String:
      g.type = Type::String;
      g.noCase = noCase;
      g.null = ' ';
      break;
    case FieldType::Group:
      // Blank is all spaces or all zeros for a group: two values, one null.
      g.type = Type::String;
      g.null = ' ';
      nullable = false;
      break;
    case FieldType::Decimal:
      // Zero has a sign nibble: its bytes are not all one value.
      g.type = Type::Decimal;
      nullable = false;
      break;
    case FieldType::Long:
    case FieldType::Short: g.type = Type::Integer; break;
    case FieldType::UShort:
    case FieldType::Byte: g.type = Type::UnsignedBinary; break;
    case FieldType::Date: g.type = Type::Date; break;
    case FieldType::Time: g.type = Type::Time; break;
  }
  return true;
}

}  // namespace

Status specOf(const Layout& l, FileSpec& out) {
  out = FileSpec{};
  if (l.size > 0xFFFF) return refuse("record longer than the format allows");
  out.recordLength = uint16_t(l.size);
  for (const auto& k : l.keys) {
    KeySpec ks;
    ks.duplicates = !k.unique();
    ks.leaveOutNull = k.optional();
    for (const auto& c : k.components) {
      const FieldDesc& f = l.fields[size_t(c.field)];
      SegmentSpec g;
      bool nullable = true;
      segmentOf(f, k.noCase(), g, nullable);
      // One such field refuses the whole optional key, even beside string components. In a key
      // that is not optional the same field passes.
      if (k.optional() && !nullable)
        return refuse("key " + k.name + ": a blank " + fieldTypeName(f.type) +
                      " cannot be left out of a key in this format");
      g.descending = c.descending;
      ks.segments.push_back(g);
    }
    out.keys.push_back(std::move(ks));
  }
  return {};
}

Status matchLayout(const Table& t, const Layout& l) {
  FileSpec spec;
  if (Status s = specOf(l, spec); !s.ok()) return s;
  const Header& have = t.header();
  if (have.recordLength != spec.recordLength)
    return refuse("records of " + std::to_string(have.recordLength) + " bytes, declared " +
                  std::to_string(spec.recordLength));
  // The loop below indexes the file's, the model's and the layout's keys with one k, so the counts
  // must agree first.
  if (have.keys.size() != spec.keys.size())
    return refuse(std::to_string(have.keys.size()) + " keys, declared " + std::to_string(spec.keys.size()));
  // What the layout's keys look like in a file of this format.
  std::vector<uint8_t> model = newFile(spec);
  Header want;
  if (Status s = parseHeader(model.data(), model.size(), model.size(), want); !s.ok()) return refuse(s.detail);
  constexpr uint16_t kOrderFlags = Descending | AltCollate;
  constexpr uint16_t kNullFlags = NullAll | NullAny;
  bool collates = false;
  for (size_t k = 0; k < want.keys.size(); ++k) {
    const Key& a = have.keys[k];
    const Key& b = want.keys[k];
    const std::string which = "key " + std::to_string(k + 1) + " (" + l.keys[k].name + ")";
    // Must precede the segment loop, which runs to a's count and indexes b with it.
    if (a.segments.size() != b.segments.size()) return refuse(which + ": other segments than declared");
    if (a.duplicates() != b.duplicates()) return refuse(which + ": duplicates differ from the declaration");
    if ((a.flags() & kNullFlags) != (b.flags() & kNullFlags))
      return refuse(which + ": blank values kept otherwise than declared");
    for (size_t i = 0; i < a.segments.size(); ++i) {
      const Segment& x = a.segments[i];
      const Segment& y = b.segments[i];
      // Types are compared through orderType, not directly. The null byte counts only when the key
      // leaves blank values out; otherwise a different one is accepted.
      if (x.position != y.position || x.length != y.length || orderType(x) != orderType(y) ||
          (x.flags & kOrderFlags) != (y.flags & kOrderFlags) ||
          ((y.flags & kNullFlags) && x.null != y.null))
        return refuse(which + ": segment " + std::to_string(i + 1) + " differs from the declaration");
      collates = collates || (y.flags & AltCollate);
    }
  }
  if (collates) {
    // The model's table lies in its second page: with 512-byte pages, at 512 + kAcsTable.
    const uint8_t* upper = model.data() + want.pageSize + kAcsTable;
    // The null test comes first because memcmp needs a table to read.
    if (!t.acs() || std::memcmp(t.acs(), upper, 256) != 0)
      return refuse("the file's collating sequence is not upper case");
  }
  return {};
}

}  // namespace rt::btrieve
