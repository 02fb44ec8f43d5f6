// Every window's Help reaches our page at that window's own section.
#include "generator/shell/help.h"
#include "generator/shell/procedure_table.h"
#include "runtime/ui/help.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>

namespace mvek {
namespace {

// Section ids on the page are lower case, so "BrowseFilesFile" is looked for as
// id="browsefilesfile". The cast keeps bytes above 127 from reaching tolower as negative values,
// which would be undefined.
std::string lower(std::string s) {
  for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

TEST(Help, EveryWindowHasItsSectionOnThePage) {
  std::ifstream in(std::string(MVEK_SOURCE) + "/generator/shell/help/mvek.html");
  ASSERT_TRUE(in) << "help page missing";
  std::stringstream page;
  page << in.rdbuf();
  // These forms are not in the procedure table, so they are added by hand.
  std::vector<std::string> names = {"UpdateDbFiles", "UpdateDbKeys", "UpdateDbKeyFields", "UpdateDbFields",
                                    "UpdateFileDDF", "UpdateFieldDDF", "UpdateIndexDDF"};
  for (const auto& e : procedureTable()) names.push_back(e.name);
  for (const auto& n : names)
    EXPECT_NE(page.str().find("id=\"" + lower(n) + "\""), std::string::npos) << n;
}

TEST(Help, RuntimeRequestsOpenThePageAtTheContext) {
  // With an empty viewer, requests are recorded as "<page>#<anchor>" and can be compared below.
  setHelpViewer({});
  clearHelpRequests();
  installHelp();
  using rt::ui::StdAction;
  rt::ui::showHelp(StdAction::Help, "BrowseFilesFile");
  // An empty context falls back to the contents.
  rt::ui::showHelp(StdAction::Help, "");
  rt::ui::showHelp(StdAction::HelpSearch);
  std::string page = helpPagePath();
  EXPECT_EQ(helpRequests(), (std::vector<std::string>{page + "#browsefilesfile", page + "#contents", page + "#index"}));
  // Empties the runtime's own viewer too, for the tests that follow.
  rt::ui::setHelpViewer({});
}

}  // namespace
}  // namespace mvek
