/*
 * Resolves the server name from the configured sources in turn, then connects or stays with the
 * embedded store. An empty name counts as success, since no server was asked for.
 */
#include "runtime/app/store_choice.h"

#include "runtime/app/error_manager.h"
#include "runtime/app/settings.h"
#include "runtime/files/errors.h"
#include "runtime/files/server/server.h"

#include <cstdlib>

namespace rt {

std::string configuredServer(std::string_view commandLine, const std::string& settingsPath) {
  if (!commandLine.empty()) return std::string(commandLine);
  // A variable that is set but empty counts as unset, so the settings file still decides.
  if (const char* e = std::getenv("MVEK_SERVER"); e && *e) return e;
  IniFile ini;
  if (ini.open(settingsPath)) return ini.get("Store", "Server");
  return {};
}

bool chooseStore(std::string_view commandLine, const std::string& settingsPath) {
  std::string url = configuredServer(commandLine, settingsPath);
  if (url.empty()) return true;
  if (server::use(url)) return true;
  // The name itself is not repeated: it may hold what was refused.
  std::string detail = errorDetail();
  errorManager().plain("While connecting to the data server...|", errorText() + (detail.empty() ? "" : "|" + detail));
  return false;
}

void leaveStore() {
  // Without an active server this does nothing, so it may follow a chooseStore() that found none.
  if (server::active()) server::useNative();
}

}  // namespace rt
