// The page of a browse: the rows it shows, read from an ordered source a page
// at a time. Only the visible page is held, so opening, scrolling and
// locating cost the same whatever the size of the file.
//
// A source reads records in the current order (key, range limits, filters
// applied) relative to a row it was given before; it keeps no position of
// its own, so other windows may use the file in between.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rt {

// One record of a list: its bytes and its position in the file.
struct Row {
  std::string record;
  int64_t position = 0;
};

class RowSource {
 public:
  virtual ~RowSource() = default;
  // Up to n rows after `from` in order (at or after it when `inclusive`);
  // from the first row when `from` is null. Appends to out in order.
  // A failed read ends the run; error() tells what happened.
  virtual void readForward(const Row* from, bool inclusive, size_t n, std::vector<Row>& out) = 0;
  // Up to n rows before `from` (at or before it when inclusive); from the
  // last row when null. Appends to out nearest first.
  virtual void readBackward(const Row* from, bool inclusive, size_t n, std::vector<Row>& out) = 0;

  // For the scroll bar of a paged list, estimated without reading: about
  // where `row` lies between the order's `first` and `last` rows (0..1),
  // and a probe to locate at about `fraction` of the way from one to the
  // other, by the same estimate (so a thumb dropped there stays there).
  // nullopt when the source cannot tell.
  virtual std::optional<double> place(const Row& row, const Row& first, const Row& last) const {
    (void)row, (void)first, (void)last;
    return std::nullopt;
  }
  virtual std::optional<Row> probeAt(double fraction, const Row& first, const Row& last) const {
    (void)fraction, (void)first, (void)last;
    return std::nullopt;
  }
  // A number that moves whenever what the order holds may change other than
  // by changes of the records (another key, other limits or filters); 0 when
  // the source cannot tell (its filters read other records as they stand).
  virtual uint64_t orderStamp() const { return 0; }
};

class Page {
 public:
  explicit Page(RowSource& src, size_t size = 10) : src_(src), size_(size ? size : 1) {}

  // A page already shown is read again at its new size.
  void setSize(size_t n);
  size_t size() const { return size_; }

  const std::vector<Row>& rows() const { return rows_; }
  bool empty() const { return rows_.empty(); }
  // Index of the highlighted row; meaningless when empty().
  size_t selected() const { return sel_; }
  const Row* current() const { return rows_.empty() ? nullptr : &rows_[sel_]; }
  void select(size_t i);

  // Navigation. Each returns false when nothing moved (already at the end).
  void first();
  void last();
  bool next();
  bool prior();
  bool pageDown();
  bool pageUp();
  // Shows the first row at or after `probe` (after it when !inclusive),
  // highlighted at row `at` of the page where the rows around allow; at the
  // end of the order shows the last page.
  void locate(const Row& probe, bool inclusive = true, size_t at = 0);
  // Reads the page again: the highlighted record stays highlighted on the
  // same row if it still exists, else the record that now follows it.
  void refresh();

  // Where the page lies in the order for a scroll bar: 0 when it shows the
  // first row, 1 when it shows the last, else the source's estimate for
  // its top row (0.5 when the source has none). Reads the order's first and
  // last rows once, again after first(), last() or refresh(), and after a
  // locate() when the source's order stamp moved or is 0: a locate in the
  // same order reads only its page.
  double place();
  // Shows the page about `fraction` of the way through the order (a thumb
  // dropped there): reads the page it lands on and nothing between. False
  // when the source cannot estimate it (nothing moves).
  bool seek(double fraction);

 private:
  void fill(std::vector<Row> fwd, size_t at);
  void find(const Row& probe, bool inclusive, size_t at);
  bool readEnds();

  RowSource& src_;
  size_t size_;
  std::vector<Row> rows_;
  size_t sel_ = 0;
  // The order's first and last rows, for place() and seek().
  std::optional<Row> head_, tail_;
  uint64_t endsStamp_ = 0;  // the source's order stamp when they were read
};

}  // namespace rt
