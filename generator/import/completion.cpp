#include "generator/import/completion.h"

#include <string_view>
#include <unordered_map>

namespace mvek {

namespace {

// Look-ups by a text field find the first entry, in the list's order at the
// time of the look-up, whose text equals the wanted one (trailing blanks
// ignored, letter case kept).
template <class E, class Member>
class FirstByText {
 public:
  FirstByText(rt::Queue<E>& q, Member E::*m) {
    index_.reserve(q.records());
    size_t pos = 0;
    for (auto& e : q) {
      ++pos;
      index_.emplace((e.*m).view(), pos);
    }
  }
  size_t find(std::string_view text) const {
    auto it = index_.find(rt::trimRight(text));
    return it == index_.end() ? 0 : it->second;
  }

 private:
  std::unordered_map<std::string_view, size_t> index_;  // views into the list's entries
};

template <class A, class B>
bool textLess(const A& a, const B& b) {
  return rt::compareText(a.raw(), b.raw()) < 0;
}

template <class A, class B>
bool sameText(const A& a, const B& b) {
  return rt::compareText(a.raw(), b.raw()) == 0;
}

// Runs of entries with the same text in a list sorted on it: calls
// f(first, last) with 1-based positions for each run.
template <class E, class Member, class F>
void forEachRun(rt::Queue<E>& q, Member E::*m, F f) {
  size_t n = q.records();
  size_t start = 1;
  for (size_t i = 2; i <= n + 1; ++i) {
    if (i > n || !sameText(q.at(i).*m, q.at(start).*m)) {
      f(start, i - 1);
      start = i;
    }
  }
}

}  // namespace

void completeComponentLengths(ImportLists& l) {
  FirstByText fields(l.FLDQ, &FldQEntry::NameWithPrefix);
  for (auto& c : l.KEYFLDQ) {
    if (size_t pos = fields.find(c.FieldName.raw())) c.Length = l.FLDQ.at(pos).NoOfBytes;
  }
}

void completeKeyLengths(ImportLists& l) {
  l.KEYFLDQ.sort([](const KeyFldQEntry& a, const KeyFldQEntry& b) { return textLess(a.KeyName, b.KeyName); });
  // Keys are told apart by their label alone: the components of two files'
  // keys of one label form one run, summed into the first such key.
  FirstByText keys(l.KEYQ, &KeyQEntry::Name);
  forEachRun(l.KEYFLDQ, &KeyFldQEntry::KeyName, [&](size_t first, size_t last) {
    int64_t sum = 0;
    for (size_t i = first; i <= last; ++i) sum += l.KEYFLDQ.at(i).Length.asInt();
    if (sum == 0) return;
    if (size_t k = keys.find(l.KEYFLDQ.at(first).KeyName.raw()))
      storeWhole(l.KEYQ.at(k).Length, sum, "KEYQ:Length");
  });
}

void completeRecordLengths(ImportLists& l) {
  l.FLDQ.sort([](const FldQEntry& a, const FldQEntry& b) { return textLess(a.FileName, b.FileName); });
  FirstByText files(l.FILEQ, &FileQEntry::Name);
  forEachRun(l.FLDQ, &FldQEntry::FileName, [&](size_t first, size_t last) {
    int64_t sum = 0;
    for (size_t i = first; i <= last; ++i) sum += l.FLDQ.at(i).NoOfBytes.asInt();
    if (sum == 0) return;
    if (size_t f = files.find(l.FLDQ.at(first).FileName.raw()))
      storeWhole(l.FILEQ.at(f).Length, sum, "FILEQ:Length");
  });
}

void completeKeyCounts(ImportLists& l) {
  l.KEYQ.sort([](const KeyQEntry& a, const KeyQEntry& b) { return textLess(a.FileName, b.FileName); });
  FirstByText files(l.FILEQ, &FileQEntry::Name);
  forEachRun(l.KEYQ, &KeyQEntry::FileName, [&](size_t first, size_t last) {
    int64_t dups = 0;
    for (size_t i = first; i <= last; ++i) dups += l.KEYQ.at(i).WithDups.asInt();
    if (size_t f = files.find(l.KEYQ.at(first).FileName.raw())) {
      auto& file = l.FILEQ.at(f);
      storeWhole(file.NoOfKeys, int64_t(last - first + 1), "FILEQ:NoOfKeys");
      storeWhole(file.KeysWithDups, dups, "FILEQ:KeysWithDups");
    }
  });
}

void completeBytePositions(ImportLists& l) {
  l.FLDQ.sort([](const FldQEntry& a, const FldQEntry& b) {
    int c = rt::compareText(a.FileName.raw(), b.FileName.raw());
    return c != 0 ? c < 0 : a.No.asInt() < b.No.asInt();
  });
  // The working values start blank and 0: fields of a blank file name (read
  // before any FILE statement) come first and count from 0.
  rt::String<40> file;
  int64_t next = 0;
  for (auto& f : l.FLDQ) {
    if (!sameText(f.FileName, file)) {
      file = f.FileName;
      next = 1;
    }
    int64_t start = next;
    int64_t end = start + f.NoOfBytes.asInt() - 1;
    storeWhole(f.StartingByte, start, "FLDQ:StartingByte");
    storeWhole(f.EndingByte, end, "FLDQ:EndingByte");
    next = end + 1;
  }
}

void completeComponentPositions(ImportLists& l) {
  FirstByText fields(l.FLDQ, &FldQEntry::NameWithPrefix);
  for (auto& c : l.KEYFLDQ) {
    if (size_t pos = fields.find(c.FieldName.raw())) {
      const auto& f = l.FLDQ.at(pos);
      c.StartingByte = f.StartingByte;
      c.EndingByte = f.EndingByte;
    }
  }
}

CompletionOutcome completeLists(ImportLists& l) {
  CompletionOutcome out;
  try {
    completeComponentLengths(l);
    completeKeyLengths(l);
    completeRecordLengths(l);
    completeKeyCounts(l);
    completeBytePositions(l);
    completeComponentPositions(l);
  } catch (const ImportOverflow& e) {
    out.ok = false;
    out.problem = e.what();
  }
  return out;
}

}  // namespace mvek
