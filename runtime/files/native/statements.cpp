/*
 * Builds the SQL for one file's records table and keeps the prepared statements for reuse. A slot
 * number is an index into st_: the fixed statements come first, then a block of KeySlots for each
 * key. get() prepares a slot through sql() on first use, and the destructor finalizes what was
 * prepared, so the cache must go before its connection is closed.
 */
#include "runtime/files/native/statements.h"

namespace rt::native {

// A quote inside the name is doubled, so a"b becomes "a""b" and cannot end the identifier early.
std::string sqlName(const std::string& s) {
  std::string q = "\"";
  for (char c : s) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

Statements::Statements(sqlite3* db, std::string schema, const Layout& l)
    : db_(db), schema_(std::move(schema)), l_(l), st_(FixedSlots + KeySlots * l.keys.size(), nullptr) {}

Statements::~Statements() {
  for (auto* s : st_) sqlite3_finalize(s);
}

sqlite3_stmt* Statements::get(int slot) {
  sqlite3_stmt*& s = st_[size_t(slot)];
  if (!s) {
    std::string q = sql(slot);
    rc_ = sqlite3_prepare_v3(db_, q.c_str(), int(q.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    // A failed prepare leaves the slot null, so the next call tries again; rc_ keeps the code for
    // lastFailure().
    if (rc_ != SQLITE_OK) {
      sqlite3_finalize(s);
      s = nullptr;
    }
  }
  return s;
}

std::string Statements::sql(int slot) const {
  std::string t = sqlName(schema_) + ".records";
  size_t nk = l_.keys.size();
  auto col = [](size_t k) { return "k" + std::to_string(k + 1); };
  std::string keyCols, keyParams, keySet;
  for (size_t k = 0; k < nk; ++k) {
    keyCols += "," + col(k);
    keyParams += ",?" + std::to_string(k + 2);
    keySet += "," + col(k) + "=?" + std::to_string(k + 2);
  }
  // Key values start at ?2, after the data in ?1: with two keys they are ?2 and ?3, the position
  // is ?4 and the old data ?5.
  std::string posParam = "?" + std::to_string(nk + 2), oldParam = "?" + std::to_string(nk + 3);
  switch (slot) {
    case Insert: return "INSERT INTO " + t + "(data" + keyCols + ") VALUES(?1" + keyParams + ")";
    case Update: return "UPDATE " + t + " SET data=?1" + keySet + " WHERE pos=" + posParam;
    // Changes no row when the stored bytes no longer equal the old data bound last.
    case UpdateWatched:
      return "UPDATE " + t + " SET data=?1" + keySet + " WHERE pos=" + posParam + " AND data=" + oldParam;
    case Delete: return "DELETE FROM " + t + " WHERE pos=?1";
    case ByPos: return "SELECT data FROM " + t + " WHERE pos=?1";
    case Count: return "SELECT count(*) FROM " + t;
    case FwdPos: return "SELECT pos,data FROM " + t + " WHERE pos>?1 ORDER BY pos LIMIT ?2";
    case BwdPos: return "SELECT pos,data FROM " + t + " WHERE pos<?1 ORDER BY pos DESC LIMIT ?2";
    default: break;
  }
  // Undoes the numbering of key(): slot 18 gives (18 - 8) / 8 = 1 with remainder 2, which is After
  // on column k2.
  int k = (slot - FixedSlots) / KeySlots;
  std::string c = col(size_t(k));
  switch ((slot - FixedSlots) % KeySlots) {
    case Eq: return "SELECT pos,data FROM " + t + " WHERE " + c + "=?1 ORDER BY pos LIMIT 1";
    case SameFwd: return "SELECT pos,data FROM " + t + " WHERE " + c + "=?1 AND pos>?2 ORDER BY pos LIMIT ?3";
    case After:
      return "SELECT pos,data FROM " + t + " WHERE " + c + " IS NOT NULL AND " + c + ">?1 ORDER BY " + c +
             ",pos LIMIT ?2";
    case SameBwd:
      return "SELECT pos,data FROM " + t + " WHERE " + c + "=?1 AND pos<?2 ORDER BY pos DESC LIMIT ?3";
    case Before:
      return "SELECT pos,data FROM " + t + " WHERE " + c + " IS NOT NULL AND " + c + "<?1 ORDER BY " + c +
             " DESC,pos DESC LIMIT ?2";
    case From:
      return "SELECT pos,data FROM " + t + " WHERE " + c + " IS NOT NULL AND " + c + ">=?1 ORDER BY " + c +
             ",pos LIMIT ?2";
    case UpTo:
      return "SELECT pos,data FROM " + t + " WHERE " + c + " IS NOT NULL AND " + c + "<=?1 ORDER BY " + c +
             " DESC,pos DESC LIMIT ?2";
    case Dup: return "SELECT 1 FROM " + t + " WHERE " + c + "=?1 AND pos<>?2 LIMIT 1";
  }
  return {};
}

}  // namespace rt::native
