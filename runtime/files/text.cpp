// The text drivers: ASCII (one record per line) and BASIC (comma-separated
// values, one column per field).
//
// Reading accepts lines ended by CR LF, by LF alone or by CR alone, and a
// last line without an end; a UTF-8 byte-order mark at the start of the
// file is not part of the first line. Writing ends every line with CR LF. An ASCII record is the
// line's text, blank padded; a line longer than the record is cut to the
// record's size and the rest of it skipped (the next read starts at the next
// line), so one line is always one record; a line of any length is read
// through without being held, only the record's worth of it is kept (a BASIC
// column likewise keeps what its field can hold). An ASCII line is written without
// the record's trailing blanks.
//
// BASIC writes and reads records in the CSV form of runtime/data/csv.h
// (text quoted, quotes doubled; numbers plain; dates as day numbers, times
// as clock values); a quoted column may hold commas and line ends. Missing
// columns leave their fields cleared.
//
// The position of a line is its byte offset in the file plus 1. Lines are
// added at the end of the file; writes are buffered and reach the disk when
// the buffer fills, before any read of the same file, and at close. An
// ASCII file also takes whole lines already made (addLines): a page or more
// of them goes to the disk as it is, without passing through the record.

#include "runtime/data/csv.h"
#include "runtime/files/disk.h"
#include "runtime/files/driver.h"
#include "runtime/files/sharing.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace rt {

namespace {

constexpr size_t kChunk = 64 * 1024;
// Lines added whole (addLines) go straight to the disk from a page on, when
// nothing waits before them: copying them into the buffer would gain nothing.
constexpr size_t kDirect = 4 * 1024;

class TextFile final : public DriverFile {
 public:
  TextFile(File& f, share::Lock lock, bool csv, int64_t end)
      : DriverFile(f), lock_(std::move(lock)), csv_(csv), end_(end) {}
  ~TextFile() override { close(); }

  bool close() override {
    if (!lock_.held()) return true;
    bool ok = flush();
    lock_.release();
    return ok;
  }

  bool setRecordOrder(int64_t position) override {
    if (!flush()) return false;
    readPos_ = position ? position - 1 : 0;
    return true;
  }

  bool next() override {
    if (!flush()) return false;
    return readAt(readPos_);
  }

  bool reget(int64_t position) override {
    if (!flush()) return false;
    return readAt(position - 1);
  }

  int64_t records() override {
    if (!flush()) return -1;
    int64_t n = 0, at = pastMark(0);
    for (;;) {
      int r = scanLine(at, [](const char*, size_t) {});
      if (r < 0) return -1;
      if (r == 0) return n;
      ++n;
    }
  }

  bool addLines(std::string_view lines) override {
    if (csv_) return unsupported();
    if (lines.empty()) return true;
    if (lines.size() < 2 || lines.substr(lines.size() - 2) != "\r\n")
      return fail(err::NotSupported, file_.name() + ": lines added must end with CR LF");
    const int64_t at = end_ + int64_t(pending_.size());
    const size_t last = lines.rfind('\n', lines.size() - 3);
    setCurrent(at + int64_t(last == std::string_view::npos ? 0 : last + 1) + 1);
    if (pending_.empty() && lines.size() >= kDirect) return writeOut(lines);
    pending_.append(lines);
    if (pending_.size() >= kChunk) return flush();
    return true;
  }

  bool add() override {
    // Room for a whole chunk at the first line written, rather than growing
    // into it line by line.
    if (pending_.capacity() < kChunk) pending_.reserve(kChunk + 1024);
    int64_t pos = end_ + int64_t(pending_.size());
    if (csv_) csv::appendRecord(pending_, layout(), rec());
    else appendLine();
    pending_ += "\r\n";
    setCurrent(pos + 1);
    if (pending_.size() >= kChunk) return flush();
    return true;
  }

 private:
  void appendLine() {
    std::string_view r(reinterpret_cast<const char*>(rec()), layout().size);
    pending_ += trimRight(r);
  }

  bool flush() {
    const bool ok = writeOut(pending_);
    pending_.clear();
    return ok;
  }

  // Writes the bytes at the end of the file.
  bool writeOut(std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t w = ::pwrite(lock_.fd(), bytes.data() + done, bytes.size() - done, off_t(end_ + int64_t(done)));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        int e = w < 0 ? errno : ENOSPC;
        // The lines that reached the file stay; the rest is reported.
        end_ += int64_t(done);
        return fail(share::codeOfErrno(e, file_.name()), file_.name() + ": " + std::strerror(e));
      }
      done += size_t(w);
    }
    end_ += int64_t(bytes.size());
    return true;
  }

  // The bytes cached from `at` on: a pointer and their count (0 at the end
  // of the file); nullptr on a read error.
  const char* span(int64_t at, size_t& n) {
    if (at < chunkStart_ || at >= chunkStart_ + int64_t(chunk_.size())) {
      chunk_.resize(kChunk);
      ssize_t r;
      do r = ::pread(lock_.fd(), chunk_.data(), kChunk, off_t(at));
      while (r < 0 && errno == EINTR);
      if (r < 0) {
        chunk_.clear();
        fail(share::codeOfErrno(errno, file_.name()), file_.name() + ": " + std::strerror(errno));
        return nullptr;
      }
      chunk_.resize(size_t(r));
      chunkStart_ = at;
    }
    n = chunk_.size() - size_t(at - chunkStart_);
    return chunk_.data() + (at - chunkStart_);
  }

  // The byte at `at`, -1 at the end of the file, -2 on error.
  int byteAt(int64_t at) {
    size_t n = 0;
    const char* p = span(at, n);
    if (!p) return -2;
    return n ? static_cast<unsigned char>(*p) : -1;
  }

  // Where the next byte that can end a line (or, CSV, open or close a
  // quote) stands in p[0..n); n when there is none.
  size_t nextStop(const char* p, size_t n) const {
    size_t stop = n;
    for (char c : {'\n', '\r', '"'}) {
      if (c == '"' && !csv_) break;
      if (const void* q = std::memchr(p, c, stop)) stop = size_t(static_cast<const char*>(q) - p);
    }
    return stop;
  }

  // Scans one line (CSV: one record, whose quoted columns may span line
  // ends) from `at`, handing its bytes to take(p, n) in pieces without the
  // line end, and advances at past it. Nothing of the line is kept here, so
  // a line of any length costs only what `take` keeps. 1: a line, 0: end of
  // file, -1: error.
  template <class Take>
  int scanLine(int64_t& at, Take&& take) {
    bool quoted = false, any = false;
    for (;;) {
      size_t n = 0;
      const char* p = span(at, n);
      if (!p) return -1;
      if (n == 0) return any ? 1 : 0;
      any = true;
      size_t i = nextStop(p, n);
      if (i > 0) take(p, i);
      at += int64_t(i);
      if (i == n) continue;
      char c = p[i];
      ++at;
      if (c == '"') quoted = !quoted;
      if (c == '"' || quoted) {
        take(p + i, 1);
        continue;
      }
      if (c == '\r') {
        int after = byteAt(at);
        if (after == -2) return -1;
        if (after == '\n') ++at;
      }
      return 1;
    }
  }

  // Past a UTF-8 byte-order mark when `at` is the start of the file.
  int64_t pastMark(int64_t at) {
    if (at != 0) return at;
    static constexpr int kMark[] = {0xEF, 0xBB, 0xBF};
    for (int i = 0; i < 3; ++i)
      if (byteAt(i) != kMark[i]) return 0;
    return 3;
  }

  bool readAt(int64_t at) {
    if (at < 0) return fail(err::RecordNotAvailable);
    at = pastMark(at);
    int64_t start = at;
    int r;
    if (csv_) {
      csv::Reader columns(layout());
      r = scanLine(at, [&](const char* p, size_t n) { columns.feed({p, n}); });
      if (r > 0 && !storeCsv(columns.finish())) return false;
    } else {
      // A line longer than the record is cut: only the record's worth is kept.
      const size_t size = layout().size;
      size_t kept = 0;
      r = scanLine(at, [&](const char* p, size_t n) {
        size_t k = std::min(n, size - kept);
        std::memcpy(rec() + kept, p, k);
        kept += k;
      });
      if (r > 0) std::memset(rec() + kept, ' ', size - kept);
    }
    if (r < 0) return false;
    if (r == 0) return fail(err::RecordNotAvailable, "end of file");
    readPos_ = at;
    setCurrent(start + 1);
    return true;
  }

  bool storeCsv(const std::vector<std::string>& columns) {
    file_.clear();
    std::string fault = csv::store(layout(), rec(), columns);
    return fault.empty() || fail(err::InvalidDataFile, fault);
  }

  share::Lock lock_;
  bool csv_;
  int64_t end_;  // file size as written by us
  int64_t readPos_ = 0;
  std::string pending_;
  std::string chunk_;
  int64_t chunkStart_ = 0;
};

class TextEngine final : public Engine {
 public:
  explicit TextEngine(bool csv) : csv_(csv) {}

  bool create(File& f, const std::string& path) override { return disk::createEmpty(f, path); }

  std::unique_ptr<DriverFile> open(File& f, const std::string& path, int mode) override {
    share::Lock lock;
    struct stat st {};
    if (!disk::open(f, path, mode, lock, st)) return nullptr;
    return std::make_unique<TextFile>(f, std::move(lock), csv_, int64_t(st.st_size));
  }

  std::unique_ptr<DriverFile> createAndOpen(File& f, const std::string& path, int mode, bool& created) override {
    share::Lock lock;
    struct stat st {};
    if (!disk::createOpen(f, path, mode, lock, st, created)) return nullptr;
    return std::make_unique<TextFile>(f, std::move(lock), csv_, int64_t(st.st_size));
  }

 private:
  bool csv_;
};

}  // namespace

Engine& asciiEngine() {
  static auto* e = new TextEngine(false);
  return *e;
}

Engine& basicEngine() {
  static auto* e = new TextEngine(true);
  return *e;
}

}  // namespace rt
