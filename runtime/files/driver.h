// The driver seam. A File does the checks every driver shares (open state,
// read-only mode, key numbers) and hands the work to its DriverFile; an
// Engine creates and opens files of one driver kind. Another engine (a real
// BTRIEVE engine, say) is plugged in with setEngine().
#pragma once

#include "runtime/files/file.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rt {

class DriverFile {
 public:
  explicit DriverFile(File& f) : file_(f) {}
  virtual ~DriverFile() = default;

  // Called once before the object is destroyed.
  virtual bool close() = 0;
  // key >= 0 is valid for the layout; atBuffer: at the buffer's value.
  virtual bool set(int key, bool atBuffer) { (void)key, (void)atBuffer; return unsupported(); }
  // 0: before the first record.
  virtual bool setRecordOrder(int64_t position) = 0;
  virtual bool next() = 0;
  virtual bool previous() { return unsupported(); }
  virtual void willRead(size_t records) { (void)records; }
  virtual bool get(int key) { (void)key; return unsupported(); }
  virtual bool reget(int64_t position) { (void)position; return unsupported(); }
  virtual int64_t records() = 0;
  virtual bool add() = 0;
  // Whole lines, each ended by CR LF (File::addLines).
  virtual bool addLines(std::string_view lines) { (void)lines; return unsupported(); }
  virtual bool put() { return unsupported(); }
  virtual bool del() { return unsupported(); }
  virtual bool duplicateExists(int key) { (void)key; return unsupported(); }
  virtual void watch() {}
  // File::holdChanges() and flush(); drivers that write at once take them
  // as done.
  virtual bool holdChanges() { return true; }
  virtual bool flush() { return true; }

 protected:
  const Layout& layout() const { return file_.layout_; }
  uint8_t* rec() const { return static_cast<uint8_t*>(file_.record_); }
  int64_t current() const { return file_.current_; }
  void setCurrent(int64_t p) { file_.current_ = p; }
  bool fail(int code, std::string_view detail = {}) { return file_.fail(code, detail); }
  void setFailedKey(int k) { file_.failedKey_ = k; }
  bool unsupported() { return fail(err::NotSupported); }
  File& file_;
};

class Engine {
 public:
  virtual ~Engine() = default;
  // Both record a failure in f and return false / nullptr.
  virtual bool create(File& f, const std::string& path) = 0;
  virtual std::unique_ptr<DriverFile> open(File& f, const std::string& path, int mode) = 0;
  // File::createAndOpen: `created` tells whether the file was made. An
  // engine that cannot do both in one step does one after the other.
  virtual std::unique_ptr<DriverFile> createAndOpen(File& f, const std::string& path, int mode, bool& created) {
    created = create(f, path);
    return created ? open(f, path, mode) : nullptr;
  }
};

// Transactions of a store that keeps its own (the server driver): while one
// is plugged in, beginTransaction() and the rest go to it.
class TransactionEngine {
 public:
  virtual ~TransactionEngine() = default;
  virtual bool begin(const std::vector<File*>& files) = 0;
  virtual bool commit() = 0;
  virtual bool rollback() = 0;
  virtual bool active() const = 0;
};
void setTransactionEngine(TransactionEngine* t);
TransactionEngine* transactionEngine();

Engine& nativeEngine();
Engine& asciiEngine();
Engine& basicEngine();
// The BTRIEVE driver's engine: files of the pre-6.x Btrieve format
// (btrieve/driver.cpp).
Engine& btrieveEngine();
Engine& btrieveFileEngine();  // the same
// The stand-in the driver had before: the records one after the other
// (standin.cpp); kept to compare with.
Engine& btrieveStandinEngine();
// The engine behind a driver; setEngine(d, nullptr) restores the built-in one.
Engine& engineFor(Driver d);
void setEngine(Driver d, Engine* e);

}  // namespace rt
