// Round trips at scale against an in-memory model: files of one, two and
// four keys (segmented, duplicates, descending, without case, blank values
// left out) get their records added, changed at random and deleted at
// random; after each step every key order, both ways, and the record order
// must be the model's, and the file on disk must pass the strict structure
// checks. A second file takes the same changes held (File::holdChanges):
// until it is flushed its disk file stays sound, and once flushed it holds
// the very bytes of the file written change by change.
#include "runtime/files/btrieve/test_support.h"

#include "runtime/core/datetime.h"
#include "runtime/data/fields.h"
#include "runtime/files/keycodec.h"

#include <algorithm>
#include <map>
#include <random>
#include <unordered_map>

namespace rt::btrieve {
namespace {

#pragma pack(push, 1)
struct Row {
  Long Id;
  String<12> Name;
  Short Group;
  Decimal<4, 2> Amount;
  Date When;
  String<6> Code;
};
#pragma pack(pop)

Layout rowLayout(int keys) {
  LayoutBuilder<Row> b("Rows", "ROW");
  b.field("Id", &Row::Id)
      .field("Name", &Row::Name)
      .field("Group", &Row::Group)
      .field("Amount", &Row::Amount)
      .field("When", &Row::When)
      .field("Code", &Row::Code)
      .key("ById", {"Id"}, KeyUnique);
  if (keys == 2) b.key("ByName", {"Name"}, KeyDup | KeyNoCase);
  if (keys == 4) {
    b.key("ByGroupName", {"Group", "-Name"}, KeyDup | KeyNoCase)
        .key("ByAmount", {"-Amount", "When"}, KeyDup)
        .key("ByCode", {"Code"}, KeyUnique | KeyOptional);
  }
  return b.build();
}

// The positions of the live records, for picking one at random.
struct Positions {
  std::vector<int64_t> all;
  std::unordered_map<int64_t, size_t> at;
  void add(int64_t p) {
    at[p] = all.size();
    all.push_back(p);
  }
  void remove(int64_t p) {
    size_t i = at.at(p);
    at[all.back()] = i;
    all[i] = all.back();
    all.pop_back();
    at.erase(p);
  }
};

struct Model {
  struct Entry {
    Row row;
    std::vector<uint64_t> seq;       // per key: when the record took its value
    std::vector<std::string> order;  // per key: the runtime's encoding of the value; "" when left out
  };
  std::map<int64_t, Entry> live;  // by position
  uint64_t counter = 0;
};

class BtrieveRoundTrip : public rt::testing::ScratchDir, public ::testing::WithParamInterface<std::pair<int, int>> {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    layout_ = rowLayout(GetParam().first);
    file_ = std::make_unique<File>(layout_, &buf_, Driver::Btrieve, path("ROWS.DAT"));
    ASSERT_TRUE(file_->create()) << file_->errorDetail();
    ASSERT_TRUE(file_->open(ReadWriteDenyWrite)) << file_->errorDetail();
    held_ = std::make_unique<File>(layout_, &heldBuf_, Driver::Btrieve, path("HELD.DAT"));
    ASSERT_TRUE(held_->holdChanges() && held_->create() && held_->open(ReadWriteDenyWrite)) << held_->errorDetail();
  }

  Row randomRow() {
    static const char* names[] = {"smith", "SMITH", "Jones", "jones", "Brown", "Taylor", "wilson", "Davies",
                                  "Evans", "Thomas", "Roberts", "Walker", "Wright", "Robinson", "Thompson", "White"};
    Row r;
    r.Id = ++nextId_;
    std::string name = names[rng_() % 16];
    if (rng_() % 4 == 0) name += std::to_string(rng_() % 100);
    r.Name = name;
    r.Group = int64_t(rng_() % 13) - 6;
    bcd::encodeInt(r.Amount.b, 4, int64_t(rng_() % 2001) - 1000);  // hundredths: two places
    r.When = toDateField(dayNumber(1990 + int(rng_() % 40), 1 + int(rng_() % 12), 1 + int(rng_() % 28)));
    if (rng_() % 5 == 0) r.Code = "C" + std::to_string(++nextCode_);
    return r;
  }

  std::string encoded(size_t k, const Row& r) {
    std::string e;
    encodeKey(layout_, layout_.keys[k], &r, e);
    return e;
  }
  void encodeAll(Model::Entry& e) {
    e.order.resize(layout_.keys.size());
    for (size_t k = 0; k < layout_.keys.size(); ++k) {
      const KeyDesc& key = layout_.keys[k];
      e.order[k] = key.optional() && keyBlank(layout_, key, &e.row) ? std::string() : encoded(k, e.row);
    }
  }

  void add(const Row& r) {
    buf_ = r;
    ASSERT_TRUE(file_->add()) << file_->errorDetail();
    heldBuf_ = r;
    ASSERT_TRUE(held_->add()) << held_->errorDetail();
    ASSERT_EQ(held_->position(), file_->position());
    auto& e = model_.live[file_->position()];
    slots_.add(file_->position());
    e.row = r;
    e.seq.assign(layout_.keys.size(), ++model_.counter);
    encodeAll(e);
  }

  void update(int64_t pos, Row r) {
    ASSERT_TRUE(file_->reget(pos)) << file_->errorDetail();
    auto& e = model_.live.at(pos);
    ASSERT_EQ(std::memcmp(&buf_, &e.row, sizeof(Row)), 0);
    // Keys change with the record's new value; a duplicate takes its place
    // at the end of its new value's records.
    ++model_.counter;
    const std::vector<std::string> before = e.order;
    e.row = r;
    encodeAll(e);
    for (size_t k = 0; k < layout_.keys.size(); ++k)
      if (e.order[k] != before[k]) e.seq[k] = model_.counter;
    buf_ = r;
    ASSERT_TRUE(file_->put()) << file_->errorDetail();
    ASSERT_TRUE(held_->reget(pos)) << held_->errorDetail();
    heldBuf_ = r;
    ASSERT_TRUE(held_->put()) << held_->errorDetail();
  }

  void remove(int64_t pos) {
    ASSERT_TRUE(file_->reget(pos)) << file_->errorDetail();
    ASSERT_TRUE(file_->del()) << file_->errorDetail();
    ASSERT_TRUE(held_->reget(pos) && held_->del()) << held_->errorDetail();
    model_.live.erase(pos);
    slots_.remove(pos);
  }

  int64_t randomPosition() { return slots_.all[rng_() % slots_.all.size()]; }

  // A random change: a new name, group, amount or date, sometimes a new
  // identifier or code.
  Row changed(Row r) {
    Row n = randomRow();
    switch (rng_() % 5) {
      case 0: r.Name = n.Name; break;
      case 1: r.Group = n.Group; break;
      case 2: r.Amount = n.Amount; break;
      case 3: r.When = n.When; break;
      default: r.Id = n.Id, r.Code = n.Code;
    }
    return r;
  }

  void verify(const char* step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(file_->records(), int64_t(model_.live.size()));
    // Record order: every live record once, by position.
    std::vector<int64_t> got;
    ASSERT_TRUE(file_->setRecordOrder());
    while (file_->next()) {
      got.push_back(file_->position());
      auto it = model_.live.find(file_->position());
      ASSERT_NE(it, model_.live.end()) << "no such record in the model";
      ASSERT_EQ(std::memcmp(&buf_, &it->second.row, sizeof(Row)), 0);
    }
    std::vector<int64_t> want;
    for (const auto& [pos, e] : model_.live) want.push_back(pos);
    ASSERT_EQ(got, want);
    // Every key order, forwards and backwards.
    for (size_t k = 0; k < layout_.keys.size(); ++k) {
      SCOPED_TRACE(layout_.keys[k].name);
      std::vector<const std::pair<const int64_t, Model::Entry>*> order;
      for (const auto& live : model_.live)
        if (!live.second.order[k].empty()) order.push_back(&live);
      std::sort(order.begin(), order.end(), [k](auto* a, auto* b) {
        int c = a->second.order[k].compare(b->second.order[k]);
        return c ? c < 0 : a->second.seq[k] < b->second.seq[k];
      });
      want.clear();
      for (auto* o : order) want.push_back(o->first);
      got.clear();
      ASSERT_TRUE(file_->set(int(k)));
      while (file_->next()) got.push_back(file_->position());
      ASSERT_EQ(got, want);
      // From a record taken by its position (as a browse does), the
      // neighbours in this key's order, also right after reading another key.
      ASSERT_TRUE(file_->set(int(k)));
      for (size_t i = 0; i < want.size(); i += std::max<size_t>(1, want.size() / 20)) {
        ASSERT_TRUE(file_->reget(want[i]));
        if (i + 1 < want.size()) {
          ASSERT_TRUE(file_->next());
          EXPECT_EQ(file_->position(), want[i + 1]);
        } else {
          EXPECT_FALSE(file_->next());
        }
        ASSERT_TRUE(file_->reget(want[i]));
        if (i > 0) {
          ASSERT_TRUE(file_->previous());
          EXPECT_EQ(file_->position(), want[i - 1]);
        } else {
          EXPECT_FALSE(file_->previous());
        }
      }
      got.clear();
      ASSERT_TRUE(file_->set(int(k)));
      while (file_->previous()) got.push_back(file_->position());
      std::reverse(want.begin(), want.end());
      ASSERT_EQ(got, want);
      // get: the first record of the value; a few spread over the file.
      for (size_t i = 0; i < order.size(); i += std::max<size_t>(1, order.size() / 50)) {
        const std::string& value = order[i]->second.order[k];
        size_t first = i;
        while (first > 0 && order[first - 1]->second.order[k] == value) --first;
        buf_ = order[i]->second.row;
        ASSERT_TRUE(file_->get(int(k)));
        EXPECT_EQ(file_->position(), order[first]->first);
      }
    }
    Status s = testing::checkOnDisk(path("ROWS.DAT"));
    EXPECT_TRUE(s.ok()) << s.detail;
    s = testing::checkOnDisk(path("HELD.DAT"));
    EXPECT_TRUE(s.ok()) << "held, before the flush: " << s.detail;
    ASSERT_TRUE(held_->flush()) << held_->errorDetail();
    EXPECT_TRUE(rt::testing::readAll(path("HELD.DAT")) == rt::testing::readAll(path("ROWS.DAT")))
        << "the held changes, once written, differ from the same changes written one by one";
  }

  testing::UseEngine engine_;
  Layout layout_;
  Row buf_, heldBuf_;
  std::unique_ptr<File> file_, held_;
  Model model_;
  Positions slots_;
  std::mt19937 rng_{20240601};
  int nextId_ = 0, nextCode_ = 0;
};

TEST_P(BtrieveRoundTrip, AddChangeDeleteAgainstTheModel) {
  const int n = GetParam().second;
  for (int i = 0; i < n; ++i) add(randomRow());
  verify("written");
  for (int i = 0; i < n / 4 + 1; ++i) {
    int64_t pos = randomPosition();
    update(pos, changed(model_.live.at(pos).row));
  }
  verify("changed at random");
  for (int i = 0; i < n / 3 + 1 && !model_.live.empty(); ++i) remove(randomPosition());
  verify("deleted at random");
  for (int i = 0; i < n / 4 + 1; ++i) add(randomRow());
  verify("added again into deleted slots");
  while (model_.live.size() > 3) remove(randomPosition());
  verify("all but three deleted");
  for (int i = 0; i < 20; ++i) add(randomRow());
  verify("added into free pages");
}

// 100,000 records take up to a minute under the sanitizers; each key count
// is a test of its own so that the three run side by side.
std::vector<std::pair<int, int>> sizes() {
  std::vector<std::pair<int, int>> v;
  for (int n : {10, 1000, 100000})
    for (int keys : {1, 2, 4}) v.emplace_back(keys, n);
  return v;
}

INSTANTIATE_TEST_SUITE_P(Sizes, BtrieveRoundTrip, ::testing::ValuesIn(sizes()),
                         [](const auto& info) {
                           return "Keys" + std::to_string(info.param.first) + "_Records" +
                                  std::to_string(info.param.second);
                         });

}  // namespace
}  // namespace rt::btrieve
