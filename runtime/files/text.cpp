// The text drivers: ASCII (one record per line) and BASIC (comma-separated
// values, one column per field).
//
// Reading accepts lines ended by CR LF, by LF alone or by CR alone, and a
// last line without an end; a UTF-8 byte-order mark at the start of the
// file is not part of the first line. Writing ends every line with CR LF. An ASCII record is the
// line's text, blank padded; a line longer than the record is cut to the
// record's size and the rest of it skipped (the next read starts at the next
// line), so one line is always one record. An ASCII line is written without
// the record's trailing blanks.
//
// BASIC writes text quoted, with embedded quotes doubled and trailing blanks
// cut, and numbers in plain decimal form (dates as day numbers, times as
// clock values). Reading takes quoted or bare columns; a quoted column may
// hold commas and line ends. Missing columns leave their fields cleared.
//
// The position of a line is its byte offset in the file plus 1. Lines are
// added at the end of the file; writes are buffered and reach the disk when
// the buffer fills, before any read of the same file, and at close.
#include "runtime/files/disk.h"
#include "runtime/files/driver.h"
#include "runtime/files/sharing.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rt {

namespace {

constexpr size_t kChunk = 64 * 1024;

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
    int64_t n = 0, at = 0;
    std::string line;
    for (;;) {
      int r = readLine(at, line);
      if (r < 0) return -1;
      if (r == 0) return n;
      ++n;
    }
  }

  bool add() override {
    int64_t pos = end_ + int64_t(pending_.size());
    if (csv_) appendCsv();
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

  void appendCsv() {
    const Layout& l = layout();
    for (size_t i = 0; i < l.fields.size(); ++i) {
      const FieldDesc& f = l.fields[i];
      if (i) pending_ += ',';
      if (f.type == FieldType::String || f.type == FieldType::Group) {
        pending_ += '"';
        for (char c : fieldText(l, f, rec())) {
          if (c == '"') pending_ += '"';
          pending_ += c;
        }
        pending_ += '"';
      } else {
        pending_ += fieldNumber(l, f, rec()).str(f.places);
      }
    }
  }

  bool flush() {
    size_t done = 0;
    while (done < pending_.size()) {
      ssize_t w = ::pwrite(lock_.fd(), pending_.data() + done, pending_.size() - done, off_t(end_ + int64_t(done)));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        int e = w < 0 ? errno : ENOSPC;
        // The lines that reached the file stay; the rest is reported.
        end_ += int64_t(done);
        pending_.clear();
        return fail(share::codeOfErrno(e, file_.name()), file_.name() + ": " + std::strerror(e));
      }
      done += size_t(w);
    }
    end_ += int64_t(pending_.size());
    pending_.clear();
    return true;
  }

  // Reads bytes at `at` through a chunk cache. Returns the byte or -1 at
  // the end of the file, -2 on error.
  int byteAt(int64_t at) {
    if (at < chunkStart_ || at >= chunkStart_ + int64_t(chunk_.size())) {
      chunk_.resize(kChunk);
      ssize_t r;
      do r = ::pread(lock_.fd(), chunk_.data(), kChunk, off_t(at));
      while (r < 0 && errno == EINTR);
      if (r < 0) {
        chunk_.clear();
        fail(share::codeOfErrno(errno, file_.name()), file_.name() + ": " + std::strerror(errno));
        return -2;
      }
      chunk_.resize(size_t(r));
      chunkStart_ = at;
      if (r == 0) return -1;
    }
    return static_cast<unsigned char>(chunk_[size_t(at - chunkStart_)]);
  }

  // Reads one line (CSV: one record, whose quoted columns may span line
  // ends) starting at `at`; advances at past its end. 1: a line, 0: end of
  // file, -1: error.
  int readLine(int64_t& at, std::string& line) {
    line.clear();
    bool quoted = false, any = false;
    for (;;) {
      int c = byteAt(at);
      if (c == -2) return -1;
      if (c == -1) return any ? 1 : 0;
      ++at;
      any = true;
      if (csv_ && c == '"') quoted = !quoted;
      if (c == '\n' && !quoted) return 1;
      if (c == '\r' && !quoted) {
        int after = byteAt(at);
        if (after == -2) return -1;
        if (after == '\n') ++at;
        return 1;
      }
      line.push_back(char(c));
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
    std::string line;
    int r = readLine(at, line);
    if (r < 0) return false;
    if (r == 0) return fail(err::RecordNotAvailable, "end of file");
    if (csv_) {
      if (!parseCsv(line)) return false;
    } else {
      size_t n = std::min<size_t>(line.size(), layout().size);
      std::memcpy(rec(), line.data(), n);
      std::memset(rec() + n, ' ', layout().size - n);
    }
    readPos_ = at;
    setCurrent(start + 1);
    return true;
  }

  bool parseCsv(const std::string& line) {
    const Layout& l = layout();
    file_.clear();
    size_t i = 0, field = 0;
    std::string v;
    while (field < l.fields.size()) {
      v.clear();
      if (i < line.size() && line[i] == '"') {
        ++i;
        for (; i < line.size(); ++i) {
          if (line[i] == '"') {
            if (i + 1 < line.size() && line[i + 1] == '"') {
              v += '"';
              ++i;
              continue;
            }
            ++i;
            break;
          }
          v += line[i];
        }
        while (i < line.size() && line[i] != ',') ++i;  // stray text after the quote
      } else {
        while (i < line.size() && line[i] != ',') v += line[i++];
      }
      const FieldDesc& f = l.fields[field];
      try {
        setFieldText(f, rec(), v);
      } catch (const std::exception& e) {
        return fail(err::InvalidDataFile, l.qualified(f) + ": " + e.what());
      }
      ++field;
      if (i >= line.size()) break;
      ++i;  // the comma
    }
    return true;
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
