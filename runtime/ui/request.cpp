/*
 * Holds the program-wide request and response, and turns their values into fixed lower-case names.
 */
#include "runtime/ui/request.h"

namespace rt {

Request globalRequest = Request::None;
Response globalResponse = Response::None;

// A second call with no new request in between returns Request::None.
Request takeRequest() {
  Request r = globalRequest;
  globalRequest = Request::None;
  return r;
}

const char* requestName(Request r) {
  switch (r) {
    case Request::None: return "none";
    case Request::View: return "view";
    case Request::Insert: return "insert";
    case Request::Change: return "change";
    case Request::Delete: return "delete";
    case Request::Select: return "select";
  }
  // Reached only by a value outside the enumeration, such as a cast integer.
  return "?";
}

const char* responseName(Response r) {
  switch (r) {
    case Response::None: return "none";
    case Response::Completed: return "completed";
    case Response::Cancelled: return "cancelled";
  }
  return "?";
}

}  // namespace rt
