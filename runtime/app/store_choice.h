// Which store a program's keyed files live in is configuration, not code.
// A program chooses once at start, before it opens a file:
//
//   if (!rt::chooseStore(serverOption, "Invoice.ini")) return;  // said why
//   ... open the files ...
//   rt::leaveStore();                                            // at shut-down
//
// The first of these that names a server wins:
//   1. the command line's `--server URL` (the program hands it in),
//   2. the environment variable MVEK_SERVER (tests and scripts),
//   3. `Server=URL` in the [Store] section of the program's settings file;
// with none, the files stay in the embedded native store, in the working
// directory. A URL is a libpq connection URL or key=value string,
// "postgresql://clerk@db.example/shop". The password is never part of it:
// it comes from the libpq password file (~/.pgpass, PGPASSFILE) or the
// environment, and a name carrying one is refused.
#pragma once

#include <string>
#include <string_view>

namespace rt {

// The server the configuration names, or "" for the embedded store.
std::string configuredServer(std::string_view commandLine, const std::string& settingsPath);

// Connects to the configured server (if any) and routes the files there.
// False when a server is named but cannot be used: the error message has
// then been shown ("While connecting to the data server...|" and the
// error), and the program should end rather than work on files nobody
// else sees.
bool chooseStore(std::string_view commandLine, const std::string& settingsPath);

// Back to the embedded store, the session with the server ended.
void leaveStore();

}  // namespace rt
