// Access modes across seats on the server's advisory locks, the way the
// native driver does it on byte-range locks: per table one key for
// "opened", "reads", "writes", "denies read" and "denies write", each held
// shared by every open that has the property. An open probes the others'
// keys under a guard key, so the check and the taking are one step. The
// server drops a session's locks when the session ends, also when its
// client was killed.
//
// A session's own locks never conflict with it, so opens of this process
// are checked against each other here, from the table's claims.
#include "runtime/files/server/store.h"

#include "runtime/files/errors.h"

#include <algorithm>

namespace rt::server {

namespace {

// The statements, kept for the life of the process: files left open are
// closed during static destruction, after globals of this file are gone.
struct Statements {
  // The probe: with the guard held, whether each key is free of other
  // sessions (a key is tried and at once let go). "opened" is tried shared:
  // only a session replacing the table holds it exclusively.
  Stmt probe{
      "SELECT pg_advisory_lock($1),"
      " CASE WHEN pg_try_advisory_lock_shared($2) THEN pg_advisory_unlock_shared($2) ELSE false END,"
      " CASE WHEN pg_try_advisory_lock($3) THEN pg_advisory_unlock($3) ELSE false END,"
      " CASE WHEN pg_try_advisory_lock($4) THEN pg_advisory_unlock($4) ELSE false END,"
      " CASE WHEN pg_try_advisory_lock($5) THEN pg_advisory_unlock($5) ELSE false END,"
      " CASE WHEN pg_try_advisory_lock($6) THEN pg_advisory_unlock($6) ELSE false END"};
  // Nobody holds any of them exclusively while we hold the guard, so the
  // shared tries all succeed.
  Stmt take{
      "SELECT (SELECT bool_and(pg_try_advisory_lock_shared(k)) FROM unnest($1::int8[]) k), "
      "pg_advisory_unlock($2)"};
  Stmt unguard{"SELECT pg_advisory_unlock($1)"};
  Stmt drop{"SELECT pg_advisory_unlock_shared(k) FROM unnest($1::int8[]) k"};
  Stmt exclusive{"SELECT pg_advisory_lock($1), pg_try_advisory_lock($2), pg_advisory_unlock($1)"};
  Stmt unexclusive{"SELECT pg_advisory_unlock($1)"};
  Stmt writers{"SELECT pg_advisory_xact_lock(k) FROM unnest($1::int8[]) k"};
};

Statements& sql() {
  static auto* s = new Statements;
  return *s;
}

std::vector<int64_t> keysOf(const Table& t, const share::Claims& c) {
  std::vector<int64_t> k{t.lock(Opened)};
  if (c.reads) k.push_back(t.lock(Reads));
  if (c.writes) k.push_back(t.lock(Writes));
  if (c.denyRead) k.push_back(t.lock(DeniesRead));
  if (c.denyWrite) k.push_back(t.lock(DeniesWrite));
  return k;
}

}  // namespace

Status claim(Connection& c, Table& t, int mode, share::Claims& out) {
  if (!share::decodeMode(mode, out)) return {err::AccessDenied, "invalid access mode " + std::to_string(mode)};
  if (t.creating) return {err::AccessDenied, t.name + ": being created"};
  for (const auto* o : t.claims)
    if (!share::compatible(*o, out)) return {err::AccessDenied, t.name + ": open in this program"};

  Params p;
  for (LockByte b : {Guard, Opened, Reads, Writes, DeniesRead, DeniesWrite}) p.int64(t.lock(b));
  Result r;
  if (Status st = c.run(sql().probe, p, r); !st) return st;
  bool creatorFree = r.boolean(0, 1), readsFree = r.boolean(0, 2), writesFree = r.boolean(0, 3),
       denyReadFree = r.boolean(0, 4), denyWriteFree = r.boolean(0, 5);
  const char* why = nullptr;
  if (!creatorFree) why = "being created";
  else if (out.reads && !denyReadFree) why = "others deny reading";
  else if (out.writes && !denyWriteFree) why = "others deny writing";
  else if (out.denyRead && !readsFree) why = "others are reading it";
  else if (out.denyWrite && !writesFree) why = "others are writing it";
  if (why) {
    c.run(sql().unguard, Params().int64(t.lock(Guard)));
    return {err::AccessDenied, t.name + ": " + why};
  }
  if (Status st = c.run(sql().take, Params().int64Array(keysOf(t, out)).int64(t.lock(Guard))); !st) return st;
  t.claims.push_back(&out);
  return {};
}

void unclaim(Connection* c, Table& t, const share::Claims& held) {
  std::erase(t.claims, &held);
  if (c) c->run(sql().drop, Params().int64Array(keysOf(t, held)));
}

Status claimExclusive(Connection& c, Table& t) {
  if (!t.claims.empty() || t.creating) return {err::AccessDenied, t.name + " is open in this program"};
  Result r;
  if (Status st = c.run(sql().exclusive, Params().int64(t.lock(Guard)).int64(t.lock(Opened)), r); !st) return st;
  if (!r.boolean(0, 1)) return {err::AccessDenied, t.name + ": in use"};
  t.creating = true;
  return {};
}

void unclaimExclusive(Connection& c, Table& t) {
  t.creating = false;
  c.run(sql().unexclusive, Params().int64(t.lock(Opened)));
}

Status lockWriters(Connection& c, const std::vector<Table*>& tables) {
  std::vector<int64_t> keys;
  for (const Table* t : tables) keys.push_back(t->lock(Writer));
  // One order for every process, so two transactions never wait for each other in a ring.
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return c.run(sql().writers, Params().int64Array(keys));
}

}  // namespace rt::server
