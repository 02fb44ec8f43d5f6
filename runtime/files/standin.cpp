// The BTRIEVE driver's stand-in engine. No such engine exists on this
// platform, so files of that driver are kept the simplest faithful way: the
// file is the records, one after the other, each byte for byte in its
// layout, nothing else. The layout's keys are enforced (a second record with
// the value of a unique key fails with err::DuplicateKey) and kept in
// memory, rebuilt when the file is read.
//
// A record's position is its number in the file, from 1. Deleting a record
// moves the ones after it down, so positions hold until the next delete.
// The records of a file are shared by every File of this process that has it
// open; a change made by another process is read again when the file's size
// or time stamp moved. An open that denies writing to others checks that
// once: nobody else can change the file while it is open. Transactions are
// not offered.
#include "runtime/files/disk.h"
#include "runtime/files/driver.h"
#include "runtime/files/keycodec.h"
#include "runtime/files/read_place.h"
#include "runtime/files/sharing.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace rt {

namespace {

using Index = std::set<std::pair<std::string, int64_t>>;

struct Stamp {
  off_t size = -1;
  struct timespec mtime {};
  bool operator==(const Stamp& o) const {
    return size == o.size && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
  }
};

// The records of one disk file in this process.
struct Table {
  std::pair<dev_t, ino_t> id;
  int users = 0;
  uint32_t size = 0;
  std::string data;
  std::vector<Index> keys;
  Stamp stamp;
  uint64_t changes = 0;

  int64_t count() const { return size ? int64_t(data.size() / size) : 0; }
  const uint8_t* at(int64_t pos) const { return reinterpret_cast<const uint8_t*>(data.data()) + (pos - 1) * size; }
};

std::map<std::pair<dev_t, ino_t>, Table*>& tables() {
  static auto* m = new std::map<std::pair<dev_t, ino_t>, Table*>;  // outlives Files closed at exit
  return *m;
}

bool stampOf(int fd, Stamp& s) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  s.size = st.st_size;
  s.mtime = st.st_mtim;
  return true;
}

class StandinFile final : public DriverFile {
 public:
  // With `alone`, no other process may write the file while this one has
  // it open (the open mode denies writing to others).
  StandinFile(File& f, share::Lock lock, Table* t, bool alone)
      : DriverFile(f), lock_(std::move(lock)), t_(t), alone_(alone) {}
  ~StandinFile() override { close(); }

  static bool load(Table& t, const Layout& l, int fd, std::string& detail) {
    Stamp s;
    if (!stampOf(fd, s)) return detail = std::strerror(errno), false;
    if (s.size % l.size != 0) {
      detail = "size " + std::to_string(s.size) + " is not a multiple of the record size " + std::to_string(l.size);
      return false;
    }
    std::string data(size_t(s.size), '\0');
    size_t done = 0;
    while (done < data.size()) {
      ssize_t r = ::pread(fd, data.data() + done, data.size() - done, off_t(done));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return detail = "short read", false;
      done += size_t(r);
    }
    t.size = l.size;
    t.data = std::move(data);
    t.stamp = s;
    reindex(t, l);
    ++t.changes;
    return true;
  }

  bool close() override {
    if (!t_) return true;
    lock_.release();
    if (--t_->users == 0) {
      tables().erase(t_->id);
      delete t_;
    }
    t_ = nullptr;
    return true;
  }

  bool set(int key, bool atBuffer) override {
    if (!fresh()) return false;
    place_.setKey(layout(), key, atBuffer, rec());
    return true;
  }

  bool setRecordOrder(int64_t position) override {
    if (!fresh()) return false;
    place_.setRecordOrder(position);
    return true;
  }

  bool next() override { return step(true); }
  bool previous() override { return step(false); }

  bool get(int key) override {
    if (!fresh()) return false;
    const KeyDesc& k = layout().keys[size_t(key)];
    if (k.optional() && keyBlank(layout(), k, rec())) return fail(err::RecordNotFound, "blank value");
    std::string v;
    encodeKey(layout(), k, rec(), v);
    const Index& ix = t_->keys[size_t(key)];
    auto it = ix.lower_bound({v, 0});
    if (it == ix.end() || it->first != v) return fail(err::RecordNotFound);
    int64_t pos = it->second;
    place_.foundKey(key, std::move(v));
    take(pos);
    return true;
  }

  bool reget(int64_t position) override {
    if (!fresh()) return false;
    if (position > t_->count()) return fail(err::RecordNotFound, "no record at position " + std::to_string(position));
    take(position);
    place_.rekey(layout(), rec());
    return true;
  }

  int64_t records() override { return fresh() ? t_->count() : -1; }

  bool add() override {
    if (!fresh()) return false;
    int64_t pos = t_->count() + 1;
    encodeBuffer();
    if (!unique(0)) return false;
    if (!write(rec(), (pos - 1) * t_->size, t_->size)) return false;
    t_->data.append(reinterpret_cast<const char*>(rec()), t_->size);
    index(pos, true);
    changed();
    setCurrent(pos);
    return true;
  }

  bool put() override {
    if (!fresh()) return false;
    int64_t pos = current();
    if (pos > t_->count()) return fail(err::RecordNotAvailable, "the record was deleted");
    encodeBuffer();
    if (!unique(pos)) return false;
    if (!write(rec(), (pos - 1) * t_->size, t_->size)) return false;
    index(pos, false);
    std::memcpy(t_->data.data() + (pos - 1) * t_->size, rec(), t_->size);
    index(pos, true);
    changed();
    return true;
  }

  bool del() override {
    if (!fresh()) return false;
    int64_t pos = current();
    if (pos > t_->count()) return fail(err::RecordNotAvailable, "the record was deleted");
    size_t from = size_t(pos - 1) * t_->size;
    std::string rest = t_->data.substr(from + t_->size);
    if (!write(rest.data(), int64_t(from), rest.size())) return false;
    if (::ftruncate(lock_.fd(), off_t(t_->data.size() - t_->size)) != 0)
      return fail(share::codeOfErrno(errno, file_.name()), file_.name());
    t_->data.erase(from, t_->size);
    reindex(*t_, layout());
    changed();
    setCurrent(0);
    // The records after it moved down by one; so does the reading place.
    if (place_.anchorPos >= pos) --place_.anchorPos;
    return true;
  }

  bool duplicateExists(int key) override {
    if (!fresh()) return false;
    encodeBuffer();
    return clashes(key, current());
  }

 private:
  static void reindex(Table& t, const Layout& l) {
    t.keys.assign(l.keys.size(), Index{});
    std::string v;
    for (int64_t p = 1; p <= t.count(); ++p)
      for (size_t k = 0; k < l.keys.size(); ++k) {
        if (l.keys[k].optional() && keyBlank(l, l.keys[k], t.at(p))) continue;
        encodeKey(l, l.keys[k], t.at(p), v);
        t.keys[k].emplace(v, p);
      }
  }

  // Rereads the file when another process changed it. Once checked, a file
  // nobody else may write stays as this process left it.
  bool fresh() {
    if (alone_ && checked_) return true;
    checked_ = true;
    Stamp s;
    if (!stampOf(lock_.fd(), s)) return fail(err::FileSystemError, file_.name());
    if (s == t_->stamp) return true;
    std::string detail;
    if (!load(*t_, layout(), lock_.fd(), detail)) return fail(err::InvalidDataFile, file_.name() + ": " + detail);
    return true;
  }

  // Takes the file's new time stamp as this process's own, so that the next
  // check does not read the whole file again. An open that checks no more
  // leaves it: another open of the file in this process then reads it once.
  void changed() {
    ++t_->changes;
    if (!alone_) stampOf(lock_.fd(), t_->stamp);
  }

  // Writes n bytes at `at`. On failure the bytes already written are put
  // back (or cut off past the old end), so the file stays as it was.
  bool write(const void* p, int64_t at, size_t n) {
    size_t done = 0;
    while (done < n) {
      ssize_t w = ::pwrite(lock_.fd(), static_cast<const char*>(p) + done, n - done, off_t(at + int64_t(done)));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        int e = w < 0 ? errno : ENOSPC;
        size_t old = t_->data.size();
        bool restored = true;
        if (size_t(at) < old) {
          size_t back = std::min(done, old - size_t(at));
          restored = ::pwrite(lock_.fd(), t_->data.data() + at, back, off_t(at)) == ssize_t(back);
        }
        if (size_t(at) + done > old) restored = ::ftruncate(lock_.fd(), off_t(old)) == 0 && restored;
        // The file is as the table holds it again: its new time stamp is
        // ours, so the next operation does not read the whole file again.
        if (restored) stampOf(lock_.fd(), t_->stamp);
        return fail(share::codeOfErrno(e, file_.name()), file_.name() + ": " + std::strerror(e));
      }
      done += size_t(w);
    }
    return true;
  }

  // The buffer's value of each key, encoded once for the checks and the
  // indexes of one change; false for a blank value of an optional key,
  // which the key leaves out.
  void encodeBuffer() {
    const Layout& l = layout();
    values_.resize(l.keys.size());
    present_.resize(l.keys.size());
    for (size_t k = 0; k < l.keys.size(); ++k) {
      present_[k] = !(l.keys[k].optional() && keyBlank(l, l.keys[k], rec()));
      if (present_[k]) encodeKey(l, l.keys[k], rec(), values_[k]);
    }
  }

  // Enters the buffer's values (encodeBuffer) at pos, or removes the stored
  // record at pos, in the key indexes. Records mostly come in key order (a
  // file written from a sorted list): an entry past the last goes straight
  // to the end.
  void index(int64_t pos, bool insert) {
    const Layout& l = layout();
    std::string v;
    for (size_t k = 0; k < l.keys.size(); ++k) {
      Index& ix = t_->keys[k];
      if (insert) {
        if (!present_[k]) continue;
        std::pair<std::string, int64_t> entry(values_[k], pos);
        if (ix.empty() || *ix.rbegin() < entry) ix.emplace_hint(ix.end(), std::move(entry));
        else ix.insert(std::move(entry));
        continue;
      }
      if (l.keys[k].optional() && keyBlank(l, l.keys[k], t_->at(pos))) continue;
      encodeKey(l, l.keys[k], t_->at(pos), v);
      ix.erase({v, pos});
    }
  }

  // Another record than `self` has the buffer's value of key k
  // (encodeBuffer).
  bool clashes(int k, int64_t self) {
    if (!present_[size_t(k)]) return false;
    const std::string& v = values_[size_t(k)];
    const Index& ix = t_->keys[size_t(k)];
    if (ix.empty() || ix.rbegin()->first < v) return false;  // above every value held
    for (auto it = ix.lower_bound({v, 0}); it != ix.end() && it->first == v; ++it)
      if (it->second != self) return true;
    return false;
  }

  bool unique(int64_t self) {
    for (size_t k = 0; k < layout().keys.size(); ++k)
      if (layout().keys[k].unique() && clashes(int(k), self)) {
        setFailedKey(int(k));
        return fail(err::DuplicateKey, layout().keys[k].name);
      }
    return true;
  }

  void take(int64_t pos) {
    std::memcpy(rec(), t_->at(pos), t_->size);
    setCurrent(pos);
    place_.readAt(pos);
  }

  bool step(bool forward) {
    if (!fresh()) return false;
    using At = ReadPlace::At;
    ReadPlace& p = place_;
    int64_t pos = 0;
    if (!p.keyOrder) {
      int64_t n = t_->count();
      if (p.at == At::Start) pos = forward ? 1 : n;
      else if (p.at == At::Value) pos = forward ? p.anchorPos : p.anchorPos - 1;
      else pos = forward ? p.anchorPos + 1 : p.anchorPos - 1;
      if (pos < 1 || pos > n) return fail(err::RecordNotAvailable, "end of file");
    } else {
      const Index& ix = t_->keys[size_t(p.key)];
      Index::const_iterator it;
      if (forward) {
        if (p.at == At::Start) it = ix.begin();
        else if (p.at == At::Value) it = ix.lower_bound({p.anchorKey, 0});
        else it = ix.upper_bound({p.anchorKey, p.anchorPos});
      } else {
        if (p.at == At::Start) it = ix.end();
        else if (p.at == At::Value) it = ix.lower_bound({p.anchorKey, INT64_MAX});
        else it = ix.lower_bound({p.anchorKey, p.anchorPos});
        if (it == ix.begin()) it = ix.end();
        else --it;
      }
      if (it == ix.end()) return fail(err::RecordNotAvailable, "end of file");
      p.anchorKey = it->first;
      pos = it->second;
    }
    take(pos);
    return true;
  }

  share::Lock lock_;
  Table* t_;
  ReadPlace place_;
  bool alone_, checked_ = false;
  std::vector<std::string> values_;
  std::vector<bool> present_;
};

class StandinEngine final : public Engine {
 public:
  bool create(File& f, const std::string& path) override { return disk::createEmpty(f, path); }

  std::unique_ptr<DriverFile> open(File& f, const std::string& path, int mode) override {
    share::Lock lock;
    struct stat st {};
    if (!disk::open(f, path, mode, lock, st)) return nullptr;
    std::string detail;
    auto id = std::make_pair(st.st_dev, st.st_ino);
    Table*& t = tables()[id];
    if (!t) {
      auto* fresh = new Table;
      fresh->id = id;
      if (!StandinFile::load(*fresh, f.layout(), lock.fd(), detail)) {
        delete fresh;
        tables().erase(id);
        return f.fail(err::InvalidDataFile, path + ": " + detail), nullptr;
      }
      t = fresh;
    } else if (t->size != f.layout().size) {
      return f.fail(err::InvalidRecordDeclaration, path + ": open with another record size"), nullptr;
    }
    ++t->users;
    const int sharing = mode & 0xF0;
    const bool alone = sharing == 0 || sharing == 0x10 || sharing == 0x20;
    return std::make_unique<StandinFile>(f, std::move(lock), t, alone);
  }
};

}  // namespace

Engine& btrieveStandinEngine() {
  static auto* e = new StandinEngine;
  return *e;
}

}  // namespace rt
