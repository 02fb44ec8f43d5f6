// Where a driver's sequential reads stand: in record or key order, and the
// anchor the next step starts from. The keyed drivers share it so that
// set/setAt/setRecordOrder/get/reget leave the same place in every driver.
#pragma once

#include "runtime/data/layout.h"
#include "runtime/files/keycodec.h"

#include <cstdint>
#include <string>

namespace rt {

struct ReadPlace {
  // Start: before the first record (after the last, reading backwards).
  // Value: at a key value or a position asked for, not yet read.
  // Row: at the record last read.
  enum class At { Start, Value, Row };

  bool keyOrder = false;
  int key = 0;
  At at = At::Start;
  std::string anchorKey;  // key order: the anchor's encoded key value
  int64_t anchorPos = 0;  // the record read, or the position asked for

  // set(key) and setAt(key): before the first record, or at the key value
  // now in the buffer.
  void setKey(const Layout& l, int k, bool atBuffer, const void* rec) {
    keyOrder = true;
    key = k;
    at = atBuffer ? At::Value : At::Start;
    anchorPos = 0;
    if (atBuffer) encodeKey(l, l.keys[size_t(k)], rec, anchorKey);
    else anchorKey.clear();
  }
  // 0: before the first record.
  void setRecordOrder(int64_t position) {
    keyOrder = false;
    at = position ? At::Value : At::Start;
    anchorPos = position;
  }
  // get(): reading goes on in key k from the record found with this value.
  void foundKey(int k, std::string value) {
    keyOrder = true;
    key = k;
    anchorKey = std::move(value);
  }
  void readAt(int64_t pos) {
    at = At::Row;
    anchorPos = pos;
  }
  // reget(): in key order, the anchor takes the record's own key value.
  void rekey(const Layout& l, const void* rec) {
    if (keyOrder) encodeKey(l, l.keys[size_t(key)], rec, anchorKey);
  }
};

}  // namespace rt
