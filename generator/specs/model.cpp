/*
 * Holds the shared font work value and generation counter, and reaches the model's stored lists by
 * number. The list calls all go through withList, which turns the number into the typed queue and
 * runs a small lambda on it. The field layout rules are installed separately and run on request.
 */
#include "generator/specs/model.h"

#include <cstring>
#include <stdexcept>

namespace mvek {

FontWork fontWork;
int GenerateCount = 0;

namespace {
// A local static exists from its first use, so rules can be installed even during static
// initialisation.
FieldLayoutRules& installedRules() {
  static FieldLayoutRules rules;
  return rules;
}

// Calls f with stored list n of the model.
template <class M, class F>
decltype(auto) withList(M& m, int n, F&& f) {
  switch (n) {
    case 1: return f(m.AvailableFieldsQ);
    case 2: return f(m.SelectedFieldsQ);
    case 3: return f(m.SortKeysQ);
    case 4: return f(m.TotalLevelsQ);
    case 5: return f(m.IndexesQ);
    case 6: return f(m.OtherFilesQ);
    case 7: return f(m.RangeLimitFieldsQ);
    case 8: return f(m.SummaryFieldsQ);
    case 9: return f(m.SummarySortFieldsQ);
    case 10: return f(m.FiltersQ);
    case 11: return f(m.RuntimeSortsQ);
  }
  // Reached for 0, negatives and anything above 11.
  throw std::out_of_range("no stored list " + std::to_string(n));
}
}  // namespace

size_t listCount(const SpecModel& m, int n) {
  return withList(m, n, [](const auto& q) { return q.records(); });
}

const void* listEntry(const SpecModel& m, int n, size_t pos) {
  return withList(m, n, [pos](const auto& q) -> const void* { return &q.at(pos); });
}

void listFree(SpecModel& m, int n) {
  withList(m, n, [](auto& q) { q.free(); });
}

void listAppend(SpecModel& m, int n, const void* bytes) {
  withList(m, n, [bytes](auto& q) {
    // Copies a full entry, so the caller must supply at least that many bytes; the queue's
    // previous buffer is overwritten.
    std::memcpy(&q.buf, bytes, sizeof(q.buf));
    q.add();
  });
}

void listAppendBlank(SpecModel& m, int n) {
  withList(m, n, [](auto& q) {
    q.buf = {};
    q.add();
  });
}

void* listEntryBytes(SpecModel& m, int n, size_t pos) {
  return withList(m, n, [pos](auto& q) -> void* { return &q.at(pos); });
}

void setFieldLayoutRules(FieldLayoutRules rules) { installedRules() = std::move(rules); }

void runFieldLayoutRules(SpecModel& m) {
  // Does nothing until rules are installed.
  if (installedRules()) installedRules()(m);
}

}  // namespace mvek
