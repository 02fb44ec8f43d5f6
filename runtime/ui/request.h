// The program-wide request and response values.
//
// A caller sets `globalRequest` just before it calls a browse or form
// procedure; the called procedure takes (reads and clears) it when its window
// opens. The procedure leaves its outcome in `globalResponse`.
#pragma once

namespace rt {

enum class Request { None = 0, View, Insert, Change, Delete, Select };
enum class Response { None = 0, Completed, Cancelled };

// All runtime threads run on one OS thread, so plain globals are safe.
extern Request globalRequest;
extern Response globalResponse;

// Reads the request and clears it, as a called procedure does on opening.
Request takeRequest();

const char* requestName(Request r);    // "view", "insert", ...
const char* responseName(Response r);  // "completed", "cancelled", "none"

}  // namespace rt
