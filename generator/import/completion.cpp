#include "generator/import/completion.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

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
bool sameText(const A& a, const B& b) {
  return rt::compareText(a.raw(), b.raw()) == 0;
}

// Calls f(component, field) for each key component whose field name is the
// name with prefix of a field, with the first such field in the list's
// order. Only the components' names are indexed: there are far fewer of
// them than fields.
template <class F>
void forEachComponentField(ImportLists& l, F f) {
  std::unordered_map<std::string_view, size_t> first;  // 1-based place in FLDQ, 0 for none yet
  first.reserve(l.KEYFLDQ.records());
  for (const auto& c : l.KEYFLDQ) first.emplace(c.FieldName.view(), 0);
  size_t pos = 0;
  for (const auto& fld : l.FLDQ) {
    ++pos;
    auto it = first.find(fld.NameWithPrefix.view());
    if (it != first.end() && it->second == 0) it->second = pos;
  }
  for (auto& c : l.KEYFLDQ)
    if (size_t p = first.find(c.FieldName.view())->second) f(c, l.FLDQ.at(p));
}

// Orders the list stably by the text of m (trailing blanks ignored, letter
// case kept), entries of one text by `within` (stable too). The lists hold
// many entries per text, so the entries are placed by their text's rank in
// one pass and only the distinct texts are sorted; a text's entries are
// sorted only when they are not already in order.
template <class E, class Member, class Within>
void orderByText(rt::Queue<E>& q, Member E::*m, Within within) {
  const size_t n = q.records();
  std::unordered_map<std::string_view, uint32_t> groupOf;
  std::vector<std::string_view> texts;
  std::vector<uint32_t> group(n);
  size_t i = 0;
  for (const auto& e : q) {
    auto [it, added] = groupOf.try_emplace((e.*m).view(), uint32_t(texts.size()));
    if (added) texts.push_back(it->first);
    group[i++] = it->second;
  }
  std::vector<uint32_t> byText(texts.size());
  for (uint32_t g = 0; g < byText.size(); ++g) byText[g] = g;
  std::sort(byText.begin(), byText.end(), [&](uint32_t a, uint32_t b) { return texts[a] < texts[b]; });
  // Where each text's entries start in the new order.
  std::vector<size_t> count(texts.size()), next(texts.size());
  for (uint32_t g : group) ++count[g];
  size_t at = 0;
  for (uint32_t g : byText) next[g] = at, at += count[g];
  std::vector<uint32_t> from(n);  // the entry that goes to each place
  for (uint32_t e = 0; e < n; ++e) from[next[group[e]]++] = e;
  q.reorder(from);
  for (auto first = q.begin(); first != q.end();) {
    auto last = first + std::ptrdiff_t(count[group[from[size_t(first - q.begin())]]]);
    if (!std::is_sorted(first, last, within)) std::stable_sort(first, last, within);
    first = last;
  }
}

template <class E, class Member>
void orderByText(rt::Queue<E>& q, Member E::*m) {
  orderByText(q, m, [](const E&, const E&) { return false; });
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
  forEachComponentField(l, [](KeyFldQEntry& c, const FldQEntry& f) { c.Length = f.NoOfBytes; });
}

void completeKeyLengths(ImportLists& l) {
  orderByText(l.KEYFLDQ, &KeyFldQEntry::KeyName);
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

// Summed per file name in the order the names first come: the fields are
// put in order once, by file and number, for their byte positions.
void completeRecordLengths(ImportLists& l) {
  std::unordered_map<std::string_view, size_t> slot;
  std::vector<std::pair<std::string_view, int64_t>> sums;
  for (const auto& f : l.FLDQ) {
    auto [it, added] = slot.try_emplace(f.FileName.view(), sums.size());
    if (added) sums.emplace_back(it->first, 0);
    sums[it->second].second += f.NoOfBytes.asInt();
  }
  FirstByText files(l.FILEQ, &FileQEntry::Name);
  for (const auto& [name, sum] : sums) {
    if (sum == 0) continue;
    if (size_t f = files.find(name)) storeWhole(l.FILEQ.at(f).Length, sum, "FILEQ:Length");
  }
}

void completeKeyCounts(ImportLists& l) {
  orderByText(l.KEYQ, &KeyQEntry::FileName);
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
  orderByText(l.FLDQ, &FldQEntry::FileName,
              [](const FldQEntry& a, const FldQEntry& b) { return a.No.asInt() < b.No.asInt(); });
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
  forEachComponentField(l, [](KeyFldQEntry& c, const FldQEntry& f) {
    c.StartingByte = f.StartingByte;
    c.EndingByte = f.EndingByte;
  });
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
