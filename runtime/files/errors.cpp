/*
 * Maps error codes to their fixed texts and keeps the program-wide last error as a code, its text
 * and an optional detail. The text is looked up when the error is set, so readers get a stored
 * string. Success is recorded by clearing the three together.
 */
#include "runtime/files/errors.h"

namespace rt {

// A code without a case leaves the switch and gets "Unknown Error", so a new code in the header
// needs its line here too.
const char* errorTextOf(int code) {
  switch (code) {
    case err::None: return "";
    case err::FileNotFound: return "File Not Found";
    case err::PathNotFound: return "Path Not Found";
    case err::TooManyOpenFiles: return "Too Many Open Files";
    case err::AccessDenied: return "Access Denied";
    case err::NoMemory: return "Insufficient Memory";
    case err::EntryNotFound: return "Entry Not Found";
    case err::RecordNotAvailable: return "Record Not Available";
    case err::RecordNotFound: return "Record Not Found";
    case err::InvalidDataFile: return "Invalid Data File";
    case err::FileNotOpen: return "File Not Open";
    case err::DiskFull: return "Disk Full";
    case err::DuplicateKey: return "Creates Duplicate Key";
    case err::InvalidFileName: return "Invalid Filename";
    case err::InvalidRecordDeclaration: return "Invalid Record Declaration";
    case err::TransactionFailed: return "Transaction Failed";
    case err::FileAlreadyOpen: return "File Already Open";
    case err::NotSupported: return "Operation Not Supported By Driver";
    case err::RecordChanged: return "Record Changed By Another Station";
    case err::FileSystemError: return "File System Error";
  }
  return "Unknown Error";
}

namespace {
struct LastError {
  int code = 0;
  std::string text, detail;
};
LastError& last() {
  // Never destroyed: Files declared at namespace scope close (and clear the
  // last error) during static destruction.
  static auto* e = new LastError;
  return *e;
}
}  // namespace

int errorCode() { return last().code; }
const std::string& errorText() { return last().text; }
const std::string& errorDetail() { return last().detail; }

void setError(int code, std::string_view detail) {
  auto& e = last();
  e.code = code;
  e.text = errorTextOf(code);
  e.detail.assign(detail);
}

void clearError() {
  auto& e = last();
  // Clearing follows each successful file operation, so the usual case returns without touching
  // the strings. The detail is tested as well because setError can store one with code 0.
  if (e.code == err::None && e.text.empty() && e.detail.empty()) return;
  setError(err::None);
}

bool setError(const Status& st) {
  if (st.ok()) {
    clearError();
    return true;
  }
  setError(st.code, st.detail);
  // Returning false lets a caller hand on a failed step in one statement, as in return
  // setError(st).
  return false;
}

}  // namespace rt
