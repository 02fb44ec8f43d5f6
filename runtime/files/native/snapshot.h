// Read snapshots. A sequential pass (from set() to the end of the file) and
// a job's ReadSnapshot read the files as they were at one moment: they hold
// a read transaction open on the file's connection. With the rollback
// journal a writer elsewhere cannot commit while it is held; it waits (up to
// 30 s) and goes on once the pass or the job is done, and while it waits
// for that no new reader starts, so readers cannot starve it.
//
// Taking a hold waits like any read (waiting.h). A hold is let go when the
// pass ends (the end of the file, a new set, get or reget, close), when
// this program writes the file (its own write ends what it sees of the old
// state, and a read hold would make the engine refuse that write at once
// instead of waiting for another writer), before this program waits for
// another seat, and, for passes, whenever a runtime thread waits for the
// user (releaseReadPasses), so a pass left half-way never stops other
// programs.
//
//   if (Status st = readyToRead(d); !st.ok()) return report(st);
//   int rc = readPatiently(d, [&] { return takeHold(d); });   // a pass's first fetch
//   ...
//   releaseForWrite(d);               // before this program writes d
#pragma once

#include "runtime/files/native/connection.h"

namespace rt::native {

// Opens the connection's read transaction: SQLITE_OK or the engine's code
// (SQLITE_BUSY while a writer commits: readPatiently waits it out).
int takeHold(NativeDb* d);

// Closes the read transaction once neither a pass nor the job holds it.
void maybeLetGo(NativeDb* d);

// Lets go of the passes' holds on the connection.
void dropPassHolds(NativeDb* d);

// Before this program writes the file: every hold on it ends.
void releaseForWrite(NativeDb* d);

// Before a read: a job snapshot that this program's writes broke is taken
// again, all members at one new moment, once no transaction is running.
Status readyToRead(NativeDb* d);

// Every hold of this program ends (the job snapshot is taken again at the
// next read): before it waits for a writer's turn, so that no writer it
// waits for waits for one of its reads.
void releaseAllHolds();

}  // namespace rt::native
