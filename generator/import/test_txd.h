// Building small exports for the import tests, in the shape the reader
// expects of one field block.
#pragma once

#include <string>
#include <vector>

namespace mvek::testtxd {

using Lines = std::vector<std::string>;

inline void append(Lines& to, const Lines& more) { to.insert(to.end(), more.begin(), more.end()); }

// One field: screen controls with its prompt, report controls with a
// comment, the declaration, then the heading line.
inline Lines field(const std::string& declaration, const std::string& prompt = "Prompt:",
                   const std::string& header = "Heading") {
  return {
      "[SCREENCONTROLS]",
      "! PROMPT('" + prompt + "'),USE(?PROMPT1)",
      "! ENTRY(@s20),USE(?ENTRY1)",
      "[REPORTCONTROLS]",
      "! STRING(@s20),USE(?STRING1)",
      declaration,
      "! HEADER('" + header + "')",
  };
}

}  // namespace mvek::testtxd
