/*
 * Shows the states in a list editable in its rows, and checks a typed code against the file,
 * asking through that list when it is unknown. The code travels both ways in the shared buffer
 * STA, the outcome in rt::globalResponse.
 */
#include "invoice/customers/customers.h"
#include "invoice/data/files.h"
#include "runtime/app/browse.h"
#include "runtime/ui/request.h"

namespace inv {

void SelectStates() {
  rt::Browse b(statesRel(), "SelectStates", "Select a State");
  b.column("State Code", 39, "@s2", "STA:StateCode", rt::ui::Align::Center)
      .column("State Name", 80, "@s25", "STA:Name")
      .sortOrder("State Code", "STA:StateCodeKey", rt::Locator(rt::Locator::Kind::Incremental, true),
                 "?STA:STATECODE", "Locator: Code", "@s2")
      .editInPlace({"STA:StateCode", "STA:Name"})
      .openAtBuffer()
      .help("~SelectaState")
      .icon("USA1.ICO")
      .size(173, 203);
  b.window().find("?CLOSE")->tip("Cancel selection and exit browse").icon("EXITS.ICO");
  b.run();
}

bool pickState(rt::String<2>& code) {
  std::string theirs = states().saveBuffer();
  STA.StateCode = code;
  // On a hit STA is left holding the state found; the saved buffer is put back only on a miss.
  if (states().tryFetch("STA:StateCodeKey") == rt::Level::Benign) return true;
  states().restoreBuffer(theirs);
  STA.StateCode = code;  // the pick list opens at the typed code
  rt::globalRequest = rt::Request::Select;
  SelectStates();
  // Tested before the copy, so a cancelled pick never overwrites the caller's code.
  if (rt::globalResponse != rt::Response::Completed) return false;
  code = STA.StateCode;
  return true;
}

}  // namespace inv
