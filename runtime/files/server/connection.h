// One session with the database server, as the server driver uses it:
//
//   server::Status st;
//   auto c = server::Connection::open("postgresql://clerk@db.example/shop", st);
//   server::Stmt get{"SELECT data FROM \"s\".\"ITEMS\" WHERE pos=$1"};
//   server::Result r;
//   st = c->run(get, server::Params().int64(7), r);
//   if (st && r.rows() == 1) use(r.bytes(0, 0));
//
// Every value travels as a bound parameter in binary form; statements are
// prepared on first use and kept for the session. A failure comes back as a
// Status holding one of the runtime's error codes (errors.h) and a detail
// text; a lost connection is such a failure too (err::FileSystemError), and
// the Connection stays broken afterwards: the driver makes a new one for the
// next open.
//
// Not thread-safe: the runtime's threads are fibers on one OS thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct pg_conn;
struct pg_result;

namespace rt::server {

struct Status {
  int code = 0;
  std::string detail;
  explicit operator bool() const { return code == 0; }
};

// Type identifiers of the parameters we send.
enum class Type : unsigned { Bytea = 17, Int8 = 20, Int4 = 23, Text = 25, Int8Array = 1016 };

class Params {
 public:
  // Bytes are referred to, not copied: they must live until the statement ran.
  Params& bytes(const void* p, size_t n);
  Params& bytes(const std::string& s) { return bytes(s.data(), s.size()); }
  Params& nullBytes();
  Params& int64(int64_t v);
  Params& int32(int32_t v);
  Params& text(std::string_view s);          // copied
  Params& int64Array(const std::vector<int64_t>& v);  // copied, text form

  size_t size() const { return items_.size(); }
  Type type(size_t i) const { return items_[i].type; }

 private:
  friend class Connection;
  struct Item {
    Type type;
    const char* ext = nullptr;  // external bytes, or
    size_t own = SIZE_MAX;      // offset into store_
    int length = 0;
    bool binary = true;
    bool null = false;
  };
  std::vector<Item> items_;
  std::string store_;
};

class Result {
 public:
  Result() = default;
  ~Result();
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  int rows() const;
  bool isNull(int row, int col) const;
  std::string_view bytes(int row, int col) const;
  int64_t int64(int row, int col) const;  // an int8 column
  int32_t int32(int row, int col) const;  // an int4 column
  bool boolean(int row, int col) const;
  const char* command() const;  // the command tag ("COMMIT", "ROLLBACK" ...)

 private:
  friend class Connection;
  void reset(pg_result* r);
  pg_result* r_ = nullptr;
};

// A statement's text and, once prepared, its name in the session that
// prepared it.
struct Stmt {
  Stmt() = default;
  explicit Stmt(std::string text) : sql(std::move(text)) {}
  std::string sql;
  std::string name;
  uint64_t session = 0;
};

class Connection {
 public:
  // Connects to the server named by a connection URL or key=value string.
  // The password comes from the libpq password file or environment only: a
  // name carrying one is refused (err::AccessDenied), so it is never stored
  // in a settings file or shown in a message.
  static std::unique_ptr<Connection> open(const std::string& url, Status& st);
  ~Connection();
  Connection(const Connection&) = delete;

  // A number no other session of this process had.
  uint64_t session() const { return session_; }
  bool broken() const { return broken_; }
  // The schema unqualified names go to (the first of the search path).
  const std::string& schema() const { return schema_; }

  // A prepared statement with bound parameters; result rows in `out`.
  Status run(Stmt& s, const Params& p, Result& out);
  Status run(Stmt& s, const Params& p);
  // Statements without values (transaction control, DDL): simple protocol,
  // several statements allowed.
  Status exec(const std::string& sql);

  bool inTransaction() const;
  // The transaction block failed: the server ignores everything until it ends.
  bool transactionFailed() const;

  // In a child process after fork(): the session belongs to the parent. The
  // socket is closed here without a word to the server, so the parent's
  // session goes on.
  void abandon();

 private:
  Connection() = default;
  Status failure(pg_result* r);
  pg_conn* c_ = nullptr;
  uint64_t session_ = 0;
  bool broken_ = false;
  std::string schema_;
  std::unordered_map<std::string, std::string> prepared_;  // sql -> name
};

// "ident" quoted for SQL: "a""b" for a"b.
std::string quoteIdent(std::string_view s);

}  // namespace rt::server
