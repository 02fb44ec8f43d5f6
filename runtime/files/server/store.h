// The server driver's state in this process: the server named by the
// configuration, the session with it, and the tables open in that session.
// Internal to the driver (server.h is the public face).
//
// One session per process serves every File, so a transaction over several
// files is one transaction of that session. Sharing between File objects of
// this process is checked here; between processes (and seats) with the
// server's advisory locks (sharing.cpp).
//
// A lost session is not replaced under files opened on it: they keep
// failing with the lost-connection error until closed, since the locks
// that guarded them are gone. The next open makes a new session. A child
// process after fork() never touches its parent's session.
#pragma once

#include "runtime/data/layout.h"
#include "runtime/files/server/connection.h"
#include "runtime/files/sharing.h"

#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace rt::server {

// Advisory lock keys of a table: a base derived from its schema and name,
// plus one of these.
enum LockByte : int64_t { Guard, Opened, Reads, Writes, DeniesRead, DeniesWrite, Writer, LockBytes };

// The first of a table's lock keys, the same on every seat.
int64_t lockBaseOf(const std::string& schema, const std::string& name);
// The key that keeps two sessions from creating a schema's description
// tables at once.
inline int64_t schemaLockOf(const std::string& schema) { return lockBaseOf(schema, "") + LockBytes; }

struct Table {
  uint64_t session = 0;
  std::string name;       // the table's name
  std::string qualified;  // "schema"."name", quoted
  int64_t lockBase = 0;
  int users = 0;          // opens, and a transaction that wrote through it
  uint64_t changes = 0;   // writes in this process: rows read ahead are dropped
  bool creating = false;
  std::vector<const share::Claims*> claims;  // opens in this process
  bool described = false;  // `stored` holds the layout read from the server
  Layout stored;
  std::vector<Stmt> stmts;  // the file's statements, by slot (file.cpp)
  int64_t lock(LockByte b) const { return lockBase + b; }
};

class Store {
 public:
  void configure(std::string url) { url_ = std::move(url); }
  const std::string& url() const { return url_; }
  bool configured() const { return !url_.empty(); }

  // The session for a new open: the current one, or a new one when there is
  // none, it was lost, or this process is a fork of the one that made it.
  Connection* connect(Status& st);
  // The session files opened in `session` use; nullptr once it was lost or
  // replaced.
  Connection* session(uint64_t session);
  // Ends the session (no file may be open on it).
  void disconnect();

  // The table `name` of the current session, counted as used once more.
  Table* table(const std::string& name);
  void release(Table* t);
  bool anyOpen() const;

 private:
  std::string url_;
  std::unique_ptr<Connection> conn_;
  pid_t pid_ = 0;
  std::map<std::pair<uint64_t, std::string>, Table*> tables_;
};

Store& store();

// Sharing between opens anywhere: false with the reason in `st` when the
// sharing of `mode` conflicts with an open in this process or elsewhere.
Status claim(Connection& c, Table& t, int mode, share::Claims& out);
void unclaim(Connection* c, Table& t, const share::Claims& held);
// For replacing the table: nobody else may have it open meanwhile.
Status claimExclusive(Connection& c, Table& t);
void unclaimExclusive(Connection& c, Table& t);
// Transactions over the same files one after the other: the keys of the
// writer locks of `tables`, taken for the rest of the transaction.
Status lockWriters(Connection& c, const std::vector<Table*>& tables);

}  // namespace rt::server
