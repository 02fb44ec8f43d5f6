// The client-server store: every keyed file of the program a table on a
// database server, for many seats at once. A program chooses it by
// configuration, before it opens any file:
//
//   if (!rt::server::use("postgresql://clerk@db.example/shop"))
//     show(rt::errorText(), rt::errorDetail());     // cannot reach it: say so
//   rt::File customers(customersLayout(), &CUS);    // now table CUSTOMER there
//   customers.open(rt::ReadWriteDenyNone);
//
// From then on Files of the native driver are tables of the server
// (describe.h), with the same operations, access modes, error codes and
// texts; transactions are transactions of the server. The password comes
// from the libpq password file (~/.pgpass or PGPASSFILE) or the
// environment (PGPASSWORD), never from the name given here.
//
// The tables go to the schema the connection's search path names first
// ("public" unless the URL says otherwise, e.g.
// "?options=-csearch_path%3Dshop"); a file's directory plays no part, only
// its name without the extension.
#pragma once

#include <string>

namespace rt::server {

// Connects to the server and routes the native driver's files and the
// program's transactions to it. False, with the program-wide last error
// set, when the server cannot be reached or the name is refused; the
// program is then on the embedded store.
bool use(const std::string& url);

// Back to the embedded native store (no file may be open on the server).
void useNative();

// True while the server is the program's store.
bool active();

}  // namespace rt::server
