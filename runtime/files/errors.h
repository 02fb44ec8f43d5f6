// The runtime's error codes and texts, one table for every driver.
//
// Every file operation leaves its outcome in two places: in the File it ran
// on (File::errorCode/errorText) and in the program-wide last error read by
// errorCode()/errorText(), the way procedural code tests "the runtime's error
// code" right after each operation. Code 0 means the operation succeeded.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace rt {

namespace err {
inline constexpr int None = 0;
inline constexpr int FileNotFound = 2;
inline constexpr int PathNotFound = 3;
inline constexpr int TooManyOpenFiles = 4;
inline constexpr int AccessDenied = 5;       // sharing forbids it, read-only, locked
inline constexpr int NoMemory = 8;
inline constexpr int EntryNotFound = 30;     // in-memory lists
inline constexpr int RecordNotAvailable = 33;  // no current record, end of file reached
inline constexpr int RecordNotFound = 35;    // get by key found nothing
inline constexpr int InvalidDataFile = 36;   // not one of ours, or damaged
inline constexpr int FileNotOpen = 37;
inline constexpr int DiskFull = 39;
inline constexpr int DuplicateKey = 40;
inline constexpr int InvalidFileName = 45;
inline constexpr int InvalidRecordDeclaration = 47;  // stored layout differs from the declared one
inline constexpr int TransactionFailed = 48;
inline constexpr int FileAlreadyOpen = 52;
inline constexpr int NotSupported = 80;      // the driver has no such operation
inline constexpr int RecordChanged = 89;     // changed by another station since it was read
inline constexpr int FileSystemError = 90;
}  // namespace err

// The fixed text of a code ("File Not Found"); "Unknown Error" for a code
// not in the table, "" for 0.
const char* errorTextOf(int code);

// The program-wide last error: code and text of the last file operation.
int errorCode();
const std::string& errorText();
// Extra detail of the last error for logs and tests (the engine's own
// message, the key that caused a duplicate); may be empty.
const std::string& errorDetail();

// Sets the program-wide last error (text from the table, detail optional).
void setError(int code, std::string_view detail = {});
void clearError();

// The outcome of a step inside a driver: code 0, or an error code with its
// detail. Drivers pass it up instead of a code and a text apart, and hand it
// to the File (File::fail) or to the last error at their edge.
//
//   Status st = loadLayout(db, layout);
//   if (!st.ok()) return setError(st);
struct Status {
  int code = err::None;
  std::string detail;
  bool ok() const { return code == err::None; }
  static Status fail(int code, std::string detail) { return {code, std::move(detail)}; }
};
// The last error takes st (cleared when it is success); returns st.ok().
bool setError(const Status& st);

}  // namespace rt
