#include "runtime/files/server/connection.h"

#include "runtime/files/errors.h"

#include <libpq-fe.h>
#include <endian.h>
#include <unistd.h>

#include <cstring>

namespace rt::server {

namespace {

// A statement waits this long for a lock another station holds before it
// fails with err::AccessDenied: the native driver's busy wait, so a program
// sees the same patience on either store.
constexpr const char* kLockWait = "3s";
// Connecting gives up after this many seconds (a server that is down
// answers at once; this bounds an unreachable host).
constexpr const char* kConnectTimeout = "10";

uint64_t g_sessions = 0;

void quiet(void*, const char*) {}  // notices ("table does not exist, skipping") are not errors

int codeOfState(std::string_view s) {
  if (s == "23505") return err::DuplicateKey;
  if (s == "42P01") return err::FileNotFound;
  if (s == "3F000") return err::PathNotFound;
  if (s == "55P03" || s == "42501" || s.substr(0, 2) == "28") return err::AccessDenied;
  if (s == "25P02" || s == "40001" || s == "40P01") return err::TransactionFailed;
  if (s == "53100") return err::DiskFull;
  if (s == "53200") return err::NoMemory;
  if (s == "53300") return err::TooManyOpenFiles;
  return err::FileSystemError;
}

// The server ends the session after these.
bool endsSession(std::string_view s) { return s.substr(0, 2) == "08" || s.substr(0, 3) == "57P"; }

// libpq's message on one line: its line breaks and tabs become single
// spaces, so that a message box shows it as one sentence.
std::string trimmed(const char* m) {
  std::string s;
  for (const char* p = m ? m : ""; *p; ++p) {
    bool space = *p == '\n' || *p == '\t' || *p == ' ';
    if (!space) s += *p;
    else if (!s.empty() && s.back() != ' ') s += ' ';
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

std::string quoteIdent(std::string_view s) {
  std::string q = "\"";
  for (char c : s) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

// ------------------------------------------------------------- params

Params& Params::bytes(const void* p, size_t n) {
  Item i{Type::Bytea};
  i.ext = p ? static_cast<const char*>(p) : "";
  i.length = int(n);
  items_.push_back(i);
  return *this;
}

Params& Params::nullBytes() {
  Item i{Type::Bytea};
  i.null = true;
  items_.push_back(i);
  return *this;
}

Params& Params::int64(int64_t v) {
  uint64_t be = htobe64(uint64_t(v));
  Item i{Type::Int8};
  i.own = store_.size();
  i.length = 8;
  store_.append(reinterpret_cast<const char*>(&be), 8);
  items_.push_back(i);
  return *this;
}

Params& Params::int32(int32_t v) {
  uint32_t be = htobe32(uint32_t(v));
  Item i{Type::Int4};
  i.own = store_.size();
  i.length = 4;
  store_.append(reinterpret_cast<const char*>(&be), 4);
  items_.push_back(i);
  return *this;
}

Params& Params::text(std::string_view s) {
  Item i{Type::Text};
  i.own = store_.size();
  i.length = int(s.size());
  store_.append(s);
  items_.push_back(i);
  return *this;
}

Params& Params::int64Array(const std::vector<int64_t>& v) {
  std::string t = "{";
  for (size_t k = 0; k < v.size(); ++k) t += (k ? "," : "") + std::to_string(v[k]);
  t += "}";
  Item i{Type::Int8Array};
  i.own = store_.size();
  i.length = int(t.size());
  i.binary = false;
  store_.append(t);
  store_.push_back('\0');  // a value in text form is read up to its end mark
  items_.push_back(i);
  return *this;
}

// ------------------------------------------------------------- result

Result::~Result() { PQclear(r_); }
void Result::reset(pg_result* r) {
  PQclear(r_);
  r_ = r;
}
int Result::rows() const { return r_ ? PQntuples(r_) : 0; }
bool Result::isNull(int row, int col) const { return PQgetisnull(r_, row, col) != 0; }
std::string_view Result::bytes(int row, int col) const {
  return {PQgetvalue(r_, row, col), size_t(PQgetlength(r_, row, col))};
}
int64_t Result::int64(int row, int col) const {
  if (PQgetlength(r_, row, col) != 8) return 0;
  uint64_t be;
  std::memcpy(&be, PQgetvalue(r_, row, col), 8);
  return int64_t(be64toh(be));
}
int32_t Result::int32(int row, int col) const {
  if (PQgetlength(r_, row, col) != 4) return 0;
  uint32_t be;
  std::memcpy(&be, PQgetvalue(r_, row, col), 4);
  return int32_t(be32toh(be));
}
bool Result::boolean(int row, int col) const {
  return PQgetlength(r_, row, col) == 1 && PQgetvalue(r_, row, col)[0] != 0;
}
const char* Result::command() const { return r_ ? PQcmdStatus(r_) : ""; }

// --------------------------------------------------------- connection

std::unique_ptr<Connection> Connection::open(const std::string& url, Status& st) {
  st = {};
  char* parseError = nullptr;
  PQconninfoOption* opts = PQconninfoParse(url.c_str(), &parseError);
  if (!opts) {
    // libpq's message may quote the text, which could hold a secret.
    PQfreemem(parseError);
    st = {err::InvalidFileName, "the server name is not a valid connection URL"};
    return nullptr;
  }
  bool password = false;
  for (auto* o = opts; o->keyword; ++o)
    if (std::strcmp(o->keyword, "password") == 0 && o->val && *o->val) password = true;
  PQconninfoFree(opts);
  if (password) {
    st = {err::AccessDenied, "the server name carries a password: keep it in the password file (PGPASSFILE) instead"};
    return nullptr;
  }

  // Ours first, so that the name given can set any of them otherwise.
  // Keepalives and the user timeout turn a server that went silent (a
  // broken network, a host that died) into a lost connection within about
  // half a minute, where the system's defaults wait for hours.
  const char* keys[] = {"connect_timeout", "fallback_application_name", "keepalives_idle", "keepalives_interval",
                        "keepalives_count", "tcp_user_timeout", "dbname", nullptr};
  const char* vals[] = {kConnectTimeout, "mvek-runtime", "10", "5", "3", "30000", url.c_str(), nullptr};
  std::unique_ptr<Connection> c(new Connection);
  c->c_ = PQconnectdbParams(keys, vals, 1);
  if (!c->c_ || PQstatus(c->c_) != CONNECTION_OK) {
    std::string m = c->c_ ? trimmed(PQerrorMessage(c->c_)) : "out of memory";
    bool auth = m.find("authentication failed") != std::string::npos || m.find("no password") != std::string::npos;
    st = {auth ? err::AccessDenied : err::FileSystemError, "cannot connect to the server: " + m};
    return nullptr;
  }
  PQsetNoticeProcessor(c->c_, quiet, nullptr);
  c->session_ = ++g_sessions;
  Stmt setup{"SELECT current_schema(), set_config('lock_timeout', $1, false)"};
  Result r;
  if (!(st = c->run(setup, Params().text(kLockWait), r))) return nullptr;
  if (r.rows() != 1 || r.isNull(0, 0)) {
    st = {err::PathNotFound, "no schema of the server's search path exists"};
    return nullptr;
  }
  c->schema_ = std::string(r.bytes(0, 0));
  return c;
}

Connection::~Connection() {
  if (c_) PQfinish(c_);
}

void Connection::abandon() {
  if (!c_) return;
  ::close(PQsocket(c_));  // the goodbye PQfinish sends then goes nowhere
  PQfinish(c_);
  c_ = nullptr;
  broken_ = true;
}

Status Connection::failure(pg_result* r) {
  std::string state;
  if (r)
    if (const char* s = PQresultErrorField(r, PG_DIAG_SQLSTATE)) state = s;
  std::string m = trimmed(r ? PQresultErrorMessage(r) : nullptr);
  if (m.empty()) m = trimmed(PQerrorMessage(c_));
  if (PQstatus(c_) == CONNECTION_BAD || endsSession(state)) {
    broken_ = true;
    return {err::FileSystemError, "lost the connection to the server: " + m};
  }
  int code = codeOfState(state);
  if (state == "55P03") m = "locked by another station (" + m + ")";
  return {code, m};
}

Status Connection::run(Stmt& s, const Params& p, Result& out) {
  if (broken_) return {err::FileSystemError, "lost the connection to the server"};
  if (s.session != session_) {
    auto it = prepared_.find(s.sql);
    if (it == prepared_.end()) {
      std::string name = "s" + std::to_string(prepared_.size() + 1);
      std::vector<unsigned> types(p.size());
      for (size_t i = 0; i < p.size(); ++i) types[i] = unsigned(p.type(i));
      PGresult* r = PQprepare(c_, name.c_str(), s.sql.c_str(), int(p.size()), types.data());
      bool ok = r && PQresultStatus(r) == PGRES_COMMAND_OK;
      Status st = ok ? Status{} : failure(r);
      PQclear(r);
      if (!st) return st;
      it = prepared_.emplace(s.sql, name).first;
    }
    s.name = it->second;
    s.session = session_;
  }
  const size_t n = p.size();
  std::vector<const char*> values(n);
  std::vector<int> lengths(n), formats(n);
  for (size_t i = 0; i < n; ++i) {
    const auto& it = p.items_[i];
    values[i] = it.null ? nullptr : it.ext ? it.ext : p.store_.data() + it.own;
    lengths[i] = it.length;
    formats[i] = it.binary ? 1 : 0;
  }
  PGresult* r = PQexecPrepared(c_, s.name.c_str(), int(n), values.data(), lengths.data(), formats.data(), 1);
  auto status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
    out.reset(r);
    return {};
  }
  Status st = failure(r);
  PQclear(r);
  return st;
}

Status Connection::run(Stmt& s, const Params& p) {
  Result r;
  return run(s, p, r);
}

Status Connection::exec(const std::string& sql) {
  if (broken_) return {err::FileSystemError, "lost the connection to the server"};
  PGresult* r = PQexec(c_, sql.c_str());
  auto status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
  Status st = (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) ? Status{} : failure(r);
  PQclear(r);
  return st;
}

bool Connection::inTransaction() const {
  auto t = PQtransactionStatus(c_);
  return t == PQTRANS_INTRANS || t == PQTRANS_INERROR || t == PQTRANS_ACTIVE;
}

bool Connection::transactionFailed() const { return PQtransactionStatus(c_) == PQTRANS_INERROR; }

}  // namespace rt::server
