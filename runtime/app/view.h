// A view of a keyed file: an order (a key, or record order), range limits
// and filters. Browses read their pages from it and processes read it from
// start to end:
//
//   rt::FileView v(orders());
//   v.setOrder("ORD:KeyCustOrderNumber");
//   v.limitEquals("ORD:CustNumber", customers(), "CUS:CustNumber");  // this customer's orders
//   v.setFilter("Shipped", "ORD:OrderShipped = 1");
//
// Reads go through the file manager's File but leave the record buffer as
// they found it, and keep no position of their own: each read positions
// from the row it is given, so several windows can read one file in turn.
// Within equal key values records follow in the order of their positions.
//
// Range limits name fields; when they are the leading components of the
// order's key the view seeks straight to the range and stops at its end,
// so a range costs what it returns. Other limits and filters are tested on
// every record read.
#pragma once

#include "runtime/app/expression.h"
#include "runtime/app/file_manager.h"
#include "runtime/app/page.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class FileView : public RowSource {
 public:
  explicit FileView(FileManager& fm) : fm_(fm) {}

  FileManager& file() const { return fm_; }

  // The order: a key by name, or record order ("" or -1).
  void setOrder(std::string_view key);
  void setOrder(int key);
  int order() const { return key_; }
  const KeyDesc* key() const;

  // Range limits: only records whose field lies within [lo, hi].
  void clearLimits() {
    limits_.clear();
    ++shape_;
  }
  void limit(std::string_view field, const Dec& lo, const Dec& hi);
  void limit(std::string_view field, std::string_view lo, std::string_view hi);
  // The field must equal the value another record's field holds now.
  void limitEquals(std::string_view field, const FileManager& other, std::string_view otherField);
  bool limited() const { return !limits_.empty(); }
  // Puts the value of every single-valued limit (lo = hi) into rec: what
  // links a new record to the view's parent.
  void applyEqualLimits(void* rec) const;

  // Filters by name, kept in name order. An expression names fields of this
  // file and of `others` (their buffers are read as they stand). Throws
  // ExpressionError for a text it cannot read. An empty text removes it.
  void setFilter(const std::string& name, std::string_view expression, std::vector<const FileManager*> others = {});
  void setFilter(const std::string& name, std::function<bool()> test);
  void removeFilter(const std::string& name) {
    filters_.erase(name);
    ++shape_;
  }
  std::string filterText(const std::string& name) const;
  bool hasFilter(const std::string& name) const { return filters_.count(name) != 0; }
  // Whether the record in the buffer belongs to the view (limits, filters).
  bool accepts() const;

  // A row to locate with: the limits' low values in their fields, `text` in
  // the first key component not fixed by a limit, everything after it
  // lowest. `text` is read into a numeric field as its number.
  Row probe(std::string_view text) const;
  // A row to locate the first record at or after the key values in rec.
  Row probeOf(const void* rec) const;
  // The key field that probe() puts the text into (nullptr: record order).
  const FieldDesc* locatorField() const;

  void readForward(const Row* from, bool inclusive, size_t n, std::vector<Row>& out) override;
  void readBackward(const Row* from, bool inclusive, size_t n, std::vector<Row>& out) override;
  // By the value of the locator field (the first key field no range limit
  // fixes), taken as spread evenly between the first and the last row:
  // numbers, dates and times by value, text by its leading characters
  // after those the two ends share. Record order: by position (no probe).
  std::optional<double> place(const Row& row, const Row& first, const Row& last) const override;
  std::optional<Row> probeAt(double fraction, const Row& first, const Row& last) const override;
  // Moves with the order, the limits and the filters; 0 while a filter
  // reads other files' buffers or is a test of the program's.
  uint64_t orderStamp() const override;

  // Every record of the view in order, from the start; f gets the record's
  // position and returns false to stop. The record is in the buffer while f
  // runs. False when a read failed.
  bool forEach(const std::function<bool(int64_t position)>& f);

  // The code of the last failed read (0 when the last read ended normally).
  int errorCode() const { return error_; }

 private:
  struct Limit {
    int field;
    std::string lo, hi;  // records holding the bounds in that field
  };
  struct Filter {
    Expression expr;
    std::vector<const FileManager*> others;
    std::function<bool()> test;
  };
  size_t leadingLimits() const;
  int rangeSide() const;  // -1 below the range, 1 above, 0 within (leading limits)
  bool withinAllLimits() const;
  bool position(const Row* from, bool forward, bool& onRow);
  void read(const Row* from, bool forward, bool inclusive, size_t n, std::vector<Row>& out);
  std::string keyOf(const void* rec) const;
  Limit& addLimit(std::string_view field);

  FileManager& fm_;
  int key_ = -1;
  std::vector<Limit> limits_;
  std::map<std::string, Filter> filters_;
  uint64_t shape_ = 1;  // moves with key_, limits_ and filters_ (orderStamp)
  int error_ = 0;
};

}  // namespace rt
