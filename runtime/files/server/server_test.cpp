// What only the server store has: its name and password rules, tables that
// are not its own, quoted names, and a connection that goes away. The
// operations themselves are in ../keyed_test.cpp, on both stores.
#include "runtime/files/server/test_store.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace rt {
namespace {

using testing::Item;
using testing::itemLayout;
using testing::Names;
using testing::Store;

// A TCP relay between the driver and the server on a thread of its own:
// cut() drops every connection through it at once, as a server that went
// down or a network that broke, and down() turns new ones away until the
// "server" is back.
class Relay {
 public:
  explicit Relay(int upstreamPort) : upstream_(upstreamPort) {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), n) != 0 || ::listen(listen_, 16) != 0 ||
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &n) != 0 || ::pipe(wake_) != 0)
      std::abort();
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { run(); });
  }
  ~Relay() {
    stop_ = true;
    poke();
    thread_.join();
    for (auto& p : pairs_) ::close(p.first), ::close(p.second);
    ::close(listen_);
    ::close(wake_[0]);
    ::close(wake_[1]);
  }
  std::string port() const { return std::to_string(port_); }
  void cut() {
    std::unique_lock l(m_);
    cutting_ = true;
    poke();
    while (cutting_) {
      l.unlock();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      l.lock();
    }
  }
  void down(bool d) { down_ = d; }

 private:
  void poke() { (void)!::write(wake_[1], "x", 1); }
  int connectUp() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(upstream_));
    if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(s);
      return -1;
    }
    return s;
  }
  void run() {
    while (!stop_) {
      std::vector<pollfd> fds{{listen_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      for (auto& p : pairs_) fds.push_back({p.first, POLLIN, 0}), fds.push_back({p.second, POLLIN, 0});
      if (::poll(fds.data(), fds.size(), 200) < 0) continue;
      if (fds[1].revents) {
        char buf[64];
        (void)!::read(wake_[0], buf, sizeof buf);
        std::lock_guard l(m_);
        if (cutting_) {
          for (auto& p : pairs_) ::close(p.first), ::close(p.second);
          pairs_.clear();
          cutting_ = false;
          continue;
        }
      }
      if (fds[0].revents) {
        int c = ::accept(listen_, nullptr, nullptr);
        int u = c >= 0 && !down_ ? connectUp() : -1;
        if (u < 0) ::close(c);
        else pairs_.emplace_back(c, u);
      }
      std::vector<size_t> gone;
      for (size_t i = 0; i < pairs_.size() && 2 + 2 * i + 1 < fds.size(); ++i)
        for (int side = 0; side < 2; ++side) {
          if (!fds[2 + 2 * i + size_t(side)].revents) continue;
          int from = side ? pairs_[i].second : pairs_[i].first, to = side ? pairs_[i].first : pairs_[i].second;
          char buf[16384];
          ssize_t n = ::read(from, buf, sizeof buf);
          if (n <= 0 || ::send(to, buf, size_t(n), MSG_NOSIGNAL) != n) {
            gone.push_back(i);
            break;
          }
        }
      for (size_t k = gone.size(); k-- > 0;) {
        ::close(pairs_[gone[k]].first);
        ::close(pairs_[gone[k]].second);
        pairs_.erase(pairs_.begin() + long(gone[k]));
      }
    }
  }

  int upstream_, port_ = 0, listen_ = -1, wake_[2] = {-1, -1};
  std::atomic<bool> stop_{false}, down_{false};
  std::mutex m_;
  bool cutting_ = false;
  std::vector<std::pair<int, int>> pairs_;
  std::thread thread_;
};

int serverPort() {
  int port = 5432;
  if (PQconninfoOption* o = PQconninfoParse(testing::testServer(), nullptr)) {
    for (auto* p = o; p->keyword; ++p)
      if (std::string(p->keyword) == "port" && p->val) port = std::atoi(p->val);
    PQconninfoFree(o);
  }
  return port;
}

class ServerTest : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    a_.setName(path("A.qzl"));
    b_.setName(path("B.qzl"));
  }
  void closeFiles() override {
    a_.close();
    b_.close();
  }
  bool add(File& f, Item& buf, std::string_view name, int no) {
    buf = testing::item(name, no);
    return f.add();
  }
  Names all(File& f, Item& buf) {
    f.set("ByNo");
    return testing::names(f, buf, [&] { return f.next(); });
  }
  int64_t count(const std::string& table) {
    server::Stmt q("SELECT count(*) FROM " + server::quoteIdent(schema_) + "." + server::quoteIdent(table));
    server::Result r;
    return admin_->run(q, server::Params(), r) ? r.int64(0, 0) : -1;
  }
  Item ra_, rb_;
  File a_{itemLayout(), &ra_, Driver::Native};
  File b_{itemLayout(), &rb_, Driver::Native};
};
INSTANTIATE_TEST_SUITE_P(Stores, ServerTest, ::testing::Values(Store::Server), testing::storeName);

// The server goes away in the middle of a transaction: every operation
// after that reports the loss, the commit too; the server keeps none of the
// transaction; once it is back, opening works again.
TEST_P(ServerTest, ConnectionLostInTheMiddleOfATransaction) {
  Relay relay(serverPort());
  ASSERT_TRUE(server::use(conninfo(relay.port()))) << rt::errorDetail();
  for (File* f : {&a_, &b_}) {
    ASSERT_TRUE(f->create()) << f->errorDetail();
    ASSERT_TRUE(f->open(ReadWriteDenyNone)) << f->errorDetail();
  }
  ASSERT_TRUE(add(a_, ra_, "kept", 1));
  ASSERT_TRUE(beginTransaction({&a_, &b_}));
  ASSERT_TRUE(add(a_, ra_, "lost", 2));
  ASSERT_TRUE(add(b_, rb_, "lost", 2));

  relay.cut();
  relay.down(true);
  struct Case {
    const char* what;
    std::function<bool()> call;
  } cases[] = {{"add", [&] { return add(a_, ra_, "after", 3); }},
               {"get", [&] { ra_.No = 1; return a_.get("ByNo"); }},
               {"next", [&] { a_.set("ByNo"); return a_.next(); }},
               {"records", [&] { return a_.records() >= 0; }}};
  for (auto& c : cases) {
    EXPECT_FALSE(c.call()) << c.what;
    EXPECT_EQ(a_.errorCode(), err::FileSystemError) << c.what;
    EXPECT_EQ(a_.errorText(), "File System Error") << c.what;
    EXPECT_NE(a_.errorDetail().find("lost the connection to the server"), std::string::npos) << a_.errorDetail();
  }
  EXPECT_FALSE(commitTransaction());
  EXPECT_EQ(rt::errorCode(), err::FileSystemError);
  EXPECT_FALSE(inTransaction());
  a_.close();
  b_.close();
  EXPECT_FALSE(a_.open());  // still away
  EXPECT_EQ(a_.errorCode(), err::FileSystemError);

  relay.down(false);
  ASSERT_TRUE(a_.open(ReadWriteDenyNone)) << a_.errorDetail();
  ASSERT_TRUE(b_.open(ReadWriteDenyNone)) << b_.errorDetail();
  EXPECT_EQ(all(a_, ra_), (Names{"kept"}));
  EXPECT_EQ(b_.records(), 0);
  ASSERT_TRUE(beginTransaction({&a_, &b_})) << rt::errorDetail();
  ASSERT_TRUE(add(b_, rb_, "again", 2));
  ASSERT_TRUE(commitTransaction()) << rt::errorDetail();
  EXPECT_EQ(count("B"), 1);
}

// The name says where the server is and nothing else: a password in it is
// refused and never repeated; each failure leaves the program on its
// embedded store.
TEST_P(ServerTest, ServerNamesThatCannotBeUsed) {
  int closedPort;
  {
    Relay r(1);  // a port that was free a moment ago
    closedPort = std::stoi(r.port());
  }
  std::string empty = path("empty.pgpass");
  std::ofstream(empty).close();
  ::chmod(empty.c_str(), 0600);
  struct Case {
    std::string name;
    int code;
    bool noPasswordFile = false;
  } cases[] = {
      {"postgresql://mvek:s3cret-word@127.0.0.1:" + std::to_string(serverPort()) + "/mvek_test", err::AccessDenied},
      {"host=127.0.0.1 password=s3cret-word", err::AccessDenied},
      {"postgresql://[127.0.0.1", err::InvalidFileName},
      {"host=127.0.0.1 port=" + std::to_string(closedPort), err::FileSystemError},
      {testing::serverConninfo({{"options", "-c search_path=no_such_schema"}}), err::PathNotFound},
      {testing::serverConninfo({}), err::AccessDenied, true},
  };
  std::string passFile = std::getenv("PGPASSFILE") ? std::getenv("PGPASSFILE") : "";
  for (const auto& c : cases) {
    if (c.noPasswordFile) ::setenv("PGPASSFILE", empty.c_str(), 1);
    EXPECT_FALSE(server::use(c.name)) << c.name;
    if (c.noPasswordFile) ::setenv("PGPASSFILE", passFile.c_str(), 1);
    EXPECT_EQ(rt::errorCode(), c.code) << c.name << ": " << rt::errorDetail();
    EXPECT_EQ(rt::errorDetail().find("s3cret"), std::string::npos) << rt::errorDetail();
    EXPECT_FALSE(server::active());
  }
  // Back on the native files.
  ASSERT_TRUE(a_.create()) << a_.errorDetail();
  EXPECT_TRUE(std::filesystem::exists(path("A.qzl")));
}

// A table of the schema that is not one of ours is neither opened nor
// replaced; damage in one of ours is reported, not read as data.
TEST_P(ServerTest, TablesNotOursOrDamagedAreReportedAndLeftAsTheyAre) {
  ASSERT_TRUE(sql("CREATE TABLE \"OTHER\"(x int); INSERT INTO \"OTHER\" VALUES (1), (2)"));
  File other(itemLayout(), &ra_, Driver::Native, path("OTHER.qzl"));
  EXPECT_FALSE(other.open());
  EXPECT_EQ(other.errorCode(), err::InvalidDataFile) << other.errorDetail();
  EXPECT_FALSE(other.create());
  EXPECT_EQ(other.errorCode(), err::InvalidDataFile) << other.errorDetail();
  EXPECT_EQ(count("OTHER"), 2);

  ASSERT_TRUE(a_.create());
  ASSERT_TRUE(a_.open());
  ASSERT_TRUE(add(a_, ra_, "fine", 1));
  ASSERT_TRUE(add(a_, ra_, "torn", 2));
  // What any SQL tool sees: the record bytes as they are.
  server::Stmt q("SELECT data FROM " + server::quoteIdent(schema_) + ".\"A\" WHERE pos=1");
  server::Result r;
  ASSERT_TRUE(admin_->run(q, server::Params(), r));
  Item fine = testing::item("fine", 1);
  EXPECT_EQ(r.bytes(0, 0), std::string_view(reinterpret_cast<const char*>(&fine), sizeof fine));

  ASSERT_TRUE(sql("UPDATE \"A\" SET data='\\x0102'::bytea WHERE pos=2"));
  a_.set("ByNo");
  while (a_.next()) {
  }
  EXPECT_EQ(a_.errorCode(), err::InvalidDataFile);
  ra_.No = 1;
  EXPECT_TRUE(a_.get("ByNo"));  // the sound record reads as ever
  EXPECT_FALSE(a_.reget(2));
  EXPECT_EQ(a_.errorCode(), err::InvalidDataFile);
  a_.close();

  ASSERT_TRUE(sql("DROP TABLE \"A\""));  // its description stays
  EXPECT_FALSE(a_.open());
  EXPECT_EQ(a_.errorCode(), err::InvalidDataFile) << a_.errorDetail();
  File none(itemLayout(), &ra_, Driver::Native, path("NONE.qzl"));
  EXPECT_FALSE(none.open());
  EXPECT_EQ(none.errorCode(), err::FileNotFound);
}

// A name is a name, whatever it holds: quoted, never read as SQL.
TEST_P(ServerTest, FileNamesAreQuotedAndCheckedNeverSpliced) {
  ASSERT_TRUE(a_.create());
  File odd(itemLayout(), &rb_, Driver::Native, path("x\"; DROP TABLE \"A\"; --.qzl"));
  ASSERT_TRUE(odd.create()) << odd.errorDetail();
  ASSERT_TRUE(odd.open()) << odd.errorDetail();
  ASSERT_TRUE(add(odd, rb_, "'); DROP TABLE \"A\"; --", 1));
  rb_.No = 1;
  ASSERT_TRUE(odd.get("ByNo"));
  EXPECT_EQ(rb_.Name.str(), "'); DROP T");  // the field's ten characters
  EXPECT_EQ(count("A"), 0);                 // still there
  EXPECT_EQ(count("x\"; DROP TABLE \"A\"; --"), 1);

  struct Case {
    std::string name;
    int code;
  } cases[] = {{path("layout_files.qzl"), err::InvalidFileName},
               {path(std::string(60, 'N') + ".qzl"), err::InvalidFileName}};
  for (const auto& c : cases) {
    File f(itemLayout(), &rb_, Driver::Native, c.name);
    EXPECT_FALSE(f.create()) << c.name;
    EXPECT_EQ(f.errorCode(), c.code) << c.name << ": " << f.errorDetail();
  }
}

}  // namespace
}  // namespace rt
