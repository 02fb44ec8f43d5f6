/*
 * Defines the shared buffer and a layout built on first use.
 */
#include "generator/import/txd_file.h"

namespace mvek {

TxdRec TXD;

const rt::Layout& txdLayout() {
  static const rt::Layout l = rt::LayoutBuilder<TxdRec>("TXD", "TXD").field("Data", &TxdRec::Data).build();
  return l;
}

}  // namespace mvek
