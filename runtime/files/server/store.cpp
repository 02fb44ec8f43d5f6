#include "runtime/files/server/store.h"

#include "runtime/files/errors.h"

#include <unistd.h>

namespace rt::server {

namespace {

// FNV-1a: a table's lock keys must be the same in every process and on
// every seat, so the hash is a fixed function of the names, not std::hash.
uint64_t fnv1a(std::string_view s, uint64_t h = 14695981039346656037ull) {
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace

int64_t lockBaseOf(const std::string& schema, const std::string& name) {
  std::string id = schema;
  id.push_back('\0');
  id += name;
  return int64_t(fnv1a(id) & ~uint64_t(7));
}

Store& store() {
  static auto* s = new Store;  // outlives Files closed during static destruction
  return *s;
}

Connection* Store::connect(Status& st) {
  st = {};
  if (url_.empty()) {
    st = {err::FileNotFound, "no server is configured"};
    return nullptr;
  }
  if (conn_ && pid_ != ::getpid()) {
    conn_->abandon();
    conn_.reset();
  }
  if (conn_ && conn_->broken()) {
    // Files still open on the lost session keep their tables; they fail on
    // their own until closed.
    conn_.reset();
  }
  if (!conn_) {
    conn_ = Connection::open(url_, st);
    pid_ = ::getpid();
    if (!conn_) return nullptr;
  }
  return conn_.get();
}

Connection* Store::session(uint64_t session) {
  if (!conn_ || conn_->session() != session || conn_->broken() || pid_ != ::getpid()) return nullptr;
  return conn_.get();
}

void Store::disconnect() {
  if (conn_ && pid_ != ::getpid()) conn_->abandon();
  conn_.reset();
}

Table* Store::table(const std::string& name) {
  auto key = std::make_pair(conn_->session(), name);
  auto it = tables_.find(key);
  if (it == tables_.end()) {
    auto* t = new Table;
    t->session = conn_->session();
    t->name = name;
    t->qualified = quoteIdent(conn_->schema()) + "." + quoteIdent(name);
    t->lockBase = lockBaseOf(conn_->schema(), name);
    it = tables_.emplace(key, t).first;
  }
  ++it->second->users;
  return it->second;
}

void Store::release(Table* t) {
  if (--t->users > 0) return;
  tables_.erase(std::make_pair(t->session, t->name));
  delete t;
}

bool Store::anyOpen() const { return !tables_.empty(); }

}  // namespace rt::server
