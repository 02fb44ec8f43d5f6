#include "runtime/files/native/reading.h"

#include "runtime/files/keycodec.h"

#include <algorithm>
#include <climits>

namespace rt::native {

namespace {

// Rows a fetch asks for. The first asks for as many as the caller said it
// reads (a list's page), else for a few: a get followed by some next()
// reads little more than it shows. Each further
// fetch asks for four times as many, so that a long pass reaches the most
// after four fetches; the most, 256 rows, holds a fetch of records of a few
// hundred bytes, which these programs have, to some 100 KB per File, and
// larger fetches were not measurably cheaper per row.
constexpr int kFirstBatch = 4, kGrowth = 4, kMaxBatch = 256;

}  // namespace

void ReadAhead::expect(size_t rows) {
  if (rows) want_ = int(std::min<size_t>(rows, kMaxBatch));
}

void ReadAhead::drop() {
  settleAnchor();
  pos_.clear();
  data_.clear();
  next_ = 0;
  conn_ = nullptr;
  want_ = 0;
}

bool ReadAhead::has(sqlite3* conn, uint64_t changes, bool forward) const {
  return conn_ == conn && changes_ == changes && forward_ == forward && next_ < pos_.size();
}

ReadAhead::Row ReadAhead::next() {
  size_t i = next_++;
  if (place_.keyOrder) anchorRow_ = i;
  return {pos_[i], data_.data() + i * l_.size};
}

// The key value of the last row handed out is worked out only when it is
// needed (to fetch more, or before the rows are dropped): from the row's
// bytes, which encode to exactly what the key column holds.
void ReadAhead::settleAnchor() {
  if (anchorRow_ == SIZE_MAX) return;
  encodeKey(l_, l_.keys[size_t(place_.key)], data_.data() + anchorRow_ * l_.size, place_.anchorKey);
  anchorRow_ = SIZE_MAX;
}

Status ReadAhead::fetch(Statements& st, sqlite3* conn, uint64_t changes, bool forward) {
  settleAnchor();
  pos_.clear();
  data_.clear();
  next_ = 0;
  forward_ = forward;
  conn_ = conn;
  changes_ = changes;
  int want = want_ ? want_ : kFirstBatch;
  want_ = std::min(want * kGrowth, kMaxBatch);
  pos_.reserve(size_t(want));
  data_.reserve(size_t(want) * l_.size);
  using At = ReadPlace::At;
  const ReadPlace& p = place_;
  if (!p.keyOrder) {
    int64_t a = p.anchorPos;
    if (p.at == At::Start) a = forward ? 0 : INT64_MAX;
    else if (p.at == At::Value && forward) a = p.anchorPos - 1;
    sqlite3_stmt* s = st.fixed(forward ? FwdPos : BwdPos);
    if (!s) return st.lastFailure();
    sqlite3_bind_int64(s, 1, a);
    sqlite3_bind_int(s, 2, want);
    if (Status c = collect(st, s); !c.ok()) return c;
  } else if (p.at == At::Value) {
    // At a value (a locate): the rows at and after it in one statement.
    sqlite3_stmt* s = st.key(p.key, forward ? From : UpTo);
    if (!s) return st.lastFailure();
    sqlite3_bind_blob(s, 1, p.anchorKey.data(), int(p.anchorKey.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 2, want);
    if (Status c = collect(st, s); !c.ok()) return c;
  } else {
    // From a row: its equal keys past it (an exact seek however many share
    // the key), then the keys beyond.
    const KeyDesc& k = l_.keys[size_t(p.key)];
    if (p.at == At::Row) {
      sqlite3_stmt* s = st.key(p.key, forward ? SameFwd : SameBwd);
      if (!s) return st.lastFailure();
      sqlite3_bind_blob(s, 1, p.anchorKey.data(), int(p.anchorKey.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int64(s, 2, p.anchorPos);
      sqlite3_bind_int(s, 3, want);
      if (Status c = collect(st, s); !c.ok()) return c;
    }
    int rest = want - int(pos_.size());
    if (rest > 0) {
      sqlite3_stmt* s = st.key(p.key, forward ? After : Before);
      if (!s) return st.lastFailure();
      std::string bound = p.at == At::Start ? (forward ? std::string() : keyAboveAll(l_, k)) : p.anchorKey;
      sqlite3_bind_blob(s, 1, bound.data(), int(bound.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int(s, 2, rest);
      if (Status c = collect(st, s); !c.ok()) return c;
    }
  }
  if (pos_.empty()) return Status::fail(err::RecordNotAvailable, "end of file");
  return {};
}

Status ReadAhead::collect(Statements& st, sqlite3_stmt* s) {
  Resetter r{s};
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    int64_t pos = sqlite3_column_int64(s, 0);
    if (uint32_t(sqlite3_column_bytes(s, 1)) != l_.size) {
      pos_.clear();
      data_.clear();
      next_ = 0;
      return Status::fail(err::InvalidDataFile, "damaged record at position " + std::to_string(pos));
    }
    pos_.push_back(pos);
    data_.append(static_cast<const char*>(sqlite3_column_blob(s, 1)), l_.size);
  }
  if (rc != SQLITE_DONE) {
    pos_.clear();
    data_.clear();
    next_ = 0;
    return sqlStatus(st.db(), rc);
  }
  return {};
}

}  // namespace rt::native
