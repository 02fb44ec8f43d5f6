// Piece 7 of the code section: gathering the records into DisplayQ, the
// report order and the reads of files deferred until after gathering.
#include "generator/codegen/routines.h"

#include <algorithm>
#include <cstdint>

namespace mvek {

namespace {

bool readWithMain(const OFQEntry& f) { return f.LinkWhenReadingMainFile == "Y"; }

// The fields of a file reach DisplayQ while gathering when it is the main
// file or its first entry among the other files is read with the main file.
bool gatheredDirectly(const Emit& e, const SFQEntry& f) {
  // Prefixes of one length compare as their bytes: blank padded alike.
  if (f.FilePrefix.raw() == e.rm().MainFilePrefix.raw()) return true;
  for (const OFQEntry& o : e.m.OtherFilesQ)
    if (o.FilePrefix.raw() == f.FilePrefix.raw()) return readWithMain(o);
  return false;
}

// What a linked file's key takes before its read: the linking component
// the field the spec links it to; every other component of the key (the
// dictionary's) the field of its own name in the main file while
// gathering, or the display queue's member of that name for a deferred
// read, where there is one. A key of one component is the linking one.
struct KeyPart {
  std::string component, from;
};
std::vector<KeyPart> keyParts(const Emit& e, const OFQEntry& o, bool deferred) {
  const std::string mp = deferred ? "DQ:" : e.rm().MainFilePrefix.str() + ":";
  const std::string link = o.LinkingFieldName.str(), to = mp + o.MainFileLinkingFieldName.str();
  std::vector<std::string> comps;
  if (e.keyComponents) comps = e.keyComponents(o.FileName.view(), o.KeyNo.asInt());
  if (std::find(comps.begin(), comps.end(), link) == comps.end()) return {{link, to}};
  std::vector<KeyPart> parts;
  for (const std::string& k : comps) {
    if (k == link) {
      parts.push_back({k, to});
      continue;
    }
    bool there = false;
    if (deferred) {
      for (const Field& f : e.selected()) there = there || f.name == k;
    } else {
      for (const AFQEntry& f : e.m.AvailableFieldsQ)
        there = there || (f.FileName.raw() == e.rm().MainFile.raw() && f.FieldName == k);
    }
    if (there) parts.push_back({k, mp + k});
  }
  return parts;
}

// The test before a linked read: any of the key's values differs from the
// record in the file's buffer (a deferred read names the member first).
void linkedTest(SourceWriter& out, const OFQEntry& o, const std::vector<KeyPart>& parts, bool deferred) {
  const std::string_view prefix = o.FilePrefix.view();
  std::string test;
  test.reserve(64 * parts.size() + 16);
  test += "    IF ";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) test += " OR ";
    auto field = [&] { test.append(prefix).append(":").append(parts[i].component); };
    if (deferred) {
      test.append(parts[i].from).append(" NOT = ");
      field();
    } else {
      field();
      test.append(" NOT = ").append(parts[i].from);
    }
  }
  test += " THEN";
  out.line(test);
}

void linkedGet(SourceWriter& out, const OFQEntry& o, const std::vector<KeyPart>& parts, const char* article) {
  const std::string_view file = o.FileName.view(), prefix = o.FilePrefix.view();
  out.line("      CLEAR(", file, ":Record)");
  for (const KeyPart& k : parts) out.line("      ", prefix, ":", k.component, " = ", k.from);
  out.line("      GET(", file, ",", prefix, ":", o.KeyName.view(), ")");
  out.line("      IF ERRORCODE() THEN MESSAGE('While getting ", article, Quoted{file}, " record...|' & ERROR()).");
  out.line("    END");
}

void buildDisplayQ(Emit& e) {
  SourceWriter& out = e.out;
  const std::string mf = e.rm().MainFile.str(), mp = e.rm().MainFilePrefix.str(), rl = e.rangeField();
  const std::string index = e.rm().IndexName.str();
  out.routine("BuildDisplayQ");
  out.line("  FREE(DisplayQ)");
  out.line("  CLEAR(", mf, ":Record)");
  if (!rl.empty()) out.line("  ", mp, ":", rl, " = Starting", rl);
  out.line("  SET(", mp, ":", index, ",", mp, ":", index, ")");
  out.line("  LOOP");
  out.line("    DO CheckForOperatorCancellation");
  out.line("    IF CancelProcessing THEN BREAK.");
  out.line("    NEXT(", mf, ")");
  out.line("    IF ERRORCODE() THEN BREAK.");
  if (!rl.empty()) out.line("    IF ", mp, ":", rl, " > Ending", rl, " THEN BREAK.");
  out.line("    IF PrintSamplePageOnly AND RECORDS(DisplayQ) > 30 THEN BREAK.");
  out.blank();
  for (const OFQEntry& o : e.m.OtherFilesQ) {
    if (!readWithMain(o)) continue;
    if (!linkSet(o)) {
      out.line(unlinkedComment(o));
      out.blank();
      continue;
    }
    const std::vector<KeyPart> parts = keyParts(e, o, false);
    linkedTest(out, o, parts, false);
    linkedGet(out, o, parts, "the ");
    out.blank();
  }
  if (e.m.FiltersQ.records() > 0) {
    for (const FQEntry& q : e.m.FiltersQ) {
      const SFQEntry* f = selectedField(e.m, q.FileName.view(), q.FieldName.view());
      const std::string_view p = f ? f->FilePrefix.view() : q.FilePrefix.view();
      const std::string_view name = f ? f->FieldName.view() : q.FieldName.view();
      out.line("    IF ", p, ":", name, " < Starting", name, " THEN CYCLE.");
      out.line("    IF ", p, ":", name, " > Ending", name, " THEN CYCLE.");
    }
    out.blank();
  }
  // A file's fields mostly follow one another: the answer for the last
  // prefix serves the next field of the same prefix.
  std::string_view lastPrefix;
  bool direct = false, known = false;
  for (const Field& f : e.selected()) {
    if (!known || f.entry->FilePrefix.raw() != lastPrefix) {
      lastPrefix = f.entry->FilePrefix.raw();
      direct = gatheredDirectly(e, *f.entry);
      known = true;
    }
    if (direct) out.line("    DQ:", f.name, " = ", f.prefix, ":", f.name);
  }
  out.blank();
  for (const char* l : {"    ADD(DisplayQ)", "    TOTAL:RecordsRead += 1", "    DISPLAY", "  END"}) out.line(l);
  out.blank();
  for (const OFQEntry& o : e.m.OtherFilesQ) {
    if (readWithMain(o)) continue;
    if (linkSet(o)) out.line("  DO Get", o.FileName.view(), "Data");
    else out.line(unlinkedComment(o));
    out.blank();
  }
  out.line("  DO SortForReport");
  out.blank();
}

void sortForReport(Emit& e) {
  SourceWriter& out = e.out;
  out.routine("SortForReport");
  out.line("  IF InReportOrder THEN EXIT.");
  // A report without sort fields keeps the order it was read in.
  if (e.m.SortKeysQ.records() > 0) {
    std::string sort = "  SORT(DisplayQ";
    for (size_t i = e.m.SortKeysQ.records(); i >= 1; --i) sort += ",+DQ:" + e.m.SortKeysQ.at(i).FieldName.str();
    out.line(sort + ")");
  }
  out.line("  InReportOrder = 1");
  out.blank();
}

void deferredReads(Emit& e) {
  SourceWriter& out = e.out;
  // The selected fields of each file, in their order, found in one pass:
  // each file's first field and, for every field, the next one of its file.
  const std::vector<Field>& selected = e.selected();
  constexpr size_t kNone = SIZE_MAX;
  struct Group {
    std::string_view file;
    size_t first, last;
  };
  std::vector<Group> byFile;
  std::vector<size_t> nextOfFile(selected.size(), kNone);
  size_t current = kNone;  // the group of the field before: the next one is mostly of the same file
  for (size_t i = 0; i < selected.size(); ++i) {
    const std::string_view file = selected[i].entry->FileName.raw();
    if (current == kNone || byFile[current].file != file) {
      current = kNone;
      for (size_t g = 0; g < byFile.size() && current == kNone; ++g)
        if (byFile[g].file == file) current = g;
      if (current == kNone) {
        byFile.push_back({file, i, i});
        current = byFile.size() - 1;
        continue;
      }
    }
    nextOfFile[byFile[current].last] = i;
    byFile[current].last = i;
  }
  for (const OFQEntry& o : e.m.OtherFilesQ) {
    if (readWithMain(o) || !linkSet(o)) continue;
    const std::string_view prefix = o.FilePrefix.view(), link = o.MainFileLinkingFieldName.view();
    out.routine("Get" + o.FileName.str() + "Data");
    out.line("  SORT(DisplayQ,+DQ:", link, ")");
    out.line("  InReportOrder = 0");
    out.line("  LOOP X = 1 TO RECORDS(DisplayQ)");
    out.line("    GET(DisplayQ,X)");
    const std::vector<KeyPart> parts = keyParts(e, o, true);
    linkedTest(out, o, parts, true);
    linkedGet(out, o, parts, "a ");
    for (const Group& g : byFile)
      if (g.file == o.FileName.raw())
        for (size_t i = g.first; i != kNone; i = nextOfFile[i])
          out.line("    DQ:", selected[i].name, " = ", prefix, ":", selected[i].name);
    out.line("    PUT(DisplayQ)");
    out.line("  END");
    out.blank();
  }
}

}  // namespace

void writeGathering(Emit& e) {
  buildDisplayQ(e);
  sortForReport(e);
  deferredReads(e);
}

}  // namespace mvek
