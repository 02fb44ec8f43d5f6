// The server driver's files and its engine: each File a table of the
// session (describe.h), read and written with prepared statements.
//
// Sequential reads fetch a few rows ahead (growing to kMaxBatch) and hand
// them out one by one. A write to the table in this process drops the rows
// fetched ahead; a write by another station is seen from the next fetch on.
//
// Change detection: a watched read keeps the row's version; the put that
// follows rewrites the row only if the version is still the same.
//
// Unique keys: an add that would repeat a unique value inserts nothing
// (ON CONFLICT DO NOTHING), and a put checks the other rows in the same
// statement, so a refused write is no server error and does not end a
// transaction going on.
#include "runtime/files/server/describe.h"
#include "runtime/files/server/server.h"
#include "runtime/files/server/store.h"

#include "runtime/files/driver.h"
#include "runtime/files/keycodec.h"
#include "runtime/files/read_place.h"
#include "runtime/files/stored_layout.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace rt::server {

namespace {

// Each fetch is a round trip: reading ahead starts small, for a browse
// that shows a page, and grows for a pass over the whole file.
constexpr int kFirstBatch = 4;
constexpr int kMaxBatch = 1024;
// Table names leave room for the index names made from them ("NAME_k12")
// within the server's 63-byte identifiers.
constexpr size_t kMaxName = 56;

enum Slot { Insert, Update, UpdateWatched, Delete, ByPos, Count, FwdPos, BwdPos, FixedSlots };
enum KeySlot { Eq, SameFwd, After, SameBwd, Before, Dup, KeySlots };

std::string keyCol(size_t k) { return "k" + std::to_string(k + 1); }
std::string param(size_t n) { return "$" + std::to_string(n); }

std::string sqlOf(const Table& t, const Layout& l, int slot) {
  const std::string& T = t.qualified;
  const size_t nk = l.keys.size();
  std::string cols, vals, sets, uniques;
  for (size_t k = 0; k < nk; ++k) {
    cols += "," + keyCol(k);
    vals += "," + param(k + 2);
    sets += "," + keyCol(k) + "=" + param(k + 2);
    if (l.keys[k].unique()) uniques += std::string(uniques.empty() ? "" : " OR ") + "o." + keyCol(k) + "=" + param(k + 2);
  }
  const std::string pos = param(nk + 2), version = param(nk + 3);
  const std::string others =
      uniques.empty() ? "" : " AND NOT EXISTS(SELECT 1 FROM " + T + " o WHERE o.pos<>" + pos + " AND (" + uniques + "))";
  const std::string row = "SELECT pos,version,data FROM " + T;
  switch (slot) {
    case Insert:
      return "INSERT INTO " + T + "(data" + cols + ") VALUES($1" + vals + ") ON CONFLICT DO NOTHING RETURNING pos,version";
    case Update:
      return "UPDATE " + T + " SET data=$1" + sets + ",version=version+1 WHERE pos=" + pos + others + " RETURNING version";
    case UpdateWatched:
      return "UPDATE " + T + " SET data=$1" + sets + ",version=version+1 WHERE pos=" + pos + " AND version=" + version +
             others + " RETURNING version";
    case Delete: return "DELETE FROM " + T + " WHERE pos=$1 RETURNING pos";
    case ByPos: return "SELECT version,data FROM " + T + " WHERE pos=$1";
    case Count: return "SELECT count(*) FROM " + T;
    case FwdPos: return row + " WHERE pos>$1 ORDER BY pos LIMIT $2";
    case BwdPos: return row + " WHERE pos<$1 ORDER BY pos DESC LIMIT $2";
    default: break;
  }
  const size_t k = size_t(slot - FixedSlots) / KeySlots;
  const std::string c = keyCol(k);
  // A unique key has no ties to order by position; its index is on the key alone.
  const bool u = l.keys[k].unique();
  const std::string up = u ? "" : ",pos", down = u ? " DESC" : " DESC,pos DESC";
  switch ((slot - FixedSlots) % KeySlots) {
    case Eq: return row + " WHERE " + c + "=$1" + (u ? "" : " ORDER BY pos") + " LIMIT 1";
    case SameFwd: return row + " WHERE " + c + "=$1 AND pos>$2 ORDER BY pos LIMIT $3";
    case After: return row + " WHERE " + c + " IS NOT NULL AND " + c + ">$1 ORDER BY " + c + up + " LIMIT $2";
    case SameBwd: return row + " WHERE " + c + "=$1 AND pos<$2 ORDER BY pos DESC LIMIT $3";
    case Before: return row + " WHERE " + c + " IS NOT NULL AND " + c + "<$1 ORDER BY " + c + down + " LIMIT $2";
    case Dup: return "SELECT 1 FROM " + T + " WHERE " + c + "=$1 AND pos<>$2 LIMIT 1";
  }
  return {};
}

Status lost() { return {err::FileSystemError, "lost the connection to the server"}; }

// The table a disk name stands for: its last path element without the
// extension ("data/CUSTOMER.qzl" is table CUSTOMER).
Status tableName(const std::string& path, std::string& out) {
  std::string base = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
  auto dot = base.find_last_of('.');
  if (dot != std::string::npos && dot > 0) base.resize(dot);
  if (base.empty()) return {err::InvalidFileName, "no file name in \"" + path + "\""};
  if (base.size() > kMaxName) return {err::InvalidFileName, base + ": longer than " + std::to_string(kMaxName)};
  if (reservedName(base)) return {err::InvalidFileName, base + ": the name of the layout description"};
  out = base;
  return {};
}

class ServerFile final : public DriverFile {
 public:
  ServerFile(File& f, Table* t) : DriverFile(f), table_(t), session_(t->session), keyBuf_(f.layout().keys.size()) {
    if (t->stmts.empty()) t->stmts.resize(FixedSlots + KeySlots * layout().keys.size());
  }
  ~ServerFile() override { close(); }

  Table* table() const { return table_; }
  uint64_t session() const { return session_; }
  Status claim(Connection& c, int mode) {
    Status st = server::claim(c, *table_, mode, claims_);
    claimed_ = bool(st);
    return st;
  }

  bool close() override {
    if (!table_) return true;
    if (claimed_) unclaim(store().session(session_), *table_, claims_);
    store().release(std::exchange(table_, nullptr));
    return true;
  }

  bool set(int key, bool atBuffer) override {
    dropBatch();
    place_.setKey(layout(), key, atBuffer, rec());
    return true;
  }

  bool setRecordOrder(int64_t position) override {
    dropBatch();
    place_.setRecordOrder(position);
    return true;
  }

  bool next() override { return step(true); }
  bool previous() override { return step(false); }

  bool get(int key) override {
    Connection* c = conn();
    if (!c) return fail(err::FileSystemError, lost().detail);
    const KeyDesc& k = layout().keys[size_t(key)];
    std::string& v = keyBuf_[size_t(key)];
    encodeKey(layout(), k, rec(), v);
    if (k.optional() && keyBlank(layout(), k, rec())) return fail(err::RecordNotFound, "blank value");
    Result r;
    if (!ran(c->run(keyStmt(key, Eq), Params().bytes(v), r))) return false;
    if (r.rows() == 0) return fail(err::RecordNotFound);
    if (!take(r, 0, r.int64(0, 0), r.int64(0, 1), 2)) return false;
    dropBatch();
    place_.foundKey(key, v);
    return true;
  }

  bool reget(int64_t position) override {
    Connection* c = conn();
    if (!c) return fail(err::FileSystemError, lost().detail);
    Result r;
    if (!ran(c->run(stmt(ByPos), Params().int64(position), r))) return false;
    if (r.rows() == 0) return fail(err::RecordNotFound, "no record at position " + std::to_string(position));
    if (!take(r, 0, position, r.int64(0, 0), 1)) return false;
    dropBatch();
    place_.rekey(layout(), rec());
    return true;
  }

  int64_t records() override {
    Connection* c = conn();
    if (!c) return fail(err::FileSystemError, lost().detail), -1;
    Result r;
    if (!ran(c->run(stmt(Count), Params(), r))) return -1;
    return r.int64(0, 0);
  }

  bool add() override {
    Connection* c = writable();
    if (!c) return false;
    Params p;
    bindRecord(p);
    Result r;
    if (!ran(c->run(stmt(Insert), p, r))) return false;
    ++table_->changes;
    if (r.rows() == 0) return duplicate(c, 0);
    setCurrent(r.int64(0, 0));
    return true;
  }

  bool put() override {
    Connection* c = writable();
    if (!c) return false;
    bool watched = watchPos_ != 0 && watchPos_ == current();
    watchPos_ = 0;
    Params p;
    bindRecord(p);
    p.int64(current());
    if (watched) p.int64(watchVersion_);
    Result r;
    if (!ran(c->run(stmt(watched ? UpdateWatched : Update), p, r))) return false;
    if (r.rows() == 1) {
      ++table_->changes;
      return true;
    }
    // Nothing rewritten: the record is gone, was changed, or another record
    // has one of its unique values.
    Result now;
    if (!ran(c->run(stmt(ByPos), Params().int64(current()), now))) return false;
    if (now.rows() == 0) return fail(err::RecordNotAvailable, "the record was deleted");
    if (watched && now.int64(0, 0) != watchVersion_) return fail(err::RecordChanged);
    return duplicate(c, current());
  }

  bool del() override {
    Connection* c = writable();
    if (!c) return false;
    Result r;
    if (!ran(c->run(stmt(Delete), Params().int64(current()), r))) return false;
    if (r.rows() == 0) return fail(err::RecordNotAvailable, "the record was deleted");
    ++table_->changes;
    setCurrent(0);
    return true;
  }

  bool duplicateExists(int key) override {
    Connection* c = conn();
    if (!c) return fail(err::FileSystemError, lost().detail);
    int found = 0;
    return checkDuplicate(c, key, current(), found) && found;
  }

  void watch() override { watchArmed_ = true; }

 private:
  Connection* conn() { return store().session(session_); }

  Stmt& stmt(int slot) {
    Stmt& s = table_->stmts[size_t(slot)];
    if (s.sql.empty()) s.sql = sqlOf(*table_, layout(), slot);
    return s;
  }
  Stmt& keyStmt(int key, KeySlot s) { return stmt(FixedSlots + KeySlots * key + int(s)); }

  bool ran(const Status& st) { return st ? true : fail(st.code, st.detail); }

  // The session for a write: not lost, and not inside a transaction the
  // server already failed.
  Connection* writable() {
    Connection* c = conn();
    if (!c) return fail(err::FileSystemError, lost().detail), nullptr;
    if (c->transactionFailed())
      return fail(err::TransactionFailed, "the transaction was rolled back after an earlier failure"), nullptr;
    return c;
  }

  // found: 1 when another record than `pos` has the buffer's value of key.
  bool checkDuplicate(Connection* c, int key, int64_t pos, int& found) {
    const KeyDesc& k = layout().keys[size_t(key)];
    found = 0;
    if (k.optional() && keyBlank(layout(), k, rec())) return true;
    std::string& v = keyBuf_[size_t(key)];
    encodeKey(layout(), k, rec(), v);
    Result r;
    if (!ran(c->run(keyStmt(key, Dup), Params().bytes(v).int64(pos), r))) return false;
    found = r.rows() > 0;
    return true;
  }

  // A write refused for a unique value: names the key.
  bool duplicate(Connection* c, int64_t pos) {
    for (size_t k = 0; k < layout().keys.size(); ++k) {
      if (!layout().keys[k].unique()) continue;
      int found = 0;
      if (!checkDuplicate(c, int(k), pos, found)) return false;
      if (found) {
        setFailedKey(int(k));
        return fail(err::DuplicateKey, layout().keys[k].name);
      }
    }
    // The clashing record went away meanwhile: still refused, as it was.
    return fail(err::DuplicateKey, "a unique key");
  }

  void bindRecord(Params& p) {
    const Layout& l = layout();
    p.bytes(rec(), l.size);
    for (size_t k = 0; k < l.keys.size(); ++k) {
      if (l.keys[k].optional() && keyBlank(l, l.keys[k], rec())) {
        p.nullBytes();
        continue;
      }
      encodeKey(l, l.keys[k], rec(), keyBuf_[k]);
      p.bytes(keyBuf_[k]);
    }
  }

  bool take(const Result& r, int row, int64_t pos, int64_t version, int dataCol) {
    std::string_view d = r.bytes(row, dataCol);
    if (d.size() != layout().size) return fail(err::InvalidDataFile, "damaged record at position " + std::to_string(pos));
    return takeBytes(d.data(), pos, version);
  }
  bool takeBytes(const char* p, int64_t pos, int64_t version) {
    std::memcpy(rec(), p, layout().size);
    setCurrent(pos);
    place_.readAt(pos);
    if (watchArmed_) {
      watchArmed_ = false;
      watchPos_ = pos;
      watchVersion_ = version;
    }
    return true;
  }

  // ----------------------------------------------------- reading ahead
  struct Batch {
    std::vector<int64_t> pos, version;
    std::string data;
    size_t next = 0;
    bool forward = true;
    uint64_t stamp = 0;
    bool valid = false;
    void clear() {
      pos.clear();
      version.clear();
      data.clear();
      next = 0;
    }
  };

  // The key value of the last row handed out is worked out only when it is
  // needed: from the row's bytes, which encode to what the key column holds.
  void settleAnchor() {
    if (anchorRow_ == SIZE_MAX) return;
    encodeKey(layout(), layout().keys[size_t(place_.key)], batch_.data.data() + anchorRow_ * layout().size,
              place_.anchorKey);
    anchorRow_ = SIZE_MAX;
  }

  void dropBatch() {
    settleAnchor();
    batch_.clear();
    batch_.valid = false;
    batchSize_ = kFirstBatch;
  }

  bool step(bool forward) {
    Batch& b = batch_;
    bool valid = b.valid && b.stamp == table_->changes && b.forward == forward && b.next < b.pos.size();
    if (!valid && !fetch(forward)) return false;
    size_t i = b.next++;
    takeBytes(b.data.data() + i * layout().size, b.pos[i], b.version[i]);
    if (place_.keyOrder) anchorRow_ = i;
    return true;
  }

  bool fetch(bool forward) {
    Connection* c = conn();
    if (!c) return fail(err::FileSystemError, lost().detail);
    Batch& b = batch_;
    settleAnchor();
    b.clear();
    b.forward = forward;
    b.stamp = table_->changes;
    b.valid = true;
    int want = batchSize_;
    batchSize_ = std::min(batchSize_ * 4, kMaxBatch);
    using At = ReadPlace::At;
    const ReadPlace& p = place_;
    if (!p.keyOrder) {
      int64_t a = p.anchorPos;
      if (p.at == At::Start) a = forward ? 0 : INT64_MAX;
      else if (p.at == At::Value && forward) a = p.anchorPos - 1;
      if (!collect(c, stmt(forward ? FwdPos : BwdPos), Params().int64(a).int64(want))) return false;
    } else {
      const KeyDesc& k = layout().keys[size_t(p.key)];
      if (p.at != At::Start) {
        int64_t from = p.at == At::Row ? p.anchorPos : (forward ? 0 : INT64_MAX);
        if (!collect(c, keyStmt(p.key, forward ? SameFwd : SameBwd), Params().bytes(p.anchorKey).int64(from).int64(want)))
          return false;
      }
      int rest = want - int(b.pos.size());
      if (rest > 0) {
        std::string bound = p.at == At::Start ? (forward ? std::string() : keyAboveAll(layout(), k)) : p.anchorKey;
        if (!collect(c, keyStmt(p.key, forward ? After : Before), Params().bytes(bound).int64(rest))) return false;
      }
    }
    if (b.pos.empty()) return fail(err::RecordNotAvailable, "end of file");
    return true;
  }

  bool collect(Connection* c, Stmt& s, const Params& p) {
    Batch& b = batch_;
    Result r;
    if (!ran(c->run(s, p, r))) {
      b.clear();
      return false;
    }
    for (int i = 0; i < r.rows(); ++i) {
      std::string_view d = r.bytes(i, 2);
      if (d.size() != layout().size) {
        b.clear();
        return fail(err::InvalidDataFile, "damaged record at position " + std::to_string(r.int64(i, 0)));
      }
      b.pos.push_back(r.int64(i, 0));
      b.version.push_back(r.int64(i, 1));
      b.data.append(d);
    }
    return true;
  }

  Table* table_;
  uint64_t session_;
  share::Claims claims_;
  bool claimed_ = false;
  std::vector<std::string> keyBuf_;
  ReadPlace place_;
  Batch batch_;
  size_t anchorRow_ = SIZE_MAX;
  int batchSize_ = kFirstBatch;
  bool watchArmed_ = false;
  int64_t watchPos_ = 0, watchVersion_ = 0;
};

class ServerEngine final : public Engine {
 public:
  bool create(File& f, const std::string& path) override {
    std::string name;
    Status st;
    Connection* c = connect(path, name, st);
    if (!c) return f.fail(st.code, st.detail);
    Table* t = store().table(name);
    st = claimExclusive(*c, *t);
    if (st) {
      st = createTable(*c, *t, f.layout());
      t->described = false;
      unclaimExclusive(*c, *t);
    }
    store().release(t);
    return st ? true : f.fail(st.code, st.detail);
  }

  std::unique_ptr<DriverFile> open(File& f, const std::string& path, int mode) override {
    std::string name;
    Status st;
    Connection* c = connect(path, name, st);
    if (!c) return f.fail(st.code, st.detail), nullptr;
    auto file = std::make_unique<ServerFile>(f, store().table(name));
    Table& t = *file->table();
    st = file->claim(*c, mode);
    // Alone with it in this program: read the description afresh (the
    // table may have been replaced since it was read).
    if (st && (!t.described || t.claims.size() == 1)) {
      st = describeTable(*c, t, t.stored);
      t.described = bool(st);
    }
    std::string why;
    if (st && !sameLayout(t.stored, f.layout(), why)) st = {err::InvalidRecordDeclaration, name + ": " + why};
    if (!st) return f.fail(st.code, st.detail), nullptr;
    return file;
  }

 private:
  Connection* connect(const std::string& path, std::string& name, Status& st) {
    if (!(st = tableName(path, name))) return nullptr;
    return store().connect(st);
  }
};

ServerEngine& engine() {
  static auto* e = new ServerEngine;
  return *e;
}

// ------------------------------------------------------------ transactions

class ServerTransactions final : public TransactionEngine {
 public:
  bool begin(const std::vector<File*>& files) override {
    if (active()) return setError(err::TransactionFailed, "a transaction is already active"), false;
    if (session_) {  // the parent's, before a fork: not ours to end
      session_ = 0;
      tables_.clear();
    }
    std::vector<Table*> tables;
    uint64_t session = 0;
    for (File* f : files) {
      if (!f || !f->isOpen()) return setError(err::FileNotOpen, f ? f->name() : ""), false;
      auto* sf = dynamic_cast<ServerFile*>(f->driverFile());
      if (!sf) return setError(err::NotSupported, f->name() + ": not a file of the server"), false;
      if (session && sf->session() != session) return setError(err::FileSystemError, lost().detail), false;
      session = sf->session();
      if (std::find(tables.begin(), tables.end(), sf->table()) == tables.end()) tables.push_back(sf->table());
    }
    if (tables.empty()) return setError(err::TransactionFailed, "no files"), false;
    Connection* c = store().session(session);
    if (!c) return setError(err::FileSystemError, lost().detail), false;
    Status st = c->exec("BEGIN");
    if (st) st = lockWriters(*c, tables);
    if (!st) {
      if (c->inTransaction()) c->exec("ROLLBACK");
      return setError(st.code, st.detail), false;
    }
    session_ = session;
    pid_ = ::getpid();
    for (Table* t : tables) ++t->users;  // closed files stay in it to its end
    tables_ = std::move(tables);
    clearError();
    return true;
  }

  bool commit() override {
    if (!active()) return setError(err::TransactionFailed, "no transaction active"), false;
    Connection* c = store().session(session_);
    Status st;
    if (!c) {
      st = {err::FileSystemError, lost().detail + ": the transaction was not committed"};
    } else if (c->transactionFailed()) {
      c->exec("ROLLBACK");
      st = {err::TransactionFailed, "the transaction was rolled back after an earlier failure"};
    } else {
      st = c->exec("COMMIT");
      if (!st && c->inTransaction()) c->exec("ROLLBACK");
      if (!st && st.code != err::FileSystemError) st = {err::TransactionFailed, "not committed, rolled back: " + st.detail};
    }
    finish();
    if (!st) return setError(st.code, st.detail), false;
    clearError();
    return true;
  }

  bool rollback() override {
    if (!active()) return setError(err::TransactionFailed, "no transaction active"), false;
    Connection* c = store().session(session_);
    Status st = c ? c->exec("ROLLBACK") : lost();
    finish();
    if (!st) return setError(st.code, st.detail), false;
    clearError();
    return true;
  }

  // A transaction whose session was lost stays active until the program
  // ends it, so that its commit reports the loss; one of the parent process
  // before a fork is not this process's.
  bool active() const override { return session_ != 0 && pid_ == ::getpid(); }

 private:
  void finish() {
    session_ = 0;
    for (Table* t : tables_) {
      ++t->changes;  // rows read ahead may show what was rolled back
      store().release(t);
    }
    tables_.clear();
  }
  uint64_t session_ = 0;
  pid_t pid_ = 0;
  std::vector<Table*> tables_;
};

ServerTransactions& transactions() {
  static auto* t = new ServerTransactions;
  return *t;
}

}  // namespace

bool use(const std::string& url) {
  if (inTransaction()) return setError(err::TransactionFailed, "a transaction is active"), false;
  store().disconnect();
  store().configure(url);
  Status st;
  if (!store().connect(st)) {
    useNative();
    return setError(st.code, st.detail), false;
  }
  setEngine(Driver::Native, &engine());
  setTransactionEngine(&transactions());
  clearError();
  return true;
}

void useNative() {
  setEngine(Driver::Native, nullptr);
  setTransactionEngine(nullptr);
  store().disconnect();
  store().configure({});
}

bool active() { return store().configured(); }

}  // namespace rt::server
