// Transactions over native files. A transaction over several files runs on
// the connection of its first file, with the other files attached to it for
// the duration. SQLite commits attached databases in rollback-journal mode
// atomically through a super-journal: after a crash at any point, the next
// open rolls every file back to where it was before the transaction, or
// finds all of them committed. Journals are kept in rollback mode (never
// WAL) for this.
//
// Writers take turns: from its begin to its end a transaction holds the
// writer's turn (sharing.h) of each of its files, taken in one order (by
// disk file), so transactions over the same files follow one another in
// about the order they began, and never wait for each other in a ring.
// Waiting for the engine's own write lock instead, by retrying it, lets a
// seat that begins again at once take it again and again while another one
// sleeps, until that one gives up.
//
// The public calls are file.h's beginTransaction, commitTransaction,
// rollbackTransaction and inTransaction; this is what the driver's files
// ask of the running one.
//
//   if (Tx* t = currentTx(); t && t->has(db)) ...   // a write inside it
#pragma once

#include "runtime/files/native/connection.h"

#include <vector>

namespace rt::native {

struct Tx {
  NativeDb* host = nullptr;
  std::vector<NativeDb*> members;  // host first
  std::vector<share::Turn> turns;  // the writer's turn on each member, held to the end
  bool aborted = false;            // the engine rolled it back after a failure
  bool has(const NativeDb* d) const;
};

// The native transaction running in this program, or nullptr.
Tx* currentTx();
inline bool inTx(const NativeDb* d) { return currentTx() && currentTx()->has(d); }

}  // namespace rt::native
