// Sequential reading of one File: where it stands (read_place.h) and the
// rows fetched ahead. A fetch reads a few rows past the anchor and hands
// them out one by one; any write to the file in this program drops them (the
// connection's change count moves), and a write by another process is seen
// from the next fetch on.
//
//   if (!ahead.has(d->conn(), d->changes, forward)) {
//     Status st = ahead.fetch(d->stmts(), d->conn(), d->changes, forward);
//     if (!st.ok()) return report(st);               // 33 at the end
//   }
//   ReadAhead::Row r = ahead.next();                 // bytes of layout().size
#pragma once

#include "runtime/data/layout.h"
#include "runtime/files/native/statements.h"
#include "runtime/files/read_place.h"

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

namespace rt::native {

class ReadAhead {
 public:
  explicit ReadAhead(const Layout& l) : l_(l) {}

  ReadPlace& place() { return place_; }
  // A new positioning: the rows fetched ahead are dropped, and the next
  // fetch starts small again.
  void drop();
  // The caller reads about `rows` rows from here: the next fetch asks for
  // that many (at most a fetch's most).
  void expect(size_t rows);
  // True when the next row in this direction is in hand and still current
  // (fetched on this connection, with no write of this program since).
  bool has(sqlite3* conn, uint64_t changes, bool forward) const;
  // Reads the rows after (or before) the anchor; err::RecordNotAvailable
  // ("end of file") when there are none.
  Status fetch(Statements& st, sqlite3* conn, uint64_t changes, bool forward);

  struct Row {
    int64_t pos;
    const char* bytes;
  };
  // The next row in hand; in key order it becomes the anchor.
  Row next();

 private:
  void settleAnchor();
  Status collect(Statements& st, sqlite3_stmt* s);

  const Layout& l_;
  ReadPlace place_;
  std::vector<int64_t> pos_;
  std::string data_;  // the rows' bytes, one after the other
  size_t next_ = 0;
  bool forward_ = true;
  uint64_t changes_ = 0;
  sqlite3* conn_ = nullptr;
  size_t anchorRow_ = SIZE_MAX;  // row whose key is the anchor, not yet worked out
  int want_ = 0;                 // rows the next fetch asks for; 0: the first fetch's
};

}  // namespace rt::native
