// Tests that run on both stores: the embedded native files and the server.
//
//   class ItemsTest : public rt::testing::StoreTest {};
//   TEST_P(ItemsTest, AddsAndReads) { File f(itemLayout(), &buf, Driver::Native, path("ITEMS.qzl")); ... }
//   INSTANTIATE_STORES(ItemsTest);
//
// On the server each test gets a schema of its own (dropped at its end), so
// tests in parallel never meet. Without a server (MVEK_TEST_SERVER unset;
// scripts/test-server.sh sets it) the server's instances are skipped.
#pragma once

#include "runtime/files/server/connection.h"
#include "runtime/files/server/server.h"
#include "runtime/files/test_support.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace rt::testing {

enum class Store { Native, Server };

inline const char* testServer() {
  const char* u = std::getenv("MVEK_TEST_SERVER");
  return u && *u ? u : nullptr;
}

// A libpq keyword=value string for the test server, with `extra` pairs
// replacing or adding to its own.
inline std::string serverConninfo(const std::vector<std::pair<std::string, std::string>>& extra) {
  std::vector<std::pair<std::string, std::string>> kv;
  if (PQconninfoOption* o = PQconninfoParse(testServer(), nullptr)) {
    for (auto* p = o; p->keyword; ++p)
      if (p->val && *p->val) kv.emplace_back(p->keyword, p->val);
    PQconninfoFree(o);
  }
  for (const auto& e : extra) {
    std::erase_if(kv, [&](const auto& p) { return p.first == e.first; });
    kv.push_back(e);
  }
  std::string s;
  for (const auto& [k, v] : kv) {
    s += k + "='";
    for (char c : v) {
      if (c == '\'' || c == '\\') s += '\\';
      s += c;
    }
    s += "' ";
  }
  return s;
}

class StoreTest : public ScratchDir, public ::testing::WithParamInterface<Store> {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    if (!onServer()) return;
    if (!testServer()) GTEST_SKIP() << "no test server: MVEK_TEST_SERVER is not set (scripts/test-server.sh sets it)";
    static int n = 0;
    schema_ = "t" + std::to_string(::getpid()) + "_" + std::to_string(++n);
    admin_ = server::Connection::open(testServer(), st_);
    ASSERT_TRUE(admin_) << st_.detail;
    ASSERT_TRUE(admin_->exec("CREATE SCHEMA " + server::quoteIdent(schema_))) << "schema";
    ASSERT_TRUE(server::use(conninfo())) << rt::errorDetail();
  }
  void TearDown() override {
    if (inTransaction()) rollbackTransaction();
    closeFiles();
    if (onServer() && admin_) {
      server::useNative();
      admin_->exec("DROP SCHEMA " + server::quoteIdent(schema_) + " CASCADE");
    }
    ScratchDir::TearDown();
  }
  // Files of the fixture to close before the schema goes.
  virtual void closeFiles() {}

  bool onServer() const { return GetParam() == Store::Server; }
  // The connection string of this test's schema; `port` goes another way
  // to the server (a proxy).
  std::string conninfo(const std::string& port = {}) const {
    std::vector<std::pair<std::string, std::string>> extra{{"options", "-c search_path=" + schema_},
                                                            {"application_name", schema_}};
    if (!port.empty()) {
      extra.emplace_back("host", "127.0.0.1");
      extra.emplace_back("port", port);
    }
    return serverConninfo(extra);
  }
  // SQL on this test's schema, beside the driver.
  server::Status sql(const std::string& statement) {
    server::Status st = admin_->exec("SET search_path=" + server::quoteIdent(schema_));
    return st ? admin_->exec(statement) : st;
  }
  // On the server, a killed client's session ends a moment later, when its
  // server process sees the socket closed: waits (at most 10 s) until only
  // this process's sessions on the schema are left.
  void waitForOtherSessions() {
    if (!onServer()) return;
    server::Stmt q("SELECT count(*) FROM pg_stat_activity WHERE application_name=$1");
    for (int i = 0; i < 1000; ++i) {
      server::Result r;
      ASSERT_TRUE(admin_->run(q, server::Params().text(schema_), r));
      if (r.int64(0, 0) <= 1) return;  // our own driver session
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    FAIL() << "another session on the schema did not end";
  }

  std::string schema_;
  server::Status st_;
  std::unique_ptr<server::Connection> admin_;
};

inline std::string storeName(const ::testing::TestParamInfo<Store>& i) {
  return i.param == Store::Native ? "Native" : "Server";
}

#define INSTANTIATE_STORES(Fixture) \
  INSTANTIATE_TEST_SUITE_P(Stores, Fixture, ::testing::Values(::rt::testing::Store::Native, ::rt::testing::Store::Server), \
                           ::rt::testing::storeName)

}  // namespace rt::testing
